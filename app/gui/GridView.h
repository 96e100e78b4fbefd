#pragma once
// A grid that takes the keyboard as a spreadsheet's does. Tab and Shift+Tab move between its cells (while the view's
// tab navigation is on), so Ctrl+Tab and Ctrl+Shift+Tab take the focus out of it to the next and the previous
// control, from a cell being edited too (what was typed is written first): the way out of a widget that keeps Tab
// for itself, as Qt's text editors are left.

#include <QTableView>

namespace Tabrovik {

class TGridView : public QTableView {
  Q_OBJECT
 public:
  using QTableView::QTableView;
  using QTableView::edit;

  // The cell being edited, if any, is written into the model and its editor closed, as Return does.
  void CommitEdit();

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Ctrl+Tab (next) or Ctrl+Shift+Tab (previous): the focus goes on from the grid.
  static bool LeavesGrid(const QKeyEvent& key, bool& next);
  void LeaveGrid(bool next);
};

}  // namespace Tabrovik
