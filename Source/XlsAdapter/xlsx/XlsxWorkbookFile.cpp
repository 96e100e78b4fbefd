#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

#include <memory>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"

namespace Vexilo {

namespace {

// A package whose main part is named by the relationship type of the strict vocabulary: its parts
// use other namespaces and relationship types throughout, which this loader does not read.
constexpr std::u16string_view kStrictOfficeDocument = u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

}  // namespace

namespace {

// A value a part holds that cannot be read (a number that is none or does not fit its field, text
// in an encoding not known, a part cut short, an id that names nothing or is given twice) makes the
// package a damaged file. The engine's internal errors (a failed assertion, an index out of range)
// are not the file's: they pass as they are.
bool IsUnreadableValue(const EPlatformError& e) {
  return dynamic_cast<const EConvertError*>(&e) != nullptr || dynamic_cast<const EIntOverflow*>(&e) != nullptr ||
         dynamic_cast<const EReadError*>(&e) != nullptr || dynamic_cast<const EEncodingError*>(&e) != nullptr ||
         dynamic_cast<const EKeyError*>(&e) != nullptr;
}

// XlsErr 4 with the part being read and the reader's own message, so that the fault can be found.
[[noreturn]] void RaiseUnreadableValue(TOpenXmlReader* reader, const EPlatformError& e) {
  std::u16string where;
  if (reader != nullptr) {
    const TPackagePartReader* part = reader->CurrentPart();
    where = (part != nullptr ? part->PartName() : reader->MainPartName()) + u": ";
  }
  throw EVexiloXlsAdapterException(
      GetXlsErrorMessage(XlsErr::ErrorReadingRecords) + u" (" + where + e.Message() + u")",
      static_cast<int32_t>(XlsErr::ErrorReadingRecords));
}

void LoadPackage(TStream& file, TWorkbook& workbook, IFormulaParsingWorkbook* formulaContext) {
  std::unique_ptr<TOpenXmlReader> reader;
  try {
    reader = std::make_unique<TOpenXmlReader>(file, false, u"", TOpenXmlReader::kMissingPartIsError, false, false);
    // Without its content types a package cannot say what its parts are.
    if (!reader->Package()->PartExists(u"/" + std::u16string(kContentTypesPartName)))
      RaiseXlsError(XlsErr::ErrorReadingRecords);
    if (reader->GetRootRelationshipTarget(kOfficeDocumentRelationship).empty()) {
      if (!reader->GetRootRelationshipTarget(kStrictOfficeDocument).empty()) RaiseXlsError(XlsErr::FileFormatNotSupported);
      RaiseXlsError(XlsErr::ErrorReadingRecords);
    }
    reader->FollowMainRelationship();
    if (!reader->Package()->PartExists(reader->MainPartName())) RaiseXlsError(XlsErr::ErrorReadingRecords);
    TXlsxRecordLoader(*reader, workbook, formulaContext).Load();
  } catch (const EPlatformError& e) {
    if (!IsUnreadableValue(e)) throw;
    RaiseUnreadableValue(reader.get(), e);
  }
}

}  // namespace

void LoadXlsxWorkbook(TStream& file, TWorkbook& workbook, IFormulaParsingWorkbook* formulaContext) {
  workbook.Clear();
  workbook.Loaded = false;
  LoadPackage(file, workbook, formulaContext);
  workbook.Loaded = true;
}

void LoadXlsxSheetPart(TStream& part, TWorkbook& workbook, IFormulaParsingWorkbook* formulaContext) {
  TWorkbookGlobals& globals = workbook.Globals();
  globals.EnsureDefaultRecords();
  const int32_t index = globals.SheetCount();
  globals.BoundSheets.AddRecord(TBoundSheetRecord::CreateWithRelId(0, u"", u"Sheet" + FromUtf8(std::to_string(index + 1))));
  std::unique_ptr<TOpenXmlReader> reader = TOpenXmlReader::CreateForXml(part, kSpreadsheetMLNamespaceUri);
  TXlsxRecordLoader(*reader, workbook, formulaContext).ReadSheetPart(index);
}

}  // namespace Vexilo
