#pragma once
// The older reading API's workbook: an abstract class the component TVexiloImport talks to, and the
// adapter component that creates one for each file the component opens. Sheets, rows and columns
// count from 1; the operations address the active sheet; format indexes count from 0 (-1: none).
// The engine's own workbook interface has the same class name, so this one lives in a namespace.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/cells/Variant.h"
#include "XlsAdapter/legacy/VxlFormats.h"
#include "XlsAdapter/legacy/VxlMessages.h"

namespace Vexilo {

class TStream;
class TVexiloImport;

namespace UExcelAdapter {

class TExcelFile;

// The handlers of Save: each may change the file name, or supply the stream, of one save format
// (given by its ordinal).
using TOnGetFileNameEvent = std::function<void(TExcelFile& sender, int32_t fileFormat, std::u16string& fileName)>;
using TOnGetOutStreamEvent = std::function<void(TExcelFile& sender, int32_t fileFormat, TStream*& outStream)>;

class TExcelFile {
 public:
  virtual ~TExcelFile() = default;

  // ---- properties ----
  virtual TVariant GetCellValue(int32_t row, int32_t col) = 0;
  virtual void SetCellValue(int32_t row, int32_t col, const TVariant& value) = 0;
  virtual UVxlMessages::TXlsCellValue GetCellValueX(int32_t row, int32_t col) = 0;
  virtual void SetCellValueX(int32_t row, int32_t col, const UVxlMessages::TXlsCellValue& value) = 0;
  // The formula text of a formula cell, else empty; writing stores a formula without a result.
  virtual std::u16string GetCellFormula(int32_t row, int32_t col) = 0;
  virtual void SetCellFormula(int32_t row, int32_t col, const std::u16string& formula) = 0;
  virtual int32_t GetActiveSheet() = 0;
  virtual void SetActiveSheet(int32_t sheet) = 0;
  virtual std::u16string GetActiveSheetName() = 0;
  virtual void SetActiveSheetName(const std::u16string& name) = 0;
  virtual std::u16string GetActiveSheetCodeName() = 0;
  virtual void SetActiveSheetCodeName(const std::u16string& name) = 0;
  virtual UVxlMessages::TXlsSheetVisible GetActiveSheetVisible() = 0;
  virtual void SetActiveSheetVisible(UVxlMessages::TXlsSheetVisible value) = 0;
  virtual int32_t GetColumnWidth(int32_t col) = 0;
  virtual int32_t GetColumnWidthHiddenIsZero(int32_t col) = 0;
  virtual int32_t GetRowHeight(int32_t row) = 0;
  virtual int32_t GetRowHeightHiddenIsZero(int32_t row) = 0;
  virtual void SetColumnWidth(int32_t col, int32_t width) = 0;
  virtual void SetRowHeight(int32_t row, int32_t height) = 0;
  virtual bool GetRowHidden(int32_t row) = 0;
  virtual bool GetColumnHidden(int32_t col) = 0;
  virtual void SetRowHidden(int32_t row, bool hidden) = 0;
  virtual void SetColumnHidden(int32_t col, bool hidden) = 0;
  virtual int32_t GetDefaultColWidth() = 0;
  virtual int32_t GetDefaultRowHeight() = 0;
  virtual bool GetAutoRowHeight(int32_t row) = 0;
  virtual void SetAutoRowHeight(int32_t row, bool automatic) = 0;
  virtual int32_t GetCellFormat(int32_t row, int32_t col) = 0;
  virtual bool GetInvalidateFormulas() = 0;
  virtual void SetInvalidateFormulas(bool value) = 0;
  virtual bool GetIsXltTemplate() = 0;
  virtual void SetIsXltTemplate(bool value) = 0;
  virtual bool GetOptions1904Dates() = 0;

  // ---- file, sheets and structure ----
  virtual void Connect() = 0;
  virtual void Disconnect() = 0;
  virtual void OpenFile(const std::u16string& fileName) = 0;
  virtual void OpenFileAndSearch(const std::u16string& fileName) = 0;
  virtual void NewFile(int32_t sheetCount) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void CloseFile() = 0;
  virtual void InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t sheetCount) = 0;
  virtual void ClearSheet() = 0;
  virtual void DeleteSheet(int32_t sheetCount) = 0;
  virtual int32_t SheetCount() = 0;
  virtual void SelectSheet(int32_t sheetNo) = 0;
  virtual void Save(bool autoClose, const std::u16string& fileName, const TOnGetFileNameEvent& onGetFileName,
                    const TOnGetOutStreamEvent& onGetOutStream, TStream* dataStream) = 0;
  virtual bool CanOptimizeRead() = 0;

  // ---- cells (the "Data" operations take the column as an offset from the bounds' first column) ----
  virtual TVariant GetCellData(int32_t row, int32_t colOffset) = 0;
  virtual UVxlMessages::TXlsCellValue GetCellDataX(int32_t row, int32_t colOffset) = 0;
  virtual void AssignCellData(int32_t row, int32_t colOffset, const TVariant& value) = 0;
  virtual void AssignCellDataX(int32_t row, int32_t colOffset, const UVxlMessages::TXlsCellValue& value) = 0;
  // The text typed into a cell: the engine reads it as a number, date, time or text; the dates may
  // be in the date format, the time format, or both joined by a blank.
  virtual void SetCellString(int32_t row, int32_t col, const std::u16string& text, const std::u16string& dateFormat,
                             const std::u16string& timeFormat) = 0;
  virtual int32_t MaxRow() = 0;
  virtual int32_t MaxCol() = 0;
  virtual void SetCellFormulaX(int32_t row, int32_t col, const std::u16string& formula, const TVariant& value) = 0;
  virtual int32_t ColByIndex(int32_t row, int32_t colIndex) = 0;
  virtual int32_t ColIndexCount(int32_t row) = 0;
  virtual int32_t ColIndex(int32_t row, int32_t col) = 0;
  virtual int32_t GetFirstColumn() = 0;
  virtual void AssignBlockData(int32_t row, int32_t col, const TVariant& value) = 0;
  virtual bool IsWorksheet(int32_t index) = 0;
  // Rows whose column A holds exactly the text `mark`, from the last row up: deleted whole, or
  // emptied (keeping the cell's format) with a page break put before them. A failing row stops the
  // walk and its error reaches the caller.
  virtual void DeleteMarkedRows(const std::u16string& mark) = 0;
  virtual void MakePageBreaks(const std::u16string& mark) = 0;

  // ---- formats ----
  // One more than the engine's font count: font indexes skip 4.
  virtual int32_t FontListCount() = 0;
  virtual int32_t FormatListCount() = 0;
  virtual int32_t DefaultFormatId() = 0;
  // The value formatted with a number-format code; `color` goes in and comes back as ARGB.
  virtual std::u16string FormatValue1904(const TVariant& cellValue, const std::u16string& format, int32_t& color) = 0;

  // ---- further operations: an implementation that does not serve one raises the abstract-call
  // error, as a call on this class itself does ----
  // Formats and fonts as the older records; colours are palette indexes.
  virtual UVxlFormats::TVxlFormat GetFormatList(int32_t index);
  virtual void SetFormatList(int32_t index, const UVxlFormats::TVxlFormat& format);
  virtual UVxlFormats::TVxlFont GetFontList(int32_t index);
  virtual void SetFontList(int32_t index, const UVxlFormats::TVxlFont& font);
  virtual int32_t AddFormat(const UVxlFormats::TVxlFormat& format);
  virtual int32_t AddFont(const UVxlFormats::TVxlFont& font);
  // The text typed into a cell, which also gets the format.
  virtual void SetCellString(int32_t row, int32_t col, const std::u16string& text, const UVxlFormats::TVxlFormat& fm,
                             const std::u16string& dateFormat, const std::u16string& timeFormat);
  virtual int32_t GetRowFormat(int32_t row);
  virtual int32_t GetColumnFormat(int32_t col);
  // Palette entry 1..56 as a Windows colour value (red in the low byte).
  virtual int32_t GetColorPalette(int32_t index);
  virtual void SetColorPalette(int32_t index, int32_t color);
  virtual UVxlMessages::BooleanArray GetUsedPaletteColors();

  // A cell with the runs of its rich text: run first characters count from 1, font indexes are the
  // workbook's (a run's font is added when missing). An empty run list stores a plain value.
  virtual void GetCellValueX2(int32_t row, int32_t col, UVxlMessages::TXlsCellValue& v,
                              UVxlMessages::TRTFRunList& runs);
  virtual void AssignCellValueX2(int32_t row, int32_t col, const UVxlMessages::TXlsCellValue& value,
                                 const UVxlMessages::TRTFRunList& runs);
  virtual bool IsEmptyRow(int32_t row);
  virtual void SetRowFormat(int32_t row, int32_t xf);
  virtual void SetColumnFormat(int32_t col, int32_t xf);
  virtual void SetCellFormat(int32_t row, int32_t col, int32_t xf);

  // Whole rows or columns: copies inserted, or deleted.
  virtual void InsertAndCopyRows(int32_t firstRow, int32_t lastRow, int32_t destRow, int32_t count,
                                 bool onlyFormulas);
  virtual void InsertAndCopyCols(int32_t firstCol, int32_t lastCol, int32_t destCol, int32_t count,
                                 bool onlyFormulas);
  virtual void DeleteRows(int32_t row, int32_t count);
  virtual void DeleteCols(int32_t col, int32_t count);
  virtual int32_t GetRowOutlineLevel(int32_t row);
  virtual void SetRowOutlineLevel(int32_t firstRow, int32_t lastRow, int32_t level);
  virtual int32_t GetColOutlineLevel(int32_t col);
  virtual void SetColOutlineLevel(int32_t firstCol, int32_t lastCol, int32_t level);
  virtual void AutofitRow(int32_t row1, int32_t row2, bool autofitNotAutofittingRows, bool keepHeightAutomatic,
                          long double adjustment);
  virtual void AutofitCol(int32_t col1, int32_t col2, bool ignoreStrings, long double adjustment);
  virtual void AutofitRowsOnWorkbook(bool autofitNotAutofittingRows, bool keepSizesAutomatic,
                                     long double adjustment);

  // Defined names.
  virtual int32_t GetExcelNameCount();
  virtual void AddRange(UVxlMessages::TXlsNamedRange& namedRange);

  // Merged cells; the list counts from 1.
  virtual void MergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol);
  virtual void UnMergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol);
  virtual int32_t CellMergedListCount();
  // The merged block holding the cell, or the cell itself.
  virtual UVxlMessages::TXlsCellRange GetCellMergedBounds(int32_t row, int32_t col);
  virtual UVxlMessages::TXlsCellRange GetCellMergedList(int32_t index);

  // Manual page breaks before the row or column.
  virtual void InsertHPageBreak(int32_t row);
  virtual void InsertVPageBreak(int32_t col);
  virtual void DeleteHPageBreak(int32_t row);
  virtual void DeleteVPageBreak(int32_t col);
  virtual bool HasHPageBreak(int32_t row);
  virtual bool HasVPageBreak(int32_t col);

  // The active sheet's window.
  virtual bool GetShowGridLines();
  virtual void SetShowGridLines(bool value);
  virtual bool GetShowGridHeaders();
  virtual void SetShowGridHeaders(bool value);
  virtual int32_t GetSheetZoom();
  virtual void SetSheetZoom(int32_t percent);
  virtual void FreezePanes(int32_t row, int32_t col);
  virtual void GetFrozenPanes(int32_t& row, int32_t& col);
  virtual void SplitWindow(int32_t xOffset, int32_t yOffset);
  virtual void GetSplitWindow(int32_t& xOffset, int32_t& yOffset);

  // Workbook options and outline settings.
  virtual void SetOptions1904Dates(bool value);
  virtual bool GetOptionsR1C1();
  virtual void SetOptionsR1C1(bool value);
  virtual bool GetOptionsSaveExternalLinkValues();
  virtual void SetOptionsSaveExternalLinkValues(bool value);
  virtual bool GetOptionsPrecisionAsDisplayed();
  virtual void SetOptionsPrecisionAsDisplayed(bool value);
  virtual bool GetOutlineSummaryRowsBelowDetail();
  virtual void SetOutlineSummaryRowsBelowDetail(bool value);
  virtual bool GetOutlineSummaryColsRightOfDetail();
  virtual void SetOutlineSummaryColsRightOfDetail(bool value);
  virtual bool GetOutlineAutomaticStyles();
  virtual void SetOutlineAutomaticStyles(bool value);

  // The auto filter of the active sheet.
  virtual void SetAutoFilter(int32_t row, int32_t col1, int32_t col2);
  virtual void RemoveAutoFilter();
  virtual bool HasAutoFilter();
  // Whether the cell carries a filter button.
  virtual bool HasAutoFilter(int32_t row, int32_t col);
  virtual UVxlMessages::TXlsCellRange GetAutoFilterRange();

  // How the active sheet prints: header and footer texts in the header code language, print flags,
  // SETUP values, margins in inches and the printer driver's data.
  virtual std::u16string GetPageHeader();
  virtual void SetPageHeader(const std::u16string& text);
  virtual std::u16string GetPageFooter();
  virtual void SetPageFooter(const std::u16string& text);
  virtual bool GetPrintGridLines();
  virtual void SetPrintGridLines(bool value);
  virtual UVxlMessages::TXlsMargins GetMargins();
  virtual void SetMargins(const UVxlMessages::TXlsMargins& margins);
  virtual uint16_t GetPrintNumberOfHorizontalPages();
  virtual void SetPrintNumberOfHorizontalPages(uint16_t pages);
  virtual uint16_t GetPrintNumberOfVerticalPages();
  virtual void SetPrintNumberOfVerticalPages(uint16_t pages);
  virtual int32_t GetPrintScale();
  virtual void SetPrintScale(int32_t percent);
  // The low byte of the SETUP option word.
  virtual uint8_t GetPrintOptions();
  virtual void SetPrintOptions(uint8_t options);
  virtual bool GetPrintToFit();
  virtual void SetPrintToFit(bool value);
  virtual bool GetPrintHCentered();
  virtual void SetPrintHCentered(bool value);
  virtual bool GetPrintVCentered();
  virtual void SetPrintVCentered(bool value);
  virtual int32_t GetPrintCopies();
  virtual void SetPrintCopies(int32_t copies);
  virtual UVxlMessages::TPrinterDriverSettings GetPrinterDriverSettings();
  virtual void SetPrinterDriverSettings(const UVxlMessages::TPrinterDriverSettings& settings);
  virtual int32_t GetPrintPaperSize();
  virtual void SetPrintPaperSize(int32_t size);
  virtual int32_t GetPrintXResolution();
  virtual void SetPrintXResolution(int32_t dpi);
  virtual int32_t GetPrintYResolution();
  virtual void SetPrintYResolution(int32_t dpi);

  // The hyperlinks of the active sheet, numbered from 1.
  virtual int32_t HyperLinkCount();
  virtual UVxlMessages::THyperLink GetHyperLink(int32_t index);
  virtual void SetHyperLink(int32_t index, const UVxlMessages::THyperLink& value);
  virtual UVxlMessages::TXlsCellRange GetHyperLinkCellRange(int32_t index);
  virtual void SetHyperLinkCellRange(int32_t index, const UVxlMessages::TXlsCellRange& range);
  virtual void AddHyperLink(const UVxlMessages::TXlsCellRange& range, const UVxlMessages::THyperLink& value);
  virtual void DeleteHyperLink(int32_t index);

  // The system clipboard: a block copied in its two forms (the whole used sheet without a range),
  // and pasted at a cell from the workbook form, else from the text.
  virtual void CopyToClipboard();
  virtual void CopyToClipboard(const UVxlMessages::TXlsCellRange& range);
  virtual void PasteFromClipboard(int32_t row, int32_t col);

  // Comments of the active sheet: by row and position among the row's comments (from 0, in column
  // order), or by cell. An empty text deletes a comment.
  virtual int32_t GetCommentsCount(int32_t row);
  virtual std::u16string GetComments(int32_t row, int32_t pos);
  virtual int32_t GetCommentColumn(int32_t row, int32_t pos);
  virtual void AssignComment(int32_t row, int32_t pos, const std::u16string& comment);
  // The comment with its box where the placement puts it, neither moved nor sized with the cells.
  virtual void SetCellComment(int32_t row, int32_t col, const std::u16string& value,
                              const UVxlMessages::TImageProperties& properties);
  virtual std::u16string GetCellComment(int32_t row, int32_t col);

  // Pictures of the active sheet: by the row of their anchor and their position among that row's
  // pictures (from 0) as the index BeginSheet built holds them, or, with a row below 1, by their
  // position among all the sheet's pictures. DeleteImage and ClearImage take the workbook's
  // 1-based picture number.
  virtual int32_t GetPicturesCount(int32_t row);
  virtual std::u16string GetPictureName(int32_t row, int32_t pos);
  virtual void AssignPicture(int32_t row, int32_t pos, const UVxlMessages::ByteArray& pic,
                             UVxlMessages::TXlsImgTypes picType);
  virtual void AssignPicture(int32_t row, int32_t pos, const UVxlMessages::ByteArray& pic,
                             UVxlMessages::TXlsImgTypes picType, const UVxlMessages::TImageProperties& properties,
                             UVxlMessages::TVxlAnchorType anchor);
  virtual void AssignPictureProperties(int32_t row, int32_t pos, const UVxlMessages::TImageProperties& properties,
                                       UVxlMessages::TVxlAnchorType anchor);
  // Writes the picture's bytes to pic (when given), metafiles in their compressed form.
  virtual void GetPicture(int32_t row, int32_t pos, TStream* pic, UVxlMessages::TXlsImgTypes& picType,
                          UVxlMessages::TClientAnchor& anchor);
  virtual void DeleteImage(int32_t index);
  virtual void ClearImage(int32_t index);
  virtual void AddImage(const UVxlMessages::ByteArray& data, UVxlMessages::TXlsImgTypes dataType,
                        const UVxlMessages::TImageProperties& properties, UVxlMessages::TVxlAnchorType anchor);
  // Builds the index of the active sheet's pictures by row.
  virtual void BeginSheet();

  // Defined names by index: name, bounds (rows R1..R2, columns C1..C2) and sheet. Setting a bound
  // drops the name's formula text, so that the bounds define it.
  virtual std::u16string GetRangeName(int32_t index);
  virtual int32_t GetRangeR1(int32_t index);
  virtual int32_t GetRangeR2(int32_t index);
  virtual int32_t GetRangeC1(int32_t index);
  virtual int32_t GetRangeC2(int32_t index);
  virtual void SetRangeR1(int32_t index, int32_t value);
  virtual void SetRangeR2(int32_t index, int32_t value);
  virtual void SetRangeC1(int32_t index, int32_t value);
  virtual void SetRangeC2(int32_t index, int32_t value);
  virtual int32_t GetRangeSheet(int32_t index);

  // The column bounds of the offset-based cell operations: those of the defined name at the index.
  virtual void SetBounds(int32_t rangePos);
  // The width of the bounds for a used row of a worksheet, else 0.
  virtual int32_t CellCount(int32_t row);
  virtual void GetCellDataX2(int32_t row, int32_t colOffset, UVxlMessages::TXlsCellValue& v,
                             UVxlMessages::TRTFRunList& runs);
  virtual void AssignCellDataX2(int32_t row, int32_t colOffset, const UVxlMessages::TXlsCellValue& value,
                                const UVxlMessages::TRTFRunList& runs);

  // Steps of the older interface that this kind of workbook needs no work for.
  virtual void RefreshPivotTables();
  virtual void RefreshChartRanges(const std::u16string& varStr);
  virtual void ParseComments();
  virtual void PrepareBlockData(int32_t r1, int32_t c1, int32_t r2, int32_t c2);
  virtual void PasteBlockData();
  virtual void EndSheet(int32_t rowOffset);
};

// The platform's error for an operation a class declares but does not implement.
[[noreturn]] void RaiseAbstractError();

// Creates the workbook object of each file the reading component opens.
class TExcelAdapter {
 public:
  TExcelAdapter() = default;
  TExcelAdapter(const TExcelAdapter&) = delete;
  TExcelAdapter& operator=(const TExcelAdapter&) = delete;
  // Components still linked to this adapter lose their link.
  virtual ~TExcelAdapter();
  // A new workbook object that belongs to the caller.
  virtual std::unique_ptr<TExcelFile> GetWorkbook() = 0;

  // The folder against which a relative file name is resolved.
  const std::u16string& BasePathToOpen() const { return basePathToOpen_; }
  void SetBasePathToOpen(std::u16string path) { basePathToOpen_ = std::move(path); }

 private:
  friend class Vexilo::TVexiloImport;
  std::u16string basePathToOpen_;
  std::vector<TVexiloImport*> linked_;
};

}  // namespace UExcelAdapter
}  // namespace Vexilo
