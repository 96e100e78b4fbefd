#pragma once
// The wizard's two grids: the dictionary sheet shown for a preview (editable in memory), and the
// matching rows of the column with their translations (the translation column editable); and the
// column choices of step 3, one row per column, drawn as radio buttons.

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace Tabrovik {

class TTolgeWizard;

class TDictionaryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TDictionaryModel(TTolgeWizard& wizard, QObject* parent) : QAbstractTableModel(parent), wizard_(wizard) {}
  void Reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TTolgeWizard& wizard_;
  int rows_ = 0;
  int cols_ = 0;
};

class TVastavusModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TVastavusModel(TTolgeWizard& wizard, QObject* parent) : QAbstractTableModel(parent), wizard_(wizard) {}
  void Reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TTolgeWizard& wizard_;
};

// The columns the wizard offers; the chosen one is checked. Its rows are the job's columns, which do not
// change while the wizard runs: a visit to step 3 only repaints the marks (ShowSelected).
class TColumnChoiceModel : public QAbstractListModel {
  Q_OBJECT
 public:
  TColumnChoiceModel(TTolgeWizard& wizard, QObject* parent) : QAbstractListModel(parent), wizard_(wizard) {}
  void ShowSelected();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  TTolgeWizard& wizard_;
};

// A list of choices that takes the keyboard as a group of radio buttons does: the focus comes to the
// chosen row (the first while none is chosen), the arrow, Home, End and page keys move it and choose
// the row they reach, and Space or Return chooses the row in focus. Chosen reports each choice, as
// clicked reports one made with the mouse.
class TRadioChoiceList : public QListView {
  Q_OBJECT
 public:
  explicit TRadioChoiceList(QWidget* parent);

 signals:
  void chosen(const QModelIndex& index);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// Draws a row of a choice list as the style draws a radio button: its round mark, checked for the
// chosen row, and its text, at the radio button's own height; the row in focus has the focus frame
// a radio button has.
class TRadioChoiceDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace Tabrovik
