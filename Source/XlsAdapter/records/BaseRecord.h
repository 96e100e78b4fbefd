#pragma once
// The base of every stored record of the binary format. A record copies itself for another sheet,
// writes itself to a BIFF8 data stream (and, where it has one, to a Pocket Excel stream), reports its
// size in the stream and places itself in the section being loaded.
//
// Ownership: a record belongs to exactly one owner (a section field, a record list, or, for
// continuations, the record before it), always through std::unique_ptr.

#include <cstdint>
#include <memory>

#include "Core/base/SheetArena.h"

namespace Vexilo {

class IDataStream;
class TBaseRecordLoader;
class TBaseSection;
class TContinueRecord;
class TPxlSaveData;
class TPxlStream;
class TRCX;
class TSaveData;
class TSheetInfo;
class TWorkbookLoader;
struct TSheetLoadState;

class TBaseRecord {
 public:
  virtual ~TBaseRecord() = default;
  // A sheet's records come from its load's arena.
  static void* operator new(size_t size) { return SheetArenaNew(size); }
  static void operator delete(void* record, size_t size) noexcept { SheetArenaDelete(record, size); }
  TBaseRecord() = default;
  TBaseRecord(const TBaseRecord&) = default;
  TBaseRecord& operator=(const TBaseRecord&) = delete;

  // A copy adapted to the target sheet the sheet info describes.
  virtual std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const = 0;
  // A deep copy of the record, of its own class.
  virtual std::unique_ptr<TBaseRecord> Clone() const = 0;
  virtual int32_t GetId() const = 0;
  // Writes the record to a BIFF8 stream. arg is handed on unchanged by lists and continuations.
  virtual void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const = 0;
  // A record that does not override this is not stored in Pocket Excel files.
  virtual void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const;
  // Bytes in the stream, 4-byte record headers included.
  virtual int64_t TotalSize() const = 0;
  virtual int64_t TotalSizeNoHeaders() const = 0;
  // Places a loaded record in its sheet. `self` owns this record: a record that keeps itself moves
  // `self` into its owner; whatever is still in `self` afterwards is freed by the caller. The default
  // keeps the record with the sheet's other records.
  virtual void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                             TBaseRecordLoader& loader, TSheetLoadState& loadState);
  // The same for the workbook globals; the default keeps the record with their other records (or,
  // inside an INTERFACEHDR block, with the file-protection records: the globals decide).
  virtual void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                                TWorkbookLoader& workbookLoader);
  // Records that take no continuation: XlsErr 4.
  virtual void AddContinue(std::unique_ptr<TContinueRecord> record);
  // Order of records that are kept sorted; 0 here.
  virtual int CompareTo(const TBaseRecord& other) const;

  // nullptr for a nil record, else DoCopyTo.
  static std::unique_ptr<TBaseRecord> CopyTo(const TBaseRecord* record, const TSheetInfo* sheetInfo);
};

// Records with a row and column position (cells, rows, comments).
class TBaseRowColRecord : public TBaseRecord {
 public:
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  int64_t TotalSize() const override { return TotalSizeNoHeaders() + 4; }
  int64_t TotalSizeNoHeaders() const override { return 4; }  // the row and column words

  virtual bool IsFormulaRecord() const { return false; }
  // Pocket Excel record id: BLANK 1, NUMBER and RK 3, LABEL 4, FORMULA 6, ROW 8.
  virtual int32_t GetPxlId() const = 0;
  // Records whose content refers to positions (formulas) move their references.
  virtual void ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset) { (void)rowOffset, (void)colOffset; }
};

// Records that exist only for Open XML content: invisible in a BIFF8 save.
class TXlsxBaseRecord : public TBaseRecord {
 public:
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }
  int32_t GetId() const override { return 0; }
  void SaveToStream(IDataStream&, TSaveData*, int32_t) const override {}
  int64_t TotalSize() const override { return 0; }
  int64_t TotalSizeNoHeaders() const override { return 0; }
};

// The loaded record in self as its own class, leaving self empty: for records that keep themselves.
template <class T>
std::unique_ptr<T> TakeRecord(std::unique_ptr<TBaseRecord>& self) {
  return std::unique_ptr<T>(static_cast<T*>(self.release()));
}

}  // namespace Vexilo
