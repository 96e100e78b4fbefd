#pragma once
// One rectangular range of a range list (merged cells, conditional formats, data validation),
// 0-based and inclusive. On file: first row, last row, first column, last column, 16 bits each.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Vexilo {

class TExcelRange {
 public:
  TExcelRange() = default;
  TExcelRange(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol)
      : R1(firstRow), R2(lastRow), C1(firstCol), C2(lastCol) {}
  TExcelRange(const TExcelRange&) = default;
  TExcelRange& operator=(const TExcelRange&) = default;
  virtual ~TExcelRange() = default;

  int32_t R1 = 0, R2 = 0, C1 = 0, C2 = 0;
  bool Processed = false;  // used only inside a move

  virtual std::unique_ptr<TExcelRange> Clone() const { return std::make_unique<TExcelRange>(*this); }
  // A single cell, or an empty range.
  bool IsSingleCell() const { return R1 >= R2 && C1 >= C2; }
  // As a reference reads: "B2:C4", or "B2" for a single cell; a range read with its corners the
  // wrong way round names both as they stand ("B5:B2").
  std::u16string A1Text() const;

  // With the BIFF8-limits flag a last row of 65535 (first row below it) reaches the engine's last
  // row, and a last column of 255 its last column.
  void Load(std::span<const uint8_t> bytes, bool biff8Limits);
  // With the flag, rows above 65535 are written as 65535 and columns above 255 as 255; without it a
  // row outside 0..65535 is XlsErr 49 and a column outside 0..255 XlsErr 50.
  void Save(bool biff8Limits, std::span<uint8_t> bytes) const;
};

}  // namespace Vexilo
