#pragma once
// The grid's model over the shown sheet: row numbers and column letters as headers, and each cell's
// formatted text fetched from the workbook only when the view asks for it (the cells on screen).

#include <QAbstractTableModel>
#include <QHash>
#include <functional>
#include <exception>

#include "core/CellFit.h"
#include "core/Workbook.h"

namespace Tabrovik {

class TExcelViewer;

class TSheetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // `onError` is told of a cell that could not be formatted; the cell shows empty.
  TSheetModel(const TExcelViewer& viewer, std::function<void(const std::exception&)> onError, QObject* parent);

  // The viewer shows another sheet or workbook.
  void Reload();
  // How wide a cell's text may be (pixels, 0-based row and column) and how wide a text is: numbers
  // and dates are fitted into that width. Without them texts are shown as they are.
  void SetCellWidth(std::function<int(int row, int col)> cellWidth, TTextWidth textWidth);
  // The user made a column wider or narrower: its numbers are fitted again.
  void ColumnResized(int col);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // How many cells have been formatted since the last reload.
  int FormattedCellCount() const { return static_cast<int>(cache_.size()); }

 private:
  const TExcelViewer& viewer_;
  std::function<void(const std::exception&)> onError_;
  std::function<int(int row, int col)> cellWidth_;
  TTextWidth textWidth_;
  mutable QHash<quint64, TCellDisplay> cache_;
};

}  // namespace Tabrovik
