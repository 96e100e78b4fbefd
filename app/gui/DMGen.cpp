#include "gui/DMGen.h"

#include <utility>

#include <QApplication>
#include <QEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPalette>
#include <QTimer>
#include <QUrl>

#include "gui/QtText.h"
#include "gui/SmartNotification.h"
#include "gui/SmoothMessageDialog.h"

namespace Tabrovik {

namespace {

QColor Rgb(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

QColor Background(const TMessageColors& colors) {
  return colors.systemTooltipColor ? QApplication::palette().color(QPalette::ToolTipBase) : Rgb(colors.color);
}

}  // namespace

TDMGen::TDMGen(QObject* parent) : QObject(parent) { setObjectName("DMGen"); }

QList<TSmartNotification*> TDMGen::VisibleNotifications() const {
  QList<TSmartNotification*> visible;
  for (const auto& notification : notifications_)
    if (notification && notification->isVisible()) visible.push_back(notification);
  return visible;
}

QList<TSmartNotification*> TDMGen::HeldNotifications() const {
  QList<TSmartNotification*> held;
  for (const auto& notification : held_)
    if (notification) held.push_back(notification);
  return held;
}

QWidget* TDMGen::SetMessageWindow(QWidget* window) {
  QWidget* previous = messageWindow_;
  messageWindow_ = window;
  return previous;
}

void TDMGen::ShowSmartMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                              TMessageIntensity intensity) {
  const bool lastOnScreen = !notifications_.isEmpty() && notifications_.back() &&
                            (notifications_.back()->isVisible() || held_.contains(notifications_.back()));
  if (!gate_.Admit(title, message, lastOnScreen)) return;
  const TMessageColors colors = GetMessageColors(type, intensity);
  QWidget* window = MessageWindow();
  auto* notification = new TSmartNotification(Q(SmartMessageHtml(title, message)), Background(colors),
                                              Rgb(colors.colorTo), Rgb(colors.text), window);
  notifications_.removeIf([this](const QPointer<TSmartNotification>& n) {
    return n.isNull() || (!n->isVisible() && !held_.contains(n));
  });
  notifications_.push_back(notification);
  if (window && !window->isVisible()) {
    // Shown now, it would appear before its window and end up behind it.
    held_.push_back(notification);
    window->installEventFilter(this);
    return;
  }
  Present(notification);
}

void TDMGen::Present(TSmartNotification* notification) {
  int offset = 0;
  for (TSmartNotification* shown : VisibleNotifications()) offset += shown->height() + 6;
  notification->Present(offset);
  notification->raise();
}

void TDMGen::PresentHeld() {
  const QList<QPointer<TSmartNotification>> held = std::exchange(held_, {});
  for (const auto& notification : held)
    if (notification) Present(notification);
}

bool TDMGen::eventFilter(QObject* watched, QEvent* event) {
  // Once the window is on screen (after its own show has been handled), what waited for it slides in.
  if (event->type() == QEvent::Show && !held_.isEmpty()) {
    watched->removeEventFilter(this);
    QTimer::singleShot(0, this, &TDMGen::PresentHeld);
  }
  return QObject::eventFilter(watched, event);
}

void TDMGen::ShowSmoothMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                               TMessageIntensity intensity) {
  if (message.empty()) return;
  const TMessageColors colors = GetMessageColors(type, intensity);
  TSmoothMessageDialog dialog(Q(title), Q(message), Background(colors), Rgb(colors.colorTo), Rgb(colors.text),
                              mainForm_);
  dialog.exec();
}

QString TDMGen::QtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString caption = parts[i].trimmed();
    const QString patterns = parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << (caption.contains(QLatin1Char('(')) ? caption : caption + QStringLiteral(" (") + patterns + ")");
  }
  return filters.join(QStringLiteral(";;"));
}

bool TDMGen::ExecOpenDialog(const std::u16string& title, const std::u16string& iniDir, const std::u16string& filter,
                            const std::u16string& defExt, std::u16string& fileName) {
  const QFileInfo current(Q(fileName));
  const QString startFolder = !fileName.empty() && current.path() != QStringLiteral(".") ? current.path() : Q(iniDir);
  QFileDialog dialog(mainForm_, Q(title), startFolder, QtFileFilter(Q(filter)));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(Q(defExt));
  if (!fileName.empty()) dialog.selectFile(current.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = U(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
  return true;
}

void TDMGen::OpenDocument(const std::u16string& fileName) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(Q(fileName)));
}

}  // namespace Tabrovik
