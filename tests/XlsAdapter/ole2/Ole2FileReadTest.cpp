#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "Core/errors/CoreErrors.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/crypto/EncryptionFactory.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/crypto/XorEncryption.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/ole2/Ole2TestSupport.h"
#include "XlsAdapter/ole2/TestBytes.h"

namespace Vexilo {
namespace {

using namespace Testing;
using namespace std::literals;

// Our own listing in the olefile format: the path below the root joined by "/", UTF-8 in hex.
std::string Listing(TOle2File& file) {
  std::string text;
  for (const std::u16string& path : file.GetStreamNames()) {
    std::u16string below = path.substr(1);
    below = below.substr(below.find(u'\0') + 1);
    std::replace(below.begin(), below.end(), u'\0', u'/');
    const std::string utf8 = ToUtf8(below);
    file.SelectStream(path);
    const auto bytes = ReadWhole(file);
    text += ToHex(std::vector<uint8_t>(utf8.begin(), utf8.end())) + " " + std::to_string(bytes.size()) + " " +
            ToHex(EncryptionFactory().CreateHash(160)->ComputeHash(bytes)) + "\n";
  }
  return text;
}

TEST(Ole2FileReadTest, FilesOfOtherProgramsReadLikeOlefileReadsThem) {
  int compared = 0;
  for (const std::string& path : RealWorkbookPaths()) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    TMemoryStream stream(bytes);
    TOle2File file(stream, true);
    const bool olefileSeesOne = bytes.size() >= 8 && bytes[0] == 0xD0 && bytes[1] == 0xCF;
    ASSERT_EQ(file.IsNotCompoundFile(), !olefileSeesOne) << path;
    if (file.IsNotCompoundFile()) {
      EXPECT_EQ(stream.GetPosition(), 0) << path;
      continue;
    }
    EXPECT_EQ(SortedLines(Listing(file)), SortedLines(RunOlefile(bytes, kOlefileListing))) << path;
    ++compared;
  }
  EXPECT_GE(compared, 17);
}

TEST(Ole2FileReadTest, StreamsBigAndSmallInBothSectorSizes) {
  for (const char* name : {"sizes.cfb", "sizes-v4.cfb"}) {
    SCOPED_TRACE(name);
    TMemoryStream stream(ReadFileBytes(Ole2Fixture(name)));
    TOle2File file(stream);
    struct {
      std::u16string_view name;
      size_t size;
      int seed;
    } const cases[] = {
        {u"Big", 4096, 1},       // exactly the cut-off: ordinary sectors
        {u"Small", 4095, 2},     // one byte less: the mini stream
        {u"\u0005SummaryInformation", 300, 4},
        {u"WORKBOOK", 100, 9},   // ASCII case is ignored; the first match in directory order wins
        {u"\0Root Entry\0Workbook"sv, 5000, 3},
        {u"\0ROOT ENTRY\0sub\0workbook"sv, 100, 9},
        {u"Caf\u00e9", 10, 5},
    };
    for (const auto& c : cases) {
      file.SelectStream(c.name);
      EXPECT_EQ(file.StreamSize(), static_cast<int64_t>(c.size));
      EXPECT_EQ(ReadWhole(file), Pattern(c.size, c.seed));
    }
    // Non-ASCII letters must match exactly.
    EXPECT_FALSE(file.SelectStreamEx(u"CAF\u00c9", true));
    EXPECT_EQ(XlsErrorOf([&] { file.SelectStream(u"Missing"); }), 7);
    EXPECT_EQ(file.StreamSize(), 0);  // a failed select leaves nothing selected
    EXPECT_FALSE(file.SelectStreamEx(u"\0Root Entry\0Sub\0Big"sv, true));
  }
}

TEST(Ole2FileReadTest, ReadingPiecesSkippingAndTheEnd) {
  TMemoryStream stream(ReadFileBytes(Ole2Fixture("sizes.cfb")));
  TOle2File file(stream);
  for (std::u16string_view name : {u"Small"sv, u"\0Root Entry\0Workbook"sv}) {
    file.SelectStream(name);
    const int64_t size = file.StreamSize();
    const auto expected = Pattern(static_cast<size_t>(size), size == 4095 ? 2 : 3);
    std::vector<uint8_t> got(static_cast<size_t>(size));
    // Pieces of odd sizes cross mini sectors and sectors; a skipped range keeps the rest in place.
    int64_t at = 0;
    for (int64_t step = 1; at < size; step = step * 3 % 1000 + 1) {
      const int64_t take = std::min(step, size - at);
      file.Read(at % 5 == 0 ? nullptr : got.data() + at, take);
      if (at % 5 == 0) std::copy(expected.begin() + at, expected.begin() + at + take, got.begin() + at);
      at += take;
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(file.Position(), size);
    EXPECT_TRUE(file.Eof(0));
    file.Read(nullptr, 0);  // nothing to do at the end
    // One byte more than is left: XlsErr 13 with the missing count, nothing copied.
    file.SetPosition(size - 4);
    EXPECT_FALSE(file.Eof(3));
    EXPECT_TRUE(file.Eof(4));
    std::vector<uint8_t> five(5, 0xAA);
    try {
      file.Read(five.data(), 5);
      ADD_FAILURE();
    } catch (const EVexiloXlsAdapterException& e) {
      EXPECT_EQ(e.ErrorCode(), 13);
      EXPECT_EQ(e.Message(), u"End of stream reached with 1 bytes left to read");
    }
    EXPECT_EQ(five, std::vector<uint8_t>(5, 0xAA));
    EXPECT_EQ(file.Position(), size - 4);
    // Seeking forward reads on; going back is refused.
    file.SetPosition(10);
    file.SeekForward(10);
    file.SeekForward(700);
    EXPECT_EQ(file.Position(), 700);
    EXPECT_EQ(XlsErrorOf([&] { file.SeekForward(699); }), 4);
    EXPECT_EQ(XlsErrorOf([&] { file.SetPosition(size + 1); }), 12);
    EXPECT_EQ(XlsErrorOf([&] { file.SetPosition(-1); }), 12);
  }
}

TEST(Ole2FileReadTest, StreamNamesInTreeOrderSelectBack) {
  TMemoryStream stream(ReadFileBytes(Ole2Fixture("sizes.cfb")));
  TOle2File file(stream);
  // Each node, then its left subtree, its right subtree, and last its child tree: the stream inside
  // the storage "Sub" (the first child) comes after all of Sub's right siblings.
  const std::vector<std::u16string> expected = {
      u"\0Root Entry\0Big"s, u"\0Root Entry\0Small"s, u"\0Root Entry\0Workbook"s,
      u"\0Root Entry\0\u0005SummaryInformation"s, u"\0Root Entry\0Caf\u00e9"s, u"\0Root Entry\0Sub\0Workbook"s};
  EXPECT_EQ(file.GetStreamNames(), expected);
}

TEST(Ole2FileReadTest, NoCompoundFile) {
  std::vector<uint8_t> bytes(600, 0x41);
  TMemoryStream stream(bytes);
  stream.SetPosition(3);
  TOle2File tolerant(stream, true);
  EXPECT_TRUE(tolerant.IsNotCompoundFile());
  EXPECT_EQ(stream.GetPosition(), 3);
  EXPECT_EQ(XlsErrorOf([&] { TOle2File strict(stream); }), 7);
  TMemoryStream shortStream(TBytes{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
  EXPECT_TRUE(TOle2File(shortStream, true).IsNotCompoundFile());
}

TEST(Ole2FileReadTest, DamagedFilesAreRefused) {
  struct {
    const char* name;
    const char16_t* stream;  // read after opening, or null
    int32_t error;
  } const cases[] = {
      {"bad-shift.cfb", nullptr, 4},            // a sector shift other than 9 or 12
      {"difat-ends-early.cfb", nullptr, 4},     // fewer DIFAT sectors than announced
      {"fat-self-loop.cfb", u"Loop", 4},        // a link from a sector to itself
      {"fat-shared-link.cfb", u"Two", 4},       // a sector two links lead to (see below)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream(ReadFileBytes(Ole2Fixture(c.name)));
    EXPECT_EQ(XlsErrorOf([&] {
                TOle2File file(stream);
                if (!c.stream) return;
                file.SelectStream(c.stream);
                ReadWhole(file);
              }),
              c.error);
  }
  // Chains that avoid the damaged links read normally.
  TMemoryStream loop(ReadFileBytes(Ole2Fixture("fat-self-loop.cfb")));
  TOle2File file(loop);
  file.SelectStream(u"Fine");
  EXPECT_EQ(ReadWhole(file), Pattern(4200, 2));
  file.SelectStream(u"Loop");
  std::vector<uint8_t> first(512);
  file.Read(first.data(), 512);  // the first sector's link is sound
  const auto loopData = Pattern(5000, 1);
  EXPECT_EQ(first, std::vector<uint8_t>(loopData.begin(), loopData.begin() + 512));
  // The sector two links lead to: the link loaded second is the one refused.
  TMemoryStream shared(ReadFileBytes(Ole2Fixture("fat-shared-link.cfb")));
  TOle2File sharedFile(shared);
  sharedFile.SelectStream(u"One");
  EXPECT_EQ(ReadWhole(sharedFile), Pattern(4096, 1));
}

TEST(Ole2FileReadTest, StreamLongerThanItsTableCanChainIsRefused) {
  // A size beyond what the table can chain could only be read by going round a loop for ever.
  TBytes bytes = ReadFileBytes(Ole2Fixture("sizes.cfb"));
  const TBytes name = {'B', 0, 'i', 0, 'g', 0, 0, 0};
  const auto entry = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(entry, bytes.end());
  const size_t sizeField = static_cast<size_t>(entry - bytes.begin()) + 120;
  for (const uint32_t size : {0x7FFFFFFFu, 0xFFFFFFF0u}) {
    for (int i = 0; i < 4; ++i) bytes[sizeField + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    TMemoryStream stream(bytes);
    TOle2File file(stream);
    EXPECT_EQ(XlsErrorOf([&] { file.SelectStream(u"Big"); }), 4);
  }
}

TEST(Ole2FileReadTest, SiblingTreeThatLoopsStopsTheWalk) {
  TMemoryStream stream(ReadFileBytes(Ole2Fixture("directory-loop.cfb")));
  TOle2File file(stream);
  EXPECT_EQ(XlsErrorOf([&] { file.GetStreamNames(); }), 4);
  EXPECT_EQ(XlsErrorOf([&] { file.SelectStream(u"\0Root Entry\0D"sv); }), 4);
  file.SelectStream(u"C");  // the search by name follows the directory, not the tree
  EXPECT_EQ(ReadWhole(file), Pattern(10, 3));
}

TEST(Ole2FileReadTest, FreeDifatSlotKeepsTheIndexesOfLaterFatSectors) {
  TMemoryStream stream(ReadFileBytes(Ole2Fixture("free-difat-slot.cfb")));
  TOle2File file(stream);
  file.SelectStream(u"Workbook");
  EXPECT_EQ(ReadWhole(file), Pattern(4500, 6));
}

TEST(Ole2FileReadTest, SectorCutShortIsZeroFilledAndOneBeyondTheEndIsAFileError) {
  auto bytes = ReadFileBytes(Ole2Fixture("truncated.cfb"));
  {
    TMemoryStream stream(bytes);
    TOle2File file(stream);
    file.SelectStream(u"Workbook");
    auto expected = Pattern(5000, 8);
    for (size_t i = 4920; i < expected.size(); ++i) expected[i] = 0;
    // Read the cut sector after a full one, so that stale buffer bytes would show.
    EXPECT_EQ(ReadWhole(file), expected);
  }
  ASSERT_GT(bytes.size(), 312u);
  bytes.erase(bytes.end() - 312, bytes.end());  // the last sector is gone entirely
  TMemoryStream stream(bytes);
  TOle2File file(stream);
  file.SelectStream(u"Workbook");
  // An engine error, so that a caller catching the engine's errors sees it.
  try {
    ReadWhole(file);
    ADD_FAILURE();
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), 4);
  }
  // The same when the sector missing is one the open reads (here the directory).
  TBytes noDirectory = ReadFileBytes(Ole2Fixture("sizes.cfb"));
  noDirectory.resize(512);
  TMemoryStream headerOnly(noDirectory);
  EXPECT_EQ(XlsErrorOf([&] { TOle2File open(headerOnly); }), 4);
}

// A compound file of 512-byte sectors made here: header, FAT (sector 0), directory (sector 1), and
// one big stream "Big" (sectors 2..9); with `small`, a stream "Small" of 100 bytes in the mini
// stream, whose table the header announces as given.
TBytes OneBigStreamFile(uint32_t firstMiniFat, uint32_t miniFatCount, bool small) {
  TBytes file(512 * 11, 0);
  const auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(value >> (8 * i));
  };
  const auto put16 = [&](size_t at, uint16_t value) { file[at] = uint8_t(value), file[at + 1] = uint8_t(value >> 8); };
  const uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(signature), std::end(signature), file.begin());
  put16(24, 0x3E), put16(26, 3), put16(28, 0xFFFE), put16(30, 9), put16(32, 6);
  put32(44, 1), put32(48, 1), put32(56, 4096), put32(60, firstMiniFat), put32(64, miniFatCount);
  put32(68, Ole2::EndOfChain), put32(76, 0);
  for (size_t i = 1; i < 109; ++i) put32(76 + 4 * i, Ole2::FreeSect);
  const size_t fat = 512;
  for (size_t i = 0; i < 128; ++i) put32(fat + 4 * i, Ole2::FreeSect);
  put32(fat, Ole2::FatSect), put32(fat + 4, Ole2::EndOfChain);
  for (uint32_t s = 2; s < 10; ++s) put32(fat + 4 * s, s + 1 < 10 ? s + 1 : Ole2::EndOfChain);
  const auto entry = [&](size_t index, std::u16string_view name, uint8_t type, uint32_t start, uint32_t size,
                         uint32_t right, uint32_t child) {
    const size_t at = 1024 + 128 * index;
    for (size_t i = 0; i < name.size(); ++i) put16(at + 2 * i, name[i]);
    put16(at + 64, uint16_t(2 * name.size() + 2));
    file[at + 66] = type;
    file[at + 67] = 1;  // black
    put32(at + 68, Ole2::FreeSect), put32(at + 72, right), put32(at + 76, child);
    put32(at + 116, start), put32(at + 120, size);
  };
  entry(0, u"Root Entry", 5, Ole2::EndOfChain, 0, Ole2::FreeSect, 1);
  entry(1, u"Big", 2, 2, 4096, small ? 2 : Ole2::FreeSect, Ole2::FreeSect);
  if (small) entry(2, u"Small", 2, 0, 100, Ole2::FreeSect, Ole2::FreeSect);
  const auto data = Pattern(4096, 5);
  std::copy(data.begin(), data.end(), file.begin() + 512 * 3);
  return file;
}

TEST(Ole2FileReadTest, AnnouncedMiniFatSectorsThatAreNotThereFailOnlyTheStreamsThatNeedThem) {
  // The mini FAT chain ends at once although one sector is announced; no stream is small.
  const TBytes announced = OneBigStreamFile(Ole2::EndOfChain, 1, false);
  {
    TMemoryStream stream(announced);
    TOle2File file(stream);
    file.SelectStream(u"Big");
    EXPECT_EQ(ReadWhole(file), Pattern(4096, 5));
  }
  // olefile reads it as well.
  EXPECT_EQ(SortedLines(RunOlefile(announced, kOlefileListing)).size(), 1u);
  // A small stream that needs the missing table is refused, not the file.
  TMemoryStream withSmall(OneBigStreamFile(Ole2::EndOfChain, 1, true));
  TOle2File file(withSmall);
  EXPECT_EQ(XlsErrorOf([&] { file.SelectStream(u"Small"); }), 4);
  file.SelectStream(u"Big");
  EXPECT_EQ(ReadWhole(file), Pattern(4096, 5));
  // A chain shorter than announced keeps the entries it has: the small stream in them reads.
  TMemoryStream shorter(ReadFileBytes(Ole2Fixture("minifat-ends-early.cfb")));
  TOle2File early(shorter);
  early.SelectStream(u"Tiny");
  EXPECT_EQ(ReadWhole(early), Pattern(100, 6));
}

TEST(Ole2FileReadTest, XorObfuscatedWorkbookDecodesWithItsPassword) {
  TMemoryStream stream(ReadFileBytes(VEXILO_FIXTURES_DIR "/real/msoffcrypto/xor_password_123456789012345.xls"));
  TOle2File file(stream);
  file.SelectStream(u"Workbook");
  std::unique_ptr<TXorEncryption> engine;
  int fonts = 0;
  while (!file.Eof(3)) {
    uint8_t header[4];
    file.Read(header, 4);
    const uint16_t id = static_cast<uint16_t>(header[0] | header[1] << 8);
    const uint16_t length = static_cast<uint16_t>(header[2] | header[3] << 8);
    std::vector<uint8_t> body(length);
    const int64_t at = file.Position();
    file.Read(body.data(), length);
    if (id == 0x002F) {
      ASSERT_EQ(length, 6);
      engine = TXorEncryption::CreateFromData(static_cast<uint16_t>(body[2] | body[3] << 8), u"123456789012345",
                                              static_cast<uint16_t>(body[4] | body[5] << 8));
      EXPECT_TRUE(engine->CheckPassword(u"123456789012345"));
      EXPECT_FALSE(engine->CheckPassword(u""));
    } else if (id == 0x0031 && engine) {
      // FONT: the name "Arial" as 16-bit characters from offset 16.
      const auto font = engine->Decode(body, at, length);
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(font.data() + 16), 5), u"Arial");
      ++fonts;
    }
  }
  EXPECT_GT(fonts, 0);
}

}  // namespace
}  // namespace Vexilo
