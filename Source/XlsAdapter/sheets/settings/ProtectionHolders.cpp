/*
 * Sorts protection records into typed slots as they are read and writes the filled slots back in a
 * fixed order. Place offers a record to the slots in turn; the one of its exact class takes
 * ownership, and a false result leaves the record with the caller. Size and save methods come in
 * pairs that must cover the same records, or the computed sizes would not match the bytes written.
 */
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"

#include <initializer_list>
#include <typeinfo>

#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

namespace {

// An empty slot counts as 0 bytes, matching Save, which writes nothing for it.
int64_t SizeOf(const TBaseRecord* record) { return record ? record->TotalSize() : 0; }

// The sizes of the records present.
int64_t SizeOfAll(std::initializer_list<const TBaseRecord*> records) {
  int64_t size = 0;
  for (const TBaseRecord* record : records) size = AddSize32(size, SizeOf(record));
  return size;
}

void Save(const TBaseRecord* record, IDataStream& stream, TSaveData* saveData) {
  if (record) record->SaveToStream(stream, saveData, 0);
}

// The copy is made as a T, which loses nothing because TakeInto admits only records of exactly
// that class.
template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& record) {
  return record ? std::make_unique<T>(*record) : nullptr;
}

// The record into the slot when it is exactly of the slot's class (PROT4REVPASS is a kind of
// PASSWORD, but has a slot of its own).
template <class T>
bool TakeInto(std::unique_ptr<T>& slot, std::unique_ptr<TBaseRecord>& record) {
  // A dynamic_cast would let the PASSWORD slot take a PROT4REVPASS record, as that slot is tried
  // first.
  if (!record || typeid(*record) != typeid(T)) return false;
  // A second record of the same class replaces the first.
  slot = TakeRecord<T>(record);
  return true;
}

// A missing record counts as protection switched off.
bool IsOn(const TBaseProtectRecord* record) { return record && record->GetProtected(); }

}  // namespace

// The || chain stops at the first slot that takes the record, so the later ones never see the
// emptied pointer.
bool TFileEncryption::Place(std::unique_ptr<TBaseRecord>& record) {
  return TakeInto(FileSharing, record) || TakeInto(WriteProt, record) || TakeInto(WriteAccess, record);
}

// Covers both save parts together; OtherRecords is written by the second.
int64_t TFileEncryption::TotalSize() const {
  return AddSize32(OtherRecords.TotalSize(), SizeOfAll({FileSharing.get(), WriteProt.get(), WriteAccess.get()}));
}

void TFileEncryption::SaveFirstPart(IDataStream& stream, TSaveData* saveData) const {
  Save(WriteProt.get(), stream, saveData);
}

void TFileEncryption::SaveSecondPart(IDataStream& stream, TSaveData* saveData) const {
  OtherRecords.SaveToStream(stream, saveData, 0);
  Save(WriteAccess.get(), stream, saveData);
  Save(FileSharing.get(), stream, saveData);
}

bool TWorkbookProtection::Place(std::unique_ptr<TBaseRecord>& record) {
  return TakeInto(WindowProtect, record) || TakeInto(Protect, record) || TakeInto(Password, record) ||
         TakeInto(Prot4Rev, record) || TakeInto(Prot4RevPass, record);
}

// A password counts only while the structure or the windows are protected; a stored hash with both
// flags off gives false.
bool TWorkbookProtection::HasStructurePassword() const {
  return Password && Password->HasPassword() && (IsOn(Protect.get()) || IsOn(WindowProtect.get()));
}

bool TWorkbookProtection::HasSharedPassword() const {
  return Prot4RevPass && Prot4RevPass->HasPassword() && IsOn(Prot4Rev.get());
}

int64_t TWorkbookProtection::TotalSize() const {
  return SizeOfAll({WindowProtect.get(), Protect.get(), Password.get(), Prot4Rev.get(), Prot4RevPass.get()});
}

// The order here is that of the output, whatever order the records were placed in.
void TWorkbookProtection::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  Save(WindowProtect.get(), stream, saveData);
  Save(Protect.get(), stream, saveData);
  Save(Password.get(), stream, saveData);
  Save(Prot4Rev.get(), stream, saveData);
  Save(Prot4RevPass.get(), stream, saveData);
}

bool TSheetProtection::Place(std::unique_ptr<TBaseRecord>& record) {
  return TakeInto(Protect, record) || TakeInto(ScenProtect, record) || TakeInto(ObjProtect, record) ||
         TakeInto(Password, record) || TakeInto(SheetProtect, record);
}

// The one place that decides which sheet records are written, shared by the size and save methods
// so they cannot disagree. PROTECT and OBJPROTECT are visited only when on, the password only when
// set, while a scenario record is visited whenever present. A chart gets just PROTECT and the
// password.
template <class TVisit>
void TSheetProtection::ForEachWritten(bool chart, TVisit visit) const {
  if (IsOn(Protect.get())) visit(Protect.get());
  if (!chart && ScenProtect) visit(ScenProtect.get());
  if (!chart && IsOn(ObjProtect.get())) visit(ObjProtect.get());
  if (Password && Password->HasPassword()) visit(Password.get());
}

int64_t TSheetProtection::TotalSize() const {
  int64_t size = 0;
  ForEachWritten(false, [&](const TBaseRecord* record) { size = AddSize32(size, record->TotalSize()); });
  return size;
}

void TSheetProtection::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  ForEachWritten(false, [&](const TBaseRecord* record) { record->SaveToStream(stream, saveData, 0); });
}

int64_t TSheetProtection::TotalSizeChart() const {
  int64_t size = 0;
  ForEachWritten(true, [&](const TBaseRecord* record) { size = AddSize32(size, record->TotalSize()); });
  return size;
}

void TSheetProtection::SaveToStreamChart(IDataStream& stream, TSaveData* saveData) const {
  ForEachWritten(true, [&](const TBaseRecord* record) { record->SaveToStream(stream, saveData, 0); });
}

// SheetProtect is not part of TotalSize; its size and its writing are separate calls, so a caller
// has to add both.
int64_t TSheetProtection::SheetProtectSize() const { return SizeOf(SheetProtect.get()); }

void TSheetProtection::SaveSheetProtect(IDataStream& stream, TSaveData* saveData) const {
  Save(SheetProtect.get(), stream, saveData);
}

// A null source gives a holder with empty slots, so the result is never null. Copies are deep, and
// changing one sheet's protection leaves the other's alone.
std::unique_ptr<TSheetProtection> TSheetProtection::CopyTo(const TSheetProtection* source) {
  auto copy = std::make_unique<TSheetProtection>();
  if (!source) return copy;
  copy->Protect = CopyOf(source->Protect);
  copy->ScenProtect = CopyOf(source->ScenProtect);
  copy->ObjProtect = CopyOf(source->ObjProtect);
  copy->Password = CopyOf(source->Password);
  copy->SheetProtect = CopyOf(source->SheetProtect);
  return copy;
}

}  // namespace Vexilo
