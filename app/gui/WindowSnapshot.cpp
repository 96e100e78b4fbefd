#include "gui/WindowSnapshot.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace Tabrovik {

namespace {

constexpr int kPollMs = 50;
constexpr int kSettleMs = 600;  // the notifications' slide (250 ms) and the first paints
constexpr int kGiveUpMs = 30000;

// The screen's pixels under the window's frame: the notifications above it are in the picture too.
bool Write(QWidget& window, const QString& path) {
  QScreen* screen = window.screen();
  if (!screen) return false;
  const QRect frame = window.frameGeometry().translated(-screen->geometry().topLeft());
  const QPixmap picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  return !picture.isNull() && picture.save(path, "PNG");
}

// Lives beside the window until the picture is written (or the wait is given up).
class TSnapshotWriter : public QObject {
 public:
  TSnapshotWriter(QWidget& window, QString path, std::function<void(bool)> done)
      : QObject(&window), window_(window), path_(std::move(path)), done_(std::move(done)) {
    waited_.start();
    connect(&timer_, &QTimer::timeout, this, &TSnapshotWriter::Poll);
    timer_.start(kPollMs);
  }

 private:
  void Poll() {
    const bool onScreen = window_.isVisible() && window_.windowHandle() && window_.windowHandle()->isExposed();
    if (!onScreen) shownFor_.invalidate();
    else if (!shownFor_.isValid()) shownFor_.start();
    if (onScreen && shownFor_.elapsed() >= kSettleMs) Finish(Write(window_, path_));
    else if (waited_.elapsed() > kGiveUpMs) Finish(false);
  }
  void Finish(bool written) {
    timer_.stop();
    done_(written);
    deleteLater();
  }

  QWidget& window_;
  QString path_;
  std::function<void(bool)> done_;
  QTimer timer_;
  QElapsedTimer waited_;
  QElapsedTimer shownFor_;
};

}  // namespace

void WriteSnapshotWhenShown(QWidget& window, const QString& path, std::function<void(bool)> done) {
  new TSnapshotWriter(window, path, std::move(done));
}

}  // namespace Tabrovik
