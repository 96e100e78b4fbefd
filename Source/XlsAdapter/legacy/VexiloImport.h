#pragma once
// The older reading component: it reads no file itself but asks its adapter for a workbook object,
// opens the file through it and forwards every query to it. While no file is open every accessor
// raises "There is no open file".

#include <cstdint>
#include <memory>
#include <string>

#include "Core/cells/Variant.h"
#include "XlsAdapter/legacy/ExcelAdapter.h"
#include "XlsAdapter/legacy/TextDelim.h"

namespace Vexilo {

class TStream;

class TVexiloImport {
 public:
  TVexiloImport() = default;
  TVexiloImport(const TVexiloImport&) = delete;
  TVexiloImport& operator=(const TVexiloImport&) = delete;
  ~TVexiloImport();

  UExcelAdapter::TExcelAdapter* Adapter() const { return adapter_; }
  // Links the adapter (none to unlink); an adapter that is destroyed unlinks itself.
  void SetAdapter(UExcelAdapter::TExcelAdapter* adapter);

  const std::u16string& ActiveFileName() const { return activeFileName_; }

  // Each open closes the file open before and asks the adapter for a fresh workbook object; when
  // the open fails the component is left closed and the exception passes on.
  void OpenFile(const std::u16string& fileName);
  void LoadFromStream(TStream& dataStream);
  void NewFile(int32_t sheetCount);
  void CloseFile();
  bool IsLoaded() const { return workbook_ != nullptr; }
  UExcelAdapter::TExcelFile* GetWorkbook() const { return workbook_.get(); }
  void Save(const std::u16string& fileName);
  void SaveToStream(TStream& dataStream);

  int32_t SheetCount();
  int32_t ActiveSheet();
  // Makes the sheet the one every cell accessor addresses.
  void SetActiveSheet(int32_t sheet);
  std::u16string ActiveSheetName();
  int32_t MaxRow();
  int32_t MaxCol();
  TVariant CellValue(int32_t row, int32_t col);
  void SetCellValue(int32_t row, int32_t col, const TVariant& value);
  int32_t ColumnWidth(int32_t col);
  int32_t RowHeight(int32_t row);
  bool RowHidden(int32_t row);
  bool ColumnHidden(int32_t col);
  void SetColumnWidth(int32_t col, int32_t width);
  void SetRowHeight(int32_t row, int32_t height);
  int32_t FontListCount();
  // The palette always has 56 entries, open file or not.
  int32_t ColorPaletteCount() const { return 56; }

  // ---- sheets, cells, rows and columns ----
  void SetActiveSheetName(const std::u16string& name);
  std::u16string ActiveSheetCodeName();
  void SetActiveSheetCodeName(const std::u16string& name);
  UVxlMessages::TXlsSheetVisible ActiveSheetVisible();
  void SetActiveSheetVisible(UVxlMessages::TXlsSheetVisible value);
  void InsertAndCopySheets(int32_t copyFromSheet, int32_t insertBeforeSheet, int32_t sheetCount);
  void InsertEmptySheets(int32_t insertBeforeSheet, int32_t sheetCount);
  void ClearSheet();
  void DeleteSheet(int32_t sheetCount);
  int32_t RangeCount();
  void SetNamedRange(UVxlMessages::TXlsNamedRange& namedRange);
  bool IsFormula(int32_t row, int32_t col);
  std::u16string CellFormula(int32_t row, int32_t col);
  void GetCellValueWithRuns(int32_t row, int32_t col, UVxlMessages::TXlsCellValue& value,
                            UVxlMessages::TRTFRunList& runs);
  void AssignCellFormulaX(int32_t row, int32_t col, const std::u16string& formula, const TVariant& formulaResult);
  std::u16string FormatValue1904(const TVariant& cellValue, const std::u16string& format, int32_t& color);
  bool IsEmptyRow(int32_t row);
  int32_t ColIndexCount(int32_t row);
  // The column of the index-th stored cell of the row (1-based); raises the range message outside.
  int32_t ColByIndex(int32_t row, int32_t index);
  int32_t ColIndex(int32_t row, int32_t col);
  bool CanOptimizeRead();
  bool AutoRowHeight(int32_t row);
  int32_t DefaultRowHeight();
  int32_t DefaultColWidth();
  void InsertAndCopyRows(int32_t firstRow, int32_t lastRow, int32_t destRow, int32_t count);
  void InsertAndCopyCols(int32_t firstCol, int32_t lastCol, int32_t destCol, int32_t count);
  void DeleteRows(int32_t row, int32_t count);
  void DeleteCols(int32_t col, int32_t count);
  int32_t GetRowOutlineLevel(int32_t row);
  int32_t GetColOutlineLevel(int32_t col);
  void SetRowOutlineLevel(int32_t firstRow, int32_t lastRow, int32_t level);
  void SetColOutlineLevel(int32_t firstCol, int32_t lastCol, int32_t level);
  void AutofitRow(int32_t row1, int32_t row2, bool autofitNotAutofittingRows, bool keepHeightAutomatic,
                  long double adjustment);
  void AutofitRow(int32_t row, bool keepHeightAutomatic, long double adjustment);
  void AutofitCol(int32_t col1, int32_t col2, bool ignoreStrings, long double adjustment);
  void AutofitCol(int32_t col, bool ignoreStrings, long double adjustment);
  void AutofitRowsOnWorkbook(bool autofitNotAutofittingRows, bool keepSizesAutomatic, long double adjustment);

  // ---- merged cells ----
  void MergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol);
  void UnMergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol);
  int32_t CellMergedListCount();
  // Index from 0.
  UVxlMessages::TXlsCellRange CellMergedList(int32_t index);
  UVxlMessages::TXlsCellRange CellMergedBounds(int32_t row, int32_t col);

  // ---- page breaks (before the row or column), window, options and auto filter ----
  bool HasHPageBreak(int32_t row);
  bool HasVPageBreak(int32_t col);
  void InsertHPageBreak(int32_t row);
  void DeleteHPageBreak(int32_t row);
  void InsertVPageBreak(int32_t col);
  void DeleteVPageBreak(int32_t col);
  bool ShowGridLines();
  void SetShowGridLines(bool value);
  bool ShowGridHeaders();
  void SetShowGridHeaders(bool value);
  int32_t SheetZoom();
  void SetSheetZoom(int32_t percent);
  void FreezePanes(int32_t row, int32_t col);
  void GetFrozenPanes(int32_t& row, int32_t& col);
  void SplitWindow(int32_t xOffset, int32_t yOffset);
  void GetSplitWindow(int32_t& xOffset, int32_t& yOffset);
  bool Options1904Dates();
  void SetOptions1904Dates(bool value);
  bool OptionsR1C1();
  void SetOptionsR1C1(bool value);
  bool OptionsSaveExternalLinkValues();
  void SetOptionsSaveExternalLinkValues(bool value);
  bool OptionsPrecisionAsDisplayed();
  void SetOptionsPrecisionAsDisplayed(bool value);
  bool InvalidateFormulas();
  void SetInvalidateFormulas(bool value);
  bool IsXltTemplate();
  void SetIsXltTemplate(bool value);
  bool OutlineSummaryRowsBelowDetail();
  void SetOutlineSummaryRowsBelowDetail(bool value);
  bool OutlineSummaryColsRightOfDetail();
  void SetOutlineSummaryColsRightOfDetail(bool value);
  bool OutlineAutomaticStyles();
  void SetOutlineAutomaticStyles(bool value);
  // The serial number to store for a date, and back: 1462 days apart in the 1904 date system.
  double ToOADate(double date);
  double FromOADate(double date);
  void SetAutoFilter(int32_t row, int32_t col1, int32_t col2);
  void SetAutoFilter(const UVxlMessages::TXlsCellRange& range);
  void RemoveAutoFilter();
  bool HasAutoFilter();
  bool HasAutoFilter(int32_t row, int32_t col);
  UVxlMessages::TXlsCellRange GetAutoFilterRange();

  // ---- page setup and hyperlinks of the active sheet ----
  std::u16string PageHeader();
  void SetPageHeader(const std::u16string& text);
  std::u16string PageFooter();
  void SetPageFooter(const std::u16string& text);
  UVxlMessages::TXlsMargins PrintMargins();
  void SetPrintMargins(const UVxlMessages::TXlsMargins& margins);
  bool PrintGridLines();
  void SetPrintGridLines(bool value);
  bool PrintHCentered();
  void SetPrintHCentered(bool value);
  bool PrintVCentered();
  void SetPrintVCentered(bool value);
  bool PrintToFit();
  void SetPrintToFit(bool value);
  uint8_t PrintOptions();
  void SetPrintOptions(uint8_t options);
  int32_t PrintScale();
  void SetPrintScale(int32_t percent);
  uint16_t PrintNumberOfHorizontalPages();
  void SetPrintNumberOfHorizontalPages(uint16_t pages);
  uint16_t PrintNumberOfVerticalPages();
  void SetPrintNumberOfVerticalPages(uint16_t pages);
  int32_t PrintPaperSize();
  void SetPrintPaperSize(int32_t size);
  int32_t PrintCopies();
  void SetPrintCopies(int32_t copies);
  int32_t PrintXResolution();
  void SetPrintXResolution(int32_t dpi);
  int32_t PrintYResolution();
  void SetPrintYResolution(int32_t dpi);
  UVxlMessages::TPrinterDriverSettings PrinterDriverSettings();
  void SetPrinterDriverSettings(const UVxlMessages::TPrinterDriverSettings& settings);
  // Numbered from 1, as the workbook numbers them.
  int32_t HyperLinkCount();
  UVxlMessages::THyperLink GetHyperLink(int32_t index);
  void SetHyperLink(int32_t index, const UVxlMessages::THyperLink& value);
  UVxlMessages::TXlsCellRange GetHyperLinkCellRange(int32_t index);
  void SetHyperLinkCellRange(int32_t index, const UVxlMessages::TXlsCellRange& range);
  void AddHyperLink(const UVxlMessages::TXlsCellRange& range, const UVxlMessages::THyperLink& value);
  void DeleteHyperLink(int32_t index);

  // ---- the system clipboard ----
  // The whole used sheet, or a block, in the clipboard's two forms.
  void CopyToClipboard();
  void CopyToClipboard(const UVxlMessages::TXlsCellRange& range);
  void PasteFromClipboard(int32_t row, int32_t col);

  // ---- pictures ----
  // By position among the active sheet's pictures (from 0); ClearPicture and DeletePicture take the
  // workbook's picture number as they forward it. A placement given in pixels is computed with
  // PicturePlacement; a stream is read from its position to its end.
  int32_t PicturesCount();
  void GetPicture(int32_t pos, TStream* pic, UVxlMessages::TXlsImgTypes& picType, UVxlMessages::TClientAnchor& anchor);
  void AssignPicture(int32_t pos, const UVxlMessages::ByteArray& pic, UVxlMessages::TXlsImgTypes picType);
  void AssignPicture(int32_t pos, const UVxlMessages::ByteArray& pic, UVxlMessages::TXlsImgTypes picType, int32_t row,
                     int32_t col, int32_t dh, int32_t dw, int32_t imgHeight, int32_t imgWidth,
                     UVxlMessages::TVxlAnchorType anchor);
  void AssignPictureProperties(int32_t pos, int32_t row, int32_t col, int32_t dh, int32_t dw, int32_t imgHeight,
                               int32_t imgWidth, UVxlMessages::TVxlAnchorType anchor);
  void AddPicture(const UVxlMessages::ByteArray& pic, UVxlMessages::TXlsImgTypes picType,
                  const UVxlMessages::TImageProperties& properties, UVxlMessages::TVxlAnchorType anchor);
  void AddPicture(TStream& pic, UVxlMessages::TXlsImgTypes picType, const UVxlMessages::TImageProperties& properties,
                  UVxlMessages::TVxlAnchorType anchor);
  void AddPicture(const UVxlMessages::ByteArray& pic, UVxlMessages::TXlsImgTypes picType, int32_t row, int32_t col,
                  int32_t dh, int32_t dw, int32_t imgHeight, int32_t imgWidth, UVxlMessages::TVxlAnchorType anchor);
  void AddPicture(TStream& pic, UVxlMessages::TXlsImgTypes picType, int32_t row, int32_t col, int32_t dh, int32_t dw,
                  int32_t imgHeight, int32_t imgWidth, UVxlMessages::TVxlAnchorType anchor);
  void ClearPicture(int32_t index);
  void DeletePicture(int32_t index);

  // ---- comments ----
  std::u16string GetCellComment(int32_t row, int32_t col);
  // The comment with its box at the placement given; without one, in the default box
  // (DefaultCommentBox).
  void SetCellComment(int32_t row, int32_t col, const std::u16string& value,
                      const UVxlMessages::TImageProperties& properties);
  void SetCellComment(int32_t row, int32_t col, const std::u16string& value);

  // ---- placing pictures and comments ----
  // A header or footer split into its left, centre and right sections; a text without a section
  // code is centred. Needs no open file.
  static void FillPageHeaderFooter(const std::u16string& text, std::u16string& left, std::u16string& center,
                                   std::u16string& right);
  // The anchor of a picture given in pixels: its first cell (row, col) with offsets dh and dw inside
  // it, and its height and width. A hidden column or a row of no height gives offset 0; the anchor
  // stays inside rows 1..65536 and columns 1..256.
  UVxlMessages::TImageProperties PicturePlacement(int32_t row, int32_t col, int32_t dh, int32_t dw,
                                                  int32_t imgHeight, int32_t imgWidth);
  // The box of a comment given no box: 130 x 75 pixels, from a row above the cell and right of its
  // merged block.
  UVxlMessages::TImageProperties DefaultCommentBox(int32_t row, int32_t col);

  // ---- formats, fonts and palette ----
  int32_t CellFormat(int32_t row, int32_t col);
  int32_t RowFormat(int32_t row);
  int32_t ColumnFormat(int32_t col);
  int32_t FormatListCount();
  // Indexes from 0; one outside the list raises the range message naming the property.
  UVxlFormats::TVxlFormat FormatList(int32_t index);
  void SetFormatList(int32_t index, const UVxlFormats::TVxlFormat& format);
  UVxlFormats::TVxlFont FontList(int32_t index);
  void SetFontList(int32_t index, const UVxlFormats::TVxlFont& font);
  // The format a cell shows with: its own, else its row's (when above 0), else its column's, else
  // the workbook's default format.
  void GetCellFormatDef(int32_t row, int32_t col, UVxlFormats::TVxlFormat& format);
  void GetDefaultFormat(UVxlFormats::TVxlFormat& format);
  int32_t AddFormat(const UVxlFormats::TVxlFormat& format);
  int32_t AddFont(const UVxlFormats::TVxlFont& font);
  void SetCellString(int32_t row, int32_t col, const std::u16string& text);
  void SetCellString(int32_t row, int32_t col, const std::u16string& text, const UVxlFormats::TVxlFormat& fm);
  // Entry 1..56 as a Windows colour value.
  int32_t ColorPalette(int32_t index);
  UVxlMessages::BooleanArray GetUsedPaletteColors();
  // The palette entry (1..55) nearest to a Windows colour value. With a used-colour array (element i
  // for entry i, 0 for none) an entry not marked used is preferred and takes the colour; the entry
  // returned is marked. Elements beyond the array's end are never touched.
  int32_t NearestColorIndex(int32_t color);
  int32_t NearestColorIndex(int32_t color, UVxlMessages::BooleanArray& usedColors);

  // ---- delimited text (an empty encoding is UTF-8) ----
  void SaveAsText(const std::u16string& fileName, char16_t delimiter);
  void SaveAsText(const std::u16string& fileName, char16_t delimiter, std::string_view encoding, bool includeBom);
  void SaveToStreamAsText(TStream& dataStream, char16_t delimiter);
  void SaveToStreamAsText(TStream& dataStream, char16_t delimiter, std::string_view encoding, bool includeBom);
  // A new workbook of 3 sheets filled from the text from A1 on; without an encoding a byte-order mark
  // chooses one.
  void LoadFromTextStream(TStream& dataStream, char16_t delimiter, const UTextDelim::TColumnKinds& columnKinds = {});
  void LoadFromTextStream(TStream& dataStream, char16_t delimiter, bool detectBom, std::string_view encoding,
                          const UTextDelim::TColumnKinds& columnKinds);
  // The file is found as OpenFile finds it.
  void OpenText(const std::u16string& fileName, char16_t delimiter, const UTextDelim::TColumnKinds& columnKinds = {});

 private:
  friend class UExcelAdapter::TExcelAdapter;
  UExcelAdapter::TExcelAdapter& CheckAdapter();
  UExcelAdapter::TExcelFile& Open();
  // Selects the stored active sheet, or sheet 1 when the file names one beyond its sheets.
  void CheckActiveSheet();
  // Raises "The index "%d" of the property "%s" is not in the range %d-%d".
  static void CheckIndex(int32_t index, const char16_t* property, int32_t first, int32_t last);
  int32_t SearchNearestColor(uint32_t rgb, int32_t first, const UVxlMessages::BooleanArray* candidates);
  template <class TLoad>
  void OpenWith(TLoad load);

  UExcelAdapter::TExcelAdapter* adapter_ = nullptr;
  std::unique_ptr<UExcelAdapter::TExcelFile> workbook_;
  std::u16string activeFileName_;
};

}  // namespace Vexilo
