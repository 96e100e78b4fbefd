/*
 * Builds a message dialog with a caption, an HTML body and one or two buttons over a painted
 * gradient. The constructor does all the assembly and the positioning; the paint handler only uses
 * the two stored colours. The dialog's result tells the caller which button ended it.
 */
#include "gui/SmoothMessageDialog.h"
#include "gui/Painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tabrovik {

TSmoothMessageDialog::TSmoothMessageDialog(const QString& title, const QString& html, QColor color, QColor colorTo,
                                           QColor text, QWidget* owner, const QString& task, bool taskEnabled)
    : QDialog(owner), color_(color), colorTo_(colorTo) {
  setObjectName("SmoothMessageDialog");
  setWindowTitle(title);
  QFont captionFont(QStringLiteral("Tahoma"));
  captionFont.setPixelSize(13);
  captionFont.setBold(true);
  QFont textFont(QStringLiteral("Tahoma"));
  textFont.setPixelSize(13);

  auto* caption = new QLabel(title.toHtmlEscaped(), this);
  caption->setFont(captionFont);
  auto* body = new QLabel(html, this);
  body->setObjectName("MessageText");
  body->setFont(textFont);
  body->setTextFormat(Qt::RichText);
  body->setWordWrap(true);
  // Both labels take the caller's text colour, since the background is painted in the caller's
  // colours and not the theme's.
  for (QLabel* label : {caption, body}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
  }
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  // Without a task there is no second button, and the result 6 cannot come from here.
  if (!task.isEmpty()) {
    auto* taskButton = new QPushButton(task, this);
    taskButton->setObjectName("TaskButton");
    taskButton->setEnabled(taskEnabled);
    // 6 differs from QDialog's own results, 1 for accepted and 0 for rejected, so the caller can
    // tell the buttons apart.
    connect(taskButton, &QPushButton::clicked, this, [this] { done(6); });
    buttons->addWidget(taskButton);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(body, 1);
  layout->addLayout(buttons);
  setMinimumWidth(360);
  // The size must be final before centring. With the owner's centre at (500, 400) and a dialog of
  // 360 by 160, whose own centre is (179, 79), the dialog moves to (321, 321).
  if (owner) {
    adjustSize();
    move(owner->geometry().center() - rect().center());
  }
}

void TSmoothMessageDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintGradientFill(painter, rect(), color_, colorTo_, 5, Qt::NoPen);
}

}  // namespace Tabrovik
