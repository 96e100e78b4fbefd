#include "XlsAdapter/facade/SavedFileCheck.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/Stream.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/openxml/ZippyReader.h"

namespace Vexilo {

namespace {

bool StartsAsCompoundFile(TStream& stream) {
  static constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  uint8_t head[8] = {};
  stream.SetPosition(0);
  const bool whole = stream.Read(head, 8) == 8;
  stream.SetPosition(0);
  return whole && std::equal(std::begin(head), std::end(head), std::begin(kSignature));
}

// A package saved with an open password is a compound file around the encrypted package.
void CheckEncryptedPackage(TStream& saved) {
  TOle2File ole(saved);
  if (!ole.SelectStreamEx(u"EncryptionInfo", true) || !ole.SelectStreamEx(u"EncryptedPackage", true))
    RaiseXlsError(XlsErr::ErrorReadingRecords);
}

void CheckStructure(TStream& saved, TFileFormats format) {
  saved.SetPosition(0);
  switch (format) {
    case TFileFormats::Xls: CheckXlsFileStructure(saved); return;
    case TFileFormats::Xlsx:
    case TFileFormats::Xlsm:
      if (StartsAsCompoundFile(saved)) CheckEncryptedPackage(saved);
      else CheckZipPackageStructure(saved);
      return;
    default: return;
  }
}

}  // namespace

void CheckSavedWorkbook(TStream& saved, TFileFormats format, std::u16string_view fileName) {
  std::u16string reason;
  try {
    CheckStructure(saved, format);
    return;
  } catch (const EVexiloException& e) {
    reason = e.Message();
  } catch (const EPlatformError& e) {
    reason = e.Message();
  }
  throw EVexiloException(u"The workbook saved as \"" + std::u16string(fileName) +
                         u"\" could not be read back (" + reason + u"); the file was not written.");
}

}  // namespace Vexilo
