/*
 * Connects the older reading interface to the engine through a store, an adapter and a workbook
 * object. A store and its adapters point at each other, and whichever is destroyed first clears
 * the link on the other side. The adapter makes workbook objects, and these go back to it at open
 * for the store and the base path, and at save for the chosen formats. The workbook object takes
 * columns either as absolute numbers or as offsets from firstColumn_, and turns offsets into
 * absolute numbers before the engine sees them. It owns its engine workbook but not the adapter.
 */
#pragma once
// The older reading API's one workbook implementation: TXLSXFile serves every operation from an
// engine workbook TXlsFile of its own, converting between the older records and variants and the
// engine's values; TXLSXAdapter creates one for each file the reading component opens. Despite the
// name it reads every format the engine detects.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/legacy/ExcelAdapter.h"

namespace Vexilo {

// The engine types are only named, which keeps the engine's headers away from users of this one. A
// class holding them in unique_ptr must then have its constructor and destructor defined where the
// types are complete.
class TRowComments;
class TXlsFile;
class TXLSXAdapter;
struct TExcelColor;
struct TVxlFont;
struct TVxlFormat;
struct TVxlOneBorder;
// This range and the named range below are the engine's. The records of the same names in
// UVxlMessages have another layout, so the older ones are written with their namespace throughout
// this header.
struct TXlsCellRange;
struct TXlsNamedRange;

// Keeps the bytes of workbook files by name; an adapter with a store reads from it, not the disk.
class TXlsBaseTemplateStore {
 public:
  TXlsBaseTemplateStore() = default;
  // A copy would take over the list of users although those adapters point to the original, and
  // its destructor would then cut their links to a store still in use.
  TXlsBaseTemplateStore(const TXlsBaseTemplateStore&) = delete;
  TXlsBaseTemplateStore& operator=(const TXlsBaseTemplateStore&) = delete;
  // Adapters that use this store forget it.
  virtual ~TXlsBaseTemplateStore();
  // The name arrives exactly as the caller gave it to OpenFile or OpenFileAndSearch, with no
  // folder added, so a store has to know its files by those names. The bytes are returned by value
  // and the store may drop or change its own copy afterwards.
  virtual std::vector<uint8_t> GetFileBytes(const std::u16string& fileName) = 0;

 private:
  // SetTemplateStore on the adapter keeps the list up to date; the store has no method of its own
  // for joining or leaving it.
  friend class TXLSXAdapter;
  // Not owned. An adapter is listed here exactly once while its templateStore_ points to this
  // store, and not otherwise; both sides have to change together.
  std::vector<TXLSXAdapter*> users_;
};

// The formats Save writes, by ordinal.
enum class TExcelXSaveFormat : uint8_t { snxAuto, snxXLS, snxCSVComma, snxCSVSemiColon, snxTabDelimited, snxXLSX };
// Save tries the ordinals 0 to 5, so a format added to the enumeration is not written until this
// count grows with it. The set is held in eight bits, which leaves room for two more.
inline constexpr int32_t kExcelXSaveFormatCount = 6;

// Holds the settings shared by the workbooks it makes. The store, the base path and the save
// formats are looked up at each open or save, so changing them affects workbooks that already
// exist; the overwrite permission is passed on once, when a workbook is made.
class TXLSXAdapter : public UExcelAdapter::TExcelAdapter {
 public:
  TXLSXAdapter() = default;
  ~TXLSXAdapter() override;

  // The caller owns the result, which keeps a plain pointer to this adapter. Free the workbook
  // first, or at least do not open or save with it once the adapter is gone.
  std::unique_ptr<UExcelAdapter::TExcelFile> GetWorkbook() override;

  // Null means that files are read from disk.
  TXlsBaseTemplateStore* TemplateStore() const { return templateStore_; }
  // Null detaches the adapter. The store is not owned and may be destroyed first: it then resets
  // this adapter's pointer, and later opens read from disk.
  void SetTemplateStore(TXlsBaseTemplateStore* store);
  // A set of TExcelXSaveFormat bits (1 << ordinal); {snxAuto} by default.
  uint8_t SaveFormat() const { return saveFormat_; }
  // Replaces the whole set and does not add to it. XLS together with XLSX is (1 << 1) | (1 << 5) =
  // 34. Bits 6 and 7 match no format and are passed over by Save.
  void SetSaveFormat(uint8_t formats) { saveFormat_ = formats; }
  // The format's bit is shifted down to bit 0: with a set of 4, comma-separated text has ordinal
  // 2, and 4 >> 2 is 1.
  bool HasSaveFormat(TExcelXSaveFormat format) const { return (saveFormat_ >> uint8_t(format)) & 1; }
  bool AllowOverwritingFiles() const { return allowOverwritingFiles_; }
  // Takes effect for workbooks made after the call.
  void SetAllowOverwritingFiles(bool allow) { allowOverwritingFiles_ = allow; }

 private:
  // The store's destructor resets templateStore_ itself, without SetTemplateStore.
  friend class TXlsBaseTemplateStore;
  TXlsBaseTemplateStore* templateStore_ = nullptr;
  // Ordinal 0 gives the value 1: a single format, so a new adapter can also save to one stream.
  uint8_t saveFormat_ = 1u << uint8_t(TExcelXSaveFormat::snxAuto);
  bool allowOverwritingFiles_ = false;
};

// Methods with a parameter named col mostly take an absolute column from 1, while colOffset counts
// from 0 at the first column of the bounds. Mixing the two goes unnoticed while the bounds start
// at column A only if the 1 is allowed for: offset 0 is then column 1.
class TXLSXFile : public UExcelAdapter::TExcelFile {
 public:
  // The adapter may be null. Opening then reads the disk under the name as given, without a
  // search, and saving writes XLS alone.
  explicit TXLSXFile(TXLSXAdapter* adapter, bool allowOverwritingFiles = false);
  ~TXLSXFile() override;

  // The engine workbook itself.
  TXlsFile& GetTWorkbook() { return *workbook_; }

  // ---- properties ----
  TVariant GetCellValue(int32_t row, int32_t col) override;
  // Changes the value and leaves the cell's format. Use SetCellValueX to set the format as well.
  void SetCellValue(int32_t row, int32_t col, const TVariant& value) override;
  UVxlMessages::TXlsCellValue GetCellValueX(int32_t row, int32_t col) override;
  // Writes the value and the format index XF together, so a record that was not read from a cell
  // needs its XF chosen on purpose.
  void SetCellValueX(int32_t row, int32_t col, const UVxlMessages::TXlsCellValue& value) override;
  // The text of the formula, or an empty text for a cell with a plain value. The column is
  // absolute and does not depend on the bounds.
  std::u16string GetCellFormula(int32_t row, int32_t col) override;
  void SetCellFormula(int32_t row, int32_t col, const std::u16string& formula) override;
  int32_t GetActiveSheet() override;
  void SetActiveSheet(int32_t sheet) override;
  std::u16string GetActiveSheetName() override;
  void SetActiveSheetName(const std::u16string& name) override;
  std::u16string GetActiveSheetCodeName() override;
  void SetActiveSheetCodeName(const std::u16string& name) override;
  UVxlMessages::TXlsSheetVisible GetActiveSheetVisible() override;
  // The older ordinals are translated one by one, since the two enumerations list the states in
  // different orders.
  void SetActiveSheetVisible(UVxlMessages::TXlsSheetVisible value) override;
  int32_t GetColumnWidth(int32_t col) override;
  // Differs from GetColumnWidth in asking the engine for zero where the column is hidden. A column
  // outside the sheet still gets the default width, not zero.
  int32_t GetColumnWidthHiddenIsZero(int32_t col) override;
  int32_t GetRowHeight(int32_t row) override;
  // As for columns: rows 1 to 1048576 are looked up, and a number outside them gets the default
  // height.
  int32_t GetRowHeightHiddenIsZero(int32_t row) override;
  void SetColumnWidth(int32_t col, int32_t width) override;
  void SetRowHeight(int32_t row, int32_t height) override;
  // False for a row outside the sheet, so a caller may walk past the last row without a check of
  // its own.
  bool GetRowHidden(int32_t row) override;
  bool GetColumnHidden(int32_t col) override;
  // Does nothing for a row outside the sheet and reports no error.
  void SetRowHidden(int32_t row, bool hidden) override;
  void SetColumnHidden(int32_t col, bool hidden) override;
  int32_t GetDefaultColWidth() override;
  int32_t GetDefaultRowHeight() override;
  bool GetAutoRowHeight(int32_t row) override;
  void SetAutoRowHeight(int32_t row, bool automatic) override;
  int32_t GetCellFormat(int32_t row, int32_t col) override;
  bool GetInvalidateFormulas() override;
  void SetInvalidateFormulas(bool value) override;
  bool GetIsXltTemplate() override;
  void SetIsXltTemplate(bool value) override;
  bool GetOptions1904Dates() override;

  // ---- file, sheets and structure ----
  void Connect() override {}
  // Empty like Connect: the workbook is an object in this process, so there is no outside program
  // to attach to or leave.
  void Disconnect() override {}
  // A relative name is taken as it stands when reading from disk; neither the base path nor the
  // program's folder is tried.
  void OpenFile(const std::u16string& fileName) override { OpenFileAndOrSearch(fileName, false); }
  // With an adapter and no store, an absolute name must exist as given, and a relative one is
  // looked for in the base path or, if that is blank, beside the program. A file not found raises
  // an error before the engine workbook is touched.
  void OpenFileAndSearch(const std::u16string& fileName) override { OpenFileAndOrSearch(fileName, true); }
  void NewFile(int32_t sheetCount) override;
  // The engine detects the format. The stream is passed on without being moved to its start, so
  // the caller sets the position and keeps ownership.
  void LoadFromStream(TStream& stream) override;
  // The content stays until the object is freed.
  void CloseFile() override {}
  // A count of 0 returns at once without reaching the engine.
  void InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t sheetCount) override;
  void ClearSheet() override;
  void DeleteSheet(int32_t sheetCount) override;
  int32_t SheetCount() override;
  void SelectSheet(int32_t sheetNo) override;
  // For each chosen format, dataStream comes first, then the stream from onGetOutStream, then a
  // file. onGetFileName may change the file's name, but is asked only when there is no
  // onGetOutStream. With dataStream, more than one chosen format raises an error before anything
  // is written. autoClose has no effect.
  void Save(bool autoClose, const std::u16string& fileName, const UExcelAdapter::TOnGetFileNameEvent& onGetFileName,
            const UExcelAdapter::TOnGetOutStreamEvent& onGetOutStream, TStream* dataStream) override;
  bool CanOptimizeRead() override { return true; }

  // ---- cells ----
  TVariant GetCellData(int32_t row, int32_t colOffset) override;
  // The value with its format index and a flag telling whether it is a formula. The three belong
  // together when the record is written back through AssignCellDataX.
  UVxlMessages::TXlsCellValue GetCellDataX(int32_t row, int32_t colOffset) override;
  // Offset 0 is the column that GetFirstColumn gives. The cell's own format stays.
  void AssignCellData(int32_t row, int32_t colOffset, const TVariant& value) override;
  void AssignCellDataX(int32_t row, int32_t colOffset, const UVxlMessages::TXlsCellValue& value) override;
  // The engine reads the text and decides what the cell becomes; the two patterns, and both joined
  // by a blank, are the date forms it is given for this.
  void SetCellString(int32_t row, int32_t col, const std::u16string& text, const std::u16string& dateFormat,
                     const std::u16string& timeFormat) override;
  int32_t MaxRow() override;
  int32_t MaxCol() override;
  // Same as SetCellFormula: the value argument is not stored.
  void SetCellFormulaX(int32_t row, int32_t col, const std::u16string& formula, const TVariant& value) override;
  int32_t ColByIndex(int32_t row, int32_t colIndex) override;
  int32_t ColIndexCount(int32_t row) override;
  int32_t ColIndex(int32_t row, int32_t col) override;
  // The field counts from 0 and the interface from 1: bounds starting at column C are held as 2
  // and reported as 3.
  int32_t GetFirstColumn() override { return firstColumn_ + 1; }
  // The second argument is used as an offset, not as an absolute column: with firstColumn_ 2,
  // passing 0 writes to column 3. Each value goes into the workbook at once.
  void AssignBlockData(int32_t row, int32_t col, const TVariant& value) override { AssignCellData(row, col, value); }
  bool IsWorksheet(int32_t index) override;
  // Deletes each row whose column A holds exactly the mark as a string. An error part of the way
  // leaves the rows above it unvisited and those below already deleted.
  void DeleteMarkedRows(const std::u16string& mark) override;
  // Clears each mark found in column A and puts a page break in its place, except for row 1, where
  // the mark is just cleared. The rows themselves stay.
  void MakePageBreaks(const std::u16string& mark) override;

  // ---- formats ----
  int32_t FontListCount() override;
  int32_t FormatListCount() override;
  int32_t DefaultFormatId() override { return 0; }
  // color is read as well as written: it goes in as the starting colour and comes back as the one
  // the format leaves. The caller must set it before the call.
  std::u16string FormatValue1904(const TVariant& cellValue, const std::u16string& format, int32_t& color) override;
  UVxlFormats::TVxlFormat GetFormatList(int32_t index) override;
  void SetFormatList(int32_t index, const UVxlFormats::TVxlFormat& format) override;
  UVxlFormats::TVxlFont GetFontList(int32_t index) override;
  void SetFontList(int32_t index, const UVxlFormats::TVxlFont& font) override;
  int32_t AddFormat(const UVxlFormats::TVxlFormat& format) override;
  int32_t AddFont(const UVxlFormats::TVxlFont& font) override;
  void SetCellString(int32_t row, int32_t col, const std::u16string& text, const UVxlFormats::TVxlFormat& fm,
                     const std::u16string& dateFormat, const std::u16string& timeFormat) override;
  int32_t GetRowFormat(int32_t row) override;
  int32_t GetColumnFormat(int32_t col) override;
  int32_t GetColorPalette(int32_t index) override;
  void SetColorPalette(int32_t index, int32_t color) override;
  UVxlMessages::BooleanArray GetUsedPaletteColors() override;

  void GetCellValueX2(int32_t row, int32_t col, UVxlMessages::TXlsCellValue& v,
                      UVxlMessages::TRTFRunList& runs) override;
  void AssignCellValueX2(int32_t row, int32_t col, const UVxlMessages::TXlsCellValue& value,
                         const UVxlMessages::TRTFRunList& runs) override;
  bool IsEmptyRow(int32_t row) override;
  void SetRowFormat(int32_t row, int32_t xf) override;
  void SetColumnFormat(int32_t col, int32_t xf) override;
  void SetCellFormat(int32_t row, int32_t col, int32_t xf) override;
  void InsertAndCopyRows(int32_t firstRow, int32_t lastRow, int32_t destRow, int32_t count,
                         bool onlyFormulas) override;
  void InsertAndCopyCols(int32_t firstCol, int32_t lastCol, int32_t destCol, int32_t count,
                         bool onlyFormulas) override;
  void DeleteRows(int32_t row, int32_t count) override;
  void DeleteCols(int32_t col, int32_t count) override;
  int32_t GetRowOutlineLevel(int32_t row) override;
  void SetRowOutlineLevel(int32_t firstRow, int32_t lastRow, int32_t level) override;
  int32_t GetColOutlineLevel(int32_t col) override;
  void SetColOutlineLevel(int32_t firstCol, int32_t lastCol, int32_t level) override;
  void AutofitRow(int32_t row1, int32_t row2, bool autofitNotAutofittingRows, bool keepHeightAutomatic,
                  long double adjustment) override;
  void AutofitCol(int32_t col1, int32_t col2, bool ignoreStrings, long double adjustment) override;
  void AutofitRowsOnWorkbook(bool autofitNotAutofittingRows, bool keepSizesAutomatic,
                             long double adjustment) override;
  int32_t GetExcelNameCount() override;
  void AddRange(UVxlMessages::TXlsNamedRange& namedRange) override;
  void MergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) override;
  void UnMergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) override;
  int32_t CellMergedListCount() override;
  UVxlMessages::TXlsCellRange GetCellMergedBounds(int32_t row, int32_t col) override;
  UVxlMessages::TXlsCellRange GetCellMergedList(int32_t index) override;

  void InsertHPageBreak(int32_t row) override;
  void InsertVPageBreak(int32_t col) override;
  void DeleteHPageBreak(int32_t row) override;
  void DeleteVPageBreak(int32_t col) override;
  bool HasHPageBreak(int32_t row) override;
  bool HasVPageBreak(int32_t col) override;
  bool GetShowGridLines() override;
  void SetShowGridLines(bool value) override;
  bool GetShowGridHeaders() override;
  void SetShowGridHeaders(bool value) override;
  int32_t GetSheetZoom() override;
  void SetSheetZoom(int32_t percent) override;
  void FreezePanes(int32_t row, int32_t col) override;
  void GetFrozenPanes(int32_t& row, int32_t& col) override;
  void SplitWindow(int32_t xOffset, int32_t yOffset) override;
  void GetSplitWindow(int32_t& xOffset, int32_t& yOffset) override;
  void SetOptions1904Dates(bool value) override;
  bool GetOptionsR1C1() override;
  void SetOptionsR1C1(bool value) override;
  bool GetOptionsSaveExternalLinkValues() override;
  void SetOptionsSaveExternalLinkValues(bool value) override;
  bool GetOptionsPrecisionAsDisplayed() override;
  void SetOptionsPrecisionAsDisplayed(bool value) override;
  bool GetOutlineSummaryRowsBelowDetail() override;
  void SetOutlineSummaryRowsBelowDetail(bool value) override;
  bool GetOutlineSummaryColsRightOfDetail() override;
  void SetOutlineSummaryColsRightOfDetail(bool value) override;
  bool GetOutlineAutomaticStyles() override;
  void SetOutlineAutomaticStyles(bool value) override;
  void SetAutoFilter(int32_t row, int32_t col1, int32_t col2) override;
  void RemoveAutoFilter() override;
  bool HasAutoFilter() override;
  bool HasAutoFilter(int32_t row, int32_t col) override;
  UVxlMessages::TXlsCellRange GetAutoFilterRange() override;
  std::u16string GetPageHeader() override;
  void SetPageHeader(const std::u16string& text) override;
  std::u16string GetPageFooter() override;
  void SetPageFooter(const std::u16string& text) override;
  bool GetPrintGridLines() override;
  void SetPrintGridLines(bool value) override;
  UVxlMessages::TXlsMargins GetMargins() override;
  void SetMargins(const UVxlMessages::TXlsMargins& margins) override;
  uint16_t GetPrintNumberOfHorizontalPages() override;
  void SetPrintNumberOfHorizontalPages(uint16_t pages) override;
  uint16_t GetPrintNumberOfVerticalPages() override;
  void SetPrintNumberOfVerticalPages(uint16_t pages) override;
  int32_t GetPrintScale() override;
  void SetPrintScale(int32_t percent) override;
  uint8_t GetPrintOptions() override;
  // Replaces the low byte only: the bits above it (error printing, end notes) are not the older
  // interface's to clear.
  void SetPrintOptions(uint8_t options) override;
  bool GetPrintToFit() override;
  void SetPrintToFit(bool value) override;
  bool GetPrintHCentered() override;
  void SetPrintHCentered(bool value) override;
  bool GetPrintVCentered() override;
  void SetPrintVCentered(bool value) override;
  int32_t GetPrintCopies() override;
  void SetPrintCopies(int32_t copies) override;
  // The driver's data after its first two bytes, which hold the operating environment.
  UVxlMessages::TPrinterDriverSettings GetPrinterDriverSettings() override;
  void SetPrinterDriverSettings(const UVxlMessages::TPrinterDriverSettings& settings) override;
  int32_t GetPrintPaperSize() override;
  void SetPrintPaperSize(int32_t size) override;
  int32_t GetPrintXResolution() override;
  void SetPrintXResolution(int32_t dpi) override;
  int32_t GetPrintYResolution() override;
  void SetPrintYResolution(int32_t dpi) override;
  int32_t HyperLinkCount() override;
  UVxlMessages::THyperLink GetHyperLink(int32_t index) override;
  void SetHyperLink(int32_t index, const UVxlMessages::THyperLink& value) override;
  UVxlMessages::TXlsCellRange GetHyperLinkCellRange(int32_t index) override;
  void SetHyperLinkCellRange(int32_t index, const UVxlMessages::TXlsCellRange& range) override;
  void AddHyperLink(const UVxlMessages::TXlsCellRange& range, const UVxlMessages::THyperLink& value) override;
  void DeleteHyperLink(int32_t index) override;
  void CopyToClipboard() override;
  void CopyToClipboard(const UVxlMessages::TXlsCellRange& range) override;
  void PasteFromClipboard(int32_t row, int32_t col) override;
  int32_t GetCommentsCount(int32_t row) override;
  std::u16string GetComments(int32_t row, int32_t pos) override;
  int32_t GetCommentColumn(int32_t row, int32_t pos) override;
  void AssignComment(int32_t row, int32_t pos, const std::u16string& comment) override;
  void SetCellComment(int32_t row, int32_t col, const std::u16string& value,
                      const UVxlMessages::TImageProperties& properties) override;
  std::u16string GetCellComment(int32_t row, int32_t col) override;

  // Before any BeginSheet a row above 0 finds no pictures: the index is empty.
  int32_t GetPicturesCount(int32_t row) override;
  // Empty unless the active sheet is a worksheet.
  std::u16string GetPictureName(int32_t row, int32_t pos) override;
  void AssignPicture(int32_t row, int32_t pos, const UVxlMessages::ByteArray& pic,
                     UVxlMessages::TXlsImgTypes picType) override;
  void AssignPicture(int32_t row, int32_t pos, const UVxlMessages::ByteArray& pic, UVxlMessages::TXlsImgTypes picType,
                     const UVxlMessages::TImageProperties& properties, UVxlMessages::TVxlAnchorType anchor) override;
  void AssignPictureProperties(int32_t row, int32_t pos, const UVxlMessages::TImageProperties& properties,
                               UVxlMessages::TVxlAnchorType anchor) override;
  // The anchor's offsets are clamped to 0..1024 (columns) and 0..255 (rows).
  void GetPicture(int32_t row, int32_t pos, TStream* pic, UVxlMessages::TXlsImgTypes& picType,
                  UVxlMessages::TClientAnchor& anchor) override;
  void DeleteImage(int32_t index) override;
  void ClearImage(int32_t index) override;
  void AddImage(const UVxlMessages::ByteArray& data, UVxlMessages::TXlsImgTypes dataType,
                const UVxlMessages::TImageProperties& properties, UVxlMessages::TVxlAnchorType anchor) override;
  void BeginSheet() override;

  std::u16string GetRangeName(int32_t index) override;
  int32_t GetRangeR1(int32_t index) override;
  int32_t GetRangeR2(int32_t index) override;
  int32_t GetRangeC1(int32_t index) override;
  int32_t GetRangeC2(int32_t index) override;
  void SetRangeR1(int32_t index, int32_t value) override;
  void SetRangeR2(int32_t index, int32_t value) override;
  void SetRangeC1(int32_t index, int32_t value) override;
  void SetRangeC2(int32_t index, int32_t value) override;
  int32_t GetRangeSheet(int32_t index) override;
  // The first column of the name becomes the one GetFirstColumn gives and offset 0 addresses.
  void SetBounds(int32_t rangePos) override;
  // Rows count from 1: rows 1..MaxRow of a worksheet have the width of the bounds.
  int32_t CellCount(int32_t row) override;
  void GetCellDataX2(int32_t row, int32_t colOffset, UVxlMessages::TXlsCellValue& v,
                     UVxlMessages::TRTFRunList& runs) override;
  void AssignCellDataX2(int32_t row, int32_t colOffset, const UVxlMessages::TXlsCellValue& value,
                        const UVxlMessages::TRTFRunList& runs) override;
  void RefreshPivotTables() override {}
  void RefreshChartRanges(const std::u16string&) override {}
  void ParseComments() override {}
  // Nothing has to be prepared or pasted for a block, since AssignBlockData writes straight to the
  // cells and no buffer lies between.
  void PrepareBlockData(int32_t, int32_t, int32_t, int32_t) override {}
  void PasteBlockData() override {}
  void EndSheet(int32_t) override {}

  // The common body of OpenFile and OpenFileAndSearch.
  void OpenFileAndOrSearch(const std::u16string& fileName, bool search);
  // The clipboard's forms of a block: tab-separated text into textString and a binary workbook into
  // xlsStream; and the paste of each at a cell, moving no cells.
  void CopyToClipboardFormat(const UVxlMessages::TXlsCellRange& range, std::u16string& textString,
                             TStream& xlsStream);
  void PasteFromXlsClipboardFormat(int32_t row, int32_t col, TStream& stream);
  void PasteFromTextClipboardFormat(int32_t row, int32_t col, const std::u16string& data);

 private:
  // Adds 1 because both the offset and firstColumn_ count from 0: with bounds from column C,
  // offset 0 gives 0 + 2 + 1 = 3.
  int32_t AbsoluteColumn(int32_t colOffset) const { return colOffset + firstColumn_ + 1; }
  // Calls action(row) for every row, last first, whose column A holds the text mark.
  void ForEachMarkedRow(const std::u16string& mark, const std::function<void(int32_t row)>& action);
  // The exact inverse of AbsoluteColumn. A column left of the bounds gives a negative offset, such
  // as -2 for column 1 with firstColumn_ 2, and converts back correctly, so cells outside the
  // bounds stay reachable.
  int32_t ColumnOffset(int32_t col) const { return col - firstColumn_ - 1; }
  // Writes one save format to the stream, or to the named file when there is no stream.
  void SaveFormat(TExcelXSaveFormat format, const std::u16string& fileName, TStream* stream);
  // The common end of the three text formats, which differ in the delimiter alone. A stream is
  // preferred to the file name, as in SaveFormat.
  void SaveText(char16_t delimiter, const std::u16string& fileName, TStream* stream);
  // Engine records as the older ones: colours become the nearest palette entries.
  int32_t NearestPaletteIndex(const TExcelColor& color, uint32_t defaultArgb);
  // Takes the engine's font and returns the older one; the two types share a name and are told
  // apart by the namespace.
  UVxlFormats::TVxlFont OlderFontOf(const TVxlFont& font);
  UVxlFormats::TVxlOneBorder OlderBorderOf(const TVxlOneBorder& border);
  UVxlFormats::TVxlFormat OlderFormatOf(const TVxlFormat& format);
  static UVxlMessages::TXlsCellRange OlderRange(const TXlsCellRange& range);
  // Mind the order of the numbers: the older record begins with Left, a column, while the engine's
  // Create takes the row before the column.
  static TXlsCellRange EngineRange(const UVxlMessages::TXlsCellRange& range);
  // Replaces one bound of a defined name; its formula text goes, so that the bounds define it.
  void SetRangeBound(int32_t index, int32_t TXlsNamedRange::*bound, int32_t value);

  // The workbook's 1-based number of the picture at the older interface's row and position.
  int32_t ImageIndex(int32_t row, int32_t pos) const;

  // Not owned, and null for a workbook made without an adapter, so it is tested before each use.
  TXLSXAdapter* adapter_;
  std::unique_ptr<TRowComments> rowPictures_;  // made by BeginSheet
  // Counts from 0. Until the bounds are set it is 0, which makes offset 0 column A.
  int32_t firstColumn_ = 0;
  int32_t lastColumn_ = 0;
  // Made in the constructor and kept for the object's whole life, so the methods use it without a
  // null test. Opening another file reuses the same engine object.
  std::unique_ptr<TXlsFile> workbook_;
};

}  // namespace Vexilo
