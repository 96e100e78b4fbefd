#pragma once
// The wizard's bar of steps: a caption and a description per step, the current one highlighted and
// the ones before it marked as done. A click asks for a step; the wizard decides which one is shown.
// It takes the keyboard focus (Tab, a click) and then shows the focus frame around the current step:
// Left and Right ask for the step before and after it, Home and End for the first and the last.

#include <QStringList>
#include <QWidget>

namespace Tabrovik {

class TStepBar : public QWidget {
  Q_OBJECT
 public:
  TStepBar(QStringList captions, QStringList descriptions, QWidget* parent = nullptr);

  int CurrentStep() const { return current_; }
  void SetCurrentStep(int step);
  int StepCount() const { return static_cast<int>(captions_.size()); }
  // The area of a step, for clicks.
  QRect StepRect(int step) const;

 signals:
  void StepClicked(int step);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QStringList captions_;
  QStringList descriptions_;
  int current_ = 0;
};

}  // namespace Tabrovik
