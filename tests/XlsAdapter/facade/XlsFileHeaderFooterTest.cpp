// Headers and footers through the workbook object: all texts and flags at once (read back by
// openpyxl), the split of a text into sections, a section as HTML, and the paper's dimensions from
// the paper code or the printer driver's settings.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/HtmlRichText.h"
#include "Core/drawing/ObjectRecords.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunPython;
using testing::TTempFolder;

TEST(XlsFileHeaderFooter, TextsSplitIntoTheirSections) {
  const struct {
    const char16_t* text;
    const char* left;
    const char* center;
    const char* right;
  } cases[] = {
      {u"", "", "", ""},
      {u"no codes", "", "no codes", ""},  // a text without codes is the centre
      {u"&LA&RB&CC", "A", "C", "B"},      // whatever the order of the sections
      {u"&R", "", "", ""},
      {u"&LA&LB&CC", "A&LB", "C", ""},  // only the first code of a kind starts its section
      {u"&Ca&&Rb", "", "a&&Rb", ""},    // an escaped ampersand starts no section
      {u"&&Lx", "", "&&Lx", ""},
      {u"&L&&&RB", "&&", "", "B"},
      {u"x&Ry", "", "x", "y"},  // the text before the first code is the centre's
  };
  for (const auto& c : cases) {
    std::u16string left = u"old", center = u"old", right = u"old";
    TXlsFile::SplitHeaderFooterText(c.text, left, center, right);
    EXPECT_EQ(ToUtf8(left) + "|" + ToUtf8(center) + "|" + ToUtf8(right),
              std::string(c.left) + "|" + c.center + "|" + c.right)
        << ToUtf8(c.text);
  }
}

TEST(XlsFileHeaderFooter, AllTextsAndFlagsAreSetAtOnce) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  THeaderAndFooter texts = file.GetPageHeaderAndFooter();
  texts.DefaultHeader = u"&LA&CB&RC";
  texts.DefaultFooter = u"&CPage &P";
  texts.EvenHeader = u"&Leven";
  texts.EvenFooter = u"&Reven foot";
  texts.FirstHeader = u"&Cfirst";
  texts.FirstFooter = u"&Lfirst foot";
  texts.DiffEvenPages = true;
  texts.DiffFirstPage = true;
  file.SetPageHeaderAndFooter(texts);
  EXPECT_EQ(file.GetPageHeaderAndFooter(), texts);
  TTempFolder folder;
  file.SaveFile(FromUtf8(folder.File("texts.xlsx")), TFileFormats::Automatic);
  EXPECT_EQ(RunPython(folder.File("texts.xlsx"), R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for name in ('oddHeader', 'oddFooter', 'evenHeader', 'evenFooter', 'firstHeader', 'firstFooter'):
    part = getattr(ws, name)
    print(name, part.left.text, part.center.text, part.right.text)
print(ws.HeaderFooter.differentOddEven, ws.HeaderFooter.differentFirst))"),
            "oddHeader A B C\noddFooter None Page &P None\nevenHeader even None None\n"
            "evenFooter None None even foot\nfirstHeader None first None\nfirstFooter first foot None None\n"
            "True True\n");
}

TEST(XlsFileHeaderFooter, ASectionBecomesHtmlWithItsFields) {
  InitializeEngine();
  TXlsFile closed;
  EXPECT_EQ(EngineErrorOf([&] { closed.GetHeaderFooterHtml(u"x", u"", u"", nullptr, THtmlVersion::Html4, u"", 1, 1); }),
            "Vxl 2");
  TXlsFile file;
  file.NewFile(1, 0);
  // Spaces stay as the section shows them: non-breaking.
  EXPECT_EQ(ToUtf8(file.GetHeaderFooterHtml(u"&A|&F|&Z|&G|&P of &N|&Bb", u"/tmp/book.xls", u"<img>", nullptr,
                                            THtmlVersion::Html4, u"Data", 7, 3)),
            "Data|book.xls|/tmp/book.xls|<img>|3&nbsp;of&nbsp;7|<span style = 'font-weight:bold;'>b</span>");
  EXPECT_EQ(ToUtf8(file.GetHeaderFooterHtml(u"a\nb", u"", u"", nullptr, THtmlVersion::XHtml, u"", 1, 1)), "a<br />b");
  EXPECT_EQ(file.GetHeaderFooterHtml(u"", u"f", u"", nullptr, THtmlVersion::Html4, u"s", 1, 1), u"");
  // The date is the day of the call.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string date = ToUtf8(file.GetHeaderFooterHtml(u"&D", u"", u"", nullptr, THtmlVersion::Html4, u"", 1, 1));
  EXPECT_NE(date.find(std::to_string(local.tm_year + 1900)), std::string::npos) << date;
}

// Printer driver data of a paper: the environment word, the fields given at byte 74, the paper code
// at 80, the length at 82 and the width at 84 (tenths of a millimetre).
std::vector<uint8_t> DriverData(uint16_t environment, uint32_t fields, uint16_t paper, uint16_t length, uint16_t width,
                                size_t size = 120) {
  std::vector<uint8_t> data(size, 0);
  const auto put16 = [&](size_t at, uint16_t value) {
    if (at + 1 >= data.size()) return;
    data[at] = uint8_t(value & 0xFF);
    data[at + 1] = uint8_t(value >> 8);
  };
  put16(0, environment);
  put16(74, uint16_t(fields & 0xFFFF));
  put16(76, uint16_t(fields >> 16));
  put16(80, paper);
  put16(82, length);
  put16(84, width);
  return data;
}

TEST(XlsFileHeaderFooter, ThePaperComesFromItsCodeElseFromTheDriversSettings) {
  InitializeEngine();
  const struct {
    int32_t code;
    std::vector<uint8_t> driver;
    const char* seen;  // name width height, in 1/100 inch rounded to two places
  } cases[] = {
      {9, {}, "A4 826.77 1169.29"},
      {1, DriverData(0, 2, 9, 0, 0), "Letter 850.00 1100.00"},  // the code wins
      {0, {}, " 0.00 0.00"},                                     // no paper at all
      {0, DriverData(0, 2, 9, 0, 0), "A4 826.77 1169.29"},
      {0, DriverData(0, 2, 999, 0, 0), " 0.00 0.00"},  // a code without a paper
      {0, DriverData(0, 2 | 4 | 8, 999, 3000, 2000), "Custom 787.40 1181.10"},
      {0, DriverData(0, 2 | 8, 9, 0, 2000), "Custom 787.40 1169.29"},  // the code's length, a width of its own
      {0, DriverData(0, 8, 0, 0, 2000), " 0.00 0.00"},                 // a width without a length
      {0, DriverData(1, 2, 9, 0, 0), " 0.00 0.00"},                    // not a Windows driver
      {0, DriverData(0, 2, 9, 0, 0, 86), " 0.00 0.00"},                // too short
  };
  for (const auto& c : cases) {
    TXlsFile file;
    file.NewFile(1, 0);
    file.SetPrintPaperSize(c.code);
    TPrinterDriverSettings settings;
    settings.SetData(c.driver);
    file.SetPrinterDriverSettings(settings);
    const TPaperDimensions paper = file.GetPrintPaperDimensions();
    char seen[80];
    std::snprintf(seen, sizeof seen, "%s %.2f %.2f", ToUtf8(paper.PaperName).c_str(), paper.Width, paper.Height);
    EXPECT_EQ(std::string(seen), c.seen) << c.code << " " << c.driver.size();
  }
}

}  // namespace
}  // namespace Vexilo
