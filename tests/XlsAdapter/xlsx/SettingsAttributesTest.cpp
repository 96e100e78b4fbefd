// The Open XML attributes of the sheet and workbook settings: each element's attributes read into the
// holders and written back; defaults are not written; values a file cannot mean are refused or kept
// inside their limits.
#include <gtest/gtest.h>

#include <string>

#include "XlsAdapter/sheets/settings/CalcOptions.h"
#include "XlsAdapter/sheets/settings/PageBreakList.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/xlsx/sheets/PageSetupAttributes.h"
#include "XlsAdapter/sheets/settings/SetupRecord.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/xlsx/sheets/SheetSettingsAttributes.h"
#include "XlsAdapter/sheets/settings/Window1Record.h"
#include "XlsAdapter/xlsx/WorkbookSettingsAttributes.h"

namespace Vexilo {
namespace {

// Builds the attribute list that a reader function takes, in the order the pairs are written; the
// third member of each entry stays empty. The order matters, because the round-trip tests compare
// this list with the written one as joined text.
TXmlAttributes Atts(std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
  TXmlAttributes attributes;
  for (const auto& [name, value] : pairs) attributes.push_back({name, value, {}});
  return attributes;
}

// Joins the attributes as "name=value name=value", so one string comparison checks names, values,
// order and absence together. Each char16_t is narrowed to a char, which keeps only ASCII intact,
// so test data has to stay within ASCII. An empty list gives "".
std::string Text(const TXmlAttributes& attributes) {
  std::string text;
  for (const TXmlAtt& a : attributes) {
    if (!text.empty()) text += ' ';
    text += std::string(a.Name.begin(), a.Name.end()) + "=" + std::string(a.Value.begin(), a.Value.end());
  }
  return text;
}

// Each case sets or omits one option in one of the three elements and expects the other two to
// write nothing. "summaryRight absent" shows the opposite side of a default: ColSumsRight is on
// without any attribute, and being on is not written.
TEST(SettingsAttributes, WsBoolOptionsSpreadOverThreeElements) {
  const struct {
    const char* name;
    TXmlAttributes sheetPr, outlinePr, pageSetUpPr;
    TWsBoolOption option;
    bool expected;
    const char* written;  // sheetPr|outlinePr|pageSetUpPr
  } cases[] = {
      {"syncHorizontal", Atts({{u"syncHorizontal", u"1"}}), {}, {}, TWsBoolOption::SyncHoriz, true, "syncHorizontal=1||"},
      {"transitionEntry", Atts({{u"transitionEntry", u"true"}}), {}, {}, TWsBoolOption::AltFormulaEntry, true,
       "transitionEntry=1||"},
      {"summaryBelow off", {}, Atts({{u"summaryBelow", u"0"}}), {}, TWsBoolOption::RowSumsBelow, false, "|summaryBelow=0|"},
      {"summaryRight absent", {}, {}, {}, TWsBoolOption::ColSumsRight, true, "||"},
      {"showOutlineSymbols off", {}, Atts({{u"showOutlineSymbols", u"false"}}), {}, TWsBoolOption::DisplayGuts, false,
       "|showOutlineSymbols=0|"},
      {"applyStyles", {}, Atts({{u"applyStyles", u"1"}}), {}, TWsBoolOption::ApplyStyles, true, "|applyStyles=1|"},
      {"autoPageBreaks off", {}, {}, Atts({{u"autoPageBreaks", u"0"}}), TWsBoolOption::ShowAutoBreaks, false,
       "||autoPageBreaks=0"},
      {"fitToPage", {}, {}, Atts({{u"fitToPage", u"1"}}), TWsBoolOption::FitToPage, true, "||fitToPage=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSheetGlobals settings;
    // Starts with a name already in it, so the check for u"" below shows that a sheetPr without
    // codeName clears the name instead of leaving the old one.
    std::u16string codeName = u"old";
    ReadSheetPrAttributes(settings, c.sheetPr, codeName);
    // The three reads fill one settings object, and each must leave the options of the other
    // elements alone. If the read of an empty pageSetUpPr reset what summaryBelow=0 had just
    // switched off, the option check below would fail.
    ReadWsBoolAttributes(settings, TWsBoolElement::OutlinePr, c.outlinePr);
    ReadWsBoolAttributes(settings, TWsBoolElement::PageSetUpPr, c.pageSetUpPr);
    EXPECT_EQ(settings.GetWsBoolOption(c.option), c.expected);
    EXPECT_EQ(codeName, u"");
    // Written back: only the attribute that is not at its default.
    EXPECT_EQ(Text(SheetPrAttributes(settings, u"", false)) + "|" + Text(WsBoolAttributes(settings, TWsBoolElement::OutlinePr)) + "|" +
                  Text(WsBoolAttributes(settings, TWsBoolElement::PageSetUpPr)),
              c.written);
  }
}

TEST(SettingsAttributes, CodeNameAndPrintOptions) {
  TSheetGlobals settings;
  std::u16string codeName;
  // The code name is not kept in the settings: the reader hands it back through its last
  // parameter, and the writer has to be given it again.
  ReadSheetPrAttributes(settings, Atts({{u"codeName", u"Tabelle1"}}), codeName);
  EXPECT_EQ(codeName, u"Tabelle1");
  EXPECT_EQ(Text(SheetPrAttributes(settings, codeName, false)), "codeName=Tabelle1");
  EXPECT_EQ(Text(SheetPrAttributes(settings, codeName, true)), "");  // not for a dialog sheet

  EXPECT_EQ(Text(PrintOptionsAttributes(settings)), "");
  // gridLines is not among the attributes, so PrintGridLines keeps its false. gridLinesSet=0
  // switches GridSet off; as it is on by default, only its off state is written, while headings is
  // written only when on.
  ReadPrintOptionsAttributes(settings, Atts({{u"headings", u"1"}, {u"gridLinesSet", u"0"}}));
  EXPECT_TRUE(settings.PrintHeaders);
  EXPECT_FALSE(settings.PrintGridLines);
  EXPECT_FALSE(settings.GridSet);
  EXPECT_EQ(Text(PrintOptionsAttributes(settings)), "headings=1 gridLinesSet=0");
}

TEST(SettingsAttributes, PageBreaksAndTheirLimits) {
  // A row break lies at a row and extends over columns, so its id must be below 1048576 and its
  // max is limited to 16383. The column list further down has the two limits exchanged.
  THPageBreakList rows;
  ReadPageBreakAttributes(rows, Atts({{u"id", u"12"}, {u"max", u"16383"}, {u"man", u"1"}}));
  // Read after row 12 but belongs before it, which tests the ordering; its max of 99999 lies past
  // the last column and is cut to 16383.
  ReadPageBreakAttributes(rows, Atts({{u"id", u"5"}, {u"min", u"2"}, {u"max", u"99999"}, {u"man", u"1"}}));
  ReadPageBreakAttributes(rows, Atts({{u"id", u"-3"}}));       // no such row: dropped
  ReadPageBreakAttributes(rows, Atts({{u"id", u"1048576"}}));  // past the last row: dropped
  ASSERT_EQ(rows.Count(), 2);  // in order of their rows
  EXPECT_EQ(Text(PageBreakAttributes(rows.GetItem(0))), "id=5 min=2 max=16383 man=1");  // the extent stays in the sheet
  EXPECT_EQ(Text(PageBreakAttributes(rows.GetItem(1))), "id=12 max=16383 man=1");
  // PageBreaksAttributes describes the list as a whole, PageBreakAttributes a single break. The
  // two dropped breaks are not counted.
  EXPECT_EQ(Text(PageBreaksAttributes(rows)), "count=2 manualBreakCount=2");

  TVPageBreakList cols;
  ReadPageBreakAttributes(cols, Atts({{u"id", u"16384"}}));  // past the last column
  // Neither min nor man is given. The break is still written with man=1, and a min of 0 is left
  // out.
  ReadPageBreakAttributes(cols, Atts({{u"id", u"3"}, {u"max", u"1048575"}}));
  ASSERT_EQ(cols.Count(), 1);
  EXPECT_EQ(Text(PageBreakAttributes(cols.GetItem(0))), "id=3 max=1048575 man=1");
  // Column 3 is already in the list, so these calls bring it to 1100 different columns. Both
  // written counts stop at 1023.
  for (int32_t i = 0; i < 1100; ++i) cols.Add(i, 0, false, 0);
  EXPECT_EQ(Text(PageBreaksAttributes(cols)), "count=1023 manualBreakCount=1023");
}

// The expected text is the input itself, so each case must list its attributes in the writer's
// order. A case with printer data must also name its orientation, because the writer gives it even
// when it is portrait.
TEST(SettingsAttributes, PageSetupRoundTrips) {
  const struct {
    const char* name;
    TXmlAttributes attributes;
  } cases[] = {
      {"no printer data", Atts({{u"usePrinterDefaults", u"0"}})},
      {"landscape A4", Atts({{u"paperSize", u"9"}, {u"orientation", u"landscape"}})},
      {"everything", Atts({{u"paperSize", u"8"}, {u"scale", u"75"}, {u"firstPageNumber", u"3"}, {u"fitToWidth", u"2"},
                           {u"fitToHeight", u"0"}, {u"pageOrder", u"overThenDown"}, {u"orientation", u"portrait"},
                           {u"blackAndWhite", u"1"}, {u"draft", u"1"}, {u"cellComments", u"atEnd"},
                           {u"useFirstPageNumber", u"1"}, {u"errors", u"NA"}, {u"horizontalDpi", u"300"},
                           {u"verticalDpi", u"150"}, {u"copies", u"2"}})},
      {"comments as shown, dashes", Atts({{u"orientation", u"portrait"}, {u"cellComments", u"asDisplayed"}, {u"errors", u"dash"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPageSetup pageSetup;
    ReadPageSetupAttributes(pageSetup, c.attributes);
    EXPECT_EQ(Text(PageSetupAttributes(pageSetup)), Text(c.attributes));
  }
  // The fields behind the attributes.
  TPageSetup pageSetup;
  // Index 2 is the "everything" case. A case inserted before it would make the checks below look
  // at other values.
  ReadPageSetupAttributes(pageSetup, cases[2].attributes);
  // Goes through the Setup pointer without a check, so it relies on the read above having provided
  // a record.
  const TSetupRecord& setup = *pageSetup.Setup;
  EXPECT_EQ(setup.GetPaperSize(), 8);
  EXPECT_EQ(setup.GetPrintScale(), 75);
  EXPECT_EQ(setup.GetPageStart(), 3);
  // fitToHeight=0 is a value of its own and has to come back as 0, not be taken for a missing
  // attribute.
  EXPECT_EQ(setup.GetPrintNumberVerticalPages(), 0);
  EXPECT_FALSE(setup.GetLandscape(false));
  EXPECT_EQ(setup.GetPrintXResolution(), 300);
  EXPECT_EQ(setup.GetPrintCopies(), 2);
  const uint16_t options = setup.GetOptions(true);
  // Compared with the whole mask, so both bits have to be set; a test for nonzero would pass with
  // just one of them.
  EXPECT_EQ(options & 0x0C00, 0x0C00);
  // cellComments="atEnd" has to set two flags together, PrintNotes and NotesAtEnd.
  EXPECT_EQ(options & (SetupOptions::PrintNotes | SetupOptions::NotesAtEnd), SetupOptions::PrintNotes | SetupOptions::NotesAtEnd);

  // Values beyond a word are kept inside it rather than refused.
  TPageSetup wide;
  // 70000 is cut to 65535, the largest 16-bit value, and -4 is raised to 0 instead of wrapping
  // round to 65532.
  ReadPageSetupAttributes(wide, Atts({{u"paperSize", u"70000"}, {u"copies", u"-4"}}));
  EXPECT_EQ(wide.Setup->GetPaperSize(), 65535);
  EXPECT_EQ(wide.Setup->GetPrintCopies(), 0);
}

// The paper, orientation and resolutions are printer data whatever usePrinterDefaults says (other
// programs write "false" beside an A4 paper); copies and scale only while it is not false, the form
// this writer gives a page setup without printer data.
TEST(SettingsAttributes, PrinterDefaultsFlagKeepsThePaperGiven) {
  const struct {
    const char* name;
    TXmlAttributes attributes;
    bool printerData;
    // Where a resolution or a scale makes printer data without a paperSize, the paper is 1, and
    // that value is not written back. Without printer data it is 0.
    int32_t paper;
    const char* written;
  } cases[] = {
      {"A4, false", Atts({{u"paperSize", u"9"}, {u"usePrinterDefaults", u"false"}}), true, 9,
       "paperSize=9 orientation=portrait"},
      {"A4 landscape, 0", Atts({{u"paperSize", u"9"}, {u"orientation", u"landscape"}, {u"usePrinterDefaults", u"0"}}),
       true, 9, "paperSize=9 orientation=landscape"},
      {"resolution, false", Atts({{u"horizontalDpi", u"300"}, {u"usePrinterDefaults", u"false"}}), true, 1,
       "orientation=portrait horizontalDpi=300"},
      {"scale, false", Atts({{u"scale", u"80"}, {u"usePrinterDefaults", u"false"}}), false, 0, "usePrinterDefaults=0"},
      {"scale, true", Atts({{u"scale", u"80"}, {u"usePrinterDefaults", u"true"}}), true, 1,
       "scale=80 orientation=portrait"},
  };
  // The last two cases differ only in the flag. With false, a scale of 80 is dropped and only
  // usePrinterDefaults=0 comes back; with true, the scale is kept and the orientation is added.
  // Where a paper or resolution is given, the flag itself is not written again, even if it was
  // read as false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPageSetup pageSetup;
    ReadPageSetupAttributes(pageSetup, c.attributes);
    EXPECT_EQ(!pageSetup.Setup->NoPrinterData(), c.printerData);
    EXPECT_EQ(pageSetup.Setup->GetPaperSize(), c.paper);
    EXPECT_EQ(Text(PageSetupAttributes(pageSetup)), c.written);
  }
}

// The margins live in two places: the left and top ones are fields of TPageSetup, the footer
// margin belongs to its Setup record. The writer gives the six together or none at all.
TEST(SettingsAttributes, PageMarginsNeedAllSix) {
  TPageSetup pageSetup;
  EXPECT_EQ(Text(PageMarginsAttributes(pageSetup)), "");  // no SETUP
  // Starts from a page setup that has no SETUP yet, so this read must also provide the record that
  // the footer check goes through.
  ReadPageMarginsAttributes(pageSetup, Atts({{u"left", u"0.7"}, {u"right", u"0.7"}, {u"top", u"0.75"},
                                             {u"bottom", u"0.75"}, {u"header", u"0.3"}, {u"footer", u"0.3"}}));
  EXPECT_DOUBLE_EQ(pageSetup.LeftMargin, 0.7);
  EXPECT_DOUBLE_EQ(pageSetup.Setup->GetFooterMargin(), 0.3);
  EXPECT_EQ(Text(PageMarginsAttributes(pageSetup)), "left=0.7 right=0.7 top=0.75 bottom=0.75 header=0.3 footer=0.3");
  // One unset margin is enough to hold back the other five, though they still have their values.
  pageSetup.TopMargin = -1;  // unset
  EXPECT_EQ(Text(PageMarginsAttributes(pageSetup)), "");
  // A value that is no number leaves the margin as it was.
  ReadPageMarginsAttributes(pageSetup, Atts({{u"left", u"wide"}}));
  EXPECT_DOUBLE_EQ(pageSetup.LeftMargin, 0.7);
}

TEST(SettingsAttributes, WorkbookViewRoundTrips) {
  const TXmlAttributes attributes =
      Atts({{u"visibility", u"hidden"}, {u"showSheetTabs", u"0"}, {u"autoFilterDateGrouping", u"0"}, {u"xWindow", u"-120"},
            {u"yWindow", u"240"}, {u"windowWidth", u"28800"}, {u"windowHeight", u"12300"}, {u"tabRatio", u"750"},
            {u"firstSheet", u"1"}, {u"activeTab", u"2"}});
  const std::unique_ptr<TWindow1Record> window = ReadWorkbookViewAttributes(attributes);
  // The two scroll flags are set because their attributes are absent and default to on; SheetTabs
  // is missing because showSheetTabs is 0. NoAutoFilterDateGrouping has the opposite sense of its
  // attribute, so a 0 there sets the flag.
  EXPECT_EQ(window->GetOptions(), Window1Options::Hidden | Window1Options::HorizontalScroll |
                                      Window1Options::VerticalScroll | Window1Options::NoAutoFilterDateGrouping);
  // The position is signed: a window may begin left of the screen, and the minus must survive
  // reading and writing.
  EXPECT_EQ(window->GetLeft(), -120);
  EXPECT_EQ(window->GetActiveSheet(), 2);
  EXPECT_EQ(Text(WorkbookViewAttributes(*window)), Text(attributes));

  window->SetOptions(Window1Options::VeryHidden | Window1Options::Minimized | Window1Options::HorizontalScroll |
                     Window1Options::VerticalScroll | Window1Options::SheetTabs);
  // Only the options were replaced, so the position read earlier still follows. The first 36
  // characters end just inside "xWindow", which proves that nothing stands between minimized and
  // xWindow: the tabs and the date grouping are back at their defaults and no longer written.
  EXPECT_EQ(Text(WorkbookViewAttributes(*window)).substr(0, 36), "visibility=veryHidden minimized=1 xW");
  // Ten bytes are too few for a full WINDOW1 body. The writer then gives no attributes at all
  // rather than some of them.
  const TWindow1Record shortWindow(kWindow1RecordId, TBytes(10, 0));
  EXPECT_EQ(Text(WorkbookViewAttributes(shortWindow)), "");
}

TEST(SettingsAttributes, CalcPrRoundTrips) {
  const struct {
    const char* name;
    TXmlAttributes attributes;
    int32_t mode;
  } cases[] = {
      {"defaults", {}, 1},
      {"manual", Atts({{u"calcMode", u"manual"}}), 0},
      {"automatic except tables", Atts({{u"calcMode", u"autoNoTable"}, {u"calcOnSave", u"0"}}), kCalcModeAutoNoTable},
      {"iteration", Atts({{u"iterate", u"1"}, {u"iterateCount", u"250"}, {u"iterateDelta", u"0.0001"}, {u"refMode", u"R1C1"}}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCalcOptions options;
    // A mode that no case expects, so the check below shows that the reader sets the mode even
    // when calcMode is absent, as in "defaults", where it must become 1.
    options.CalcMode = 5;
    ReadCalcPrAttributes(options, c.attributes);
    EXPECT_EQ(options.CalcMode, c.mode);
    EXPECT_EQ(Text(CalcPrAttributes(options)), Text(c.attributes));
  }
  TCalcOptions options;
  // Neither value is refused: the count is cut to the largest it can be, and an unknown word for
  // calcMode ends as mode 1, the same as no calcMode.
  ReadCalcPrAttributes(options, Atts({{u"iterateCount", u"100000"}, {u"calcMode", u"sometimes"}}));
  EXPECT_EQ(options.IterationCount, 65535);  // what CALCCOUNT can hold
  EXPECT_EQ(options.CalcMode, 1);
}

}  // namespace
}  // namespace Vexilo
