// The cells of a saved workbook opened again, compared with those of the workbook object that saved
// it: every stored cell of every sheet, its value, and for a formula its text and cached result. A
// cell that differs stops the run with the sheet, the cell and both values.
//
// What a format cannot hold is excused only where the save said so, by the report it made of the
// loss (the save's report, as the workbook object keeps it after the save):
// - a formula whose tokens a binary file has no record for (XlsFormulaTokensReplaced): its text may
//   come back with #N/A in their place; its result must not change;
// - formulas saved as their values (FormulasSavedAsValues): the cell comes back as the value the
//   formula had;
// - a text cut to the longest a cell holds (StringCutOnSave, XlsxCellTextCut): the cell comes back
//   with the text's beginning;
// - sheets a format has no form for (SheetLeftOut): the sheets are matched by name, and a sheet
//   reported left out is not looked for.
// A binary file has no table references: it writes the range a reference to a package's table
// denotes, so such a formula must come back as the formula of the ranges the workbook object's
// tables give (the references of a formula the save could not give ranges are lost as tokens with
// no record are); its result must not change.
// Besides, a number kept as a date-time serial and the same serial as a number are one value (the
// formats store both as numbers), and a text is compared without its runs of formatting.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "CleanRefusal.h"
#include "Core/base/Utf.h"
#include "Core/base/TablePartsLeftOut.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/TableReferences.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

namespace Vexilo {

// The losses a save reported, as the comparison excuses them.
struct TReportedLosses {
  bool TokensReplaced = false;
  bool FormulasAsValues = false;
  bool TextsCut = false;
  std::set<std::u16string> SheetsLeftOut;
  // The tables of the workbook the save left out whole, as "sheet!name range" (TableLine).
  std::multiset<std::u16string> TablesLeftOut;
};

// A table as the save's report and the workbook name it: its sheet, the name formulas use, its cells as A1.
inline std::u16string TableLine(std::u16string_view sheet, std::u16string_view name, std::u16string_view range) {
  return std::u16string(sheet) + u"!" + std::u16string(name) + u" " + std::u16string(range);
}

// The losses the workbook's last save reported.
inline TReportedLosses LossesOfLastSave(const TXlsFile& workbook) {
  TReportedLosses losses;
  for (const auto& info : workbook.LastSaveLosses()) {
    switch (info->ErrorKind()) {
      case VexiloError::XlsFormulaTokensReplaced: losses.TokensReplaced = true; break;
      case VexiloError::FormulasSavedAsValues: losses.FormulasAsValues = true; break;
      case VexiloError::StringCutOnSave:
      case VexiloError::XlsxCellTextCut: losses.TextsCut = true; break;
      case VexiloError::TableLeftOut:
        // One written without some of its parts is in the file.
        if (dynamic_cast<const TTablePartsLeftOut*>(info.get()) == nullptr) {
          const auto& table = static_cast<const TTableLeftOut&>(*info);
          losses.TablesLeftOut.insert(TableLine(table.SheetName, table.Table, table.Range));
        }
        break;
      case VexiloError::SheetLeftOut:
        losses.SheetsLeftOut.insert(static_cast<const TSheetLeftOut&>(*info).SheetName);
        break;
      default: break;
    }
  }
  return losses;
}

namespace reopened_cells {

using TCells = std::map<std::pair<int32_t, int32_t>, TCellValue>;

// The stored cells of the active sheet with their values (1-based row and column).
inline TCells CellsOfActiveSheet(const TXlsFile& book) {
  TCells cells;
  for (int32_t row = 1; row <= book.GetRowCount(); ++row)
    for (int32_t index = 1; index <= book.GetColCountInRow(row); ++index) {
      const int32_t col = book.GetColFromIndex(row, index);
      int32_t xf = -1;
      TCellValue value = book.GetCellValue(row, col, xf);
      if (!value.IsEmpty()) cells.emplace(std::make_pair(row, col), std::move(value));
    }
  return cells;
}

inline bool IsSerial(TCellValueKind kind) { return kind == TCellValueKind::Number || kind == TCellValueKind::DateTime; }

inline bool SameValue(const TCellValue& a, const TCellValue& b, const TReportedLosses& losses) {
  if (IsSerial(a.Kind) && IsSerial(b.Kind)) return a.Number == b.Number;
  if (a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case TCellValueKind::Empty: return true;
    case TCellValueKind::StringValue: {
      const std::u16string& model = a.Text.Value;
      const std::u16string& again = b.Text.Value;
      return model == again || (losses.TextsCut && again.size() < model.size() && model.starts_with(again));
    }
    case TCellValueKind::Boolean:
    case TCellValueKind::Error: return a.Number == b.Number;
    default: return false;
  }
}

inline bool SameResult(const TSingleFormulaValue& a, const TSingleFormulaValue& b, const TReportedLosses& losses) {
  return SameValue(TCellValue::FromSingleFormulaValue(a), TCellValue::FromSingleFormulaValue(b), losses);
}

// The text a binary save gives a formula of a cell (1-based) that names tables: the formula of the
// ranges the workbook's tables give now, as the engine prints it; empty when the save keeps the
// formula's text (a reference it cannot give a range).
inline std::u16string TableFormulaAsRanges(TXlsFile& book, std::u16string_view text, int32_t sheet, int32_t row,
                                           int32_t col) {
  const bool array = text.starts_with(u"{=") && text.ends_with(u"}");
  text = array ? text.substr(2, text.size() - 3) : text.starts_with(u'=') ? text.substr(1) : text;
  TWorkbook& workbook = book.Workbook();
  const std::optional<std::u16string> ranges =
      TableReferencesAsRanges(text, PackageTables(workbook), workbook.SheetNames(), sheet - 1, row - 1, col - 1);
  if (!ranges) return {};
  const std::unique_ptr<TParsedTokenList> tokens = ParseTableRangesFormula(book, *ranges, sheet - 1, row - 1, col - 1);
  if (!tokens) return {};
  const std::u16string printed =
      GetFormulaTextOfCell(*tokens, row - 1, col - 1, book.GetFormulaReferenceStyle(), nullptr, &book);
  return array ? u"{" + printed + u"}" : printed;
}

// A cell of the model (1-based sheet, row and column) and the cell the save opened with.
inline bool SameCell(TXlsFile& book, int32_t sheet, int32_t row, int32_t col, const TCellValue& model,
                     const TCellValue& again, TFileFormats format, const TReportedLosses& losses) {
  if (!model.IsFormula()) return !again.IsFormula() && SameValue(model, again, losses);
  if (!again.IsFormula()) return losses.FormulasAsValues && SameResult(model.Result, again.ToSingleFormulaValue(), losses);
  if (!SameResult(model.Result, again.Result, losses)) return false;
  if (model.Text.Value == again.Text.Value) return true;
  if (format == TFileFormats::Xls) {
    // Empty for a formula naming no table, bracketed or alone.
    const std::u16string ranges = TableFormulaAsRanges(book, model.Text.Value, sheet, row, col);
    if (!ranges.empty()) return ranges == again.Text.Value;
  }
  return losses.TokensReplaced && again.Text.Value.find(u"#N/A") != std::u16string::npos;
}

inline std::string Describe(const TCellValue& value) {
  std::string text = ToUtf8(CellValueKindName(value.Kind)) + " ";
  if (value.IsFormula()) {
    text += ToUtf8(value.Text.Value) + " -> " + Describe(TCellValue::FromSingleFormulaValue(value.Result));
  } else if (value.IsString()) {
    text += "\"" + ToUtf8(value.Text.Value) + "\"";
  } else if (!value.IsEmpty()) {
    char number[32];
    std::snprintf(number, sizeof number, "%.17g", value.Number);
    text += number;
  }
  return text;
}

[[noreturn]] inline void Mismatch(const char* format, const std::u16string& sheet, int32_t row, int32_t col,
                                  const TCellValue& model, const TCellValue& again) {
  std::fprintf(stderr, "fuzz: the %s save opens with another cell: sheet \"%s\" R%dC%d: %s, reopened %s\n", format,
               ToUtf8(sheet).c_str(), row, col, Describe(model).c_str(), Describe(again).c_str());
  std::abort();
}

}  // namespace reopened_cells

// Compares every sheet of the model with the sheet of the same name in the reopened workbook.
inline void CompareReopenedCells(TXlsFile& model, TXlsFile& again, TFileFormats format, const TReportedLosses& losses) {
  using namespace reopened_cells;
  const char* formatName = format == TFileFormats::Xls ? "binary" : "package";
  const int32_t activeModel = model.GetActiveSheet();
  std::map<std::u16string, int32_t> reopenedSheets;
  for (int32_t sheet = 1; sheet <= again.GetSheetCount(); ++sheet) reopenedSheets.emplace(again.GetSheetName(sheet), sheet);
  for (int32_t sheet = 1; sheet <= model.GetSheetCount(); ++sheet) {
    const std::u16string name = model.GetSheetName(sheet);
    const auto found = reopenedSheets.find(name);
    if (found == reopenedSheets.end()) {
      if (losses.SheetsLeftOut.contains(name)) continue;
      std::fprintf(stderr, "fuzz: the %s save opens without the sheet \"%s\"\n", formatName, ToUtf8(name).c_str());
      std::abort();
    }
    model.SetActiveSheet(sheet);
    again.SetActiveSheet(found->second);
    const TCells before = CellsOfActiveSheet(model), after = CellsOfActiveSheet(again);
    for (const auto& [cell, value] : before) {
      const auto other = after.find(cell);
      const TCellValue& reopened = other == after.end() ? TCellValue() : other->second;
      if (!SameCell(model, sheet, cell.first, cell.second, value, reopened, format, losses))
        Mismatch(formatName, name, cell.first, cell.second, value, reopened);
    }
    for (const auto& [cell, value] : after)
      if (!before.contains(cell)) Mismatch(formatName, name, cell.first, cell.second, TCellValue(), value);
  }
  model.SetActiveSheet(activeModel);
}

}  // namespace Vexilo
