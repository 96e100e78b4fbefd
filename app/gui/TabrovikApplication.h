#pragma once
// The application object. What escapes an event handler is caught here, run through the
// application's filter, logged to the error folder and told to the user as an error notification.
// While it lives, the engine's older workbooks copy to and paste from the desktop's clipboard.

#include <QApplication>
#include <exception>

#include "gui/QtClipboard.h"

namespace Tabrovik {

class IMessageServices;
class TExceptionReporter;
class TNewDialogFilter;

class TTabrovikApplication : public QApplication {
  Q_OBJECT
 public:
  TTabrovikApplication(int& argc, char** argv);
  ~TTabrovikApplication() override;

  void InstallReporter(TNewDialogFilter* filter, TExceptionReporter* reporter, IMessageServices* messages);
  bool notify(QObject* receiver, QEvent* event) override;

  // Reports an exception that a command of the user raised, as if it had escaped the event handler.
  static void ReportNow(const std::exception& exception);
  // Reports an exception caught where it must not travel further (while painting): the report is
  // made once the event loop is free again.
  static void ReportLater(const std::exception& exception);

 private:
  void Report(const std::u16string& className, const std::u16string& message);

  TNewDialogFilter* filter_ = nullptr;
  TExceptionReporter* reporter_ = nullptr;
  IMessageServices* messages_ = nullptr;
  TQtClipboard clipboard_;
};

// Runs a command of the user; what it raises is reported here rather than unwound through Qt's frames.
template <typename TCommand>
void RunCommand(TCommand&& command) {
  try {
    command();
  } catch (const std::exception& exception) {
    TTabrovikApplication::ReportNow(exception);
  }
}

// The exception's type name without namespaces, and its message.
std::u16string ExceptionClassName(const std::exception& exception);
std::u16string ExceptionMessage(const std::exception& exception);

}  // namespace Tabrovik
