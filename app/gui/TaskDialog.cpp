/*
 * Builds a dialog out of stacked areas and ends it with the number of the button pressed. The
 * constructor lays out the icon, the texts and three areas that start empty; the Set and Add
 * methods then fill these areas, in the order they are called. Each result button or link closes
 * the dialog through done(). InputText and Verified read the widgets themselves, so they can be
 * asked after the dialog has closed, as long as it still exists.
 */
#include "gui/TaskDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Tabrovik {

namespace {

// Lines a list shows before it scrolls.
constexpr int kListLines = 13;

}  // namespace

TTaskDialog::TTaskDialog(const QString& title, const QString& instruction, const QString& content,
                         const QString& expandedText, QWidget* owner)
    : QDialog(owner) {
  setObjectName("TaskDialog");
  setWindowTitle(title);
  iconLabel_ = new QLabel(this);
  auto* heading = new QLabel(instruction, this);
  heading->setObjectName("Instruction");
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  heading->setFont(bold);
  heading->setWordWrap(true);
  auto* text = new QLabel(content, this);
  text->setObjectName("Content");
  text->setWordWrap(true);
  text->setVisible(!content.isEmpty());
  inputArea_ = new QWidget(this);
  new QVBoxLayout(inputArea_);
  inputArea_->layout()->setContentsMargins(0, 0, 0, 0);
  linkArea_ = new QWidget(this);
  new QVBoxLayout(linkArea_);
  linkArea_->layout()->setContentsMargins(0, 0, 0, 0);
  buttonArea_ = new QWidget(this);
  auto* buttons = new QHBoxLayout(buttonArea_);
  buttons->setContentsMargins(0, 0, 0, 0);
  // The stretch comes first, so buttons added later line up at the right edge.
  buttons->addStretch();

  auto* top = new QHBoxLayout;
  top->addWidget(iconLabel_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(heading);
  texts->addWidget(text);
  texts->addWidget(inputArea_);
  texts->addWidget(linkArea_);
  top->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  // In both branches the button area becomes item 1 of the outer layout, right under item 0 with
  // the icon and texts; SetVerification counts on that position.
  if (!expandedText.isEmpty()) {
    // Instructions that fold out under the buttons.
    auto* expanded = new QLabel(expandedText, this);
    expanded->setObjectName("ExpandedText");
    expanded->setWordWrap(true);
    expanded->hide();
    auto* toggle = new QPushButton(QStringLiteral("Näita juhiseid"), this);
    toggle->setObjectName("ExpandButton");
    toggle->setFlat(true);
    connect(toggle, &QPushButton::clicked, this, [expanded, toggle] {
      expanded->setVisible(!expanded->isVisible());
      toggle->setText(expanded->isVisible() ? QStringLiteral("Peida juhised") : QStringLiteral("Näita juhiseid"));
    });
    layout->addWidget(buttonArea_);
    layout->addWidget(toggle, 0, Qt::AlignLeft);
    layout->addWidget(expanded);
  } else {
    layout->addWidget(buttonArea_);
  }
  setMinimumWidth(380);
}

void TTaskDialog::SetIcon(TIcon icon) {
  icon_ = icon;
  // Indexed by the value of TIcon, so the order must follow the enum: Warning is 2 and picks the
  // third entry. The first entry only fills the place of None, which is tested before the lookup.
  const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_CustomBase, QStyle::SP_MessageBoxQuestion,
                                            QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation};
  iconLabel_->setPixmap(icon == TIcon::None ? QPixmap() : style()->standardIcon(pixmaps[int(icon)]).pixmap(32, 32));
}

// The control must leave before the base destructor deletes the dialog's children, or it would be
// deleted with them. Both pointers turn null when their widget dies: a dead control ends the work
// here, a dead former parent leaves the control without a parent.
TTaskDialog::~TTaskDialog() {
  if (!custom_) return;
  custom_->hide();
  custom_->setParent(customParent_);
}

void TTaskDialog::SetCustomInput(QWidget* control) {
  custom_ = control;
  // Read before addWidget, which makes the input area the control's parent.
  customParent_ = control->parentWidget();
  inputArea_->layout()->addWidget(control);
  // A control that an earlier dialog gave back was hidden explicitly and would stay so without
  // this.
  control->show();
}

void TTaskDialog::SetInput(TInput kind, const QString& text, const QStringList& values) {
  switch (kind) {
    case TInput::None: return;
    case TInput::Edit:
      edit_ = new QLineEdit(text, inputArea_);
      edit_->setObjectName("Input");
      inputArea_->layout()->addWidget(edit_);
      return;
    case TInput::List:
      list_ = new QComboBox(inputArea_);
      list_->setObjectName("Input");
      list_->addItems(values);
      list_->setMaxVisibleItems(kListLines);
      // A text that is not among the values gives -1, which clears the choice addItems made, so
      // InputText returns an empty text.
      list_->setCurrentIndex(int(values.indexOf(text)));
      inputArea_->layout()->addWidget(list_);
      return;
    case TInput::Date:
      date_ = new QDateTimeEdit(inputArea_);
      date_->setObjectName("Input");
      date_->setCalendarPopup(true);
      inputArea_->layout()->addWidget(date_);
      date_->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
      // "2024-03-05T08:30:00" shows as 05.03.2024 08:30:00. The edit ignores a text that does not
      // parse and keeps its initial date.
      date_->setDateTime(QDateTime::fromString(text, Qt::ISODate));
      return;
  }
}

void TTaskDialog::SetVerification(const QString& text, bool checked) {
  if (text.isEmpty()) return;
  verification_ = new QCheckBox(text, this);
  verification_->setObjectName("Verification");
  verification_->setChecked(checked);
  // Index 1 puts the box between the texts and the buttons. The cast relies on the constructor's
  // outermost layout being a box layout.
  static_cast<QBoxLayout*>(layout())->insertWidget(1, verification_);
}

// Shared by push buttons and command links. Escape ends a QDialog with 0, so a button whose result
// is 0 cannot be told from it.
void TTaskDialog::AddResultButton(QPushButton* button, int result, bool isDefault) {
  connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
  if (isDefault) {
    button->setDefault(true);
    button->setFocus();
  }
}

void TTaskDialog::AddButton(const QString& caption, int result, bool isDefault) {
  auto* button = new QPushButton(caption, buttonArea_);
  buttonArea_->layout()->addWidget(button);
  AddResultButton(button, result, isDefault);
}

void TTaskDialog::AddCommandLink(const QString& caption, int result, bool isDefault) {
  auto* link = new QCommandLinkButton(caption, linkArea_);
  linkArea_->layout()->addWidget(link);
  AddResultButton(link, result, isDefault);
}

// Asks for the input that was created; a control from SetCustomInput is not read here and gives an
// empty text.
QString TTaskDialog::InputText() const {
  if (edit_) return edit_->text();
  if (list_) return list_->currentText();
  if (date_) return date_->dateTime().toString(Qt::ISODate);
  return {};
}

bool TTaskDialog::Verified() const { return verification_ && verification_->isChecked(); }

}  // namespace Tabrovik
