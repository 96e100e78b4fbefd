#pragma once
// Sorting the rows (or the columns) of a block of a workbook's active sheet by key columns (or key
// rows): the keys of each line are read into a key list, the list is sorted stably, and the lines
// are laid in their places (at once, or through the workbook's block moves), so that their formats
// and the references to their cells travel with them.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {


// Orders two cell values as TCellValue::CompareTo does: numbers, texts (case ignored), booleans,
// errors, then empty values. The flag is kept for callers; it does not change the order.
class TCellComparer {
 public:
  explicit TCellComparer(bool dates1904 = false) : dates1904_(dates1904) {}
  virtual ~TCellComparer() = default;
  virtual int Compare(const TCellValue& a, const TCellValue& b) const { return a.CompareTo(b); }
  bool Dates1904() const { return dates1904_; }
  // The shared comparers of the two date systems.
  static const TCellComparer& Shared(bool dates1904);

 private:
  bool dates1904_;
};

// One line of the block: where it stands now and its key values.
class TKeyItem {
 public:
  TKeyItem(int32_t position, std::vector<TCellValue> keys, const std::vector<TSortOrder>* orders,
           const TCellComparer& comparer)
      : Position(position), Keys(std::move(keys)), orders_(orders), comparer_(&comparer) {}

  int32_t Position;
  std::vector<TCellValue> Keys;

  // Key by key; a descending key turns the order around unless one of the two values is empty,
  // so that empty keys come last both ways. Fewer keys order first.
  int CompareTo(const TKeyItem& other) const;

 private:
  const std::vector<TSortOrder>* orders_;  // shared by the items of a list; may be empty
  const TCellComparer* comparer_;
};

class TKeyList {
 public:
  // The lines of the range (by rows: each row, keys from the key columns; by columns: each
  // column, keys from the key rows). Without key indexes the first 8 columns (rows) of the range
  // are the keys.
  void Build(TExcelFile& workbook, const TXlsCellRange& range, bool byRows, const std::vector<int32_t>& keys,
             const std::vector<TSortOrder>& orders, const TCellComparer& comparer);
  // Stable: lines with equal keys keep their order.
  void Sort();
  // Lays every line in its place: in one pass when the workbook can (TExcelFile::PermuteLines),
  // else by moving every line that is out of place once (the first of each cycle through a scratch
  // line after the block); lines in place are never moved.
  void Apply(TExcelFile& workbook, const TXlsCellRange& range, bool byRows);
  const std::vector<TKeyItem>& Items() const { return items_; }

 private:
  std::vector<TKeyItem> items_;
  std::vector<TSortOrder> orders_;
};

}  // namespace Vexilo
