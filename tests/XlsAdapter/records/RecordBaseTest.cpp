/*
 * Checks the base layer of XLS records: little-endian access to byte arrays, records with their
 * continuation chains, and lists that own records. A record is built in memory, then measured,
 * copied or saved to a stream, and the resulting bytes are compared with a literal layout of id,
 * size and body. The list tests put such records into small subclasses that log the add and delete
 * hooks or define an order. Failures are matched by exception type or by numeric error code, so
 * changing either one breaks a test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Written;
using testing::XlsErrorOf;

// A record holds one continuation directly, so the second is added to the first and not to the
// record itself. This gives a chain of bodies of 3, 2 and 1 bytes.
std::unique_ptr<TxBaseRecord> RecordWithTwoContinues() {
  auto record = std::make_unique<TxBaseRecord>(0x00EB, Bytes{1, 2, 3});
  record->AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes{4, 5}));
  record->Continue->AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes{6}));
  return record;
}

// Length decides first, so {2} sorts before {1, 0} although its first byte is larger. With equal
// lengths the bytes compare as unsigned: 0xFF is above 1, where a signed comparison would make it
// -1 and reverse the result.
TEST(RecordBytes, CompareBytesOrdersByLengthThenUnsignedBytes) {
  struct Case {
    Bytes a, b;
    int expected;
  } cases[] = {
      {{}, {}, 0},         {{1}, {}, 1},        {{}, {1}, -1},         {{2}, {1, 0}, -1},
      {{0xFF}, {1}, 1},    {{1, 2}, {1, 2}, 0}, {{1, 2}, {1, 3}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareBytes(c.a, c.b), c.expected);
}

TEST(RecordBytes, AccessOutsideTheArrayRaisesAndChangesNothing) {
  Bytes data{1, 2, 3};
  EXPECT_EQ(GetUInt16At(data, 1), 0x0302);
  // A read past the end is a damaged record: the engine's end-of-data error.
  EXPECT_THROW(GetUInt16At(data, 2), EVexiloException);
  // A negative offset raises the same exception type as a read past the end.
  EXPECT_THROW(GetUInt16At(data, -1), EVexiloException);
  EXPECT_THROW(GetUInt32At(data, 0), EVexiloException);
  EXPECT_THROW(PutUInt16At(data, 2, 0xFFFF), ERangeError);
  EXPECT_THROW(PutUInt32At(data, 0, 0xFFFFFFFF), ERangeError);
  EXPECT_EQ(data, (Bytes{1, 2, 3}));
  // The argument first replaces the array with four zero bytes, so the write at 0 now fits. The
  // value has its top bit set to show that the pattern survives being read back as signed.
  PutUInt32At(data = Bytes(4), 0, 0x80000001);
  EXPECT_EQ(GetInt32At(data, 0), int32_t(0x80000001));
}

TEST(RecordBytes, CheckedIncrementsRaiseTheGivenCodeBeyondTheLimits) {
  Bytes data{0xFE, 0x00};
  // 0xFE is 254, and adding 1 gives 255, which equals the limit and is still accepted.
  IncWordChecked(data, 0, 1, XlsErr::TooManyColumns, 255);
  EXPECT_EQ(GetUInt16At(data, 0), 255);
  try {
    // 255 + 1 = 256 passes the limit. The message counts columns from one, so it shows 257 and 256
    // for the index 256 and the limit 255.
    IncWordChecked(data, 0, 1, XlsErr::TooManyColumns, 255);
    ADD_FAILURE() << "no error";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), 50);
    EXPECT_EQ(e.Message(), u"Too many columns (257): The maximum number of columns supported by this file format is 256.");
  }
  EXPECT_EQ(GetUInt16At(data, 0), 255);
  // The lower limit is zero: 255 - 256 = -1 raises the code that was passed in, just as an excess
  // does.
  EXPECT_EQ(XlsErrorOf([&] { IncWordChecked(data, 0, -256, XlsErr::TooManyRows, 255); }), 49);

  int32_t value = 5;
  EXPECT_EQ(XlsErrorOf([&] { IncIntChecked(value, 10, 10, XlsErr::TooManyRows); }), 49);
  EXPECT_EQ(value, 5);  // checked before it is stored
  EXPECT_EQ(XlsErrorOf([&] { IncIndexChecked(value, 10, 10, XlsErr::TooManyRows); }), 49);
  EXPECT_EQ(value, 15);  // stored before the check

  // The bytes are 0x7FFFFFFF, low byte first. Adding 0x80000000 gives 0xFFFFFFFF, the largest
  // unsigned 32-bit value, so one more has to raise.
  Bytes offset{0xFF, 0xFF, 0xFF, 0x7F};
  IncCardinal(offset, 0, 0x80000000LL);
  EXPECT_EQ(GetUInt32At(offset, 0), 0xFFFFFFFFu);
  EXPECT_THROW(IncCardinal(offset, 0, 1), ERangeError);

  // The upper bound comes before the lower one: 10 + 5 = 15 is cut to 12, and 10 - 15 = -5 is
  // raised to 0.
  EXPECT_EQ(AddAndClamp(10, 5, 12, 0), 12);
  EXPECT_EQ(AddAndClamp(10, -15, 12, 0), 0);
  const bool bools[] = {true, false, true};
  // The first element is the lowest bit: 1 + 4 = 5.
  EXPECT_EQ(BoolsToBits(bools), 5);
  EXPECT_EQ(FlagBit(true, 3) | FlagBit(false, 2), 8);
  EXPECT_TRUE(SameBytesAt(Bytes{2, 3}, Bytes{1, 2, 3}, 1));
  // From offset 2 one byte is left for a two-byte pattern, which counts as different and does not
  // raise.
  EXPECT_FALSE(SameBytesAt(Bytes{2, 3}, Bytes{1, 2, 3}, 2));
}

TEST(xBaseRecord, EmptyRecordIsJustAHeader) {
  TxBaseRecord record(0x0012, {});
  EXPECT_EQ(record.TotalSize(), 4);
  EXPECT_EQ(record.TotalSizeNoHeaders(), 0);
  EXPECT_EQ(Written(record), (Bytes{0x12, 0x00, 0x00, 0x00}));
}

TEST(xBaseRecord, ContinuationsAreWrittenAsConsecutiveRecords) {
  auto record = RecordWithTwoContinues();
  // Three bodies, plus a four-byte header for each of the three records.
  EXPECT_EQ(record->TotalSize(), 3 + 2 + 1 + 12);
  EXPECT_EQ(record->TotalSizeNoHeaders(), 6);
  EXPECT_EQ(Written(*record), (Bytes{0xEB, 0x00, 3, 0, 1, 2, 3, 0x3C, 0, 2, 0, 4, 5, 0x3C, 0, 1, 0, 6}));
}

TEST(xBaseRecord, CopyOwnsItsDataAndContinuations) {
  auto record = RecordWithTwoContinues();
  // The copy function is static and takes a pointer, so a null source can be passed and yields
  // null, as checked at the end.
  std::unique_ptr<TBaseRecord> copy = TBaseRecord::CopyTo(record.get(), nullptr);
  auto* raw = dynamic_cast<TxBaseRecord*>(copy.get());
  ASSERT_NE(raw, nullptr);
  ASSERT_TRUE(raw->Continue && raw->Continue->Continue);
  EXPECT_NE(raw->Continue.get(), record->Continue.get());
  raw->Data[0] = 99;
  // Writing to the far end of the chain shows that the copy is deep and does not stop at the first
  // continuation.
  raw->Continue->Continue->Data[0] = 99;
  EXPECT_EQ(record->Data[0], 1);
  EXPECT_EQ(record->Continue->Continue->Data[0], 6);
  EXPECT_EQ(Written(*copy).size(), Written(*record).size());
  EXPECT_EQ(TBaseRecord::CopyTo(nullptr, nullptr), nullptr);
}

TEST(xBaseRecord, ContinuationRulesAndAccessorLimits) {
  TxBaseRecord record(0x00FC, {1, 0, 2, 0});
  record.AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes{}));
  // A continuation with no data still occupies the single place, so a second one is refused.
  EXPECT_EQ(XlsErrorOf([&] { record.AddContinue(std::make_unique<TContinueRecord>(0x003C, Bytes{})); }), 2);
  // The arguments are offset and count: three bytes from offset 2 would need a fifth byte, and the
  // body has four.
  EXPECT_THROW(record.GetDataBytes(2, 3), EVexiloCoreException);
  EXPECT_EQ(record.GetDataBytes(1, 2), (Bytes{0, 2}));
}

// A record class that takes no continuation.
class TPlainRecord : public TXlsxBaseRecord {
 public:
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TPlainRecord>(*this); }
};

// Not even a header is written, so the size is 0 and not the 4 of an empty binary record.
TEST(XlsxBaseRecord, IsInvisibleInABiff8SaveAndTakesNoContinuation) {
  TPlainRecord record;
  EXPECT_EQ(record.TotalSize(), 0);
  EXPECT_TRUE(Written(record).empty());
  EXPECT_EQ(XlsErrorOf([&] { record.AddContinue(std::make_unique<TContinueRecord>(0x3C, Bytes{})); }), 4);
}

// A record list that reports its hooks.
class TLoggingList : public TBaseRecordList<TBaseRecord> {
 public:
  // Each entry is '+' or '-' with the index the hook was given, in the order of the calls.
  std::vector<std::pair<char, int32_t>> Log;

 protected:
  void OnAdd(TBaseRecord*, int32_t index) override { Log.push_back({'+', index}); }
  void OnDelete(TBaseRecord*, int32_t index) override { Log.push_back({'-', index}); }
};

// Records ordered by their first data byte.
class TOrderedRecord : public TxBaseRecord {
 public:
  explicit TOrderedRecord(uint8_t key) : TxBaseRecord(0x0293, {key}) {}
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TOrderedRecord>(*this); }
  int CompareTo(const TBaseRecord& other) const override {
    // The bytes are widened to int before subtracting, so the sign is right for all pairs. The
    // cast is unchecked: the other record must also be a TOrderedRecord.
    return int(Data[0]) - int(static_cast<const TOrderedRecord&>(other).Data[0]);
  }
};

TEST(BaseRecordList, HooksSeeCopiesAfterExistingRecordsAndClearFromTheEnd) {
  TLoggingList source, target;
  for (uint8_t i = 0; i < 2; ++i) source.Add(std::make_unique<TxBaseRecord>(0x12, Bytes{i}));
  target.Add(std::make_unique<TxBaseRecord>(0x12, Bytes{9}));
  // Forgets the entry made by the setup, so that the log holds what the copy does.
  target.Log.clear();
  target.CopyFrom(&source, nullptr);
  EXPECT_EQ(target.Log, (std::vector<std::pair<char, int32_t>>{{'+', 1}, {'+', 2}}));
  EXPECT_NE(target[1], source[0]);

  target.Log.clear();
  // A null or an empty source adds nothing and calls no hook, while copying a list onto itself
  // raises an error.
  target.CopyFrom(nullptr, nullptr);
  TLoggingList empty;
  target.CopyFrom(&empty, nullptr);
  EXPECT_TRUE(target.Log.empty());
  EXPECT_EQ(XlsErrorOf([&] { target.CopyFrom(&target, nullptr); }), 0);

  target.Clear();
  // Deleting from the end means each index reported is still the record's own position at that
  // moment.
  EXPECT_EQ(target.Log, (std::vector<std::pair<char, int32_t>>{{'-', 2}, {'-', 1}, {'-', 0}}));
  EXPECT_EQ(target.Count(), 0);
}

TEST(BaseRecordList, SizesSkipNilSlotsAndSaveInOrder) {
  TMiscRecordList list;
  list.Add(std::make_unique<TxBaseRecord>(0x12, Bytes{1}));
  list.Add(std::make_unique<TxBaseRecord>(0x13, Bytes{2, 3}));
  list.Add(std::make_unique<TxBaseRecord>(0x14, Bytes{}));
  // Ownership passes to the caller, and the record's header no longer counts in the sizes: (4 + 1)
  // + (4 + 2) remain.
  std::unique_ptr<TBaseRecord> taken = list.DetachItem(2);
  EXPECT_EQ(taken->GetId(), 0x14);
  EXPECT_EQ(list.TotalSize(), 5 + 6);
  EXPECT_EQ(list.TotalSizeNoHeaders(), 3);
  MemOle2 stream;
  list.SaveToStream(stream, nullptr, 0);
  EXPECT_EQ(stream.GetBytes(), (Bytes{0x12, 0, 1, 0, 1, 0x13, 0, 2, 0, 2, 3}));
  EXPECT_THROW(list.GetItem(3), ERangeError);
}

TEST(BaseRecordList, FindSortsLazilyAndGivesTheInsertionPoint) {
  TBaseRecordList<TOrderedRecord> list;
  for (uint8_t key : {5, 1, 3}) list.Add(std::make_unique<TOrderedRecord>(key));
  EXPECT_FALSE(list.Sorted);
  int32_t index = -1;
  TOrderedRecord probe(3);
  // The first search sorts 5, 1, 3 into 1, 3, 5, so key 3 is at index 1. The probe lives on the
  // stack and is just compared.
  EXPECT_TRUE(list.Find(&probe, index));
  EXPECT_TRUE(list.Sorted);
  EXPECT_EQ(index, 1);
  TOrderedRecord missing(4);
  EXPECT_FALSE(list.Find(&missing, index));
  EXPECT_EQ(index, 2);
  // Key 4 was missing and its place is index 2, before 5. Inserting exactly there keeps the list
  // marked as sorted, so no new sort is needed.
  list.Insert(index, std::make_unique<TOrderedRecord>(4));
  EXPECT_TRUE(list.Sorted);
  for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i]->Data[0], (Bytes{1, 3, 4, 5})[i]);
}

}  // namespace
}  // namespace Vexilo
