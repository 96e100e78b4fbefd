#pragma once
// The modal message: HTML text on a rounded gradient fill with an "Ok" button, and, when a task is
// named, a second button that ends it with 6; centred on its owner.

#include <QColor>
#include <QDialog>

namespace Tabrovik {

class TSmoothMessageDialog : public QDialog {
  Q_OBJECT
 public:
  TSmoothMessageDialog(const QString& title, const QString& html, QColor color, QColor colorTo, QColor text,
                       QWidget* owner, const QString& task = {}, bool taskEnabled = false);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  QColor colorTo_;
};

}  // namespace Tabrovik
