#pragma once
// The grid's model over the shown sheet: row numbers and column letters as headers, and each cell's
// formatted text fetched from the workbook only when the view asks for it (the cells on screen).

#include <QAbstractTableModel>
#include <QHash>
#include <functional>
#include <exception>

namespace Tabrovik {

class TExcelViewer;

class TSheetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // `onError` is told of a cell that could not be formatted; the cell shows empty.
  TSheetModel(const TExcelViewer& viewer, std::function<void(const std::exception&)> onError, QObject* parent);

  // The viewer shows another sheet or workbook.
  void Reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // How many cells have been formatted since the last reload.
  int FormattedCellCount() const { return static_cast<int>(cache_.size()); }

 private:
  const TExcelViewer& viewer_;
  std::function<void(const std::exception&)> onError_;
  mutable QHash<quint64, QString> cache_;
};

}  // namespace Tabrovik
