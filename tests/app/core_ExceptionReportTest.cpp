/*
 * Checks how exception reports are trimmed before they are logged or shown. The filter cuts down
 * the call stack, empties the registers and fills the custom information with the active window,
 * and it also decides from the message info whether an exception stays quiet. The reporter tests
 * run the same filter end to end and compare the resulting log file byte for byte. Filter state
 * carries over between calls: the active form lasts across reports, while the flag for a
 * selected-row update lasts until the next show.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Core/base/Utf.h"
#include "TempFolder.h"
#include "core/ExceptionReporter.h"
#include "core/NewDialogFilter.h"
#include "core/PathText.h"

using namespace Tabrovik;

TEST(NewDialogFilter, KeepsTheFirstTenFramesWithSourceLines) {
  TStringList callStack;
  // Builds 60 frames, of which only the 30 "Proc" ones carry a line number; without the "NoLine"
  // ones the cap of ten must end at Proc9, not at the tenth raw entry.
  for (int i = 0; i < 30; ++i) {
    const std::string n = std::to_string(i);
    callStack.push_back(Vexilo::FromUtf8("[0040" + n + "] Unit.Proc" + n + " Unit.pas Line " + n));
    callStack.push_back(Vexilo::FromUtf8("[0050" + n + "] Unit.NoLine" + n));
  }
  // Both inserted frames have line numbers, so they would take two of the ten places and push out
  // Proc8 and Proc9 unless the filter drops them for what they name.
  callStack.insert(callStack.begin() + 1, u"[1] cxGrid::TcxGridSite.Paint cxGrid.pas Line 5");
  callStack.insert(callStack.begin() + 1, u"[2] Unit.CustomDraw u.pas Line 7");
  TStringList registers = {u"EAX=0"};
  TStringList customInfo = {u"old"};
  TNewDialogFilter filter(u"1.2", u"PC");
  EXPECT_EQ(filter.LogException(callStack, registers, customInfo), 1);
  ASSERT_EQ(callStack.size(), 10u);
  EXPECT_EQ(callStack.front(), u"[00400] Unit.Proc0 Unit.pas Line 0");
  EXPECT_EQ(callStack.back(), u"[00409] Unit.Proc9 Unit.pas Line 9");
  EXPECT_TRUE(registers.empty());
  EXPECT_TRUE(customInfo.empty());  // no window of the application active

  const struct {
    const char16_t* frame;
    bool kept;
  } frames[] = {{u"x::Tcx.Draw LINE 3", false}, {u"x::TdxBar LINE 3", false}, {u"x (dxF LINE 3", false},
                {u"x::cxE LINE 3", false},      {u"x (cxG LINE 3", false},   {u"x::Tcy LINE 3", true},
                {u"x line 3", true},            {u"x (Line 3)", false}};
  for (const auto& f : frames) {
    TStringList one = {f.frame};
    filter.LogException(one, registers, customInfo);
    EXPECT_EQ(one.size(), f.kept ? 1u : 0u);
  }
}

TEST(NewDialogFilter, NamesTheActiveWindowAndAddsTheVersionLine) {
  TNewDialogFilter filter(u"0.1.0.0", u"tööjaam");
  filter.SetActiveForm(u"TFormTolge FormTolge");
  TStringList callStack, registers, customInfo;
  filter.LogException(callStack, registers, customInfo);
  EXPECT_EQ(customInfo, TStringList{u"TFormTolge FormTolge"});

  // The two old entries must vanish, since the filter replaces the list with its version line
  // instead of appending.
  TStringList messageInfo = {u"a", u"b"};
  EXPECT_EQ(filter.ExceptionMessage(u"TFormExcelViewer.dxlbTolgeClick", messageInfo), 1);
  EXPECT_EQ(messageInfo, TStringList{u"Versioon: 0.1.0.0 arvuti: tööjaam"});
  EXPECT_FALSE(filter.UpdateSelectedError());
  // A handler name containing "UpdateSelected" gives 0 and raises the flag, which ShowException
  // then clears.
  EXPECT_EQ(filter.ExceptionMessage(u"TcxGrid.UpdateSelectedRows", messageInfo), 0);
  EXPECT_TRUE(filter.UpdateSelectedError());
  EXPECT_EQ(filter.ShowException(), 0);
  EXPECT_FALSE(filter.UpdateSelectedError());
  EXPECT_EQ(filter.ExceptionMessage(u"System.TMonitor.Enter", messageInfo), 0);
  EXPECT_EQ(filter.ShowException(), 0);  // never the reporter's own dialog
}

TEST(ExceptionReporter, LogsThroughTheFilterAndHandsBackTheMessage) {
  TabrovikTest::TTempFolder temp;
  TNewDialogFilter filter(u"0.1.0.0", u"host");
  filter.SetActiveForm(u"TFormExcelViewer FormExcelViewer");
  TExceptionReporter reporter(filter);
  reporter.SetLogFile(JoinPath(temp.Text(), u"xls_vead.txt"));
  const TExceptionInfo info{u"EVexiloException", u"Faili ei saa kirjutada", u"Save",
                            {u"a Line 1", u"no line"}};
  EXPECT_EQ(reporter.Report(info, u"2026-01-02 03:04:05"), std::optional<std::u16string>(u"Faili ei saa kirjutada"));
  // A quiet exception returns no message for the user, yet its entry still reaches the log below.
  EXPECT_EQ(reporter.Report({u"E", u"quiet", u"UpdateSelected", {}}, u"t"), std::nullopt);

  std::ifstream in(temp.Path() / "xls_vead.txt", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log,
            "2026-01-02 03:04:05 EVexiloException: Faili ei saa kirjutada\n"
            "  Versioon: 0.1.0.0 arvuti: host\n"
            "  TFormExcelViewer FormExcelViewer\n"
            "  a Line 1\n"
            "t E: quiet\n"
            "  Versioon: 0.1.0.0 arvuti: host\n"
            "  TFormExcelViewer FormExcelViewer\n");
}
