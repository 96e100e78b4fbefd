#pragma once
// The filled, rounded and top-to-bottom shaded background of the message windows.

#include <QColor>
#include <QPen>
#include <QRect>

class QPainter;

namespace Tabrovik {

void PaintGradientFill(QPainter& painter, const QRect& rect, QColor from, QColor to, qreal radius, const QPen& pen);

}  // namespace Tabrovik
