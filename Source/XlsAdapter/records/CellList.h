#pragma once
// The cells of a worksheet, row by row: each row holds its cells as 16-byte entries in ascending
// column order, plus its ROW record when it has one. Strings live in the workbook's shared string
// table, numbers, booleans and errors inside the entries, and formula cells (and any other cell
// record) as owned records the row points to.
//
// Rows and columns are 0-based here. The engine's sheet is 1048576 x 16384; a BIFF8 file holds rows
// 0..65535 and columns 0..255, checked when the sheet is written.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/base/SheetArena.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/FormulaCache.h"
#include "Core/formula/FormulaTextWriter.h"
#include "XlsAdapter/records/Cell.h"
#include "XlsAdapter/records/CellRecord.h"
#include "XlsAdapter/records/FormulaRewrites.h"
#include "XlsAdapter/records/RowRecord.h"
#include "XlsAdapter/records/SharedFormula.h"

namespace Vexilo {

class IDataStream;
class IFontList;
class INameRecordList;
class TPxlSaveData;
class TSaveData;
class TPxlStream;
class TSST;
class TxBaseRecord;
class IEvaluationWorkbook;
class TFormulaRecord;
class TCalcState;
class TParsedTokenList;
class TRepeatedFormulas;
class TArrayRecord;
class TCellList;
class TTableRecord;
struct TOneCellRef;
struct TLinePermutation;

// Where the cells a file reader gives a list go in virtual mode, instead of into the list: the
// workbook is read cell by cell and nothing is kept.
class IVirtualCellSink {
 public:
  virtual ~IVirtualCellSink() = default;
  // A cell a reader gave for the 0-based row; the sink takes over what the entry owns and gives it
  // back with TCellList::DropVirtualCell (not before the next cell arrives: a STRING record or a
  // shared formula may still complete the formula just given).
  virtual void TakeCell(TCellList& list, int32_t row, const TCell& cell) = 0;
};

// A row's cells lie in the sheet's blocks while it loads, as its records do: a load of a million
// cells would otherwise write a hundred thousand heap allocations into fresh pages.
using TCellVector = std::vector<TCell, TSheetArenaAllocator<TCell>>;

// The cells of one row and its ROW record.
class TCellRow {
 public:
  TCellVector Cells;                // ascending columns, at most one per column
  std::unique_ptr<TRowRecord> Row;  // none when the row has default height and no format

  // The index of the cell at col, or of the place it would go (found tells which).
  int32_t Find(int32_t col, bool& found) const {
    // A row without gaps from its first cell holds col at its distance from that cell: looked at
    // before the search, as rows of tables are mostly so and every cell shown or read is found here.
    if (!Cells.empty() && col >= Cells.front().Col) {
      const size_t guess = size_t(col - Cells.front().Col);
      if (guess < Cells.size() && Cells[guess].Col == col) {
        found = true;
        return int32_t(guess);
      }
    }
    return Search(col, found);
  }
  bool HasData() const { return !Cells.empty() || Row; }

  // Rows made while a sheet loads lie in its blocks, as its records do, so a close frees blocks.
  static void* operator new(size_t size) { return SheetArenaNew(size, 8); }
  static void operator delete(void* row, size_t size) noexcept { SheetArenaDelete(row, size); }

 private:
  // Find's binary search, for a row with gaps.
  int32_t Search(int32_t col, bool& found) const;
};

class TCellList : private IFormulaCellFinder, private IFormulaTextCells {
 public:
  static constexpr int32_t MaxRow = 1048575;
  static constexpr int32_t MaxCol = 16383;
  static constexpr int32_t MaxBiff8Row = 65535;
  static constexpr int32_t MaxBiff8Col = 255;
  // The entry of a place without a cell.
  static inline const TCell kEmptyCell{};

  // The table must outlive the list. hooks (the formula cache) may be null.
  explicit TCellList(TSST& sst, ICellListHooks* hooks = nullptr);
  ~TCellList();
  TCellList(const TCellList&) = delete;
  TCellList& operator=(const TCellList&) = delete;

  TSST& SST() const { return sst_; }
  // When false (the default), setting an empty string leaves a blank cell with its format.
  bool AllowEmptyStrings = false;

  // Rows: 1 + the last row that has cells or a ROW record (trailing empty rows may count too).
  int32_t RowCount() const { return int32_t(rows_.size()); }
  const TCellRow* GetRow(int32_t row) const { return row >= 0 && row < RowCount() ? rows_[size_t(row)].get() : nullptr; }
  // The cells stored in the row; written here, as a walk over a sheet asks it for every row.
  int32_t CellCount(int32_t row) const {
    const TCellRow* const r = GetRow(row);
    return r != nullptr ? int32_t(r->Cells.size()) : 0;
  }
  // The index-th cell of the row; the range error outside.
  const TCell& CellAt(int32_t row, int32_t index) const;
  // The cell at (row, col), or the empty entry. Written here: every text shown is found through it.
  const TCell& GetCell(int32_t row, int32_t col) const {
    const TCellRow* const r = GetRow(row);
    if (r == nullptr) return kEmptyCell;
    bool found;
    const int32_t i = r->Find(col, found);
    return found ? r->Cells[size_t(i)] : kEmptyCell;
  }
  int32_t CellTotal() const;
  // Highest used column + 1 over all rows; 0 without cells.
  int32_t ColCount() const;

  // The value of a cell (empty when there is none); fonts resolves the runs of rich strings.
  TCellValue GetValue(int32_t row, int32_t col, IFontList* fonts = nullptr) const;
  static TCellValue ValueOf(const TCell& cell, IFontList* fonts = nullptr);
  // value becomes the value of that kind without text, result or extent, as ValueOf makes it.
  static void SetPlainValue(TCellValue& value, TCellValueKind kind, double number);
  // The cell's XF, or -1 when there is no cell.
  int32_t GetXF(int32_t row, int32_t col) const;

  // Sets the value; xf < 0 keeps the cell's XF (0 for a new cell). An empty value leaves a blank
  // cell. Formula values come through SetCellRecord. fonts turns the runs of rich strings into
  // font indexes.
  void SetValue(int32_t row, int32_t col, const TCellValue& value, int32_t xf = -1, IFontList* fonts = nullptr);
  void SetNumber(int32_t row, int32_t col, double value, int32_t xf = -1);
  void SetString(int32_t row, int32_t col, std::u16string_view text, int32_t xf = -1);
  // Sets only the format: a cell without value becomes blank.
  void SetXF(int32_t row, int32_t col, int32_t xf);
  // Stores an owned record (formula cells) at the cell.
  void SetCellRecord(int32_t row, int32_t col, std::unique_ptr<TCellRecord> record, int32_t xf = -1);
  // The formula last typed into each column (made on first use, kept with the list): a program that
  // fills a column with one formula of other rows parses it once and shares its tokens, as a load does.
  TRepeatedFormulas& TypedFormulas();
  void ClearCell(int32_t row, int32_t col);

  TRowRecord* GetRowRecord(int32_t row) const;
  // The row's record, created with default height when there is none.
  TRowRecord& EnsureRowRecord(int32_t row);

  // Loading a sheet: between BeginLoading and EndLoading, cells are appended to their rows as they
  // come and each row that got them out of column order is sorted once at the end (a later cell of
  // the same column wins), so cells in descending order cost no more than ascending ones. names:
  // the workbook's defined names, which resolve the "_xlfn." names of newer functions in binary
  // formulas (and take those a formula calls through an external name); may be null.
  void BeginLoading(INameRecordList* names = nullptr);
  void EndLoading();
  // Room for the rows a sheet states it holds before its rows come (the caller bounds a stated
  // count by what the file can hold): the list of rows then does not grow by doubling.
  void ReserveRows(int32_t rows);
  // Places an entry a file reader built (the row takes over its string reference or record);
  // appended while loading, like the cells of LoadCellBody. The row and column must be in the sheet.
  void LoadCell(int32_t row, const TCell& cell) { PutLoadedCell(row, cell); }
  // Gives the cell just loaded at row, col its value metadata (TCell::ValueMetadata); nothing in
  // virtual mode, where the cells are not kept.
  void SetLoadedValueMetadata(int32_t row, int32_t col, uint16_t index);
  // Virtual mode: while loading, cells (and ROW records) are handed to the sink instead of being
  // stored; nullptr stores them again.
  void SetVirtualSink(IVirtualCellSink* sink) { sink_ = sink; }
  bool InVirtualMode() const { return sink_ != nullptr && loading_; }
  // Frees what an entry handed to the sink owns (its string reference or record).
  void DropVirtualCell(const TCell& cell);
  // Records that LoadCellBody reads without a record object: every cell and ROW record but the
  // texts (LABEL, RSTRING), which may go on in CONTINUE records.
  static bool IsPlainCellRecord(int32_t id);
  // The same as LoadRecord for the body of a plain cell record.
  bool LoadCellBody(int32_t id, std::span<const uint8_t> body, const ICellXFMap* xfMap = nullptr);
  // Loading: places a cell or ROW record of the file (NUMBER, RK, MULRK, BLANK, MULBLANK, BOOLERR,
  // LABELSST, LABEL, RSTRING, ROW); false for any other id. XF indexes go through xfMap.
  bool LoadRecord(const TxBaseRecord& record, const ICellXFMap* xfMap = nullptr);

  // The used range of cells and ROW records (inside range when given); empty sheet: CreateEmpty.
  TXlsCellRange CalcDimensions(const TXlsCellRange* range = nullptr) const;
  // DIMENSIONS, then ROW records and cells in blocks of 32 rows. dims, when given, replaces the
  // used range in DIMENSIONS (the sheet widens it by merged cells, notes and column information).
  // saveData gives formulas the workbook's names (newer functions are stored through them).
  void SaveToStream(IDataStream& stream, const ICellXFMap* xfMap = nullptr, const TXlsCellRange* dims = nullptr,
                    TSaveData* saveData = nullptr) const;
  // The bytes SaveToStream writes.
  int64_t TotalSize(const ICellXFMap* xfMap = nullptr) const;
  // The same for the cells inside the range only (the ROW records of its rows), with the
  // DIMENSIONS of what is written.
  void SaveRangeToStream(IDataStream& stream, const ICellXFMap* xfMap, const TXlsCellRange& range,
                         TSaveData* saveData = nullptr) const;
  int64_t TotalRangeSize(const ICellXFMap* xfMap, const TXlsCellRange& range) const;
  static void SaveDimensions(IDataStream& stream, const TXlsCellRange& range);
  // The Pocket Excel form: in blocks of 32 rows, the ROW records of the block, then its cells. No
  // DIMENSIONS; rows beyond 16383 and columns beyond 255 are left out without error.
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const;

  // Block operations. Every limit is checked before the first change, so a failing call changes
  // nothing. Rows move only in the columns firstCol..lastCol (ROW records only when all columns
  // move); columns move only in the rows firstRow..lastRow.
  void InsertRows(int32_t row, int32_t count, int32_t firstCol = 0, int32_t lastCol = MaxCol);
  void DeleteRows(int32_t row, int32_t count, int32_t firstCol = 0, int32_t lastCol = MaxCol);
  void InsertCols(int32_t col, int32_t count, int32_t firstRow = 0, int32_t lastRow = MaxRow);
  void DeleteCols(int32_t col, int32_t count, int32_t firstRow = 0, int32_t lastRow = MaxRow);
  // Copies the cells of range in source (this list or one of another workbook) so that its top-left
  // lands on (destRow, destCol); the destination's cells are replaced, empty source cells clear
  // theirs. sheetInfo goes to the copied records.
  void CopyRange(const TCellList& source, const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                 const TSheetInfo* sheetInfo = nullptr);
  // What InsertRows and InsertCols refuse (XlsErr 43, 44), checked without changing anything.
  void CheckInsertRows(int32_t row, int32_t count, int32_t firstCol = 0, int32_t lastCol = MaxCol) const;
  void CheckInsertCols(int32_t col, int32_t count, int32_t firstRow = 0, int32_t lastRow = MaxRow) const;
  // Copies the cells of range in source as an inserted block takes them: copyMode 0 and 4 every
  // cell, 1 and 3 only formulas, 5 only formats (values become blank cells with their XF), 2
  // nothing. With withRows the ROW records of the range's rows are copied too.
  void CopyRangeForInsert(const TCellList& source, const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                          int32_t copyMode, bool withRows, const TSheetInfo* sheetInfo);
  // The ROW records of source's rows firstRow..lastRow copied to destRow on.
  void CopyRowRecords(const TCellList& source, int32_t firstRow, int32_t lastRow, int32_t destRow);
  // Every cell's XF and every formatted row's XF replaced by map(xf): the formats of a sheet
  // copied from another workbook.
  void MapXFs(const std::function<int32_t(int32_t)>& map);
  // Every cell inside the block: blanks removed, the others given XF 0 (their values stay).
  void ClearRangeFormats(const TXlsCellRange& block);
  void ClearRange(const TXlsCellRange& block);

  // The sheet's formulas rewritten for rowCopies or colCopies of the block inserted (negative:
  // deleted), on this sheet (onChangedSheet) or on another (sheets tells which 3-D references
  // point there); formulas on cells the change deletes are left alone. XlsErr 69 when an array
  // formula's first cell would be deleted or pushed off the sheet. Nothing changes until Apply.
  TFormulaRewrites RewriteForInsert(const TXlsCellRange& block, int32_t rowCopies, int32_t colCopies,
                                    bool onChangedSheet, const IChangedSheetTest* sheets) const;
  // The same for the block moved to (destRow, destCol).
  TFormulaRewrites RewriteForMove(const TXlsCellRange& block, int32_t destRow, int32_t destCol,
                                  bool onChangedSheet, const IChangedSheetTest* sheets) const;
  // The same for the lines of a block laid in a new order. A formula whose references cannot reach
  // the block and which does not move itself is passed over.
  TFormulaRewrites RewriteForPermute(const TLinePermutation& lines, bool onChangedSheet,
                                     const IChangedSheetTest* sheets) const;
  // Whether a formula of the block is part of an array formula or a data table, or one outside it
  // belongs to one whose cells reach into it: such blocks are not laid anew line by line at once.
  bool HasBlockFormulasMeeting(const TXlsCellRange& block) const;
  // XlsErr 69 when the block of an array formula meets region without lying wholly inside it (or
  // inside alsoWhole, when given), XlsErr 68 when the interior of a data table does: a block
  // operation would take part of it away from the rest. With withTableFrame a data table counts with
  // the row above its interior and the column left of it (its formulas and the values put in), which
  // lines inserted or deleted must not part from the interior.
  void CheckBlockFormulasWhole(const TXlsCellRange& region, const TXlsCellRange* alsoWhole = nullptr,
                               bool withTableFrame = false) const;
  // Whether a value set alone into the cell (0-based) would split a block: an array formula's block of more than
  // one cell (XlsErr 69) or a data table (XlsErr 68), whose number is given in `error`. An array formula given for
  // the block's first cell with at least the block's size (rows, cols) replaces the whole block: no split.
  bool SplitsBlock(int32_t row, int32_t col, int32_t rows, int32_t cols, int32_t& error) const;
  // Raises that error where SplitsBlock finds a split.
  void CheckCellChangesWholeBlock(int32_t row, int32_t col, int32_t rows = 0, int32_t cols = 0) const;
  // The sheet's formula cells, in the order they entered the list.
  TFormulaCache& Formulas() { return formulas_; }
  // A cell's value as formulas read it (0-based): a formula whose result is not current is
  // calculated first, in the workbook as its 1-based sheet; a formula met again while it is being
  // calculated is a circular reference. A formula gives its result without its text.
  void GetValueRecalculating(int32_t row, int32_t col, IEvaluationWorkbook* workbook, int32_t sheet,
                             TCellValue& value, TCalcState& calcState);
  // The same for a stored cell of the list already found at (row, col).
  void ReadValueRecalculating(const TCell& cell, int32_t row, int32_t col, IEvaluationWorkbook* workbook,
                              int32_t sheet, TCellValue& value, TCalcState& calcState);
  // The value of a number, boolean, error or blank cell as formulas read it (kind and number of
  // SetPlainValue; a blank reads as empty): true. False for any other kind, which carries more.
  static bool PlainValueOf(const TCell& cell, TCellValueKind& kind, double& number);
  // A cell as formulas read it when that is a number, boolean, error or nothing (0-based): the
  // plain cells, and formula cells whose result is current and of those kinds, read without a cell
  // value. False for any other cell and while a data table is computed: GetValueRecalculating reads
  // those (and calculates what needs it).
  bool ReadPlainValue(int32_t row, int32_t col, const TCalcState& calcState, TFormulaValueKind& kind,
                      double& number) const;
  // While a data table is computed (calcState names a table cell), input cells read as the values
  // that stand for them and formulas are evaluated for that table cell without keeping the result.
  void GetWhatIfValue(int32_t row, int32_t col, IEvaluationWorkbook* workbook, int32_t sheet,
                      TCellValue& value, TCalcState& calcState);
  // Recalculates every formula of the sheet (TFormulaCache::RecalcAll).
  void RecalcAll(IEvaluationWorkbook* workbook, int32_t sheet);

  // Array formulas and data tables (0-based cells): the ARRAY or TABLE of the formula at the cell,
  // nullptr for a cell without formula, a formula without one, or a cell outside the list.
  TArrayRecord* TryGetArrayRecord(int32_t row, int32_t col) const;
  TTableRecord* TryGetTableRecord(int32_t row, int32_t col) const;
  // The same, raising XlsErr 37/38 outside the sheet, 40 without a formula, 8 for a formula
  // without an ARRAY (TABLE) record.
  TParsedTokenList& GetArrayFormula(int32_t row, int32_t col) const;
  TTableRecord& GetTableRecord(int32_t row, int32_t col) const;
  // The formula record at the cell, or nullptr.
  TFormulaRecord* FormulaRecordAt(int32_t row, int32_t col) const;
  // What the formula text writer asks of the sheet: the formulas of array formulas and the inputs
  // of data tables, so that their cells print as "{=...}" and "{=TABLE(...)}".
  const IFormulaTextCells& TextCells() const { return *this; }
  // Builds an array formula over rowCount x colCount cells from (row, col) (0-based): every cell
  // holds a ptgExp to (row, col), whose record owns the ARRAY with the formula's tokens.
  void SetArrayFormula(int32_t row, int32_t col, int32_t xf, TParsedTokenList tokens, int32_t rowCount,
                       int32_t colCount);
  // Builds a data table over range (0-based interior) with its input cells (1-based, empty when
  // absent); nothing for an empty range.
  void SetDataTable(const TXlsCellRange& range, const TOneCellRef& rowInput, const TOneCellRef& colInput, int32_t xf);
  // The data table whose first interior cell is (row, col) (0-based): its interior and input cells,
  // all 1-based (an absent or deleted input is empty); false when the cell starts no table.
  bool GetDataTableInfo(int32_t row, int32_t col, TXlsCellRange& range, TOneCellRef& rowInput,
                        TOneCellRef& colInput) const;

  // Moves the cells of range; the source cells that are not overwritten become empty.
  void MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol);
  // Lays the cells of the block's lines in their new order in one pass.
  void PermuteLines(const TLinePermutation& lines);
  void Clear();

 private:
  // The invalid row or column error (core errors) outside the sheet.
  // Whole rows row..end - 1 are about to be deleted: the keep-together mark of the row above them.
  void EndKeepTogetherAbove(int32_t row, int32_t end);
  static void CheckRow(int32_t row);
  static void CheckCol(int32_t col);
  TFormulaCacheNode* FormulaAt(int32_t row, int32_t col) const override;
  const TParsedTokenList* ArrayFormulaAt(int32_t row, int32_t col) const override;
  bool DataTableAt(int32_t row, int32_t col, TDataTableInputs& table) const override;
  bool LabelAt(int32_t row, int32_t col, std::u16string& text) const override;
  TCellRow& EnsureRow(int32_t row);
  TCell* FindMutable(int32_t row, int32_t col);
  // Stores the entry (taking over what it owns) and releases the one it replaces.
  void PutCell(int32_t row, const TCell& cell);
  // PutCell for a loaded cell: appended while loading.
  void PutLoadedCell(int32_t row, const TCell& cell);
  // Sorts a row's cells read out of order by column; of cells in one column the last read stays.
  void SortKeepingLast(TCellVector& cells);
  bool LoadCell(int32_t id, std::span<const uint8_t> body, const TxBaseRecord* record, const ICellXFMap* xfMap);
  // The same for a cell that only changes place: the formula cache already knows it.
  void PlaceMoved(int32_t row, const TCell& cell);
  void MoveToColumn(int32_t row, TCell& cell, int32_t col);
  void NoteRecordPlaced(int32_t row, const TCell& cell);
  // Tells the records of the rows from firstRow on where they stand now that whole rows moved.
  void NoteRecordRows(int32_t firstRow);
  bool LoadStringResult(const TxBaseRecord& record);
  // Frees what the entry owns, its formula unlinked from the cache first (ReleaseCell) or with the
  // cache already forgetting every formula (FreeCell).
  void ReleaseCell(const TCell& cell);
  void FreeCell(const TCell& cell);
  // A copy of the cell whose string and record belong to this list's workbook.
  TCell CopyCellFrom(const TCell& cell, const TCellList& source, const TSheetInfo* sheetInfo);
  // Removes the cells of the row in [firstCol, lastCol] and hands them back (still owning).
  std::vector<TCell> TakeCells(int32_t row, int32_t firstCol, int32_t lastCol);
  void ClearBlock(const TXlsCellRange& block);
  // The walk of RewriteForInsert and RewriteForMove (defined where they are).
  template <class TPlace, class TRewrite, class TArrangeTable, class TSkip>
  TFormulaRewrites CollectRewrites(bool onChangedSheet, TPlace place, TRewrite rewrite, TArrangeTable arrangeTable,
                                   TSkip skip) const;
  // CopyRange with a copy mode (see CopyRangeForInsert).
  void CopyCells(const TCellList& source, const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                 const TSheetInfo* sheetInfo, int32_t copyMode);
  void TrimRows();
  // range: only the cells inside it (nullptr: all).
  int64_t WriteRows(IDataStream* stream, const ICellXFMap* xfMap, const TXlsCellRange& dims,
                    const TXlsCellRange* range, TSaveData* saveData = nullptr) const;
  int64_t WriteRowCells(IDataStream* stream, const ICellXFMap* xfMap, int32_t row, std::span<const TCell> cells,
                        TSaveData* saveData) const;

  TSST& sst_;
  ICellListHooks* hooks_;
  TFormulaCache formulas_;
  TFormulaRecord* lastFormula_ = nullptr;  // the FORMULA a STRING record gives its text to
  INameRecordList* loadNames_ = nullptr;    // while loading: see BeginLoading
  // While loading: the formula last read in each column, which the next one down often repeats.
  std::unique_ptr<TRepeatedFormulas> repeatedFormulas_;
  std::unique_ptr<TRepeatedFormulas> typedFormulas_;  // see TypedFormulas
  TShrFmlaRecordList sharedFormulas_;  // the shared formulas read so far while a sheet loads
  // While loading: the first cells of shared formulas that neither their master FORMULA nor their
  // SHRFMLA could give; the cells pointing there keep their values.
  std::vector<std::pair<int32_t, int32_t>> lostSharedMasters_;
  // A SHRFMLA after its master FORMULA: expanded into the cells, or kept with the master as read.
  void LoadSharedFormula(const TxBaseRecord& record);
  void ApplySharedFormula(TFormulaRecord& formula) const;
  // A SHRFMLA after a FORMULA whose own tokens were damaged: it still gives the other cells theirs.
  void LoadSharedFormulaOfDamagedMaster(const TxBaseRecord& record);
  void LeaveOutLostSharedFormula(TFormulaRecord& formula) const;
  std::vector<std::unique_ptr<TCellRow>> rows_;
  bool loading_ = false;
  // While loading: the row the last cell went to (PutLoadedCell).
  int32_t loadingRow_ = -1;
  TCellRow* loadingCells_ = nullptr;
  IVirtualCellSink* sink_ = nullptr;  // not owned
  std::vector<int32_t> unsortedRows_;  // rows that got cells out of column order while loading
};

// Inline: the folds of a recalculation read cells by the million through it.
inline bool TCellList::PlainValueOf(const TCell& cell, TCellValueKind& kind, double& number) {
  switch (cell.Kind) {
    case TCellKind::Number: kind = TCellValueKind::Number, number = cell.Payload.Number; return true;
    case TCellKind::Boolean: kind = TCellValueKind::Boolean, number = cell.Small != 0 ? 1 : 0; return true;
    case TCellKind::Error:
      kind = TCellValueKind::Error, number = IsErrorCode(cell.Small) ? cell.Small : 42;
      return true;
    case TCellKind::Blank:
    case TCellKind::Empty: kind = TCellValueKind::Empty, number = 0; return true;
    default: return false;
  }
}

}  // namespace Vexilo
