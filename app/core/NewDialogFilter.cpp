/*
 * Judges an exception by the procedure it came from and reduces its call stack to the frames worth
 * logging. ExceptionMessage sets updateSelectedError_ and ShowException clears it, so the flag
 * spans the handling of one exception.
 */
#include "core/NewDialogFilter.h"

#include <array>

#include "Core/text/StringUtils.h"

namespace Tabrovik {

namespace {

// Frames of the grid and editor components and of custom drawing: not the program's own code.
constexpr std::array<std::u16string_view, 6> kDroppedFrames = {u" (cx", u" (dx", u"::cx", u"::Tcx", u"::Tdx",
                                                               u"Custom"};

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

}  // namespace

TNewDialogFilter::TNewDialogFilter(std::u16string version, std::u16string computerName)
    : version_(std::move(version)), computerName_(std::move(computerName)) {}

int32_t TNewDialogFilter::ExceptionMessage(std::u16string_view procedureName, TStringList& customInfo) {
  updateSelectedError_ = Contains(procedureName, u"UpdateSelected") || Contains(procedureName, u"TMonitor");
  // The assignment replaces whatever the caller's list held.
  customInfo = {u"Versioon: " + version_ + u" arvuti: " + computerName_};
  return updateSelectedError_ ? 0 : 1;
}

int32_t TNewDialogFilter::LogException(TStringList& callStack, TStringList& registers, TStringList& customInfo) const {
  TStringList taken;
  for (const std::u16string& line : callStack) {
    // The limit counts the frames kept, not those examined, so dropped frames use up no room.
    if (taken.size() >= kMaxCallStackLines) break;
    // Only the test uses upper case, so " line " matches too and the frame is kept as written. The
    // markers below are matched with case.
    if (!Contains(Vexilo::UpperCaseAscii(line), u" LINE ")) continue;
    bool dropped = false;
    for (std::u16string_view marker : kDroppedFrames) dropped = dropped || Contains(line, marker);
    if (!dropped) taken.push_back(line);
  }
  callStack = std::move(taken);
  customInfo.clear();
  if (!activeForm_.empty()) customInfo.push_back(activeForm_);
  registers.clear();
  return 1;
}

int32_t TNewDialogFilter::ShowException() {
  updateSelectedError_ = false;
  return 0;
}

}  // namespace Tabrovik
