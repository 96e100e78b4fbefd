#pragma once
// The application's filter over exception reports: it trims the call stack to the frames with a
// source line (without the grid and editor components' own frames), names the active window, adds
// the version line, and keeps the reporter from showing a dialog of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tabrovik {

using TStringList = std::vector<std::u16string>;

class TNewDialogFilter {
 public:
  static constexpr size_t kMaxCallStackLines = 10;

  // The texts of the version line and the active window's line (class name, blank, object name;
  // empty when no window of the application is active).
  TNewDialogFilter(std::u16string version, std::u16string computerName);
  void SetActiveForm(std::u16string activeForm) { activeForm_ = std::move(activeForm); }

  // The message phase: remembers whether the failure came from a selection update or a monitor
  // (those produce no message text) and puts the version line into the custom information.
  // 0 stops the reporter's own message for this exception.
  int32_t ExceptionMessage(std::u16string_view procedureName, TStringList& customInfo);
  // The log phase: trims the call stack, names the active window, clears the registers.
  int32_t LogException(TStringList& callStack, TStringList& registers, TStringList& customInfo) const;
  // The show phase: the reporter never shows a dialog of its own (0).
  int32_t ShowException();

  bool UpdateSelectedError() const { return updateSelectedError_; }

 private:
  std::u16string version_;
  std::u16string computerName_;
  std::u16string activeForm_;
  bool updateSelectedError_ = false;
};

}  // namespace Tabrovik
