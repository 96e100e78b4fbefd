/*
 * Turns short-lived records into plain values while a file is loaded, and writes such values back
 * as complete records. The constructors decode the value from the body, a subclass hands it to the
 * sheet, and the base class then frees the record or gives its bytes to a section without setting
 * holders. The copy, save and size methods raise, since the owner of the value does the writing.
 */
#include "XlsAdapter/sheets/settings/NotStorableRecord.h"

#include <bit>

#include "Core/errors/CoreErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

std::unique_ptr<TBaseRecord> TNotStorableRecord::DoCopyTo(const TSheetInfo*) const {
  RaiseCoreError(VxlErr::InternalError);
}

void TNotStorableRecord::SaveToStream(IDataStream&, TSaveData*, int32_t) const { RaiseCoreError(VxlErr::InternalError); }
int64_t TNotStorableRecord::TotalSize() const { RaiseCoreError(VxlErr::InternalError); }
int64_t TNotStorableRecord::TotalSizeNoHeaders() const { RaiseCoreError(VxlErr::InternalError); }

void TNotStorableRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX*,
                                       TBaseRecordLoader&, TSheetLoadState&) {
  // KeepRaw has already destroyed this object when it returns, so nothing after it may touch a
  // member; resetting the empty pointer again is harmless.
  if (!ISheetSettingsHost::Of(sheet)) KeepRaw(self, sheet);
  self.reset();
}

void TNotStorableRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  KeepRaw(self, globals);
}

void TNotStorableRecord::KeepRaw(std::unique_ptr<TBaseRecord>& self, TBaseSection& section) {
  // RecordId is used because GetId returns -1 for these records.
  section.KeepOtherRecord(std::make_unique<TxBaseRecord>(RecordId, std::move(Body)));
  self.reset();
}

TWordRecord::TWordRecord(int32_t id, TBytes data)
    : TNotStorableRecord(id, std::move(data)), Value(Body.size() >= 2 ? GetUInt16At(Body, 0) : 0) {}

TBoolRecord::TBoolRecord(int32_t id, TBytes data)
    : TNotStorableRecord(id, std::move(data)), Value(Body.size() >= 2 && GetUInt16At(Body, 0) == 1) {}

TDoubleRecord::TDoubleRecord(int32_t id, TBytes data)
    : TNotStorableRecord(id, std::move(data)), Value(Body.size() >= 8 ? GetDoubleAt(Body, 0) : 0.0) {}

void WriteWordRecord(IDataStream& stream, uint16_t id, uint16_t value) {
  stream.WriteHeader(id, 2);
  stream.Write16(value);
}

void WriteBoolRecord(IDataStream& stream, uint16_t id, bool value) { WriteWordRecord(stream, id, value ? 1 : 0); }

void WriteDoubleRecord(IDataStream& stream, uint16_t id, double value) {
  stream.WriteHeader(id, 8);
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  uint8_t bytes[8];
  // Shifting puts the low byte first whatever the machine's byte order: 1.0 is written as six zero
  // bytes, then 0xF0, 0x3F.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  stream.Write(bytes, 8);
}

void WriteEmptyRecord(IDataStream& stream, uint16_t id) { stream.WriteHeader(id, 0); }

}  // namespace Vexilo
