#include "gui/GridView.h"

#include <QKeyEvent>

namespace Tabrovik {

void TGridView::CommitEdit() {
  if (state() != EditingState) return;
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TGridView::LeavesGrid(const QKeyEvent& key, bool& next) {
  const bool tab = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
  if (!tab || !(key.modifiers() & Qt::ControlModifier)) return false;
  // Shift+Tab arrives as Backtab.
  next = key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier);
  return true;
}

void TGridView::LeaveGrid(bool next) {
  CommitEdit();
  setFocus(Qt::OtherFocusReason);
  // Past the view's own tab navigation, along the window's focus chain.
  QWidget::focusNextPrevChild(next);
}

bool TGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (!QTableView::edit(index, trigger, event)) return false;
  // The editor's keys reach this filter before the delegate's, which takes Tab with any modifier to the next cell.
  if (QWidget* editor = indexWidget(index)) editor->installEventFilter(this);
  return true;
}

bool TGridView::eventFilter(QObject* watched, QEvent* event) {
  bool next = true;
  if (event->type() == QEvent::KeyPress && watched != this && watched != viewport() &&
      LeavesGrid(*static_cast<QKeyEvent*>(event), next)) {
    LeaveGrid(next);
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

void TGridView::keyPressEvent(QKeyEvent* event) {
  bool next = true;
  if (!LeavesGrid(*event, next)) return QTableView::keyPressEvent(event);
  LeaveGrid(next);
  event->accept();
}

}  // namespace Tabrovik
