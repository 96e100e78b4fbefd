#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/FilePassRecord.h"
#include "XlsAdapter/biff/InterfaceHdrRecord.h"
#include "XlsAdapter/sheets/settings/ProtectionRecords.h"
#include "XlsAdapter/biff/StandardEncryption.h"
#include "XlsAdapter/biff/XlsRecordLoader.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/ole2/Ole2TestSupport.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::AppendRecord;
using testing::Bytes;
using testing::SplitRecords;
using testing::XlsErrorOf;
using testing::CoreErrorOf;


const Bytes& TemplateFile() {
  static const Bytes file = Testing::ReadFileBytes(std::string(VEXILO_FIXTURES_DIR) + "/real/msoffcrypto/plain.xls");
  return file;
}

// A compound file whose "Workbook" stream holds the bytes.
Bytes CompoundFileWith(const Bytes& workbookStream) {
  TMemoryStream source(TemplateFile());
  TMemoryStream target;
  TOle2File file(source);
  file.PrepareForWrite(target, u"Workbook", {});
  file.WriteRawMem(workbookStream, int64_t(workbookStream.size()));
  file.Finish();
  return target.Bytes();
}

// Streams shorter than 4096 bytes are padded with zeros in the compound file: a stream of exactly
// 4096 bytes ends where it ends.
void FillTo4096(Bytes& stream, size_t tail = 0) {
  AppendRecord(stream, 0x0101, Bytes(4096 - stream.size() - 4 - tail, 0x5A));
}

const Bytes kBof = {0x00, 0x06, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// A loader over a compound file of its own; the stream is the fixture's.
class TLoaderFixture {
 public:
  explicit TLoaderFixture(const Bytes& stream, std::u16string password = {})
      : bytes_(CompoundFileWith(stream)), memory_(bytes_), file_(memory_) {
    file_.SelectStream(u"Workbook");
    loader = std::make_unique<TXlsRecordLoader>(file_, std::make_unique<TEncryptionData>(std::move(password)));
    loader->ReadHeader();
  }
  std::unique_ptr<TXlsRecordLoader> loader;

 private:
  Bytes bytes_;
  TMemoryStream memory_;
  TOle2File file_;
};

TEST(XlsRecordLoader, RecordsAreBuiltByClassAndContinuesJoined) {
  Bytes stream;
  AppendRecord(stream, 0x0809, kBof);
  AppendRecord(stream, 0x00EF, Bytes{1, 2});  // dropped, with its continue
  AppendRecord(stream, 0x003C, Bytes{3});
  AppendRecord(stream, 0x0012, Bytes{1, 0});
  AppendRecord(stream, 0x0867, Bytes(14, 2));
  AppendRecord(stream, 0x1067, Bytes{9});
  AppendRecord(stream, 0x0800 + 0x12, Bytes{5});  // a CONTINUE-type id of its own
  AppendRecord(stream, 0x003C, Bytes{6, 7});
  AppendRecord(stream, 0x00E1, Bytes{0xB0, 0x04});
  FillTo4096(stream);
  TLoaderFixture fixture(stream);
  TXlsRecordLoader& loader = *fixture.loader;

  EXPECT_NE(dynamic_cast<TBOFRecord*>(loader.LoadRecord(true).get()), nullptr);
  EXPECT_EQ(loader.LoadRecord(true), nullptr);
  auto protect = loader.LoadRecord(true);
  ASSERT_NE(dynamic_cast<TProtectRecord*>(protect.get()), nullptr);
  EXPECT_TRUE(static_cast<TProtectRecord*>(protect.get())->GetProtected());
  EXPECT_NE(dynamic_cast<TSheetProtectRecord*>(loader.LoadRecord(true).get()), nullptr);
  auto unknown = loader.LoadRecord(true);
  auto* raw = dynamic_cast<TxBaseRecord*>(unknown.get());
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->Id, 0x1067);
  ASSERT_NE(raw->Continue, nullptr);
  EXPECT_EQ(raw->Continue->Id, 0x0812);
  ASSERT_NE(raw->Continue->Continue, nullptr);
  EXPECT_EQ(raw->Continue->Continue->Data, (Bytes{6, 7}));
  EXPECT_NE(dynamic_cast<TInterfaceHdrRecord*>(loader.LoadRecord(true).get()), nullptr);
  loader.LoadRecord(true);
  // The stream ends without EOF: a made-up EOF follows.
  EXPECT_EQ(loader.Header.Id(), kEOFRecordId);
  auto eof = loader.LoadRecord(true);
  ASSERT_NE(dynamic_cast<TEOFRecord*>(eof.get()), nullptr);
  EXPECT_TRUE(static_cast<TEOFRecord*>(eof.get())->Data.empty());
}

TEST(XlsRecordLoader, DamagedStreamsAreFileErrors) {
  struct TCase {
    const char* name;
    Bytes stream;
    int32_t error;
  };
  Bytes oldBof = kBof;
  oldBof[1] = 0x05;
  Bytes oldVersion, tooLong, cutShort, shortFilePass;
  AppendRecord(oldVersion, 0x0809, oldBof);
  AppendRecord(tooLong, 0x0809, kBof);
  tooLong.insert(tooLong.end(), {0x12, 0x00, 0x2A, 0x20});  // 8234 bytes
  AppendRecord(cutShort, 0x0809, kBof);
  FillTo4096(cutShort, 6);
  cutShort.insert(cutShort.end(), {0x12, 0x00, 0x10, 0x00, 1, 0});
  AppendRecord(shortFilePass, 0x0809, kBof);
  AppendRecord(shortFilePass, 0x002F, Bytes{1, 0, 1, 0, 1, 0, 0});
  Bytes shortProtect;
  AppendRecord(shortProtect, 0x0809, kBof);
  AppendRecord(shortProtect, 0x0012, Bytes{1});
  // Records that complete the one before them, after something else.
  auto after = [](int32_t previous, int32_t id) {
    Bytes stream;
    AppendRecord(stream, 0x0809, kBof);
    AppendRecord(stream, uint16_t(previous), Bytes(20, 0));
    AppendRecord(stream, uint16_t(id), Bytes(20, 0));
    return stream;
  };
  const TCase cases[] = {
      {"BIFF5 BOF", oldVersion, 16},          {"length 8234", tooLong, 4},
      {"body past the end", cutShort, 13},
      {"FILEPASS without its fields", shortFilePass, 4},
      {"PROTECT without its flag", shortProtect, 4},
      {"ARRAY after a NUMBER", after(0x0203, 0x0221), 4},
      {"TABLE after a SHRFMLA", after(0x04BC, 0x0236), 4},
      {"STRING after a ROW", after(0x0208, 0x0207), 4},
      {"STRING after a dropped record", after(0x00D7, 0x0207), 4},
      {"HLINKTOOLTIP after a NOTE", after(0x001C, 0x0800), 4},
  };
  for (const TCase& c : cases) {
    // Without the padding of the compound file the body would run past the stream's end.
    TLoaderFixture fixture(c.stream);
    EXPECT_EQ(XlsErrorOf([&] {
                for (int n = 0; n < 10; ++n) fixture.loader->LoadRecord(true);
              }),
              c.error)
        << c.name;
  }
}

TEST(XlsRecordLoader, RecordsThatCompleteAFormulaFollowIt) {
  const std::vector<std::vector<int32_t>> sequences = {
      {0x0006, 0x0207},                  // FORMULA, STRING
      {0x0006, 0x0221, 0x0207},          // FORMULA, ARRAY, STRING
      {0x0006, 0x04BC, 0x0207},          // FORMULA, SHRFMLA, STRING
      {0x0006, 0x0236, 0x0207},          // FORMULA, TABLE, STRING
      {0x0406, 0x0021},                  // the older FORMULA and ARRAY ids
      {0x0206, 0x0207},                  // an older FORMULA id, STRING
  };
  for (const auto& ids : sequences) {
    Bytes stream;
    AppendRecord(stream, 0x0809, kBof);
    for (int32_t id : ids) AppendRecord(stream, uint16_t(id), Bytes(24, 0));
    AppendRecord(stream, 0x000A, {});
    TLoaderFixture fixture(stream);
    std::vector<int32_t> read;
    for (size_t n = 0; n < ids.size() + 2; ++n) {
      const int32_t id = fixture.loader->Header.Id();
      EXPECT_NO_THROW(fixture.loader->LoadRecord(false)) << id;
      read.push_back(id);
    }
    // A FORMULA under an older version's id is read as the BIFF8 FORMULA its body is.
    std::vector<int32_t> expected = ids;
    for (int32_t& id : expected)
      if (id == 0x0206 || id == 0x0406) id = 0x0006;
    EXPECT_EQ(std::vector<int32_t>(read.begin() + 1, read.end() - 1), expected);
  }
}

// A stream encrypted as a writer does: headers in clear, BOF and INTERFACEHDR bodies and the
// BOUNDSHEET offset in clear, everything else encrypted where it lies.
struct TEncryptedStream {
  Bytes Plain, Encrypted;
};

TEncryptedStream Encrypt(const std::vector<std::pair<int32_t, Bytes>>& records, TStandardEncryption& engine) {
  TEncryptedStream result;
  for (const auto& [id, body] : records) {
    AppendRecord(result.Plain, uint16_t(id), body);
    const int64_t start = int64_t(result.Encrypted.size()) + 4;
    Bytes stored = body;
    if (id != 0x0809 && id != 0x00E1 && id != 0x002F) {
      const size_t clear = id == 0x0085 ? 4 : 0;
      const Bytes encoded = engine.Encode(std::span(body).subspan(clear), start + int64_t(clear), 0);
      std::copy(encoded.begin(), encoded.end(), stored.begin() + ptrdiff_t(clear));
    }
    AppendRecord(result.Encrypted, uint16_t(id), stored);
  }
  return result;
}

// Cell records and FORMULA are placed from the loader's buffer without record objects: a CONTINUE
// after one is passed over, a STRING after a FORMULA still gives it its text, texts (LABEL) and
// every other record come as records. Bodies to decrypt always come as records.
TEST(XlsRecordLoader, CellRecordsGoStraightIntoTheCellList) {
  Bytes number(14, 0), formula(22, 0), label = {1, 0, 0, 0, 0, 0, 2, 0, 0, 'h', 'i'};
  PutUInt16At(number, 2, 3);
  PutInt64At(number, 6, std::bit_cast<int64_t>(2.5));
  PutUInt16At(formula, 2, 4);
  PutUInt16At(formula, 12, 0xFFFF);  // a text result, given by the STRING after it
  PutUInt16At(formula, 20, 3);       // "=1": ptgInt 1
  formula.insert(formula.end(), {0x1E, 0x01, 0x00});
  const Bytes text = {3, 0, 0, 'a', 'b', 'c'};
  Bytes stream;
  AppendRecord(stream, 0x0809, kBof);
  AppendRecord(stream, 0x0203, number);
  AppendRecord(stream, 0x003C, Bytes{9, 9});  // nothing the number reads
  AppendRecord(stream, 0x0006, formula);
  AppendRecord(stream, 0x0207, text);
  AppendRecord(stream, 0x0204, label);
  AppendRecord(stream, 0x000A, {});
  TLoaderFixture fixture(stream);
  TXlsRecordLoader& loader = *fixture.loader;
  TSST sst;
  TCellList cells(sst);
  cells.BeginLoading();
  EXPECT_FALSE(loader.LoadCellInto(cells, nullptr));  // BOF
  loader.LoadRecord(false);
  EXPECT_TRUE(loader.LoadCellInto(cells, nullptr));
  EXPECT_EQ(loader.Header.Id(), 0x0006);
  EXPECT_TRUE(loader.LoadCellInto(cells, nullptr));
  EXPECT_EQ(loader.Header.Id(), 0x0207);
  EXPECT_FALSE(loader.LoadCellInto(cells, nullptr));
  auto string = loader.LoadRecord(false);
  EXPECT_TRUE(cells.LoadRecord(*static_cast<TxBaseRecord*>(string.get())));
  EXPECT_FALSE(loader.LoadCellInto(cells, nullptr));
  auto text16 = loader.LoadRecord(false);
  EXPECT_TRUE(cells.LoadRecord(*static_cast<TxBaseRecord*>(text16.get())));
  cells.EndLoading();
  EXPECT_EQ(cells.GetValue(0, 3).AsNumber(), 2.5);
  EXPECT_EQ(cells.GetValue(0, 4).Result.Text, u"abc");
  EXPECT_EQ(cells.GetValue(1, 0).ToString().ToString(), u"hi");
  EXPECT_EQ(loader.Header.Id(), kEOFRecordId);

  TStandardEncryption engine(u"Lukk");
  const Bytes filePass = engine.GetFilePassRecord();
  const TEncryptedStream encrypted =
      Encrypt({{0x0809, kBof}, {0x002F, Bytes(filePass.begin() + 4, filePass.end())}, {0x0203, number}}, engine);
  TLoaderFixture locked(encrypted.Encrypted, u"Lukk");
  locked.loader->LoadRecord(false);
  locked.loader->LoadRecord(false);
  EXPECT_FALSE(locked.loader->LoadCellInto(cells, nullptr));
  auto decrypted = locked.loader->LoadRecord(false);
  EXPECT_EQ(static_cast<TxBaseRecord*>(decrypted.get())->Data, number);
}

TEST(XlsRecordLoader, EncryptedBodiesDecryptByWhereTheyLie) {
  TStandardEncryption engine(u"Straddle");
  const Bytes filePass = engine.GetFilePassRecord();
  Bytes pattern(1000);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 13 + 1);
  Bytes boundSheet = {0x44, 0x33, 0x22, 0x11, 0, 0, 2, 0, 'A', 'b'};
  // 16 + 4 for BOF, 58 for FILEPASS, 6 + 4 INTERFACEHDR, 14 BOUNDSHEET: the first pattern body starts at
  // 106 and crosses 1024; the padding record makes the last header end exactly at 2048.
  const int64_t used = 20 + 58 + 6 + 14 + 4 + 1000;  // 1102
  const Bytes filler(size_t(2048 - used - 4 - 4), 0x5A);
  const std::vector<std::pair<int32_t, Bytes>> records = {
      {0x0809, kBof},
      {0x002F, Bytes(filePass.begin() + 4, filePass.end())},
      {0x00E1, Bytes{0xB0, 0x04}},
      {0x0085, boundSheet},
      {0x0100, pattern},
      {0x0101, filler},
      {0x0102, Bytes(pattern.begin(), pattern.begin() + 30)},
      {0x000A, Bytes()},
  };
  const TEncryptedStream stream = Encrypt(records, engine);
  ASSERT_EQ(stream.Encrypted.size(), 2048u + 30 + 4);
  // BOF and INTERFACEHDR bodies and the sheet offset are stored as they are.
  EXPECT_EQ(Bytes(stream.Encrypted.begin() + 4, stream.Encrypted.begin() + 20), kBof);
  EXPECT_NE(stream.Encrypted, stream.Plain);

  TLoaderFixture fixture(stream.Encrypted, u"Straddle");
  TXlsRecordLoader& loader = *fixture.loader;
  for (size_t n = 0; n < records.size(); ++n) {
    std::unique_ptr<TBaseRecord> record = loader.LoadRecord(true);
    if (records[n].first == 0x002F) {
      EXPECT_EQ(record, nullptr);  // consumed: it attached the engine
      continue;
    }
    auto* raw = dynamic_cast<TxBaseRecord*>(record.get());
    ASSERT_NE(raw, nullptr) << n;
    EXPECT_EQ(raw->Data, records[n].second) << "record " << n;
  }
  // The stream is padded to 4096 bytes after the EOF that closed its section: it ends there.
  EXPECT_TRUE(loader.Eof());
  EXPECT_EQ(loader.Header.Id(), kEOFRecordId);

  TLoaderFixture wrong(stream.Encrypted, u"straddle");
  wrong.loader->LoadRecord(true);
  EXPECT_EQ(XlsErrorOf([&] { wrong.loader->LoadRecord(true); }), 52);
}

TEST(XlsWorkbookFile, SavedEncryptedFilesKeepBofInterfaceAndSheetOffsetsInClear) {
  const Bytes file = Testing::ReadFileBytes(std::string(VEXILO_FIXTURES_DIR) + "/real/xlrd/profiles.xls");
  TMemoryStream source(file);
  TWorkbook workbook;
  LoadXlsWorkbook(source, workbook);
  MemOle2 plainOut;
  TSaveData save;
  workbook.SaveToStream(plainOut, save);
  const auto plain = SplitRecords(plainOut.GetBytes());

  for (int32_t type : {0, 1}) {
    TMemoryStream templateFile(file), target;
    SaveXlsWorkbook(workbook, templateFile, target, u"pw", type);
    TMemoryStream saved(target.Bytes());
    TOle2File ole(saved);
    ole.SelectStream(u"Workbook");
    Bytes stream(size_t(ole.StreamSize()));
    ole.Read(stream.data(), int64_t(stream.size()));
    const auto records = SplitRecords(stream);
    // The encrypted stream is the plain one with FILEPASS after the first BOF.
    ASSERT_GE(records.size(), plain.size());
    EXPECT_EQ(records[1].first, 0x002F);
    int32_t sheets = 0;
    for (size_t i = 0, j = 0; i < records.size() && j < plain.size(); ++i) {
      if (i == 1) continue;
      const auto& [id, body] = records[i];
      ASSERT_EQ(id, plain[j].first);
      if (id == 0x0809 || id == 0x00E1) {
        EXPECT_EQ(body, plain[j].second);
      }
      if (id == 0x0085) {
        // The offset points at the sheet's BOF, in this very stream.
        const uint32_t offset = GetUInt32At(body, 0);
        ASSERT_LT(offset + 2, stream.size());
        EXPECT_EQ(GetUInt16At(stream, offset), 0x0809);
        ++sheets;
      }
      ++j;
    }
    EXPECT_EQ(sheets, workbook.SheetCount());
  }
}

TEST(XlsWorkbookFile, AStructurePasswordAloneEncryptsWithTheDefaultPassword) {
  const Bytes file = Testing::ReadFileBytes(std::string(VEXILO_FIXTURES_DIR) + "/real/xlrd/ragged.xls");
  TMemoryStream source(file);
  TWorkbook workbook;
  LoadXlsWorkbook(source, workbook);
  workbook.Globals().WorkbookProtection.Protect = TProtectRecord::CreateWithValue(true);
  workbook.Globals().WorkbookProtection.Password = TPasswordRecord::CreateWithHash(0x83AF);
  TMemoryStream templateFile(file), target;
  SaveXlsWorkbook(workbook, templateFile, target);
  // Encrypted, and open without a password.
  TMemoryStream saved(target.Bytes());
  {
    TOle2File ole(saved);
    ole.SelectStream(u"Workbook");
    Bytes head(24);
    ole.Read(head.data(), 24);
    EXPECT_EQ(GetUInt16At(head, 20), 0x002F);
  }
  saved.SetPosition(0);
  TWorkbook again;
  LoadXlsWorkbook(saved, again);
  EXPECT_EQ(again.SheetCount(), workbook.SheetCount());
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// A record whose body lacks fields its class reads is a damaged file, whichever layer reads it.
TEST(XlsWorkbookFile, ARecordShorterThanItsFieldsIsADamagedFile) {
  Bytes stream;
  AppendRecord(stream, 0x0809, kBof);
  AppendRecord(stream, 0x00E0, Bytes{0, 0, 0, 0});  // an XF of 4 bytes
  AppendRecord(stream, 0x000A, Bytes());
  TMemoryStream file(CompoundFileWith(stream));
  TWorkbook workbook;
  // The engine's end-of-data error, which names the bytes missing (not a range error of its lists).
  EXPECT_EQ(CoreErrorOf([&] { LoadXlsWorkbook(file, workbook); }), 88);
}

}  // namespace
}  // namespace Vexilo
