/*
 * Builds a bar with one caption tab above a row of framed button groups and paints a shaded
 * background behind them. Groups are added from left to right, and the ribbon remembers the button
 * row of the latest one. AddGroup therefore has to come before the first AddLargeButton, which
 * puts its button into that row.
 */
#include "gui/Ribbon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tabrovik {

namespace {

const QColor kBlueLight(0xE4, 0xEC, 0xF7);
const QColor kBlueDark(0xC5, 0xD6, 0xEC);
const QColor kBorder(0x8D, 0xB2, 0xE3);

}  // namespace

TRibbon::TRibbon(const QString& tabCaption, QWidget* parent) : QWidget(parent) {
  setObjectName("dxRibbon1");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 4);
  layout->setSpacing(2);
  auto* tab = new QLabel(tabCaption, this);
  tab->setObjectName("RibbonTab");
  tab->setStyleSheet(QStringLiteral(
      "QLabel { background: white; border: 1px solid #8DB2E3; border-bottom: none; padding: 3px 14px; "
      "border-top-left-radius: 3px; border-top-right-radius: 3px; }"));
  tab->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  layout->addWidget(tab);
  groups_ = new QHBoxLayout;
  groups_->setSpacing(4);
  // This stretch stays the last item in the row, so the groups keep to the left and spare width
  // gathers on the right.
  groups_->addStretch();
  layout->addLayout(groups_);
  setFixedHeight(134);
}

void TRibbon::AddGroup(const QString& caption) {
  auto* group = new QFrame(this);
  // The stretch is counted too, so the first group is named RibbonGroup1 and the second
  // RibbonGroup2.
  group->setObjectName(QStringLiteral("RibbonGroup%1").arg(groups_->count()));
  // A QLabel is a QFrame as well; selecting by object name keeps this border and gradient off the
  // caption inside the group.
  group->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #8DB2E3; border-radius: 3px; "
                                      "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FAFCFE, "
                                      "stop:1 #DCE7F5); }")
                           .arg(group->objectName()));
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(4, 4, 4, 2);
  layout->setSpacing(2);
  currentButtons_ = new QHBoxLayout;
  currentButtons_->setSpacing(2);
  layout->addLayout(currentButtons_, 1);
  auto* label = new QLabel(caption, group);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: #3E6AAA; background: transparent; border: none;"));
  layout->addWidget(label);
  // Inserts before the trailing stretch: with one group present the count is 2, so the new group
  // goes to index 1.
  groups_->insertWidget(groups_->count() - 1, group);
}

QToolButton* TRibbon::AddLargeButton(const QString& objectName, const QString& caption, const QIcon& icon) {
  auto* button = new QToolButton(this);
  button->setObjectName(objectName);
  button->setText(caption);
  button->setToolTip(caption);
  button->setIcon(icon);
  button->setIconSize(QSize(32, 32));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  button->setMinimumSize(58, 66);
  // The layout moves the button from the ribbon to the group's frame as its parent. The row is
  // null until AddGroup has run.
  currentButtons_->addWidget(button);
  return button;
}

void TRibbon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
  gradient.setColorAt(0, kBlueDark);
  gradient.setColorAt(0.25, kBlueLight);
  gradient.setColorAt(1, kBlueDark);
  painter.fillRect(rect(), gradient);
  painter.setPen(kBorder);
  painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

}  // namespace Tabrovik
