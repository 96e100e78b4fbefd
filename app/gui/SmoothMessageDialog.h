#pragma once
// The modal message: HTML text on a rounded gradient fill with one "Ok" button, centred on its owner.

#include <QColor>
#include <QDialog>

namespace Tabrovik {

class TSmoothMessageDialog : public QDialog {
  Q_OBJECT
 public:
  TSmoothMessageDialog(const QString& title, const QString& html, QColor color, QColor colorTo, QColor text,
                       QWidget* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  QColor colorTo_;
};

}  // namespace Tabrovik
