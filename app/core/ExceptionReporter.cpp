/*
 * Passes one exception through the filter in a fixed order: ExceptionMessage sets the quiet flag,
 * LogException trims the frames, ShowException clears the flag.
 */
#include "core/ExceptionReporter.h"

#include <fstream>

#include "Core/base/Utf.h"
#include "core/PathText.h"

namespace Tabrovik {

std::optional<std::u16string> TExceptionReporter::Report(const TExceptionInfo& info, const std::u16string& timestamp) {
  TStringList messageInfo;
  const bool showMessage = filter_.ExceptionMessage(info.procedureName, messageInfo) != 0;
  // The filter rewrites the frames in place, so it works on a copy and the caller's info stays
  // untouched.
  TStringList callStack = info.callStack;
  TStringList registers;
  TStringList customInfo;
  filter_.LogException(callStack, registers, customInfo);

  if (!logFile_.empty()) {
    std::u16string report = timestamp + u" " + info.className + u": " + info.message + u"\n";
    for (const TStringList* list : {&messageInfo, &customInfo, &callStack})
      for (const std::u16string& line : *list) report += u"  " + line + u"\n";
    std::ofstream log(PathFromText(logFile_), std::ios::binary | std::ios::app);
    log << Vexilo::ToUtf8(report);  // a log that cannot be written is not a second failure to report
  }
  filter_.ShowException();
  // A quiet exception has still been logged above; only the text for the user is withheld.
  if (!showMessage) return std::nullopt;
  return info.message;
}

}  // namespace Tabrovik
