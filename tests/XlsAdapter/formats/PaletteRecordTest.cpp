/*
 * Checks the palette record: completing a short body, reading and changing entries, searching for
 * colours and writing the bytes. Entries can be read as a colour or as the raw stored number,
 * whose red and blue are swapped. SetColor has to keep three things in step: the stored bytes, the
 * lookup behind HasColor, and a change counter shared by all palettes through
 * PaletteChangeCounter.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/formats/PaletteRecord.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::XlsErrorOf;

constexpr TUIColor Rgb(uint32_t rgb) { return TUIColor::Create(0xFF000000u | rgb); }

TEST(PaletteRecord, ShortPaletteIsCompletedWithTheDefaultColours) {
  // A count of 10, then four bytes for each entry: red, green, blue and a zero.
  Bytes body = {10, 0};
  for (int i = 0; i < 10; ++i) body.insert(body.end(), {uint8_t(i + 1), 0x20, 0x30, 0});
  TPaletteRecord palette(kPaletteRecordId, body);
  // Two count bytes and 56 entries of four bytes: 2 + 56 x 4 = 226. The written record below adds
  // a 4-byte header, giving 230.
  EXPECT_EQ(palette.DataSize(), 226);
  EXPECT_EQ(GetUInt16At(palette.Data, 0), 56);
  EXPECT_EQ(palette.GetColor(0), Rgb(0x012030));  // stored red first
  // Entry 9 is stored as 0A 20 30 00, which read as a little-endian number is 0x0030200A.
  EXPECT_EQ(palette.GetRgb(9), 0x30200Au);
  EXPECT_EQ(palette.GetColor(10), DefaultPaletteRecord().GetColor(10));
  EXPECT_EQ(palette.GetColor(55), Rgb(0x333333));
  EXPECT_EQ(testing::Written(palette).size(), 230u);
}

TEST(PaletteRecord, DefaultAndChangedPalettes) {
  auto palette = CreateDefaultPaletteRecord();
  EXPECT_TRUE(palette->IsDefault());
  EXPECT_EQ(palette->GetColor(16), Rgb(0x9999FF));
  const int32_t before = PaletteChangeCounter();
  palette->SetColor(3, Rgb(0xFF0000));
  // Only inequality is checked, since the counter is global and its value depends on what ran
  // before.
  EXPECT_NE(PaletteChangeCounter(), before);
  EXPECT_FALSE(palette->IsDefault());
  EXPECT_TRUE(palette->HasColor(Rgb(0xFF0000)));
  EXPECT_FALSE(palette->HasColor(Rgb(0x00FF00)));  // entry 3 held it alone
  // FF00FF is entries 6 and 25: changing one leaves the colour in the palette.
  palette->SetColor(6, Rgb(0x123456));
  EXPECT_TRUE(palette->HasColor(Rgb(0xFF00FF)));
  palette->SetColor(25, Rgb(0x123456));
  EXPECT_FALSE(palette->HasColor(Rgb(0xFF00FF)));
  // Setting the same colour still counts as a change.
  const int32_t again = PaletteChangeCounter();
  palette->SetColor(25, Rgb(0x123456));
  EXPECT_NE(PaletteChangeCounter(), again);
  // Red is stored as FF 00 00 00, so the raw number is 0x0000FF.
  EXPECT_EQ(palette->GetRgb(3), 0x0000FFu);

  // A copy has its own tables.
  auto copy = palette->Clone();
  palette->SetColor(3, Rgb(0x00FF00));
  auto* typed = static_cast<TPaletteRecord*>(copy.get());
  EXPECT_EQ(typed->GetColor(3), Rgb(0xFF0000));
  EXPECT_FALSE(typed->HasColor(Rgb(0x00FF00)));
}

TEST(PaletteRecord, EntriesOutsideThePaletteFail) {
  auto palette = CreateDefaultPaletteRecord();
  EXPECT_EQ(XlsErrorOf([&] { palette->GetColor(56); }), int32_t(XlsErr::PropertyIndexOutOfRange));
  EXPECT_EQ(XlsErrorOf([&] { palette->GetRgb(-1); }), int32_t(XlsErr::PropertyIndexOutOfRange));
  // Writing outside the 56 entries reports a different error from reading, and the palette must
  // still equal the default afterwards.
  EXPECT_EQ(XlsErrorOf([&] { palette->SetColor(56, Rgb(0)); }), int32_t(XlsErr::TooManyEntries));
  EXPECT_TRUE(palette->IsDefault());
}

TEST(PaletteRecord, NearestColour) {
  const TPaletteRecord& palette = DefaultPaletteRecord();
  // FE0101 is one step away from FF0000 in each channel, so no entry matches exactly and the
  // closest one, entry 2, is returned.
  EXPECT_EQ(palette.NearestColorEntry(Rgb(0xFE0101)), 2);
  EXPECT_EQ(palette.NearestColorEntry(Rgb(0x000000)), 0);
  EXPECT_EQ(palette.GetColor(palette.NearestColorEntry(Rgb(0x9A9AFE))), Rgb(0x9999FF));
}

}  // namespace
}  // namespace Vexilo
