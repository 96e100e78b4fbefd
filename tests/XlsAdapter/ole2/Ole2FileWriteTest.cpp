/*
 * Tests writing a compound file from a template: one stream gets new content, the others are
 * copied, and a skip list can drop some. Results are mostly checked twice, by olefile as an
 * independent reader and by opening the bytes again with TOle2File. The calls follow a fixed
 * order: PrepareForWrite names the target and the stream, writes follow, and Finish comes before
 * the target's bytes are taken. Further tests cover header fields, encryption of record bodies,
 * the refusal to mix reading with writing, and saving one storage as a file of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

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

// The path is joined to the macro as adjacent literals, so VEXILO_FIXTURES_DIR has to expand to a
// string literal.
const std::string kRealTemplate = VEXILO_FIXTURES_DIR "/real/msoffcrypto/plain.xls";

// Writes `data` as the named stream of a new file made from the template.
TBytes WriteFromTemplate(const TBytes& templ, const std::vector<uint8_t>& data, const std::vector<std::u16string>& skip = {},
                         std::u16string_view name = u"Workbook") {
  TMemoryStream source(templ);
  TMemoryStream target;
  TOle2File file(source);
  file.PrepareForWrite(target, name, skip);
  file.WriteRawMem(data, static_cast<int64_t>(data.size()));
  // Before Finish the position counts just the bytes handed in; the padding that callers expect in
  // the result is not part of it yet.
  EXPECT_EQ(file.Position(), static_cast<int64_t>(data.size()));
  file.Finish();
  return target.Bytes();
}


// What olefile says of one stream: "size sha1", or the error it raises.
std::string OlefileStream(const TBytes& file, const std::string& path) {
  // The path is pasted unescaped into a Python literal, so it must not contain a single quote or a
  // backslash. print ends the line, which is why the expected strings end in a newline.
  return RunOlefile(file, "p = '" + path + "'\nprint(f.get_size(p), hashlib.sha1(f.openstream(p).read()).hexdigest())\n");
}

// olefile's listing without the line of one stream.
std::vector<std::string> ListingWithout(const TBytes& file, const std::string& stream) {
  // The space after the hex name marks its end, so a longer name that merely begins with the same
  // letters is not taken for it.
  return SortedLines(RunOlefile(file, kOlefileListing), ToHex(Ascii(stream)) + " ");
}

// storedSize is the size the directory reports after padding. For 3001 bytes, 1095 are missing to
// 4096; rounded up to whole 4-byte steps that is 1096, giving 4097. Likewise 4095 grows by 4 to
// 4099, past the cut-off.
struct TSizeCase {
  size_t written;
  int64_t storedSize;
  size_t sectors;
};

TEST(Ole2FileWriteTest, NewStreamIsPaddedAndOtherStreamsAreCopied) {
  const TBytes templ = ReadFileBytes(kRealTemplate);
  const auto before = ListingWithout(templ, "Workbook");
  // A stream under the cut-off is padded to it (the padding counts) in whole 4-byte steps, so that a
  // record stream ends in empty records; a longer one only to its sector.
  for (const TSizeCase& c : {TSizeCase{3000, 4096, 8}, TSizeCase{5000, 5000, 10}, TSizeCase{4096, 4096, 8},
                             TSizeCase{3001, 4097, 9}, TSizeCase{4095, 4099, 9}}) {
    SCOPED_TRACE(c.written);
    const auto data = Pattern(c.written, 11);
    const TBytes written = WriteFromTemplate(templ, data);
    auto padded = data;
    padded.resize(static_cast<size_t>(c.storedSize), 0);
    EXPECT_EQ(OlefileStream(written, "Workbook"), std::to_string(c.storedSize) + " " + Sha1Hex(padded) + "\n");
    // Every other stream is unchanged, small ones in the copied mini stream included.
    const auto others = ListingWithout(written, "Workbook");
    EXPECT_EQ(others, before);
    // Guards the comparison above: two empty listings would also be equal.
    EXPECT_EQ(others.size(), 2u);

    // Read back here: the stream sits in ordinary sectors.
    TMemoryStream stream(written);
    TOle2File back(stream);
    back.SelectStream(u"Workbook");
    EXPECT_EQ(ReadWhole(back), padded);
    EXPECT_EQ(written.size() % 512, 0u);
  }
}

TEST(Ole2FileWriteTest, FilesOfOtherProgramsServeAsTemplates) {
  // Every real workbook (and the encrypted package, with its "EncryptedPackage") as template: the
  // new file keeps all other streams as olefile reads them.
  int written = 0;
  for (const std::string& path : RealWorkbookPaths()) {
    const TBytes templ = ReadFileBytes(path);
    TMemoryStream probe(templ);
    TOle2File file(probe, true);
    if (file.IsNotCompoundFile()) continue;
    // With true as second argument a missing stream gives false instead of an error, so the call
    // can serve as a test for the encrypted package.
    const bool package = file.SelectStreamEx(u"EncryptedPackage", true);
    const std::string name = package ? "EncryptedPackage" : "Workbook";
    SCOPED_TRACE(path);
    // Sizes run 4000, 5000, 6000 and so on, so just the first is below the cut-off. It lacks 96
    // bytes, a multiple of 4, and therefore pads to exactly 4096; that is why a plain maximum is
    // enough below.
    const auto data = Pattern(4000 + static_cast<size_t>(written) * 1000, written);
    const TBytes result = WriteFromTemplate(templ, data, {}, package ? u"EncryptedPackage" : u"Workbook");
    EXPECT_EQ(ListingWithout(result, name), ListingWithout(templ, name));
    auto padded = data;
    padded.resize(std::max<size_t>(data.size(), 4096), 0);
    EXPECT_EQ(OlefileStream(result, name), std::to_string(padded.size()) + " " + Sha1Hex(padded) + "\n");
    ++written;
  }
  // A lower bound, so that the test cannot pass because the workbooks were not found or were all
  // skipped.
  EXPECT_GE(written, 17);
}

TEST(Ole2FileWriteTest, SmallTemplateStreamIsWrittenInOrdinarySectors) {
  const TBytes templ = ReadFileBytes(Ole2Fixture("sizes.cfb"));
  const auto data = Pattern(300, 12);
  // "Small" lives in the template's mini stream; written afresh it moves to ordinary sectors.
  const TBytes written = WriteFromTemplate(templ, data, {}, u"Small");
  auto padded = data;
  padded.resize(4096, 0);
  EXPECT_EQ(OlefileStream(written, "Small"), "4096 " + Sha1Hex(padded) + "\n");
  EXPECT_EQ(OlefileStream(written, "Sub/Workbook"), "100 " + Sha1Hex(Pattern(100, 9)) + "\n");
  EXPECT_EQ(OlefileStream(written, "Workbook"), "5000 " + Sha1Hex(Pattern(5000, 3)) + "\n");
  // The new stream must be a direct child of the root.
  TMemoryStream source(templ);
  TMemoryStream target;
  TOle2File file(source);
  // The template has no stream "Module" anywhere. PrepareForWrite replaces a stream that exists
  // and does not add a new one.
  EXPECT_EQ(XlsErrorOf([&] { file.PrepareForWrite(target, u"Module", {}); }), 12);
}

TEST(Ole2FileWriteTest, TemplateWithLargeSectorsGivesAFileWithLargeSectors) {
  const TBytes written = WriteFromTemplate(ReadFileBytes(Ole2Fixture("sizes-v4.cfb")), Pattern(5000, 14));
  // Offset 30 of the header holds the sector size as a power of two: 12 means 4096 bytes, where
  // the usual 9 means 512.
  EXPECT_EQ(GetUInt16At(written, 30), 12);
  EXPECT_EQ(written.size() % 4096, 0u);
  EXPECT_EQ(OlefileStream(written, "Workbook"), "5000 " + Sha1Hex(Pattern(5000, 14)) + "\n");
  EXPECT_EQ(OlefileStream(written, "Small"), "4095 " + Sha1Hex(Pattern(4095, 2)) + "\n");
  EXPECT_EQ(OlefileStream(written, "Sub/Workbook"), "100 " + Sha1Hex(Pattern(100, 9)) + "\n");
}

TEST(Ole2FileWriteTest, SkipListDropsAStorageWithEverythingBelowIt) {
  const TBytes templ = ReadFileBytes(Ole2Fixture("sizes.cfb"));
  // Skipping "Sub" takes the "Workbook" inside it along, while the root's stream of the same name
  // is the one being written and stays.
  const TBytes written = WriteFromTemplate(templ, Pattern(5000, 13), {u"Sub", u"Big"});
  EXPECT_EQ(RunOlefile(written, "print(sorted('/'.join(e) for e in f.listdir()))\n"),
            "['\\x05SummaryInformation', 'Café', 'Small', 'Workbook']\n");
  TMemoryStream stream(written);
  TOle2File back(stream);
  for (const char16_t* name : {u"Small", u"Caf\u00e9", u"\u0005SummaryInformation"}) EXPECT_TRUE(back.SelectStreamEx(name, true));
  EXPECT_FALSE(back.SelectStreamEx(u"Big", true));
  EXPECT_FALSE(back.SelectStreamEx(u"Sub", true));
  // Of the template's six streams, "Big" and "Sub/Workbook" are gone. This walks the sibling tree,
  // whereas the selects above search the directory entries by name, so both ways into the
  // directory are checked.
  EXPECT_EQ(back.GetStreamNames().size(), 4u);
  back.SelectStream(u"Small");
  EXPECT_EQ(ReadWhole(back), Pattern(4095, 2));
}

TEST(Ole2FileWriteTest, LargeStreamNeedsDifatSectors) {
  // More than 109 FAT sectors: 128 * 110 sectors of 512 bytes.
  const size_t size = 128u * 110u * 512u;
  std::vector<uint8_t> data(size);
  // The first term alone repeats every 256 bytes and would make all sectors equal. The second
  // shifts the pattern every 4093 bytes, which is no multiple of the sector size, so misplaced
  // sectors can show up.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 4093);
  const TBytes written = WriteFromTemplate(ReadFileBytes(kRealTemplate), data);
  const uint32_t difatCount = GetUInt32At(written, 72);
  const uint32_t firstDifat = GetUInt32At(written, 68);
  EXPECT_EQ(difatCount, 1u);
  // The DIFAT sector follows the stream directly: it is the first sector after the stream's data.
  TMemoryStream stream(written);
  TOle2File back(stream);
  back.SelectStream(u"Workbook");
  EXPECT_EQ(ReadWhole(back), data);
  EXPECT_EQ(firstDifat, GetUInt32At(written, 76) - 1);  // the first FAT sector follows the DIFAT
  EXPECT_EQ(OlefileStream(written, "Workbook"), std::to_string(size) + " " + Sha1Hex(data) + "\n");
}

TEST(Ole2FileWriteTest, EncryptionEngineEncodesBodiesButNotHeaders) {
  TMemoryStream source(ReadFileBytes(kRealTemplate));
  TMemoryStream target;
  {
    TOle2File file(source);
    file.EncryptionData().Engine = std::make_unique<TXorEncryption>(u"secret");
    file.PrepareForWrite(target, u"Workbook", {});
    // The announced length 6 matches the 2 and 4 bytes written next.
    file.WriteHeader(0x0809, 6);
    file.Write16(0x0600);
    file.Write32(0x12345678);
    file.Finish();
  }
  TMemoryStream stream(target.Bytes());
  TOle2File back(stream);
  back.SelectStream(u"Workbook");
  std::vector<uint8_t> record(10);
  back.Read(record.data(), 10);
  EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 4), (std::vector<uint8_t>{0x09, 0x08, 0x06, 0x00}));
  TXorEncryption engine(u"secret");
  // Decoding needs the body's offset in the stream, 4 because the header comes first, and the
  // record length. The result is little-endian: 0x0600 reads 00 06.
  EXPECT_EQ(engine.Decode(std::span(record).subspan(4), 4, 6), (std::vector<uint8_t>{0x00, 0x06, 0x78, 0x56, 0x34, 0x12}));
}

TEST(Ole2FileWriteTest, ReadingAndWritingExcludeEachOther) {
  TMemoryStream source(ReadFileBytes(Ole2Fixture("sizes.cfb")));
  TMemoryStream target;
  TOle2File file(source);
  file.SelectStream(u"Big");
  const std::vector<uint8_t> two = {1, 2};
  // A stream is selected for reading, but no target has been prepared yet, so there is nothing to
  // write to.
  EXPECT_EQ(XlsErrorOf([&] { file.WriteRawMem(two, 2); }), 12);
  file.PrepareForWrite(target, u"Workbook", {});
  EXPECT_EQ(XlsErrorOf([&] { file.PrepareForWrite(target, u"Workbook", {}); }), 12);
  EXPECT_EQ(XlsErrorOf([&] { file.SelectStream(u"Big"); }), 12);
  std::vector<uint8_t> buffer(4);
  EXPECT_EQ(XlsErrorOf([&] { file.Read(buffer.data(), 4); }), 12);
  EXPECT_EQ(XlsErrorOf([&] { file.Eof(0); }), 12);
  EXPECT_EQ(XlsErrorOf([&] { file.SetPosition(0); }), 12);
  // The refused calls must not disturb the write in progress: it still accepts data, and its
  // position starts from zero.
  file.WriteRawMem(two, 2);
  EXPECT_EQ(file.Position(), 2);
}

TEST(Ole2FileWriteTest, StorageSavedAsAFileOfItsOwn) {
  for (const char* name : {"storage-without-small-streams.cfb", "sizes.cfb"}) {
    SCOPED_TRACE(name);
    TMemoryStream source(ReadFileBytes(Ole2Fixture(name)));
    TOle2File file(source);
    TMemoryStream target;
    const bool vba = std::string(name).find("without") != std::string::npos;
    // The sv suffix matters: the paths begin with a NUL and contain more, and a plain character
    // pointer would end at the first one.
    file.SaveStorageToStream(vba ? u"\0Root Entry\0_VBA_PROJECT_CUR"sv : u"\0Root Entry\0Sub"sv, target);
    const TBytes written = target.Bytes();
    if (vba) {
      // No small streams: no mini FAT at all.
      EXPECT_EQ(GetUInt32At(written, 60), 0xFFFFFFFEu);
      EXPECT_EQ(GetUInt32At(written, 64), 0u);
      EXPECT_EQ(OlefileStream(written, "Module"), "5000 " + Sha1Hex(Pattern(5000, 1)) + "\n");
    } else {
      // The saved storage becomes the root of the new file, so the stream is found as "Workbook"
      // and no longer as "Sub/Workbook".
      EXPECT_EQ(OlefileStream(written, "Workbook"), "100 " + Sha1Hex(Pattern(100, 9)) + "\n");
    }
    TMemoryStream stream(written);
    TOle2File back(stream);
    EXPECT_EQ(back.GetStreamNames().size(), 1u);
  }
  TMemoryStream source(ReadFileBytes(Ole2Fixture("sizes.cfb")));
  TOle2File file(source);
  TMemoryStream target;
  // A path that leads to a stream instead of a storage is an assertion failure, while an unknown
  // path is silently ignored. The target must still be empty after both calls.
  EXPECT_THROW(file.SaveStorageToStream(u"\0Root Entry\0Big"sv, target), EAssertionFailed);
  file.SaveStorageToStream(u"\0Root Entry\0Nothing"sv, target);
  EXPECT_EQ(target.GetSize(), 0);
}

}  // namespace
}  // namespace Vexilo
