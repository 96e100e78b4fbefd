#pragma once
// The base of every sheet section: all records of one sheet sub-stream, from its BOF to its EOF.
// Cell and ROW records go straight into the cell list; the setting records place themselves in the
// section's holders (window, sheet settings, columns, page setup, protection, custom views, sort and
// filter, query tables, scenarios, data consolidation, pivot-table views); every other record without
// a place of its own is
// routed by KeepOtherRecord's table. The section writes itself in the fixed record order of the
// format and reports exactly the size it writes.
//
// The sheet's drawing (MSODRAWING records with the OBJ and TXO records of its shapes and the
// sub-streams of chart objects) and its header pictures' drawing are written after the cells, where
// the format wants them: before the NOTE records, which name the shapes holding their texts. Other records
// without a holder of their own are kept as read, in file order, in OtherRecords, and written back
// unchanged after the section's own records.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/EmbeddedChart.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/sheets/KeptObjectPlaces.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/CommentShapes.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/CondFmtRowIndex.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/HLinkList.h"
#include "XlsAdapter/sheets/MergedBlockIndex.h"
#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/sheets/RangeList.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"
#include "XlsAdapter/sheets/SheetWorkbook.h"

namespace Vexilo {

class IChangedSheetTest;
class ISheetCopyTargets;
struct TLinePermutation;
class IExternSheetBook;
class TCommentProperties;
using ICommentProperties = std::shared_ptr<TCommentProperties>;
class TDeletedRanges;
class TExcelColor;
class TWindow2Record;
class IEvaluationWorkbook;
class TSheetExtRecord;
class TSheetInfo;
class TVxlChart;
struct TVxlFormat;
class TxBaseRecord;

// The kinds of section, as SheetType gives them.
enum class TSheetType : int32_t { Worksheet = 0, Chart = 1, Dialog = 2, MacroSheet = 3, Unsupported = 4 };

class TSheet : public TBaseSection, public ISheetSettingsHost, public IEmbeddedChartSource {
 public:
  using TRecordSlot = std::unique_ptr<TBaseRecord>;

  // standardWidth: the column list keeps and writes STANDARDWIDTH (worksheets and macro sheets).
  explicit TSheet(ISheetWorkbook& workbook, bool standardWidth = false);
  ~TSheet() override;

  ISheetWorkbook& Workbook() const { return *workbook_; }
  // Expires when this section is freed: what the workbook object hands out beyond a section's life
  // (a chart of a sheet) watches it instead of trusting an address a new section may take.
  std::weak_ptr<const void> LifeToken() const { return lifeToken_; }

  // The setting holders (ISheetSettingsHost), also for reading.
  TWindow& Window() override { return *window_; }
  const TWindow& Window() const { return *window_; }
  TSheetGlobals& SheetGlobals() override { return *sheetGlobals_; }
  const TSheetGlobals& SheetGlobals() const { return *sheetGlobals_; }
  TColInfoList& Columns() override { return *columns_; }
  const TColInfoList& Columns() const { return *columns_; }
  TPageSetup& PageSetup() override { return *pageSetup_; }
  const TPageSetup& PageSetup() const { return *pageSetup_; }
  TCustomViewList& CustomViews() override { return *customViews_; }
  const TCustomViewList& CustomViews() const { return *customViews_; }
  TSortAndFilter& SortAndFilter() override { return *sortAndFilter_; }
  const TSortAndFilter& SortAndFilter() const { return *sortAndFilter_; }
  TQueryTableList& QueryTables() override { return *queryTables_; }
  const TQueryTableList& QueryTables() const { return *queryTables_; }
  TScenarios& Scenarios() override { return *scenarios_; }
  const TScenarios& Scenarios() const { return *scenarios_; }
  TDConn& DConn() override { return *dconn_; }
  const TDConn& DConn() const { return *dconn_; }
  TMiscRecordList& TableFeatureRecords() override { return Features12; }
  // PROTECT, SCENPROTECT, OBJPROTECT, PASSWORD and the protection FEATHDR.
  TSheetProtection& Protection() { return *protection_; }
  const TSheetProtection& Protection() const { return *protection_; }
  TCalcOptions* CalcOptions() override { return workbook_->WorkbookCalcOptions(); }
  bool IsChartSheet() const override { return IsChart(); }
  void SetSheetExt(std::unique_ptr<TSheetExtRecord> record) override;

  TCellList Cells;
  TDrawing Drawing{false};                      // MSODRAWING with its OBJ and TXO records
  TDrawing HeaderDrawing{true};                 // HFPicture: the header and footer pictures
  TCommentShapes CommentShapes;                 // the boxes of the comments in the drawing
  // Further drawing trees of the sheet (seldom in a file), each read into a drawing of its own and
  // written after the sheet's two, in file order.
  std::vector<std::unique_ptr<TDrawing>> ExtraDrawings;
  // Drawing records no drawing took (an OBJ or chart sub-stream outside one, or any of a sheet
  // outside a workbook, which has no drawing group), kept as read, in file order.
  TMiscRecordList DrawingRecords;
  TRecordSlot BackgroundPicture;                // BGPIC
  TMiscRecordList BigNames;                     // BIGNAME
  TNoteList Notes;                              // NOTE
  TMiscRecordList PivotViews;                   // the pivot-table view records, in file order
  TMiscRecordList RangeSortRecords;             // RRSORT
  TRangeList<TMergedCells> MergedCells;         // MERGEDCELLS
  TRecordSlot LinkedRange;                      // LRNG
  TRecordSlot Phonetic;                         // PHONETIC: binary files' own is not kept, only copies
  TRangeList<TCondFmt> ConditionalFormats;      // CONDFMT with its CF records
  THLinkList Hyperlinks;                        // HLINK with its HLINKTOOLTIP
  TDataValidationList DataValidations;          // DVAL, DV
  TRecordSlot CodeName;                         // CODENAME of the sheet
  TMiscRecordList WebPublish;                   // WEBPUB
  TMiscRecordList ExtraRecords;                 // copied and written, filled by no reader
  std::unique_ptr<TSheetExtRecord> SheetExt;    // SHEETEXT
  TMiscRecordList Features;                     // FEATHDR (but the protection one), FEAT
  TMiscRecordList Features12;                   // FEATHDR11, FEAT11, FEAT12, LIST12, AUTOFILTER12
  TMiscRecordList OtherRecords;                 // the rest, in file order
  // The children of an Open XML sheet part the engine does not interpret (its extLst and the
  // like), kept as XML text in file order and written back at the end of the part.
  std::vector<std::u16string> XlsxFutureStorage;
  // The conditionalFormatting elements of an Open XML sheet part, kept as XML text in file order
  // and written back at their place in the part (the differential formats they name keep their
  // positions in the styles); their ranges do not follow inserted or deleted cells.
  std::vector<std::u16string> XlsxConditionalFormats;
  // What a copy of a package sheet could not carry of that kept XML (an extension naming a
  // relationship of the source's part), by element name: a package save reports it left out.
  std::vector<std::u16string> XlsxLeftOutByCopy;
  // Package parts of an Open XML file kept for writing back (in the globals' store); a copy of the
  // sheet starts without them.
  TKeptSheetParts KeptParts;
  // The tables of the package's table parts among those, which a package save writes from them; a
  // copy of the sheet starts without them too.
  TSheetTableList Tables;
  // Where the objects kept as markup among those parts stand; they follow the cells.
  TKeptObjectPlaces KeptPlaces;

  // The section's kind (worksheet 0, chart 1, dialog 2, macro sheet 3, unsupported 4).
  virtual TSheetType SheetType() const = 0;
  virtual bool IsInternationalMacro() const { return false; }
  virtual void SetInternationalMacro(bool) {}
  virtual bool IsChart() const { return false; }
  // The sheet's content lives in records kept as read (unsupported and chart sheets): what a
  // binary file holds, and nothing an Open XML part could be written from.
  virtual bool KeptAsRecords() const { return false; }
  // A new empty section of the same class.
  virtual std::unique_ptr<TSheet> NewSheetOfSameKind(ISheetWorkbook& workbook) const = 0;
  // Copies into a copy of this sheet the members only its kind has (CopyTo calls it last).
  virtual void CopyExtraRecordsTo(TSheet& copy, const TSheetInfo* info) const { (void)copy, (void)info; }

  // Reads the records up to the EOF that closes the section; an embedded sub-stream (a chart
  // object's BOF ... EOF) is kept whole among the drawing records.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  void KeepOtherRecord(std::unique_ptr<TBaseRecord> record) override;
  void LoadDrawingRecord(std::unique_ptr<TBaseRecord>& self, TBaseRecordLoader& loader, bool headerImage) override;
  // The chart of a chart object in this sheet's drawing: a chart section one level deeper than this
  // sheet. XlsErr 4 beyond a few levels (a chart's drawing may hold a chart in turn).
  std::unique_ptr<IEmbeddedChart> NewEmbeddedChart() override;
  // How many chart objects this section lies inside: 0 for the sheets of the workbook.
  virtual int32_t ChartNesting() const { return 0; }
  // Writes (stream given) or measures the drawing trees read after the sheet's first ones.
  int64_t WriteExtraDrawings(IDataStream* stream, TSaveData& save) const;
  // The sheet drawing and the further drawing trees (not the header pictures' drawing).
  template <class TAction>
  void ForEachDrawing(TAction action) {
    action(Drawing);
    for (std::unique_ptr<TDrawing>& drawing : ExtraDrawings) action(*drawing);
  }
  // Row heights, column widths or hidden rows and columns change in `change`: the drawing's objects
  // that move without sizing keep their size, those that neither move nor size their place.
  void ChangeRowColSizes(const std::function<void()>& change);
  // The objects of another sheet (of this or another workbook) inside the block copied here, moved
  // by the offsets; copyFixed takes those that neither move nor size too.
  void CopyDrawingObjectsFrom(const TSheet& source, const TXlsCellRange& block, int32_t rowOffset, int32_t colOffset,
                              bool copyFixed, TSheetInfo& sheetInfo);
  // The chart sections of the chart objects in the sheet drawing and the further drawing trees.
  std::vector<TVxlChart*> ChartObjects() const;
  // BOF and EOF when missing.
  virtual void InitNewSheet();

  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  void SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& range,
                         int32_t sheetIndex) const override;
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  int64_t TotalSize(TEncryptionData* encryptionData, bool sorted) const override;
  // The bytes a save writes of the sheet, with what the save holds for it (the records built for its
  // tables, TSaveData::TableFeatureRecords); TotalSize is this with a save that holds nothing.
  virtual int64_t SaveSize(TEncryptionData* encryptionData, bool sorted, const TSaveData& save) const;
  int64_t TotalRangeSize(int32_t sheetIndex, const TXlsCellRange& range, bool sorted,
                         TEncryptionData* encryptionData) const override;

  // A copy for the workbook given (this one's or another's): every record copied, the cells with
  // their strings in the target's shared strings; no code name, not selected.
  std::unique_ptr<TSheet> CopyTo(ISheetWorkbook& workbook, const TSheetInfo* sheetInfo) const;
  // A new empty sheet of the same kind that keeps the code name (the caller puts it in this one's place).
  std::unique_ptr<TSheet> ClearSheet() const;

  // Block operations on this sheet (rows and columns 0-based). insertMode and copyMode are the
  // workbook interface's: insert modes 0 and 1 shift nothing (the copies are laid down or right),
  // 2 inserts whole rows, 3 whole columns, 4 moves the cells below the block down, 5 those right of
  // it right; copy modes 0 and 4 copy every cell, 1 and 3 only formulas, 2 nothing, 5 only formats.
  // One of rowCount and colCount (copies of the block's height or width) is given, the other 0.
  // Every limit (cells, columns, hyperlinks, formulas) is checked before the first part changes, so
  // a refused operation leaves the sheet as it was. sheets tells which 3-D references point here.
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, const TSheetInfo& info,
                          int32_t insertMode, int32_t copyMode, int32_t colCount, int32_t rowCount, int32_t destCol,
                          const IChangedSheetTest* sheets);
  // rowShift 1: the cells below the range move up; colShift 1: those right of it move left.
  void DeleteRange(const TXlsCellRange& range, int32_t rowShift, const TSheetInfo& info, int32_t colShift,
                   const IChangedSheetTest* sheets);
  // The range moves so that its top-left cell is (newRow, newCol), over what lay there.
  void MoveRange(const TXlsCellRange& range, int32_t newRow, const TSheetInfo& info, int32_t newCol,
                 const IChangedSheetTest* sheets);
  // Whether PermuteLines can lay the block's lines anew at once: nothing on the sheet would have to
  // follow the lines but cells and formulas (no merged blocks, comments or hyperlinks in the block,
  // no conditional formats or validations, no array formula or data table reaching into it, no
  // column settings moving with whole columns).
  bool CanPermuteLines(const TLinePermutation& lines) const;
  // The lines of the block in their new order, as moving each one to its place would leave them.
  void PermuteLines(const TLinePermutation& lines, const IChangedSheetTest* sheets);
  // Cells, comments and hyperlinks inside the range go; merged blocks, rules and validations stay.
  void ClearRangeContents(const TXlsCellRange& range);
  // Blank cells inside the range go, the others get XF 0.
  void ClearRangeFormats(const TXlsCellRange& range);
  // Another sheet of the workbook changed: the references to it in this sheet's formulas follow,
  // and those of the charts of its chart objects (on this sheet's own block operations too).
  virtual void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                  const IChangedSheetTest* sheets);
  virtual void ArrangeMoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                const IChangedSheetTest* sheets);
  // This sheet is a copy: the 3-D references and names of the formulas the copy holds besides its
  // cells (the series of its charts) point where the targets say.
  virtual void ArrangeCopySheet(ISheetCopyTargets& targets);
  void ArrangePermuteLines(const TLinePermutation& lines, const IChangedSheetTest* sheets);
  // Defined names deleted: marks (deleted.Applied clear) or renumbers (set) the names used by the
  // formulas of the cells, conditional formats and validations. books tells which EXTERNSHEET
  // entries are this workbook's; the charts of chart objects take part. A formula kept as bytes
  // cannot be read, nor can a chart object's sub-stream kept as records or the macro links of
  // controls: with any of them, every name counts as used.
  virtual void ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books);

  // The auto filter: it exists while AUTOFILTERINFO counts its columns. Removing it empties its
  // AUTOFILTER and AUTOFILTER12 records and the filter mode (its range, the sheet's built-in name,
  // stays).
  bool HasAutoFilter() const;
  void RemoveAutoFilter();
  // count columns inserted (count > 0) or deleted (count < 0) inside the filter at its column `at`:
  // the criteria follow their columns (TAutoFilter::ArrangeColumns, and the sheet's AUTOFILTER12).
  void ArrangeAutoFilterColumns(int32_t at, int32_t count);

  // Recomputes GUTS from the rows and columns when it is marked for it; saving calls it first.
  void CalcGuts();

  // The selected flag of the sheet's tab (WINDOW2).
  bool IsSelected() const;
  void SetSelected(bool value);
  std::u16string GetCodeName() const;
  // A non-empty name replaces the CODENAME record, an empty one removes it.
  void SetCodeName(std::u16string_view name);

  // The format conditional formats give a 0-based cell of the 1-based sheet: the base format changed
  // by the first rule that holds, of the first block holding the cell; a cleared format with an
  // empty font when no block holds it.
  void GetCellConditionalFormat(IEvaluationWorkbook* file, int32_t sheetNumber, TVxlFormat& format, int32_t col,
                                int32_t row, const TVxlFormat& baseFormat) const;

  // The properties of the comment at an index (0-based) of a row (0-based), gathered from its box:
  // shape options, text box, object flags, at the box's anchor for the comment's cell; nullptr
  // when there is no such comment or it has no box.
  ICommentProperties GetCommentProperties(int32_t row, int32_t indexInRow) const;
  // Removes an object of the drawing (index 0-based, path as TDrawing::FindObjectContainer takes
  // it); a comment's box goes with its comment, the NOTE first, so that no comment is left pointing
  // at a box that is gone. XlsErr 20 without drawing, 56 when the object is not there.
  void DeleteDrawingObject(int32_t index, std::u16string_view path);

  // Merged blocks; rows and columns 0-based. The bounds of a cell start as the cell itself and
  // become the first block that holds it; false when none does.
  bool CellMergedBounds(int32_t row, int32_t col, TXlsCellRange& range) const;
  int32_t CellMergedListCount() const;
  // The block at an index counted through the merged-cell records in order, one-based.
  TXlsCellRange CellMergedList(int32_t index) const;
  // Where NextMergedRange stands: a block of a record; starts at (0, 0).
  struct TMergedPosition {
    int32_t Index = 0;
    int32_t Record = 0;
  };
  // The block at the position (one-based) and the position after it; a null range after the last.
  TXlsCellRange NextMergedRange(TMergedPosition& position) const;
  // Merges the block, swallowing every block it touches (also those reached only as it grows);
  // a single cell or an invalid block merges nothing.
  void MergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  // Removes the blocks equal to the range; UnMergeRange those inside it (onlyInside) or sharing a
  // cell with it. A merged-cell record left without blocks goes.
  void UnMergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  void UnMergeRange(int32_t row1, int32_t col1, bool onlyInside, int32_t row2, int32_t col2);
  // The (first, last) column spans of a row between two columns: a merged block starting in a
  // column spans its columns, any other column stands alone; a block starting left of firstCol is skipped.
  std::vector<std::pair<int32_t, int32_t>> GetMergedColumnSpans(int32_t row, int32_t firstCol, int32_t lastCol) const;

  // Rows (0-based; heights in twips). A row "exists" when the cell list has a ROW record for it.
  int32_t GetRowOptions(int32_t row) const;
  void SetRowOptions(int32_t row, int32_t options);
  // A missing row has the default height (0 when rows are hidden by default); a hidden row is 0
  // with hiddenIsZero.
  int32_t GetRowHeight(int32_t row, bool hiddenIsZero) const;
  void SetRowHeight(int32_t row, int32_t height);
  bool IsRowHidden(int32_t row) const;
  void SetRowHidden(int32_t row, bool hidden);
  // The XF of a formatted row, -1 otherwise.
  int32_t GetRowFormat(int32_t row) const;
  void SetRowFormat(int32_t row, int32_t xf, bool applyToCells);
  void ApplyRowFormatToCells(int32_t row, int32_t xf);
  int32_t GetRowOutlineLevel(int32_t row) const;
  void SetRowOutlineLevel(int32_t row, int32_t level);

  // Columns (0-based; widths in 1/256 of a character).
  bool HasColInfo(int32_t col) const;
  int32_t GetColOptions(int32_t col) const;
  void SetColOptions(int32_t col, int32_t options);
  int32_t GetColWidth(int32_t col, bool hiddenIsZero) const;
  void SetColWidth(int32_t col, int32_t width);
  void SetColsWidth(int32_t first, int32_t last, int32_t width);
  bool IsColHidden(int32_t col) const;
  void SetColHidden(int32_t col, bool hidden);
  void SetColRangeHidden(int32_t first, int32_t last, bool hidden);
  // The XF of the column's run, -1 without one.
  int32_t GetColFormat(int32_t col) const;
  void SetColFormat(int32_t col, int32_t xf, bool applyToCells);
  void SetColsFormat(int32_t first, int32_t last, bool applyToCells, int32_t xf);
  // Every existing cell of the columns takes the XF; no cell is created.
  void ApplyColFormatToCells(int32_t first, int32_t last, int32_t xf);
  int32_t GetColOutlineLevel(int32_t col) const;
  void SetColOutlineLevel(int32_t first, int32_t last, int32_t level);
  // Shows the columns below the level and hides those at it or above (kind 1 sets, 2 clears their
  // collapsed flag when setCollapsed).
  void CollapseOutlineCol(int32_t col, int32_t level, bool setCollapsed, int32_t kind);

  // The window (SheetWindow.cpp; rows and columns 0-based, panes 0 lower right, 1 upper right,
  // 2 lower left, 3 upper left). The first visible cell of a pane: WINDOW2 holds the upper rows
  // and left columns, PANE (when the window has one) the lower rows and right columns.
  void SetWindowTopLeft(int32_t pane, int32_t row, int32_t col);
  void GetWindowTopLeft(int32_t pane, int32_t& row, int32_t& col) const;
  // Rows above and columns left frozen (none: the window is neither frozen nor split).
  void FreezePanes(int32_t rows, int32_t cols);
  // A split at the PANE positions x and y without freezing; (0, 0) removes it.
  void SplitWindow(int32_t x, int32_t y);
  bool IsFrozen() const;
  void GetFrozenPanes(int32_t& rows, int32_t& cols) const;
  void GetSplitWindow(int32_t& x, int32_t& y) const;
  // The pane a frozen window's splits make active; 3 otherwise.
  int32_t GetActivePane() const;
  // The pane the window's selection belongs to: PANE's active pane (a split window's too), else 3.
  int32_t GetSelectedPane() const;
  void EnsurePane(bool needed);
  // SCL's zoom, 100 without one; setting limits it to 10..400.
  int32_t GetZoom() const;
  void SetZoom(int32_t percent);
  // SHEETEXT's tab colour, automatic without one; an automatic colour removes the record.
  TExcelColor GetTabColor() const;
  void SetTabColor(const TExcelColor& color);

  // Sheet settings.
  int32_t GetDefaultRowHeight() const;
  void SetDefaultRowHeight(int32_t height);
  int32_t GetDefaultRowHeightFlags() const;
  void SetDefaultRowHeightFlags(int32_t flags);
  // 0 when rows are hidden by default, else the default height.
  int32_t DefaultRowHeightIfVisible() const;

 protected:
  // The records between BOF and EOF in the fixed order: a worksheet's, a dialog sheet's or a macro
  // sheet's.
  // range: only what lies inside it (a block saved on its own), nullptr for the whole sheet.
  void DoSaveToStream(IDataStream& stream, TSaveData& saveData, const TXlsCellRange* range = nullptr) const;
  int64_t FixedRecordsSize(const TSaveData& saveData, const TXlsCellRange* range = nullptr) const;
  // The first record of OtherRecords with the id, nil when there is none.
  TxBaseRecord* FindOtherRecord(int32_t id) const;

 private:
  // Writes (stream given) or measures (nullptr) the records between BOF and EOF.
  int64_t WriteRecords(IDataStream* stream, TSaveData& saveData, const TXlsCellRange* range) const;
  void ReadRecords(TBaseRecordLoader& loader, TSheetLoadState& state);
  void ReadEmbeddedStream(TBaseRecordLoader& loader);
  void CopySettingsInto(TSheet& copy, const TSheetInfo* info) const;
  TWindow2Record& EnsuredWindow2();
  // The index of the merged blocks, rebuilt when the records changed since it was built.
  const TMergedBlockIndex& MergedIndex() const;

  ISheetWorkbook* workbook_;
  std::unique_ptr<TSheetGlobals> sheetGlobals_;
  std::unique_ptr<TPageSetup> pageSetup_;
  std::unique_ptr<TSheetProtection> protection_;
  std::unique_ptr<TColInfoList> columns_;
  std::unique_ptr<TScenarios> scenarios_;
  std::unique_ptr<TSortAndFilter> sortAndFilter_;
  std::unique_ptr<TDConn> dconn_;
  std::unique_ptr<TWindow> window_;
  std::unique_ptr<TCustomViewList> customViews_;
  std::unique_ptr<TQueryTableList> queryTables_;
  mutable TCondFmtRowIndex condFmtRows_;
  mutable TMergedBlockIndex mergedIndex_;
  std::shared_ptr<const char> lifeToken_ = std::make_shared<const char>(0);
};

}  // namespace Vexilo
