// Autofit of rows and columns through the workbook object. Widths are checked against the advance
// widths python3-pil measures in the same font file (Carlito, metric-compatible with Calibri), so
// the measuring itself is tested against an independent reader of the font.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/UniformSheet.h"
#include "Core/graphics/FontRenderEngine.h"
#include "Core/graphics/GraphicsFactory.h"
#include "Core/graphics/RowColScaling.h"
#include "Core/graphics/RenderEngine.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

// Calibri 11 workbooks: the "0" is 7 pixels, so 256 width units are 7 pixels; measured points
// become width units by 256 / 7 x 96 / 72 (the grid's own scale: a fitted column shows its whole
// text on screen) and twips by 14.83 x 100 / 72.
constexpr double kWidthScale = 256.0 / 7 * 96 / 72;
constexpr double kHeightScale = 14.83 * 100 / 72;
constexpr double kMargin = 0.72;  // the default cell margin of 1/100 inch, in points
constexpr double kPixelsPerWidthUnit = 7.0 / 256;

std::string JsonString(const std::u16string& text) {
  std::string out = "\"";
  for (char c : ToUtf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out + "\"";
}

// What python3-pil answers about texts in Carlito 11: one line per text.
std::vector<double> AskPil(const TTempFolder& folder, const std::vector<std::u16string>& texts,
                           const std::string& script) {
  const std::string input = folder.File("texts.json");
  std::ofstream file(input);
  file << "[";
  for (size_t i = 0; i < texts.size(); ++i) file << (i ? "," : "") << JsonString(texts[i]);
  file << "]";
  file.close();
  const std::string output = RunPython(input, R"(import json
from PIL import ImageFont
face = ImageFont.truetype('/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf', 2048,
                          layout_engine=ImageFont.Layout.BASIC)
def points(text):
    return face.getlength(text) / 2048 * 11
texts = json.load(open(sys.argv[1], encoding='utf-8'))
)" + script);
  std::vector<double> values;
  std::istringstream lines(output);
  for (double value; lines >> value;) values.push_back(value);
  EXPECT_EQ(values.size(), texts.size()) << output;
  return values;
}

// The advance width of each text in points.
std::vector<double> PilWidths(const TTempFolder& folder, const std::vector<std::u16string>& texts) {
  return AskPil(folder, texts, "for t in texts: print(points(t))");
}

// How many lines each text takes when broken after the last word that fits the width (points).
std::vector<double> PilLineCounts(const TTempFolder& folder, const std::vector<std::u16string>& texts,
                                  double available) {
  return AskPil(folder, texts, "available = " + std::to_string(available) + R"(
for t in texts:
    lines, line = 1, ''
    for word in t.split(' '):
        candidate = word if not line else line + ' ' + word
        if line and points(candidate) > available:
            lines, line = lines + 1, word
        else:
            line = candidate
    print(lines))");
}

int32_t NeededWidth(double textPoints) { return int32_t(std::ceil((4 * kMargin + textPoints) * kWidthScale)); }
int32_t NeededHeight(double textPoints) { return int32_t(std::ceil((2 * kMargin + textPoints) * kHeightScale)); }

class XlsFileAutofit : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeEngine();
    book.NewFile(1, 3);
    ASSERT_EQ(ToUtf8(book.GetDefaultFont().Name), "Calibri");
  }

  // Format 0 with its changes.
  template <typename TChange>
  int32_t Format(TChange change) {
    TVxlFormat format = book.GetFormat(0);
    change(format);
    return book.AddFormat(format);
  }
  int32_t Wrapped() {
    return Format([](TVxlFormat& f) { f.WrapText = true; });
  }
  void Put(int32_t row, int32_t col, std::u16string text, int32_t xf = 0) {
    book.SetCellValue(row, col, TCellValue::FromString(std::move(text)), xf);
  }

  TXlsFile book{true};
  TTempFolder folder;
};

TEST_F(XlsFileAutofit, ColumnsWidenToTheMeasuredWidthOfTheirLongestText) {
  const std::vector<std::u16string> texts = {
      u"Tabrovik",
      u"A rather long line of text in Calibri eleven",
      u"Quarterly revenue by region and product line, fiscal year 2026 (audited)",
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    Put(1, int32_t(i) + 1, u"short");
    Put(int32_t(i) + 2, int32_t(i) + 1, texts[i]);
  }
  const std::vector<double> points = PilWidths(folder, texts);
  ASSERT_EQ(points.size(), texts.size());
  book.AutofitColsBasic(1, int32_t(texts.size()), false, 1);
  for (size_t i = 0; i < texts.size(); ++i) {
    const int32_t width = book.GetColWidth(int32_t(i) + 1);
    EXPECT_NEAR(width * kPixelsPerWidthUnit, NeededWidth(points[i]) * kPixelsPerWidthUnit, 1.5)
        << ToUtf8(texts[i]) << ": " << width << " units for " << points[i] << " points";
    // The grid shows the column at 7 pixels per 256 units: the whole text must fit on screen.
    EXPECT_GE(width * kPixelsPerWidthUnit, points[i] * 96 / 72) << ToUtf8(texts[i]) << " is cut off";
  }
  EXPECT_GT(book.GetColWidth(3), 4 * book.GetDefaultColWidth()) << "the long text widened its column";
  EXPECT_EQ(book.GetColWidth(4), book.GetDefaultColWidth()) << "a column without cells is left alone";
}

// Cells show their formatted values: a number is measured as the text it shows, not as stored.
TEST_F(XlsFileAutofit, ColumnsFitTheDisplayedTextAndCanLeaveTextsOut) {
  const int32_t money = Format([](TVxlFormat& f) { f.Format = u"#,##0.00 \"EUR\""; });
  book.SetCellValue(1, 1, TCellValue::FromDouble(1234567.5), money);
  Put(2, 1, u"x");
  Put(1, 2, u"a text that is much wider than any number");
  book.SetCellValue(2, 2, TCellValue::FromDouble(7), 0);
  const std::vector<double> points = PilWidths(folder, {u"1,234,567.50 EUR", u"7"});
  ASSERT_EQ(points.size(), 2u);
  book.AutofitColsBasic(1, 1, false, 1);
  book.AutofitColsBasic(2, 2, true, 1);
  EXPECT_NEAR(book.GetColWidth(1) * kPixelsPerWidthUnit, NeededWidth(points[0]) * kPixelsPerWidthUnit, 1.5);
  EXPECT_NEAR(book.GetColWidth(2) * kPixelsPerWidthUnit, NeededWidth(points[1]) * kPixelsPerWidthUnit, 1.5)
      << "with texts left out only the number counts";
}

TEST_F(XlsFileAutofit, AWrappedCellGrowsItsRowByTheLinesItBreaksInto) {
  const int32_t wrapped = Wrapped();
  book.SetColWidth(1, 5120);  // 140 pixels
  const std::u16string paragraph =
      u"Autofit breaks a wrapped text after the last word that fits the column and adds one line height for "
      u"every line it needs";
  Put(1, 1, u"one", wrapped);
  Put(2, 1, u"one\ntwo\nthree\nfour", wrapped);
  Put(3, 1, paragraph, wrapped);
  Put(4, 1, paragraph);  // not wrapped: one line however long
  Put(5, 1, u"x");
  const double available = 5120 / kWidthScale - 2 * kMargin;
  const std::vector<double> lines = PilLineCounts(folder, {paragraph}, available);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_GE(lines[0], 4) << "the paragraph must wrap to several lines";

  book.AutofitRowsBasic(1, 5, false, true, 1);
  const int32_t oneLine = book.GetRowHeight(1);
  const double lineStep = (book.GetRowHeight(2) - oneLine) / 3.0;
  EXPECT_GT(lineStep, 13 * 20 * 0.95) << "a Calibri 11 line is a little over 13 points";
  EXPECT_NEAR(book.GetRowHeight(3), oneLine + (lines[0] - 1) * lineStep, 2) << lines[0] << " lines";
  EXPECT_EQ(book.GetRowHeight(4), book.GetRowHeight(5)) << "an unwrapped text keeps the font's row height";
  EXPECT_LT(book.GetRowHeight(5), book.GetRowHeight(1));
}

TEST_F(XlsFileAutofit, TallerFontsGrowTheirRows) {
  const int32_t sizes[] = {220, 320, 520};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t xf = Format([&](TVxlFormat& f) { f.Font.Size20 = sizes[i]; });
    Put(i + 1, 1, u"Tall", xf);
  }
  book.SetRowHeight(5, 200);
  book.AutofitRowsBasic(1, 5, false, true, 1);
  EXPECT_LT(book.GetRowHeight(1), book.GetRowHeight(2));
  EXPECT_LT(book.GetRowHeight(2), book.GetRowHeight(3));
  // The row grows with the font's size: 26 points against 11.
  EXPECT_NEAR(double(book.GetRowHeight(3)) / book.GetRowHeight(1), 26.0 / 11, 0.15);
  EXPECT_EQ(book.GetRowHeight(5), 200) << "a row with a height set by hand is left alone";
}

TEST_F(XlsFileAutofit, RowsWithAHeightSetByHandAreFittedOnlyWhenAsked) {
  const std::u16string text = u"one\ntwo\nthree\nfour";
  Put(1, 1, text, Wrapped());
  Put(2, 1, text, Wrapped());
  book.SetRowHeight(1, 600);
  struct TCase {
    bool includeManual;
    bool keepAutomatic;
    bool manualRowFitted;
    bool manualAfter;
    bool automaticAfter;
  } cases[] = {
      {false, true, false, true, true},
      {true, true, true, true, true},
      {true, false, true, true, false},
      {false, false, false, true, false},
  };
  for (const TCase& c : cases) {
    book.SetRowHeight(1, 600);
    book.SetAutoRowHeight(2, true);
    book.AutofitRowsBasic(1, 2, c.includeManual, c.keepAutomatic, 1);
    const std::string what = std::to_string(c.includeManual) + "/" + std::to_string(c.keepAutomatic);
    EXPECT_GT(book.GetRowHeight(2), 1000) << what;
    EXPECT_EQ(book.GetRowHeight(1) == book.GetRowHeight(2), c.manualRowFitted) << what;
    EXPECT_EQ(book.GetRowHeight(1) == 600, !c.manualRowFitted) << what;
    EXPECT_EQ(!book.GetAutoRowHeight(1), c.manualAfter) << what;
    EXPECT_EQ(book.GetAutoRowHeight(2), c.automaticAfter) << what;
  }
}

// A merged block's text needs room across its rows or columns: no single one is fitted to it,
// unless a merged mode names the rows that receive what the block misses.
TEST_F(XlsFileAutofit, MergedCellsAskNothingOfTheirOwnRowOrColumn) {
  Put(1, 1, u"A long title over three merged columns of the sheet");
  book.MergeCells(1, 1, 1, 3);
  const int32_t columnBefore = book.GetColWidth(1);
  book.AutofitColsBasic(1, 3, false, 1);
  EXPECT_EQ(book.GetColWidth(1), columnBefore);
  EXPECT_EQ(book.GetColWidth(3), columnBefore);

  const std::u16string text = u"one\ntwo\nthree\nfour\nfive";
  Put(3, 1, text, Wrapped());
  book.MergeCells(3, 1, 4, 1);
  Put(6, 1, text, Wrapped());  // the same text unmerged: what the block needs
  const int32_t rowBefore = book.GetRowHeight(4);
  book.AutofitRowsBasic(1, 6, false, true, 1);
  const int32_t need = book.GetRowHeight(6);
  const int32_t first = book.GetRowHeight(3);
  EXPECT_EQ(book.GetRowHeight(4), rowBefore);
  EXPECT_LT(first + rowBefore, need) << "the block's rows were left short";

  struct TCase {
    int32_t mode;
    bool firstGrows;
    bool lastGrows;
  } cases[] = {{1, false, true}, {2, true, false}, {6, true, false}, {7, false, true}, {11, true, true}};
  for (const TCase& c : cases) {
    book.SetRowHeight(3, first);
    book.SetRowHeight(4, rowBefore);
    book.AutofitRowsWithOptions(3, 4, true, true, 1, 0, 0, 0, c.mode);
    EXPECT_EQ(book.GetRowHeight(3) + book.GetRowHeight(4), need) << "mode " << c.mode;
    EXPECT_EQ(book.GetRowHeight(3) > first, c.firstGrows) << "mode " << c.mode;
    EXPECT_EQ(book.GetRowHeight(4) > rowBefore, c.lastGrows) << "mode " << c.mode;
  }
  EXPECT_EQ(EngineErrorOf([&] { book.AutofitRowsWithOptions(3, 4, true, true, 1, 0, 0, 0, 12); }), "Vxl 0");
}

// A hidden row is fitted and stays hidden; in a merged block it counts nothing toward the block's
// need, so the visible rows receive all of it. A cell in a hidden column asks nothing of its row.
TEST_F(XlsFileAutofit, HiddenRowsAndColumns) {
  const std::u16string text = u"one\ntwo\nthree\nfour\nfive";
  Put(1, 1, text, Wrapped());
  Put(2, 1, text, Wrapped());
  book.SetRowHidden(1, true);
  Put(4, 1, text, Wrapped());
  book.MergeCells(4, 1, 6, 1);
  book.SetRowHidden(5, true);
  book.AutofitRowsWithOptions(1, 6, false, true, 1, 0, 0, 0, 1);
  const int32_t need = book.GetRowHeight(2);
  EXPECT_TRUE(book.GetRowHidden(1));
  EXPECT_EQ(book.GetRowHeight(1), need);
  EXPECT_EQ(book.GetRowHeightOnSheet(1, 1, true), 0);
  EXPECT_TRUE(book.GetRowHidden(5));
  EXPECT_EQ(book.GetRowHeight(4) + book.GetRowHeight(6), need) << "the hidden row 5 counts nothing";

  // A wrapped text in a hidden column shows nothing: it needs no more than its font's height
  // (measured in a column of no width, every character would take a line of its own).
  book.SetColHidden(2, true);
  Put(8, 2, text, Wrapped());
  Put(9, 1, u"x");
  book.AutofitRowsBasic(8, 9, false, true, 1);
  EXPECT_EQ(book.GetRowHeight(8), book.GetRowHeight(9));

  // The same for a text turned a quarter turn in a hidden row: it asks nothing of its column.
  Put(11, 3, u"a turned text in a hidden row", Format([](TVxlFormat& f) { f.Rotation = 90; }));
  book.SetRowHidden(11, true);
  const int32_t column = book.GetColWidth(3);
  book.AutofitColsBasic(3, 3, false, 1);
  EXPECT_EQ(book.GetColWidth(3), column);
}

TEST_F(XlsFileAutofit, TheWorkbookSizeCorrectionsScaleWhatIsMeasured) {
  // The same wrapped text fitted at correction 1 (row 1, column 1) and 1.5 (row 2, column 2): the
  // fitted column and the row measured from its lines grow with the factor.
  const int32_t tall = Format([](TVxlFormat& f) {
    f.Font.Size20 = 520;
    f.WrapText = true;
  });
  Put(1, 1, u"A fairly long text to measure", tall);
  Put(2, 2, u"A fairly long text to measure", tall);
  book.AutofitColsBasic(1, 1, false, 1);
  book.AutofitRowsBasic(1, 1, false, true, 1);
  book.SetColWidthCorrection(1.5);
  book.SetRowHeightCorrection(1.5);
  book.AutofitColsBasic(2, 2, false, 1);
  book.AutofitRowsBasic(2, 2, false, true, 1);
  EXPECT_NEAR(double(book.GetColWidth(2)) / book.GetColWidth(1), 1.5, 0.05);
  EXPECT_NEAR(double(book.GetRowHeight(2)) / book.GetRowHeight(1), 1.5, 0.05);
}

TEST_F(XlsFileAutofit, AdjustmentsApplyToTheMeasuredSize) {
  const std::u16string text = u"Tabrovik autofit";
  Put(1, 1, text);
  Put(1, 2, text);
  book.AutofitColsBasic(1, 1, false, 1);
  const int32_t measured = book.GetColWidth(1);
  ASSERT_GT(measured, 3000);
  struct TCase {
    double factor;
    int32_t added;
    int32_t minimum;
    int32_t maximum;
    int32_t current;
    int32_t expected;
  } cases[] = {
      {2, 0, 0, 0, 9000, measured * 2},
      {-1, 0, 0, 0, 9000, measured},  // a negative factor is ignored
      {1, 100, 0, 0, 9000, measured + 100},
      {1, 0, 0, 1000, 9000, 1000},
      {1, 0, 0, -1, 2000, 2000},  // the current width as the maximum
      {1, 0, 20000, 0, 9000, 20000},
      {1, 0, -1, 0, 9000, 9000},  // the current width as the minimum
      {100, 0, 0, 0, 9000, 65535},
  };
  for (const TCase& c : cases) {
    book.SetColWidth(2, c.current);
    book.AutofitColsWithOptions(2, 2, false, c.factor, c.added, c.minimum, c.maximum, 0);
    EXPECT_EQ(book.GetColWidth(2), c.expected)
        << c.factor << " " << c.added << " " << c.minimum << " " << c.maximum;
  }
}

// Arial 10 rows are 255 twips: the factor's product is rounded half to even.
TEST_F(XlsFileAutofit, ARowFactorRoundsHalfToEven) {
  book.NewFile(1, 0);
  Put(1, 1, u"text");
  Put(2, 1, u"text");
  book.AutofitRowsBasic(1, 1, false, true, 1);
  EXPECT_EQ(book.GetRowHeight(1), 255);
  book.AutofitRowsWithOptions(2, 2, false, true, 1.5, 0, 0, 0, 0);
  EXPECT_EQ(book.GetRowHeight(2), 382);
  book.AutofitRowsWithOptions(2, 2, true, true, 100, 0, 0, 0, 0);
  EXPECT_EQ(book.GetRowHeight(2), 8192);
}

TEST_F(XlsFileAutofit, TurnedAndStackedTextsGrowTheirRowsAlongTheirLength) {
  const std::u16string text = u"Turned text";
  Put(1, 1, text, Format([](TVxlFormat& f) { f.Rotation = 90; }));
  Put(2, 1, text, Format([](TVxlFormat& f) { f.Rotation = 180; }));  // a quarter turn clockwise
  Put(3, 1, u"ABCD", Format([](TVxlFormat& f) { f.Rotation = 255; }));
  Put(4, 1, u"A\nB\nC\nD", Wrapped());
  const std::vector<double> points = PilWidths(folder, {text});
  ASSERT_EQ(points.size(), 1u);
  book.AutofitRowsBasic(1, 4, false, true, 1);
  EXPECT_NEAR(book.GetRowHeight(1) / 15.0, NeededHeight(points[0]) / 15.0, 1.5) << "pixels";
  EXPECT_EQ(book.GetRowHeight(2), book.GetRowHeight(1));
  EXPECT_EQ(book.GetRowHeight(3), book.GetRowHeight(4)) << "a stacked text takes a line per character";
}

TEST_F(XlsFileAutofit, TheWholeWorkbookAndTheMarkedRowsAndColumnsOfASheet) {
  book.NewFile(2, 3);
  const std::u16string text = u"one\ntwo\nthree";
  for (int32_t sheet = 1; sheet <= 2; ++sheet) {
    book.SetActiveSheet(sheet);
    Put(1, 1, text, Wrapped());
    Put(2, 1, text, Wrapped());
    Put(1, 2, u"a text wider than the column");
    Put(1, 3, u"a text wider than the column");
  }
  book.AutofitRowsOnWorkbookBasic(false, true, 1);
  EXPECT_EQ(book.GetActiveSheet(), 2) << "the active sheet is kept";
  const int32_t fitted = book.GetRowHeight(1);
  EXPECT_GT(fitted, 800);
  book.SetActiveSheet(1);
  EXPECT_EQ(book.GetRowHeight(2), fitted);

  // Only row 2 and column 3 carry requests; row 2 brings its own minimum.
  book.SetRowHeight(1, 300);
  book.SetRowHeight(2, 300);
  EXPECT_TRUE(book.SetRowAutofitInfo(2, true, 0, 0, 1500, 0, false));
  EXPECT_FALSE(book.SetRowAutofitInfo(9, true, 0, 0, 0, 0, false)) << "a row that is not stored";
  book.SetColAutofitInfo(3, 1, 0, 0, 0, 0, false);
  const int32_t column = book.GetColWidth(2);
  book.AutofitSheet(true, true, 1, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(book.GetRowHeight(1), 300);
  EXPECT_EQ(book.GetRowHeight(2), 1500);
  EXPECT_EQ(book.GetColWidth(2), column);
  EXPECT_GT(book.GetColWidth(3), column);
}

// Text boxes (comments) in pixels: the text's lines at 1.2 times their height, in the font of
// format 0 (Calibri 11), then reshaped towards the asked proportions.
TEST_F(XlsFileAutofit, TextBoxesGrowToTheirTextAndTowardsTheirProportions) {
  book.SetDefaultRowHeight(300);
  book.SetDefaultColWidth(2048);
  testing::UniformSheet sheet;  // the same sizes: rows of 20 pixels, columns of 56
  const double line = CreateMeasuringFont(u"Calibri", TUIFontStyle::Regular, 11)->GetHeight(72) * 96 / 72 * 1.2;
  const TClientAnchor source = TClientAnchor::FromPixels(3, 2, 5, 2, 10, 40, 168, &sheet);
  const std::u16string four = u"one\ntwo\nthree\nfour";
  struct TCase {
    std::u16string text;
    bool noShrink;
    double added;
    double factor;
    double height;  // pixels
  } cases[] = {
      {four, false, 0, 1, std::ceil(4 * line)},
      {four, false, 10, 2, std::ceil(4 * line * 2 + 10)},
      {u"one", false, 0, 1, std::ceil(line)},
      {u"one", true, 0, 1, 40},  // never smaller than the box was
  };
  for (const TCase& c : cases) {
    TClientAnchor fitted;
    book.FitAnchorToText(TRichString(c.text), c.noShrink, fitted, source, c.added, c.factor, 0);
    double height = 0, width = 0;
    fitted.CalcObjectSize(sheet, height, width);
    EXPECT_NEAR(height, c.height, 0.5) << ToUtf8(c.text) << " " << c.factor;
    EXPECT_NEAR(width, 168, 0.5);
    EXPECT_EQ(fitted.AnchorType, 3);
    EXPECT_EQ(fitted.Row1, source.Row1);
    EXPECT_EQ(fitted.Col1, source.Col1);
    EXPECT_EQ(fitted.CalcDy1Pixels(sheet), 5);
    EXPECT_EQ(fitted.CalcDx1Pixels(sheet), 10);
  }

  const std::u16string paragraph =
      u"A comment long enough to need many lines in a narrow box, so that the box is reshaped to be twice as "
      u"wide as it is high while its text still fits into it.";
  TClientAnchor shaped;
  book.FitAnchorToText(TRichString(paragraph), false, shaped, source, 0, 1, 2);
  double height = 0, width = 0;
  shaped.CalcObjectSize(sheet, height, width);
  EXPECT_NEAR(width / height, 2, 0.35) << width << " x " << height;
  EXPECT_GT(width, 168);

  TXlsFile closed;
  EXPECT_EQ(EngineErrorOf([&] { closed.FitAnchorToText(TRichString(u"x"), false, shaped, source, 0, 1, 0); }),
            "Vxl 2");
}

TEST_F(XlsFileAutofit, ArgumentsAreCheckedBeforeAnythingIsMeasured) {
  TXlsFile closed;
  struct TCase {
    const char* what;
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {"no workbook", [&] { closed.AutofitRowsBasic(1, 1, false, true, 1); }, "Vxl 2"},
      {"no workbook, columns", [&] { closed.AutofitColsBasic(1, 1, false, 1); }, "Vxl 2"},
      {"row 0", [&] { book.AutofitRowsBasic(0, 1, false, true, 1); }, "Vxl 3"},
      {"row 1048577", [&] { book.AutofitRowsBasic(1, 1048577, false, true, 1); }, "Vxl 3"},
      {"column 0", [&] { book.AutofitColsBasic(0, 1, false, 1); }, "Vxl 4"},
      {"column 16385", [&] { book.AutofitColsBasic(1, 16385, false, 1); }, "Vxl 4"},
      {"row info of row 0", [&] { book.SetRowAutofitInfo(0, true, 1, 0, 0, 0, false); }, "Vxl 3"},
      {"column request of column 0", [&] { book.SetColAutofitInfo(0, 1, 1, 0, 0, 0, false); }, "Vxl 4"},
      {"last rows and columns", [&] { book.AutofitRowsBasic(1048576, 1048576, false, true, 1); }, "none"},
  };
  for (const TCase& c : cases) EXPECT_EQ(EngineErrorOf(c.call), c.error) << c.what;
}

// Without a render engine nothing is measured: the recalculation has happened, no size changed.
TEST_F(XlsFileAutofit, WithoutARenderEngineAutofitFailsAfterTheRecalculation) {
  book.SetCellFromText(1, 2, u"=1+1");
  Put(2, 1, u"one\ntwo\nthree", Wrapped());
  const int32_t height = book.GetRowHeight(2);
  FreeRenderGraphicsFactory();
  std::string message;
  try {
    book.AutofitRowsBasic(1, 10, false, true, 1);
  } catch (const EPlatformError& e) {
    message = ToUtf8(e.Message());
  }
  RegisterFontRenderEngine();
  EXPECT_NE(message.find("render engine has not been initialized"), std::string::npos) << message;
  EXPECT_EQ(book.GetRowHeight(2), height);
  EXPECT_EQ(ToUtf8(book.GetCellDisplayText(1, 2).ToString()), "2");
}

// A real package: its dates fitted to the texts their formats show, a wrapped note's row fitted,
// saved, and the new sizes read back by openpyxl (and by xlrd from a binary save).
TEST_F(XlsFileAutofit, ARealWorkbookFittedAndSavedKeepsItsSizesForOpenpyxlAndXlrd) {
  book.OpenFile(FromUtf8(RealFixture("xlsxwriter/date_examples01.xlsx")), TFileFormats::Automatic);
  const int32_t before = book.GetColWidth(1);
  std::vector<std::u16string> shown;
  for (int32_t row = 1; row <= book.GetRowCount(); ++row) shown.push_back(book.GetCellDisplayText(row, 1).ToString());
  const std::vector<double> points = PilWidths(folder, shown);
  ASSERT_EQ(points.size(), shown.size());
  double widest = 0;
  for (double p : points) widest = std::max(widest, p);

  book.AutofitColsBasic(1, 1, false, 1);
  const int32_t fitted = book.GetColWidth(1);
  EXPECT_LT(fitted, before) << "the column was wider than its texts";
  EXPECT_NEAR(fitted * kPixelsPerWidthUnit, NeededWidth(widest) * kPixelsPerWidthUnit, 1.5);

  book.SetCellFromText(3, 3, u"a note\nover three\nlines");  // a line feed turns wrapping on
  book.AutofitRowsBasic(3, 3, false, true, 1);
  const int32_t row = book.GetRowHeight(3);
  EXPECT_GT(row, 3 * 260);

  const std::string saved = folder.File("fitted.xlsx");
  book.Save(FromUtf8(saved));
  const std::string read = RunPython(saved, R"(import openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(round(sheet.column_dimensions['A'].width * 256), round(sheet.row_dimensions[3].height * 20)))");
  EXPECT_EQ(read, std::to_string(fitted) + " " + std::to_string(row) + "\n");

  // The same sizes in a binary save, as xlrd reads them.
  const std::string binary = folder.File("fitted.xls");
  book.Save(FromUtf8(binary));
  const std::string readBinary = RunPython(binary, R"(sheet = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
print(sheet.colinfo_map[0].width, sheet.rowinfo_map[2].height))");
  EXPECT_EQ(readBinary, std::to_string(fitted) + " " + std::to_string(row) + "\n");
}

}  // namespace
}  // namespace Vexilo
