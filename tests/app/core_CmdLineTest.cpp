#include <gtest/gtest.h>

#include <vector>

#include "core/CmdLine.h"

using namespace Tabrovik;

namespace {

std::vector<std::u16string> Split(std::u16string_view text) {
  std::vector<std::u16string> args;
  std::u16string arg;
  size_t length = 99;
  while (NextCmdParam(text, &arg, &length)) {
    EXPECT_EQ(length, arg.size());
    args.push_back(arg);
  }
  return args;
}

}  // namespace

TEST(CommandLine, SplitsByTheQuotingRules) {
  const struct {
    const char16_t* text;
    std::vector<std::u16string> args;
  } cases[] = {
      {u"", {}},
      {u"   \t ", {}},
      {u"a b  c", {u"a", u"b", u"c"}},
      {u"\"C:\\My Files\\a.xls\" next", {u"C:\\My Files\\a.xls", u"next"}},
      {u"a\\\\\\\"b", {u"a\\\"b"}},             // three backslashes and a quote: one backslash, a quote
      {u"a\\\\\"b c\" d", {u"a\\b c", u"d"}},  // two backslashes and a quote: one backslash, quoting opens
      {u"a\\\\b", {u"a\\\\b"}},                // backslashes before no quote stay
      {u"a\tb\x01" u"c", {u"a", u"b", u"c"}},   // tabs and control characters separate
      {u"\"a\tb\"", {u"a\tb"}},                // but not inside quotes
      {u"\"\" x", {u"", u"x"}},                // an empty pair of quotes is an empty argument
      {u"ab\"cd\"ef", {u"abcdef"}},
      {u"\"unclosed quote", {u"unclosed quote"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text), c.args);
}

TEST(CommandLine, QuotingGivesEveryArgumentBack) {
  const std::vector<std::u16string> args = {u"plain", u"", u"with blank", u"tab\there", u"quote\"inside",
                                            u"trailing\\", u"C:\\path\\", u"\\\"", u"\\\\\"x", u"Sõnastik õ"};
  std::u16string text = u"prog";
  for (const auto& arg : args) text += u" " + QuoteCmdParam(arg);
  std::vector<std::u16string> split = Split(text);
  split.erase(split.begin());
  EXPECT_EQ(split, args);
}

TEST(CommandLine, CountsAndIndexesTheArguments) {
  const TCommandLine commandLine(u"\"/opt/my app/tabrovik\" one \"two words\" three", u"/opt/my app/tabrovik");
  EXPECT_EQ(commandLine.CmdParamCount(), 3);
  EXPECT_EQ(commandLine.CmdParamStr(1), u"one");
  EXPECT_EQ(commandLine.CmdParamStr(2), u"two words");
  EXPECT_EQ(commandLine.CmdParamStr(3), u"three");
  EXPECT_EQ(commandLine.CmdParamStr(9), u"");
  EXPECT_EQ(commandLine.CmdParamStr(0), u"/opt/my app/tabrovik");
  EXPECT_EQ(commandLine.CmdParamStr(-1), u"/opt/my app/tabrovik");
  EXPECT_EQ(TCommandLine(u"", u"p").CmdParamCount(), 0);
}

// "--help" and its like alone ask for the command line's description; anything else is a command
// line to start with (a wrong one is told the same description).
TEST(CommandLine, HelpAloneAsksForTheUsage) {
  const struct {
    const char16_t* text;
    bool asks;
  } cases[] = {
      {u"tabrovik --help", true},       {u"tabrovik -h", true},          {u"tabrovik /?", true},
      {u"tabrovik -?", true},           {u"tabrovik", false},            {u"tabrovik raamat.xlsx", false},
      {u"tabrovik --help x", false},    {u"tabrovik \"--help \"", false}, {u"tabrovik a b c d e", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AsksForUsage(TCommandLine(c.text, u"/p/tabrovik")), c.asks);
  const std::u16string usage = CommandLineUsage();
  for (const char16_t* word : {u"PEALKIRI TÖÖVIHIK INI-FAIL EKSPORDIKAUST X", u"[ROOT]", u"expimpkaust",
                               u"scripts/start-viewer.sh"})
    EXPECT_NE(usage.find(word), std::u16string::npos);
}
