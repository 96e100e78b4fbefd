/*
 * Builds, reads and changes the bodies of the workbook option records directly in their bytes,
 * with no decoded copy beside them. Getters check the body's length and fall back to a default
 * when it is too short. Setters patch the body or build it anew, so a short one becomes usable.
 */
#include "XlsAdapter/workbook/WorkbookRecords.h"

#include <algorithm>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

namespace {
constexpr size_t kFutureValueOffset = 12;
// The most calculation threads a user may set.
constexpr int32_t kMaxCalcThreads = 1024;

TBytes FutureValueBody(int32_t id) {
  TBytes body(16, 0);
  PutUInt16At(body, 0, uint16_t(id));
  return body;
}
}  // namespace

std::unique_ptr<TBookBoolRecord> TBookBoolRecord::CreateNew() {
  return std::make_unique<TBookBoolRecord>(RecordId, TBytes(2, 0));
}

uint16_t TBookBoolRecord::OptionWord() const { return DataSize() >= 2 ? GetUInt16At(Data, 0) : 0; }

// Bits outside the mask survive: word 0x0021 with mask 0x0060 and bits 0x0040 becomes 0x0041.
void TBookBoolRecord::SetBits(uint16_t mask, uint16_t bits) {
  if (DataSize() < 2) Data.resize(2, 0);
  PutUInt16At(Data, 0, uint16_t((GetUInt16At(Data, 0) & ~mask) | (bits & mask)));
}

std::unique_ptr<TMTRSettingsRecord> TMTRSettingsRecord::CreateNew() {
  auto record = std::make_unique<TMTRSettingsRecord>(RecordId, TBytes{});
  record->SetThreadCount(-1);
  return record;
}

int32_t TMTRSettingsRecord::GetThreadCount() const {
  if (DataSize() < 24) return -1;
  // Tested before the automatic flag, because a count of 0 clears both and would otherwise read
  // back as -1.
  if (GetUInt32At(Data, 12) == 0) return 0;   // multi-threaded calculation off
  if (GetUInt32At(Data, 16) == 0) return -1;  // thread count automatic
  return int32_t(GetUInt32At(Data, 20));
}

// A count of -1 stores 1, 0, 1; 0 stores 0, 0, 1; 5000 stores 1, 1, 1024.
void TMTRSettingsRecord::SetThreadCount(int32_t count) {
  TBytes body(24, 0);
  PutUInt16At(body, 0, uint16_t(RecordId));
  PutUInt32At(body, 12, count != 0 ? 1 : 0);
  PutUInt32At(body, 16, count > 0 ? 1 : 0);
  PutUInt32At(body, 20, uint32_t(count > 0 ? std::min(count, kMaxCalcThreads) : 1));
  Data = std::move(body);
}

template <int32_t RecordIdValue>
std::unique_ptr<TFutureValueRecord<RecordIdValue>> TFutureValueRecord<RecordIdValue>::CreateNew() {
  return std::make_unique<TFutureValueRecord>(RecordIdValue, FutureValueBody(RecordIdValue));
}

template <int32_t RecordIdValue>
uint32_t TFutureValueRecord<RecordIdValue>::Value() const {
  return DataSize() >= int64_t(kFutureValueOffset + 4) ? GetUInt32At(Data, kFutureValueOffset) : 0;
}

template <int32_t RecordIdValue>
void TFutureValueRecord<RecordIdValue>::SetValue(uint32_t value) {
  if (DataSize() < int64_t(kFutureValueOffset + 4)) Data = FutureValueBody(RecordIdValue);
  PutUInt32At(Data, kFutureValueOffset, value);
}

// The member templates are defined in this source file, so another record id needs its own
// instantiation here to link.
template class TFutureValueRecord<0x08A3>;
template class TFutureValueRecord<0x089B>;
template class TFutureValueRecord<0x088C>;

}  // namespace Vexilo
