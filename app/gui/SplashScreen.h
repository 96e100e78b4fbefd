#pragma once
// The splash screen: up to six lines of HTML text over a progress bar that shows its value as a
// percentage. It is shown only when asked.

#include <QWidget>

class QLabel;
class QProgressBar;

namespace Tabrovik {

class TSplashList;

class TSplashScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashScreen(QWidget* parent = nullptr);
  // Shows the lines and the bar as the list holds them, and repaints.
  void ShowState(const TSplashList& list);

  QStringList Lines() const;
  const QProgressBar* Bar() const { return bar_; }

 private:
  QLabel* lines_;
  QProgressBar* bar_;
};

}  // namespace Tabrovik
