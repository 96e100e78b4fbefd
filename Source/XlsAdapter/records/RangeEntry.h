#pragma once
// The base of a sheet item defined by a list of ranges (merged cells, conditional formats, data
// validation). The sheet keeps these items in range lists and calls their operations whenever cells
// move; the base passes them to the item's ranges.

#include <cstdint>
#include <memory>

#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/records/RangeValuesList.h"

namespace Vexilo {

class IDataStream;
class TDeletedRanges;
class TSaveData;
class TSheetInfo;

class TRangeEntry {
 public:
  TRangeEntry() = default;
  virtual ~TRangeEntry() = default;
  TRangeEntry(const TRangeEntry&) = delete;
  TRangeEntry& operator=(const TRangeEntry&) = delete;

  std::unique_ptr<TRangeValuesList> RangeValuesList;  // none until a subclass creates it

  // A copy for another sheet: the clone gets its own list with copies of all ranges.
  virtual std::unique_ptr<TRangeEntry> DoCopyTo(const TSheetInfo* sheetInfo) const;
  // A new instance of the same class with the subclass's own fields; DoCopyTo gives it the ranges.
  virtual std::unique_ptr<TRangeEntry> Clone() const = 0;
  virtual void SaveToStream(IDataStream& stream, TSaveData* saveData) const = 0;
  virtual void SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& cellRange) const = 0;
  virtual int64_t TotalSize() const = 0;
  virtual int64_t TotalRangeSize(const TXlsCellRange& cellRange) const = 0;
  virtual void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo,
                                  int32_t colCount);
  virtual void ArrangeMoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo,
                                int32_t destCol);
  // Modes 0 and 1 insert nothing; otherwise the destination block (row 0 for mode 3, column 0 for
  // mode 2) is inserted. Subclasses add the copying.
  virtual void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo* sheetInfo,
                                  int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount,
                                  int32_t destCol);
  virtual void DeleteRange(const TXlsCellRange& range, int32_t rowCount, const TSheetInfo* sheetInfo, int32_t colCount);
  virtual void MoveRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& sheetInfo, int32_t destCol);
  virtual void ArrangeDeletedNames(TDeletedRanges* deletedNames) { (void)deletedNames; }

  static std::unique_ptr<TRangeEntry> CopyTo(const TRangeEntry* entry, const TSheetInfo* sheetInfo) {
    return entry ? entry->DoCopyTo(sheetInfo) : nullptr;
  }
  bool ClearRange(const TXlsCellRange& range) { return RangeValuesList && RangeValuesList->ClearRange(range); }
};

}  // namespace Vexilo
