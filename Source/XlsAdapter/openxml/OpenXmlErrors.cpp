#include "XlsAdapter/openxml/OpenXmlErrors.h"

#include <exception>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

void RaisePlainError(const char16_t* message) { throw EVexiloException(message); }

void RaisePlainError(const char16_t* message, const std::u16string& what) { throw EVexiloException(message, what); }

namespace {

// A number that is none or does not fit its field, text in an encoding not known, a part cut short,
// an id that names nothing or is given twice.
bool IsUnreadableValue(const EPlatformError& e) {
  return dynamic_cast<const EConvertError*>(&e) != nullptr || dynamic_cast<const EIntOverflow*>(&e) != nullptr ||
         dynamic_cast<const EReadError*>(&e) != nullptr || dynamic_cast<const EEncodingError*>(&e) != nullptr ||
         dynamic_cast<const EKeyError*>(&e) != nullptr;
}

}  // namespace

void RaiseFileValueErrorInPart(std::u16string_view partName, const std::u16string& what) {
  EVexiloXlsAdapterException e(GetXlsErrorMessage(XlsErr::ErrorReadingRecords), int32_t(XlsErr::ErrorReadingRecords),
                               what);
  if (!partName.empty()) e.AddPart(std::u16string(partName));
  throw e;
}

void RaiseInNamedPart(std::u16string_view partName) {
  try {
    throw;
  } catch (const EPlatformError& e) {
    if (!IsUnreadableValue(e)) throw;
    RaiseFileValueErrorInPart(partName, e.Message());
  } catch (EVexiloException& e) {
    // The innermost part is the one named; the error keeps its class and code.
    if (!partName.empty() && !e.NamesPart()) e.AddPart(std::u16string(partName));
    throw;
  }
}

}  // namespace Vexilo
