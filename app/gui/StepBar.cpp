/*
 * Paints a row of numbered steps and turns clicks and keys into requests for a step. Input does
 * not change the current step: it only emits StepClicked, and the display changes when
 * SetCurrentStep is called in answer. Painting, the focus frame and click detection share
 * StepRect, so they agree on where a step lies.
 */
#include "gui/StepBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace Tabrovik {

TStepBar::TStepBar(QStringList captions, QStringList descriptions, QWidget* parent)
    : QWidget(parent), captions_(std::move(captions)), descriptions_(std::move(descriptions)) {
  setObjectName("stepCntrlWizard");
  setFixedHeight(97);  // 121 pixels at 120 dots per inch
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void TStepBar::SetCurrentStep(int step) {
  current_ = step;
  update();
}

QRect TStepBar::StepRect(int step) const {
  // Integer division: 4 steps in 802 pixels get 200 each, step 2 covers x from 400 to 599, and the
  // last 2 pixels belong to no step. The lower bound of 1 avoids dividing by zero when there are
  // no captions.
  const int width = this->width() / std::max(1, StepCount());
  return QRect(step * width, 0, width, height());
}

void TStepBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), QColor(0xF4, 0xF7, 0xFB));
  QFont captionFont = font();
  captionFont.setBold(true);
  captionFont.setPixelSize(13);
  QFont descriptionFont = font();
  descriptionFont.setPixelSize(11);
  for (int step = 0; step < StepCount(); ++step) {
    // The side margins of 6 leave a gap of 12 pixels between neighbouring steps, which the
    // connecting line uses.
    const QRect area = StepRect(step).adjusted(6, 8, -6, -8);
    const bool active = step == current_;
    const bool done = step < current_;
    // Blue for the current step, green for those before it, grey for those still to come.
    const QColor fill = active ? QColor(0x3A, 0x6E, 0xC8) : done ? QColor(0x7F, 0xB0, 0x6E) : QColor(0xC8, 0xD2, 0xDE);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF circle(area.left(), area.top(), 28, 28);
    painter.drawEllipse(circle);
    painter.setPen(Qt::white);
    painter.setFont(captionFont);
    painter.drawText(circle, Qt::AlignCenter, QString::number(step + 1));
    painter.setPen(active ? QColor(0x1F, 0x3F, 0x7F) : QColor(0x40, 0x40, 0x40));
    painter.drawText(QRect(area.left() + 34, area.top(), area.width() - 34, 28), Qt::AlignVCenter | Qt::TextWordWrap,
                     captions_.value(step));
    painter.setFont(descriptionFont);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawText(QRect(area.left(), area.top() + 34, area.width(), area.height() - 34),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, descriptions_.value(step));
    // The line runs in the gap at the height of the circle's centre, 14 being half of 28; the last
    // step has no neighbour to connect to.
    if (step + 1 < StepCount()) {
      painter.setPen(QPen(QColor(0xC8, 0xD2, 0xDE), 2));
      painter.drawLine(area.right() + 2, area.top() + 14, area.right() + 10, area.top() + 14);
    }
  }
  painter.setPen(QColor(0xC8, 0xD2, 0xDE));
  painter.drawLine(rect().bottomLeft(), rect().bottomRight());
  if (hasFocus()) {
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = StepRect(current_).adjusted(2, 2, -2, -2);
    frame.backgroundColor = QColor(0xF4, 0xF7, 0xFB);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
  }
}

void TStepBar::keyPressEvent(QKeyEvent* event) {
  int step = -1;
  // Arrow keys on the numeric pad carry the keypad modifier, so it is disregarded. With Ctrl,
  // Shift or Alt held the key is passed on.
  if ((event->modifiers() & ~Qt::KeypadModifier) == 0) {
    switch (event->key()) {
      // Left and Right stop at the ends: on the first step Left asks for step 0 again, so the
      // signal may name the step already shown.
      case Qt::Key_Left: step = std::max(0, current_ - 1); break;
      case Qt::Key_Right: step = std::min(StepCount() - 1, current_ + 1); break;
      case Qt::Key_Home: step = 0; break;
      case Qt::Key_End: step = StepCount() - 1; break;
      default: break;
    }
  }
  // A step still at -1 means the key was not one of ours; End gives -1 too when there are no
  // steps.
  if (step < 0) return QWidget::keyPressEvent(event);  // Return and Escape go on to the wizard
  emit StepClicked(step);
}

void TStepBar::mousePressEvent(QMouseEvent* event) {
  // The step areas do not overlap, so a click emits the signal at most once, and for the current
  // step as well.
  for (int step = 0; step < StepCount(); ++step)
    if (StepRect(step).contains(event->position().toPoint())) emit StepClicked(step);
}

}  // namespace Tabrovik
