// The window accessors of a sheet section: first visible cells of the panes, frozen and split
// panes, the zoom and the tab colour. Rows and columns are 0-based; panes 0 lower right, 1 upper
// right, 2 lower left, 3 upper left.

#include <algorithm>

#include "Core/colors/ExcelColor.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/settings/SCLRecord.h"
#include "XlsAdapter/sheets/settings/SheetExtRecord.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"

namespace Vexilo {

namespace {

constexpr int32_t kDefaultZoom = 100;

bool PaneHasUpperRows(int32_t pane) { return pane == 3 || pane == 1; }
bool PaneHasLeftColumns(int32_t pane) { return pane == 3 || pane == 2; }
bool PaneHasLowerRows(int32_t pane) { return pane == 2 || pane == 0; }
bool PaneHasRightColumns(int32_t pane) { return pane == 1 || pane == 0; }

}  // namespace

TWindow2Record& TSheet::EnsuredWindow2() {
  Window().EnsureWindow2(IsChart());
  return *Window().Window2;
}

void TSheet::SetWindowTopLeft(int32_t pane, int32_t row, int32_t col) {
  TWindow2Record& window2 = EnsuredWindow2();
  if (PaneHasUpperRows(pane)) window2.TopRow = row;
  if (PaneHasLeftColumns(pane)) window2.LeftCol = col;
  TPaneRecord* panes = Window().Pane.get();
  if (!panes) return;
  if (PaneHasLowerRows(pane)) panes->TopRow = row;
  if (PaneHasRightColumns(pane)) panes->LeftCol = col;
}

void TSheet::GetWindowTopLeft(int32_t pane, int32_t& row, int32_t& col) const {
  row = col = 0;
  const TWindow2Record* window2 = Window().Window2.get();
  const TPaneRecord* panes = Window().Pane.get();
  if (window2 && PaneHasUpperRows(pane)) row = window2->TopRow;
  if (window2 && PaneHasLeftColumns(pane)) col = window2->LeftCol;
  if (panes && PaneHasLowerRows(pane)) row = panes->TopRow;
  if (panes && PaneHasRightColumns(pane)) col = panes->LeftCol;
}

void TSheet::EnsurePane(bool needed) {
  if (!needed) Window().Pane.reset();
  else if (!Window().Pane) Window().Pane = std::make_unique<TPaneRecord>();
}

void TSheet::FreezePanes(int32_t rows, int32_t cols) {
  const bool frozen = rows > 0 || cols > 0;
  TWindow2Record& window2 = EnsuredWindow2();
  window2.SetFrozen(frozen);
  window2.SetFrozenNoSplit(frozen);
  // The selection moves to the pane that holds the cells below and right of the frozen part.
  if (!Window().Pane && frozen) Window().Selection.MovePanes(true);
  else if (Window().Pane && !frozen) Window().Selection.MovePanes(false);
  EnsurePane(frozen);
  TPaneRecord* pane = Window().Pane.get();
  if (!pane) return;
  // The lower panes start at the first row below the frozen ones at the earliest. Without frozen
  // rows (columns) there are no lower (right) panes: their first row (column) is the window's, as
  // readers take the pane's first cell for the freeze cell.
  pane->Y = rows;
  pane->TopRow = rows > 0 ? std::max(pane->TopRow, rows) : window2.TopRow;
  pane->X = cols;
  pane->LeftCol = cols > 0 ? std::max(pane->LeftCol, cols) : window2.LeftCol;
  pane->FixActivePane();
}

void TSheet::SplitWindow(int32_t x, int32_t y) {
  TWindow2Record& window2 = EnsuredWindow2();
  window2.SetFrozen(false);
  window2.SetFrozenNoSplit(false);
  EnsurePane(x > 0 || y > 0);
  TPaneRecord* pane = Window().Pane.get();
  if (!pane) return;
  pane->X = x;
  pane->Y = y;
  pane->TopRow = std::max(pane->TopRow, 1);
  pane->LeftCol = std::max(pane->LeftCol, 1);
  pane->FixActivePane();
}

bool TSheet::IsFrozen() const {
  const TWindow2Record* window2 = Window().Window2.get();
  return Window().Pane && window2 && window2->GetFrozen();
}

void TSheet::GetFrozenPanes(int32_t& rows, int32_t& cols) const {
  rows = IsFrozen() ? Window().Pane->Y : 0;
  cols = IsFrozen() ? Window().Pane->X : 0;
}

void TSheet::GetSplitWindow(int32_t& x, int32_t& y) const {
  const bool split = Window().Pane && !IsFrozen();
  x = split ? Window().Pane->X : 0;
  y = split ? Window().Pane->Y : 0;
}

int32_t TSheet::GetActivePane() const { return IsFrozen() ? Window().Pane->DefaultActivePane() : 3; }

int32_t TSheet::GetSelectedPane() const { return Window().Pane ? Window().Pane->ActivePane : 3; }

int32_t TSheet::GetZoom() const { return Window().Scl ? Window().Scl->GetZoom() : kDefaultZoom; }

void TSheet::SetZoom(int32_t percent) {
  if (!Window().Scl) Window().Scl = TSCLRecord::CreateWithZoom(kDefaultZoom);
  Window().Scl->SetZoom(percent);
}

TExcelColor TSheet::GetTabColor() const { return SheetExt ? SheetExt->GetTabColor() : TExcelColor::Automatic(); }

void TSheet::SetTabColor(const TExcelColor& color) {
  if (color.IsAutomatic()) {
    SheetExt.reset();
    return;
  }
  if (SheetExt) SheetExt->SetTabColor(color);
  else SetSheetExt(TSheetExtRecord::CreateNew(color));
}

}  // namespace Vexilo
