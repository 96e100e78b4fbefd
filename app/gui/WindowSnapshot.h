#pragma once
// A picture of a window as the screen shows it (with the notifications over it), written as a PNG
// once the window is on screen: what a user of a machine without a display sees of the program.

#include <QString>
#include <functional>

class QWidget;

namespace Tabrovik {

// Waits until `window` is exposed, lets it settle (notifications slide in), then writes the PNG and
// tells `done` whether it was written. Gives up (done(false)) when the window is not shown in 30 s.
void WriteSnapshotWhenShown(QWidget& window, const QString& path, std::function<void(bool written)> done);

}  // namespace Tabrovik
