/*
 * Fills a rounded rectangle with a vertical two-colour gradient and outlines it with the given
 * pen; the painter keeps the brush and pen set here.
 */
#include "gui/Painting.h"

#include <QLinearGradient>
#include <QPainter>

namespace Tabrovik {

void PaintGradientFill(QPainter& painter, const QRect& rect, QColor from, QColor to, qreal radius, const QPen& pen) {
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.setBrush(gradient);
  painter.setPen(pen);
  painter.drawRoundedRect(rect, radius, radius);
}

}  // namespace Tabrovik
