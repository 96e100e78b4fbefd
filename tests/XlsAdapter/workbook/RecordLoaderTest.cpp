/*
 * Checks how a BIFF record stream is split into records, how those records keep and write their
 * bodies, and which damage gives which error code. The loader tests build a small stream with
 * AppendRecord, call ReadHeader once, then take records with LoadRecord until Eof. The loader
 * stays one header ahead, so it knows the next record's id when it hands one out, and it attaches
 * CONTINUE records to the record before them. Raw loading keeps bodies as they stand, while typed
 * loading gives classes such as TBOFRecord, which can refuse or rewrite them. Longer streams come
 * from a compound file and from sample data on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Core/streams/MemoryStream.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/RCX.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/WorkbookLoader.h"
#include "XlsAdapter/ole2/Ole2TestSupport.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::AppendRecord;
using testing::TTestSection;
using testing::Written;
using testing::XlsErrorOf;

// Binary mode keeps the bytes untranslated on platforms that rewrite line ends. A file that cannot
// be opened gives an empty buffer, not an error.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RecordHeader, LengthsUpTo8233AreAccepted) {
  TRecordHeader header;
  header.SetSize(8233);
  EXPECT_EQ(header.GetSize(), 8233);
  // Storing 8234 raises nothing; the limit is checked when the size is read, so the error comes
  // out of GetSize.
  header.SetSize(8234);
  EXPECT_EQ(XlsErrorOf([&] { header.GetSize(); }), 4);
}

TEST(ReadRecordBytes, CrossesIntoTheAttachedContinuation) {
  TxBaseRecord record(0x00FC, Bytes{0, 1, 2, 3, 4, 5, 6, 7});
  Bytes more(20);
  for (int i = 0; i < 20; ++i) more[i] = uint8_t(100 + i);
  record.AddContinue(std::make_unique<TContinueRecord>(0x003C, more));
  const TxBaseRecord* current = &record;
  // Starting at 6 in an 8-byte body leaves two bytes there (6 and 7). The other eight of the ten
  // come from the continuation, so the cursor ends on that record at position 8, counted from the
  // start of its own body.
  int64_t position = 6;
  Bytes buffer(10);
  ReadRecordBytes(current, position, buffer);
  EXPECT_EQ(buffer, (Bytes{6, 7, 100, 101, 102, 103, 104, 105, 106, 107}));
  EXPECT_EQ(current, record.Continue.get());
  EXPECT_EQ(position, 8);

  // The continuation has 20 - 8 = 12 bytes left and nothing is attached after it, so asking for 13
  // must fail.
  Bytes tooMuch(13);
  EXPECT_EQ(XlsErrorOf([&] { ReadRecordBytes(current, position, tooMuch); }), 14);
  // A position beyond the 20-byte body is an error of its own, even for a single byte.
  position = 21;
  Bytes one(1);
  EXPECT_EQ(XlsErrorOf([&] { ReadRecordBytes(current, position, one); }), 14);
}

TEST(ReadRecordBytes, ReadsSameIdRecordsFromTheLoaderAndSkipsHFPictureHeaders) {
  Bytes stream;
  Bytes second(20);
  for (int i = 0; i < 20; ++i) second[i] = uint8_t(i);
  AppendRecord(stream, 0x0866, Bytes{0xA0, 0xA1});
  AppendRecord(stream, 0x0866, second);
  AppendRecord(stream, 0x0012, Bytes{0, 0});
  TRecordStreamLoader loader(stream, true);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> first = loader.LoadRecord(true);
  // The unique_ptr keeps ownership; this pointer is a cursor that the read may move to a later
  // record, which is why the starting record is remembered separately.
  auto* current = static_cast<TxBaseRecord*>(first.get());
  TxBaseRecord* start = current;
  int64_t position = 0;
  Bytes buffer(5);
  // The first body gives 0xA0 and 0xA1. The remaining three bytes come from the next record with
  // the same id, whose first 14 bytes are passed over as a repeated header, so they are 14, 15 and
  // 16.
  ReadRecordBytesEx(current, position, buffer, &loader, 5, 0);
  EXPECT_EQ(buffer, (Bytes{0xA0, 0xA1, 14, 15, 16}));
  // The position counts the skipped header too: 14 + 3 = 17 in the second body, which leaves three
  // bytes and makes the last read below look for another record.
  EXPECT_EQ(position, 17);
  // The record pulled from the loader is now owned by the first one as its continuation, with its
  // whole 20-byte body, header included.
  ASSERT_TRUE(start->Continue);
  EXPECT_EQ(start->Continue->Data.size(), 20u);
  // The next record has another id: it does not continue the picture.
  EXPECT_EQ(XlsErrorOf([&] { ReadRecordBytesEx(current, position, buffer, &loader, 4, 0); }), 14);
}

TEST(BOFRecord, TemplatesAndVersionKinds) {
  // The body is copied out before the temporary record is destroyed at the end of the statement.
  const Bytes globals = std::unique_ptr<TBOFRecord>(TBOFRecord::CreateGlobals(4))->Data;
  EXPECT_EQ(globals, (Bytes{0x00, 0x06, 0x05, 0x00, 0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0x00, 0x01, 0x00, 0x06, 0x04, 0, 0}));
  // Byte 13 of the body carries the version, and it is not the argument itself: 4 is stored as 4,
  // 5 as 6 and 8 as 7.
  EXPECT_EQ(TBOFRecord::CreateGlobals(5)->Data[13], 6);
  EXPECT_EQ(TBOFRecord::CreateGlobals(8)->Data[13], 7);
  // Kind 2 shares type 0x10 with kind 0, so the kind cannot be recovered from the type alone.
  const std::pair<int32_t, uint16_t> kinds[] = {{0, 0x10}, {1, 0x20}, {2, 0x10}, {3, 0x40}, {7, 0x05}};
  for (auto [kind, type] : kinds) EXPECT_EQ(TBOFRecord::CreateForSheet(kind)->BofType(), type) << kind;
  // The mapping back is neither in order nor one to one: byte 6 gives kind 2, while 5 and 7 both
  // give 3.
  const std::pair<uint8_t, int32_t> versions[] = {{3, 0}, {4, 1}, {5, 3}, {6, 2}, {7, 3}};
  for (auto [byte, kind] : versions) {
    auto bof = TBOFRecord::CreateGlobals(4);
    bof->Data[13] = byte;
    EXPECT_EQ(bof->GetVersionKind(), kind) << int(byte);
  }
  // This factory takes a four-byte body with version 0x0500, which the constructor refuses with
  // error 16.
  EXPECT_EQ(TBOFRecord::CreateFromBiff5(Bytes{0x00, 0x05, 0x05, 0x00})->GetVersionKind(), 1);
  EXPECT_EQ(TBOFRecord::CreateFromBiff5(Bytes{0x00, 0x05, 0x10, 0x00})->BofType(), 0x10);
}

TEST(BOFRecord, RejectsOldVersionsAndShortBodies) {
  // The version in the first two bytes is 0x0500 here, which is refused as too old. The next body
  // has the accepted 0x0600 but ends before the type field, so it fails as a damaged record
  // instead.
  EXPECT_EQ(XlsErrorOf([] { TBOFRecord(0x0809, Bytes{0x00, 0x05, 0x10, 0x00}); }), 16);
  EXPECT_EQ(XlsErrorOf([] { TBOFRecord(0x0809, Bytes{0x00, 0x06}); }), 4);
  // A short BIFF8 body is completed, so the saved record stays consistent with its size.
  TBOFRecord shortBof(0x0809, Bytes{0x00, 0x06, 0x10, 0x00, 1, 2, 3, 4});
  // The eight bytes given are filled up to 16, and the four-byte header makes 20.
  EXPECT_EQ(shortBof.TotalSize(), 20);
  EXPECT_EQ(Written(shortBof).size(), 20u);
}

TEST(BOFRecord, IsSavedWithThisProgramsBuildAndVersion) {
  // Bytes 4 to 13 of the body are replaced on saving. The version and type in front and the last
  // two bytes, 0xEE and 0xFF, are kept as read.
  TBOFRecord other(0x0809, Bytes{0x00, 0x06, 0x10, 0x00, 0x11, 0x22, 0x33, 0x44, 1, 2, 3, 4, 5, 0x08, 0xEE, 0xFF});
  EXPECT_EQ(Written(other), (Bytes{0x09, 0x08, 16, 0, 0x00, 0x06, 0x10, 0x00, 0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0x00, 0x01,
                                   0x00, 0x06, 0x04, 0xEE, 0xFF}));
}

TEST(BOFRecord, TheDeterministicDumpCanLeaveItOut) {
  std::unique_ptr<TBOFRecord> bof = TBOFRecord::CreateGlobals(8);
  TSaveData saveData;
  // Bit 0x08 alone decides: 0x0F has it and writes nothing, while 0x07 has the three lower bits
  // and still writes all 20 bytes.
  for (auto [flags, expected] : {std::pair{uint8_t(0x08), size_t(0)}, {uint8_t(0x0F), size_t(0)}, {uint8_t(0x07), size_t(20)}}) {
    saveData.DumpFlags = flags;
    MemOle2 stream;
    bof->SaveToStream(stream, &saveData, 0);
    EXPECT_EQ(stream.GetBytes().size(), expected) << int(flags);
  }
}

TEST(BOFRecord, AContinuationIsNeitherWrittenNorCounted) {
  std::unique_ptr<TBOFRecord> bof = TBOFRecord::CreateGlobals(8);
  // Counting this continuation would add 4 + 2 bytes to the 20. Size and output have to leave it
  // out alike, or offsets computed from TotalSize would no longer match the stream.
  bof->AddContinue(std::make_unique<TContinueRecord>(kContinueRecordId, Bytes{1, 2}));
  EXPECT_EQ(bof->TotalSize(), 20);
  EXPECT_EQ(Written(*bof).size(), 20u);
}

TEST(BOFRecord, PocketExcelTakesOnlyGlobalsAndWorksheets) {
  TMemoryStream out;
  TPxlStream pxl(out);
  TBOFRecord::CreateForSheet(0)->SaveToPxl(pxl, nullptr);
  TEOFRecord::CreateNew()->SaveToPxl(pxl, nullptr);
  // The BOF takes five bytes, with a one-byte id and the type 0x0010 low byte first. The EOF is
  // its id alone, 10, with no length after it.
  EXPECT_EQ(out.Bytes(), (Bytes{9, 0x0F, 0x01, 0x10, 0x00, 10}));
  EXPECT_THROW(TBOFRecord::CreateForSheet(1)->SaveToPxl(pxl, nullptr), EAssertionFailed);
}

TEST(BaseSection, RecordsPlaceThemselvesWhileLoading) {
  Bytes stream;
  AppendRecord(stream, 0x0012, Bytes{7, 0});
  AppendRecord(stream, 0x0809, std::unique_ptr<TBOFRecord>(TBOFRecord::CreateForSheet(0))->Data);
  AppendRecord(stream, 0x000A, {});
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  TTestSection sheet;
  TSheetLoadState state;
  // Without its BOF and EOF a section has no size to report, so the call raises an error instead
  // of returning a partial sum.
  EXPECT_EQ(XlsErrorOf([&] { sheet.TotalSize(nullptr, false); }), 29);

  TRCX rcx;
  std::unique_ptr<TBaseRecord> record = loader.LoadRecordEx(&rcx, false);
  // The row is taken from the first two bytes of the body, {7, 0}, while the record is loaded.
  EXPECT_EQ(rcx.Row, 7);
  record->LoadIntoSheet(record, sheet, &rcx, loader, state);
  // The record moves itself out of the caller's pointer into the sheet, so the pointer must not be
  // used again until it is refilled.
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(sheet.Others.Count(), 1);

  record = loader.LoadRecord(false);
  // A BOF refuses to place itself and stays in the caller's pointer, which is why it can still be
  // released into SetBOF on the next step.
  EXPECT_EQ(XlsErrorOf([&] { record->LoadIntoSheet(record, sheet, nullptr, loader, state); }), 4);
  sheet.SetBOF(std::unique_ptr<TBOFRecord>(static_cast<TBOFRecord*>(record.release())));

  record = loader.LoadRecord(false);
  EXPECT_FALSE(state.Finished);
  // The EOF record ends the section by setting state.Finished, the flag a loading loop can watch.
  record->LoadIntoSheet(record, sheet, nullptr, loader, state);
  EXPECT_TRUE(state.Finished);
  // The sum is 20 for the BOF and 4 for the EOF. The six bytes of the record in Others are not
  // part of it.
  EXPECT_EQ(sheet.TotalSize(nullptr, false), 24);

  // Past the end every read gives a made-up EOF.
  EXPECT_TRUE(loader.Eof());
  EXPECT_EQ(loader.LoadRecord(false)->GetId(), 0x000A);
}

TEST(RecordStreamLoader, DamagedStreamsAreFileErrors) {
  // The first length is 0x202A, or 8234, one above the limit. The second record promises eight
  // bytes and has two. The third stream has a whole record and then a single byte of the next
  // header.
  struct Case {
    const char* what;
    Bytes stream;
    int32_t code;
  } cases[] = {
      {"length beyond the record limit", {0x12, 0x00, 0x2A, 0x20}, 4},
      {"body cut short", {0x12, 0x00, 0x08, 0x00, 1, 2}, 13},
      {"header cut short", {0x12, 0x00, 0x02, 0x00, 1, 2, 0x0A}, 13},
  };
  for (auto& c : cases) {
    // The loader is built and its first header read inside the lambda, because damage in that
    // header may be reported before any record is loaded.
    EXPECT_EQ(XlsErrorOf([&] {
                TRecordStreamLoader loader(c.stream, false);
                loader.ReadHeader();
                while (!loader.Eof()) loader.LoadRecord(true);
              }),
              c.code)
        << c.what;
  }
}

TEST(RecordStreamLoader, ContinueRecordsAttachToTheRecordBefore) {
  Bytes stream;
  AppendRecord(stream, 0x00FC, Bytes{1, 2});
  AppendRecord(stream, 0x003C, Bytes{3});
  AppendRecord(stream, 0x003C, Bytes{4});
  AppendRecord(stream, 0x000A, {});
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> record = loader.LoadRecord(true);
  // The three bodies hold 2 + 1 + 1 = 4 bytes, and their three headers of four bytes bring the
  // total to 16.
  EXPECT_EQ(record->TotalSizeNoHeaders(), 4);
  EXPECT_EQ(record->TotalSize(), 16);
  EXPECT_EQ(loader.LoadRecord(true)->GetId(), 0x000A);
  EXPECT_TRUE(loader.Eof());
}

// The ids of every record a loader hands out until its stream is exhausted.
std::vector<int32_t> RecordIds(const Bytes& stream, bool raw) {
  TRecordStreamLoader loader(stream, raw);
  loader.ReadHeader();
  // A CONTINUE record does not show up here with its own id, since it is loaded as part of the
  // record before it.
  std::vector<int32_t> ids;
  while (!loader.Eof()) ids.push_back(loader.LoadRecord(true)->GetId());
  return ids;
}

// Globals and one sheet holding a chart: sections nest, and only the last EOF closes them all.
Bytes TwoSectionStream() {
  const Bytes bof = std::unique_ptr<TBOFRecord>(TBOFRecord::CreateGlobals(8))->Data;
  Bytes stream;
  AppendRecord(stream, 0x0809, bof);
  AppendRecord(stream, 0x0042, Bytes{0xB0, 0x04});
  // All sections are closed here as well, yet the stream goes on with another BOF. A loader
  // therefore cannot stop at the first such EOF without looking at what follows.
  AppendRecord(stream, 0x000A, {});
  AppendRecord(stream, 0x0809, bof);
  AppendRecord(stream, 0x0809, bof);
  // This closes the nested section only, so the record after it still belongs to the sheet.
  AppendRecord(stream, 0x000A, {});
  AppendRecord(stream, 0x0012, Bytes{0, 0});
  AppendRecord(stream, 0x000A, {});
  return stream;
}
const std::vector<int32_t> kTwoSectionIds = {0x0809, 0x0042, 0x000A, 0x0809, 0x0809, 0x000A, 0x0012, 0x000A};

TEST(RecordStreamLoader, AStreamTheCompoundFileWriterPaddedReadsBackToItsLastEof) {
  // These records take 84 bytes, so the stream read back ends in 4012 zeros that must not come out
  // as records.
  const Bytes stream = TwoSectionStream();
  TMemoryStream templ(Testing::ReadFileBytes(Testing::Ole2Fixture("storage-without-small-streams.cfb")));
  TMemoryStream saved;
  {
    // The inner scope ends the writer's life before the same memory stream is rewound and opened
    // for reading.
    TOle2File writer(templ);
    writer.PrepareForWrite(saved, u"Workbook", {});
    writer.WriteRawMem(stream, int64_t(stream.size()));
    writer.Finish();
  }
  saved.SetPosition(0);
  TOle2File file(saved);
  file.SelectStream(u"Workbook");
  const Bytes readBack = Testing::ReadWhole(file);
  ASSERT_EQ(readBack.size(), 4096u);  // padded with zeros to the small-stream cut-off
  for (bool raw : {true, false}) EXPECT_EQ(RecordIds(readBack, raw), kTwoSectionIds) << raw;
}

TEST(RecordStreamLoader, WhatFollowsTheEofClosingEverySectionIsPaddingWhenItHoldsNoRecord) {
  // After the closing EOF, fewer than four bytes cannot hold a header, and an id of zero is
  // padding even when a length follows it. A nonzero id with a complete body still counts as a
  // record.
  struct Case {
    const char* what;
    Bytes tail;      // bytes after the stream of two sections
    bool isPadding;  // false: a record follows, or the stream is damaged
  } const cases[] = {
      {"one byte", {0x00}, true},
      {"three bytes of anything", {0x12, 0x34, 0x56}, true},
      {"zero words", Bytes(24, 0), true},
      {"an id of zero with a length", {0, 0, 8, 0, 1}, true},
      {"another record", {0x12, 0x00, 0x02, 0x00, 0, 0}, false},
  };
  for (const Case& c : cases) {
    Bytes stream = TwoSectionStream();
    stream.insert(stream.end(), c.tail.begin(), c.tail.end());
    for (bool raw : {true, false}) {
      if (c.isPadding)
        EXPECT_EQ(RecordIds(stream, raw), kTwoSectionIds) << c.what;
      else
        EXPECT_EQ(RecordIds(stream, raw).size(), kTwoSectionIds.size() + 1) << c.what;
    }
  }
  // While a section is open, zeros are records and a short tail is a cut-off header.
  Bytes open = TwoSectionStream();
  // Dropping the four-byte EOF leaves the sheet open. Of the six zeros added, four make a record
  // with id 0 and no body, and the other two are a cut-off header, hence error 13.
  open.resize(open.size() - 4);
  open.insert(open.end(), {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(XlsErrorOf([&] { RecordIds(open, true); }), 13);
  // Without those two bytes the stream ends cleanly on the zero record, and its id is the last one
  // returned.
  open.resize(open.size() - 2);
  EXPECT_EQ(RecordIds(open, true).back(), 0);
}

TEST(RecordStreamLoader, TypedReadingStopsAtFilePassAndRawReadingKeepsIt) {
  Bytes stream;
  AppendRecord(stream, 0x0809, std::unique_ptr<TBOFRecord>(TBOFRecord::CreateGlobals(8))->Data);
  AppendRecord(stream, 0x002F, Bytes{0, 0, 0x65, 0x82, 0xB1, 0x9E});
  AppendRecord(stream, 0x0042, Bytes{0x3C, 0xA7});  // encrypted bodies: no longer what they say
  AppendRecord(stream, 0x000A, {});
  EXPECT_EQ(RecordIds(stream, true), (std::vector<int32_t>{0x0809, 0x002F, 0x0042, 0x000A}));
  TRecordStreamLoader typed(stream, false);
  typed.ReadHeader();
  // The BOF loads normally although the FILEPASS header has been read by then; the refusal comes
  // when that record itself is loaded.
  typed.LoadRecord(true);
  try {
    typed.LoadRecord(true);
    ADD_FAILURE() << "FILEPASS was read";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), 54);
    EXPECT_EQ(e.Message(), u"This encryption method is not currently supported by Vexilo.");
  }
}

// Every record of real "Workbook" streams read as raw records and written back gives the stream
// byte for byte; read as typed records, every BOF is matched by an EOF.
TEST(RecordStreamLoader, RealWorkbookStreamsRoundTripByteForByte) {
  int streams = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VEXILO_TEST_DATA_DIR "/records")) {
    if (entry.path().extension() != ".workbook") continue;
    ++streams;
    const Bytes original = ReadFile(entry.path());
    // Raw loading matters here: a typed BOF would be saved with this program's build and version,
    // and the bytes would differ.
    TRecordStreamLoader loader(original, true);
    loader.ReadHeader();
    TMiscRecordList records;
    while (!loader.Eof()) records.Add(loader.LoadRecord(true));
    MemOle2 out;
    records.SaveToStream(out, nullptr, 0);
    EXPECT_EQ(out.GetBytes(), original) << entry.path();
    EXPECT_EQ(records.TotalSize(), int64_t(original.size())) << entry.path();

    TRecordStreamLoader typed(original, false);
    typed.ReadHeader();
    // Every BOF raises the depth and every EOF lowers it, so zero at the end means they balance.
    // At least two sections are expected, the globals and one sheet.
    int depth = 0, sections = 0;
    while (!typed.Eof()) {
      auto record = typed.LoadRecord(true);
      if (dynamic_cast<TBOFRecord*>(record.get())) ++depth, ++sections;
      if (dynamic_cast<TEOFRecord*>(record.get())) --depth;
    }
    EXPECT_EQ(depth, 0) << entry.path();
    EXPECT_GE(sections, 2) << entry.path();
  }
  // A folder with no matching files would skip the loop and pass, so a minimum number of streams
  // is required.
  EXPECT_GE(streams, 5);
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

TEST(RecordStreamLoader, PlainCellRecordsGoStraightIntoTheCellList) {
  testing::Bytes number(14, 0), label = {0, 0, 1, 0, 0, 0, 1, 0, 0, 'x'};
  // The column sits at offset 2, after the two-byte row, which puts the number in row 0, column 4.
  PutUInt16At(number, 2, 4);
  testing::Bytes stream;
  testing::AppendRecord(stream, 0x0203, number);  // read from its body
  testing::AppendRecord(stream, 0x0204, label);   // a text: not
  testing::AppendRecord(stream, 0x0203, number);  // followed by a CONTINUE: not
  testing::AppendRecord(stream, 0x003C, {1});
  // The cell list is built on this table, so the table is declared first and destroyed last.
  TSST sst;
  TCellList cells(sst);
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  // Success uses up the record and moves the loader on to the header of the label.
  EXPECT_TRUE(loader.LoadCellInto(cells, nullptr));
  EXPECT_EQ(cells.GetValue(0, 4).AsNumber(), 0.0);
  EXPECT_EQ(loader.Header.Id(), 0x0204);
  // A refusal leaves the loader where it was, so the caller can fall back to LoadRecord and get
  // the same record.
  EXPECT_FALSE(loader.LoadCellInto(cells, nullptr));
  EXPECT_EQ(loader.LoadRecord(false)->GetId(), 0x0204);
  // The same number body is refused this time because a CONTINUE follows, and LoadRecord then
  // attaches it.
  EXPECT_FALSE(loader.LoadCellInto(cells, nullptr));
  std::unique_ptr<TBaseRecord> continued = loader.LoadRecord(false);
  EXPECT_NE(static_cast<TxBaseRecord*>(continued.get())->Continue, nullptr);
  EXPECT_TRUE(loader.Eof());
}

}  // namespace
}  // namespace Vexilo
