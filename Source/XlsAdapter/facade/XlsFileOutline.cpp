// Outlines and the selection of the workbook object's active sheet. Rows and columns share one
// walk: an outline axis reads and writes the option words of the row records or the column runs.

#include <algorithm>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/ColInfo.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

namespace {

constexpr int32_t kRowHidden = 0x20, kRowCollapsed = 0x10;
// Level 0 means outside any group, so groups nest at levels 1 to 7.
constexpr int32_t kMaxOutlineLevel = 7;

// One direction of the outline (1-based positions): the rows or the columns of the sheet.
class TOutlineAxis {
 public:
  TOutlineAxis(TSheet& sheet, bool rows) : sheet_(sheet), rows_(rows) {}

  int32_t Count() const {
    // Columns can have settings without holding cells, so the larger of the two counts is taken to
    // reach both.
    return rows_ ? sheet_.Cells.RowCount() : std::max(sheet_.Cells.ColCount(), sheet_.Columns().ColCount());
  }
  int32_t Level(int32_t i) const {
    return rows_ ? sheet_.GetRowOutlineLevel(i - 1) : sheet_.GetColOutlineLevel(i - 1);
  }
  int32_t Options(int32_t i) const { return rows_ ? sheet_.GetRowOptions(i - 1) : sheet_.GetColOptions(i - 1); }
  void SetOptions(int32_t i, int32_t options) {
    // An unchanged word is not written back, so a walk over many positions only touches those
    // whose bits differ.
    if (options == Options(i)) return;
    if (rows_) sheet_.SetRowOptions(i - 1, options);
    else sheet_.SetColOptions(i - 1, options);
  }
  int32_t HiddenBit() const { return rows_ ? kRowHidden : ColInfoOptions::Hidden; }
  int32_t CollapsedBit() const { return rows_ ? kRowCollapsed : ColInfoOptions::Collapsed; }
  bool Hidden(int32_t i) const { return (Options(i) & HiddenBit()) != 0; }
  // Summaries after their details: below (rows) or right of them (columns).
  bool SummaryAfter() const {
    return sheet_.SheetGlobals().GetWsBoolOption(rows_ ? TWsBoolOption::RowSumsBelow : TWsBoolOption::ColSumsRight);
  }
  // The direction from a summary towards its details.
  int32_t DetailStep() const { return SummaryAfter() ? -1 : 1; }
  bool Inside(int32_t i) const { return i >= 1 && i <= Count(); }

  // Only the neighbour on the detail side is compared. With summaries after their details, rows 2
  // to 4 at level 1 and row 5 at level 0 make row 5 a node; with summaries before them, row 5
  // would have to be followed by a deeper row.
  bool IsNode(int32_t i) const {
    if (SummaryAfter()) return i >= 3 && Level(i) < Level(i - 1);
    return i >= 2 && Level(i) < Level(i + 1);
  }

  // Judged by the hidden bits of the details, not by the collapsed mark of the summary: one
  // visible detail at any depth makes the answer false. The walk ends at the first position that
  // is not deeper than the summary.
  bool IsNodeCollapsed(int32_t i) const {
    if (!IsNode(i)) return false;
    const int32_t level = Level(i), step = DetailStep();
    for (int32_t j = i + step; Inside(j) && Level(j) > level; j += step)
      if (!Hidden(j)) return false;
    return true;
  }

  // One position collapsed to the level: shown below it, hidden at it or deeper.
  void CollapseOne(int32_t i, int32_t level, int32_t mode, bool node) {
    const int32_t own = Level(i);
    // Positions outside any group are left alone, so a summary at level 0 gets no mark here;
    // SetNodeCollapsed marks it itself.
    if (own == 0) return;
    int32_t options = Options(i);
    // With level 2, a level 1 position is shown, and marked collapsed if it is a node, since its
    // details at level 2 are hidden. For a hidden node, mode 1 sets the mark, mode 2 clears it and
    // other modes keep it.
    if (own >= level) {
      options |= HiddenBit();
      if (node && mode == 1) options |= CollapsedBit();
      if (node && mode == 2) options &= ~CollapsedBit();
    } else {
      options &= ~HiddenBit();
      if (node && own == level - 1) options |= CollapsedBit();
      else options &= ~CollapsedBit();
    }
    SetOptions(i, options);
  }

  void Collapse(int32_t level, int32_t mode, int32_t first, int32_t last) {
    // The caller may pass a range reaching far past the used positions; the walk stops at the last
    // one in use, and does nothing if the range starts beyond it.
    last = std::min(last, Count());
    for (int32_t i = first; i <= last; ++i) CollapseOne(i, level, mode, IsNode(i));
  }

  void SetNodeCollapsed(int32_t i, bool collapsed) {
    if (!IsNode(i)) return;
    const int32_t level = Level(i), step = DetailStep();
    if (collapsed) {
      // Each detail is at least at level + 1, so all of them are hidden. Mode 0 keeps the marks of
      // inner summaries, which lets a later expansion bring back the inner groups as they were.
      for (int32_t j = i + step; Inside(j) && Level(j) > level; j += step) CollapseOne(j, level + 1, 0, IsNode(j));
      // The summary stays visible and shows that its details are collapsed, also at level 0.
      SetOptions(i, (Options(i) & ~HiddenBit()) | CollapsedBit());
      return;
    }
    // The mark must be cleared before Expand runs: if the first detail is two levels deeper,
    // Expand reads this summary's mark to decide whether the group is open.
    SetOptions(i, Options(i) & ~(HiddenBit() | CollapsedBit()));
    Expand(i + step, level + 1, step, true);
  }

 private:
  // Walks the positions of the level or deeper from i away from their summary, showing those of
  // the level; a deeper group opens only when its own summary, the position met just before it,
  // is not marked collapsed (the marks inside stay as they are). The position where it ended.
  int32_t Expand(int32_t i, int32_t level, int32_t step, bool show) {
    while (Inside(i) && Level(i) >= level) {
      if (Level(i) == level) {
        if (show) SetOptions(i, Options(i) & ~HiddenBit());
        i += step;
        continue;
      }
      const bool summaryOpen = Inside(i - step) && (Options(i - step) & CollapsedBit()) == 0;
      // The deeper group is walked even when it stays closed, because its end is where this level
      // goes on. A false show is passed down, so nothing inside a closed group is shown. The
      // position always advances, as the nested call reaches the level of i and steps past it.
      i = Expand(i, level + 1, step, show && summaryOpen);
    }
    return i;
  }

  TSheet& sheet_;
  bool rows_;
};

void CheckOutlineLevel(int32_t level) { CheckParameterRange(level, 0, kMaxOutlineLevel, VxlParam::OutlineLevel); }

}  // namespace

bool TXlsFile::GetOutlineSummaryRowsBelowDetail() const {
  return ActiveSheet().SheetGlobals().GetWsBoolOption(TWsBoolOption::RowSumsBelow);
}

void TXlsFile::SetOutlineSummaryRowsBelowDetail(bool value) {
  // Only the flag is written; hidden and collapsed bits stay where they are, though nodes are now
  // sought on the other side of their details.
  ActiveSheet().SheetGlobals().SetWsBoolOption(TWsBoolOption::RowSumsBelow, value);
}

bool TXlsFile::GetOutlineSummaryColsRightOfDetail() const {
  return ActiveSheet().SheetGlobals().GetWsBoolOption(TWsBoolOption::ColSumsRight);
}

void TXlsFile::SetOutlineSummaryColsRightOfDetail(bool value) {
  ActiveSheet().SheetGlobals().SetWsBoolOption(TWsBoolOption::ColSumsRight, value);
}

bool TXlsFile::GetOutlineAutomaticStyles() const {
  return ActiveSheet().SheetGlobals().GetWsBoolOption(TWsBoolOption::ApplyStyles);
}

void TXlsFile::SetOutlineAutomaticStyles(bool value) {
  ActiveSheet().SheetGlobals().SetWsBoolOption(TWsBoolOption::ApplyStyles, value);
}

int32_t TXlsFile::GetRowOutlineLevel(int32_t row) const {
  CheckOpen();
  CheckRow(row);
  return ActiveSheet().GetRowOutlineLevel(row - 1);
}

void TXlsFile::SetRowOutlineLevel(int32_t row1, int32_t row2, int32_t level) {
  CheckOpen();
  CheckRow(row1);
  CheckRow(row2);
  CheckOutlineLevel(level);
  TSheet& sheet = ActiveSheet();
  // If row2 is less than row1, the loop does not run and no level changes.
  for (int32_t row = row1; row <= row2; ++row) sheet.SetRowOutlineLevel(row - 1, level);
}

int32_t TXlsFile::GetColOutlineLevel(int32_t col) const {
  CheckOpen();
  CheckCol(col);
  return ActiveSheet().GetColOutlineLevel(col - 1);
}

void TXlsFile::SetColOutlineLevel(int32_t col1, int32_t col2, int32_t level) {
  CheckOpen();
  CheckCol(col1);
  CheckCol(col2);
  CheckOutlineLevel(level);
  // The columns are set as one range in a single call, so a reversed range is kept out here.
  if (col2 >= col1) ActiveSheet().SetColOutlineLevel(col1 - 1, col2 - 1, level);
}

bool TXlsFile::IsRowOutlineNode(int32_t row) const {
  CheckOpen();
  CheckRow(row);
  return TOutlineAxis(ActiveSheet(), true).IsNode(row);
}

bool TXlsFile::IsColOutlineNode(int32_t col) const {
  CheckOpen();
  CheckCol(col);
  return TOutlineAxis(ActiveSheet(), false).IsNode(col);
}

bool TXlsFile::IsRowOutlineNodeCollapsed(int32_t row) const {
  CheckOpen();
  CheckRow(row);
  return TOutlineAxis(ActiveSheet(), true).IsNodeCollapsed(row);
}

bool TXlsFile::IsColOutlineNodeCollapsed(int32_t col) const {
  CheckOpen();
  CheckCol(col);
  return TOutlineAxis(ActiveSheet(), false).IsNodeCollapsed(col);
}

void TXlsFile::CollapseOutlineRows(int32_t level, int32_t collapseMode, int32_t row1, int32_t row2) {
  CheckOpen();
  CheckRow(row1);
  CheckRow(row2);
  // Level 8 is one past the deepest, so nothing in the range is hidden and the grouped rows are
  // all shown; level 1 hides every grouped row.
  TOutlineAxis(ActiveSheet(), true).Collapse(std::clamp(level, 1, 8), collapseMode, row1, row2);
}

void TXlsFile::CollapseOutlineCols(int32_t level, int32_t collapseMode, int32_t col1, int32_t col2) {
  CheckOpen();
  CheckCol(col1);
  CheckCol(col2);
  TOutlineAxis(ActiveSheet(), false).Collapse(std::clamp(level, 1, 8), collapseMode, col1, col2);
}

void TXlsFile::SetRowOutlineNodeCollapsed(int32_t row, bool collapsed) {
  CheckOpen();
  CheckRow(row);
  TOutlineAxis(ActiveSheet(), true).SetNodeCollapsed(row, collapsed);
}

void TXlsFile::SetColOutlineNodeCollapsed(int32_t col, bool collapsed) {
  CheckOpen();
  CheckCol(col);
  TOutlineAxis(ActiveSheet(), false).SetNodeCollapsed(col, collapsed);
}

void TXlsFile::SetSelection(const std::vector<TXlsCellRange>& ranges) {
  CheckOpen();
  std::vector<TXlsCellRange> blocks;
  for (const TXlsCellRange& range : ranges) {
    // All ranges are checked and collected before the selection is touched, so one bad range
    // leaves the old selection whole.
    if (!range.HasValue) RaiseCoreError(VxlErr::InvalidRange, {u""});
    CheckRow(range.Top);
    CheckCol(range.Left);
    CheckRow(range.Bottom);
    CheckCol(range.Right);
    blocks.push_back(TXlsCellRange::Create(range.Top - 1, range.Left - 1, range.Bottom - 1, range.Right - 1));
  }
  // An empty list selects the first cell, so the pane is not handed an empty selection.
  if (blocks.empty()) blocks.push_back(TXlsCellRange::Create(0, 0, 0, 0));
  TSheet& sheet = ActiveSheet();
  sheet.Window().Selection.Select(sheet.GetSelectedPane(), std::move(blocks), 0, -1, -1);
}

std::vector<TXlsCellRange> TXlsFile::GetSelection() const {
  CheckOpen();
  const TSheet& sheet = ActiveSheet();
  std::vector<TXlsCellRange> ranges;
  for (const TXlsCellRange& block : sheet.Window().Selection.GetSelection(sheet.GetSelectedPane())) {
    if (!block.HasValue) RaiseCoreError(VxlErr::InvalidRange, {u""});
    ranges.push_back(TXlsCellRange::Create(block.Top + 1, block.Left + 1, block.Bottom + 1, block.Right + 1));
  }
  // Mirrors the setter: with no stored block, the first cell is returned, so callers get at least
  // one range.
  if (ranges.empty()) ranges.push_back(TXlsCellRange::Create(1, 1, 1, 1));
  return ranges;
}

}  // namespace Vexilo
