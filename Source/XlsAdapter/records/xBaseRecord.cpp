#include "XlsAdapter/records/xBaseRecord.h"

#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/ContinueRecord.h"

namespace Vexilo {

TxBaseRecord::TxBaseRecord(int32_t id, TBytes data) : Id(id), Data(std::move(data)) {}

TxBaseRecord::TxBaseRecord(const TxBaseRecord& other)
    : TBaseRecord(other), Id(other.Id), Data(other.Data) {
  // Copied piece by piece: a chain may be long, and recursion over file structures is bounded.
  TxBaseRecord* last = this;
  for (const TContinueRecord* piece = other.Continue.get(); piece; piece = piece->Continue.get()) {
    last->Continue = std::make_unique<TContinueRecord>(piece->Id, piece->Data);
    last = last->Continue.get();
  }
}

TxBaseRecord::~TxBaseRecord() {
  // Free a long chain iteratively: a recursive destructor could exhaust the stack on a hostile file.
  std::unique_ptr<TContinueRecord> next = std::move(Continue);
  while (next) next = std::move(next->Continue);
}

std::unique_ptr<TBaseRecord> TxBaseRecord::DoCopyTo(const TSheetInfo*) const { return Clone(); }

std::unique_ptr<TBaseRecord> TxBaseRecord::Clone() const { return std::make_unique<TxBaseRecord>(*this); }

void TxBaseRecord::SaveToStream(IDataStream& stream, TSaveData*, int32_t) const {
  SaveDataToStream(stream, Data);
  SaveContinuesToStream(stream);
}

void TxBaseRecord::SaveContinuesToStream(IDataStream& stream) const {
  for (const TxBaseRecord* piece = Continue.get(); piece; piece = piece->Continue.get())
    piece->SaveDataToStream(stream, piece->Data);
}

int64_t TxBaseRecord::TotalSize() const {
  int64_t size = 0;
  for (const TxBaseRecord* piece = this; piece; piece = piece->Continue.get())
    size = AddSize32(size, AddSize32(int64_t(piece->Data.size()), 4));
  return size;
}

int64_t TxBaseRecord::TotalSizeNoHeaders() const {
  int64_t size = 0;
  for (const TxBaseRecord* piece = this; piece; piece = piece->Continue.get())
    size = AddSize32(size, int64_t(piece->Data.size()));
  return size;
}

void TxBaseRecord::AddContinue(std::unique_ptr<TContinueRecord> record) {
  if (Continue) RaiseXlsError(XlsErr::MoreThanOneContinue);
  Continue = std::move(record);
}

TBytes TxBaseRecord::GetDataBytes(int64_t offset, int64_t count) const {
  CheckBodyRange(Data.size(), offset, count);
  return TBytes(Data.begin() + offset, Data.begin() + offset + count);
}

void TxBaseRecord::SaveDataToStream(IDataStream& stream, const TBytes& bytes) const {
  // The header holds the length in 16 bits: a longer body cannot be written without corrupting it.
  if (bytes.size() > 0xFFFF) RaiseIntOverflow();
  stream.WriteHeader(static_cast<uint16_t>(Id), static_cast<uint16_t>(bytes.size()));
  // A BOF is never encrypted: readers find the sections of an encrypted stream by it (a chart
  // object's BOF, written as read, too).
  if (Id == kBOFRecordId) stream.WriteRawMem(bytes, static_cast<int64_t>(bytes.size()));
  else stream.WriteMem(bytes, static_cast<int64_t>(bytes.size()));
}

}  // namespace Vexilo
