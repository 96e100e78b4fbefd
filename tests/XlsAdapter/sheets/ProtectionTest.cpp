/*
 * Checks the records that protect sheets, workbooks and files, the holders that group them, and
 * the list of named protected ranges. Record tests set values through the typed setters, then look
 * at the raw body or the written bytes, because the byte layout is what a file depends on. Holder
 * tests compare the ids written, in order, and hold the reported sizes to the bytes written. The
 * range tests cover name rules, refused input that must leave the object unchanged, and copies
 * that share nothing with their source.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/sheets/settings/ProtectedRangeList.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/sheets/settings/ProtectionRecords.h"
#include "XlsAdapter/crypto/XorEncryption.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/workbook/RecordFactory.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::CoreErrorOf;
using testing::SplitRecords;
using testing::Written;
using testing::XlsErrorOf;

// Keeps only the ids, in written order, for tests where the presence and order of records matter
// and the bodies do not.
std::vector<int32_t> Ids(const Bytes& written) {
  std::vector<int32_t> ids;
  for (const auto& [id, body] : SplitRecords(written)) ids.push_back(id);
  return ids;
}

TEST(ProtectionRecords, PasswordsAreStoredAsTheirVerifier) {
  auto password = TPasswordRecord::CreateNew();
  EXPECT_FALSE(password->HasPassword());
  // Only the 16-bit verifier is kept, so the text cannot be read back from the record. A hash of 0
  // stands for no password, which is why an empty text clears it.
  password->SetPassword(u"abc");
  EXPECT_EQ(password->GetHash(), PasswordVerifier(u"abc"));
  EXPECT_TRUE(password->HasPassword());
  password->SetPassword(u"");
  EXPECT_EQ(password->GetHash(), 0);
  EXPECT_FALSE(password->HasPassword());
  // A text of 16 characters is refused with an error rather than cut.
  EXPECT_EQ(XlsErrorOf([&] { password->SetPassword(u"1234567890123456"); }), 53);
  EXPECT_EQ(TPasswordRecord::CreateWithHash(0xCC3D)->GetHash(), 0xCC3D);

  auto revisions = TProt4RevPassRecord::CreateNew();
  EXPECT_EQ(revisions->GetId(), kProt4RevPassRecordId);
  revisions->SetPassword(u"abc");
  // Id 0x01BC, length 2, then the verifier, each word with its low byte first.
  EXPECT_EQ(Written(*revisions), (Bytes{0xBC, 0x01, 2, 0, uint8_t(PasswordVerifier(u"abc")),
                                        uint8_t(PasswordVerifier(u"abc") >> 8)}));

  auto window = TWindowProtectRecord::CreateWithValue(true);
  EXPECT_EQ(Written(*window), (Bytes{0x19, 0, 2, 0, 1, 0}));
  window->SetProtected(false);
  EXPECT_FALSE(window->GetProtected());
  EXPECT_EQ(TObjProtectRecord::CreateNew()->GetId(), kObjProtectRecordId);
}

TEST(ProtectionRecords, WriteAccessKeepsItsLengthAndCutsLongNames) {
  const std::u16string forty(40, u'n');
  // The body has a fixed size that SetUserName() fills but does not change. The flag byte is at
  // offset 2 and the text starts at offset 3.
  TWriteAccessRecord record(kWriteAccessRecordId, Bytes(112, 0));
  record.SetUserName(forty);
  EXPECT_EQ(record.GetUserName(), forty.substr(0, 31));
  ASSERT_EQ(record.Data.size(), 112u);
  // Offset 34 is the first byte after 31 one-byte characters. The rest of the body is padded with
  // spaces, so nothing of a longer earlier name stays behind.
  EXPECT_EQ(record.Data[3 + 31], 0x20);
  EXPECT_EQ(record.Data.back(), 0x20);
  record.SetUserName(u"Ülo Õun");
  EXPECT_EQ(record.GetUserName(), u"Ülo Õun");
  record.SetUserName(u"Юрий");  // 16-bit characters
  EXPECT_EQ(record.GetUserName(), u"Юрий");
  EXPECT_EQ(record.Data[2], 1);

  // The 21 characters do not fit a 10-byte body. The setter throws here instead of cutting the
  // name, as the 31-character limit does not help.
  TWriteAccessRecord tooShort(kWriteAccessRecordId, Bytes(10, 0));
  EXPECT_THROW(tooShort.SetUserName(u"longer than ten bytes"), ERangeError);

  // The repeatable dump leaves the user name out.
  MemOle2 out;
  TSaveData save;
  save.DumpFlags = 0x01;
  record.SaveToStream(out, &save, 0);
  EXPECT_TRUE(out.GetBytes().empty());
}

TEST(ProtectionRecords, FileSharingTakesAPasswordOrItsHashText) {
  struct TCase {
    // With isHash set, the text is read as a hexadecimal number of up to four digits in either
    // case, and text that is no such number gives 0 without an error. Otherwise the text is a
    // password and its verifier is stored.
    const char16_t* password;
    bool isHash;
    uint16_t stored;
  };
  const TCase cases[] = {
      {u"1A2b", true, 0x1A2B}, {u"F", true, 0x000F}, {u"12345", true, 0},  // more than 4 digits
      {u"", true, 0},          {u"xyz", true, 0},                          // no hexadecimal number
      {u"abc", false, PasswordVerifier(u"abc")}, {u"", false, 0},
  };
  for (const TCase& c : cases) {
    auto record = TFileSharingRecord::CreateNew(true, c.isHash, u"Mari", c.password);
    // The message narrows the text character by character, which works because every password in
    // the table is ASCII.
    EXPECT_EQ(record->GetPasswordHash(), c.stored) << std::string(c.password, c.password + std::char_traits<char16_t>::length(c.password));
    EXPECT_TRUE(record->GetReadOnlyRecommended());
    EXPECT_EQ(record->GetUserName(), u"Mari");
  }
  auto record = TFileSharingRecord::CreateNew(false, false, u"", u"");
  EXPECT_FALSE(record->GetReadOnlyRecommended());
  EXPECT_EQ(record->Data.size(), 7u);
}

TEST(ProtectionRecords, BodiesWithoutTheirWordsAreDamagedFiles) {
  struct TCase {
    int32_t id;
    Bytes shortBody, body;
  };
  // Each row pairs a body that is too short with the shortest complete one. Most records need one
  // word, while file sharing needs two, so its 3 bytes fail and 4 pass.
  const TCase cases[] = {
      {kProtectRecordId, {1}, {1, 0}},       {kPasswordRecordId, {}, {0xAF, 0x83}},
      {kWindowProtectRecordId, {1}, {0, 0}}, {kObjProtectRecordId, {}, {1, 0}},
      {kScenProtectRecordId, {0}, {0, 0}},   {kProt4RevRecordId, {}, {0, 0}},
      {kProt4RevPassRecordId, {5}, {0, 0}},  {kFileSharingRecordId, {1, 0, 0}, {1, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    // Error 4 must come from creating the record, before any getter could read past the end of the
    // body.
    EXPECT_EQ(XlsErrorOf([&] { CreateRecordFromData(c.id, c.shortBody); }), 4) << c.id;
    EXPECT_EQ(CreateRecordFromData(c.id, c.body)->GetId(), c.id);
  }
}

TEST(ProtectionRecords, ProtectionFeatureHeadersBecomeSheetProtectRecords) {
  // Fourteen bytes are just enough to hold the word at offset 12, whose value 2 selects sheet
  // protection. The body is then extended to the full 23 bytes with default options.
  Bytes fourteen(14, 0);
  fourteen[12] = 2;
  auto grown = CreateFeatHdrRecord(kFeatHdrRecordId, fourteen);
  auto* sheetProtect = dynamic_cast<TSheetProtectRecord*>(grown.get());
  ASSERT_NE(sheetProtect, nullptr);
  ASSERT_EQ(sheetProtect->Data.size(), 23u);
  EXPECT_EQ(GetUInt16At(sheetProtect->Data, 0), 0x0867);
  EXPECT_EQ(GetUInt32At(sheetProtect->Data, 15), 0xFFFFFFFFu);
  EXPECT_EQ(sheetProtect->Data[19], 0x44);  // the body did not reach the options
  EXPECT_TRUE(sheetProtect->GetOption(2));
  EXPECT_TRUE(sheetProtect->GetOption(6));
  EXPECT_FALSE(sheetProtect->GetOption(0));
  sheetProtect->SetOption(14, true);
  sheetProtect->SetOption(2, false);
  // From the default 0x0044, bits 2 and 6, setting bit 14 adds 0x4000 and clearing bit 2 removes
  // 0x0004, which leaves 0x4040. Options run from 0 to 14, so 15 is refused.
  EXPECT_EQ(GetUInt16At(sheetProtect->Data, 19), 0x4040);
  EXPECT_THROW(sheetProtect->SetOption(15, true), ERangeError);

  // One byte less and the word at offset 12 is incomplete, so the record stays a plain one with
  // its body unchanged.
  Bytes thirteen(13, 0);
  thirteen[12] = 2;
  auto plain = CreateFeatHdrRecord(kFeatHdrRecordId, thirteen);
  EXPECT_EQ(dynamic_cast<TSheetProtectRecord*>(plain.get()), nullptr);
  EXPECT_EQ(plain->Data.size(), 13u);

  // A full body keeps its options; the header fields take their fixed values.
  Bytes full(23, 0xAB);
  full[12] = 2;
  auto kept = CreateFeatHdrRecord(kFeatHdrRecordId, full);
  EXPECT_EQ(GetUInt16At(kept->Data, 19), 0xABAB);
  EXPECT_EQ(kept->Data[11], 0);
  EXPECT_EQ(GetUInt16At(kept->Data, 0), 0x0867);
  EXPECT_EQ(GetUInt16At(TSheetProtectRecord::CreateNew()->Data, 19), 0x0044);
}

TEST(ProtectionHolders, SheetProtectionWritesOnlyWhatProtects) {
  struct TCase {
    bool protect, scen, obj;
    uint16_t password;
    // The ids expected from the sheet and the chart writer. A chart gets only PROTECT and
    // PASSWORD, whatever the scenario and object records hold.
    std::vector<int32_t> sheet, chart;
  };
  const TCase cases[] = {
      {true, true, true, 0x1234, {0x12, 0xDD, 0x63, 0x13}, {0x12, 0x13}},
      // SCENPROTECT holding 0 is still written; OBJPROTECT and PROTECT holding 0 and an empty PASSWORD are not.
      {false, false, false, 0, {0xDD}, {}},
      {true, false, true, 0, {0x12, 0xDD, 0x63}, {0x12}},
  };
  for (const TCase& c : cases) {
    TSheetProtection holder;
    holder.Protect = TProtectRecord::CreateWithValue(c.protect);
    holder.ScenProtect = TScenProtectRecord::CreateWithValue(c.scen);
    holder.ObjProtect = TObjProtectRecord::CreateWithValue(c.obj);
    holder.Password = TPasswordRecord::CreateWithHash(c.password);
    MemOle2 sheet, chart;
    holder.SaveToStream(sheet, nullptr);
    holder.SaveToStreamChart(chart, nullptr);
    EXPECT_EQ(Ids(sheet.GetBytes()), c.sheet);
    EXPECT_EQ(Ids(chart.GetBytes()), c.chart);
    EXPECT_EQ(holder.TotalSize(), int64_t(sheet.GetBytes().size()));
    EXPECT_EQ(holder.TotalSizeChart(), int64_t(chart.GetBytes().size()));
    // Copies are independent.
    auto copy = TSheetProtection::CopyTo(&holder);
    // The copy's flag is flipped, so a record shared with the holder would show in either starting
    // state.
    copy->Protect->SetProtected(!c.protect);
    EXPECT_EQ(holder.Protect->GetProtected(), c.protect);
  }
  TSheetProtection empty;
  // The feature record has its own size and save methods, apart from SaveToStream(). Its size is
  // 23 bytes of body plus a 4-byte header, and 0 when there is none.
  EXPECT_EQ(empty.SheetProtectSize(), 0);
  empty.SheetProtect = TSheetProtectRecord::CreateNew();
  EXPECT_EQ(empty.SheetProtectSize(), 27);
  MemOle2 feature;
  empty.SaveSheetProtect(feature, nullptr);
  EXPECT_EQ(Ids(feature.GetBytes()), std::vector<int32_t>{0x0867});
  // Copying from null gives an empty holder, not a null pointer.
  EXPECT_EQ(TSheetProtection::CopyTo(nullptr)->TotalSize(), 0);
}

TEST(ProtectionHolders, WorkbookAndFileRecordsAreWrittenInTheirOrder) {
  TWorkbookProtection workbook;
  // The records are assigned out of order on purpose, as the holder alone decides the written
  // order. Unlike the sheet holder, it also writes records holding 0 and an empty password.
  workbook.Prot4RevPass = TProt4RevPassRecord::CreateNew();
  workbook.Password = TPasswordRecord::CreateNew();
  workbook.Protect = TProtectRecord::CreateWithValue(false);
  workbook.WindowProtect = TWindowProtectRecord::CreateWithValue(false);
  workbook.Prot4Rev = TProt4RevRecord::CreateWithValue(false);
  MemOle2 out;
  workbook.SaveToStream(out, nullptr);
  EXPECT_EQ(Ids(out.GetBytes()), (std::vector<int32_t>{0x19, 0x12, 0x13, 0x1AF, 0x1BC}));
  // Five records of a 4-byte header and a 2-byte body each.
  EXPECT_EQ(workbook.TotalSize(), 30);

  TFileEncryption file;
  file.SetWriteProt(TWriteProtRecord::CreateNew());
  file.SetFileSharing(TFileSharingRecord::CreateNew(false, false, u"", u""));
  file.WriteAccess = std::make_unique<TWriteAccessRecord>(kWriteAccessRecordId, Bytes(112, 0x20));
  file.OtherRecords.Add(std::make_unique<TxBaseRecord>(0x0042, Bytes{0xB0, 0x04}));
  MemOle2 first, second;
  // The file's records are saved in two separate calls, so other records can be written between
  // them. TotalSize() covers both parts together.
  file.SaveFirstPart(first, nullptr);
  file.SaveSecondPart(second, nullptr);
  EXPECT_EQ(Ids(first.GetBytes()), std::vector<int32_t>{0x86});
  EXPECT_EQ(Ids(second.GetBytes()), (std::vector<int32_t>{0x42, 0x5C, 0x5B}));
  EXPECT_EQ(file.TotalSize(), int64_t(first.GetBytes().size() + second.GetBytes().size()));
  // Passing null removes the record. The first part held nothing else, so the total falls to the
  // size of the second.
  file.SetWriteProt(nullptr);
  EXPECT_EQ(file.TotalSize(), int64_t(second.GetBytes().size()));
}

std::unique_ptr<TProtectedRange> RangeNamed(std::u16string name) {
  auto range = std::make_unique<TProtectedRange>();
  range->Name = std::move(name);
  return range;
}

TEST(ProtectedRanges, NamesAreCheckedAndUniqueIgnoringCase) {
  TProtectedRangeList list;
  list.Add(RangeNamed(u"Area"));
  // Letters outside ASCII, spaces, dots, digits and underscores are all allowed after the first
  // letter.
  list.Add(RangeNamed(u"Müük 2024.I_kv"));
  struct TCase {
    const char16_t* name;
    int32_t error;
  };
  const TCase cases[] = {
      {u"AREA", 157}, {u"area", 157},          // in use, compared ignoring case
      {u"", 155},                              // "range.Name" cannot be null
      {u"2nd", 158}, {u"_x", 158}, {u"a-b", 158}, {u"a,b", 158},  // a letter first, then letters, digits, " . _"
  };
  for (const TCase& c : cases) EXPECT_EQ(CoreErrorOf([&] { list.Add(RangeNamed(c.name)); }), c.error);
  EXPECT_EQ(CoreErrorOf([&] { list.Add(nullptr); }), 155);
  // Nothing of a refused range stays.
  ASSERT_EQ(list.Count(), 2);
  // The list must be as it was after all eight refused additions, with index 1 still the last
  // valid one.
  EXPECT_EQ(list.GetItem(1).Name, u"Müük 2024.I_kv");
  EXPECT_THROW(list.GetItem(2), EArgumentOutOfRange);
}

TEST(ProtectedRanges, RangesPasswordsAndCopies) {
  auto range = RangeNamed(u"Input");
  range->PasswordHashText = u"CC3D";
  range->SetPassword(u"secret");
  EXPECT_EQ(range->Password(), u"secret");
  EXPECT_EQ(range->PasswordHashText, u"");  // a password set replaces the hash read from a file
  const TXlsCellRange cells[] = {TXlsCellRange::Create(1, 1, 4, 2), TXlsCellRange::Create(7, 3, 7, 3)};
  range->SetRanges(cells);
  // The empty range stands in the middle, so the reported index has to be that of the offending
  // element, and a setter that stored ranges as it went would leave a partial list.
  const TXlsCellRange withEmpty[] = {cells[0], TXlsCellRange::CreateNull(), cells[1]};
  // The exception is caught by hand because its message is checked as well as its code.
  try {
    range->SetRanges(withEmpty);
    ADD_FAILURE() << "an empty range was taken";
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), 155);
    EXPECT_NE(std::u16string(e.Message()).find(u"aRanges[1]"), std::u16string::npos);
  }
  ASSERT_EQ(range->Ranges().size(), 2u);  // unchanged

  TProtectedRangeList list;
  list.Add(std::move(range));
  list.Add(RangeNamed(u"Other"));
  const auto copy = list.Clone();
  // Changing the copy's password must not reach the source list, so the clone needs range objects
  // of its own.
  copy->GetItem(0).SetPassword(u"changed");
  EXPECT_EQ(list.GetItem(0).Password(), u"secret");
  EXPECT_EQ(copy->GetItem(0).Ranges(), list.GetItem(0).Ranges());
  EXPECT_EQ(copy->GetItem(1).Name, u"Other");
  // The copy enforces unique names too, again ignoring case: "INPUT" collides with the cloned
  // "Input".
  EXPECT_EQ(CoreErrorOf([&] { copy->Add(RangeNamed(u"INPUT")); }), 157);
}

}  // namespace
}  // namespace Vexilo
