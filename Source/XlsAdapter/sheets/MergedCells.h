#pragma once
// The merged blocks of one MERGEDCELLS record: a count word and 8-byte ranges, at most 513 per record
// when written (the format allows 1026; 513 is what files carry). The list neither joins touching
// blocks nor keeps pieces that an edit leaves as single cells, and ranges outside the BIFF8 limits
// cannot be written. Loading keeps overlapping or single-cell blocks as the file has them; the
// merge operations keep blocks apart.

#include <cstdint>
#include <memory>

#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/records/RangeEntry.h"

namespace Vexilo {

class TxBaseRecord;

constexpr int32_t kMergedCellsRecordId = 0x00E5;

class TMergedCells final : public TRangeEntry {
 public:
  static constexpr int32_t RangesPerRecord = 513;

  TMergedCells();

  std::unique_ptr<TRangeEntry> Clone() const override { return std::make_unique<TMergedCells>(); }
  // Replaces the blocks with those of a MERGEDCELLS body, in file order, unchecked.
  void LoadFromStream(const TxBaseRecord& record);
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  void SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& cellRange) const override;
  int64_t TotalSize() const override;
  int64_t TotalRangeSize(const TXlsCellRange& cellRange) const override;
  // The inherited insertion, then (copy mode other than 2) copies of the blocks inside the source.
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo* sheetInfo,
                          int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount,
                          int32_t destCol) override;

  void Clear() { RangeValuesList->Clear(); }
  int32_t MergedCount() const { return RangeValuesList->Count(); }
  // The block at a 0-based index, one-based.
  TXlsCellRange MergedCell(int32_t index) const;
  // The first block (in list order) that holds the 0-based cell, 0-based; range is left alone when
  // none does.
  bool CheckCell(int32_t row, int32_t col, TXlsCellRange& range) const;

  // Removes the blocks that intersect the given one and grows it to cover them; nothing for an
  // invalid block or a single cell.
  void PreMerge(int32_t& firstRow, int32_t& firstCol, int32_t& lastCol, int32_t& lastRow);
  // Appends the block unless it is invalid or a single cell; overlaps are not looked for.
  void MergeCells(int32_t firstRow, int32_t firstCol, int32_t lastCol, int32_t lastRow);
  // Remove the blocks equal to, lying inside, or sharing a cell with the given one.
  void UnMergeCells(int32_t firstRow, int32_t firstCol, int32_t lastCol, int32_t lastRow);
  void DeleteRangesInside(int32_t firstRow, int32_t firstCol, int32_t lastCol, int32_t lastRow);
  void DeleteRangesIntersecting(int32_t firstRow, int32_t firstCol, int32_t lastCol, int32_t lastRow);

 private:
  template <class TTest>
  void DeleteWhere(TTest test);
};

}  // namespace Vexilo
