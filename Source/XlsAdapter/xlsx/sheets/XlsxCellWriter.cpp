// The cell data of worksheets (sheetData: rows and cells) and the shared-strings part. This is the
// hot path of a save: cells go straight to the XML writer with ASCII names and values built in one
// reused buffer, so a cell costs no allocation.

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "Core/base/EngineLimits.h"
#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/TableRecord.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/styles/XlsxFormatElements.h"
#include "XlsAdapter/xlsx/XlsxFormulaGlobals.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

namespace Vexilo {

namespace {

void WriteValueElement(TXmlWriter& xml, std::string_view text) {
  xml.WriteStartElementAscii({}, "v");
  xml.WriteStringAscii(text);
  xml.WriteEndElement();
}

void WriteTextValueElement(TXmlWriter& xml, std::u16string_view text) {
  xml.WriteStartElementAscii({}, "v");
  xml.WriteString(text);
  xml.WriteEndElement();
}

std::string ErrorText(int32_t code) {
  const std::u16string text = ErrorCodeText(code);
  return std::string(text.begin(), text.end());
}

// A number the schema has no text for (NaN or an infinity, which a .xls can store) is written as the
// error #NUM!, which a spreadsheet shows for it; false when the number is written as it is.
bool WriteUnwritableNumber(TXmlWriter& xml, double number) {
  if (std::isfinite(number)) return false;
  xml.WriteAttributeAscii("t", "e");
  WriteValueElement(xml, ErrorText(kErrorNum));
  return true;
}

// The cell another cell's formula points to when its formula is only a pointer (a cell of an array
// formula or data table other than its master); false for any other formula.
bool PointerTarget(const TFormulaRecord& formula, int32_t& row, int32_t& col) {
  int32_t rowOffset = 0, colOffset = 0;  // shared tokens hold no pointer
  const TParsedTokenList* tokens = formula.HeldTokens(rowOffset, colOffset);
  if (tokens == nullptr || tokens->Count() != 1) return false;
  const auto* pointer = dynamic_cast<const TCellPointerToken*>(&tokens->GetToken(0));
  if (pointer == nullptr) return false;
  row = pointer->Row;
  col = pointer->Col;
  return true;
}

}  // namespace

std::optional<std::u16string> TXlsxRecordWriter::WritableFormulaText(const TParsedTokenList& tokens, int32_t row,
                                                                      int32_t col, int32_t rowOffset,
                                                                      int32_t colOffset) const {
  TFormulaTextOptions options;
  options.RowOffset = rowOffset;
  options.ColOffset = colOffset;
  options.FileMode = true;
  options.WithoutEquals = true;
  options.MaxStringLength = 255;
  options.Globals = formulaGlobals_.get();
  // Malformed tokens raise a range error in the text writer: the formula has no text, and the rest
  // of the workbook is still saved.
  try {
    return TokensToFormulaText(tokens, row, col, options);
  } catch (const EVexiloException&) {
  } catch (const ERangeError&) {
  }
  return std::nullopt;
}

std::u16string TXlsxRecordWriter::FormulaText(const TParsedTokenList& tokens, int32_t row, int32_t col) const {
  return WritableFormulaText(tokens, row, col).value_or(std::u16string());
}

std::optional<std::u16string> TXlsxRecordWriter::CellFormulaText(const TFormulaRecord& formula) const {
  // Shared tokens are read where they stand: a copy for each cell would cost a sheet of formulas
  // that share them as much memory as if they did not.
  int32_t rowOffset = 0, colOffset = 0;
  if (const TParsedTokenList* tokens = formula.HeldTokens(rowOffset, colOffset))
    return WritableFormulaText(*tokens, formula.Row(), formula.Col(), rowOffset, colOffset);
  // A formula read from a binary file keeps its token bytes: cce, then the tokens. Tokens damaged
  // in that file make no formula: the cell is written as its value.
  const std::span<const uint8_t> bytes = formula.TokenBytes();
  if (bytes.size() < 2 || !formula.Damage().empty()) return std::nullopt;
  try {
    const int32_t length = int32_t(bytes[0] | (bytes[1] << 8));
    TFormulaConvertBiff8ToInternal converter;
    converter.Init();
    converter.Names = &Globals().Names;  // newer functions are stored as calls of "_xlfn." names
    const TBiff8FormulaTokens read = converter.Convert(nullptr, formula.Row(), formula.Col(), nullptr, false, false,
                                                       bytes, 2, length);
    if (read.Unreadable) return std::nullopt;
    // A cell of a shared or array formula stored as a pointer to its master: the master's formula
    // lives in records this writer does not read, so the cell keeps its value only.
    if (read.Tokens.Count() == 1 && dynamic_cast<const TCellPointerToken*>(&read.Tokens.GetToken(0))) return u"";
    return WritableFormulaText(read.Tokens, formula.Row(), formula.Col());
  } catch (const EVexiloException&) {
  } catch (const ERangeError&) {
  }
  return std::nullopt;
}

void TXlsxRecordWriter::CountFormulaAsValue(int32_t row, int32_t col) {
  if (formulasAsValues_++ > 0) return;
  std::string cell;
  AppendCellRef(cell, row, col);
  firstFormulaAsValue_.assign(cell.begin(), cell.end());
}

void TXlsxRecordWriter::ReportFormulasAsValues(int32_t index) {
  const int32_t count = std::exchange(formulasAsValues_, 0);
  if (count == 0) return;
  ReportLeftOut(std::make_unique<TFormulasSavedAsValues>(
      u"Formulas that have no text the file format can hold (damaged tokens, references into other workbooks) "
      u"were saved as their values.",
      Globals().GetSheetName(index), firstFormulaAsValue_, count));
}

void TXlsxRecordWriter::WriteSheetData(const TSheet& sheet) {
  writer_.WriteStartElement("sheetData", false);
  const TCellList& cells = sheet.Cells;
  const int32_t defaultRowHeight = sheet.GetDefaultRowHeight();
  cellXFCount_ = Globals().CellXFs.Count();
  keepsCellMetadata_ = Globals().KeptParts.KeepsCellMetadata();
  for (int32_t row = 0; row < cells.RowCount(); ++row) {
    const TCellRow* cellRow = cells.GetRow(row);
    if (cellRow == nullptr || !cellRow->HasData()) continue;
    WriteRow(cells, row, defaultRowHeight);
  }
  writer_.WriteEndElement();
}

// Every row with cells is written, also one without a row record: its cells would be lost otherwise.
void TXlsxRecordWriter::WriteRow(const TCellList& cells, int32_t row, int32_t defaultRowHeight) {
  const TCellRow& cellRow = *cells.GetRow(row);
  TXmlWriter& xml = writer_.Xml();
  xml.WriteStartElementAscii({}, "row");
  cellRef_.clear();
  AppendXmlDouble(cellRef_, double(row) + 1);
  xml.WriteAttributeAscii("r", cellRef_);
  if (const TRowRecord* record = cellRow.Row.get()) {
    if (record->GetXF() != 0 && record->GetXF() < cellXFCount_) writer_.WriteIntAttribute("s", record->GetXF());
    writer_.WriteBoolAttributeDef("customFormat", record->IsFormatted(), false);
    if (record->GetHeight() != defaultRowHeight)
      writer_.WriteDoubleAttribute("ht", std::min(record->GetHeight(), MaxRowHeight()) / 20.0);
    writer_.WriteBoolAttributeDef("customHeight", !record->IsAutoHeight(), false);
    writer_.WriteBoolAttributeDef("collapsed", record->IsCollapsed(), false);
    writer_.WriteBoolAttributeDef("hidden", record->IsHidden(), false);
    writer_.WriteIntAttributeDef("outlineLevel", record->GetOutlineLevel(), 0);
    writer_.WriteBoolAttributeDef("ph", record->GetPhonetic(), false);
    writer_.WriteBoolAttributeDef("thickTop", record->GetThickTop(), false);
    writer_.WriteBoolAttributeDef("thickBot", record->GetThickBottom(), false);
  }
  for (const TCell& cell : cellRow.Cells) WriteCell(row, cell);
  if (const TRowRecord* record = cellRow.Row.get())
    for (const std::u16string& element : record->FutureStorage()) writer_.WriteRawXml(element);
  xml.WriteEndElement();
}

void TXlsxRecordWriter::WriteCell(int32_t row, const TCell& cell) {
  TXmlWriter& xml = writer_.Xml();
  xml.WriteStartElementAscii({}, "c");
  cellRef_.clear();
  AppendCellRef(cellRef_, row, cell.Col);
  xml.WriteAttributeAscii("r", cellRef_);
  // An XF the workbook does not have (a cell whose format was not read) is written as the default
  // one rather than pointing past the styles part.
  if (cell.XF != 0 && cell.XF < cellXFCount_) {
    cellRef_.clear();
    AppendXmlDouble(cellRef_, cell.XF);
    xml.WriteAttributeAscii("s", cellRef_);
  }
  // The rich value the cell shows (a picture in the cell) is in the workbook's kept metadata part.
  if (cell.ValueMetadata != 0 && keepsCellMetadata_) {
    cellRef_.clear();
    AppendXmlDouble(cellRef_, cell.ValueMetadata);
    xml.WriteAttributeAscii("vm", cellRef_);
  }
  switch (cell.Kind) {
    case TCellKind::Number:
      if (WriteUnwritableNumber(xml, cell.Payload.Number)) break;
      cellRef_.clear();
      AppendXmlDouble(cellRef_, cell.Payload.Number);
      WriteValueElement(xml, cellRef_);
      break;
    case TCellKind::Boolean:
      xml.WriteAttributeAscii("t", "b");
      WriteValueElement(xml, cell.Small ? "1" : "0");
      break;
    case TCellKind::Error:
      xml.WriteAttributeAscii("t", "e");
      WriteValueElement(xml, ErrorText(cell.Small));
      break;
    case TCellKind::String:
      xml.WriteAttributeAscii("t", "s");
      cellRef_.clear();
      AppendXmlDouble(cellRef_, cell.Payload.Entry->Index);
      WriteValueElement(xml, cellRef_);
      break;
    case TCellKind::Record:
      if (const auto* formula = cell.Payload.Record->AsFormulaRecord()) {
        WriteFormulaCell(xml, row, *formula);
      } else {
        // A cell record the row does not model: its value, a text inline.
        const TCellValue value = cell.Payload.Record->GetValue();
        if (value.IsString()) {
          xml.WriteAttributeAscii("t", "inlineStr");
          writer_.WriteStartElement("is", false);
          WriteRichStringXml(writer_, value.AsStringValue());
          writer_.WriteEndElement();
        } else if (value.IsNumber() || value.IsDateTime()) {
          const double number = value.IsNumber() ? value.AsNumber() : value.AsDateTime();
          if (WriteUnwritableNumber(xml, number)) break;
          cellRef_.clear();
          AppendXmlDouble(cellRef_, number);
          WriteValueElement(xml, cellRef_);
        } else if (value.IsBoolean()) {
          xml.WriteAttributeAscii("t", "b");
          WriteValueElement(xml, value.AsBoolean() ? "1" : "0");
        } else if (value.IsError()) {
          xml.WriteAttributeAscii("t", "e");
          WriteValueElement(xml, ErrorText(value.AsError()));
        }
      }
      break;
    default:
      break;
  }
  xml.WriteEndElement();
}

void TXlsxRecordWriter::WriteFormulaCell(TXmlWriter& xml, int32_t row, const TFormulaRecord& formula) {
  TSingleFormulaValue result = formula.GetResult();
  if ((result.Kind == TFormulaValueKind::Number || result.Kind == TFormulaValueKind::DateTime) &&
      !std::isfinite(result.Number))
    result = TSingleFormulaValue::CreateError(kErrorNum);  // no text for it in the schema
  switch (result.Kind) {
    case TFormulaValueKind::StringValue: xml.WriteAttributeAscii("t", "str"); break;
    case TFormulaValueKind::Boolean: xml.WriteAttributeAscii("t", "b"); break;
    case TFormulaValueKind::Error: xml.WriteAttributeAscii("t", "e"); break;
    default: break;
  }
  // A cell that only points to the master of its block holds the block's value; the master holds
  // the block's formula (an array formula) or its inputs (a data table).
  if (const TArrayRecord* array = formula.ArrayRecord()) {
    const std::optional<std::u16string> written =
        array->Tokens() ? WritableFormulaText(*array->Tokens(), row, formula.Col()) : std::nullopt;
    const std::u16string text = written.value_or(std::u16string());
    if (!written) CountFormulaAsValue(row, formula.Col());
    if (!text.empty()) {
      xml.WriteStartElementAscii({}, "f");
      xml.WriteAttributeAscii("t", "array");
      WriteBlockRef(row, formula.Col(), row + array->RowCount() - 1, formula.Col() + array->ColCount() - 1);
      if ((array->Options() & 0x0001) != 0) xml.WriteAttributeAscii("aca", "1");
      if ((formula.Options() & TFormulaRecord::kAlwaysCalc) != 0) xml.WriteAttributeAscii("ca", "1");
      xml.WriteString(text);
      xml.WriteEndElement();
    }
  } else if (const TTableRecord* table = formula.TableRecord()) {
    xml.WriteStartElementAscii({}, "f");
    xml.WriteAttributeAscii("t", "dataTable");
    WriteBlockRef(table->FirstRow, table->FirstCol, table->LastRow, table->LastCol);
    if (table->IsTwoInputTable()) xml.WriteAttributeAscii("dt2D", "1");
    if (table->IsRowInput()) xml.WriteAttributeAscii("dtr", "1");
    if (table->FirstInputRefDeleted()) xml.WriteAttributeAscii("del1", "1");
    if (table->IsTwoInputTable() && table->SecondInputRefDeleted()) xml.WriteAttributeAscii("del2", "1");
    if (!table->FirstInputRefDeleted()) {
      cellRef_.clear();
      AppendCellRef(cellRef_, table->Row1, table->Col1);
      xml.WriteAttributeAscii("r1", cellRef_);
    }
    if (table->IsTwoInputTable() && !table->SecondInputRefDeleted()) {
      cellRef_.clear();
      AppendCellRef(cellRef_, table->Row2, table->Col2);
      xml.WriteAttributeAscii("r2", cellRef_);
    }
    if ((table->Options & TTableRecord::kAlwaysCalc) != 0) xml.WriteAttributeAscii("ca", "1");
    xml.WriteEndElement();
  } else if (int32_t masterRow = 0, masterCol = 0; !PointerTarget(formula, masterRow, masterCol)) {
    const std::optional<std::u16string> written = CellFormulaText(formula);
    const std::u16string text = written.value_or(std::u16string());
    if (!written) CountFormulaAsValue(row, formula.Col());
    if (!text.empty()) {
      xml.WriteStartElementAscii({}, "f");
      if ((formula.Options() & TFormulaRecord::kAlwaysCalc) != 0) xml.WriteAttributeAscii("ca", "1");
      xml.WriteString(text);
      xml.WriteEndElement();
    }
  }
  cellRef_.clear();
  switch (result.Kind) {
    case TFormulaValueKind::Number:
    case TFormulaValueKind::DateTime: AppendXmlDouble(cellRef_, result.Number); break;
    case TFormulaValueKind::Boolean: cellRef_ = result.Number != 0 ? "1" : "0"; break;
    case TFormulaValueKind::Error: cellRef_ = ErrorText(int32_t(result.Number)); break;
    case TFormulaValueKind::StringValue: WriteTextValueElement(xml, result.Text); break;
    default: break;
  }
  if (!cellRef_.empty()) WriteValueElement(xml, cellRef_);
}

// ref of an array formula or data table: one cell, or its two corners.
void TXlsxRecordWriter::WriteBlockRef(int32_t row, int32_t col, int32_t lastRow, int32_t lastCol) {
  cellRef_.clear();
  TOpenXmlWriter::AppendRangeText(cellRef_, TXlsCellRange::Create(row, col, lastRow, lastCol), false);
  writer_.Xml().WriteAttributeAscii("ref", cellRef_);
}

// ---- the shared-strings part ---------------------------------------------------------------------

void TXlsxRecordWriter::WriteSharedStringsPart() {
  TSST& sst = Globals().SST;
  writer_.CreatePart(u"/xl/sharedStrings.xml",
                     u"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
  writer_.AddRelationshipToCurrentN(u"/xl/workbook.xml", OfficeRelationshipType(u"sharedStrings"),
                                    int64_t(SheetCount()) + 1);
  // Entries are written in the table's order; each takes its position as the index cells write.
  int64_t references = 0;
  for (int32_t i = 0; i < sst.Count(); ++i) {
    TSSTEntry& entry = sst.Entry(i);
    entry.Index = uint32_t(i);
    references += entry.Refs;
  }
  writer_.WriteStartDocument("sst", false);
  writer_.WriteUIntAttribute("count", uint32_t(references));
  writer_.WriteIntAttribute("uniqueCount", sst.Count());
  for (int32_t i = 0; i < sst.Count(); ++i) {
    const TExcelString value = sst.Entry(i).ToExcelString();
    writer_.WriteStartElement("si", false);
    if (int32_t(value.Text.size()) > kMaxCellTextLength) WriteExcelStringXml(writer_, &fonts_, CutTextForSave(value));
    else WriteExcelStringXml(writer_, &fonts_, value);
    writer_.WriteEndElement();
  }
  writer_.WriteEndDocument();
}

}  // namespace Vexilo
