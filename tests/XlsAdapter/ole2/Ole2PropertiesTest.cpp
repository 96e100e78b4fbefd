// Property-set streams: values of every type read from streams the test assembles, damaged streams
// refused with XlsErr 65 before anything is allocated, and sets written back, read again by the
// engine and by olefile.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "XlsAdapter/ole2/Ole2Properties.h"
#include "XlsAdapter/ole2/Ole2TestSupport.h"

namespace Vexilo {
namespace {

using namespace Testing;

using TBytesList = std::vector<uint8_t>;

// Writes the low byte first whatever the host's own order, as the stream's integers are
// little-endian: 1200 (0x4B0) becomes B0 04 00 00.
void Put32(TBytesList& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}
void Put16(TBytesList& bytes, uint16_t value) {
  bytes.push_back(uint8_t(value));
  bytes.push_back(uint8_t(value >> 8));
}
// Counts from the start of this buffer, not of the stream, so the result is aligned in the stream
// only if the buffer itself is placed at a multiple of four.
void Pad(TBytesList& bytes) {
  while (bytes.size() % 4 != 0) bytes.push_back(0);
}
// The length counts the closing zero but not the padding: "one" gives length 4 and takes 8 bytes
// in all, "three" gives length 6 and takes 12.
TBytesList Narrow(const std::string& text) {
  TBytesList bytes;
  Put32(bytes, uint32_t(text.size() + 1));
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  Pad(bytes);
  return bytes;
}

// A summary stream of one set: each property is its id and its bytes from the type on.
TBytesList PropertyStream(const std::vector<std::pair<uint32_t, TBytesList>>& properties) {
  // The set opens with its size, left 0 here because it isn't known yet; OneSet fills it in for
  // the tests that use a set by itself.
  TBytesList set;
  Put32(set, 0);
  Put32(set, uint32_t(properties.size()));
  // Offsets are counted from the start of the set, past the 8-byte head and one 8-byte entry for
  // each property. With two properties the first value lies at 24, and if that value takes 8 bytes
  // the second lies at 32.
  size_t offset = 8 + 8 * properties.size();
  for (const auto& [id, bytes] : properties) {
    Put32(set, id);
    Put32(set, uint32_t(offset));
    offset += bytes.size();
  }
  // Values go in the same order as the entries above; any other order would make the offsets
  // already written point at the wrong value.
  for (const auto& property : properties) set.insert(set.end(), property.second.begin(), property.second.end());
  // The stream begins with its byte-order mark, FE FF. The damaged-stream test swaps these two
  // bytes and expects a refusal.
  TBytesList stream = {0xFE, 0xFF, 0, 0, 6, 0, 2, 0};
  // Zeros fill the header up to byte 24, where the number of sets stands. The tests patch fixed
  // positions that follow from this layout: 24 the set count, 28 the format id, 44 the set's
  // offset, 48 the set and 52 its property count.
  stream.resize(24, 0);
  Put32(stream, 1);
  stream.insert(stream.end(), TOle2Properties::kSummaryFormatId, TOle2Properties::kSummaryFormatId + 16);
  // The set starts right behind its one entry: 24 + 4 + 16 + 4 = 48. A second entry moves it by 20
  // bytes, and this offset must then be changed too.
  Put32(stream, 48);
  stream.insert(stream.end(), set.begin(), set.end());
  return stream;
}

// Padding the whole value keeps the next property at a multiple of four: a 16-bit value takes 4 +
// 2 + 2 = 8 bytes.
TBytesList Typed(uint32_t type, const TBytesList& value) {
  TBytesList bytes;
  Put32(bytes, type);
  bytes.insert(bytes.end(), value.begin(), value.end());
  Pad(bytes);
  return bytes;
}
TBytesList Int16(uint16_t value) {
  TBytesList bytes;
  Put16(bytes, value);
  return bytes;
}
TBytesList Int32(uint32_t value) {
  TBytesList bytes;
  Put32(bytes, value);
  return bytes;
}
// Copies the host's own representation, so the bytes fit the stream only on a little-endian
// machine. The FILETIME in the next test is copied the same way.
TBytesList Double(double value) {
  TBytesList bytes(8);
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}
// Puts the parts end to end with no padding between them; a part that has to end on a four-byte
// boundary must bring its own.
TBytesList Join(std::initializer_list<TBytesList> parts) {
  TBytesList bytes;
  for (const TBytesList& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

std::string Text(const TOle2Properties& set, uint32_t id) { return ToUtf8(set.ValueText(id)); }

TEST(Ole2Properties, ValuesOfEveryTypeReadAsTheirTexts) {
  // 2012-03-19 20:13:48 UTC as a FILETIME.
  const int64_t fileTime = 129766616280000000LL;
  TBytesList fileTimeBytes(8);
  std::memcpy(fileTimeBytes.data(), &fileTime, 8);
  // Types from 0x1000 up are vectors of the type in the low bits: 0x101E is a counted list of type
  // 30. The count in a type 31 string is in UTF-16 units with the closing zero, so "aéz" has 4.
  const TBytesList stream = PropertyStream({
      {1, Typed(2, Int16(1251))},
      {2, Typed(30, Narrow("\xcf\xf0\xe8\xe2\xe5\xf2"))},  // "Привет" in code page 1251
      {3, Typed(31, Join({Int32(4), {'a', 0, 0xE9, 0, 'z', 0, 0, 0}}))},
      {4, Typed(0x101E, Join({Int32(3), Narrow("one"), Narrow("two"), Narrow("three")}))},
      {5, Typed(3, Int32(uint32_t(-7)))},
      {6, Typed(11, Int16(0xFFFF))},
      {7, Typed(5, Double(2.5))},
      {8, Typed(64, fileTimeBytes)},
      {9, Typed(7, Double(40000.75))},   // a date keeps its day only
      {10, Typed(7, Double(-1e300))},    // no date of the 1900 system: integer 0
      {11, Typed(12, Join({Int32(18), Int16(40000)}))},  // a variant holding an unsigned 16-bit value
      {13, Typed(65, Join({Int32(3), {1, 2, 3}}))},      // binary values have no text
      {14, Typed(30, Narrow(""))},
      {15, Typed(6, {0x10, 0x27, 0, 0, 0, 0, 0, 0})},    // currency 10000 / 10000
      {16, Typed(99, {})},                                // an unknown type has no value
  });
  TOle2Properties set;
  set.Load(stream, false);
  const struct {
    uint32_t Id;
    std::string Text;
  } cases[] = {
      {1, "1251"},        {2, "Привет"},    {3, "aéz"}, {4, "one;two;three"},         {5, "-7"},
      {6, "TRUE"},        {7, "2.5"},       {8, "2012-03-19T20:13:48Z"}, {9, "2009-07-06T00:00:00Z"},
      {10, "0"},          {11, "40000"},    {13, ""},   {14, ""},                     {15, "1"},
      {16, ""},           {17, ""},  // missing
  };
  for (const auto& c : cases) EXPECT_EQ(Text(set, c.Id), c.Text) << c.Id;
  // The three strings stay separate values; only ValueText joins them with semicolons.
  EXPECT_EQ(set.Values(4).size(), 3u);
  EXPECT_EQ(set.Values(16).size(), 0u);
  // The length in front of the binary data is not part of its bytes.
  EXPECT_EQ(set.Values(13).at(0).Bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Ole2Properties, CodePagesChooseHowNarrowStringsDecode) {
  const struct {
    std::vector<std::pair<uint32_t, TBytesList>> CodePage;
    std::string Bytes;
    std::string Expected;
  } cases[] = {
      {{}, "caf\xe9", "café"},                                  // no code page: 1252
      {{{1, Typed(2, Int16(1252))}}, "caf\xe9", "café"},
      {{{1, Typed(2, Int16(uint16_t(-535)))}}, "caf\xc3\xa9", "café"},  // 65001 stored signed
      {{{1, Typed(2, Int16(1251))}}, "\xe4\xe0", "да"},
      {{{1, Typed(2, Int16(1252))}}, "plain\0\0", "plain"},    // trailing zeros dropped
  };
  for (const auto& c : cases) {
    // The code page goes in ahead of the string as property 1, or is left out altogether in the
    // first case, where the reader has to fall back on its default.
    auto properties = c.CodePage;
    properties.push_back({2, Typed(30, Narrow(c.Bytes))});
    TOle2Properties set;
    set.Load(PropertyStream(properties), false);
    EXPECT_EQ(Text(set, 2), c.Expected) << c.Expected;
  }
}

TEST(Ole2Properties, DamagedStreamsAreRefused) {
  // With no properties the stream is 56 bytes: the 48-byte header and the empty set's size and
  // count. Each damaged copy below changes one field of it.
  TBytesList noSets = PropertyStream({});
  noSets[24] = 0;
  TBytesList wrongOrder = PropertyStream({});
  wrongOrder[0] = 0xFF, wrongOrder[1] = 0xFE;
  TBytesList manySets = PropertyStream({});
  Put32(manySets, 0);
  // The count becomes 0x0FFFFFFF. At 20 bytes an entry that is over 5 GB, more than 32 bits can
  // hold, while the stream has 60 bytes.
  std::memcpy(manySets.data() + 24, "\xff\xff\xff\x0f", 4);
  TBytesList manyProperties = PropertyStream({});
  // Byte 52 is the set's property count. 0x7FFFFFFF entries of 8 bytes wrap to -8 in signed 32-bit
  // arithmetic, so a limit compared in that width would let the count through.
  std::memcpy(manyProperties.data() + 52, "\xff\xff\xff\x7f", 4);
  const struct {
    const char* Name;
    TBytesList Stream;
    std::string Error;
  } cases[] = {
      {"no sets", noSets, "Xls 65"},
      {"another byte order", wrongOrder, "Xls 65"},
      {"short header", TBytesList(20, 0), "Xls 65"},
      {"more set entries than bytes", manySets, "Xls 65"},
      {"more properties than bytes", manyProperties, "Xls 65"},
      {"a string longer than the stream", PropertyStream({{2, Join({Int32(30), Int32(0x7fffffff)})}}), "Xls 65"},
      {"a vector longer than the stream", PropertyStream({{2, Join({Int32(0x1002), Int32(0x7fffffff)})}}), "Xls 65"},
      {"a dictionary longer than the stream", PropertyStream({{0, Int32(0x10000000)}}), "Xls 65"},
      {"UTF-16 longer than the stream", PropertyStream({{2, Join({Int32(31), Int32(0x40000000)})}}), "Xls 65"},
      {"a variant inside a variant", PropertyStream({{2, Join({Int32(12), Int32(12), Int32(12), Int32(3)})}}), "Xls 65"},
      {"a value cut short", PropertyStream({{2, Int32(5)}}), "Vxl 88"},
  };
  for (const auto& c : cases) {
    // Stays "none" if Load returns normally, so a damaged stream that is accepted shows up as a
    // mismatch and the loop goes on to the next case.
    std::string error = "none";
    try {
      TOle2Properties().Load(c.Stream, false);
    } catch (const EVexiloXlsAdapterException& e) {
      // The prefix tells which exception type was thrown. Lengths and counts that don't fit are
      // refused by the adapter with 65, but a double with no bytes behind its type ends in the
      // core's own error 88.
      error = "Xls " + std::to_string(e.ErrorCode());
    } catch (const EVexiloCoreException& e) {
      error = "Vxl " + std::to_string(e.ErrorCode());
    }
    EXPECT_EQ(error, c.Error) << c.Name;
  }
}

TEST(Ole2Properties, TheDocumentSummarySetSkipsHeadingPairsAndTitles) {
  const TBytesList stream = PropertyStream({{2, Typed(30, Narrow("category"))},
                                            {12, Typed(0x100C, Join({Int32(1), Int32(30), Narrow("Worksheets")}))},
                                            {13, Typed(0x101E, Join({Int32(1), Narrow("Sheet1")}))}});
  TOle2Properties set;
  // The flag alone makes the difference: PropertyStream writes the summary format id in both
  // cases, and the same bytes loaded with false give up properties 12 and 13 as ordinary values.
  set.Load(stream, true);
  EXPECT_EQ(set.Ids(), (std::vector<uint32_t>{2}));
  set.Load(stream, false);
  EXPECT_EQ(Text(set, 12), "Worksheets");
  EXPECT_EQ(Text(set, 13), "Sheet1");
}

TEST(Ole2Properties, ASavedSetReadsBackInTheEngineAndInOlefile) {
  TOle2Properties set;
  // Read first, so that the set written keeps a second set (user-defined properties) as it was.
  TBytesList source = PropertyStream({{1, Typed(2, Int16(1252))}, {2, Typed(30, Narrow("Old title"))}});
  TBytesList second = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
  // Only the low byte of the count needs changing, from 1 to 2.
  source[24] = 2;
  source.insert(source.begin() + 48, second.begin(), second.end());
  // The source is 116 bytes once the second format id is in, and the 4-byte offset inserted next
  // makes it 120, which is where the second set gets appended. Without the 4 the offset would
  // point into the end of the first set.
  const size_t secondOffset = source.size() + 4;
  TBytesList offsetBytes = Int32(uint32_t(secondOffset));
  source.insert(source.begin() + 64, offsetBytes.begin(), offsetBytes.end());
  PutUInt32At(source, 44, 68);  // the first set moved behind the second entry
  // Size 16, one property with id 5, and an offset of 16 that is the set's own end, so there is no
  // value to read. The set can only be compared as bytes, as the olefile check does below.
  const TBytesList secondSet = Join({Int32(16), Int32(1), Int32(5), Int32(16)});
  source.insert(source.end(), secondSet.begin(), secondSet.end());
  set.Load(source, false);

  set.Set(2, {TOleProperty::OfText(u"Ünïcode title")});
  TOleProperty created;
  created.Kind = TOlePropertyKind::DateTime;
  // Day 40987 is 2012-03-19, and 20:13:48 is 72828 of the day's 86400 seconds. Unlike a type 7
  // date, this value must keep its time through saving and loading.
  created.Number = 40987.0 + (20 * 3600 + 13 * 60 + 48) / 86400.0;
  set.Set(12, {created});
  TOleProperty number;
  number.Kind = TOlePropertyKind::Integer;
  number.Integer = 42;
  set.Set(14, {number});
  TOleProperty flag;
  flag.Kind = TOlePropertyKind::Boolean;
  flag.Boolean = true;
  set.Set(15, {flag});
  // Two values under one id must come back as a list, which reads as "a;bc".
  set.Set(4, {TOleProperty::OfText(u"a"), TOleProperty::OfText(u"bc")});
  const TBytesList saved = set.Save(false);

  TOle2Properties back;
  back.Load(saved, false);
  // The source said 1252; Save puts 1200 in its place, because a title such as "Ünïcode" is
  // written as UTF-16.
  EXPECT_EQ(Text(back, 1), "1200");
  EXPECT_EQ(Text(back, 2), "Ünïcode title");
  EXPECT_EQ(Text(back, 12), "2012-03-19T20:13:48Z");
  EXPECT_EQ(Text(back, 14), "42");
  EXPECT_EQ(Text(back, 15), "TRUE");
  EXPECT_EQ(Text(back, 4), "a;bc");

  TMemoryStream file;
  WriteNewOle2File(file, {{u"\u0005SummaryInformation", false, saved}});
  // The script takes the second set's offset from bytes 64 to 67 rather than assuming 120, since
  // the new properties make the first set longer. The set found there must be the same 16 bytes
  // that were put in.
  const std::string read = RunOlefile(file.Bytes(),
                                      "import struct\n"
                                      "p = f.getproperties('\\x05SummaryInformation', convert_time=True)\n"
                                      "print(p[1], p[2].rstrip('\\x00'), p[12], p[14], p[15])\n"
                                      "s = f.openstream('\\x05SummaryInformation').read()\n"
                                      "o = struct.unpack('<I', s[64:68])[0]\n"
                                      "print(struct.unpack('<I', s[24:28])[0], s[48:64].hex(), s[o:o + 16].hex())");
  EXPECT_EQ(read, "1200 Ünïcode title 2012-03-19 20:13:48 42 True\n"
                  "2 05d5cdd59c2e1b10939708002b2cf9ae 10000000010000000500000010000000\n");
}

// A set alone (as the user-defined set of custom properties follows the document-summary set): its
// dictionary names in the set's code page, or UTF-16 with each entry padded to four bytes under
// code page 1200, whichever of the code page and the dictionary comes first.
TBytesList OneSet(const std::vector<std::pair<uint32_t, TBytesList>>& properties) {
  // Cutting off the 48-byte header leaves the offsets valid, because they count from the start of
  // the set.
  TBytesList stream = PropertyStream(properties);
  TBytesList set(stream.begin() + 48, stream.end());
  PutUInt32At(set, 0, uint32_t(set.size()));
  return set;
}

// The length counts UTF-16 units with the closing zero, not bytes, and leaves out the padding:
// "ab" has length 3, takes 6 bytes and is padded to 8.
TBytesList WideName(uint32_t id, const std::u16string& name) {
  TBytesList bytes = Join({Int32(id), Int32(uint32_t(name.size() + 1))});
  for (char16_t c : name) Put16(bytes, c);
  Put16(bytes, 0);
  Pad(bytes);
  return bytes;
}

// No padding, so the next entry may start at an odd position: "Märkus" takes 8 + 7 = 15 bytes in
// code page 1252.
TBytesList NarrowName(uint32_t id, const std::string& name) {
  TBytesList bytes = Join({Int32(id), Int32(uint32_t(name.size() + 1))});
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.push_back(0);
  return bytes;
}

// The dictionary is read as property 0, one value for each name, with the property id in Integer
// and the name in Text.
std::string Names(const TOle2Properties& set) {
  std::string names;
  for (const TOleProperty& name : set.Values(0)) names += std::to_string(name.Integer) + "=" + ToUtf8(name.Text) + " ";
  return names;
}

TEST(Ole2Properties, DictionariesNameThePropertiesOfASet) {
  const struct {
    const char* Case;
    TBytesList Set;
    std::string Names;
  } cases[] = {
      {"UTF-16, the dictionary before the code page",
       OneSet({{0, Join({Int32(3), WideName(2, u"ICV"), WideName(3, u"Tähtaeg"), WideName(4, u"ab")})},
               {1, Typed(2, Int16(1200))},
               {2, Typed(31, Join({Int32(2), {'x', 0, 0, 0}}))}}),
       "2=ICV 3=Tähtaeg 4=ab "},
      {"code page 1252 after the dictionary, names unpadded",
       OneSet({{1, Typed(2, Int16(1252))},
               {0, Join({Int32(2), NarrowName(7, "M\xe4rkus"), NarrowName(9, "Ab"), {0, 0, 0}})}}),
       "7=Märkus 9=Ab "},
      {"a name of length 1 is empty", OneSet({{0, Join({Int32(1), NarrowName(5, ""), {0, 0, 0}})}}), "5= "},
  };
  for (const auto& c : cases) {
    TOle2Properties set;
    set.LoadSet(c.Set);
    EXPECT_EQ(Names(set), c.Names) << c.Case;
    // Written back in UTF-16 under code page 1200, the names read again.
    TOle2Properties again;
    again.LoadSet(set.SaveSet());
    EXPECT_EQ(Names(again), c.Names) << c.Case;
    // Holds for the last case too, whose source has no code page at all.
    EXPECT_EQ(Text(again, 1), "1200") << c.Case;
  }
  // A dictionary longer than the set is no property set.
  const TBytesList cut = OneSet({{0, Join({Int32(1), Int32(7), Int32(1000)})}});
  // The dictionary's count of 1 is believable; it is the name's length of 1000, with no characters
  // behind it, that must be refused.
  try {
    TOle2Properties().LoadSet(cut);
    // Reached only when nothing was thrown. Without it the test would pass silently, as the check
    // of the error code sits in the handler.
    ADD_FAILURE() << "a cut dictionary was read";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), 65);
  }
}

TEST(Ole2Properties, TheSetsAfterTheFirstAreReplacedAddedAndRemovedByFormatId) {
  TOle2Properties set;
  set.Load(PropertyStream({{2, Typed(30, Narrow("title"))}}), true);
  // A null pointer means that the stream has no set with this format id.
  EXPECT_EQ(set.OtherSet(TOle2Properties::kUserDefinedFormatId), nullptr);
  const TBytesList user =
      OneSet({{0, Join({Int32(1), WideName(2, u"Name")})}, {1, Typed(2, Int16(1200))}, {2, Typed(3, Int32(5))}});
  set.SetOtherSet(TOle2Properties::kUserDefinedFormatId, user);
  TOle2Properties back;
  back.Load(set.Save(true), true);
  ASSERT_NE(back.OtherSet(TOle2Properties::kUserDefinedFormatId), nullptr);
  // The set must come back byte for byte, not merely with equal values, so it is kept as it was
  // given and not written anew.
  EXPECT_EQ(*back.OtherSet(TOle2Properties::kUserDefinedFormatId), user);
  TOle2Properties custom;
  custom.LoadSet(*back.OtherSet(TOle2Properties::kUserDefinedFormatId));
  EXPECT_EQ(Names(custom), "2=Name ");
  EXPECT_EQ(Text(custom, 2), "5");

  // An empty set removes the entry, and after another save and load it must be gone while the
  // first set still has its title.
  back.SetOtherSet(TOle2Properties::kUserDefinedFormatId, {});
  TOle2Properties none;
  none.Load(back.Save(true), true);
  EXPECT_EQ(none.OtherSet(TOle2Properties::kUserDefinedFormatId), nullptr);
  EXPECT_EQ(Text(none, 2), "title");
}

}  // namespace
}  // namespace Vexilo
