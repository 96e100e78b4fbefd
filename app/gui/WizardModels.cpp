/*
 * Connects the wizard's data to Qt's views. The models keep no texts of their own: each request
 * reads the wizard, so a grid must be reloaded when the wizard's rows or sheet change. Edits go
 * straight to the wizard or its dictionary book, and dataChanged then makes the views read them
 * again. For the column choice, the list merely emits chosen and the delegate draws the marks from
 * the model's check state; neither sets the wizard's selected column, so ShowSelected has to
 * follow a change of it.
 */
#include "gui/WizardModels.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include "core/ColumnLetters.h"
#include "core/TolgeWizard.h"
#include "gui/QtText.h"
#include "gui/TabrovikApplication.h"

namespace Tabrovik {

// The sheet's size is read once and kept, so the views see the same row and column counts until
// the next reset. Without a book or a preview sheet the grid is empty. Exceptions are caught
// inside the reset, so endResetModel still follows beginResetModel.
void TDictionaryModel::Reload() {
  beginResetModel();
  rows_ = 0;
  cols_ = 0;
  IDictionaryBook* book = wizard_.Book();
  if (book && wizard_.PreviewSheet() > 0) {
    try {
      rows_ = book->MaxRow();
      cols_ = book->MaxCol();
    } catch (const std::exception& exception) {
      // MaxRow may have succeeded before MaxCol threw; clearing both leaves an empty grid rather
      // than rows without columns.
      rows_ = 0;
      cols_ = 0;
      TTabrovikApplication::ReportLater(exception);
    }
  }
  endResetModel();
}

// A valid parent is a cell, and cells of a table have no children.
int TDictionaryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int TDictionaryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

// Model indexes count from 0 and the book's cells from 1, so index (0, 0) reads cell (1, 1). The
// edit role returns the same text, so an editor opens with what the cell shows.
QVariant TDictionaryModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() || !wizard_.Book()) return {};
  try {
    return Q(wizard_.Book()->CellText(index.row() + 1, index.column() + 1));
  } catch (const std::exception& exception) {
    TTabrovikApplication::ReportLater(exception);  // painting goes on; the cell shows empty
    return {};
  }
}

bool TDictionaryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !wizard_.Book()) return false;
  // RunCommand reports an exception and returns normally, so this flag is what tells a failed
  // write from a successful one.
  bool written = false;
  RunCommand([&] {
    wizard_.Book()->SetCellText(index.row() + 1, index.column() + 1, U(value.toString()));
    written = true;
  });
  if (!written) return false;
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags TDictionaryModel::flags(const QModelIndex& index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant TDictionaryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  return orientation == Qt::Vertical ? QVariant(section + 1) : QVariant(Q(ColumnNumberToLetters(section + 1)));
}

// Nothing is cached here; the empty reset makes the views ask for the row count and the texts
// again.
void TVastavusModel::Reload() {
  beginResetModel();
  endResetModel();
}

int TVastavusModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(wizard_.Rows().size());
}
int TVastavusModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TVastavusModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid()) return {};
  // The row is not checked against the list, so Reload must follow a change in the number of rows
  // before a view asks again.
  const TVastavusRecord& record = wizard_.Rows()[static_cast<size_t>(index.row())];
  return Q(index.column() == 0 ? record.Eestikeeles : record.Voorkeeles);
}

bool TVastavusModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Column 1 holds the translation; column 0 is refused.
  if (role != Qt::EditRole || !index.isValid() || index.column() != 1) return false;
  wizard_.SetTranslation(static_cast<size_t>(index.row()), U(value.toString()));
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags TVastavusModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // The column is tested first: an invalid index has column -1 and never reaches the row lookup.
  // Rows marked Muutumatu lack the editable flag, so the views open no editor on them.
  if (index.column() == 1 && !wizard_.Rows()[static_cast<size_t>(index.row())].Muutumatu) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TVastavusModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Vertical) return section + 1;
  return section == 0 ? QStringLiteral("Eestikeeles") : QStringLiteral("Võõrkeeles");
}

// Repaints every row, because the model does not know which one was marked before. Unlike a reset,
// this leaves the current row and the scroll position alone. The test skips an empty list, which
// has no last row.
void TColumnChoiceModel::ShowSelected() {
  if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

int TColumnChoiceModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(wizard_.ColumnCaptions().size());
}

QVariant TColumnChoiceModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return Q(wizard_.ColumnCaptions()[static_cast<size_t>(index.row())]);
  // The selected column is compared as a row number from 0; a value outside the rows leaves every
  // choice unchecked.
  if (role == Qt::CheckStateRole) return index.row() == wizard_.SelectedColumn() ? Qt::Checked : Qt::Unchecked;
  return {};
}

TRadioChoiceList::TRadioChoiceList(QWidget* parent) : QListView(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setTabKeyNavigation(false);  // Tab leaves the list, as it leaves a group of radio buttons
}

void TRadioChoiceList::focusInEvent(QFocusEvent* event) {
  // The focus comes to the chosen row; with none chosen the view's own rule puts it on the first.
  if (QAbstractItemModel* choices = model(); choices && selectionModel()) {
    for (int row = 0; row < choices->rowCount(); ++row) {
      const QModelIndex choice = choices->index(row, 0);
      if (choice.data(Qt::CheckStateRole).toInt() != Qt::Checked) continue;
      // NoUpdate moves the current row without touching the selection, and chosen is not emitted:
      // gaining the focus makes no choice. This comes before the base handler, which picks a row
      // itself if there is no current one.
      if (currentIndex() != choice) selectionModel()->setCurrentIndex(choice, QItemSelectionModel::NoUpdate);
      break;
    }
  }
  QListView::focusInEvent(event);
}

// Space and Return choose the current row; the moving keys go to the view first, and the row it
// reaches is chosen.
void TRadioChoiceList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!currentIndex().isValid()) break;
      emit chosen(currentIndex());
      // Marks the key as used, so that Return does not travel on to a parent dialog and press its
      // default button.
      event->accept();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const QModelIndex before = currentIndex();
      QListView::keyPressEvent(event);
      // Down on the last row leaves the current row as it was, so no choice is reported.
      if (currentIndex().isValid() && currentIndex() != before) emit chosen(currentIndex());
      return;
    }
    default: break;
  }
  QListView::keyPressEvent(event);
}

namespace {

// Translates an item's style option into a radio button's, for painting and measuring alike, so
// the two agree. The selected state is not passed on: the mark depends on the model's check state
// alone.
QStyleOptionButton RadioOption(const QStyleOptionViewItem& option, const QModelIndex& index) {
  QStyleOptionButton button;
  button.rect = option.rect;
  button.palette = option.palette;
  button.fontMetrics = option.fontMetrics;
  button.direction = option.direction;
  button.text = index.data(Qt::DisplayRole).toString();
  // The focus frame is drawn for the row in focus once the keyboard moved the focus, as for a button.
  button.state = (option.state & (QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_HasFocus |
                                  QStyle::State_KeyboardFocusChange)) |
                 (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
  return button;
}

// The view's own style comes first, so a style set on that widget applies; without a widget the
// application's style is used.
QStyle* StyleOf(const QStyleOptionViewItem& option) {
  return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

// The base delegate is not called, so no item background or selection colour is drawn behind the
// button.
void TRadioChoiceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QStyleOptionButton button = RadioOption(option, index);
  StyleOf(option)->drawControl(QStyle::CE_RadioButton, &button, painter, option.widget);
}

QSize TRadioChoiceDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // As a radio button measures itself: its text's box as the style lays it out, then the mark around it.
  const QStyleOptionButton button = RadioOption(option, index);
  QStyle* style = StyleOf(option);
  // The empty rectangle sets no width limit, so the text is measured at its natural size.
  const QSize text = style->itemTextRect(option.fontMetrics, QRect(), Qt::TextShowMnemonic, false, button.text).size();
  return style->sizeFromContents(QStyle::CT_RadioButton, &button, text, option.widget);
}

}  // namespace Tabrovik
