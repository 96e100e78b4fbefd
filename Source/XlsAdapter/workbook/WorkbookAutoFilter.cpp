// The auto filter of a sheet as the workbook sees it: the sheet keeps the filter's records and the
// number of its columns, the globals keep its range as the sheet's hidden built-in filter-database
// name, and the sheet's drawing one drop-down arrow per column span of the header row. They all
// change together here.
#include <algorithm>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

bool IsFilterDatabaseOf(const TNameRecord& name, int32_t sheetIndex) {
  return name.IsBuiltIn() && name.Name.size() == 1 && name.Name[0] == kBuiltInFilterDatabase &&
         name.NameSheetIndex == sheetIndex;
}

// The drop-down arrows of the header row: the old ones go, one comes for each column span.
void PlaceFilterArrows(TSheet& sheet, TDrawingGroup& group, int32_t row,
                       const std::vector<std::pair<int32_t, int32_t>>& spans) {
  sheet.Drawing.RemoveAutoFilter();
  sheet.Drawing.AddAutoFilterArrows(&group, row, spans);
}

std::u16string RangeText(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return u"R" + IntToString(top + 1) + u"C" + IntToString(left + 1) + u":R" + IntToString(bottom + 1) + u"C" +
         IntToString(right + 1);
}

}  // namespace

void TWorkbook::MendAutoFilterRanges() {
  for (int32_t i = 0; i < globals_->Names.Count(); ++i) {
    const TNameRecord& name = *globals_->Names[i];
    const int32_t sheetIndex = name.NameSheetIndex;
    if (sheetIndex < 0 || sheetIndex >= SheetCount() || !IsFilterDatabaseOf(name, sheetIndex) ||
        !Sheets[sheetIndex]->HasAutoFilter() || name.Formula().Count() != 1)
      continue;
    TBaseParsedToken& token = name.Formula().GetToken(0);
    auto* area = dynamic_cast<TAreaToken*>(&token);
    auto* cell = dynamic_cast<TRefToken*>(&token);
    if ((area == nullptr || area->IsInvalid()) && (cell == nullptr || cell->IsInvalid())) continue;
    const int32_t top = area ? std::min(area->FirstRow, area->LastRow) : cell->Row;
    const int32_t bottom = area ? std::max(area->FirstRow, area->LastRow) : cell->Row;
    const int32_t left = area ? std::min(area->FirstCol, area->LastCol) : cell->Col;
    const int32_t right = area ? std::max(area->FirstCol, area->LastCol) : cell->Col;
    if (top >= 0 && left >= 0 && bottom <= MaxRowIndex() && right <= MaxColumnIndex()) continue;
    const std::u16string stored = RangeText(top, left, bottom, right);
    if (area == nullptr || bottom < 0 || right < 0 || top > MaxRowIndex() || left > MaxColumnIndex()) {
      Sheets[sheetIndex]->RemoveAutoFilter();
      ReportValueMended(u"The filter range " + stored + u" lies outside the sheet and its filter was left out.", stored);
      continue;
    }
    // Cut at the sheet's edges, as the fixed block the filter covers.
    area->FirstRow = std::max(top, 0), area->LastRow = std::min(bottom, MaxRowIndex());
    area->FirstCol = std::max(left, 0), area->LastCol = std::min(right, MaxColumnIndex());
    area->FirstRowAbsolute = area->LastRowAbsolute = area->FirstColAbsolute = area->LastColAbsolute = true;
    ReportValueMended(u"The filter range " + stored + u" reaches past the sheet's edges and was cut at them.", stored);
  }
}

TXlsCellRange TWorkbook::GetAutoFilterRange(int32_t sheetIndex) const {
  if (sheetIndex < 0 || sheetIndex >= SheetCount() || !Sheets[sheetIndex]->HasAutoFilter())
    return TXlsCellRange::CreateNull();
  for (int32_t i = 0; i < globals_->Names.Count(); ++i) {
    const TNameRecord& name = *globals_->Names[i];
    if (!IsFilterDatabaseOf(name, sheetIndex) || name.Formula().Count() != 1) continue;
    const TBaseParsedToken& token = name.Formula().GetToken(0);
    // An area a file wrote from its last corner to its first is the same block of cells.
    if (const auto* area = dynamic_cast<const TAreaToken*>(&token); area != nullptr && !area->IsInvalid())
      return TXlsCellRange::Create(std::min(area->FirstRow, area->LastRow), std::min(area->FirstCol, area->LastCol),
                                   std::max(area->FirstRow, area->LastRow), std::max(area->FirstCol, area->LastCol));
    if (const auto* cell = dynamic_cast<const TRefToken*>(&token); cell != nullptr && !cell->IsInvalid())
      return TXlsCellRange::Create(cell->Row, cell->Col, cell->Row, cell->Col);
  }
  return TXlsCellRange::CreateNull();
}

bool TWorkbook::HasAutoFilterAt(int32_t sheetIndex, int32_t row, int32_t col) const {
  const TXlsCellRange range = GetAutoFilterRange(sheetIndex);
  return range.HasValue && range.ContainsRow(row) && range.ContainsCol(col);
}

void TWorkbook::SetAutoFilter(TExcelFile& file, int32_t sheetIndex, int32_t row, int32_t firstCol, int32_t lastCol) {
  CheckSheetIndex(sheetIndex);
  TSheet& sheet = *Sheets[sheetIndex];
  if (lastCol < firstCol) std::swap(firstCol, lastCol);
  // One drop-down button per column of the header row, a merged block counting once: a header
  // row wholly inside a block that starts further left has none, and no filter.
  const std::vector<std::pair<int32_t, int32_t>> spans = sheet.GetMergedColumnSpans(row, firstCol, lastCol);
  if (spans.empty()) {
    sheet.RemoveAutoFilter();
    return;
  }
  const TXlsNamedRange name = TXlsNamedRange::CreateWithOptions(
      std::u16string(1, kBuiltInFilterDatabase), sheetIndex + 1, sheetIndex + 1,
      NameOptions::Hidden | NameOptions::BuiltIn, row + 1, firstCol + 1, row + 1, lastCol + 1, u"");
  globals_->Names.SetNamedRange(name, file);
  sheet.SortAndFilter().AutoFilter.ColumnCount = lastCol - firstCol + 1;
  PlaceFilterArrows(sheet, globals_->DrawingGroup, row, spans);
}

bool TWorkbook::DropAutoFilterWithoutRange(int32_t sheetIndex) {
  TSheet& sheet = *Sheets[sheetIndex];
  if (!sheet.HasAutoFilter() || GetAutoFilterRange(sheetIndex).HasValue) return false;
  sheet.RemoveAutoFilter();
  return true;
}

void TWorkbook::ArrangeAutoFilter(int32_t sheetIndex, int32_t lastCol, int32_t firstCol, int32_t lastRow,
                                  int32_t firstRow) {
  if (DropAutoFilterWithoutRange(sheetIndex)) return;
  TSheet& sheet = *Sheets[sheetIndex];
  const TXlsCellRange range = GetAutoFilterRange(sheetIndex);
  if (!range.HasValue) return;
  if (range.Top < firstRow || range.Top > lastRow || range.Right < firstCol || range.Left > lastCol) return;
  const std::vector<std::pair<int32_t, int32_t>> spans = sheet.GetMergedColumnSpans(range.Top, range.Left, range.Right);
  if (spans.empty()) return sheet.RemoveAutoFilter();
  sheet.SortAndFilter().AutoFilter.ColumnCount = range.Right - range.Left + 1;
  PlaceFilterArrows(sheet, globals_->DrawingGroup, range.Top, spans);
}

}  // namespace Vexilo
