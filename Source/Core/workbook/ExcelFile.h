#pragma once
// The abstract workbook interface of the engine. Sheets, rows and columns are numbered from 1,
// cell formats (XF) from 0 (-1: the cell's own format when reading, keep it when writing). Row
// heights are in twips, column widths in 1/256 of the default font's "0".
// The workbook object implements it; the viewer reads and changes workbooks, and the formula engine
// reads cells, sheets and linked workbooks, only through these operations.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

// The formats a workbook opens from and saves to; Automatic detects the format when opening and
// takes it from the file extension when saving.
enum class TFileFormats : int32_t { Automatic = 0, Xls = 1, Text = 2, Pxl = 3, Xlsx = 4, Xlsm = 5 };

// When a recalculation that is not forced runs: WhenNeeded after a change, Always on every request,
// ClearResultsOnOpen never (opening drops every cached result), Immediate always and at every change.
enum class TRecalcMode : int32_t { WhenNeeded = 0, Always = 1, ClearResultsOnOpen = 2, Immediate = 3 };

// What a text import does with the field at one position of a line: converts it like typed text,
// stores it as text, or skips it. Any other value converts.
enum class ColumnImportType : int32_t { Convert = 0, Text = 1, Skip = 2 };

// How the rest of a sheet follows a block that is inserted or deleted: nothing shifts (copies laid
// downwards or to the right), whole rows or columns, or only the cells below or right of the block.
enum class TVxlInsertMode : int32_t {
  NoneDown = 0, NoneRight = 1, WholeRowsDown = 2, WholeColsRight = 3, BlockDown = 4, BlockRight = 5
};

// What a copied block carries: every cell (value or formula with its references adapted, and its
// format), only the cells that hold a formula, nothing (an insertion only makes room), formulas
// without drawing objects, every cell with the objects fixed on the sheet too, or only formats.
enum class TRangeCopyMode : int32_t {
  CopyAll = 0, CopyFormulasOnly = 1, CopyNone = 2, CopyFormulasNoObjects = 3, CopyAllWithFixedObjects = 4,
  CopyFormatsOnly = 5
};

// Where a user-defined function is registered: for every workbook of the process, or for one.
enum class TUserDefinedFunctionScope : int32_t { Global = 0, Local = 1 };

enum class THtmlVersion : int32_t;     // HTML 4 0, XHTML 1
enum class TXlsSheetVisible : int32_t;  // hidden 0, very hidden 1, visible 2
enum class TSheetType : int32_t;        // worksheet 0, chart 1, dialog 2, macro sheet 3, unsupported 4

// The direction of a sort key.
enum class TSortOrder : int32_t { Ascending = 0, Descending = 1 };

// The panes of a split or frozen window.
enum class TPanePosition : int32_t { BottomRight = 0, TopRight = 1, BottomLeft = 2, TopLeft = 3 };

struct TCellValue;
enum class TFormulaValueKind : int32_t;
class TRichString;
class TUnsupportedFormulaList;
class TUserDefinedFunction;
struct TVxlFont;
struct TXlsCellRange;
struct TOneCellRef;
class TStream;
struct TUIColor;
struct TVxlFormat;
struct TVxlApplyFormat;
struct TXlsNamedRange;
class TReplaceAction;
class TCellComparer;
class TExcelColor;
class TCellAddress;
class TCalcState;
class TTextReader;
class TTextWriter;
class TParsedTokenList;
class TBaseAggregate;
class TFunctionCache;
class TFormulaValue;
class INameRecordList;
struct TUdfEventArgs;
class TLookupCache;
class TProtection;
struct TClientAnchor;
struct TCalcStateAndStack;
class TVirtualCellStartReadingEventArgs;
class TVirtualCellReadEventArgs;
class TVirtualCellEndReadingEventArgs;
struct TCellAddressRange;
class TExcelChart;

// What formulas read and call is IEvaluationWorkbook's (what parsing asks, IFormulaParsingWorkbook's,
// under it); the workbook interface adds what the viewer and the file formats use.
class TExcelFile : public IEvaluationWorkbook {
 public:
  virtual ~TExcelFile() = default;

  // The open workbook with that file name in this workbook's workspace, or nullptr.
  TExcelFile* GetLinkedFile(std::u16string_view fileName) const override = 0;
  virtual void SetOptions1904Dates(bool value) = 0;

  // The registered function's display name for an internal name; false when none is registered.
  virtual bool GetUserFunctionByInternalName(std::u16string_view /*internalName*/, std::u16string& /*name*/) const {
    return false;
  }

  // The workbook object's operations. Failures are engine errors: no workbook open is VxlErr 2, a
  // row outside 1..1048576 VxlErr 3, a column outside 1..16384 VxlErr 4, a sheet outside the
  // workbook XlsErr 34.

  // Virtual mode: the cells of a file being opened go to OnVirtualCellRead one by one instead of
  // being kept (the opened workbook has its sheets, formats and names, but no cells).
  // OnVirtualCellStartReading chooses the first sheet to read; OnVirtualCellEndReading is fired at
  // the end of every open. Events without a handler do nothing.
  bool VirtualMode = false;
  // When set, GetNamedRange gives a name that is a plain range by its bounds alone, without its
  // formula text.
  bool OmitRangeNameFormulaText = false;
  bool GetOmitRangeNameFormulaText() const { return OmitRangeNameFormulaText; }
  std::function<void(TExcelFile&, TVirtualCellStartReadingEventArgs&)> OnVirtualCellStartReading;
  std::function<void(TExcelFile&, TVirtualCellReadEventArgs&)> OnVirtualCellRead;
  std::function<void(TExcelFile&, TVirtualCellEndReadingEventArgs&)> OnVirtualCellEndReading;
  void DoVirtualCellStartReading(TVirtualCellStartReadingEventArgs& args) {
    if (OnVirtualCellStartReading) OnVirtualCellStartReading(*this, args);
  }
  void DoVirtualCellRead(TVirtualCellReadEventArgs& args) {
    if (OnVirtualCellRead) OnVirtualCellRead(*this, args);
  }
  void DoVirtualCellEndReading(TVirtualCellEndReadingEventArgs& args) {
    if (OnVirtualCellEndReading) OnVirtualCellEndReading(*this, args);
  }

  // Creating, opening and saving.
  // A new workbook of sheetCount empty sheets (1..65531) from the built-in empty workbook of the
  // version (0 Excel 97-2003, 1 2007, 2 2010, 3 2013).
  virtual void NewFile(int32_t sheetCount, int32_t version) = 0;
  // Opens a workbook file; a failed open leaves the workbook that was open as it was. The further
  // arguments matter for delimited text only: the delimiter, the cell of the first field (1-based),
  // the import type of each field position, the date formats of typed text, the encoding (a
  // converter name, empty for UTF-8; BIFF5 workbooks use it too) and whether a byte-order mark
  // chooses the encoding.
  virtual void OpenFile(std::u16string_view fileName, TFileFormats format, char16_t delimiter, int32_t firstRow,
                        int32_t firstCol, const std::vector<ColumnImportType>& columnTypes,
                        const std::vector<std::u16string>& dateFormats, std::string_view encoding,
                        bool detectBom) = 0;
  virtual void OpenStream(TStream& stream, TFileFormats format, char16_t delimiter, int32_t firstRow, int32_t firstCol,
                          const std::vector<ColumnImportType>& columnTypes,
                          const std::vector<std::u16string>& dateFormats, std::string_view encoding,
                          bool detectBom) = 0;
  // Saves in the format given, or with Automatic in the format of the extension; delimited text is
  // the active sheet's used range with the delimiter, in the encoding (empty for UTF-8).
  virtual void SaveFile(std::u16string_view fileName, TFileFormats format, char16_t delimiter,
                        std::string_view encoding) = 0;
  virtual void SaveStream(TStream& stream, TFileFormats format, std::string_view encoding, char16_t delimiter) = 0;
  // A dump of the workbook whose bytes depend only on its content, to compare two workbooks: the
  // streams kept around a saved .xls and the workbook's records (shared strings sorted); the bits of
  // excludedRecords leave out WRITEACCESS (1), SELECTION (2), WINDOW1 (4) and BOF (8) records.
  virtual void SaveRepeatableFormat(TStream& stream, uint8_t excludedRecords) = 0;
  // Delimited and fixed-width text into the active sheet, from the cell (firstRow, firstCol).
  virtual void ImportTextDelimited(TTextReader& reader, int32_t firstRow, int32_t firstCol, char16_t delimiter,
                                   char16_t quote, const std::vector<ColumnImportType>& columnTypes,
                                   const std::vector<std::u16string>& dateFormats) = 0;
  virtual void ImportTextFixedWidth(TTextReader& reader, int32_t firstRow, int32_t firstCol,
                                    const std::vector<int32_t>& columnWidths,
                                    const std::vector<ColumnImportType>& columnTypes,
                                    const std::vector<std::u16string>& dateFormats) = 0;
  // The displayed texts of a range of the active sheet (an empty range: the used range) as
  // delimited or fixed-width lines; hidden rows and columns only with exportHidden.
  virtual void ExportTextDelimited(TTextWriter& writer, const TXlsCellRange& range, char16_t delimiter,
                                   bool exportHidden) = 0;
  virtual void ExportTextFixedWidth(TTextWriter& writer, const TXlsCellRange& range, int32_t charsForFirstColumn,
                                    const std::vector<int32_t>& columnWidths, bool exportHidden,
                                    bool useCellFormats) = 0;
  // The format of the file last opened (Xls after NewFile).
  virtual TFileFormats GetFileFormat() const = 0;
  virtual void SetActiveFileName(std::u16string_view fileName) = 0;
  // Relationship ids of saved Open XML packages: "rId" and a number, else "vxId" and a number.
  virtual bool GetUseRIdPrefix() const = 0;
  virtual void SetUseRIdPrefix(bool value) = 0;
  virtual bool GetIsXltTemplate() const = 0;
  virtual void SetIsXltTemplate(bool value) = 0;
  // The protection settings: the open password, the encryption kinds of a save, the password handler.
  virtual TProtection& GetProtection() = 0;
  // The open workbook is marked read-only recommended.
  virtual bool GetReadOnlyRecommended() const = 0;
  // The structure or the windows are protected with a password.
  virtual bool HasWorkbookPassword() const = 0;
  // The change history of the shared workbook is protected with a password.
  virtual bool HasSharedWorkbookPassword() const = 0;

  // Sheets.
  virtual int32_t GetVisibleSheetCount() const = 0;
  // The number of sections of the sheet list (the same as GetSheetCount when every sheet is one).
  virtual int32_t GetSheetListCount() const = 0;
  virtual std::u16string GetActiveSheetName() const = 0;
  // The same name, as callers that pick the active sheet by name read it back.
  virtual std::u16string GetActiveSheetByName() const = 0;
  // Renames the active sheet: at most 31 characters, "/\\?[]*" become "_", ":" becomes ".".
  virtual void SetActiveSheetName(std::u16string_view name) = 0;
  virtual void SetActiveSheetByName(std::u16string_view name) = 0;
  virtual std::u16string GetActiveSheetCodeName() const = 0;
  virtual void SetActiveSheetCodeName(std::u16string_view name) = 0;
  virtual TXlsSheetVisible GetSheetVisible(int32_t sheet) const = 0;
  virtual TXlsSheetVisible GetActiveSheetVisible() const = 0;
  virtual void SetActiveSheetVisible(TXlsSheetVisible value) = 0;
  virtual TSheetType GetSheetTypeOfSheet(int32_t sheet) const = 0;
  virtual int32_t GetFirstSheetVisible() const = 0;
  virtual void SetFirstSheetVisible(int32_t sheet) = 0;
  virtual bool GetSheetSelected(int32_t sheet) const = 0;
  virtual void SetSheetSelected(int32_t sheet, bool value) = 0;
  // count sheets before insertBefore: copies of the sheet copyFrom of source (this workbook when
  // null or this), or empty sheets when it is 0.
  virtual void InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t count, TExcelFile* source) = 0;
  void InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t count) {
    InsertAndCopySheets(copyFrom, insertBefore, count, nullptr);
  }
  // Empties the active sheet; it keeps its name, code name and place.
  virtual void ClearSheet() = 0;
  // Deletes count sheets from the active one on; at least one sheet stays.
  virtual void DeleteSheet(int32_t count) = 0;

  // Cell values. The XF of a read is the cell's format, -1 when there is no cell.
  virtual TCellValue GetCellValue(int32_t row, int32_t col, int32_t& xf) const = 0;
  // The index-th (1-based) stored cell of the row.
  virtual TCellValue GetCellValueByIndexOnSheet(int32_t sheet, int32_t row, int32_t index, int32_t& xf) const = 0;
  virtual void SetCellValue(int32_t row, int32_t col, const TCellValue& value, int32_t xf) = 0;
  virtual void SetCellValueOnSheet(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf) = 0;
  // What a typed text stands for: a formula, a number, a boolean, a date or time, or the text
  // itself; xf may change to a format that shows the value as typed.
  virtual TCellValue ConvertStringToCellValue(const TRichString& text, int32_t& xf,
                                              const std::vector<std::u16string>& dateFormats) = 0;
  virtual void SetCellFromString(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                                 const std::vector<std::u16string>& dateFormats) = 0;
  // The cell as the grid shows it, with the colour its number format asks for (color is left as
  // it was when the format names none).
  virtual TRichString GetCellString(int32_t row, int32_t col, TUIColor& color) const = 0;
  // The cell as HTML: a text with its formatting as tags (style attributes with useCss), any other
  // value as the text its number format shows, in the colour the format names.
  virtual std::u16string GetCellHtml(int32_t row, int32_t col, THtmlVersion version, bool useCss) const = 0;
  // A text cell from HTML, its formatting taken from the tags over the cell's (or xf's) font.
  virtual void SetCellFromHtml(int32_t row, int32_t col, std::u16string_view html, int32_t xf) = 0;
  // Copies one cell of a sheet of a workbook (this one when source is null) to a sheet of this one,
  // as much of it as the copy mode carries; formats of another workbook become equal ones of this.
  virtual void CopyCell(TExcelFile* source, int32_t sourceSheet, int32_t destSheet, int32_t sourceRow,
                        int32_t sourceCol, int32_t destRow, int32_t destCol, TRangeCopyMode mode) = 0;
  void CopyCell(TExcelFile* source, int32_t sourceSheet, int32_t destSheet, int32_t sourceRow, int32_t sourceCol,
                int32_t destRow, int32_t destCol) {
    CopyCell(source, sourceSheet, destSheet, sourceRow, sourceCol, destRow, destCol, TRangeCopyMode::CopyAll);
  }
  // The index of a cell format equal to the format, added when there is none.
  virtual int32_t AddFormat(const TVxlFormat& format) = 0;
  virtual int32_t GetFormatCount() const = 0;
  // The cell's XF; -1 when there is no cell.
  virtual int32_t GetCellFormat(int32_t row, int32_t col) const = 0;

  // Cell formats of the active sheet's cells, rows and columns (rows and columns 1-based, XF
  // 0-based; -1 where a row or column has no format of its own).
  // Replaces the cell or style format at xf (VxlErr 5 for "FormatIndex" outside its list, 148 when
  // the kinds differ); the cell formats of a replaced style follow it.
  virtual void SetFormat(int32_t xf, const TVxlFormat& format) = 0;
  // Replaces the font at the index (font 4 does not exist: writing it changes nothing).
  virtual void SetFont(int32_t index, const TVxlFont& font) = 0;
  // The cell takes the XF; a missing cell becomes a blank one.
  virtual void SetCellFormat(int32_t row, int32_t col, int32_t xf) = 0;
  // Every cell of the block takes the XF. Whole columns (rows 1..1048576) or whole rows (columns
  // 1..16384) take it as their column or row format and only their existing cells change.
  virtual void SetCellFormatInRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t xf) = 0;
  // The masked parts of the format copied onto every cell of the block (whole columns and rows as
  // in SetCellFormatInRange). exteriorOnly: with a mask of borders only, only the outer edges get
  // their side; with other parts too, every cell gets them and the sides by its position.
  virtual void ApplyFormatToRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, const TVxlFormat& format,
                                  const TVxlApplyFormat& mask, bool exteriorOnly) = 0;
  // The format the active sheet's conditional formats give the cell over the base format.
  virtual TVxlFormat GetConditionalFormat(const TVxlFormat& baseFormat, int32_t row, int32_t col) const = 0;
  // The last used column of the sheet's cells; with includeColumnRecords the larger of that and
  // the last column of the column runs (a run reaching the sheet's last column does not count).
  virtual int32_t GetColCountOnSheet(int32_t sheet, bool includeColumnRecords) const = 0;
  // The row has no row record; the column no column run.
  virtual bool IsEmptyRow(int32_t row) const = 0;
  virtual bool IsEmptyColumn(int32_t col) const = 0;
  virtual int32_t GetRowFormat(int32_t row) const = 0;
  virtual int32_t GetRowFormatOnSheet(int32_t sheet, int32_t row) const = 0;
  // A negative XF clears the format of an existing row record and creates none; resetCells gives
  // the row's existing cells the XF too.
  virtual void SetRowFormat(int32_t row, int32_t xf, bool resetCells) = 0;
  // The row's format with the masked parts of the format; applyToCells changes its stored cells too.
  virtual void ApplyRowFormat(int32_t row, const TVxlFormat& format, const TVxlApplyFormat& mask,
                              bool applyToCells) = 0;
  virtual int32_t GetColFormat(int32_t col) const = 0;
  virtual int32_t GetColFormatOnSheet(int32_t sheet, int32_t col) const = 0;
  virtual void SetColFormat(int32_t col, int32_t xf, bool resetCells) = 0;
  virtual void SetColFormatInRange(int32_t col1, int32_t col2, int32_t xf, bool resetCells) = 0;
  virtual void ApplyColFormat(int32_t col, const TVxlFormat& format, const TVxlApplyFormat& mask,
                              bool applyToCells) = 0;
  // The option words of a row record and a column run (0 without one); setting creates them.
  virtual int32_t GetRowOptions(int32_t row) const = 0;
  virtual void SetRowOptions(int32_t row, int32_t options) = 0;
  virtual int32_t GetColOptions(int32_t col) const = 0;
  virtual void SetColOptions(int32_t col, int32_t options) = 0;

  // Named styles (1-based in the order of the style list). Names are checked first: empty VxlErr
  // 141, 256 characters or more VxlErr 142; a missing style is VxlErr 143.
  virtual std::u16string GetStyleName(int32_t index) const = 0;
  virtual TVxlFormat GetStyleByIndex(int32_t index) const = 0;
  // The named style's format, or the built-in style's of that name when the workbook lacks it;
  // asCellFormat makes it a cell format whose parent is the style.
  virtual TVxlFormat GetStyle(std::u16string_view name, bool asCellFormat) const = 0;
  // VxlErr 144 when the new name exists, 143 when the old one is missing, 145 for built-in styles.
  virtual void RenameStyle(std::u16string_view oldName, std::u16string_view newName) = 0;
  // Adds or redefines the named style; the cell formats that use it follow.
  virtual void SetStyle(std::u16string_view name, const TVxlFormat& format) = 0;
  // VxlErr 146 for a built-in style; the cell formats that used it fall back to "Normal".
  virtual void DeleteStyle(std::u16string_view name) = 0;
  // The name of a built-in style (level 1-based for the outline styles).
  virtual std::u16string GetBuiltInStyleName(int32_t id, int32_t level) const = 0;
  // Whether the name is a built-in style's: its id (0 otherwise) and its 1-based outline level.
  virtual bool TryGetBuiltInStyleType(std::u16string_view name, int32_t& id, int32_t& level) const = 0;

  // Rows and columns of the active sheet.
  // 1 + the last row that holds a cell or a row record; 0 for an empty sheet.
  virtual int32_t GetRowCount() const = 0;
  // The larger of the last column of the column runs and GetColCountOfCells.
  virtual int32_t GetColCount() const = 0;
  virtual int32_t GetColCountOfCells() const = 0;
  virtual int32_t GetColCountInRow(int32_t row) const = 0;
  virtual int32_t GetColCountInRowOnSheet(int32_t sheet, int32_t row) const = 0;
  virtual int32_t GetColFromIndex(int32_t row, int32_t index) const = 0;
  virtual int32_t GetIndexFromCol(int32_t row, int32_t col) const = 0;
  virtual int32_t GetRowHeight(int32_t row) const = 0;
  virtual int32_t GetRowHeightOnSheet(int32_t sheet, int32_t row, bool hiddenAsZero) const = 0;
  // Heights above 8192 twips are stored as 8192.
  virtual void SetRowHeight(int32_t row, int32_t height) = 0;
  virtual bool GetRowHidden(int32_t row) const = 0;
  virtual void SetRowHidden(int32_t row, bool hidden) = 0;
  virtual bool GetAutoRowHeight(int32_t row) const = 0;
  virtual void SetAutoRowHeight(int32_t row, bool automatic) = 0;
  virtual int32_t GetColWidth(int32_t col) const = 0;
  virtual int32_t GetColWidthOrZero(int32_t col, bool hiddenAsZero) const = 0;
  virtual void SetColWidth(int32_t col, int32_t width) = 0;
  virtual bool GetColHidden(int32_t col) const = 0;
  // Hiding a column without a run gives it one of the default width; showing one of width 0 gives
  // it the default width.
  virtual void SetColHidden(int32_t col, bool hidden) = 0;
  // Every column col1..col2 as SetColWidth and SetColHidden give one (runs split at the edges).
  virtual void SetColWidthInRange(int32_t col1, int32_t col2, int32_t width) = 0;
  virtual void SetColHiddenInRange(int32_t col1, int32_t col2, bool hidden) = 0;
  virtual int32_t GetDefaultRowHeight() const = 0;
  virtual int32_t GetDefaultColWidth() const = 0;
  virtual void SetDefaultRowHeight(int32_t height) = 0;
  // Automatic: the default height is the default font's (option bit 0 of the setting clear).
  virtual bool GetDefaultRowHeightAutomatic() const = 0;
  virtual void SetDefaultRowHeightAutomatic(bool value) = 0;
  // Rows without a record are hidden (option bit 1 of the setting).
  virtual bool GetDefaultRowHidden() const = 0;
  virtual void SetDefaultRowHidden(bool value) = 0;
  virtual void SetDefaultColWidth(int32_t width) = 0;
  // 1 + the last column of the last column run; 1 without runs.
  virtual int32_t GetColCountOfColumnRecords() const = 0;

  // Defined names, 1-based in the order of the name list; a scope is 0 for the workbook or the
  // 1-based sheet of a local name. The bounds and range sheet of a name come from evaluating its
  // formula: a name that is not one block of one sheet has them 0.
  virtual int32_t GetNamedRangeCount() const = 0;
  // VxlErr 5 for "NamedRangeIndex" outside the names (VxlErr 6 without names).
  virtual TXlsNamedRange GetNamedRange(int32_t index) const = 0;
  // The first name with the text (case ignored) whose range lies on rangeSheet (0: any) and, for
  // ...InScope, whose scope is the one given; a cleared record when none.
  virtual TXlsNamedRange GetNamedRangeByName(std::u16string_view name, int32_t rangeSheet) const = 0;
  virtual TXlsNamedRange GetNamedRangeByNameInScope(std::u16string_view name, int32_t rangeSheet,
                                                    int32_t scope) const = 0;
  // Replaces the name of the same scope and text, else appends it; its 1-based index. The
  // workbook's formulas are marked for recalculation first.
  virtual int32_t AddNamedRange(const TXlsNamedRange& range) = 0;
  virtual void SetNamedRange(int32_t index, const TXlsNamedRange& range) = 0;
  // A name that formulas still use keeps its place and only loses its formula.
  virtual void DeleteNamedRange(int32_t index) = 0;
  // One flag per name: some formula, name or chart of the workbook refers to it.
  virtual std::vector<bool> GetUsedNamedRanges() const = 0;

  // Outlines of the active sheet: levels 0..7 in the row records and column runs, summary rows
  // below (or above) their details and summary columns right (or left) of theirs.
  virtual bool GetOutlineSummaryRowsBelowDetail() const = 0;
  virtual void SetOutlineSummaryRowsBelowDetail(bool value) = 0;
  virtual bool GetOutlineSummaryColsRightOfDetail() const = 0;
  virtual void SetOutlineSummaryColsRightOfDetail(bool value) = 0;
  virtual bool GetOutlineAutomaticStyles() const = 0;
  virtual void SetOutlineAutomaticStyles(bool value) = 0;
  virtual int32_t GetRowOutlineLevel(int32_t row) const = 0;
  // Every row (column) of the span gets the level; VxlErr 5 for "OutlineLevel" outside 0..7.
  virtual void SetRowOutlineLevel(int32_t row1, int32_t row2, int32_t level) = 0;
  virtual int32_t GetColOutlineLevel(int32_t col) const = 0;
  virtual void SetColOutlineLevel(int32_t col1, int32_t col2, int32_t level) = 0;
  // A summary row (column): its level is below that of its neighbour on the detail side.
  virtual bool IsRowOutlineNode(int32_t row) const = 0;
  virtual bool IsColOutlineNode(int32_t col) const = 0;
  // A summary whose details are all hidden.
  virtual bool IsRowOutlineNodeCollapsed(int32_t row) const = 0;
  virtual bool IsColOutlineNodeCollapsed(int32_t col) const = 0;
  // Shows the rows (columns) of the span below the level (1..8) and hides those at it or deeper;
  // the collapsed mark of hidden summaries is kept (mode 0), set (1) or cleared (2).
  virtual void CollapseOutlineRows(int32_t level, int32_t collapseMode, int32_t row1, int32_t row2) = 0;
  virtual void CollapseOutlineCols(int32_t level, int32_t collapseMode, int32_t col1, int32_t col2) = 0;
  // Hides or shows the details of a summary row (column); nothing for one that is no summary.
  virtual void SetRowOutlineNodeCollapsed(int32_t row, bool collapsed) = 0;
  virtual void SetColOutlineNodeCollapsed(int32_t col, bool collapsed) = 0;
  // The selected blocks of the active pane (the first holds the active cell); none selects A1.
  virtual void SetSelection(const std::vector<TXlsCellRange>& ranges) = 0;
  virtual std::vector<TXlsCellRange> GetSelection() const = 0;

  // Merged blocks of the active sheet, with 1-based bounds.
  // The block holding the cell, or the cell itself; true when the cell is merged.
  virtual bool GetMergedCellRange(int32_t row, int32_t col, TXlsCellRange& range) const = 0;
  virtual int32_t GetCellMergedListCount() const = 0;
  // The index-th block (1-based, VxlErr 5 outside the blocks).
  virtual TXlsCellRange GetMergedRangeByIndex(int32_t index) const = 0;
  // The block at the position (both counters 0 at the start), moving the position on; an empty
  // range after the last.
  virtual TXlsCellRange GetNextMergedRange(int32_t& index, int32_t& record) const = 0;
  virtual void MergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) = 0;
  virtual void UnMergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) = 0;
  virtual void UnMergeCellsInRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool onlyContained) = 0;

  // The active sheet's window: formulas shown instead of their values (bit 0 of its options).
  virtual bool GetShowFormulaText() const = 0;
  virtual void SetShowFormulaText(bool value) = 0;
  virtual bool GetShowGridLines() const = 0;
  virtual void SetShowGridLines(bool value) = 0;
  virtual bool GetShowGridHeaders() const = 0;
  virtual void SetShowGridHeaders(bool value) = 0;
  // Automatic while the sheet shows grid lines in the default colour; setting a colour ends that.
  virtual TExcelColor GetGridLinesColor() const = 0;
  virtual void SetGridLinesColor(const TExcelColor& color) = 0;
  // False without an open workbook.
  virtual bool GetHideZeroValues() const = 0;
  virtual void SetHideZeroValues(bool value) = 0;
  virtual TSheetType GetSheetType() const = 0;
  virtual bool IsChartSheet() const = 0;
  // The window option bits a caller may set (mask 0x08F7); frozen panes and the selected marks
  // are kept by their own operations.
  virtual int32_t GetSheetWindowOptions() const = 0;
  virtual void SetSheetWindowOptions(int32_t options) = 0;
  // The workbook window's hidden, minimised, scroll-bar and tab bits (mask 0x3B).
  virtual int32_t GetWorkbookWindowOptions() const = 0;
  virtual void SetWorkbookWindowOptions(int32_t options) = 0;
  // The first visible cell of a pane.
  virtual void SetPaneTopLeftCell(TPanePosition pane, int32_t row, int32_t col) = 0;
  virtual TCellAddress GetPaneTopLeftCell(TPanePosition pane) const = 0;
  // Freezes the rows above and the columns left of the cell; an empty cell or A1 unfreezes.
  virtual void FreezePanes(const TCellAddress& cell) = 0;
  // The cell below and right of the frozen rows and columns; A1 when nothing is frozen.
  virtual TCellAddress GetFrozenPanes() const = 0;
  // Splits the window at the positions without freezing it (0 and 0 removes the split).
  virtual void SplitWindow(int32_t horizontal, int32_t vertical) = 0;
  // (0, 0) when the window is frozen or not split.
  virtual void GetSplitWindow(int32_t& horizontal, int32_t& vertical) const = 0;
  // The zoom in percent (100 when the sheet stores none; set: limited to 10..400).
  virtual int32_t GetSheetZoom() const = 0;
  virtual void SetSheetZoom(int32_t percent) = 0;
  // Automatic when the sheet has none; an automatic colour removes it.
  virtual TExcelColor GetSheetTabColor() const = 0;
  virtual void SetSheetTabColor(const TExcelColor& color) = 0;

  // Fitting row heights and column widths of the active sheet to the texts of its cells (rows and
  // columns 1-based). The cells' formulas are recalculated first when the recalculation mode asks.
  // The adjustment: a factor other than 1 and not negative multiplies the measured size; then the
  // added amount; then the maximum (0: none) and the minimum (a negative limit stands for the
  // current size). mergedMode tells which rows or columns of a merged block receive what its text
  // misses: 0 none (a merged cell asks nothing), 1 the last, 2..5 the last - 1 .. last - 4, 6 the
  // first, 7..10 the first + 1 .. first + 4 (kept inside the block), 11 all evenly.
  // Rows: lastCol 0 or less means all columns; includeManual fits rows with a height set by hand
  // too; unless keepAutomatic a fitted row counts as having its height set by hand.
  virtual void AutofitRows(int32_t row1, int32_t row2, int32_t firstCol, int32_t lastCol, bool includeManual,
                           bool keepAutomatic, double factor, int32_t added, int32_t minimum, int32_t maximum,
                           int32_t mergedMode) = 0;
  // Columns: lastRow 0 or less means all rows; ignoreStrings leaves cells holding a text out.
  virtual void AutofitCols(int32_t col1, int32_t col2, int32_t firstRow, int32_t lastRow, bool ignoreStrings,
                           double factor, int32_t added, int32_t minimum, int32_t maximum, int32_t mergedMode) = 0;
  // Every row of every sheet.
  virtual void AutofitRowsOnWorkbook(bool includeManual, bool keepAutomatic, double factor, int32_t added,
                                     int32_t minimum, int32_t maximum, int32_t mergedMode) = 0;
  // The rows marked with SetRowAutofitInfo, then the columns that have a request from
  // SetColAutofitInfo, each with its own settings where it has them.
  virtual void AutofitSheet(bool keepRowsAutomatic, bool keepColsAutomatic, double factor, int32_t added,
                            int32_t rowMinimum, int32_t rowMaximum, int32_t colMinimum, int32_t colMaximum,
                            int32_t mergedMode) = 0;
  // Marks a stored row for AutofitSheet (which: false the fit mark, true the merged-only mark) with
  // its own settings; false for a row that is not stored.
  virtual bool SetRowAutofitInfo(int32_t row, bool value, double factor, int32_t added, int32_t minimum,
                                 int32_t maximum, bool which) = 0;
  // A column request for AutofitSheet: flag 0 measures the column without storing its width
  // (its merged blocks still count); selector puts the flag in the second place.
  virtual void SetColAutofitInfo(int32_t col, uint8_t flag, double factor, int32_t added, int32_t minimum,
                                 int32_t maximum, bool selector) = 0;
  // Stores a column width without any check.
  virtual void SetColWidthRaw(int32_t col, int32_t width) = 0;
  // A text box (a comment's) at source fitted to its text: result keeps the anchor type, top-left
  // corner and width and gets the height the text needs (x 1.2 x factor + added pixels), then is
  // reshaped towards width / height = aspectRatio (0: height only) for at most 5 passes. noShrink
  // keeps at least the source's height and width. Measured in the font of format 0.
  virtual void FitAnchorToText(const TRichString& text, bool noShrink, TClientAnchor& result,
                               const TClientAnchor& source, double added, double factor, double aspectRatio) = 0;
  // The room autofit leaves between a text and its cell's edges, in 1/100 inch (default 1).
  virtual double GetAutofitCellMargin() const = 0;
  virtual void SetAutofitCellMargin(double value) = 0;
  // The shorter forms: no added amount or limits, all columns (rows), merged cells not handled.
  void AutofitRowsBasic(int32_t row1, int32_t row2, bool includeManual, bool keepAutomatic, double factor) {
    AutofitRowsWithOptions(row1, row2, includeManual, keepAutomatic, factor, 0, 0, 0, 0);
  }
  void AutofitRowsWithOptions(int32_t row1, int32_t row2, bool includeManual, bool keepAutomatic, double factor,
                              int32_t added, int32_t minimum, int32_t maximum, int32_t mergedMode) {
    AutofitRows(row1, row2, 0, 0, includeManual, keepAutomatic, factor, added, minimum, maximum, mergedMode);
  }
  void AutofitRowsFull(int32_t row1, int32_t row2, int32_t firstCol, int32_t lastCol, bool includeManual,
                       bool keepAutomatic, double factor, int32_t added, int32_t minimum, int32_t maximum,
                       int32_t mergedMode) {
    AutofitRows(row1, row2, firstCol, lastCol, includeManual, keepAutomatic, factor, added, minimum, maximum,
                mergedMode);
  }
  void AutofitColsBasic(int32_t col1, int32_t col2, bool ignoreStrings, double factor) {
    AutofitColsWithOptions(col1, col2, ignoreStrings, factor, 0, 0, 0, 0);
  }
  void AutofitColsWithOptions(int32_t col1, int32_t col2, bool ignoreStrings, double factor, int32_t added,
                              int32_t minimum, int32_t maximum, int32_t mergedMode) {
    AutofitCols(col1, col2, 0, 0, ignoreStrings, factor, added, minimum, maximum, mergedMode);
  }
  void AutofitColsFull(int32_t col1, int32_t col2, int32_t firstRow, int32_t lastRow, bool ignoreStrings,
                       double factor, int32_t added, int32_t minimum, int32_t maximum, int32_t mergedMode) {
    AutofitCols(col1, col2, firstRow, lastRow, ignoreStrings, factor, added, minimum, maximum, mergedMode);
  }
  void AutofitRowsOnWorkbookBasic(bool includeManual, bool keepAutomatic, double factor) {
    AutofitRowsOnWorkbook(includeManual, keepAutomatic, factor, 0, 0, 0, 0);
  }
  void AutofitRowsOnWorkbookWithOptions(bool includeManual, bool keepAutomatic, double factor, int32_t added,
                                        int32_t minimum, int32_t maximum, int32_t mergedMode) {
    AutofitRowsOnWorkbook(includeManual, keepAutomatic, factor, added, minimum, maximum, mergedMode);
  }

  // Deleting a block: modes NoneDown and NoneRight clear its cells, comments and hyperlinks; the
  // others remove it and close the gap (whole rows or columns for WholeRowsDown and WholeColsRight),
  // rewriting every reference of the workbook. DeleteRange works on the active sheet.
  virtual void DeleteRange(const TXlsCellRange& range, TVxlInsertMode mode) = 0;
  virtual void DeleteRangeOnSheets(int32_t firstSheet, int32_t lastSheet, const TXlsCellRange& range,
                                   TVxlInsertMode mode) = 0;
  // Inserting copies of a block on the active sheet: count copies of the source block (of the
  // active sheet, or of a 1-based sheet of another workbook or of this one) laid from (destRow,
  // destCol) down or right by the mode, in room made for them; with NoneDown and NoneRight nothing
  // shifts and the destination is cleared first. Every reference of the workbook follows.
  virtual void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                                  TVxlInsertMode mode, TRangeCopyMode copyMode, TExcelFile* sourceWorkbook,
                                  int32_t sourceSheet) = 0;
  void InsertAndCopyRange(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                          TVxlInsertMode mode, TRangeCopyMode copyMode) {
    InsertAndCopyRange(sourceRange, destRow, destCol, count, mode, copyMode, nullptr, 0);
  }
  // Moves a block of the active sheet so that its top-left cell is (newRow, newCol): over what lay
  // there with NoneDown and NoneRight, else into room made for it, closing the gap it leaves.
  virtual void MoveRange(const TXlsCellRange& range, int32_t newRow, int32_t newCol, TVxlInsertMode mode) = 0;

  // The chart of the active chart sheet (no path), else of the chart object at the 1-based index (or
  // the path, when it names an object by itself: a backslash, "@" or "|"); nil for an object without
  // chart. Every call makes a new chart object. VxlErr 2 without workbook, 5 naming ObjectIndex outside
  // the objects.
  virtual std::shared_ptr<TExcelChart> GetChart(int32_t objectIndex, std::u16string_view objectPath = {}) = 0;

  // The auto filter of the active sheet: drop-down buttons over a header row (one per column, a
  // merged block counting once). Its range is a null range when the sheet has none.
  virtual void SetAutoFilter(int32_t row, int32_t firstCol, int32_t lastCol) = 0;
  virtual void RemoveAutoFilter() = 0;
  virtual bool HasAutoFilter() const = 0;
  virtual bool HasAutoFilterAt(int32_t row, int32_t col) const = 0;
  virtual TXlsCellRange GetAutoFilterRange() const = 0;

  // Manual page breaks of the active sheet: a horizontal break after a row, a vertical one after a
  // column, across the whole sheet; pinned breaks stay where they are when rows or columns are
  // inserted or deleted there.
  virtual int32_t GetHPageBreakCount() const = 0;
  virtual int32_t GetVPageBreakCount() const = 0;
  virtual bool HasHPageBreak(int32_t row) const = 0;
  virtual bool HasVPageBreak(int32_t col) const = 0;
  virtual void InsertHPageBreakEx(int32_t row, bool pinned) = 0;
  virtual void InsertVPageBreakEx(int32_t col, bool pinned) = 0;
  virtual void DeleteHPageBreak(int32_t row) = 0;
  virtual void DeleteVPageBreak(int32_t col) = 0;
  virtual void ClearPageBreaks() = 0;
  void InsertHPageBreak(int32_t row) { InsertHPageBreakEx(row, false); }
  void InsertVPageBreak(int32_t col) { InsertVPageBreakEx(col, false); }

  // Counts and defaults of the workbook.
  // An empty text set into a cell is kept as a text (else the cell is left blank).
  virtual bool GetStoreEmptyStrings() const = 0;
  virtual void SetStoreEmptyStrings(bool value) = 0;
  virtual int32_t GetFontCount() const = 0;
  // The font of cell format 0.
  virtual TVxlFont GetDefaultFont() const = 0;
  // The font of style format 0, the "Normal" style.
  virtual TVxlFont GetDefaultStyleFont() const = 0;
  // Factors on the display sizes of columns and rows (1 unless set): the grid's pixels per row
  // height and the column widths that autofit and new objects' anchors measure. A value outside
  // 0 < x < 2 is ignored.
  virtual double GetColWidthCorrection() const = 0;
  virtual void SetColWidthCorrection(double value) = 0;
  virtual double GetRowHeightCorrection() const = 0;
  virtual void SetRowHeightCorrection(double value) = 0;
  virtual int32_t GetStyleCount() const = 0;
  // Entry n tells whether a cell format uses palette colour n (57 entries; 0 is unused).
  virtual std::vector<bool> GetUsedPaletteColors() const = 0;

  // Workbook options (the setters need an open workbook).
  virtual void SetOptionsIterate(bool value) = 0;
  // VxlErr 5 outside 1..32767 (the file keeps the count in 16 bits).
  virtual void SetOptionsIterateCount(int32_t value) = 0;
  virtual void SetOptionsIterateDelta(double value) = 0;
  virtual void SetOptionsPrecisionAsDisplayed(bool value) = 0;
  // References shown in R1C1 style.
  virtual bool GetOptionsR1C1() const = 0;
  virtual void SetOptionsR1C1(bool value) = 0;
  virtual bool GetOptionsSaveExternalLinkValues() const = 0;
  virtual void SetOptionsSaveExternalLinkValues(bool value) = 0;
  // -1 automatic, 0 single-threaded, else the thread count (stored as at most 1024); a negative
  // value sets automatic.
  virtual int32_t GetOptionsMultithreadRecalc() const = 0;
  virtual void SetOptionsMultithreadRecalc(int32_t value) = 0;
  virtual bool GetOptionsForceFullRecalc() const = 0;
  virtual void SetOptionsForceFullRecalc(bool value) = 0;
  virtual bool GetOptionsAutoCompressPictures() const = 0;
  virtual void SetOptionsAutoCompressPictures(bool value) = 0;
  virtual bool GetOptionsCheckCompatibility() const = 0;
  virtual void SetOptionsCheckCompatibility(bool value) = 0;
  virtual bool GetOptionsBackupFile() const = 0;
  virtual void SetOptionsBackupFile(bool value) = 0;
  // 0 manual, 1 automatic, 2 automatic except tables; VxlErr 5 for any other.
  virtual int32_t GetOptionsCalcMode() const = 0;
  virtual void SetOptionsCalcMode(int32_t value) = 0;

  // Recalculation.
  virtual TRecalcMode GetRecalcMode() const = 0;
  // Only before a workbook is open (VxlErr 51 after).
  virtual void SetRecalcMode(TRecalcMode mode) = 0;
  virtual bool GetInvalidateFormulas() const = 0;
  virtual void SetInvalidateFormulas(bool value) = 0;
  // Recalculates when forced or when the recalculation mode asks for it.
  virtual void Recalc(bool forced) = 0;
  virtual bool IsRecalculating() const = 0;
  // The value of one cell, calculated first when forced or when the mode asks for it; a formula
  // gives its result, any other cell an empty value.
  virtual TCellValue RecalcCell(int32_t sheet, int32_t row, int32_t col, bool forced) = 0;
  // Recalculates everything and lists what could not be evaluated (the caller owns the list).
  virtual std::unique_ptr<TUnsupportedFormulaList> RecalcCollectingUnsupported() = 0;
  // The value of a formula text ("=..."; empty: an empty value) evaluated on the active sheet as if
  // it stood in A1, without storing anything; when forced or when the mode asks for a
  // recalculation, the cells it reads are calculated anew. Parse errors are raised.
  virtual TCellValue EvaluateFormula(std::u16string_view formula, bool forced) = 0;
  // The cell ranges a reference formula ("=A1:B2,Sheet2!C3") yields, evaluated on the sheet at the
  // cell (all 1-based); a single cell counts as both corners. A value that is no reference gives
  // no range.
  virtual std::vector<TCellAddressRange> EvaluateFormulaAsRanges(std::u16string_view formula, bool forced,
                                                                 int32_t sheet, int32_t row, int32_t col) = 0;
  // Registers a function (location: 0 calls stored as add-in calls, 1 through a workbook name);
  // a function of this workbook is found before one of the process.
  virtual void AddUserDefinedFunction(TUserDefinedFunctionScope scope, int32_t location,
                                      std::unique_ptr<TUserDefinedFunction> function) = 0;
  virtual void ClearUserDefinedFunctions(TUserDefinedFunctionScope scope) = 0;

  // Search and replace on the active sheet (SearchOrReplace.cpp), over the operations above; a
  // null range is the used part of the sheet. Find gives the next match after start (empty: from
  // the block's first cell) by rows or by columns, an empty cell address when there is none.
  // Replace gives the number of matches, those its handler cancelled included.
  TCellAddress Find(const TCellValue& value, const TXlsCellRange& range, const TCellAddress& start, bool byColumns,
                    bool caseInsensitive, bool searchInFormulas, bool wholeCellOnly);
  int32_t Replace(const TCellValue& oldValue, const TCellValue& newValue, const TXlsCellRange& range,
                  bool caseInsensitive, bool searchInFormulas, bool wholeCellOnly,
                  const std::function<void(TReplaceAction&)>& handler);

  // Lays the lines of a block of the active sheet (its rows, or its columns) in a new order in one
  // pass: the k-th line of the block takes what stood in line sourceLines[k] (a sheet row or
  // column, 1-based), and every reference follows its cell as moving each line to its place would
  // have it. False, with nothing changed, when the workbook cannot: the lines are then moved one by
  // one (MoveRange).
  virtual bool PermuteLines(const TXlsCellRange& /*range*/, bool /*byRows*/,
                            const std::vector<int32_t>& /*sourceLines*/) {
    return false;
  }
  // Sorts the rows (byRows) or the columns of a block by key columns (rows) given as sheet
  // indexes, else by the first 8 of the block, each ascending unless its order says otherwise
  // (RangeSort.cpp). Every cell of a line moves with it, and references follow.
  void SortRange(const TXlsCellRange& range, bool byRows, const std::vector<int32_t>& keys,
                 const std::vector<TSortOrder>& orders, const TCellComparer* comparer);

  // Shorthands over the operations above (defined with the workbook object, which has the cell
  // types this layer only names).
  void NewDefaultFile() { NewFileWithSheets(3); }
  void NewFileWithSheets(int32_t sheetCount) { NewFile(sheetCount, 0); }
  void InsertAndCopySheetsSameFile(int32_t copyFrom, int32_t insertBefore, int32_t count) {
    InsertAndCopySheets(copyFrom, insertBefore, count, nullptr);
  }
  void InsertAndCopyRangeInWorkbook(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol, int32_t count,
                                    TVxlInsertMode mode, TRangeCopyMode copyMode) {
    InsertAndCopyRange(sourceRange, destRow, destCol, count, mode, copyMode, nullptr, 0);
  }
  void InsertAndCopyRangeFromWorkbook(const TXlsCellRange& sourceRange, int32_t destRow, int32_t destCol,
                                      int32_t count, TVxlInsertMode mode, TRangeCopyMode copyMode,
                                      TExcelFile* sourceWorkbook, int32_t sourceSheet) {
    InsertAndCopyRange(sourceRange, destRow, destCol, count, mode, copyMode, sourceWorkbook, sourceSheet);
  }
  // A row's or column's format given to every cell of it as well.
  void SetRowFormatWithCells(int32_t row, int32_t xf) { SetRowFormat(row, xf, true); }
  void SetColFormatWithCells(int32_t col, int32_t xf) { SetColFormat(col, xf, true); }
  // Opening with a tab as the delimiter, the first field in A1, no column import types, no date
  // formats, UTF-8 unless a byte-order mark says otherwise.
  void Open(std::u16string_view fileName) { OpenFile(fileName, TFileFormats::Automatic); }
  void OpenFromStream(TStream& stream) { OpenStream(stream, TFileFormats::Automatic); }
  void OpenFile(std::u16string_view fileName, TFileFormats format) { OpenFileAs(fileName, format, u'\t', 1, 1, {}); }
  void OpenStream(TStream& stream, TFileFormats format) { OpenStreamAs(stream, format, u'\t', 1, 1, {}); }
  void OpenFileAs(std::u16string_view fileName, TFileFormats format, char16_t delimiter, int32_t firstRow,
                  int32_t firstCol, const std::vector<ColumnImportType>& columnTypes) {
    OpenFileWithEncoding(fileName, format, delimiter, firstRow, firstCol, columnTypes, {}, true);
  }
  void OpenStreamAs(TStream& stream, TFileFormats format, char16_t delimiter, int32_t firstRow, int32_t firstCol,
                    const std::vector<ColumnImportType>& columnTypes) {
    OpenStreamWithEncoding(stream, format, delimiter, firstRow, firstCol, columnTypes, {}, true);
  }
  void OpenFileWithEncoding(std::u16string_view fileName, TFileFormats format, char16_t delimiter, int32_t firstRow,
                            int32_t firstCol, const std::vector<ColumnImportType>& columnTypes,
                            std::string_view encoding, bool detectBom) {
    OpenFile(fileName, format, delimiter, firstRow, firstCol, columnTypes, {}, encoding, detectBom);
  }
  void OpenStreamWithEncoding(TStream& stream, TFileFormats format, char16_t delimiter, int32_t firstRow,
                              int32_t firstCol, const std::vector<ColumnImportType>& columnTypes,
                              std::string_view encoding, bool detectBom) {
    OpenStream(stream, format, delimiter, firstRow, firstCol, columnTypes, {}, encoding, detectBom);
  }
  // Saving with a tab as the delimiter of text, in UTF-8.
  void Save(std::u16string_view fileName) { SaveFile(fileName, TFileFormats::Automatic); }
  void SaveAs(std::u16string_view fileName, TFileFormats format) { SaveFileAs(fileName, format, u'\t'); }
  void SaveFile(std::u16string_view fileName, TFileFormats format) { SaveFileAs(fileName, format, u'\t'); }
  void SaveToStream(TStream& stream, TFileFormats format) { SaveStreamAs(stream, format, u'\t'); }
  void SaveStream(TStream& stream, TFileFormats format) { SaveStreamAs(stream, format, u'\t'); }
  void SaveFileAs(std::u16string_view fileName, TFileFormats format, char16_t delimiter) {
    SaveFile(fileName, format, delimiter, GetEncodingOrUtf8({}));
  }
  void SaveStreamAs(TStream& stream, TFileFormats format, char16_t delimiter) {
    SaveStream(stream, format, GetEncodingOrUtf8({}), delimiter);
  }
  static std::string_view GetEncodingOrUtf8(std::string_view encoding) { return encoding.empty() ? "UTF-8" : encoding; }
  // The index of the sheet of that name; VxlErr 9 when there is none.
  int32_t GetSheetIndex(std::u16string_view name) const { return FindSheetIndex(name, true); }
  TCellValue GetCellValueOnly(int32_t row, int32_t col) const;
  TCellValue GetCellValueByIndex(int32_t row, int32_t index, int32_t& xf) const;
  // The text the grid shows, without the colour.
  TRichString GetCellDisplayText(int32_t row, int32_t col) const;
  void SetCellValueKeepFormat(int32_t row, int32_t col, const TCellValue& value);
  void SetCellFromText(int32_t row, int32_t col, std::u16string_view text,
                       const std::vector<std::u16string>& dateFormats = {});
  void SetCellFromRichText(int32_t row, int32_t col, const TRichString& text,
                           const std::vector<std::u16string>& dateFormats = {});
  void SetCellFromTextWithFormat(int32_t row, int32_t col, std::u16string_view text, int32_t xf,
                                 const std::vector<std::u16string>& dateFormats = {});
  // 0 for a hidden row when hiddenAsZero is set, else GetRowHeight.
  int32_t GetRowHeightOrZero(int32_t row, bool hiddenAsZero) const;
  void RecalcForced() { Recalc(true); }
  // The XF a cell shows: the first of its own, its row's and its column's that it has, else 0.
  int32_t GetCellEffectiveFormat(int32_t row, int32_t col) const;
  int32_t GetCellEffectiveFormatOnSheet(int32_t sheet, int32_t row, int32_t col) const;
  // The format of that XF.
  TVxlFormat GetCellEffectiveFormatDef(int32_t row, int32_t col) const;
  TVxlFormat GetCellEffectiveFormatDefOnSheet(int32_t sheet, int32_t row, int32_t col) const;
  // The named style's own format, not a cell format based on it (see GetStyle).
  TVxlFormat GetStyleDefinition(std::u16string_view name) const;
  // Cell format 0, the format of cells nothing formats, and the size of the colour palette.
  TVxlFormat GetDefaultFormatDef() const;
  static constexpr int32_t GetDefaultFormatId() { return 0; }
  static constexpr int32_t GetColorPaletteCount() { return 56; }
  // A user-defined function of that internal name is registered anywhere.
  bool IsUserDefinedFunctionName(std::u16string_view name) const {
    int32_t location = 0;
    return IsUserDefinedFunction(name, location);
  }

};

}  // namespace Vexilo
