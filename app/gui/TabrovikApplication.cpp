/*
 * Catches exceptions that escape from event handlers and passes them, with class name and message,
 * to a reporter and then to the user. The notify override, ReportNow and ReportLater all end in
 * Report, which does nothing until InstallReporter has supplied a reporter. The application object
 * also registers its clipboard with the engine for as long as it lives.
 */
#include "gui/TabrovikApplication.h"

#include <cxxabi.h>

#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "core/ExceptionReporter.h"
#include "core/MessageServices.h"
#include "core/MessageStyle.h"
#include "gui/QtText.h"

namespace Tabrovik {

namespace {

// Keeps what follows the last "::", so "Tabrovik::TFormTolge" becomes "TFormTolge"; a name without
// a namespace stays whole.
std::u16string WithoutNamespaces(std::string name) {
  const size_t colon = name.rfind("::");
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return Vexilo::FromUtf8(name);
}

// "TFormTolge FormTolge" for the application's active window; empty when none is active.
std::u16string ActiveFormLine() {
  const QWidget* window = QApplication::activeWindow();
  if (!window) return {};
  return WithoutNamespaces(window->metaObject()->className()) + u" " + U(window->objectName());
}

}  // namespace

std::u16string ExceptionClassName(const std::exception& exception) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter. typeid on the
  // reference gives the thrown object's actual type; if demangling fails, the raw name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(exception).name(), nullptr, nullptr, &status), std::free);
  return WithoutNamespaces(status == 0 && demangled ? demangled.get() : typeid(exception).name());
}

std::u16string ExceptionMessage(const std::exception& exception) {
  // These two types have a message of their own, which is preferred; for others what() is read as
  // UTF-8.
  if (const auto* engine = dynamic_cast<const Vexilo::EVexiloException*>(&exception)) return engine->Message();
  if (const auto* platform = dynamic_cast<const Vexilo::EPlatformError*>(&exception)) return platform->Message();
  return Vexilo::FromUtf8(exception.what());
}

TTabrovikApplication::TTabrovikApplication(int& argc, char** argv) : QApplication(argc, argv) {
  Vexilo::SetSystemClipboard(&clipboard_);
}

// The clipboard is a member, so the engine's pointer to it is cleared before it is destroyed.
TTabrovikApplication::~TTabrovikApplication() { Vexilo::SetSystemClipboard(nullptr); }

void TTabrovikApplication::InstallReporter(TNewDialogFilter* filter, TExceptionReporter* reporter,
                                           IMessageServices* messages) {
  filter_ = filter;
  reporter_ = reporter;
  messages_ = messages;
}

// An exception must not unwind through Qt's event loop, so it ends here: it is reported, the event
// counts as not handled, and the program runs on.
bool TTabrovikApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& exception) {
    Report(ExceptionClassName(exception), ExceptionMessage(exception));
  } catch (...) {
    Report(u"unknown", u"Tundmatu viga");
  }
  return false;
}

void TTabrovikApplication::ReportNow(const std::exception& exception) {
  // The cast yields null when there is no application object or it is of another class; nothing is
  // reported then.
  if (auto* application = qobject_cast<TTabrovikApplication*>(QCoreApplication::instance()))
    application->Report(ExceptionClassName(exception), ExceptionMessage(exception));
}

void TTabrovikApplication::ReportLater(const std::exception& exception) {
  auto* application = qobject_cast<TTabrovikApplication*>(QCoreApplication::instance());
  if (!application) return;
  // Name and message are taken now, because the exception may be gone when the timer fires. With
  // the application as context, the call is dropped if the application is destroyed first.
  const std::u16string className = ExceptionClassName(exception);
  const std::u16string message = ExceptionMessage(exception);
  QTimer::singleShot(0, application, [application, className, message] { application->Report(className, message); });
}

void TTabrovikApplication::Report(const std::u16string& className, const std::u16string& message) {
  if (!reporter_) return;
  // The filter has to know the active window before the reporter runs, so it is set first.
  if (filter_) filter_->SetActiveForm(ActiveFormLine());
  const std::u16string timestamp = U(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  // An empty result skips the message below; a text is escaped there so that its "<" or "&" is not
  // taken for markup.
  const std::optional<std::u16string> shown = reporter_->Report({className, message, {}, {}}, timestamp);
  // The report went to the log only; the user is still told that the command failed.
  if (shown && messages_)
    messages_->ShowSmartMessage(u"Viga", HtmlEscape(*shown), TMessageType::msgError, TMessageIntensity::msgMedium);
}

}  // namespace Tabrovik
