/*
 * Checks the STYLE records, their STYLEEXT companions and the sorted list that holds them. A style
 * ties a name to a style XF, and saving translates that XF index into a file position through
 * TSaveData. The list finds names without regard to case and keeps its records in order, so
 * adding, renaming and deleting must all preserve that order. Styles with a built-in name are
 * restricted: they can't be renamed, and Normal can't be deleted.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/records/RecordTestUtil.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/XFRecordList.h"

namespace Vexilo {
namespace {

using testing::Bytes;

// Runs the action and returns the code of the core exception it throws, or -1 if it throws
// nothing. Other exception types pass through and fail the test. The message is filled only when
// an exception was caught.
int32_t CoreErrorOf(const std::function<void()>& action, std::u16string* message = nullptr) {
  try {
    action();
  } catch (const EVexiloCoreException& e) {
    if (message) *message = e.Message();
    return e.ErrorCode();
  }
  return -1;
}

Bytes StyleSaved(const TStyleRecord& style, int32_t styleXFCount) {
  TSaveData save;
  // Style XF 0 is saved at position 0 and the following ones from 16 on, so index 1 is written as
  // 0x10. The gap makes an index written without translation show up.
  for (int32_t i = 0; i < styleXFCount; ++i) save.StyleXFPositions.push_back(i == 0 ? 0 : 15 + i);
  MemOle2 stream;
  style.SaveToStream(stream, &save, 0);
  return stream.GetBytes();
}

TEST(StyleRecord, BuiltInAndUserStylesReadAndWrite) {
  // The top bit of the first word marks a built-in style and the other bits give the XF. Then come
  // the style number and the outline level.
  const Bytes builtIn = {0x00, 0x80, 0x03, 0xFF};
  TStyleRecord comma(kStyleRecordId, builtIn);
  EXPECT_EQ(comma.Name, u"Comma");
  EXPECT_EQ(comma.BuiltInId, 3);
  EXPECT_EQ(StyleSaved(comma, 1), (Bytes{0x93, 0x02, 0x04, 0x00, 0x00, 0x80, 0x03, 0xFF}));

  const Bytes rowLevel = {0x01, 0x80, 0x01, 0x02};
  TStyleRecord outline(kStyleRecordId, rowLevel);
  // The level byte counts from 0, so a stored 2 gives the name RowLevel_3.
  EXPECT_EQ(outline.Name, u"RowLevel_3");
  EXPECT_EQ(StyleSaved(outline, 2), (Bytes{0x93, 0x02, 0x04, 0x00, 0x10, 0x80, 0x01, 0x02}));

  // XF 1, a two-character length, an option byte for 8-bit text, then the name.
  const Bytes user = {0x01, 0x00, 0x02, 0x00, 0x00, 'M', 'y'};
  TStyleRecord mine(kStyleRecordId, user);
  EXPECT_EQ(mine.Name, u"My");
  EXPECT_FALSE(mine.IsBuiltIn());
  EXPECT_EQ(StyleSaved(mine, 2), (Bytes{0x93, 0x02, 0x07, 0x00, 0x10, 0x00, 0x02, 0x00, 0x00, 'M', 'y'}));
  EXPECT_EQ(int64_t(StyleSaved(mine, 2).size()), mine.TotalSize());
  EXPECT_THROW(TStyleRecord(kStyleRecordId, Bytes{0x00, 0x80, 0x03}), EVexiloCoreException);
  // A style XF without a saved position cannot be written.
  EXPECT_THROW(StyleSaved(mine, 1), ERangeError);
}

TEST(StyleRecordList, SetStyleMakesBuiltInRecords) {
  TStyleRecordList styles;
  styles.SetStyle(u"Heading 1", 1);
  styles.SetStyle(u"Comma", 2);
  TStyleRecord* heading = nullptr;
  ASSERT_TRUE(styles.TryGetStyle(u"heading 1", heading));
  EXPECT_EQ(heading->BuiltInId, 16);
  EXPECT_EQ(heading->Category, 3);
  const Bytes written = StyleSaved(*heading, 3);
  // A STYLE by name, then a STYLEEXT of 18 + 2 x 9 + 4 bytes.
  ASSERT_EQ(written.size(), size_t(4 + 2 + 3 + 9 + 4 + 40));
  // Offset 18 is where the second record starts: 4 header bytes, 2 for the XF, 3 before the text
  // and 9 characters.
  EXPECT_EQ(GetUInt16At(written, 18), 0x0892);
  EXPECT_EQ(written[18 + 4 + 12], 1);   // built-in
  EXPECT_EQ(written[18 + 4 + 13], 3);   // category
  EXPECT_EQ(written[18 + 4 + 14], 16);  // number
  EXPECT_EQ(int64_t(written.size()), heading->TotalSize());
  EXPECT_EQ(StyleSaved(*styles.GetItem(0), 3).size(), 8u);  // "Comma" sorts first: a 4-byte built-in STYLE
  // Setting it again points it at another style XF.
  styles.SetStyle(u"COMMA", 0);
  // The existing record was found despite the different case. It keeps its spelling "Comma" and
  // only its XF changes.
  EXPECT_EQ(styles.Count(), 2);
  EXPECT_EQ(styles.FindStyleXF(u"Comma"), 0);
  EXPECT_EQ(styles.GetStyleNameOfXF(0), u"Comma");
  EXPECT_EQ(styles.FindStyleXF(u""), -1);
  EXPECT_EQ(CoreErrorOf([&] { styles.SetStyle(u"", 1); }), 141);
  EXPECT_EQ(CoreErrorOf([&] { styles.GetStyleName(5); }), 143);
}

TEST(StyleRecordList, RenameKeepsSearchesRight) {
  TStyleRecordList styles;
  styles.SetStyle(u"Normal", 0);
  for (const char16_t* name : {u"Bravo", u"Charlie", u"Delta"}) styles.SetStyle(name, 1);
  std::u16string message;
  // Error 145 covers a built-in name on either side of the rename, and the message names the
  // built-in one: here the new name, below the old one.
  EXPECT_EQ(CoreErrorOf([&] { styles.RenameStyle(u"Bravo", u"Total"); }, &message), 145);
  EXPECT_NE(message.find(u"Total"), std::u16string::npos);
  EXPECT_EQ(CoreErrorOf([&] { styles.RenameStyle(u"Normal", u"Mine"); }, &message), 145);
  EXPECT_NE(message.find(u"Normal"), std::u16string::npos);
  // Error 144 means the new name is taken, even in another case. Error 143 below means there is no
  // style to rename.
  EXPECT_EQ(CoreErrorOf([&] { styles.RenameStyle(u"Bravo", u"delta"); }), 144);
  EXPECT_EQ(CoreErrorOf([&] { styles.RenameStyle(u"Echo", u"Zulu"); }), 143);
  // After a rename the sorted searches still find every style.
  styles.RenameStyle(u"Bravo", u"Zulu");
  styles.SetStyle(u"Zulu", 3);
  styles.SetStyle(u"Alpha", 4);
  // Normal, Charlie, Delta, Zulu and Alpha. Had the search missed the renamed record, setting Zulu
  // would have added a sixth.
  EXPECT_EQ(styles.Count(), 5);
  EXPECT_EQ(styles.FindStyleXF(u"Zulu"), 3);
  EXPECT_FALSE(styles.HasStyle(u"Bravo"));
  TXFRecordList cells;
  styles.DeleteStyle(u"Zulu", cells);
  EXPECT_EQ(styles.Count(), 4);
  // Strictly ascending order also rules out duplicate names.
  for (int32_t i = 0; i + 1 < styles.Count(); ++i)
    EXPECT_LT(styles.GetItem(i)->CompareTo(*styles.GetItem(i + 1)), 0);
}

TEST(StyleRecordList, DeletingAUserStyleDetachesItsCells) {
  TStyleRecordList styles;
  styles.SetStyle(u"Normal", 0);
  styles.SetStyle(u"Mine", 2);
  TXFRecordList cells;
  TXFValues v;
  v.Parent = 2;
  cells.Add(std::make_unique<TXFRecord>(v));
  v.Parent = 1;
  cells.Add(std::make_unique<TXFRecord>(v));
  EXPECT_EQ(CoreErrorOf([&] { styles.DeleteStyle(u"Normal", cells); }), 146);
  EXPECT_EQ(CoreErrorOf([&] { styles.DeleteStyle(u"Other", cells); }), 143);
  styles.DeleteStyle(u"mine", cells);
  EXPECT_FALSE(styles.HasStyle(u"Mine"));
  // Only the cell XF whose parent was the deleted style XF 2 falls back to Normal's 0; the one
  // with parent 1 is untouched.
  EXPECT_EQ(cells.GetItem(0)->Parent(), 0);
  EXPECT_EQ(cells.GetItem(1)->Parent(), 1);
  EXPECT_EQ(styles.NormalStyle()->Name, u"Normal");
}

TEST(StyleRecordList, OutlinePlaceholdersOnlyForExistingStyleXFs) {
  TStyleRecordList few;
  few.SetStyle(u"Normal", 0);
  // RowLevel_n belongs to style XF 2n - 1 and ColLevel_n to 2n. With three style XFs only 1 and 2
  // exist, so RowLevel_2, which needs 3, gets no placeholder.
  few.AddOutlineStyles(3);  // style XFs 0..2
  EXPECT_EQ(few.Count(), 3);
  EXPECT_EQ(few.FindStyleXF(u"RowLevel_1"), 1);
  EXPECT_EQ(few.FindStyleXF(u"ColLevel_1"), 2);
  EXPECT_EQ(few.FindStyleXF(u"RowLevel_2"), -1);
  EXPECT_EQ(few.TotalSize(), 8);  // the placeholders are not written

  TStyleRecordList full;
  full.SetStyle(u"Normal", 0);
  full.SetStyle(u"RowLevel_2", 7);
  full.AddOutlineStyles(20);
  // Normal and seven levels each for rows and columns: 1 + 2 x 7 = 15. The RowLevel_2 set
  // beforehand keeps XF 7 instead of moving to 3.
  EXPECT_EQ(full.Count(), 15);
  EXPECT_EQ(full.FindStyleXF(u"RowLevel_2"), 7);
  EXPECT_EQ(full.FindStyleXF(u"ColLevel_7"), 14);
}

TEST(StyleRecordList, StyleExAppliesOnlyToTheExactName) {
  TStyleRecordList styles;
  styles.SetStyle(u"Mine", 1);
  // Builds a STYLEEXT body: 18 fixed bytes, the name in 16-bit characters, then five bytes that
  // end up in XFProps. In the flags, 1 means built-in and 2 hidden. Names must be plain ASCII,
  // since only the low byte of a character is kept.
  const auto ext = [](const std::u16string& name, uint8_t flags, uint8_t builtIn = 0xFF) {
    Bytes body(18, 0);
    body[12] = flags;
    body[13] = 2;
    body[14] = builtIn;
    body[16] = uint8_t(name.size());
    for (char16_t c : name) body.insert(body.end(), {uint8_t(c), 0});
    body.insert(body.end(), {1, 2, 3, 4, 5});
    return TStyleExRecord(kStyleExRecordId, body);
  };
  // Unlike TryGetStyle, ApplyStyleEx compares case, so "MINE" leaves the style as it is.
  styles.ApplyStyleEx(ext(u"MINE", 2));
  TStyleRecord* style = nullptr;
  ASSERT_TRUE(styles.TryGetStyle(u"Mine", style));
  EXPECT_FALSE(style->Hidden);
  styles.ApplyStyleEx(ext(u"Mine", 2));
  EXPECT_TRUE(style->Hidden);
  EXPECT_EQ(style->Category, 2);
  EXPECT_EQ(style->XFProps, (TBytes{1, 2, 3, 4, 5}));
  EXPECT_TRUE(style->NeedsStyleExt());
  // A built-in style named in the file's language: the STYLEEXT carries that name and the number.
  styles.SetStyle(u"20% - Akzent1", 2);
  styles.ApplyStyleEx(ext(u"20% - Akzent1", 1, 30));
  ASSERT_TRUE(styles.TryGetStyle(u"20% - Akzent1", style));
  EXPECT_EQ(style->BuiltInId, 30);
  EXPECT_TRUE(style->NeedsStyleExt());
  // Flags 3 would set both the number and Hidden, so the checks below would notice if this were
  // applied to the wrong style.
  styles.ApplyStyleEx(ext(u"20% - Akzent2", 3, 31));  // no style of either name
  EXPECT_EQ(style->BuiltInId, 30);
  EXPECT_FALSE(style->Hidden);
  ASSERT_TRUE(styles.TryGetStyle(u"Mine", style));
  // A copy owns its kept elements.
  style->FutureStorage.push_back(u"<extLst/>");
  auto copy = style->Clone();
  style->FutureStorage.clear();
  EXPECT_EQ(static_cast<TStyleRecord&>(*copy).FutureStorage.size(), 1u);
}

}  // namespace
}  // namespace Vexilo
