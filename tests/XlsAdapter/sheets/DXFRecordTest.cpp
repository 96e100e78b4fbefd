// Differential formats: DXF bodies both ways, property by property.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/sheets/DXFRecord.h"

namespace Vexilo {
namespace {

using testing::Bytes;

// A DXF body around its properties.
Bytes DxfBody(const std::vector<std::pair<uint16_t, Bytes>>& properties) {
  Bytes body = {0x8D, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, uint8_t(properties.size()), 0};
  for (const auto& [type, data] : properties) {
    const uint16_t size = uint16_t(4 + data.size());
    body.insert(body.end(), {uint8_t(type), uint8_t(type >> 8), uint8_t(size), uint8_t(size >> 8)});
    body.insert(body.end(), data.begin(), data.end());
  }
  return body;
}

// The body a DXF writes (without a workbook, colours as they are held).
Bytes Body(const TDXFRecord& dxf) {
  const Bytes written = testing::Written(dxf);
  EXPECT_EQ(int64_t(written.size()), dxf.TotalSize());
  return Bytes(written.begin() + 4, written.end());
}

// The property types of a body in order.
std::vector<int> Types(const Bytes& body) {
  std::vector<int> types;
  for (size_t p = 18; p + 4 <= body.size(); p += size_t(body[p + 2] | body[p + 3] << 8)) types.push_back(body[p] | body[p + 1] << 8);
  return types;
}

const Bytes kRed = {5, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF};  // RGB, no tint

TEST(DXFRecord, ASolidFillKeepsItsColourAsTheBackgroundOnFile) {
  const Bytes body = DxfBody({{2, kRed}});
  const TDXFRecord dxf(kDXFRecordId, body);
  EXPECT_TRUE(dxf.HasFill);
  EXPECT_EQ(dxf.Fill.Pattern, TVxlPatternStyle::Solid);
  EXPECT_TRUE(dxf.Fill.FgColor == TExcelColor::FromRgbTint(0xFF, 0, 0, 0));
  EXPECT_EQ(Body(dxf), body);
}

TEST(DXFRecord, AFontColourAloneIsArialWithOnlyTheColourMasked) {
  const Bytes body = DxfBody({{5, kRed}});
  const TDXFRecord dxf(kDXFRecordId, body);
  EXPECT_EQ(dxf.Font.Name, u"Arial");
  EXPECT_EQ(dxf.Font.Size20, 200);
  EXPECT_TRUE(dxf.FontMask.Active && dxf.FontMask.Color);
  EXPECT_FALSE(dxf.FontMask.Name || dxf.FontMask.Size || dxf.FontMask.Style != 0);
  EXPECT_FALSE(dxf.HasFill);
  EXPECT_EQ(Types(Body(dxf)), std::vector<int>{5});
  EXPECT_EQ(Body(dxf), body);
}

TEST(DXFRecord, PropertiesAreReadAndWrittenBackInTheirOrder) {
  const Bytes border = {3, 10, 0, 0, 0, 0, 0, 0xFF, 2, 0};  // indexed colour 10 (opaque), medium
  const Bytes name = {6, 0, 'C', 0, 'a', 0, 'l', 0, 'i', 0, 'b', 0, 'r', 0};
  const Bytes format = {4, 0, '0', 0, '.', 0, '0', 0, '%', 0};
  const Bytes body = DxfBody({{0, {4}}, {1, {3, 12, 0, 0, 0, 0, 0, 0xFF}}, {2, {7, 1, 0x00, 0x40, 0, 0, 0, 0xFF}},
                              {6, border}, {8, border}, {11, border}, {15, {7}}, {16, {1}}, {17, {45}}, {18, {3, 0}},
                              {20, {1}}, {21, {1}}, {24, name}, {25, {0xBC, 2}}, {26, {0x22, 0}}, {27, {1, 0}},
                              {28, {1}}, {29, {0}}, {36, {0x18, 1, 0, 0}}, {37, {2}}, {38, format}, {41, {10, 0}},
                              {43, {0}}, {44, {1}}});
  const TDXFRecord dxf(kDXFRecordId, body);
  EXPECT_EQ(dxf.Fill.Pattern, TVxlPatternStyle(5));
  EXPECT_TRUE(dxf.Fill.FgColor == TExcelColor::FromBiffIndex(12));
  EXPECT_TRUE(dxf.Borders.Top == TVxlOneBorder::Create(TVxlBorderStyle::Medium, TExcelColor::FromBiffIndex(10)));
  EXPECT_TRUE(dxf.BordersMask.Top && dxf.BordersMask.Left && !dxf.BordersMask.Bottom);
  ASSERT_TRUE(dxf.InsideBorders);
  EXPECT_TRUE(dxf.InsideBorders->VerticalSet && !dxf.InsideBorders->HorizontalSet);
  EXPECT_EQ(dxf.HAlign, 7);
  EXPECT_EQ(dxf.Rotation, 45);
  EXPECT_EQ(dxf.Indent, 3);
  EXPECT_TRUE(dxf.WrapText);
  EXPECT_EQ(dxf.Font.Name, u"Calibr");
  EXPECT_EQ(dxf.Font.Size20, 280);
  EXPECT_EQ(dxf.Font.Underline, TVxlUnderline::DoubleAccounting);
  EXPECT_EQ(dxf.Font.Style, TVxlFontStyles::Bold | TVxlFontStyles::Superscript | TVxlFontStyles::Italic);
  EXPECT_EQ(dxf.Font.Scheme, TFontScheme::Minor);
  ASSERT_TRUE(dxf.NumberFormat);
  EXPECT_EQ(dxf.NumberFormat->Text, u"0.0%");
  EXPECT_EQ(dxf.NumberFormat->FormatId, 10);
  EXPECT_TRUE(dxf.LockedSet && !dxf.Locked);
  EXPECT_TRUE(dxf.HiddenSet && dxf.Hidden);
  EXPECT_EQ(Body(dxf), body);
}

TEST(DXFRecord, EdgeCasesOfTheFontProperties) {
  // A subscript after a superscript leaves both; the size property takes 8 bytes and the next one
  // is read after it.
  const TDXFRecord script(kDXFRecordId, DxfBody({{27, {1, 0}}, {27, {2, 0}}, {36, {0xF0, 0, 0, 0}}, {43, {1}}}));
  EXPECT_EQ(script.Font.Style, TVxlFontStyles::Superscript | TVxlFontStyles::Subscript);
  EXPECT_EQ(script.Font.Size20, 240);
  EXPECT_TRUE(script.LockedSet && script.Locked);
  const Bytes written = Body(script);
  EXPECT_EQ(Types(written), (std::vector<int>{27, 36, 43}));
  EXPECT_EQ(GetUInt16At(written, 18 + 6 + 2), 8);  // the size property's size word
  // A 40-character name is written with its first 32.
  TDXFRecord named;
  named.EnsureFont();
  named.Font.Name = std::u16string(40, u'n');
  named.FontMask.Name = true;
  const TDXFRecord back(kDXFRecordId, Body(named));
  EXPECT_EQ(back.Font.Name, std::u16string(32, u'n'));
}

// A body that cannot be read makes a format that sets nothing, saying what was wrong, so that the
// workbook keeps the format's place in its list (rules and table styles name formats by place) and
// opens; the fill colour first in each body shows that nothing read before the damage stays.
TEST(DXFRecord, ADamagedBodyMakesAnEmptyFormatSayingWhy) {
  const struct {
    Bytes Body;
    const char16_t* Reason;  // how Damage() starts
  } cases[] = {
      {Bytes(10, 0), u"End of stream reached"},  // no header
      {DxfBody({{1, kRed}, {2, {5, 0xFF}}}), u"End of stream reached"},  // a colour cut short
      {[] { Bytes b = DxfBody({{1, kRed}, {15, {1}}}); b[32] = 2; return b; }(),
       u"a property's size of 2 bytes is short of its own header"},
      {[] { Bytes b = DxfBody({{1, kRed}, {15, {1}}}); b[16] = 3; return b; }(), u"End of stream reached"},
      {DxfBody({{1, kRed}, {24, {40, 0, 'a', 0}}}), u"End of stream reached"},  // a name longer than its data
      // A fill colour of theme colour 255 (theme kind with its valid bit, the theme, tint, RGBA).
      {DxfBody({{1, kRed}, {2, {7, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF}}}), u"its theme colour 255 is past the theme's 12 colours"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const TDXFRecord dxf(kDXFRecordId, cases[i].Body);
    EXPECT_TRUE(dxf.Damage().starts_with(cases[i].Reason)) << std::string(dxf.Damage().begin(), dxf.Damage().end());
    EXPECT_FALSE(dxf.HasFill);
    EXPECT_EQ(Types(Body(dxf)), std::vector<int>{});
  }
  EXPECT_EQ(TDXFRecord(kDXFRecordId, DxfBody({{1, kRed}})).Damage(), u"");
}

TEST(DXFRecord, CopiesOwnTheirInsideBordersAndNumberFormat) {
  const Bytes border = {3, 10, 0, 0, 0, 0, 0, 0, 2, 0};
  TDXFRecord dxf(kDXFRecordId, DxfBody({{12, border}, {38, {1, 0, '0', 0}}, {41, {1, 0}}}));
  const auto copy = dxf.Clone();
  auto& copied = static_cast<TDXFRecord&>(*copy);
  dxf.InsideBorders->HorizontalSet = false;
  dxf.NumberFormat->Text = u"changed";
  ASSERT_TRUE(copied.InsideBorders);
  EXPECT_TRUE(copied.InsideBorders->HorizontalSet);
  EXPECT_TRUE(copied.BordersMask.Active);
  EXPECT_EQ(copied.NumberFormat->Text, u"0");
}

TEST(DXFRecord, GradientsKeepTheirStops) {
  TDXFRecord dxf;
  TVxlFillPattern fill;
  TGradientStops stops = {TGradientStop::Create(TExcelColor::FromBiffIndex(10), 0),
                          TGradientStop::Create(TExcelColor::FromRgbTint(0, 0x80, 0xFF, 0), 1)};
  fill.SetGradient(TExcelLinearGradient::CreateIntf(stops, 90).get());
  fill.Pattern = TVxlPatternStyle::Gradient;
  dxf.SetFill(fill);
  const Bytes body = Body(dxf);
  EXPECT_EQ(Types(body), (std::vector<int>{3, 4, 4}));
  const TDXFRecord back(kDXFRecordId, body);
  ASSERT_TRUE(back.Fill.GetGradient());
  const auto* linear = dynamic_cast<const TExcelLinearGradient*>(back.Fill.GetGradient().get());
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->RotationAngle(), 90);
  ASSERT_EQ(linear->GetStops().size(), 2u);
  EXPECT_TRUE(linear->GetStops()[1].Color == stops[1].Color);
  EXPECT_EQ(Body(back), body);
}

}  // namespace
}  // namespace Vexilo
