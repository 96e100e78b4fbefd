#pragma once
// The BIFF8 records that hold the cells of a row, one definition each: how its value is read, how
// many bytes it takes and how it is written. A single-cell record is row, column, XF and the value;
// a run record (MULRK, MULBLANK) is row, first column, an (XF, value) pair per cell and the last
// column, and exists for the two kinds whose runs are common. LABEL and RSTRING are only read: their
// texts join the shared strings and are written back as LABELSST.

#include <cstdint>

#include "XlsAdapter/records/Cell.h"

namespace Vexilo {

class IDataStream;
class INameRecordList;
class TRecordReader;
class TRepeatedFormulas;
class TSST;
class TxBaseRecord;

// What a value reader needs besides the body: the shared strings a text joins, and the record
// whose CONTINUE pieces a long text goes on in (nil when only the body was read: texts need it).
struct TCellReadContext {
  TSST& SST;
  const TxBaseRecord* Record;
  INameRecordList* Names = nullptr;  // the workbook's defined names, for formulas (may be null)
  TRepeatedFormulas* Repeats = nullptr;  // formulas read before, while a sheet loads (may be null)
};

struct TCellRecordClass {
  using TReadValue = TCell (*)(const TCellReadContext& context, TRecordReader& reader, int32_t col, int32_t xf);
  using TWriteValue = void (*)(IDataStream& stream, const TCell& cell);

  uint16_t Id;
  uint16_t RunId;     // the record of a run of such cells; 0 when there is none
  int32_t ValueSize;  // bytes of the value in the file; -1 for texts, which are only read
  TReadValue ReadValue;
  TWriteValue WriteValue;  // nullptr for records that are only read

  // Body bytes of the record for one cell, of one cell's XF and value in a run record, and of the
  // run record for count cells.
  int32_t BodySize() const;
  int32_t RunItemSize() const;
  int32_t RunBodySize(int32_t count) const;
};

// The class of a single-cell record, or nullptr for any other id.
const TCellRecordClass* FindCellRecord(int32_t id);
// The class whose run record has this id, or nullptr.
const TCellRecordClass* FindCellRunRecord(int32_t id);
// The record a cell is written as; nullptr for a cell that writes itself (a formula) or none.
const TCellRecordClass* CellRecordOf(const TCell& cell);

}  // namespace Vexilo
