// The sheet parts: one part per sheet, in sheet order, each written top to bottom in the element
// order the schema fixes. The cell data is in XlsxCellWriter.cpp.

#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetGlobals.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

namespace Vexilo {

namespace {

constexpr std::string_view kMacroSheetNamespace = "http://schemas.microsoft.com/office/excel/2006/main";

}  // namespace

void TXlsxRecordWriter::WriteSheetParts() {
  for (int32_t i = 0; i < workbook_.SheetCount(); ++i) WriteSheetPart(i);
}

void TXlsxRecordWriter::WriteSheetPart(int32_t index) {
  const TSheet& sheet = *workbook_.Sheets[index];
  const int32_t kind = int32_t(sheet.SheetType());
  // Kinds the engine keeps only as binary records have no part (the workbook part leaves them out).
  if (sheet.KeptAsRecords()) return;
  const TSheetRelationship info = writer_.GetSheetPartInfo(kind, sheet.IsInternationalMacro());
  writer_.CreatePart(info.PartName, info.ContentType);
  writer_.AddRelationshipToCurrentN(u"/xl/workbook.xml", info.RelationshipType, int64_t(index) + 1);
  const std::string root(info.RootElement.begin(), info.RootElement.end());
  if (sheet.SheetType() == TSheetType::MacroSheet) {
    writer_.WriteStartDocumentNs(root, "xm", kMacroSheetNamespace);
    writer_.WriteAttributePrefixed("xmlns", "", {}, u"http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    writer_.WriteAttributePrefixed("xmlns", "r", {}, u"http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  } else {
    writer_.WriteStartDocument(root, true);
  }
  WriteSheetBody(sheet, kind);
  writer_.WriteEndDocument();
}

void TXlsxRecordWriter::WriteSheetBody(const TSheet& sheet, int32_t kind) {
  // Worksheets and macro sheets hold cells; chart sheets have no sheet format.
  const bool cellsKind = kind == 0 || kind == 3;
  if (cellsKind) WriteDimension(sheet);
  if (kind != 1) WriteSheetFormatPr(sheet);
  if (cellsKind) {
    WriteCols(sheet);
    WriteSheetData(sheet);
    WriteMergeCells(sheet);
    WriteDataValidations(sheet);
  }
  // The sheet's relationship ids count in the order of the elements that take them.
  int32_t relationshipCounter = 0;
  if (cellsKind) WriteHyperlinks(sheet, relationshipCounter);
  WritePrintOptions(sheet);
  WritePageMargins(sheet.PageSetup());
  WritePageSetup(sheet.PageSetup(), kind == 1);
  WriteHeaderFooter(sheet.PageSetup());
  if (cellsKind) {
    WriteBreaks("rowBreaks", sheet.SheetGlobals().HPageBreaks);
    WriteBreaks("colBreaks", sheet.SheetGlobals().VPageBreaks);
  }
}

void TXlsxRecordWriter::WriteDimension(const TSheet& sheet) {
  TXlsCellRange used = sheet.Cells.CalcDimensions();
  if (!used.HasValue) used = TXlsCellRange::CreateEmpty();
  if (used.Bottom < 0) used.Bottom = 0;
  if (used.Bottom < used.Top || used.Right < used.Left) used.Bottom = used.Top, used.Right = used.Left;
  writer_.WriteStartElement("dimension");
  writer_.WriteRangeAttribute("ref", used, false);
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteMergeCells(const TSheet& sheet) {
  writer_.WriteStartElement("mergeCells");
  for (int32_t record = 0; record < sheet.MergedCells.Count(); ++record) {
    const TMergedCells& blocks = sheet.MergedCells[record];
    for (int32_t i = 0; i < blocks.MergedCount(); ++i) {
      const TXlsCellRange block = blocks.MergedCell(i);
      if (!block.HasValue) continue;
      writer_.WriteStartElement("mergeCell");
      writer_.WriteRangeAttribute("ref", block, true);
      writer_.WriteEndElement();
    }
  }
  writer_.WriteEndElement();
}

}  // namespace Vexilo
