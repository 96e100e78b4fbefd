/*
 * Shows a small window that takes no focus, slides up into the bottom right corner of its anchor
 * and closes by itself or on a click. The constructor prepares the label and a single-shot timer;
 * Present then sizes the window, works out its corner, starts the slide and starts the timer. The
 * display time grows with the length of the visible text.
 */
#include "gui/SmartNotification.h"
#include "gui/Painting.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace Tabrovik {

namespace {

constexpr int kWidth = 320;
constexpr int kMargin = 12;

}  // namespace

TSmartNotification::TSmartNotification(const QString& html, QColor color, QColor colorTo, QColor text,
                                       QWidget* anchor)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      label_(new QLabel(this)),
      color_(color),
      colorTo_(colorTo),
      anchor_(anchor),
      timer_(new QTimer(this)) {
  setObjectName("SmartNotification");
  // Closing, by the timer or by a click, also deletes the object, so it has to be created with new
  // and not used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowOpacity(225.0 / 255.0);
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(13);
  label_->setFont(font);
  label_->setTextFormat(Qt::RichText);
  label_->setWordWrap(true);
  label_->setText(html);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, text);
  label_->setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->addWidget(label_);
  setFixedWidth(kWidth);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &QWidget::close);
}

QString TSmartNotification::Html() const { return label_->text(); }

int TSmartNotification::DisplayTimeMs(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  // Only visible characters count, not tags: 40 of them give 4000 + 50 * 40 = 6000 ms, and from
  // 120 on the upper limit holds.
  const int ms = kMinShowMs + 50 * static_cast<int>(document.toPlainText().size());
  return std::clamp(ms, kMinShowMs, kMaxShowMs);
}

QPoint TSmartNotification::Corner(int stackOffset) const {
  QRect area;
  if (anchor_ && anchor_->isVisible())
    area = QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  // For an anchor 1000 by 700 at the screen's origin and a window 80 high, x is 999 - 320 - 12 =
  // 667 and y is 699 - 80 - 12 = 607; an offset of 90 lifts it to 517.
  return QPoint(area.right() - width() - kMargin, area.bottom() - height() - kMargin - stackOffset);
}

void TSmartNotification::Present(int stackOffset) {
  // The corner is computed from width and height, so the size has to be settled first.
  adjustSize();
  const QPoint end = Corner(stackOffset);
  // The slide starts half the window's height below its final place.
  move(end + QPoint(0, height() / 2));
  show();
  auto* slide = new QPropertyAnimation(this, "pos", this);
  slide->setDuration(250);
  slide->setStartValue(pos());
  slide->setEndValue(end);
  slide->start(QAbstractAnimation::DeleteWhenStopped);
  timer_->start(DisplayTimeMs(Html()));
}

void TSmartNotification::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An outline one pixel wide reaches past the right and bottom of its rectangle; shrinking by one
  // keeps it inside the window.
  PaintGradientFill(painter, rect().adjusted(0, 0, -1, -1), color_, colorTo_, 6, QPen(colorTo_.darker(140), 1));
}

void TSmartNotification::mousePressEvent(QMouseEvent*) { close(); }

}  // namespace Tabrovik
