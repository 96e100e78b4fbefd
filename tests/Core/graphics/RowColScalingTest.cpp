// Row and column scaling over a sheet whose sizes the test sets, with a measuring factory that
// counts what it is asked for, so that "answered without measuring" and "answered from the cache"
// are checked, not assumed.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/graphics/GraphicsFactory.h"
#include "Core/graphics/RowColScaling.h"
#include "Core/text/NumberHelpers.h"
#include "GraphicsTestSupport.h"

namespace Vexilo {
namespace {

using Testing::TTestSheetSizes;

// Log entry for one font request. Retry is true for CreateFontWithStyleRetry and false for
// CreateFont, so a test can tell which of the two calls asked.
struct TFontRequest {
  std::u16string Name;
  TUIFontStyle Style;
  double Size;
  bool Retry;
};

// Its metrics grow in proportion to the dpi: zeroWidth is in pixels at 96 dpi, height in pixels at
// 75 dpi.
class TCountingFont : public TUIFont {
 public:
  TCountingFont(std::u16string name, TUIFontStyle style, double size, double zeroWidth, double height)
      : name_(std::move(name)), style_(style), size_(size), zeroWidth_(zeroWidth), height_(height) {}
  std::u16string GetName() const override { return name_; }
  float GetSizeInPoints() const override { return float(size_); }
  TUIFontStyle GetStyle() const override { return style_; }
  double GetHeight(int32_t dpi) const override { return height_ * dpi / 75.0; }
  // Text other than exactly "0" measures 0, so code that sized columns from another sample would
  // get no width and miss the expected numbers. With zeroWidth 10 at 96 dpi the result is 10 * 96
  // / 96 = 10.
  double MeasureString(std::u16string_view text, int32_t dpi) const override {
    return text == u"0" ? zeroWidth_ * dpi / 96.0 : 0;
  }
  double GetLeading() const override { return 0; }
  double GetDescent() const override { return 0; }

 private:
  std::u16string name_;
  TUIFontStyle style_;
  double size_, zeroWidth_, height_;
};

// Width of "0" at 96 dpi: 1 pixel per point of size (so 10 points measure 10); height at 75 dpi
// as set. CreateFont raises while failCreate is set.
class TCountingFactory : public TGraphicsFactory {
 public:
  // Not owned: this is the fixture's vector, which has to outlive the factory.
  std::vector<TFontRequest>* Requests;
  double ZeroWidthPerPoint = 1;
  double HeightAt75 = 11.5;
  bool FailCreate = false;

  explicit TCountingFactory(std::vector<TFontRequest>* requests) : Requests(requests) {}
  void Initialize() override {}
  void Finalize() override {}
  // Logs the request before raising, so a failed attempt counts too and a fallback shows up as two
  // entries.
  std::unique_ptr<TUIFont> CreateFont(std::u16string_view name, TUIFontStyle style, double size) override {
    Requests->push_back({std::u16string(name), style, size, false});
    if (FailCreate) throw std::runtime_error("no such style");
    return Make(name, style, size);
  }
  std::unique_ptr<TUIFont> CreateFontWithStyleRetry(std::u16string_view name, TUIFontStyle style,
                                                    double size) override {
    Requests->push_back({std::u16string(name), style, size, true});
    return Make(name, style, size);
  }
  std::unique_ptr<TUIImage> CreateImageFromStream(TStream&) override { throw std::logic_error("no pictures here"); }
  std::unique_ptr<TUIImage> CreateBitmap(int32_t, int32_t, double, double, int32_t) override {
    throw std::logic_error("no pictures here");
  }
  std::unique_ptr<TUIImageAttributes> CreateImageAttributes() override { throw std::logic_error("no pictures here"); }
  std::unique_ptr<TUIGraphics> CreateGraphicsForImage(TUIImage&) override { throw std::logic_error("no drawing here"); }
  std::unique_ptr<TUIGraphics> CreateGraphicsFromHandle(cairo_t*, float) override {
    throw std::logic_error("no drawing here");
  }
  std::unique_ptr<TUIGraphicsCreator> CreateGraphicsCreator(int32_t, int32_t, double, TUIColor, TUISmoothingMode,
                                                            TUIInterpolationMode, bool) override {
    throw std::logic_error("no drawing here");
  }
  std::shared_ptr<IVxlGraphics> CreateCanvas(TUIGraphics&) override { throw std::logic_error("no drawing here"); }
  std::unique_ptr<TUIPen> CreatePen(TUIColor, double) override { throw std::logic_error("no drawing here"); }
  std::unique_ptr<TUISolidBrush> CreateSolidBrush(TUIColor) override { throw std::logic_error("no drawing here"); }
  std::unique_ptr<TUIHatchBrush> CreateHatchBrush(TUIHatchStyle, TUIColor, TUIColor) override {
    throw std::logic_error("no drawing here");
  }
  std::unique_ptr<TUITextureBrush> CreateTextureBrush(const TUIImage&, const TUIRectangle&,
                                                      const TUITransform&) override {
    throw std::logic_error("no drawing here");
  }
  std::unique_ptr<TUILinearGradientBrush> CreateLinearGradientBrush(const TUIRectangle&, TUIColor, TUIColor, double,
                                                                   bool) override {
    throw std::logic_error("no drawing here");
  }
  std::unique_ptr<TUIPathGradientBrush> CreatePathGradientBrush(const TUIRectangle&) override {
    throw std::logic_error("no drawing here");
  }
  std::unique_ptr<TUIPrinter> CreatePrinter(int32_t) override { throw std::logic_error("no printing here"); }

 private:
  // Width grows with the size but height does not: with the defaults a 12-point font has a "0" of
  // 12 pixels, and its height stays 11.5 like that of a 20-point one.
  std::unique_ptr<TUIFont> Make(std::u16string_view name, TUIFontStyle style, double size) {
    return std::make_unique<TCountingFont>(std::u16string(name), style, size, ZeroWidthPerPoint * size, HeightAt75);
  }
};

// Installs a counting factory as the global one. GoogleTest builds a new fixture object per test,
// so the sheet, its cache and the request log start fresh.
class RowColScalingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto factory = std::make_unique<TCountingFactory>(&requests);
    // Taken before the move, since the unique_ptr is null afterwards.
    factory_ = factory.get();
    SetGraphicsFactory(std::move(factory));
  }
  void TearDown() override { FreeGraphicsFactory(); }

  // size20 is in twentieths of a point, so 200 means 10 points. Fields not passed in keep their
  // InitArial values.
  static TVxlFont Font(std::u16string name, int32_t size20, TVxlFontStyles style = TVxlFontStyles::None,
                       TVxlUnderline underline = TVxlUnderline::None) {
    TVxlFont font = TVxlFont::InitArial();
    font.Name = std::move(name);
    font.Size20 = size20;
    font.Style = style;
    font.Underline = underline;
    return font;
  }

  std::vector<TFontRequest> requests;
  TCountingFactory* factory_ = nullptr;
  TTestSheetSizes sheet;
};

// Unstyled Arial 10 and Calibri 11 have a fixed answer, whatever the case of the name or the
// underline. The factory would have measured 10 and 11, so a 7 cannot come from it.
TEST_F(RowColScalingTest, CommonDefaultFontsAnswerSevenWithoutMeasuringOrCaching) {
  const TVxlFont fonts[] = {
      Font(u"Arial", 200), Font(u"arial", 200), Font(u"ARIAL", 200),
      Font(u"Calibri", 220), Font(u"calibri", 220, TVxlFontStyles::None, TVxlUnderline::Single),
      Font(u"Arial", 200, TVxlFontStyles::None, TVxlUnderline::Double),
  };
  for (const TVxlFont& font : fonts) {
    sheet.DefaultFont = font;
    EXPECT_EQ(DefaultFontCharWidth(sheet), 7) << std::string(font.Name.begin(), font.Name.end());
  }
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(sheet.CacheWrites, 0);
}

TEST_F(RowColScalingTest, OtherFontsAreMeasuredOnceAndAgainWhenTheDefaultFontChanges) {
  const TVxlFont measured[] = {
      Font(u"Arial", 200, TVxlFontStyles::Bold), Font(u"Calibri", 240), Font(u"Calibri", 220, TVxlFontStyles::Italic)};
  for (const TVxlFont& font : measured) {
    // Clearing the log, the record and the counter makes each round start cold, so one request
    // means one measurement. The widths are 200 / 20 = 10, 240 / 20 = 12 and 220 / 20 = 11.
    requests.clear();
    sheet.Cached.Clear();
    sheet.CacheWrites = 0;
    sheet.DefaultFont = font;
    EXPECT_EQ(DefaultFontCharWidth(sheet), RoundToInt(font.Size20 / 20.0));
    EXPECT_EQ(requests.size(), 1u);
  }

  requests.clear();
  sheet.DefaultFont = Font(u"Verdana", 200);
  EXPECT_EQ(DefaultFontCharWidth(sheet), 10);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Name, u"Verdana");
  EXPECT_EQ(requests[0].Size, 10.0);
  EXPECT_EQ(sheet.Cached, TCachedFontWidth::Create(sheet.DefaultFont, 10));

  // The same font, in another case and with another colour and underline: the cache answers.
  sheet.DefaultFont = Font(u"VERDANA", 200, TVxlFontStyles::None, TVxlUnderline::Single);
  sheet.DefaultFont.Color = TExcelColor::FromArgb(0xFFFF0000);
  EXPECT_EQ(ExcelFileColWidthScale(sheet), 25.6);
  EXPECT_EQ(requests.size(), 1u);

  sheet.DefaultFont = Font(u"Verdana", 240);
  EXPECT_EQ(DefaultFontCharWidth(sheet), 12);
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(sheet.Cached.FontSize, 240);
  // One write from the last loop round, one for Verdana 10 and one for Verdana 12; the answer from
  // the cache wrote nothing.
  EXPECT_EQ(sheet.CacheWrites, 3);
}

TEST_F(RowColScalingTest, MeasuringFontTakesStyleBitsAndFallsBackToTheStyleRetry) {
  // Superscript has no counterpart in the measuring style and is dropped, while the double
  // accounting underline becomes a plain Underline. CreateFont raises first, so a second request
  // goes through the style retry.
  sheet.DefaultFont = Font(u"Cambria", 230, TVxlFontStyles::Bold | TVxlFontStyles::Italic | TVxlFontStyles::StrikeOut |
                                                 TVxlFontStyles::Superscript,
                           TVxlUnderline::DoubleAccounting);
  factory_->FailCreate = true;
  EXPECT_EQ(DefaultFontCharWidth(sheet), 12);  // 11.5 points: half to even
  ASSERT_EQ(requests.size(), 2u);
  const TUIFontStyle all = TUIFontStyle::Bold | TUIFontStyle::Italic | TUIFontStyle::Underline | TUIFontStyle::Strikeout;
  EXPECT_FALSE(requests[0].Retry);
  EXPECT_TRUE(requests[1].Retry);
  EXPECT_EQ(requests[1].Style, all);
  EXPECT_EQ(requests[1].Size, 11.5);
}

// A "0" narrower than half a pixel must not make the scale factors divide by zero.
TEST_F(RowColScalingTest, CharacterWidthIsAtLeastOnePixel) {
  // 0.01 * 10 points = 0.1 pixel, which rounds to 0 and is raised to 1. The raised value is what
  // gets cached, so the scale calls divide by 1 and give 256.
  factory_->ZeroWidthPerPoint = 0.01;
  sheet.DefaultFont = Font(u"Hairline", 200);
  EXPECT_EQ(DefaultFontCharWidth(sheet), 1);
  EXPECT_EQ(sheet.Cached.CharWidth, 1);
  EXPECT_TRUE(std::isfinite(ExcelFileColWidthScale(sheet)));
  EXPECT_EQ(ExcelFileColWidthScale(sheet), 256);
  EXPECT_EQ(SheetWidthScale(sheet), 256);
}

// A damaged workbook's default font without name and size matches the empty cache record: the
// record's width of 0 must not be answered.
TEST_F(RowColScalingTest, EmptyCacheRecordNeverAnswersAWidth) {
  sheet.DefaultFont = Font(u"", 0);
  // The measured width is 0 here as well, so the 1 comes from the minimum, and the single request
  // shows that the empty record was not taken as a match.
  factory_->ZeroWidthPerPoint = 0;
  EXPECT_EQ(DefaultFontCharWidth(sheet), 1);
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(RowColScalingTest, ScaleFactorsTurnSizesIntoPixels) {
  // The sheet's starting default font has the fixed width 7, hence 256 / 7. A row of 255 gives 255
  // / 14.83 = 17.19, so 17 pixels, and a column of 2340 gives 2340 * 7 / 256 = 63.98, so 64.
  EXPECT_EQ(ExcelFileRowHeightScale(sheet), 14.83);
  EXPECT_EQ(ExcelFileColWidthScale(sheet), 256.0 / 7);
  EXPECT_EQ(RoundToInt(255 / ExcelFileRowHeightScale(sheet)), 17);
  EXPECT_EQ(RoundToInt(2340 / ExcelFileColWidthScale(sheet)), 64);
  EXPECT_EQ(SheetWidthScale(sheet), 256.0 / 7);

  // Formula text doubles every column's width but not the rows' heights.
  sheet.ShowFormulaText = true;
  // The factor 0.5 halves the divisor, which doubles the pixels: 2340 * 7 / 128 = 127.97, so 128.
  EXPECT_EQ(PageScaleFactor(sheet), 0.5);
  EXPECT_EQ(ExcelFileColWidthScale(sheet), 128.0 / 7);
  EXPECT_EQ(RoundToInt(2340 / ExcelFileColWidthScale(sheet)), 128);
  EXPECT_EQ(RoundToInt(255 / ExcelFileRowHeightScale(sheet)), 17);

  // The row correction enters the row factor; the column correction only the fitting factor.
  sheet.ShowFormulaText = false;
  sheet.RowCorrection = 1.5;
  sheet.ColCorrection = 0.5;
  EXPECT_DOUBLE_EQ(ExcelFileRowHeightScale(sheet), 22.245);
  EXPECT_EQ(ExcelFileColWidthScale(sheet), 256.0 / 7);
  EXPECT_DOUBLE_EQ(SheetWidthScale(sheet), 128.0 / 7);
  EXPECT_TRUE(requests.empty());
}

TEST_F(RowColScalingTest, CharactersAndColumnWidths) {
  struct Case {
    int32_t Chars;
    int32_t Width;
  };
  // The step per character is not constant (8 to 9 adds 291, 9 to 10 adds 294), so the pairs are
  // checked one by one, in both directions.
  for (const Case c : {Case{8, 2340}, Case{10, 2925}, Case{9, 2631}, Case{0, 120}, Case{1, 399}, Case{255, 71275}}) {
    EXPECT_EQ(CharsToColumnWidth(c.Chars), c.Width) << c.Chars;
    EXPECT_EQ(ColumnWidthToChars(c.Width), c.Chars) << c.Width;
  }
  // 2560 lies between the widths of 8 and 9 characters, 2340 and 2631, and gives the nearer 9, so
  // the way back does not simply cut down. A width of 0, below the 120 of no characters, still
  // gives 0.
  EXPECT_EQ(ColumnWidthToChars(2560), 9);
  EXPECT_EQ(ColumnWidthToChars(0), 0);
  EXPECT_THROW(CharsToColumnWidth(INT32_MAX), ERangeError);
}

TEST_F(RowColScalingTest, DefaultRowHeightOfAFont) {
  struct Case {
    TVxlFont Font;
    int32_t Twips;
    bool Measured;
  };
  // Unstyled Arial up to 10 points is answered without measuring, by Size20 / 20 rounded half to
  // even: 50 gives 2.5 and index 2, 159 gives 7.95 and index 8, -1 gives -0.05 and index 0.
  const Case cases[] = {
      {Font(u"Arial", 150), 180, false},  // 7.5 points: index 8 by ties to even
      {Font(u"Arial", 130), 165, false},  // 6.5 points: index 6
      {Font(u"Arial", 50), 105, false},
      {Font(u"Arial", 159), 180, false},
      {Font(u"Arial", -1), 105, false},
      {Font(u"Times New Roman", 200), 255, false},
      {Font(u"ARIAL", 200), 255, false},
      {Font(u"Arial", 220), 245, true},  // measured: 11.5 pixels at 75 dpi
      {Font(u"Arial", 200, TVxlFontStyles::Bold), 245, true},
      {Font(u"Calibri", 220), 245, true},
  };
  for (const Case& c : cases) {
    requests.clear();
    EXPECT_EQ(CalcFontRowHeight(c.Font), c.Twips) << c.Font.Size20;
    EXPECT_EQ(requests.size(), c.Measured ? 1u : 0u);
  }
  // -20 / 20 = -1 is below the first index, unlike -1, which rounds to 0.
  EXPECT_THROW(CalcFontRowHeight(Font(u"Arial", -20)), ERangeError);
  // Arial 20 is measured, and a height of 1e12 pixels cannot be held as a 32-bit row height.
  factory_->HeightAt75 = 1e12;
  EXPECT_THROW(CalcFontRowHeight(Font(u"Arial", 400)), ERangeError);
}

TEST(CachedFontWidthTest, SameFontComparesNameIgnoringCaseSizeAndStyleOnly) {
  TVxlFont font = TVxlFont::InitArial();
  font.Name = u"Verdana";
  const TCachedFontWidth cached = TCachedFontWidth::Create(font, 8);
  TVxlFont other = font;
  other.Name = u"vERDANA";
  other.Underline = TVxlUnderline::Single;
  other.Family = 2;
  other.CharSet = 186;
  other.Scheme = TFontScheme::Minor;
  EXPECT_TRUE(cached.SameFont(other));
  other.Style = TVxlFontStyles::Subscript;
  EXPECT_FALSE(cached.SameFont(other));
  // Back to a plain copy, so the size is the sole difference; 201 is a twentieth of a point more,
  // and that is enough to miss.
  other = font;
  other.Size20 = 201;
  EXPECT_FALSE(cached.SameFont(other));
  TCachedFontWidth empty;
  EXPECT_FALSE(empty.SameFont(font));
  // Even a font as empty as the record must not match, or its width of 0 would be served.
  EXPECT_FALSE(empty.SameFont(TVxlFont::InitEmpty()));
}

}  // namespace
}  // namespace Vexilo
