/*
 * Splits a command line into arguments, quotes single arguments for that splitter, and answers
 * what the viewer asks of its start parameters. NextCmdParam does the parsing: the caller keeps a
 * view of the remaining text, and each call shortens it by one argument. TCommandLine stores only
 * the whole text and walks it anew for each question, so its first step is to drop the program
 * name. The two checks at the end use only its count and its indexed access.
 */
#include "core/CmdLine.h"

namespace Tabrovik {

namespace {

// Everything from code 0 to the blank (32) separates, tabs and line ends included; a no-break
// space (160) does not.
bool IsSeparator(char16_t ch) { return ch <= 32; }

}  // namespace

// True with a length of 0 is a real argument written as "", so callers must go by the result and
// not by an empty `dest`.
bool NextCmdParam(std::u16string_view& cursor, std::u16string* dest, size_t* length) {
  if (dest) dest->clear();
  if (length) *length = 0;
  size_t pos = 0;
  while (pos < cursor.size() && IsSeparator(cursor[pos])) ++pos;
  if (pos == cursor.size()) {
    cursor = cursor.substr(pos);
    return false;
  }
  size_t count = 0;
  auto emit = [&](char16_t ch, size_t times) {
    if (dest) dest->append(times, ch);
    count += times;
  };
  bool inQuotes = false;
  while (pos < cursor.size()) {
    const char16_t ch = cursor[pos];
    if (ch == u'\\') {
      size_t run = 0;
      while (pos < cursor.size() && cursor[pos] == u'\\') {
        ++run;
        ++pos;
      }
      // Three backslashes and a quote give one backslash and a literal quote; two and a quote give
      // one backslash, and the quote then toggles.
      if (pos < cursor.size() && cursor[pos] == u'"') {
        emit(u'\\', run / 2);
        if (run % 2 == 1) {
          emit(u'"', 1);
          ++pos;  // an escaped quote; an even run leaves the quote to toggle quoting
        }
      } else {
        emit(u'\\', run);
      }
    } else if (ch == u'"') {
      // Quotes may open and close inside an argument: a"b c"d gives ab cd. One left open runs to
      // the end of the text.
      inQuotes = !inQuotes;
      ++pos;
    } else if (IsSeparator(ch) && !inQuotes) {
      break;  // the separator stays for the next call
    } else {
      emit(ch, 1);
      ++pos;
    }
  }
  cursor = cursor.substr(pos);
  if (length) *length = count;
  return true;
}

std::u16string QuoteCmdParam(std::u16string_view argument) {
  bool needsQuotes = argument.empty();
  for (char16_t ch : argument)
    if (IsSeparator(ch) || ch == u'"') needsQuotes = true;
  if (!needsQuotes) return std::u16string(argument);  // lone backslashes are taken literally
  std::u16string out = u"\"";
  size_t backslashes = 0;
  for (char16_t ch : argument) {
    // Backslashes are held back until the next character shows whether they stand before a quote
    // and must be doubled.
    if (ch == u'\\') {
      ++backslashes;
      continue;
    }
    if (ch == u'"') {
      out.append(backslashes * 2 + 1, u'\\');  // double the run, then escape the quote
    } else {
      out.append(backslashes, u'\\');
    }
    backslashes = 0;
    out += ch;
  }
  out.append(backslashes * 2, u'\\');  // the run stands before the closing quote
  out += u'"';
  return out;
}

TCommandLine::TCommandLine(std::u16string text, std::u16string programPath)
    : text_(std::move(text)), programPath_(std::move(programPath)) {}

int32_t TCommandLine::CmdParamCount() const {
  std::u16string_view cursor = text_;
  NextCmdParam(cursor);  // the program name
  int32_t count = 0;
  while (NextCmdParam(cursor)) ++count;
  return count;
}

std::u16string TCommandLine::CmdParamStr(int32_t index) const {
  if (index <= 0) return programPath_;
  std::u16string_view cursor = text_;
  NextCmdParam(cursor);
  for (int32_t i = 1; i < index; ++i)
    if (!NextCmdParam(cursor)) return {};
  std::u16string result;
  // Past the last argument this call fails and leaves `result` cleared; an argument "" looks the
  // same, and only CmdParamCount tells them apart.
  NextCmdParam(cursor, &result);
  return result;
}

std::u16string CommandLineUsage() {
  return u"Kasutus: tabrovik PEALKIRI TÖÖVIHIK INI-FAIL EKSPORDIKAUST X\n"
         u"  PEALKIRI       akna pealkiri (hoitakse alles, ei näidata)\n"
         u"  TÖÖVIHIK       .xls- või .xlsx-fail, mis avatakse käivitamisel (puuduv fail jäetakse vahele)\n"
         u"  INI-FAIL       seadete fail jaotistega [ROOT] ja [SYS]; ei tohi olla tühi\n"
         u"  EKSPORDIKAUST  ekspordikaust; INI-faili \"expimpkaust\" asendab selle\n"
         u"  X              viies argument: peab olemas olema, seda ei loeta\n"
         u"Näiteks: scripts/start-viewer.sh build/release/app/tabrovik minu.xlsx\n";
}

bool AsksForUsage(const TCommandLine& commandLine) {
  if (commandLine.CmdParamCount() != 1) return false;
  const std::u16string argument = commandLine.CmdParamStr(1);
  return argument == u"--help" || argument == u"-h" || argument == u"-?" || argument == u"/?";
}

bool HoldsViewerSettings(const TCommandLine& commandLine) {
  // An ini argument written as "" counts towards the five but is refused here; arguments after the
  // fifth are accepted.
  return commandLine.CmdParamCount() >= 5 && !commandLine.CmdParamStr(3).empty();
}

}  // namespace Tabrovik
