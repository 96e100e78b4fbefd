#pragma once
// Virtual mode: a workbook read cell by cell without keeping its cells. The loaders give every cell
// of a sheet to the reader instead of its cell list; the reader hands each one, with its value and
// format, to the workbook object's cell-read event and frees it. A start event chooses the first
// sheet to read (or none); a cell event may leave the rest of a sheet for a later one, or stop.
//
// A cell is delivered when the next one arrives (or the sheet ends), so that the text result of a
// formula, which a binary file gives in a STRING record after the FORMULA, is in its value. The
// formulas that carry an array formula or a data table stay until their sheet ends: the formula
// texts of the cells they cover are printed from them.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/cells/VirtualCellEvents.h"
#include "Core/formula/FormulaTextWriter.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/workbook/GlobalsFontList.h"

namespace Vexilo {

class TExcelFile;
class TWorkbook;

class TVirtualReader final : public IVirtualCellSink, private IFormulaTextCells, private IFontList {
 public:
  // file raises the events (and gives the formula reference style); the fonts of rich strings are
  // those of the workbook being loaded.
  TVirtualReader(TExcelFile& file, TWorkbook& workbook);
  ~TVirtualReader() override;
  TVirtualReader(const TVirtualReader&) = delete;
  TVirtualReader& operator=(const TVirtualReader&) = delete;

  // Once the sheet names are known: the start event; an empty choice reads no cell.
  void StartReading(std::vector<std::u16string> sheetNames);
  // Before the cells of the 0-based sheet: they go to this reader, delivered when the sheet is the
  // one asked for and dropped otherwise. XlsErr 85 when the handler asked for a sheet already read.
  void BeginSheet(int32_t index, TCellList& cells);
  // After the 0-based sheet (also one whose cells never began): its last cell is delivered naming
  // the next sheet as the one to read.
  void EndSheet(int32_t index);
  // The handler stopped the reading: no sheet that follows is read.
  bool Stopped() const { return stop_; }

  void TakeCell(TCellList& list, int32_t row, const TCell& cell) override;

 private:
  struct TPending {
    TCellList* List = nullptr;
    int32_t Row = 0;
    TCell Cell;
    bool Deliver = false;
  };

  // Delivers (or drops) the pending cell; nextIndex is the 0-based sheet the event names when the
  // sheet changes.
  void FlushPending(int32_t nextIndex);
  // Whether the 0-based sheet is read: the one the handler asks for.
  void ChooseSheet(int32_t index);
  void Deliver(const TPending& pending, int32_t nextIndex);
  // Keeps the entry while its sheet loads when it carries an array formula or table.
  bool KeepIfMaster(const TPending& pending);
  void ClearMasters();
  std::u16string NameAt(int32_t index) const;

  // IFormulaTextCells: the kept formulas of array formulas and data tables.
  const TParsedTokenList* ArrayFormulaAt(int32_t row, int32_t col) const override;
  bool DataTableAt(int32_t row, int32_t col, TDataTableInputs& table) const override;
  const TFormulaRecord* MasterAt(int32_t row, int32_t col) const;

  // IFontList: the fonts of the workbook being loaded (a package load replaces its globals first).
  TVxlFont GetFont(int32_t index) override;
  int32_t AddFont(const TVxlFont& font) override;

  TExcelFile& file_;
  TWorkbook& workbook_;
  std::vector<std::u16string> sheetNames_;
  TVirtualCellReadEventArgs args_;
  TPending pending_;
  TCellList* cells_ = nullptr;  // the list of the sheet being loaded
  int32_t sheetIndex_ = -1;     // 0-based
  bool reading_ = false;        // this sheet's cells are delivered
  bool stop_ = false;
  bool cancel_ = false;
  std::u16string requested_;    // the sheet the handler asks for
  std::unordered_map<int64_t, TCell> masters_;  // by row << 16 | column; their records owned here
};

}  // namespace Vexilo
