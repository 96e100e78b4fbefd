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

QVariant TSheetModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const int row = index.row() + 1;
  const int col = index.column() + 1;
  if (!viewer_.Sheet().IsStored(row, col)) return {};
  const quint64 key = (static_cast<quint64>(row) << 32) | static_cast<quint32>(col);
  const auto cached = cache_.constFind(key);
  if (cached != cache_.constEnd()) return *cached;
  QString text;
  try {
    text = Q(viewer_.CellText(row, col));
  } catch (const std::exception& e) {
    if (onError_) onError_(e);
  }
  cache_.insert(key, text);
  return text;
}

QVariant TSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Vertical) return section + 1;
  return Q(ColumnNumberToLetters(section + 1));
}

}  // namespace Tabrovik
