#include "XlsAdapter/facade/SavedFileCheck.h"

#include <string>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/Stream.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/facade/WorkbookFileStream.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/openxml/ZippyReader.h"

namespace Vexilo {

namespace {

// A package saved with an open password is a compound file around the encrypted package.
void CheckEncryptedPackage(TStream& saved) {
  TOle2File ole(saved);
  if (!ole.SelectStreamEx(u"EncryptionInfo", true) || !ole.SelectStreamEx(u"EncryptedPackage", true))
    RaiseFileValueError(u"the compound file holds no EncryptionInfo and EncryptedPackage streams");
}

void CheckStructure(TStream& saved, TFileFormats format, std::u16string_view password) {
  saved.SetPosition(0);
  switch (format) {
    case TFileFormats::Xls: CheckXlsFileStructure(saved, password); return;
    case TFileFormats::Xlsx:
    case TFileFormats::Xlsm:
      if (IsCompoundFile(saved)) CheckEncryptedPackage(saved);
      else CheckZipPackageStructure(saved);
      return;
    default: return;
  }
}

}  // namespace

void CheckSavedWorkbook(TStream& saved, TFileFormats format, std::u16string_view fileName,
                        std::u16string_view password) {
  std::u16string reason;
  try {
    CheckStructure(saved, format, password);
    return;
  } catch (const EVexiloException& e) {  // the file's fault; any other error is the engine's and passes as it is
    reason = e.Message();
  }
  throw EVexiloException(u"The workbook saved as \"" + std::u16string(fileName) +
                         u"\" could not be read back (" + reason + u"); the file was not written.");
}

}  // namespace Vexilo
