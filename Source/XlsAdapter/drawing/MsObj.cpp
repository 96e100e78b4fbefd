#include "XlsAdapter/drawing/MsObj.h"

#include <algorithm>

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/DataStream.h"

namespace Vexilo {

namespace {
constexpr uint16_t kFtCmo = 0x0015, kFtEnd = 0x0000, kFtMacro = 0x0004, kFtLbsData = 0x0013;
constexpr int32_t kImDataRecordId = 0x007F, kBOFId = 0x0809, kEOFId = 0x000A;
constexpr size_t kCmoType = 4, kCmoId = 6;

bool HasCmo(const TxBaseRecord* obj) {
  return obj && obj->Data.size() >= kCmoId + 2 && GetUInt16At(obj->Data, 0) == kFtCmo;
}
}  // namespace

bool ObjRecordHasMacroLink(const TxBaseRecord& obj) {
  for (size_t at = 0; at + 4 <= obj.Data.size();) {
    const uint16_t type = GetUInt16At(obj.Data, at), size = GetUInt16At(obj.Data, at + 2);
    if (type == kFtMacro) return size > 0;
    // A list's data has no size of its own to step over.
    if (type == kFtEnd || type == kFtLbsData) return false;
    at += 4 + size_t(size);
  }
  return false;
}

TMsObj::TMsObj(const TMsObj& other)
    : obj_(other.obj_ ? std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(other.obj_->Clone().release())) : nullptr) {
  following_.CopyFrom(&other.following_, nullptr);
}

int32_t TMsObj::GetId() const { return HasCmo(obj_.get()) ? GetUInt16At(obj_->Data, kCmoId) : 0; }

void TMsObj::SetId(int32_t id) {
  if (HasCmo(obj_.get())) PutUInt16At(obj_->Data, kCmoId, uint16_t(id));
}

void TMsObj::ArrangeId(int32_t& maxObjId) {
  ++maxObjId;
  SetId(maxObjId);
}

int32_t TMsObj::GetObjType() const { return HasCmo(obj_.get()) ? GetUInt16At(obj_->Data, kCmoType) : -1; }

bool TMsObj::HasMacroLink() const { return obj_ && ObjRecordHasMacroLink(*obj_); }

std::unique_ptr<TBaseClientData> TMsObj::CopyTo(const TSheetInfo*) const { return std::make_unique<TMsObj>(*this); }

void TMsObj::Clear() {
  obj_.reset();
  following_.Clear();
}

void TMsObj::LoadFromStream(TBaseRecordLoader& loader, TWorkbookGlobals*, std::unique_ptr<TxBaseRecord> first) {
  obj_ = std::move(first);
  if (HasChartDef()) {
    // The chart's sub-stream follows, kept as read: BOF, its records, EOF (nested sub-streams too).
    if (loader.Eof() || loader.Header.Id() != kBOFId) return;
    int32_t level = 0;
    do {
      if (loader.Eof()) RaiseXlsError(XlsErr::ErrorReadingRecords);
      std::unique_ptr<TxBaseRecord> record = loader.ReadUnsupportedRecord();
      if (!record) continue;
      if (record->Id == kBOFId) ++level;
      else if (record->Id == kEOFId) --level;
      // Kept byte for byte: not even a BOF's build fields are written anew.
      following_.Add(std::make_unique<TxBaseRecord>(record->Id, std::move(record->Data)));
    } while (level > 0);
    return;
  }
  // A picture's IMDATA, with the CONTINUE records of its picture.
  while (!loader.Eof() && loader.Header.Id() == kImDataRecordId) following_.Add(loader.LoadRecord(false));
}

void TMsObj::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (obj_) obj_->SaveToStream(stream, saveData, 0);
  following_.SaveToStream(stream, saveData, 0);
}

int64_t TMsObj::TotalSize() const { return (obj_ ? obj_->TotalSize() : 0) + following_.TotalSize(); }

}  // namespace Vexilo
