// The deterministic dump of a workbook: equal workbooks give equal bytes, a change shows, the kept
// streams of the file it was opened from come first, and the records asked for are left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;

const std::string kHeader = "Vexilo Repeatable File Format 1.0";
const std::string kWorkbookMark = "*VXLWORKBOOK*";

std::string RepeatableDump(TXlsFile& file, uint8_t excluded = 0) {
  TMemoryStream stream;
  file.SaveRepeatableFormat(stream, excluded);
  const auto& bytes = stream.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

std::string OpenedDump(const std::string& fixture, uint8_t excluded = 0) {
  TXlsFile file;
  file.Open(FromUtf8(RealFixture(fixture)));
  return RepeatableDump(file, excluded);
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(XlsFileRepeatable, EqualWorkbooksGiveEqualDumpsAndAChangeShows) {
  TXlsFile none;
  TMemoryStream ignored;
  EXPECT_EQ(EngineErrorOf([&] { none.SaveRepeatableFormat(ignored, 0); }), "Vxl 2");

  for (const std::string fixture : {"xlrd/Formate.xls", "xlrd/namesdemo.xls", "xlrd/sample.xlsx"}) {
    SCOPED_TRACE(fixture);
    TXlsFile file;
    file.Open(FromUtf8(RealFixture(fixture)));
    const std::string first = RepeatableDump(file);
    EXPECT_EQ(first.rfind(kHeader, 0), 0u);
    EXPECT_EQ(Occurrences(first, kWorkbookMark), 1u);
    EXPECT_EQ(RepeatableDump(file), first);
    EXPECT_EQ(OpenedDump(fixture), first);  // another object, the same file

    file.SetCellValue(1, 1, TCellValue::CreateString(u"changed"), -1);
    EXPECT_NE(RepeatableDump(file), first);
  }
}

TEST(XlsFileRepeatable, SharedStringsAreWrittenInOneOrderWhateverOrderTheyCameIn) {
  TXlsFile first, second;
  first.NewFile(1, 0);
  second.NewFile(1, 0);
  // The same cells, their texts entered in opposite orders.
  first.SetCellValue(1, 1, TCellValue::CreateString(u"zebra"), -1);
  first.SetCellValue(2, 1, TCellValue::CreateString(u"apple"), -1);
  second.SetCellValue(2, 1, TCellValue::CreateString(u"apple"), -1);
  second.SetCellValue(1, 1, TCellValue::CreateString(u"zebra"), -1);
  EXPECT_EQ(RepeatableDump(first), RepeatableDump(second));
}

TEST(XlsFileRepeatable, TheKeptStreamsComeFirstInOrderWithTheirBytes) {
  // olefile tells which streams the file holds and their sizes.
  const std::string listing = RunPython(RealFixture("xlrd/Formate.xls"),
                                        "import olefile\n"
                                        "o = olefile.OleFileIO(sys.argv[1])\n"
                                        "for p in sorted(o.listdir()):\n"
                                        "    print(repr('/'.join(p)), o.get_size('/'.join(p)))");
  EXPECT_EQ(listing,
            "'\\x01CompObj' 73\n'\\x01Ole' 20\n'\\x05DocumentSummaryInformation' 116\n"
            "'\\x05SummaryInformation' 228\n'Workbook' 6253\n");
  const std::string dump = OpenedDump("xlrd/Formate.xls");
  // The property sets and the workbook stream are left out; the rest in ordinal order of full paths.
  const std::string root = std::string(1, '\0') + "Root Entry" + std::string(1, '\0');
  const std::string compObj = "*VXL" + root + "\x01" "CompObj*";
  const std::string ole = "*VXL" + root + "\x01" "Ole*";
  EXPECT_EQ(dump.find(compObj), kHeader.size());
  EXPECT_EQ(dump.find(ole), kHeader.size() + compObj.size() + 73);
  EXPECT_EQ(dump.find(kWorkbookMark), kHeader.size() + compObj.size() + 73 + ole.size() + 20);
  EXPECT_EQ(dump.find("SummaryInformation"), std::string::npos);

  // A new workbook keeps the streams of the built-in empty workbook; the records follow the mark,
  // starting with the globals' BOF (0x0809).
  TXlsFile created;
  created.NewFile(1, 0);
  const std::string fresh = RepeatableDump(created);
  const size_t records = fresh.find(kWorkbookMark) + kWorkbookMark.size();
  EXPECT_EQ(fresh.substr(records, 2), std::string("\x09\x08", 2));
}

// The record ids of the dump's workbook part, in order.
std::vector<int> RecordIds(const std::string& dump) {
  std::vector<int> ids;
  size_t at = dump.find(kWorkbookMark) + kWorkbookMark.size();
  while (at + 4 <= dump.size()) {
    const auto byte = [&](size_t i) { return int(uint8_t(dump[i])); };
    ids.push_back(byte(at) | byte(at + 1) << 8);
    at += 4 + size_t(byte(at + 2) | byte(at + 3) << 8);
  }
  EXPECT_EQ(at, dump.size());
  return ids;
}

TEST(XlsFileRepeatable, EachExclusionBitLeavesItsRecordsOut) {
  struct TExclusion {
    uint8_t Bits;
    std::vector<int> Ids;
  };
  const TExclusion exclusions[] = {
      {1, {0x5C}},                      // WRITEACCESS
      {2, {0x1D}},                      // SELECTION
      {4, {0x3D}},                      // WINDOW1
      {8, {0x809}},                     // BOF
      {15, {0x5C, 0x1D, 0x3D, 0x809}},  // all four
  };
  const std::vector<int> all = RecordIds(OpenedDump("xlrd/namesdemo.xls"));
  for (const TExclusion& e : exclusions) {
    SCOPED_TRACE(int(e.Bits));
    std::vector<int> expected;
    for (const int id : all)
      if (std::find(e.Ids.begin(), e.Ids.end(), id) == e.Ids.end()) expected.push_back(id);
    // The full dump has such records, and only they are gone.
    EXPECT_LT(expected.size(), all.size());
    EXPECT_EQ(RecordIds(OpenedDump("xlrd/namesdemo.xls", e.Bits)), expected);
  }
}

}  // namespace
}  // namespace Vexilo
