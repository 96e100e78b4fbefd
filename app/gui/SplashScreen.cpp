/*
 * Displays a list's lines and progress in a frameless window. ShowState copies the whole state
 * into the label and the bar each time, and Lines recovers the lines from the label's text.
 */
#include "gui/SplashScreen.h"

#include <QLabel>
#include <QProgressBar>

#include "core/DataServices.h"
#include "gui/QtText.h"

namespace Tabrovik {

TSplashScreen::TSplashScreen(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("SplashScreen");
  resize(350, 250);
  lines_ = new QLabel(this);
  lines_->setObjectName("SplashLines");
  lines_->setTextFormat(Qt::RichText);
  lines_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lines_->setGeometry(5, 30, 340, 180);
  bar_ = new QProgressBar(this);
  bar_->setGeometry(50, 200, 250, 20);
  bar_->setRange(0, 0);
  bar_->setFormat(QStringLiteral("%p%"));
  bar_->setTextVisible(true);
  bar_->hide();
}

void TSplashScreen::ShowState(const TSplashList& list) {
  QStringList html;
  for (const std::u16string& line : list.Lines()) html << Q(line);
  lines_->setText(html.join(QStringLiteral("<br>")));
  bar_->setRange(0, list.Maximum());
  // The range is set first and the value capped to it, because QProgressBar ignores values outside
  // its range.
  bar_->setValue(std::min(list.Position(), list.Maximum()));
  bar_->setVisible(list.BarVisible());
  // Paints at once, without waiting for the event loop.
  repaint();
}

QStringList TSplashScreen::Lines() const {
  const QString text = lines_->text();
  // Splitting an empty text would yield one empty line instead of none.
  return text.isEmpty() ? QStringList() : text.split(QStringLiteral("<br>"));
}

}  // namespace Tabrovik
