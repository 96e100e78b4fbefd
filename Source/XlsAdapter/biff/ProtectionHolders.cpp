/*
 * Sizes, saves and copies the groups of protection records that a workbook or a sheet holds. Each
 * record is optional, and a null pointer adds no bytes and writes nothing. The sizes have to agree
 * with what the save methods write, so a change to one side needs the same change on the other.
 */
#include "XlsAdapter/biff/ProtectionHolders.h"

#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

namespace {

int64_t SizeOf(const TBaseRecord* record) { return record ? record->TotalSize() : 0; }

void Save(const TBaseRecord* record, IDataStream& stream, TSaveData* saveData) {
  if (record) record->SaveToStream(stream, saveData, 0);
}

// A null record stays null; otherwise the result is a separate object that the new holder owns.
template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& record) {
  return record ? std::make_unique<T>(*record) : nullptr;
}

}  // namespace

// Covers what SaveFirstPart and SaveSecondPart write together, so the total matches the stream
// only when both are called.
int64_t TFileEncryption::TotalSize() const {
  int64_t size = OtherRecords.TotalSize();
  for (const TBaseRecord* record : {static_cast<const TBaseRecord*>(FileSharing.get()),
                                    static_cast<const TBaseRecord*>(WriteProt.get()),
                                    static_cast<const TBaseRecord*>(WriteAccess.get())})
    size = AddSize32(size, SizeOf(record));
  return size;
}

// WriteProt is saved apart from the rest, which lets the caller put other records between the two
// parts.
void TFileEncryption::SaveFirstPart(IDataStream& stream, TSaveData* saveData) const {
  Save(WriteProt.get(), stream, saveData);
}

void TFileEncryption::SaveSecondPart(IDataStream& stream, TSaveData* saveData) const {
  OtherRecords.SaveToStream(stream, saveData, 0);
  Save(WriteAccess.get(), stream, saveData);
  Save(FileSharing.get(), stream, saveData);
}

int64_t TWorkbookProtection::TotalSize() const {
  int64_t size = 0;
  for (const TBaseRecord* record : {static_cast<const TBaseRecord*>(WindowProtect.get()),
                                    static_cast<const TBaseRecord*>(Protect.get()),
                                    static_cast<const TBaseRecord*>(Password.get()),
                                    static_cast<const TBaseRecord*>(Prot4Rev.get()),
                                    static_cast<const TBaseRecord*>(Prot4RevPass.get())})
    size = AddSize32(size, SizeOf(record));
  return size;
}

// The order of these calls is the order of the records in the stream; TotalSize sums the same
// five.
void TWorkbookProtection::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  Save(WindowProtect.get(), stream, saveData);
  Save(Protect.get(), stream, saveData);
  Save(Password.get(), stream, saveData);
  Save(Prot4Rev.get(), stream, saveData);
  Save(Prot4RevPass.get(), stream, saveData);
}

// The one place that decides which sheet records are written, shared by the size and save methods
// so that they cannot disagree. Protect and ObjProtect count only while their flag is on and
// Password only when it holds one, but ScenProtect counts whenever it exists. A chart leaves out
// ScenProtect and ObjProtect.
template <class TVisit>
void TSheetProtection::ForEachWritten(bool chart, TVisit visit) const {
  if (Protect && Protect->GetProtected()) visit(Protect.get());
  if (!chart && ScenProtect) visit(ScenProtect.get());
  if (!chart && ObjProtect && ObjProtect->GetProtected()) visit(ObjProtect.get());
  if (Password && Password->HasPassword()) visit(Password.get());
}

// SheetProtect is not part of this sum; it has its own size and save methods below.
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

// Passes the same chart flag as TotalSizeChart; with the other value the bytes written could
// differ from the size counted.
void TSheetProtection::SaveToStreamChart(IDataStream& stream, TSaveData* saveData) const {
  ForEachWritten(true, [&](const TBaseRecord* record) { record->SaveToStream(stream, saveData, 0); });
}

int64_t TSheetProtection::SheetProtectSize() const { return SizeOf(SheetProtect.get()); }

void TSheetProtection::SaveSheetProtect(IDataStream& stream, TSaveData* saveData) const {
  Save(SheetProtect.get(), stream, saveData);
}

// A null source gives an empty holder, not a null pointer, so the caller can use the result
// without a test. The copy takes all five records, including those that would not be written at
// present.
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
