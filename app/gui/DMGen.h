#pragma once
// The shared services of the windows: corner notifications, the modal message, the open dialog and
// the desktop's "open" of a file.

#include <QList>
#include <QObject>
#include <QPointer>

#include "core/MessageServices.h"
#include "core/MessageStyle.h"

class QWidget;

namespace Tabrovik {

class TSmartNotification;

class TDMGen : public QObject, public IMessageServices {
  Q_OBJECT
 public:
  explicit TDMGen(QObject* parent = nullptr);

  // The window whose bottom right corner the notifications slide into, and that owns the dialogs.
  void SetMainForm(QWidget* mainForm) { mainForm_ = mainForm; }
  // The window that notifications belong to while it is up (the wizard over the main window); none:
  // the main form. Returns the previous one.
  QWidget* SetMessageWindow(QWidget* window);

  // A notification raised while its window is not yet on screen (the window is still being set up)
  // waits for it: it slides in above that window once the window is shown.
  QList<TSmartNotification*> HeldNotifications() const;
  // Shows what is held now, whether or not its window is shown (the window will not show).
  void PresentHeld();

  void ShowSmartMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                        TMessageIntensity intensity) override;
  void ShowSmoothMessage(const std::u16string& title, const std::u16string& message, TMessageType type,
                         TMessageIntensity intensity) override;
  bool ExecOpenDialog(const std::u16string& title, const std::u16string& iniDir, const std::u16string& filter,
                      const std::u16string& defExt, std::u16string& fileName) override;
  void OpenDocument(const std::u16string& fileName) override;

  // The notifications on screen, newest last.
  QList<TSmartNotification*> VisibleNotifications() const;

  // A file filter written as "caption|pattern|caption|pattern" in Qt's form.
  static QString QtFileFilter(const QString& filter);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* MessageWindow() const { return messageWindow_ ? messageWindow_.data() : mainForm_.data(); }
  void Present(TSmartNotification* notification);

  QPointer<QWidget> mainForm_;
  QPointer<QWidget> messageWindow_;
  QList<QPointer<TSmartNotification>> notifications_;
  QList<QPointer<TSmartNotification>> held_;
  TSmartMessageGate gate_;
};

}  // namespace Tabrovik
