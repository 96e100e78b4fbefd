#pragma once
// The conditional-format blocks of a sheet indexed by row, so that the format of a cell costs the
// blocks of its row rather than every block of the sheet. Each row keeps (first column, last
// column, block) for every range of every block that covers it, sorted by first column. The
// index is rebuilt when the block list says it changed; rows beyond those that held cells when it
// was built are looked up block by block.

#include <cstdint>
#include <vector>

#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/RangeList.h"

namespace Vexilo {

class TCondFmtRowIndex {
 public:
  // The index (in list order, which is their priority) of the first block holding the cell; -1 when
  // none does. rowCount: the rows the sheet's cells reach, which the index covers when it is built.
  int32_t FindBlock(const TRangeList<TCondFmt>& blocks, int32_t rowCount, int32_t row, int32_t col);

 private:
  struct TEntry {
    int32_t FirstCol;
    int32_t LastCol;
    int32_t Block;
  };
  void Build(const TRangeList<TCondFmt>& blocks, int32_t rowCount);

  std::vector<std::vector<TEntry>> rows_;
};

}  // namespace Vexilo
