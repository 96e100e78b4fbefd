// How the active sheet prints, through the workbook object: SETUP values with and without printer
// data, their range checks, margins, header and footer texts, print flags and page breaks saved in
// both formats and read back by openpyxl (the .xls after gnumeric made it a package), the printer
// driver's data, keep-together levels and the automatic page breaks that need a page layout.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::kXlsRecordsImport;
using testing::RunPython;
using testing::TTempFolder;

// What openpyxl reads of the first sheet's printing, one line per aspect.
std::string OpenpyxlPrinting(const std::string& path) {
  // Each aspect starts with its own keyword and the order is fixed, because LinesBetween cuts the
  // text at these words. A header or footer section that is not set prints as None, and margins
  // are rounded to four decimals so that they compare as text.
  return RunPython(path,
                   "import openpyxl\n"
                   "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                   "h, f = ws.oddHeader, ws.oddFooter\n"
                   "print('header', h.left.text, h.center.text, h.right.text)\n"
                   "print('footer', f.left.text, f.center.text, f.right.text)\n"
                   "o = ws.print_options\n"
                   "print('options', bool(o.gridLines), bool(o.headings), bool(o.horizontalCentered), "
                   "bool(o.verticalCentered))\n"
                   "p = ws.page_setup\n"
                   "print('setup', p.orientation, p.paperSize, p.scale, p.fitToWidth, p.fitToHeight, p.firstPageNumber, "
                   "p.useFirstPageNumber)\n"
                   "print('fit', ws.sheet_properties.pageSetUpPr.fitToPage if ws.sheet_properties.pageSetUpPr else None)\n"
                   "m = ws.page_margins\n"
                   "print('margins', *(round(v, 4) for v in (m.left, m.top, m.right, m.bottom, m.header, m.footer)))\n"
                   "print('breaks', [b.id for b in ws.row_breaks.brk], [b.id for b in ws.col_breaks.brk])");
}

// How gnumeric reads the first sheet's printing from a .xls (its own file format, whose print
// information keeps what its package export leaves out), in the lines OpenpyxlPrinting uses; the
// margins in inches.
std::string GnumericPrinting(const std::string& xls) {
  // ssconvert writes a gzipped XML file next to the .xls, and check=True makes a failed conversion
  // stop the script. Margins come in points, 72 to the inch, so 108 points print as 1.5. The setup
  // line shows the percentage if there is one and otherwise the pages across and down, such as
  // 2x3.
  return RunPython(xls,
                   "import gzip, subprocess, xml.etree.ElementTree as ET\n"
                   "out = sys.argv[1] + '.gnumeric'\n"
                   "subprocess.run(['ssconvert', sys.argv[1], out], capture_output=True, check=True)\n"
                   "ns = {'gnm': 'http://www.gnumeric.org/v10.dtd'}\n"
                   "p = ET.fromstring(gzip.open(out).read()).find('.//gnm:Sheet/gnm:PrintInformation', ns)\n"
                   "v = lambda tag: p.find('gnm:' + tag, ns).get('value')\n"
                   "h, f = p.find('gnm:Header', ns), p.find('gnm:Footer', ns)\n"
                   "print('header', h.get('Left'), '|', h.get('Middle'), '|', h.get('Right'))\n"
                   "print('footer', f.get('Left'), '|', f.get('Middle'), '|', f.get('Right'))\n"
                   "print('options', v('grid'), v('titles'), v('hcenter'), v('vcenter'))\n"
                   "s = p.find('gnm:Scale', ns)\n"
                   "print('setup', p.find('gnm:orientation', ns).text, p.find('gnm:paper', ns).text, s.get('type'),"
                   " s.get('percentage') or s.get('cols') + 'x' + s.get('rows'))\n"
                   "m = p.find('gnm:Margins', ns)\n"
                   "print('margins', *(round(float(m.find('gnm:' + k, ns).get('Points')) / 72, 4)"
                   " for k in ('left', 'top', 'right', 'bottom', 'header', 'footer')))\n"
                   "br = lambda tag: [int(b.get('pos')) for b in p.findall('gnm:%s/gnm:break' % tag, ns)]\n"
                   "print('breaks', br('hPageBreaks'), br('vPageBreaks'))");
}

// The lines of a text from the one that starts with `from` up to the one before `to`.
std::string LinesBetween(const std::string& text, const std::string& from, const std::string& to) {
  // A missing `from` returns the whole text, so a failed comparison shows everything that was
  // read. A missing `to` gives npos, and the count left after the subtraction still reaches past
  // the end, so the rest of the text is returned. Cutting from "header" to "options" yields the
  // header and footer lines with their newlines.
  const size_t start = text.find(from);
  if (start == std::string::npos) return text;
  return text.substr(start, text.find(to, start) - start);
}

// The getters answer with defaults while the sheet has no printer data. Setting one printer value
// creates the data with other values than those defaults: paper size goes from 0 to 1 and the
// resolution from 100 to 600, though only the copies were set.
TEST(XlsFilePageSetup, WithoutPrinterDataDefaultsAreReadAndTheFirstPrinterValueFillsThem) {
  TXlsFile file;
  file.NewFile(1, 1);
  EXPECT_EQ(file.GetPrintCopies(), 1);
  EXPECT_EQ(file.GetPrintScale(), 100);
  EXPECT_EQ(file.GetPrintPaperSize(), 0);
  EXPECT_EQ(file.GetPrintXResolution(), 100);
  EXPECT_FALSE(file.GetPrintLandscape());
  EXPECT_EQ(file.GetPrintOptions() & 0x0002, 0x0002);  // portrait, for a worksheet
  file.SetPrintCopies(2);
  EXPECT_EQ(file.GetPrintCopies(), 2);
  EXPECT_EQ(file.GetPrintScale(), 100);
  EXPECT_EQ(file.GetPrintPaperSize(), 1);
  EXPECT_EQ(file.GetPrintXResolution(), 600);
  EXPECT_EQ(file.GetPrintYResolution(), 600);
  // The mask takes in 0x0004, the bit for printer data that are not valid, so the check also
  // proves that setting the copies cleared it.
  EXPECT_EQ(file.GetPrintOptions() & 0x0006, 0x0002);  // portrait, printer data valid

  // A chart sheet without printer data prints across the page.
  TXlsFile chart;
  chart.OpenFile(FromUtf8(RealFixture("xlsxwriter/chartsheet01.xlsx")), TFileFormats::Automatic);
  // The fixture may hold worksheets too, so each sheet is made active in turn and only chart
  // sheets are checked.
  for (int32_t sheet = 1; sheet <= chart.GetSheetCount(); ++sheet) {
    chart.SetActiveSheet(sheet);
    if (!chart.IsChartSheet()) continue;
    // Setting 0x0004 declares the printer data not valid, so the orientation comes from the kind
    // of sheet: landscape here, where the worksheet above reads as portrait.
    chart.SetPrintOptions(chart.GetPrintOptions() | 0x0004);
    EXPECT_TRUE(chart.GetPrintLandscape());
    EXPECT_EQ(chart.GetPrintOptions() & 0x0002, 0);
  }
}

// All the setters work on the same workbook. The first case is the one that is accepted, and its
// -5 must still be there after every refusal that follows.
TEST(XlsFilePageSetup, ValuesOutsideTheirRangesAreRefusedNamingTheProperty) {
  TXlsFile file;
  file.NewFile(1, 1);
  // The refused page starts, 40000 and -32769, lie outside a signed 16-bit value, while the other
  // Xls 31 cases lie outside an unsigned one: 65536 and 70000 are too large, -1 and -2 too small.
  // The arguments of KeepRowsTogether and AutoPageBreaks answer with Vxl 5 instead.
  const struct {
    const char* Name;
    std::function<void()> Set;
    std::string Error;
  } cases[] = {
      {"PageStart -5", [&] { file.SetPrintPageStart(-5); }, "none"},
      {"PageStart 40000", [&] { file.SetPrintPageStart(40000); }, "Xls 31"},
      {"PageStart -32769", [&] { file.SetPrintPageStart(-32769); }, "Xls 31"},
      {"PrintScale", [&] { file.SetPrintScale(65536); }, "Xls 31"},
      {"PrintCopies", [&] { file.SetPrintCopies(-1); }, "Xls 31"},
      {"PrintXResolution", [&] { file.SetPrintXResolution(70000); }, "Xls 31"},
      {"PrintNumberHorizontalPages", [&] { file.SetPrintNumberOfHorizontalPages(65536); }, "Xls 31"},
      {"PrintNumberVerticalPages", [&] { file.SetPrintNumberOfVerticalPages(-2); }, "Xls 31"},
      {"PrintOptions", [&] { file.SetPrintOptions(0x10000); }, "Xls 31"},
      {"Level", [&] { file.KeepRowsTogether(1, 3, -1, true); }, "Vxl 5"},
      {"PageScale", [&] { file.AutoPageBreaks(50, 49); }, "Vxl 5"},
      {"PercentOfUsedSheet", [&] { file.AutoPageBreaks(101, 100); }, "Vxl 5"},
  };
  for (const auto& c : cases) {
    std::string message;
    // The setter runs here for its message and again in EngineErrorOf for its code. Running it
    // twice does no harm, since a refusal changes nothing and -5 is simply set again.
    try {
      c.Set();
    } catch (const EVexiloException& e) {
      message = ToUtf8(e.Message());
    }
    EXPECT_EQ(EngineErrorOf(c.Set), c.Error) << c.Name;
    if (c.Error != "none") {
      // The name is cut at its first blank, as "PageStart 40000" holds the property and the value
      // tried. Without a blank, find gives npos and substr keeps the whole name.
      EXPECT_NE(message.find(std::string(c.Name).substr(0, std::string(c.Name).find(' '))), std::string::npos) << message;
    }
  }
  // A refused value changes nothing.
  EXPECT_EQ(file.GetPrintPageStart(), std::optional<int32_t>(-5));
  EXPECT_EQ(file.GetPrintScale(), 100);
  EXPECT_EQ(file.GetKeepRowsTogether(1), 0);
  // An empty optional takes the page start away, which is different from setting it to 0.
  file.SetPrintPageStart(std::nullopt);
  EXPECT_EQ(file.GetPrintPageStart(), std::nullopt);
}

// The six values are left, top, right, bottom, header and footer, in inches. Only the first four
// are given as negative here; the header and footer distances come back as set.
TEST(XlsFilePageSetup, MarginsNotSetReadTheirDefaults) {
  TXlsFile file;
  file.NewFile(1, 1);
  // A negative page margin is one not set.
  file.SetPrintMargins({-1, -1, -1, -1, 0.25, 0.75});
  EXPECT_EQ(file.GetPrintMargins(), (TXlsMargins{0.7480314960629921, 0.984251968503937, 0.7480314960629921,
                                                 0.984251968503937, 0.25, 0.75}));
  // Each margin falls back on its own: only the top is negative, so it alone reads its default of
  // about 0.98 while the other five keep their values.
  file.SetPrintMargins({1.25, -1, 0.5, 2, 0.25, 0.75});
  EXPECT_EQ(file.GetPrintMargins(), (TXlsMargins{1.25, 0.984251968503937, 0.5, 2, 0.25, 0.75}));
}

// One sheet with every print property set is saved in both formats. The .xlsx is read by openpyxl,
// the .xls by gnumeric, then by openpyxl through gnumeric's package, and last by the workbook
// object itself.
TEST(XlsFilePageSetup, PrintingSetOnASheetReadsBackInOpenpyxlFromBothFormats) {
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 1);
  file.SetCellValue(1, 1, TCellValue::CreateNumber(1), 0);
  // The sections are given in the order left, right, centre, and the getter must return the text
  // just so, not sorted or rebuilt.
  file.SetPageHeader(u"&LA&RB&CC");
  file.SetPageFooter(u"&CPage &P of &N");
  file.SetPrintGridLines(true);
  file.SetPrintHeadings(true);
  file.SetPrintHCentered(true);
  file.SetPrintVCentered(true);
  file.SetPrintLandscape(true);
  file.SetPrintPaperSize(9);
  file.SetPrintScale(85);
  file.SetPrintToFit(true);
  file.SetPrintNumberOfHorizontalPages(2);
  file.SetPrintNumberOfVerticalPages(3);
  file.SetPrintPageStart(4);
  file.SetPrintMargins({1, 1.5, 0.5, 0.75, 0.25, 0.35});
  // The same break goes in twice and must be kept once: the count below is 1 and the readers list
  // [10], not [10, 10].
  file.InsertHPageBreakEx(10, false);
  file.InsertHPageBreakEx(10, false);
  file.InsertVPageBreakEx(3, false);
  EXPECT_EQ(file.GetPageHeader(), u"&LA&RB&CC");
  EXPECT_TRUE(file.HasHPageBreak(10));
  EXPECT_FALSE(file.HasHPageBreak(11));
  EXPECT_EQ(file.GetHPageBreakCount(), 1);

  // In the setup line, 9 is the paper size, 85 the scale, 2 and 3 the pages across and down, and 4
  // the first page number, with True for its use.
  const std::string expected =
      "header A C B\n"
      "footer None Page &P of &N None\n"
      "options True True True True\n"
      "setup landscape 9 85 2 3 4 True\n"
      "fit True\n"
      "margins 1.0 1.5 0.5 0.75 0.25 0.35\n"
      "breaks [10] [3]\n";
  // openpyxl splits a header's sections only in the order left, centre, right.
  file.SetPageHeader(u"&LA&CC&RB");
  file.SaveFile(FromUtf8(folder.File("p.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(OpenpyxlPrinting(folder.File("p.xlsx")), expected);
  // The first order goes back in for the .xls, so the binary file and its reopening are tested
  // with sections out of their usual order.
  file.SetPageHeader(u"&LA&RB&CC");
  file.SaveFile(FromUtf8(folder.File("p.xls")), TFileFormats::Automatic);
  // With print to fit on, gnumeric's line shows the pages, 2x3, in place of a percentage. The
  // scale of 85 is therefore checked only in the converted package below.
  EXPECT_EQ(GnumericPrinting(folder.File("p.xls")),
            "header A | C | B\n"
            "footer  | Page &[PAGE] of &[PAGES] | \n"
            "options 1 1 1 1\n"
            "setup landscape iso_a4 size_fit 2x3\n"
            "margins 1.0 1.5 0.5 0.75 0.25 0.35\n"
            "breaks [10] [3]\n");
  // gnumeric's package of it, read by openpyxl.
  const std::string converted = folder.File("p.gnumeric.xlsx");
  // The steps after this read the converted file, so a failed conversion has to end the test here.
  // The quotes keep a path with blanks in one piece.
  ASSERT_EQ(std::system(("ssconvert '" + folder.File("p.xls") + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  // The package is compared in two cuts, header to footer and setup to margins, so its options and
  // breaks lines stay out; gnumeric's own format has already shown both.
  EXPECT_EQ(LinesBetween(OpenpyxlPrinting(converted), "header", "options"), "header A C B\nfooter None Page &P of &N None\n");
  EXPECT_EQ(LinesBetween(OpenpyxlPrinting(converted), "setup", "breaks"),
            "setup landscape 9 85 2 3 4 True\nfit True\nmargins 1.0 1.5 0.5 0.75 0.25 0.35\n");

  TXlsFile back;
  back.OpenFile(FromUtf8(folder.File("p.xls")), TFileFormats::Automatic);
  EXPECT_EQ(back.GetPageHeader(), u"&LA&RB&CC");
  EXPECT_EQ(back.GetPrintPageStart(), std::optional<int32_t>(4));
  EXPECT_TRUE(back.GetPrintLandscape());
  EXPECT_EQ(back.GetPrintMargins(), (TXlsMargins{1, 1.5, 0.5, 0.75, 0.25, 0.35}));
}

// The expected openpyxl text is taken from the fixture itself, so the saved .xlsx must match it on
// every line, including those the fixture leaves unset. The .xls is held against fixed gnumeric
// lines instead.
TEST(XlsFilePageSetup, FixturesReadAsOpenpyxlReadsThemAlsoAfterASave) {
  TTempFolder folder;
  const struct {
    const char* Name;
    std::string Gnumeric;
  } cases[] = {
      {"xlsxwriter/header01.xlsx", "options 0 0 0 0\nsetup portrait iso_a4 percentage 100\n"
                                   "margins 0.7086 0.7481 0.7086 0.7481 0.315 0.315\n"},
      {"xlsxwriter/print_options01.xlsx", "options 1 0 0 0\nsetup portrait iso_a4 percentage 100\n"
                                          "margins 0.7086 0.7481 0.7086 0.7481 0.315 0.315\n"},
  };
  for (const auto& c : cases) {
    const char* name = c.Name;
    const std::string fixture = RealFixture(name);
    TXlsFile file(true);
    file.OpenFile(FromUtf8(fixture), TFileFormats::Automatic);
    const std::string expected = OpenpyxlPrinting(fixture);
    file.SaveFile(FromUtf8(folder.File("f.xlsx")), TFileFormats::Automatic);
    EXPECT_EQ(OpenpyxlPrinting(folder.File("f.xlsx")), expected) << name;
    file.SaveFile(FromUtf8(folder.File("f.xls")), TFileFormats::Automatic);
    // gnumeric gives an empty header or footer its own default texts: the options, setup and margins.
    EXPECT_EQ(LinesBetween(GnumericPrinting(folder.File("f.xls")), "options", "breaks"), c.Gnumeric) << c.Name;
  }
  // The fixtures are opened once more to check the getters directly, since two saves that agree do
  // not show what the object itself reports.
  TXlsFile header;
  header.OpenFile(FromUtf8(RealFixture("xlsxwriter/header01.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(header.GetPageHeader(), u"&L&P");
  EXPECT_EQ(header.GetPrintPaperSize(), 9);
  EXPECT_EQ(header.GetPrintXResolution(), 200);
  TXlsFile options;
  options.OpenFile(FromUtf8(RealFixture("xlsxwriter/print_options01.xlsx")), TFileFormats::Automatic);
  EXPECT_TRUE(options.GetPrintGridLines());
  EXPECT_FALSE(options.GetPrintHeadings());
}

// A BIFF8 record holds at most 8224 bytes of data, so 9000 bytes cannot fit in one and must be
// split when written and joined when read.
TEST(XlsFilePageSetup, PrinterDriverDataTravelInTheBinaryFile) {
  TTempFolder folder;
  TXlsFile file(true);
  file.NewFile(1, 1);
  std::vector<uint8_t> data(9000);
  // The bytes repeat only every 256 places, so a lost or shifted piece would show: i = 20 gives
  // 260, stored as 4. The script below checks the same formula by position.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13);
  TPrinterDriverSettings settings;
  settings.SetData(data);
  file.SetPrinterDriverSettings(settings);
  EXPECT_EQ(file.GetPrinterDriverSettings().GetData(), data);
  file.SaveFile(FromUtf8(folder.File("d.xls")), TFileFormats::Automatic);
  // The PLS record and its CONTINUE, as a record scan of the workbook stream finds them.
  EXPECT_EQ(RunPython(folder.File("d.xls"),
                      kXlsRecordsImport +
                      "out = b''.join(r.body for r in xls.records(sys.argv[1]) if r.of == 0x4D)\n"
                      "print(len(out), all(out[i] == (i * 13) % 256 for i in range(len(out))))\n"
                      "print(xlrd.open_workbook(sys.argv[1]).nsheets)"),
            "9000 True\n1\n");
  TXlsFile back;
  back.OpenFile(FromUtf8(folder.File("d.xls")), TFileFormats::Automatic);
  EXPECT_EQ(back.GetPrinterDriverSettings().GetData(), data);
  // Setting empty settings is how the data are removed again.
  back.SetPrinterDriverSettings(TPrinterDriverSettings());
  EXPECT_TRUE(back.GetPrinterDriverSettings().IsEmpty());
}

// A level on a row ties it to the next one, so the last row of a group needs none. The final
// argument decides about levels already there: false keeps a higher one, true replaces it.
TEST(XlsFilePageSetup, KeepTogetherLevelsMarkEveryRowOfAGroupButTheLast) {
  TXlsFile file;
  file.NewFile(1, 1);
  EXPECT_FALSE(file.HasKeepRowsTogether());
  // Rows 2, 3 and 4 get level 2. The next call covers rows 4 and 5 with level 1: row 4 keeps its
  // 2, while row 5, the last of the first group and so far at 0, takes 1. Row 6 ends the second
  // group and stays at 0.
  file.KeepRowsTogether(2, 5, 2, false);
  file.KeepRowsTogether(4, 6, 1, false);  // a lower level leaves rows 4 and 5 at 2
  // Columns follow the same rule: of 3 and 4, only 3 is marked.
  file.KeepColsTogether(3, 4, 1, true);
  const struct {
    int32_t Row, Level;
  } rows[] = {{1, 0}, {2, 2}, {4, 2}, {5, 1}, {6, 0}};
  for (const auto& r : rows) EXPECT_EQ(file.GetKeepRowsTogether(r.Row), r.Level) << r.Row;
  EXPECT_TRUE(file.HasKeepRowsTogether());
  EXPECT_TRUE(file.HasKeepColsTogether());
  EXPECT_EQ(file.GetKeepColsTogether(3), 1);
  // Level 0 with replacement clears the rows it covers, which here takes in every marked row.
  file.KeepRowsTogether(1, 10, 0, true);
  EXPECT_FALSE(file.HasKeepRowsTogether());

  // The automatic page breaks check their arguments, then need a page layout none registers.
  bool platform = false;
  // Both arguments are in range, so the call gets past the checks that gave Vxl 5 earlier. Only
  // EPlatformError is caught: another exception fails the test, and no exception leaves the flag
  // false.
  try {
    file.AutoPageBreaks(50, 100);
  } catch (const EPlatformError& e) {
    platform = ToUtf8(e.Message()).find("render engine has not been initialized") != std::string::npos;
  }
  EXPECT_TRUE(platform);
}

// Rows 3..6 kept together mark rows 3, 4 and 5. Deleting whole rows below a marked row that are not
// all of its group makes that row the group's last: it loses its mark. A deleted block of some
// columns moves no row, and a save keeps the levels.
TEST(XlsFilePageSetup, DeletedRowsEndTheGroupAboveThem) {
  // Deleting rows 5-7 leaves marks on 3 and 4, but nothing of the group is left below row 4, so it
  // loses its mark: "0 1 0 0 0 0". Deleting 4-5 moves the old row 6 up to 4, where it still ends
  // the group, so row 3 keeps its mark. Deleting row 2 just shifts all three marks up by one.
  const struct {
    const char* what;
    int32_t top, bottom;
    TVxlInsertMode mode;
    const char* levels;  // rows 2..7
  } cases[] = {
      {"a row inside the group", 4, 4, TVxlInsertMode::WholeRowsDown, "0 1 1 0 0 0"},
      {"the two last marked rows", 4, 5, TVxlInsertMode::WholeRowsDown, "0 1 0 0 0 0"},
      {"the group's last row", 6, 6, TVxlInsertMode::WholeRowsDown, "0 1 1 0 0 0"},
      {"rows reaching past the group", 5, 7, TVxlInsertMode::WholeRowsDown, "0 1 0 0 0 0"},
      {"the row above the group", 2, 2, TVxlInsertMode::WholeRowsDown, "1 1 1 0 0 0"},
      {"a block of some columns", 4, 6, TVxlInsertMode::BlockDown, "0 1 1 1 0 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TXlsFile file(true);
    file.NewFile(1, 1);
    file.KeepRowsTogether(3, 6, 1, true);
    // The sheet's one cell lies below every deleted range, so its new row shows how far the
    // deletion moved the cells.
    file.SetCellValue(8, 1, TCellValue::CreateNumber(8), -1);
    // The range covers columns A:C in every case, and the mode decides whether whole rows go or
    // just that block. The block still pulls A8 up, but the levels belong to rows and stay.
    file.DeleteRange(TXlsCellRange::Create(c.top, 1, c.bottom, 3), c.mode);
    TTempFolder folder;
    file.SaveFile(FromUtf8(folder.File("kept.xls")), TFileFormats::Automatic);
    std::string levels;
    // The levels are read after the save, so this also shows that writing the file did not change
    // them.
    for (int32_t row = 2; row <= 7; ++row) levels += (row > 2 ? " " : "") + std::to_string(file.GetKeepRowsTogether(row));
    EXPECT_EQ(levels, c.levels);
    // The saved file has the cell below where the deletion moved it.
    EXPECT_EQ(RunPython(folder.File("kept.xls"), "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).nrows)"),
              std::to_string(8 - (c.bottom - c.top + 1)) + "\n");
  }
}

}  // namespace
}  // namespace Vexilo
