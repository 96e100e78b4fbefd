#pragma once
// The sheet sections of a workbook in tab order; sheet i belongs to BOUNDSHEET i of the globals.

#include <cstdint>
#include <memory>
#include <vector>

#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

class TCoreSheetList {
 public:
  virtual ~TCoreSheetList() = default;
};

class TSheetList : public TCoreSheetList {
 public:
  [[noreturn]] static void RaiseRangeError();
  int32_t Count() const { return int32_t(sheets_.size()); }
  // The range error outside the list. Inline: every cell read of the workbook passes here.
  TSheet* GetItem(int32_t index) const {
    if (index < 0 || index >= Count()) RaiseRangeError();
    return sheets_[size_t(index)].get();
  }
  TSheet* operator[](int32_t index) const { return GetItem(index); }
  int32_t Add(std::unique_ptr<TSheet> sheet);
  void Insert(int32_t index, std::unique_ptr<TSheet> sheet);
  // The old sheet is freed.
  void SetItem(int32_t index, std::unique_ptr<TSheet> sheet);
  // Removes up to count sheets at index (fewer when the list ends).
  void DeleteSheets(int32_t index, int32_t count);
  // Searched from the end; -1 when absent.
  int32_t IndexOf(const TSheet* sheet) const;
  void Clear() { sheets_.clear(); }
  // This list's sheets are freed and the other's sheets become this list's, in order; the other is
  // left empty.
  void TakeOver(TSheetList& other);

  // Block operations of the sheet info.SheetIndex (TSheet's); every other sheet's formulas then
  // follow the rows and columns inserted, deleted or moved there. sheets answers which 3-D
  // references point at the changed sheet.
  void InsertAndCopyRange(const TXlsCellRange& range, int32_t destRow, const TSheetInfo& info, int32_t insertMode,
                          int32_t copyMode, int32_t colCount, int32_t rowCount, int32_t destCol,
                          const IChangedSheetTest* sheets);
  void DeleteRange(const TXlsCellRange& range, int32_t rowShift, const TSheetInfo& info, int32_t colShift,
                   const IChangedSheetTest* sheets);
  void MoveRange(const TXlsCellRange& range, int32_t newRow, const TSheetInfo& info, int32_t newCol,
                 const IChangedSheetTest* sheets);

 private:
  std::vector<std::unique_ptr<TSheet>> sheets_;
};

}  // namespace Vexilo
