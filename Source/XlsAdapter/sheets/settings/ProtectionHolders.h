#pragma once
// The holders of the protection records: file sharing (FILESHARING, WRITEPROT, WRITEACCESS and the
// records kept with them), workbook protection (structure, windows and revisions) and the
// protection of one sheet. Each owns its records and writes them in the order, and under the
// conditions, the format expects. The workbook globals own the first two, every sheet section the
// third; a loaded record goes to the slot of its class (a later record replaces an earlier one).

#include <cstdint>
#include <memory>

#include "XlsAdapter/sheets/settings/ProtectionRecords.h"
#include "XlsAdapter/records/BaseRecordList.h"

namespace Vexilo {

class IDataStream;
class TSaveData;

class TFileEncryption {
 public:
  std::unique_ptr<TFileSharingRecord> FileSharing;
  std::unique_ptr<TWriteProtRecord> WriteProt;
  std::unique_ptr<TWriteAccessRecord> WriteAccess;
  TMiscRecordList OtherRecords;  // written before WRITEACCESS, as they are

  // The old record is freed; nil removes it.
  void SetFileSharing(std::unique_ptr<TFileSharingRecord> record) { FileSharing = std::move(record); }
  void SetWriteProt(std::unique_ptr<TWriteProtRecord> record) { WriteProt = std::move(record); }
  // Takes a loaded FILESHARING, WRITEPROT or WRITEACCESS record into its slot; false (record left)
  // for any other.
  bool Place(std::unique_ptr<TBaseRecord>& record);

  int64_t TotalSize() const;
  // WRITEPROT, right after the globals' BOF (and before FILEPASS).
  void SaveFirstPart(IDataStream& stream, TSaveData* saveData) const;
  // The other records, WRITEACCESS, FILESHARING.
  void SaveSecondPart(IDataStream& stream, TSaveData* saveData) const;
};

class TWorkbookProtection {
 public:
  std::unique_ptr<TWindowProtectRecord> WindowProtect;
  std::unique_ptr<TProtectRecord> Protect;
  std::unique_ptr<TPasswordRecord> Password;
  std::unique_ptr<TProt4RevRecord> Prot4Rev;
  std::unique_ptr<TProt4RevPassRecord> Prot4RevPass;

  // WINDOWPROTECT, PROTECT, PASSWORD, PROT4REV or PROT4REVPASS into its slot; false for any other.
  bool Place(std::unique_ptr<TBaseRecord>& record);
  // A password verifier with the structure or the windows protected.
  bool HasStructurePassword() const;
  // A password verifier for the shared workbook's history with the history protected.
  bool HasSharedPassword() const;
  // Every record present, whatever its value: WINDOWPROTECT, PROTECT, PASSWORD, PROT4REV, PROT4REVPASS.
  int64_t TotalSize() const;
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
};

class TSheetProtection {
 public:
  std::unique_ptr<TProtectRecord> Protect;
  std::unique_ptr<TScenProtectRecord> ScenProtect;
  std::unique_ptr<TObjProtectRecord> ObjProtect;
  std::unique_ptr<TPasswordRecord> Password;
  std::unique_ptr<TSheetProtectRecord> SheetProtect;

  // PROTECT, SCENPROTECT, OBJPROTECT, PASSWORD or the protection FEATHDR into its slot; false for
  // any other (other feature headers too).
  bool Place(std::unique_ptr<TBaseRecord>& record);

  // PROTECT when on, SCENPROTECT when present (also when off), OBJPROTECT when on, PASSWORD with a
  // verifier.
  int64_t TotalSize() const;
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  // Chart sheets: PROTECT when on and PASSWORD with a verifier only.
  int64_t TotalSizeChart() const;
  void SaveToStreamChart(IDataStream& stream, TSaveData* saveData) const;
  // The protection FEATHDR, written apart from the others.
  int64_t SheetProtectSize() const;
  void SaveSheetProtect(IDataStream& stream, TSaveData* saveData) const;

  // A holder with copies of the records (a nil holder copies to an empty one).
  static std::unique_ptr<TSheetProtection> CopyTo(const TSheetProtection* source);

 private:
  // The records written, in order; with chart only the two a chart sheet keeps.
  template <class TVisit>
  void ForEachWritten(bool chart, TVisit visit) const;
};

}  // namespace Vexilo
