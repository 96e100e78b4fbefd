#pragma once
// The application's exception reporter: what escapes an event handler is run through the filter,
// written to the log file, and handed back as the text the user is told.

#include <optional>
#include <string>

#include "core/NewDialogFilter.h"

namespace Tabrovik {

struct TExceptionInfo {
  std::u16string className;      // the exception's type
  std::u16string message;        // its message
  std::u16string procedureName;  // where it was raised, when known
  TStringList callStack;         // frames, when known
};

class TExceptionReporter {
 public:
  explicit TExceptionReporter(TNewDialogFilter& filter) : filter_(filter) {}

  void SetLogFile(std::u16string logFile) { logFile_ = std::move(logFile); }
  const std::u16string& LogFile() const { return logFile_; }

  // Filters and logs one exception. The result is the message to show the user, none when the
  // filter keeps this exception quiet (failures of selection updates and monitors).
  std::optional<std::u16string> Report(const TExceptionInfo& info, const std::u16string& timestamp);

 private:
  TNewDialogFilter& filter_;
  std::u16string logFile_;
};

}  // namespace Tabrovik
