// Page setup and hyperlinks through the older reading component: real files read as python3-openpyxl
// reads them, values set through the component saved and read back by openpyxl (and a .xls's
// hyperlinks by python3-xlrd), and the conversions of the older records.
#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <vector>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/ObjectRecords.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/OlderApiTestSupport.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

using namespace Vexilo;
using Vexilo::testing::PlatformMessage;
using Vexilo::testing::PythonOver;
using Vexilo::testing::Range;
using Vexilo::testing::RealFixture;

namespace {

using OlderPageSetupTest = Vexilo::testing::TOlderComponentTest;

// "B2:C3", or "B2" for one cell, as openpyxl writes a reference.
std::string RangeText(const UVxlMessages::TXlsCellRange& range) {
  // Row first, as in the component's calls, while the text has the column first: (2, 3) gives
  // "C2".
  const auto cell = [](int32_t row, int32_t col) {
    return ToUtf8(UVxlMessages::EncodeColumnLetters(col)) + std::to_string(row);
  };
  const std::string first = cell(range.Top, range.Left);
  // Collapses only if rows and columns both agree; B2:B3 keeps its two corners.
  return range.Top == range.Bottom && range.Left == range.Right ? first : first + ":" + cell(range.Bottom, range.Right);
}

// The shortest text that reads back as the same double, as python prints a float.
std::string Shortest(long double value) {
  // The shortest form of a double needs at most 24 characters, so 32 leave room and the error code
  // need not be looked at.
  char text[32];
  // Narrowing to double comes first: the shortest digits of a wider long double holding 0.7 would
  // be a long tail such as 0.6999..., not 0.7. to_chars writes no terminator, so the string is cut
  // at the returned end.
  const auto end = std::to_chars(text, text + sizeof text, double(value)).ptr;
  std::string result(text, end);
  // A whole number comes out bare, and python prints it with a fraction: 1 becomes 1.0. A text
  // with an exponent is left alone.
  if (result.find_first_of(".e") == std::string::npos) result += ".0";
  return result;
}

}  // namespace

// Each case pairs a python script with a lambda that must produce the same text from the
// component, including python's spacing and quoting.
TEST_F(OlderPageSetupTest, RealFilesGiveWhatOpenpyxlReads) {
  const struct {
    const char* file;
    const char* script;  // prints what openpyxl reads, as the lambda below prints ours
    std::function<std::string(TVexiloImport&)> ours;
  } cases[] = {
      {"xlsxwriter/header01.xlsx", "print(openpyxl.load_workbook(sys.argv[1]).active.HeaderFooter.oddHeader)",
       [](TVexiloImport& c) { return ToUtf8(c.PageHeader()); }},
      {"xlsxwriter/print_options01.xlsx",
       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
       "print(bool(ws.print_options.gridLines), ws.page_setup.paperSize)",
       [](TVexiloImport& c) {
         // print puts one space between its arguments, and a python bool prints as a capitalised
         // word.
         return std::string(c.PrintGridLines() ? "True " : "False ") + std::to_string(c.PrintPaperSize());
       }},
      {"xlsxwriter/header01.xlsx",
       "m = openpyxl.load_workbook(sys.argv[1]).active.page_margins\n"
       "print(m.left, m.top, m.right, m.bottom, m.header, m.footer)",
       [](TVexiloImport& c) {
         // The order left, top, right, bottom, header, footer must be that of the script, since
         // the numbers carry no labels.
         const UVxlMessages::TXlsMargins m = c.PrintMargins();
         return Shortest(m.Left) + " " + Shortest(m.Top) + " " + Shortest(m.Right) + " " + Shortest(m.Bottom) + " " +
                Shortest(m.Header) + " " + Shortest(m.Footer);
       }},
      {"xlsxwriter/hyperlink01.xlsx",
       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
       "print(*[(c.hyperlink.ref, c.hyperlink.target) for r in ws.iter_rows() for c in r if c.hyperlink])",
       [](TVexiloImport& c) {
         std::string links;
         // Links count from 1. Each is written as python shows a tuple of two strings, with a
         // space between tuples. The script walks the cells row by row, so several links would
         // match only if the component lists them in that order.
         for (int32_t i = 1; i <= c.HyperLinkCount(); ++i)
           links += (i > 1 ? " ('" : "('") + RangeText(c.GetHyperLinkCellRange(i)) + "', '" +
                    ToUtf8(c.GetHyperLink(i).Text) + "')";
         return links;
       }},
  };
  for (const auto& c : cases) {
    const std::string path = RealFixture(c.file);
    import_.OpenFile(FromUtf8(path));
    std::string ours = c.ours(import_);
    // print ends its output with a newline, so one is added unless the text already has it. An
    // empty text stays empty and therefore fails, because even an empty print gives a newline.
    if (!ours.empty() && ours.back() != '\n') ours += "\n";
    EXPECT_EQ(ours, PythonOver(path, c.script)) << c.file << "\n" << c.script;
  }
}

// Checks every setting twice: through the component right after setting, which covers the
// conversions, and through openpyxl after saving, which covers the written file.
TEST_F(OlderPageSetupTest, PageSetupSetThroughTheComponentReachesTheSavedFile) {
  // Must come before NewFile, while no workbook is open.
  EXPECT_EQ(PlatformMessage([&] { import_.PageHeader(); }), u"There is no open file");
  import_.NewFile(1);
  // &L and &R start the left and right sections; the centre is left out on purpose to see that it
  // comes back empty.
  import_.SetPageHeader(u"&LA&RB");
  import_.SetPageFooter(u"&Cfoot");
  UVxlMessages::TXlsMargins margins;
  // All six values differ, so swapped sides would show, and all are exact binary fractions, so
  // they come back digit for digit.
  margins.Left = 0.5;
  margins.Top = 1;
  margins.Right = 0.625;
  margins.Bottom = 1.25;
  margins.Header = 0.25;
  margins.Footer = 0.375;
  import_.SetPrintMargins(margins);
  import_.SetPrintGridLines(true);
  import_.SetPrintHCentered(true);
  import_.SetPrintVCentered(true);
  import_.SetPrintToFit(true);
  // Horizontal pages are the file's fitToWidth and vertical pages its fitToHeight; 2 and 3 differ
  // so that an exchange would be noticed.
  import_.SetPrintNumberOfHorizontalPages(2);
  import_.SetPrintNumberOfVerticalPages(3);
  // The scale is kept beside the fit-to-page setting; both are expected in the saved file.
  import_.SetPrintScale(80);
  import_.SetPrintPaperSize(9);
  import_.SetPrintCopies(2);
  import_.SetPrintXResolution(300);
  import_.SetPrintYResolution(300);

  std::u16string left, center, right;
  // Splits "&LA&RB" into A, an empty centre and B. The marks themselves are not part of the
  // sections.
  TVexiloImport::FillPageHeaderFooter(import_.PageHeader(), left, center, right);
  EXPECT_EQ(left + u"|" + center + u"|" + right, u"A||B");
  EXPECT_EQ(import_.PageFooter(), u"&Cfoot");
  const UVxlMessages::TXlsMargins read = import_.PrintMargins();
  EXPECT_EQ(Shortest(read.Left) + " " + Shortest(read.Top) + " " + Shortest(read.Right) + " " +
                Shortest(read.Bottom) + " " + Shortest(read.Header) + " " + Shortest(read.Footer),
            "0.5 1.0 0.625 1.25 0.25 0.375");
  EXPECT_TRUE(import_.PrintGridLines() && import_.PrintHCentered() && import_.PrintVCentered() &&
              import_.PrintToFit());
  EXPECT_EQ(import_.PrintNumberOfHorizontalPages(), 2);
  EXPECT_EQ(import_.PrintNumberOfVerticalPages(), 3);
  EXPECT_EQ(import_.PrintScale(), 80);
  EXPECT_EQ(import_.PrintPaperSize(), 9);
  EXPECT_EQ(import_.PrintCopies(), 2);
  EXPECT_EQ(import_.PrintXResolution(), 300);
  EXPECT_EQ(import_.PrintYResolution(), 300);

  // SaveXlsx selects the format and returns the path, so the script reads a finished file. The
  // empty centre of the header appears as None in openpyxl.
  EXPECT_EQ(PythonOver(SaveXlsx("setup.xlsx"), R"(ws = openpyxl.load_workbook(sys.argv[1]).active
h, f, o, p, m = ws.oddHeader, ws.oddFooter, ws.print_options, ws.page_setup, ws.page_margins
print(h.left.text, h.center.text, h.right.text, f.center.text)
print(o.gridLines, o.horizontalCentered, o.verticalCentered, ws.sheet_properties.pageSetUpPr.fitToPage)
print(p.fitToWidth, p.fitToHeight, p.scale, p.paperSize, p.copies, p.horizontalDpi, p.verticalDpi)
print(m.left, m.top, m.right, m.bottom, m.header, m.footer))"),
            "A None B foot\n"
            "True True True True\n"
            "2 3 80 9 2 300 300\n"
            "0.5 1.0 0.625 1.25 0.25 0.375\n");
}

TEST_F(OlderPageSetupTest, PrintOptionsOfTheOlderInterfaceAreTheLowByteAndKeepTheRest) {
  import_.NewFile(1);
  import_.SetPrintCopies(1);  // printer data present: the option word is stored as set
  Engine().SetPrintOptions(0x0802);  // errors printed as #N/A (bits 10-11), portrait
  // 0x0802 & 0xFF is 0x02: the error setting in the high byte is not visible to callers of the
  // older interface.
  EXPECT_EQ(import_.PrintOptions(), 0x02);
  import_.SetPrintOptions(0x03);  // left to right, portrait
  // The high byte 0x08 stays and the low byte becomes 0x03. Storing the older value as the whole
  // word would give 0x0003 and lose how errors are printed.
  EXPECT_EQ(Engine().GetPrintOptions(), 0x0803);
}

TEST_F(OlderPageSetupTest, PrinterDriverDataHoldsTheOperatingEnvironmentInItsFirstTwoBytes) {
  import_.NewFile(1);
  // The environment is stored low byte first, so 0x34, 0x12 reads as 0x1234 and the data begins at
  // the third byte. Two bytes alone give 0, not 0x1234, and no data.
  const struct {
    std::vector<uint8_t> engine;
    uint16_t environment;
    std::vector<uint8_t> data;
  } cases[] = {
      {{}, 0, {}},
      {{0x34, 0x12}, 0, {}},  // fewer than 3 bytes: no environment
      {{0x34, 0x12, 5}, 0x1234, {5}},
      {{1, 0, 5, 6, 7}, 1, {5, 6, 7}},
  };
  for (const auto& c : cases) {
    TPrinterDriverSettings settings;
    settings.SetData(c.engine);
    // Set on the engine directly, so the bytes reach the component unconverted and only its
    // reading side is tested.
    Engine().SetPrinterDriverSettings(settings);
    const UVxlMessages::TPrinterDriverSettings older = import_.PrinterDriverSettings();
    // The cases have 0, 2, 3 and 5 bytes, so the printed size identifies the one that failed.
    EXPECT_EQ(older.OperatingEnviroment, c.environment) << c.engine.size();
    EXPECT_EQ(older.Data, c.data) << c.engine.size();
  }
  UVxlMessages::TPrinterDriverSettings older;
  older.OperatingEnviroment = 0x1234;
  older.Data = {7, 8};
  import_.SetPrinterDriverSettings(older);
  // The way back: the environment is put in front, low byte first, followed by the data unchanged.
  EXPECT_EQ(Engine().GetPrinterDriverSettings().GetData(), (std::vector<uint8_t>{0x34, 0x12, 7, 8}));
}

TEST_F(OlderPageSetupTest, HyperlinksAddedThroughTheComponentReachBothFormats) {
  import_.NewFile(1);
  // The link type is left at its default, which the table below expects to be a URL.
  UVxlMessages::THyperLink site;
  site.Description = u"site";
  site.Text = u"https://example.com/";
  site.Hint = u"tip";
  UVxlMessages::THyperLink place;
  // A place in the same workbook is held in TextMark; Text stays empty.
  place.LinkType = UVxlMessages::THyperLinkType::hl_CurrentWorkbook;
  place.TextMark = u"Sheet1!A1";
  UVxlMessages::THyperLink unknownKind;
  unknownKind.LinkType = UVxlMessages::THyperLinkType(7);
  unknownKind.Text = u"https://example.org/";
  import_.AddHyperLink(Range(2, 2, 3, 3), site);
  import_.AddHyperLink(Range(5, 5, 5, 5), place);
  import_.AddHyperLink(Range(9, 1, 9, 1), unknownKind);
  // ASSERT ends the test here on a wrong count, since the calls below use the indexes 1 to 3.
  ASSERT_EQ(import_.HyperLinkCount(), 3);
  EXPECT_EQ(import_.GetHyperLink(3).LinkType, UVxlMessages::THyperLinkType::hl_URL);  // an unknown kind is a URL
  // Removing the last link leaves the indexes 1 and 2 as they were for the steps that follow.
  import_.DeleteHyperLink(3);
  // Moves the second link from E5 to D4 and leaves its target alone.
  import_.SetHyperLinkCellRange(2, Range(4, 4, 4, 4));
  site.Description = u"the site";
  // Replaces the content of link 1 but not its range, which is still B2:C3 in the table below.
  import_.SetHyperLink(1, site);

  // The expected state after the deletion, the move and the replacement; fields that were not set
  // must come back as empty texts, not as leftovers of another link.
  const struct {
    int32_t index;
    const char* range;
    UVxlMessages::THyperLinkType kind;
    const char16_t *description, *mark, *text, *hint;
  } links[] = {
      {1, "B2:C3", UVxlMessages::THyperLinkType::hl_URL, u"the site", u"", u"https://example.com/", u"tip"},
      {2, "D4", UVxlMessages::THyperLinkType::hl_CurrentWorkbook, u"", u"Sheet1!A1", u"", u""},
  };
  for (const auto& l : links) {
    const UVxlMessages::THyperLink link = import_.GetHyperLink(l.index);
    EXPECT_EQ(RangeText(import_.GetHyperLinkCellRange(l.index)), l.range);
    EXPECT_EQ(link.LinkType, l.kind) << l.index;
    EXPECT_EQ(link.Description, l.description) << l.index;
    EXPECT_EQ(link.TextMark, l.mark) << l.index;
    EXPECT_EQ(link.Text, l.text) << l.index;
    EXPECT_EQ(link.Hint, l.hint) << l.index;
  }

  // openpyxl hands a link over a block to each of its cells.
  EXPECT_EQ(PythonOver(SaveXlsx("links.xlsx"), R"(ws = openpyxl.load_workbook(sys.argv[1]).active
for l in sorted([c.hyperlink for r in ws.iter_rows() for c in r if c.hyperlink], key=lambda l: l.ref):
    print(l.ref, l.target, l.location, l.display, l.tooltip))"),
            "B2 https://example.com/ None the site tip\n"
            "B3 https://example.com/ None the site tip\n"
            "C2 https://example.com/ None the site tip\n"
            "C3 https://example.com/ None the site tip\n"
            "D4 None Sheet1!A1 None None\n");

  // SaveXlsx left the adapter set to .xlsx, so the format must be chosen again before the same
  // workbook is saved as .xls.
  adapter_.SetSaveFormat(1u << uint8_t(TExcelXSaveFormat::snxXLS));
  const std::string xls = temp_.File("links.xls");
  import_.Save(FromUtf8(xls));
  // PythonOver does not import xlrd, so the script does. Here the block remains one link, with
  // first and last row and then first and last column counted from 0: B2:C3 is 1 2 1 2 and D4 is 3
  // 3 3 3.
  EXPECT_EQ(PythonOver(xls, R"(import xlrd
for h in xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).hyperlink_list:
    print(h.frowx, h.lrowx, h.fcolx, h.lcolx, h.type, h.url_or_path, h.textmark, h.desc, h.quicktip))"),
            "1 2 1 2 url https://example.com/ None the site tip\n"
            "3 3 3 3 workbook None Sheet1!A1 None None\n");
}
