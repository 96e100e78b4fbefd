#include "XlsAdapter/openxml/OpenXmlErrors.h"

#include <exception>
#include <typeinfo>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

void RaisePlainError(const char16_t* message) { throw EVexiloException(message); }

void RaisePlainError(const char16_t* message, const std::u16string& what) {
  throw EVexiloException(std::u16string(message) + u" (" + what + u")");
}

namespace {

// The engine's texts hold no " (" of their own: the first one opens what was wrong, which ends
// the message.
constexpr std::u16string_view kReasonOpens = u" (";

// The message with the part named: "text (part: what)" or "text (part)".
std::u16string NamingPart(const std::u16string& message, std::u16string_view part) {
  const size_t opens = message.find(kReasonOpens);
  if (opens == std::u16string::npos || !message.ends_with(u")")) return message + u" (" + std::u16string(part) + u")";
  const size_t what = opens + kReasonOpens.size();
  return message.substr(0, what) + std::u16string(part) + u": " + message.substr(what);
}

// Part names start with a slash, so a reason that starts with one names its part already.
bool NamesAPart(const std::u16string& message) {
  const size_t opens = message.find(kReasonOpens);
  return opens != std::u16string::npos && message.compare(opens + kReasonOpens.size(), 1, u"/") == 0;
}

// A number that is none or does not fit its field, text in an encoding not known, a part cut short,
// an id that names nothing or is given twice.
bool IsUnreadableValue(const EPlatformError& e) {
  return dynamic_cast<const EConvertError*>(&e) != nullptr || dynamic_cast<const EIntOverflow*>(&e) != nullptr ||
         dynamic_cast<const EReadError*>(&e) != nullptr || dynamic_cast<const EEncodingError*>(&e) != nullptr ||
         dynamic_cast<const EKeyError*>(&e) != nullptr;
}

}  // namespace

void RaiseInNamedPart(std::u16string_view partName) {
  try {
    throw;
  } catch (const EPlatformError& e) {
    if (!IsUnreadableValue(e)) throw;
    RaiseFileValueError(partName.empty() ? e.Message() : std::u16string(partName) + u": " + e.Message());
  } catch (const EVexiloXlsAdapterException& e) {
    if (partName.empty() || NamesAPart(e.Message())) throw;
    // A token error stays one: the formula code tells it apart by its class.
    if (dynamic_cast<const ETokenException*>(&e) != nullptr)
      throw ETokenException(NamingPart(e.Message(), partName), e.ErrorCode());
    throw EVexiloXlsAdapterException(NamingPart(e.Message(), partName), e.ErrorCode());
  } catch (const EVexiloCoreException& e) {
    if (partName.empty() || NamesAPart(e.Message())) throw;
    throw EVexiloCoreException::CreateWithCode(NamingPart(e.Message(), partName), e.ErrorCode());
  } catch (const EVexiloException& e) {
    if (partName.empty() || NamesAPart(e.Message()) || typeid(e) != typeid(EVexiloException)) throw;
    throw EVexiloException(NamingPart(e.Message(), partName));
  }
}

}  // namespace Vexilo
