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

 private:
  QPointer<QWidget> mainForm_;
  QList<QPointer<TSmartNotification>> notifications_;
  TSmartMessageGate gate_;
};

}  // namespace Tabrovik
