#pragma once
// A corner notification: a small frameless window with HTML text on a gradient that slides in at
// the bottom right of the main window and goes away after 4 to 10 seconds.

#include <QColor>
#include <QWidget>

class QLabel;
class QTimer;

namespace Tabrovik {

class TSmartNotification : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMinShowMs = 4000;
  static constexpr int kMaxShowMs = 10000;

  TSmartNotification(const QString& html, QColor color, QColor colorTo, QColor text, QWidget* anchor);

  // Slides in above the notifications already at the anchor's corner (`stackOffset` pixels up).
  void Present(int stackOffset);
  // How long a text stays on screen: longer texts longer, within 4 to 10 seconds.
  static int DisplayTimeMs(const QString& html);
  QString Html() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QPoint Corner(int stackOffset) const;

  QLabel* label_;
  QColor color_;
  QColor colorTo_;
  QWidget* anchor_;
  QTimer* timer_;
};

}  // namespace Tabrovik
