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

void LoadPackage(TStream& file, TWorkbook& workbook, IFormulaParsingWorkbook* formulaContext) {
  std::unique_ptr<TOpenXmlReader> reader;
  try {
    reader = std::make_unique<TOpenXmlReader>(file, false, u"", TOpenXmlReader::kMissingPartIsError, false, false);
    // Without its content types a package cannot say what its parts are.
    if (!reader->Package()->PartExists(u"/" + std::u16string(kContentTypesPartName)))
      RaiseFileValueError(u"the package has no part " + std::u16string(kContentTypesPartName));
    if (reader->GetRootRelationshipTarget(kOfficeDocumentRelationship).empty()) {
      if (!reader->GetRootRelationshipTarget(kStrictOfficeDocument).empty()) RaiseXlsError(XlsErr::FileFormatNotSupported);
      RaiseFileValueError(u"the package's relationships name no workbook part");
    }
    reader->FollowMainRelationship();
    if (!reader->Package()->PartExists(reader->MainPartName()))
      RaiseFileValueError(u"the workbook part " + reader->MainPartName() + u" is not in the package");
    TXlsxRecordLoader(*reader, workbook, formulaContext).Load();
  } catch (...) {
    RaiseInPartBeingRead(reader.get());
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
  // A value the part cannot hold (a row number "1.", a height that is no number) is the file's
  // error, as it is when the part is read from its package.
  std::unique_ptr<TOpenXmlReader> reader;
  try {
    reader = TOpenXmlReader::CreateForXml(part, kSpreadsheetMLNamespaceUri);
    TXlsxRecordLoader(*reader, workbook, formulaContext).ReadSheetPart(index);
  } catch (...) {
    RaiseInPartBeingRead(reader.get());
  }
}

}  // namespace Vexilo
