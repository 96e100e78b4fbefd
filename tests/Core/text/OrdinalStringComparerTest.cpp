/*
 * Checks the string comparers, the comparer for format settings, and the helpers that move an
 * exact number of bytes through a stream. For the comparers the main rule is that Equals and
 * GetHashCode agree: whatever is equal must hash equally, or a hash table would miss it, while
 * unequal values may share a hash. The stream helpers are tried on a source that delivers less
 * than it is asked for.
 */
#include <gtest/gtest.h>

#include "Core/text/FormatSettings.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/OrdinalStringComparer.h"
#include "Core/streams/Stream.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

TEST(OrdinalStringComparer, OrdersByLittleEndianBytes) {
  const auto& cmp = CaseSensitiveStringComparer();
  struct Case {
    std::u16string a, b;
    int sign;
  };
  const Case cases[] = {
      {u"a", u"ab", -1},
      {u"ab", u"a", 1},
      {u"abc", u"abc", 0},
      {u"\u0100", u"\u00FF", -1},  // bytes 00 01 against FF 00
      {u"\u0201", u"\u0102", -1},  // low bytes decide first: 01 before 02
      {u"B", u"a", -1},
      {u"", u"", 0},
  };
  for (const auto& c : cases) {
    const int32_t r = cmp.Compare(c.a, c.b);
    // Only the sign is compared, since the table does not fix how large the result is.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  // The case-sensitive table above has this same pair the other way round, because "B" is 0x42 and
  // "a" is 0x61.
  EXPECT_EQ(IgnoreCaseStringComparer().Compare(u"B", u"a"), 1);  // "b" after "a"
}

TEST(OrdinalStringComparer, CaseModesAgreeWithTheirHashes) {
  const auto& ignoreCase = IgnoreCaseStringComparer();
  const auto& exact = CaseSensitiveStringComparer();
  EXPECT_TRUE(ignoreCase.Equals(u"Sheet1", u"SHEET1"));
  EXPECT_EQ(ignoreCase.GetHashCode(u"Sheet1"), ignoreCase.GetHashCode(u"SHEET1"));
  // Case folding has to reach beyond ASCII, in Equals and in the hash alike: U+00D5 and U+00F5 are
  // one letter in two cases.
  EXPECT_TRUE(ignoreCase.Equals(u"T\u00D5LKED", u"t\u00F5lked"));
  EXPECT_EQ(ignoreCase.GetHashCode(u"T\u00D5LKED"), ignoreCase.GetHashCode(u"t\u00F5lked"));
  EXPECT_EQ(ignoreCase.Compare(u"Sheet1", u"SHEET1"), 0);
  EXPECT_FALSE(exact.Equals(u"Sheet1", u"SHEET1"));
  EXPECT_NE(exact.GetHashCode(u"Sheet1"), exact.GetHashCode(u"SHEET1"));
  EXPECT_NE(exact.Compare(u"Sheet1", u"SHEET1"), 0);
  EXPECT_FALSE(ignoreCase.Equals(u"ab", u"abc"));
  EXPECT_TRUE(exact.CaseSensitive());
  EXPECT_FALSE(ignoreCase.CaseSensitive());
}

TEST(FFSComparer, EqualSettingsHashEqually) {
  const TFFSComparer cmp;
  const TVexiloFormatSettings a(InitInvariantFormatSettings());
  // A second object with the same content, so that comparing addresses would not be enough to call
  // them equal.
  const TVexiloFormatSettings b(InitInvariantFormatSettings());
  TRegionalSettings changed = InitInvariantFormatSettings();
  changed.LongMonthNames[11] = u"Detsember";
  const TVexiloFormatSettings c(changed);
  EXPECT_TRUE(cmp.Equals(&a, &b));
  EXPECT_EQ(cmp.GetHashCode(&a), cmp.GetHashCode(&b));
  EXPECT_FALSE(cmp.Equals(&a, &c));
  EXPECT_EQ(cmp.GetHashCode(&a), cmp.GetHashCode(&c));  // names take no part in the hash
  // Starts again from the invariant record, so that the decimal separator is the only difference
  // from a.
  changed = InitInvariantFormatSettings();
  changed.DecimalSeparator = u',';
  const TVexiloFormatSettings d(changed);
  EXPECT_FALSE(cmp.Equals(&a, &d));
  EXPECT_EQ(cmp.GetHashCode(&a), cmp.GetHashCode(&d));  // separators count as 0
  // The comma stays set, but it was just shown not to move the hash, so the new date format must
  // be what does.
  changed.ShortDateFormat = u"d.MM.yyyy";
  const TVexiloFormatSettings e(changed);
  EXPECT_NE(cmp.GetHashCode(&a), cmp.GetHashCode(&e));
  EXPECT_EQ(cmp.GetHashCode(nullptr), 0);
  EXPECT_TRUE(cmp.Equals(nullptr, nullptr));
  EXPECT_FALSE(cmp.Equals(&a, nullptr));
}

namespace {

// Hands over at most one byte per call, like a stream that decodes as it goes.
class TTrickleStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // A request for 0 bytes stays 0, so the limit never reads more than was asked for.
  int64_t Read(void* buffer, int64_t count) override { return TMemoryStream::Read(buffer, count > 0 ? 1 : 0); }
};

}  // namespace

TEST(StreamBuffer, ReadsExactlyOrRaises) {
  TTrickleStream stream(TBytes{1, 2, 3, 4});
  uint8_t buf[4] = {};
  // This takes three calls of Read; a helper that called it once would leave buf[2] at 0.
  ReadStreamBuffer(stream, buf, 3);
  EXPECT_EQ(buf[2], 3);
  // One byte is left and two are wanted, so the stream ends halfway through.
  EXPECT_THROW(ReadStreamBuffer(stream, buf, 2), EReadError);
  // The stream is at its end by now, yet asking for nothing must not raise.
  ReadStreamBuffer(stream, buf, 0);
  TMemoryStream out;
  const uint8_t data[] = {9, 8, 7};
  WriteStreamBuffer(out, data, 3);
  EXPECT_EQ(out.Bytes(), (TBytes{9, 8, 7}));
}
