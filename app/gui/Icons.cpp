/*
 * Draws three 32 by 32 images in code on a transparent pixmap. Each public function passes a
 * lambda of painter calls to one shared helper, which prepares the canvas, runs the lambda and
 * wraps the result as an icon. The coordinates are pixels from the top left, and later shapes
 * cover earlier ones.
 */
#include "gui/Icons.h"

#include <functional>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Tabrovik::Icons {

namespace {

QIcon Draw(const std::function<void(QPainter&)>& paint) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter);
  // The painter has to let go of the pixmap before the icon takes it; its destructor would run
  // only after the return.
  painter.end();
  QIcon icon(pixmap);
  return icon;
}

}  // namespace

QIcon OpenFolder() {
  return Draw([](QPainter& p) {
    p.setPen(QPen(QColor(0xB0, 0x80, 0x10), 1.2));
    p.setBrush(QColor(0xF6, 0xC9, 0x4C));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(15, 11);
    back.lineTo(28, 11);
    back.lineTo(28, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.drawPath(back);
    // The lighter front shares the lower edge y = 26 with the back but has its top shifted right,
    // to x = 31.
    p.setBrush(QColor(0xFD, 0xE0, 0x82));
    QPainterPath front;
    front.moveTo(3, 26);
    front.lineTo(8, 15);
    front.lineTo(31, 15);
    front.lineTo(28, 26);
    front.closeSubpath();
    p.drawPath(front);
  });
}

QIcon Dictionary() {
  return Draw([](QPainter& p) {
    p.setPen(QPen(QColor(0x1F, 0x3F, 0x7F), 1.2));
    p.setBrush(QColor(0x3A, 0x6E, 0xC8));
    p.drawRoundedRect(QRectF(6, 3, 21, 26), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 24, 18, 3));
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(QPointF(11, 9), QPointF(23, 9));
    p.drawLine(QPointF(11, 13), QPointF(21, 13));
  });
}

QIcon Translate() {
  return Draw([](QPainter& p) {
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QPen(QColor(0x1F, 0x3F, 0x7F), 1.2));
    p.setBrush(QColor(0xDD, 0xE8, 0xF7));
    p.drawRoundedRect(QRectF(2, 2, 18, 18), 3, 3);
    p.drawText(QRectF(2, 2, 18, 18), Qt::AlignCenter, QStringLiteral("A"));
    // This square starts at 12 while the first ends at 20, so it covers an 8-pixel corner of it.
    p.setPen(QPen(QColor(0x1E, 0x7B, 0x34), 1.2));
    p.setBrush(QColor(0xD4, 0xF2, 0xD9));
    p.drawRoundedRect(QRectF(12, 12, 18, 18), 3, 3);
    p.drawText(QRectF(12, 12, 18, 18), Qt::AlignCenter, QStringLiteral("Õ"));
  });
}

}  // namespace Tabrovik::Icons
