/*
 * Checks the number format list, which maps format texts to ids and back, and the record that
 * stores one format. AddFormat first looks for a built-in or stored text and otherwise stores the
 * text under a new id, at least 164 and above the highest stored one. Saving has two forms: binary
 * records, which fail for ids above 382, and Pocket Excel records, which come with a numbering of
 * their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "XlsAdapter/records/RecordTestUtil.h"
#include "Core/numberformat/NumberFormat.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/records/PxlStream.h"
#include "Core/streams/MemoryStream.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::XlsErrorOf;

// Takes the id first, the reverse of CreateNew.
std::unique_ptr<TFormatRecord> Stored(int32_t id, const std::u16string& text) { return TFormatRecord::CreateNew(text, id); }

TEST(FormatRecordList, AddFormatUsesBuiltInsThenCustomIds) {
  TFormatRecordList list;
  EXPECT_EQ(list.AddFormat(u"0.00"), 2);
  EXPECT_EQ(list.AddFormat(u""), 0);
  EXPECT_EQ(list.AddFormat(u"@"), 49);
  EXPECT_EQ(list.AddFormat(u"0.000"), 164);
  EXPECT_EQ(list.AddFormat(u"0.0000"), 165);
  EXPECT_EQ(list.AddFormat(u"0.000"), 164);
  EXPECT_EQ(list.GetFormat(165), u"0.0000");
  EXPECT_EQ(list.GetFormat(14), TVxlNumberFormat::DefaultDateFormat());
  EXPECT_EQ(list.GetFormat(22), TVxlNumberFormat::DefaultDateTimeFormat());
  // 15 and 16 show the day without a leading zero: 1-Feb-11.
  EXPECT_EQ(list.GetFormat(15), u"d-mmm-yy");
  EXPECT_EQ(list.GetFormat(16), u"d-mmm");
  EXPECT_EQ(list.AddFormat(u"d-mmm-yy"), 15);
  // An id that is neither built in nor stored gives an empty text here, while GetBuiltInFormat(50)
  // throws.
  EXPECT_EQ(list.GetFormat(50), u"");
  EXPECT_EQ(list.GetFormat(-3), u"");
}

TEST(FormatRecordList, StoredFormatsDecideTheNextIdAndTheTextLookup) {
  TFormatRecordList list;
  list.AddRecord(Stored(200, u"0.0"));
  EXPECT_EQ(list.AddFormat(u"0.000"), 201);
  // Two stored formats with the same text: the one stored last answers.
  list.AddRecord(Stored(170, u"0.0"));
  EXPECT_EQ(list.AddFormat(u"0.0"), 170);
  // Replacing a stored format forgets its old text.
  list.AddRecord(Stored(170, u"#.#"));
  EXPECT_EQ(list.AddFormat(u"#.#"), 170);
  EXPECT_EQ(list.GetFormat(170), u"#.#");
  // Id 200 still holds this text, so it answers again once 170 has changed.
  EXPECT_EQ(list.AddFormat(u"0.0"), 200);
  // A stored format with a built-in id wins over the built-in text.
  list.AddRecord(Stored(3, u"#,##0;(#,##0)"));
  EXPECT_EQ(list.GetFormat(3), u"#,##0;(#,##0)");
}

TEST(FormatRecordList, FarIdsAreStoredSparsely) {
  TFormatRecordList list;
  list.AddRecord(Stored(2147483000, u"0.0"));
  // One huge id must cost one entry, not a table reaching up to it.
  EXPECT_EQ(list.StoredCount(), 1);
  EXPECT_EQ(list.GetFormat(2147483000), u"0.0");
  EXPECT_EQ(list.AddFormat(u"0.00000"), 2147483001);
  // Such ids do not fit a binary file.
  testing::Bytes out;
  MemOle2 stream;
  EXPECT_EQ(XlsErrorOf([&] { list.SaveToStream(stream, nullptr); }), int32_t(XlsErr::TooManyNumberFormats));
  // INT32_MAX is refused on adding; no next id could follow it in 32 bits.
  EXPECT_EQ(XlsErrorOf([&] { list.AddRecord(Stored(INT32_MAX, u"x")); }), int32_t(XlsErr::TooManyNumberFormats));
}

TEST(FormatRecordList, PocketExcelNumbering) {
  TFormatRecordList list;
  list.AddRecord(Stored(164, u"a0"));
  list.AddRecord(Stored(170, u"b0"));
  list.AddRecord(Stored(180, u"c0"));
  EXPECT_EQ(list.FindFormatForCopy(u"@"), 39);
  EXPECT_EQ(list.FindFormatForCopy(u""), 0);
  EXPECT_EQ(list.FindFormatForCopy(u"c0"), 235);
  // An unknown text gives 0, the same answer as an empty one.
  EXPECT_EQ(list.FindFormatForCopy(u"unknown"), 0);
  EXPECT_EQ(list.GetFormatForCopy(25), u"mmmm d\\, yyyy");
  EXPECT_EQ(list.GetFormatForCopy(36), u"# ??\?/???");
  EXPECT_EQ(list.GetFormatForCopy(170), u"b0");
  EXPECT_EQ(list.GetFormatForCopy(160), u"");

  TMemoryStream out;
  TPxlStream pxl(out);
  list.SaveToPxl(pxl, nullptr);
  // Each record is 0x1E, a character count and 16-bit characters. No id is written, so only the
  // order identifies a format.
  EXPECT_EQ(out.Bytes(), (TBytes{0x1E, 2, 'a', 0, '0', 0, 0x1E, 2, 'b', 0, '0', 0, 0x1E, 2, 'c', 0, '0', 0}));
}

TEST(FormatRecordList, WritesUpToId382) {
  TFormatRecordList list;
  // Makes 219 distinct texts, since the number of zeros and the last letter together encode i.
  // They take ids 164 to 382, the last one that can be saved.
  for (int32_t i = 0; i < 219; ++i) list.AddFormat(u"0." + std::u16string(size_t(i / 10 + 1), u'0') + char16_t(u'a' + i % 10));
  MemOle2 ok;
  list.SaveToStream(ok, nullptr);
  EXPECT_EQ(int64_t(ok.GetBytes().size()), list.TotalSize());
  // The list itself accepts id 383; only saving fails.
  EXPECT_EQ(list.AddFormat(u"one more"), 383);
  MemOle2 failing;
  EXPECT_EQ(XlsErrorOf([&] { list.SaveToStream(failing, nullptr); }), int32_t(XlsErr::TooManyNumberFormats));
}

TEST(FormatRecord, BodyRoundTripAndChecks) {
  // id 0xA4, "0.0" stored 8-bit.
  const Bytes body = {0xA4, 0x00, 0x03, 0x00, 0x00, '0', '.', '0'};
  TFormatRecord format(kFormatRecordId, body);
  EXPECT_EQ(format.FormatId, 164);
  EXPECT_EQ(format.Text, u"0.0");
  // The header is record id 0x041E and body length 8, both little-endian.
  Bytes expected = {0x1E, 0x04, 0x08, 0x00};
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(testing::Written(format), expected);

  // The euro sign does not fit in 8 bits, so TotalSize has to allow for wider characters.
  auto wide = TFormatRecord::CreateNew(u"0 \u20AC", 165);
  EXPECT_EQ(int64_t(testing::Written(*wide).size()), wide->TotalSize());
  // Empty and overlong texts share one error code; 255 characters is the limit.
  EXPECT_EQ(XlsErrorOf([] { TFormatRecord::CreateNew(u"", 164); }), int32_t(XlsErr::FormatStringTooLong));
  EXPECT_EQ(XlsErrorOf([] { TFormatRecord::CreateNew(std::u16string(256, u'0'), 164); }),
            int32_t(XlsErr::FormatStringTooLong));
  EXPECT_EQ(XlsErrorOf([] { TFormatRecord::CreateNew(u"0", -1); }), int32_t(XlsErr::TooManyNumberFormats));
  EXPECT_THROW(GetBuiltInFormat(50), ERangeError);
}

}  // namespace
}  // namespace Vexilo
