/*
 * Fits row heights and column widths to the text their cells display. The two Recalc methods
 * measure the cells of a range, keep the largest size per row or column, and pass it through the
 * adjustments before storing it. While measuring, the calculators also collect requests for merged
 * blocks, which are settled after the main loop because what a block misses depends on the sizes
 * just stored. Rows and columns are 1-based here, but the cell and column lists take 0-based
 * indexes, hence the repeated - 1.
 */
#include "XlsAdapter/sheets/CellListAutofit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/RichString.h"
#include "Core/errors/CoreErrors.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ColWidthCalc.h"
#include "XlsAdapter/records/MultipleCellAutofit.h"
#include "XlsAdapter/records/RowHeightCalc.h"
#include "XlsAdapter/records/RowRecord.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"

namespace Vexilo {

namespace {

constexpr int32_t kMergedNone = 0;
// The modes between these two choose a single row or column to receive the size; see
// MergedReceiver.
constexpr int32_t kMergedEvenly = 11;

// A row's or column's own settings replace the caller's where they are set.
TAutofitAdjustment WithOwnSettings(TAutofitAdjustment adjustment, double factor, int32_t added, int32_t minimum,
                                   int32_t maximum) {
  // Zero means not set, so a row or column cannot use its own settings to bring the caller's added
  // amount back to 0.
  if (factor > 0) adjustment.Factor = factor;
  if (added != 0) adjustment.Added = added;
  if (minimum != 0) adjustment.Minimum = minimum;
  if (maximum != 0) adjustment.Maximum = maximum;
  return adjustment;
}

// The adjusted size: factor (rounded half to even), added amount, maximum, minimum, then the limit.
int32_t Adjust(int32_t size, const TAutofitAdjustment& adjustment, int32_t current, int32_t limit) {
  // A negative bound stands for the current size: a minimum of -1 prevents shrinking and a maximum
  // of -1 prevents growing. A maximum of 0 sets no cap.
  const int32_t minimum = adjustment.Minimum < 0 ? current : adjustment.Minimum;
  const int32_t maximum = adjustment.Maximum < 0 ? current : adjustment.Maximum;
  int64_t result = size;
  if (adjustment.Factor != 1 && adjustment.Factor >= 0) {
    // Under the default rounding mode 255 * 1.5 = 382.5 becomes 382.
    const double product = std::nearbyint(size * adjustment.Factor);
    // Negated so that NaN, which fails both comparisons, is refused too; size 0 times an infinite
    // factor yields it. Converting such a value to an integer would be undefined.
    if (!(product >= std::numeric_limits<int32_t>::min() && product <= std::numeric_limits<int32_t>::max()))
      throw ERangeError(u"Range check error: autofit size beyond 32 bits");
    result = int64_t(product);
  }
  result += adjustment.Added;
  if (maximum > 0) result = std::min<int64_t>(result, maximum);
  // The minimum comes after the maximum and wins a conflict: size 300 with maximum 200 and minimum
  // 250 gives 250. Only the limit can still lower it.
  result = std::max<int64_t>(result, minimum);
  return int32_t(std::clamp<int64_t>(result, std::numeric_limits<int32_t>::min(), limit));
}

// The row or column of first..last that receives a merged block's missing size; -1 for all.
int32_t MergedReceiver(int32_t mode, int32_t first, int32_t last) {
  if (mode == kMergedEvenly) return -1;
  // For rows 3 to 7, mode 2 counts back from the end to row 6 and mode 7 counts forward to row 4.
  // The clamps keep the receiver inside a short block: mode 5 on rows 3 to 4 gives row 3.
  if (mode >= 1 && mode <= 5) return std::max(first, last - (mode - 1));
  if (mode >= 6 && mode <= 10) return std::min(last, first + (mode - 6));
  // A mode outside 1 to 11 is noticed only here, once a block really misses size.
  RaiseCoreError(VxlErr::InternalError);
}

// For each merged block that misses size: give(receiver, share, first of the block), along the
// block's rows (or columns) first..last of the request as bounds() returns them.
template <typename TBounds, typename TSizeOf, typename TGive>
void SettleRequests(const TMultipleCellAutofitList& requests, int32_t mode, TBounds bounds, TSizeOf sizeOf,
                    TGive give) {
  for (int32_t i = 0; i < requests.Count(); ++i) {
    const TMultipleCellAutofit& request = requests.Item(i);
    const auto [first, last] = bounds(request.Range);
    // Sizes are asked for anew for each request, after the earlier ones were given their shares,
    // so a row enlarged for one block can also satisfy the next.
    int64_t sum = 0;
    for (int32_t k = first; k <= last; ++k) sum += sizeOf(k);
    if (sum >= request.NeededSize) continue;
    const int32_t missing = int32_t(request.NeededSize - sum);
    const int32_t receiver = MergedReceiver(mode, first, last);
    if (receiver >= 0) {
      give(receiver, missing, first);
      continue;
    }
    const int32_t count = last - first + 1;
    const int32_t share = missing / count;
    // The last one takes the remainder of the division: 100 missing over 3 rows is given as 33, 33
    // and 34.
    for (int32_t k = first; k <= last; ++k) give(k, k == last ? missing - share * (count - 1) : share, first);
  }
}

}  // namespace

// columns may be null; no column then has settings of its own.
TCellListAutofit::TCellListAutofit(TExcelFile& workbook, TCellList& cells, TColInfoList* columns, double widthScale,
                                   double heightScale)
    : workbook_(workbook), cells_(cells), columns_(columns), widthScale_(widthScale), heightScale_(heightScale) {}

void TCellListAutofit::RecalcRowHeights(int32_t firstRow, int32_t lastRow, int32_t firstCol, int32_t lastCol,
                                        bool includeManual, bool keepAutomatic, bool useRowSettings,
                                        const TAutofitAdjustment& adjustment) {
  TRowHeightCalc calc(workbook_);
  TMultipleCellAutofitList requests;
  // A lastCol below 1 means no limit on the right.
  const int32_t colLimit = lastCol < 1 ? TCellList::MaxCol + 1 : lastCol;
  for (int32_t row = std::max(1, firstRow), last = std::min(lastRow, cells_.RowCount()); row <= last; ++row) {
    const TCellRow* cellRow = cells_.GetRow(row - 1);
    if (!cellRow || !cellRow->HasData()) continue;
    const TRowRecord* record = cellRow->Row.get();
    // A row without a record counts as automatic and is fitted.
    if (!includeManual && record && !record->IsAutoHeight()) continue;
    // With row settings in use, a row that has only the second mark is still measured, for the
    // merged block requests its cells add, but its own height is left alone further down.
    const bool fitMark = record && record->GetAutofitMark1();
    if (useRowSettings && !fitMark && !(record && record->GetAutofitMark2())) continue;

    // An empty cell in the row's format: the least the row needs.
    int32_t height = calc.CalcCellHeight(row, 1, TRichString::Empty(), record ? record->GetXF() : 0, workbook_,
                                         heightScale_, widthScale_, nullptr);
    for (const TCell& cell : cellRow->Cells) {
      const int32_t col = cell.Col + 1;
      if (col < firstCol || col > colLimit) continue;
      const TRichString text = workbook_.GetCellDisplayText(row, col);
      if (text.Length() == 0) continue;
      height = std::max(height, calc.CalcCellHeight(row, col, text, cell.XF, workbook_, heightScale_, widthScale_,
                                                    &requests));
    }
    if (useRowSettings && !fitMark) continue;
    ApplyRowHeight(row, row, height, adjustment, keepAutomatic, useRowSettings);
  }
  // Runs after the loop, when the fitted heights that the sums over merged blocks rely on are
  // stored.
  if (adjustment.MergedMode != kMergedNone) SettleRows(requests, adjustment, keepAutomatic, useRowSettings);
}

void TCellListAutofit::RecalcColWidths(int32_t firstCol, int32_t lastCol, int32_t firstRow, int32_t lastRow,
                                       bool useColSettings, bool ignoreStrings, const TAutofitAdjustment& adjustment) {
  TColWidthCalc calc(workbook_);
  TMultipleCellAutofitList requests;
  const int32_t rowCount = cells_.RowCount();
  // A lastRow below 1 means down to the last row of the list.
  const int32_t last = lastRow < 1 || lastRow > rowCount ? rowCount : lastRow;
  // At least 1, so that a start at row 0 in the loop below measures nothing.
  const int32_t first = std::max(1, firstRow);
  for (int32_t col = firstCol; col <= lastCol; ++col) {
    if (useColSettings && !(columns_ && columns_->HasAutofitInfo(col - 1))) continue;
    int32_t width = 0;
    // Columns past the last used one hold no cell: nothing to measure, but the limits still apply.
    for (int32_t row = col <= cells_.ColCount() ? last : 0; row >= first; --row) {
      const TCellRow* cellRow = cells_.GetRow(row - 1);
      if (!cellRow) continue;
      bool found = false;
      const int32_t index = cellRow->Find(col - 1, found);
      if (!found) continue;
      const TCell& cell = cellRow->Cells[size_t(index)];
      // Tests the stored value and not the displayed text, so a number formatted as text is still
      // measured.
      if (ignoreStrings && TCellList::ValueOf(cell).IsString()) continue;
      const TRichString text = workbook_.GetCellDisplayText(row, col);
      if (text.Length() == 0) continue;
      width = std::max(width, calc.CalcCellWidth(row, col, text, cell.XF, workbook_, heightScale_, widthScale_,
                                                 &requests));
    }
    // columns_ cannot be null here, since the first test of the loop has then skipped the column.
    // A column with settings but without the flag was measured only for its merged block requests.
    if (useColSettings && !columns_->GetAutofitFlag(col - 1)) continue;
    ApplyColWidth(col, col, width, adjustment, useColSettings);
  }
  if (adjustment.MergedMode != kMergedNone) SettleCols(requests, adjustment, useColSettings);
}

// settingsRow differs from row only when a merged block is settled: the settings of the block's
// first row then govern whichever row receives the size.
void TCellListAutofit::ApplyRowHeight(int32_t settingsRow, int32_t row, int32_t height,
                                      TAutofitAdjustment adjustment, bool keepAutomatic, bool useRowSettings) {
  if (useRowSettings) {
    if (const TRowRecord* settings = cells_.GetRowRecord(settingsRow - 1)) {
      const TRowRecord::TAutofitSettings& own = settings->AutofitSettings();
      adjustment = WithOwnSettings(adjustment, own.Factor, own.Added, own.Min, own.Max);
    }
  }
  const int32_t adjusted = Adjust(height, adjustment, workbook_.GetRowHeight(row), MaxRowHeight());
  // Ensures that the row has a record, which the next line dereferences without a test.
  StoreRow(row);
  TRowRecord& record = *cells_.GetRowRecord(row - 1);
  record.SetHeight(adjusted);
  if (!keepAutomatic) record.SetManualHeight();
}

void TCellListAutofit::ApplyColWidth(int32_t settingsCol, int32_t col, int32_t width, TAutofitAdjustment adjustment,
                                     bool useColSettings) {
  if (useColSettings && columns_ && columns_->HasAutofitInfo(settingsCol - 1)) {
    const TColAutofitRequest settings = columns_->GetAutofitInfo(settingsCol - 1);
    adjustment = WithOwnSettings(adjustment, settings.Factor, settings.Value1, settings.Value2, settings.Value3);
  }
  const int32_t adjusted = Adjust(width, adjustment, workbook_.GetColWidth(col), MaxColumnWidth());
  // A width of 0, as for a column without text, minimum or added amount, is not stored, so an
  // empty column keeps its width instead of collapsing.
  if (adjusted > 0) workbook_.SetColWidthRaw(col, adjusted);
}

void TCellListAutofit::StoreRow(int32_t row) {
  if (cells_.GetRowRecord(row - 1)) return;
  // A row stored here keeps the height it showed.
  const int32_t height = workbook_.GetRowHeight(row);
  cells_.EnsureRowRecord(row - 1).SetHeight(height);
}

void TCellListAutofit::SettleRows(const TMultipleCellAutofitList& requests, const TAutofitAdjustment& adjustment,
                                  bool keepAutomatic, bool useRowSettings) {
  SettleRequests(
      requests, adjustment.MergedMode, [](const TXlsCellRange& range) { return std::pair(range.Top, range.Bottom); },
      [&](int32_t row) { return workbook_.GetRowHeightOrZero(row, true); },
      [&](int32_t row, int32_t share, int32_t first) {
        // Gives the block's first row a record, because ApplyRowHeight looks for the settings
        // there even when another row receives the share.
        StoreRow(first);
        // The adjustment then covers the whole new height, not the share alone: 300 plus a share
        // of 100 with factor 1.5 gives 600 before the bounds.
        const int32_t height = std::max(0, workbook_.GetRowHeight(row) + share);
        ApplyRowHeight(first, row, height, adjustment, keepAutomatic, useRowSettings);
      });
}

void TCellListAutofit::SettleCols(const TMultipleCellAutofitList& requests, const TAutofitAdjustment& adjustment,
                                  bool useColSettings) {
  SettleRequests(
      requests, adjustment.MergedMode, [](const TXlsCellRange& range) { return std::pair(range.Left, range.Right); },
      [&](int32_t col) { return workbook_.GetColWidthOrZero(col, true); },
      [&](int32_t col, int32_t share, int32_t first) {
        const int32_t width = std::max(0, workbook_.GetColWidth(col) + share);
        // As with rows, the block's first column supplies the settings and col takes the width; no
        // record has to be created beforehand.
        ApplyColWidth(first, col, width, adjustment, useColSettings);
      });
}

}  // namespace Vexilo
