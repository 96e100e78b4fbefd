#pragma once
// The program's command line: one text split into arguments by the usual Windows quoting rules
// (blanks and control characters separate; double quotes group; backslashes escape a quote only
// in front of one). The same rules split the program name at the start.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tabrovik {

// Splits the next argument off the text that `cursor` views and moves `cursor` behind it.
// `dest` (when given) receives the argument; `length` (when given) its length in characters.
// False when nothing but separators is left.
bool NextCmdParam(std::u16string_view& cursor, std::u16string* dest = nullptr, size_t* length = nullptr);

// Quotes one argument so that NextCmdParam gives it back unchanged: the inverse of the splitter,
// used where the platform hands the program an argument list instead of one text.
std::u16string QuoteCmdParam(std::u16string_view argument);

class TCommandLine {
 public:
  // `text`: the whole command line, program name first; `programPath`: the program file's full path.
  TCommandLine(std::u16string text, std::u16string programPath);

  // The arguments after the program name.
  int32_t CmdParamCount() const;
  // The argument at a 1-based index; 0 or less gives the program's path; beyond the last, empty.
  std::u16string CmdParamStr(int32_t index) const;

 private:
  std::u16string text_;
  std::u16string programPath_;
};

// What the program's command line holds, told when it is wrong or when it is asked for.
std::u16string CommandLineUsage();
// The command line asks for that text and nothing else: "--help", "-h", "-?" or "/?" alone.
bool AsksForUsage(const TCommandLine& commandLine);
// The command line names the settings the viewer starts with: five arguments, the third (the ini
// file) not empty.
bool HoldsViewerSettings(const TCommandLine& commandLine);

}  // namespace Tabrovik
