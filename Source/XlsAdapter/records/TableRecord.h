#pragma once
// TABLE (0x0236): a what-if data table, written right after the FORMULA of its first interior cell.
// Body: first and last row (words), first and last column (bytes), options, then two input cells
// (row, column words). Options: bit 0 always calculate, bit 1 reserved (cleared), bit 2 the single
// input cell is a row input, bit 3 two input cells, bits 4 and 5 the first or second input cell
// was deleted. With two inputs the first is the row input cell (its values come from the row
// above the table) and the second the column input cell (values from the column to its left).
// In memory every field is 0-based; a deleted input cell is (-1, -1) with its bit set.

#include <cstdint>
#include <memory>
#include <span>

#include "Core/cells/XlsCellRange.h"
#include "Core/formula/FormulaTextWriter.h"

namespace Vexilo {

class IDataStream;

class TTableRecord {
 public:
  static constexpr int32_t kId = 0x0236;
  static constexpr uint16_t kAlwaysCalc = 0x01;
  static constexpr uint16_t kRowInput = 0x04;
  static constexpr uint16_t kTwoInputs = 0x08;
  static constexpr uint16_t kFirstDeleted = 0x10;
  static constexpr uint16_t kSecondDeleted = 0x20;

  TTableRecord(uint16_t options, const TXlsCellRange& range, int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  // The 16-byte body; a short body is the engine's end-of-data error.
  static std::unique_ptr<TTableRecord> CreateFromData(std::span<const uint8_t> body);
  std::unique_ptr<TTableRecord> Clone() const { return std::make_unique<TTableRecord>(*this); }

  static constexpr int64_t TotalSizeNoHeaders() { return 16; }
  static constexpr int64_t TotalSize() { return 20; }
  // Rows outside 0..65535 or columns outside 0..255 of the range: XlsErr 49/50. An input cell the
  // format cannot hold, or a deleted one, is written as 0xFFFF with its deletion bit set.
  void SaveToStream(IDataStream& stream) const;

  bool IsTwoInputTable() const { return (Options & kTwoInputs) != 0; }
  bool IsRowInput() const { return (Options & kRowInput) != 0; }
  bool FirstInputRefDeleted() const { return Col1 < 0; }
  bool SecondInputRefDeleted() const { return Col2 < 0; }
  // The interior of the table (0-based).
  TXlsCellRange Range() const { return TXlsCellRange::Create(FirstRow, FirstCol, LastRow, LastCol); }
  // XlsErr 68 naming the table's interior: an edit would cut it.
  [[noreturn]] void RaiseCut() const;

  // The table was copied by (rows, cols): XlsErr 49/50 when its range leaves the sheet; input cells
  // that leave it become deleted.
  void OffsetBy(int32_t rows, int32_t cols);
  // rows (or cols) were inserted, negative: deleted, at range on the table's sheet.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rows, int32_t cols);
  // The cells of range moved so that its top-left is (newRow, newCol): the whole table moves with
  // them, part of it is XlsErr 68; input cells inside range move.
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol);

  uint16_t Options = 0;
  int32_t FirstRow = 0, LastRow = 0, FirstCol = 0, LastCol = 0;
  int32_t Row1 = 0, Col1 = 0;  // the first input cell
  int32_t Row2 = 0, Col2 = 0;  // the second input cell

 private:
  void DeleteInput(int32_t& row, int32_t& col, uint16_t bit);
  void MoveInput(int32_t& row, int32_t& col, uint16_t bit, int32_t rows, int32_t cols);
};

// The table's options and input cells as the formula text writer asks for them.
inline TDataTableInputs DataTableInputsOf(const TTableRecord& table) {
  return {table.Options, table.Row1, table.Col1, table.Row2, table.Col2};
}

}  // namespace Vexilo
