/*
 * Serves the viewer's current sheet to a Qt view, formatting a cell when its text is first
 * requested and keeping the result. Qt counts rows and columns from 0 and the sheet from 1, so
 * indexes are shifted on the way. The cache holds texts before fitting to the column width; Reload
 * has to be called when the sheet changes, or old texts would stay.
 */
#include "gui/SheetModel.h"

#include "core/ColumnLetters.h"
#include "core/ExcelViewer.h"
#include "gui/QtText.h"

namespace Tabrovik {

TSheetModel::TSheetModel(const TExcelViewer& viewer, std::function<void(const std::exception&)> onError,
                         QObject* parent)
    : QAbstractTableModel(parent), viewer_(viewer), onError_(std::move(onError)) {}

void TSheetModel::Reload() {
  beginResetModel();
  cache_.clear();
  endResetModel();
}

int TSheetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : viewer_.Sheet().RowCount();
}

int TSheetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : viewer_.Sheet().ColCount();
}

void TSheetModel::SetCellWidth(std::function<int(int row, int col)> cellWidth, TTextWidth textWidth) {
  cellWidth_ = std::move(cellWidth);
  textWidth_ = std::move(textWidth);
}

void TSheetModel::ColumnResized(int col) {
  // With no rows the last index would be -1, so there is nothing to announce.
  if (col < 0 || col >= columnCount() || rowCount() == 0) return;
  emit dataChanged(index(0, col), index(rowCount() - 1, col), {Qt::DisplayRole});
}

QVariant TSheetModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const int row = index.row() + 1;
  const int col = index.column() + 1;
  // Cells the sheet does not store are answered without formatting and do not enter the cache or
  // its count.
  if (!viewer_.Sheet().IsStored(row, col)) return {};
  // Row in the upper 32 bits, column in the lower: row 2, column 3 gives 8589934595.
  const quint64 key = (static_cast<quint64>(row) << 32) | static_cast<quint32>(col);
  auto cached = cache_.constFind(key);
  if (cached == cache_.constEnd()) {
    TCellDisplay cell;
    try {
      cell = viewer_.CellDisplay(row, col);
    } catch (const std::exception& e) {
      if (onError_) onError_(e);
    }
    // A cell that failed is cached as well, so its error is reported once per reload and not at
    // each repaint.
    cached = cache_.insert(key, std::move(cell));
  }
  // A text is cut by the painting; a number or date, and a text with a fill character, is fitted
  // into the cell's width now.
  if ((cached->Kind == TCellTextKind::Text && cached->FillAt < 0) || !cellWidth_ || !textWidth_)
    return Q(cached->Text);
  // The fitted text is not cached, so after a resize it follows the new width without formatting
  // the cell again.
  return Q(FitCellText(*cached, cellWidth_(index.row(), index.column()), textWidth_));
}

QVariant TSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Vertical) return section + 1;
  return Q(ColumnNumberToLetters(section + 1));
}

}  // namespace Tabrovik
