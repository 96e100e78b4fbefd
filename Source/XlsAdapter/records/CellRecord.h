#pragma once
// Cells whose value the row does not hold inline (formula cells): the row owns the record and asks
// it for its value and its BIFF8 form. Formula records derive from this; the cell list tells the
// sheet's formula hook when such a record enters or leaves a row.

#include <cstdint>
#include <memory>

#include "Core/cells/CellValue.h"
#include "XlsAdapter/records/BaseRecord.h"

namespace Vexilo {

class TFormulaCacheNode;
class TFormulaRecord;

class TCellRecord : public TBaseRowColRecord {
 public:
  // The formula cache's side of a formula record; nullptr for other cell records.
  virtual TFormulaCacheNode* AsFormulaNode() { return nullptr; }
  // The record as a formula cell; nullptr for other cell records. The cell paths ask this rather
  // than cast by type, which walks the class tree and compares type names for every cell.
  virtual TFormulaRecord* AsFormulaRecord() { return nullptr; }
  const TFormulaRecord* AsFormulaRecord() const { return const_cast<TCellRecord*>(this)->AsFormulaRecord(); }
  // The cell list tells the record where it stands whenever it is placed.
  virtual void SetPosition(int32_t /*row*/, int32_t /*col*/) {}
  virtual TCellValue GetValue() const = 0;
  // Writes the whole record of the cell (header included) at the given row, column and file XF.
  virtual void SaveCell(IDataStream& stream, TSaveData* saveData, int32_t row, int32_t col, int32_t biffXF) const = 0;
  // A copy of the record for another cell (another sheet when sheetInfo says so).
  std::unique_ptr<TCellRecord> CopyCell(const TSheetInfo* sheetInfo) const {
    std::unique_ptr<TBaseRecord> copy = DoCopyTo(sheetInfo);
    return std::unique_ptr<TCellRecord>(static_cast<TCellRecord*>(copy.release()));
  }
  // The Pocket Excel form of the cell: its kind byte, row, column, XF and then the record's own
  // Pocket Excel body. Formula records replace it with their own form.
  virtual void SaveToPxlCell(TPxlStream& stream, TPxlSaveData* saveData, int32_t row, int32_t col, int32_t xf) const;
};

// What a sheet's cell list tells others about its cells: the formula cache learns of every formula
// record that enters or leaves a row; the XF list turns internal XF indexes into file indexes.
class ICellListHooks {
 public:
  virtual ~ICellListHooks() = default;
  virtual void FormulaAdded(TCellRecord& record) { (void)record; }
  virtual void FormulaRemoved(TCellRecord& record) { (void)record; }
};

// The XF list's side of loading and saving: file XF index to cell XF index and back. Without one,
// indexes pass unchanged.
class ICellXFMap {
 public:
  virtual ~ICellXFMap() = default;
  virtual int32_t GetCellXF(int32_t fileXF) const = 0;
  virtual int32_t CellXFToBiff8(int32_t cellXF) const = 0;
};

}  // namespace Vexilo
