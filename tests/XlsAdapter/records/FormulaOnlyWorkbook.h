#pragma once
// The workbook object's operations for the test workbooks over cell lists (the sheet and globals
// tests), which only answer what formulas read: each raises, so a test that reaches one by mistake
// fails loudly.

#include <memory>
#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/HtmlRichText.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/colors/ExcelColor.h"
#include "Core/colors/UIColor.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/formula/UserDefinedFunction.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

template <class TBase>
class TFormulaOnlyWorkbook : public TBase {
 public:
  void NewFile(int32_t, int32_t) override { Unused(); }
  void OpenFile(std::u16string_view, TFileFormats, char16_t, int32_t, int32_t, const std::vector<ColumnImportType>&,
                const std::vector<std::u16string>&, std::string_view, bool) override {
    Unused();
  }
  void OpenStream(TStream&, TFileFormats, char16_t, int32_t, int32_t, const std::vector<ColumnImportType>&,
                  const std::vector<std::u16string>&, std::string_view, bool) override {
    Unused();
  }
  void SaveFile(std::u16string_view, TFileFormats, char16_t, std::string_view) override { Unused(); }
  void SaveStream(TStream&, TFileFormats, std::string_view, char16_t) override { Unused(); }
  void SaveRepeatableFormat(TStream&, uint8_t) override { Unused(); }
  void ImportTextDelimited(TTextReader&, int32_t, int32_t, char16_t, char16_t, const std::vector<ColumnImportType>&,
                           const std::vector<std::u16string>&) override {
    Unused();
  }
  void ImportTextFixedWidth(TTextReader&, int32_t, int32_t, const std::vector<int32_t>&,
                            const std::vector<ColumnImportType>&, const std::vector<std::u16string>&) override {
    Unused();
  }
  void ExportTextDelimited(TTextWriter&, const TXlsCellRange&, char16_t, bool) override { Unused(); }
  void DeleteRange(const TXlsCellRange&, TVxlInsertMode) override { Unused(); }
  void DeleteRangeOnSheets(int32_t, int32_t, const TXlsCellRange&, TVxlInsertMode) override { Unused(); }
  void InsertAndCopyRange(const TXlsCellRange&, int32_t, int32_t, int32_t, TVxlInsertMode, TRangeCopyMode, TExcelFile*,
                          int32_t) override {
    Unused();
  }
  void MoveRange(const TXlsCellRange&, int32_t, int32_t, TVxlInsertMode) override { Unused(); }
  std::shared_ptr<TExcelChart> GetChart(int32_t, std::u16string_view) override { Unused(); }
  void SetAutoFilter(int32_t, int32_t, int32_t) override { Unused(); }
  void RemoveAutoFilter() override { Unused(); }
  bool HasAutoFilter() const override { Unused(); }
  bool HasAutoFilterAt(int32_t, int32_t) const override { Unused(); }
  TXlsCellRange GetAutoFilterRange() const override { Unused(); }
  int32_t GetHPageBreakCount() const override { Unused(); }
  int32_t GetVPageBreakCount() const override { Unused(); }
  bool HasHPageBreak(int32_t) const override { Unused(); }
  bool HasVPageBreak(int32_t) const override { Unused(); }
  void InsertHPageBreakEx(int32_t, bool) override { Unused(); }
  void InsertVPageBreakEx(int32_t, bool) override { Unused(); }
  void DeleteHPageBreak(int32_t) override { Unused(); }
  void DeleteVPageBreak(int32_t) override { Unused(); }
  void ClearPageBreaks() override { Unused(); }
  void AutofitRows(int32_t, int32_t, int32_t, int32_t, bool, bool, double, int32_t, int32_t, int32_t,
                   int32_t) override {
    Unused();
  }
  void AutofitCols(int32_t, int32_t, int32_t, int32_t, bool, double, int32_t, int32_t, int32_t, int32_t) override {
    Unused();
  }
  void AutofitRowsOnWorkbook(bool, bool, double, int32_t, int32_t, int32_t, int32_t) override { Unused(); }
  void AutofitSheet(bool, bool, double, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { Unused(); }
  bool SetRowAutofitInfo(int32_t, bool, double, int32_t, int32_t, int32_t, bool) override { Unused(); }
  void SetColAutofitInfo(int32_t, uint8_t, double, int32_t, int32_t, int32_t, bool) override { Unused(); }
  void SetColWidthRaw(int32_t, int32_t) override { Unused(); }
  void FitAnchorToText(const TRichString&, bool, TClientAnchor&, const TClientAnchor&, double, double,
                       double) override {
    Unused();
  }
  double GetAutofitCellMargin() const override { Unused(); }
  void SetAutofitCellMargin(double) override { Unused(); }
  void ExportTextFixedWidth(TTextWriter&, const TXlsCellRange&, int32_t, const std::vector<int32_t>&, bool,
                            bool) override {
    Unused();
  }
  TFileFormats GetFileFormat() const override { Unused(); }
  void SetActiveFileName(std::u16string_view) override { Unused(); }
  bool GetUseRIdPrefix() const override { Unused(); }
  void SetUseRIdPrefix(bool) override { Unused(); }
  bool GetIsXltTemplate() const override { Unused(); }
  void SetIsXltTemplate(bool) override { Unused(); }
  TProtection& GetProtection() override { Unused(); }
  bool GetReadOnlyRecommended() const override { Unused(); }
  bool HasWorkbookPassword() const override { Unused(); }
  bool HasSharedWorkbookPassword() const override { Unused(); }
  int32_t GetVisibleSheetCount() const override { Unused(); }
  int32_t GetSheetListCount() const override { Unused(); }
  std::u16string GetActiveSheetName() const override { Unused(); }
  void SetActiveSheetName(std::u16string_view) override { Unused(); }
  void SetActiveSheetByName(std::u16string_view) override { Unused(); }
  std::u16string GetActiveSheetCodeName() const override { Unused(); }
  void SetActiveSheetCodeName(std::u16string_view) override { Unused(); }
  TXlsSheetVisible GetSheetVisible(int32_t) const override { Unused(); }
  TXlsSheetVisible GetActiveSheetVisible() const override { Unused(); }
  void SetActiveSheetVisible(TXlsSheetVisible) override { Unused(); }
  TSheetType GetSheetTypeOfSheet(int32_t) const override { Unused(); }
  int32_t GetFirstSheetVisible() const override { Unused(); }
  void SetFirstSheetVisible(int32_t) override { Unused(); }
  bool GetSheetSelected(int32_t) const override { Unused(); }
  void SetSheetSelected(int32_t, bool) override { Unused(); }
  void InsertAndCopySheets(int32_t, int32_t, int32_t, TExcelFile*) override { Unused(); }
  void ClearSheet() override { Unused(); }
  void DeleteSheet(int32_t) override { Unused(); }
  TCellValue GetCellValue(int32_t, int32_t, int32_t&) const override { Unused(); }
  TCellValue GetCellValueOnSheet(int32_t, int32_t, int32_t, int32_t&) const override { Unused(); }
  TCellValue GetCellValueByIndexOnSheet(int32_t, int32_t, int32_t, int32_t&) const override { Unused(); }
  void SetCellValue(int32_t, int32_t, const TCellValue&, int32_t) override { Unused(); }
  void SetCellValueOnSheet(int32_t, int32_t, int32_t, const TCellValue&, int32_t) override { Unused(); }
  TCellValue ConvertStringToCellValue(const TRichString&, int32_t&, const std::vector<std::u16string>&) override { Unused(); }
  void SetCellFromString(int32_t, int32_t, const TRichString&, int32_t, const std::vector<std::u16string>&) override { Unused(); }
  TRichString GetCellString(int32_t, int32_t, TUIColor&) const override { Unused(); }
  std::u16string GetCellHtml(int32_t, int32_t, THtmlVersion, bool) const override { Unused(); }
  void SetCellFromHtml(int32_t, int32_t, std::u16string_view, int32_t) override { Unused(); }
  void CopyCell(TExcelFile*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, TRangeCopyMode) override {
    Unused();
  }
  TVxlFormat GetFormat(int32_t) const override { Unused(); }
  int32_t AddFormat(const TVxlFormat&) override { Unused(); }
  int32_t GetFormatCount() const override { Unused(); }
  int32_t GetCellFormat(int32_t, int32_t) const override { Unused(); }
  int32_t GetCellFormatOnSheet(int32_t, int32_t, int32_t) const override { Unused(); }
  int32_t GetNamedRangeCount() const override { Unused(); }
  TXlsNamedRange GetNamedRange(int32_t) const override { Unused(); }
  TXlsNamedRange GetNamedRangeByName(std::u16string_view, int32_t) const override { Unused(); }
  TXlsNamedRange GetNamedRangeByNameInScope(std::u16string_view, int32_t, int32_t) const override { Unused(); }
  int32_t AddNamedRange(const TXlsNamedRange&) override { Unused(); }
  void SetNamedRange(int32_t, const TXlsNamedRange&) override { Unused(); }
  void DeleteNamedRange(int32_t) override { Unused(); }
  std::vector<bool> GetUsedNamedRanges() const override { Unused(); }
  bool GetOutlineSummaryRowsBelowDetail() const override { Unused(); }
  void SetOutlineSummaryRowsBelowDetail(bool) override { Unused(); }
  bool GetOutlineSummaryColsRightOfDetail() const override { Unused(); }
  void SetOutlineSummaryColsRightOfDetail(bool) override { Unused(); }
  bool GetOutlineAutomaticStyles() const override { Unused(); }
  void SetOutlineAutomaticStyles(bool) override { Unused(); }
  int32_t GetRowOutlineLevel(int32_t) const override { Unused(); }
  void SetRowOutlineLevel(int32_t, int32_t, int32_t) override { Unused(); }
  int32_t GetColOutlineLevel(int32_t) const override { Unused(); }
  void SetColOutlineLevel(int32_t, int32_t, int32_t) override { Unused(); }
  bool IsRowOutlineNode(int32_t) const override { Unused(); }
  bool IsColOutlineNode(int32_t) const override { Unused(); }
  bool IsRowOutlineNodeCollapsed(int32_t) const override { Unused(); }
  bool IsColOutlineNodeCollapsed(int32_t) const override { Unused(); }
  void CollapseOutlineRows(int32_t, int32_t, int32_t, int32_t) override { Unused(); }
  void CollapseOutlineCols(int32_t, int32_t, int32_t, int32_t) override { Unused(); }
  void SetRowOutlineNodeCollapsed(int32_t, bool) override { Unused(); }
  void SetColOutlineNodeCollapsed(int32_t, bool) override { Unused(); }
  void SetSelection(const std::vector<TXlsCellRange>&) override { Unused(); }
  std::vector<TXlsCellRange> GetSelection() const override { Unused(); }
  bool GetShowGridLines() const override { Unused(); }
  void SetShowGridLines(bool) override { Unused(); }
  bool GetShowGridHeaders() const override { Unused(); }
  void SetShowGridHeaders(bool) override { Unused(); }
  TExcelColor GetGridLinesColor() const override { Unused(); }
  void SetGridLinesColor(const TExcelColor&) override { Unused(); }
  bool GetHideZeroValues() const override { Unused(); }
  void SetHideZeroValues(bool) override { Unused(); }
  TSheetType GetSheetType() const override { Unused(); }
  bool IsChartSheet() const override { Unused(); }
  int32_t GetSheetWindowOptions() const override { Unused(); }
  void SetSheetWindowOptions(int32_t) override { Unused(); }
  int32_t GetWorkbookWindowOptions() const override { Unused(); }
  void SetWorkbookWindowOptions(int32_t) override { Unused(); }
  void SetPaneTopLeftCell(TPanePosition, int32_t, int32_t) override { Unused(); }
  TCellAddress GetPaneTopLeftCell(TPanePosition) const override { Unused(); }
  void FreezePanes(const TCellAddress&) override { Unused(); }
  TCellAddress GetFrozenPanes() const override { Unused(); }
  void SplitWindow(int32_t, int32_t) override { Unused(); }
  void GetSplitWindow(int32_t&, int32_t&) const override { Unused(); }
  int32_t GetSheetZoom() const override { Unused(); }
  void SetSheetZoom(int32_t) override { Unused(); }
  TExcelColor GetSheetTabColor() const override { Unused(); }
  void SetSheetTabColor(const TExcelColor&) override { Unused(); }
  void SetOptions1904Dates(bool) override { Unused(); }
  void SetOptionsIterate(bool) override { Unused(); }
  void SetOptionsIterateCount(int32_t) override { Unused(); }
  void SetOptionsIterateDelta(double) override { Unused(); }
  void SetOptionsPrecisionAsDisplayed(bool) override { Unused(); }
  bool GetOptionsR1C1() const override { Unused(); }
  void SetOptionsR1C1(bool) override { Unused(); }
  bool GetOptionsSaveExternalLinkValues() const override { Unused(); }
  void SetOptionsSaveExternalLinkValues(bool) override { Unused(); }
  int32_t GetOptionsMultithreadRecalc() const override { Unused(); }
  void SetOptionsMultithreadRecalc(int32_t) override { Unused(); }
  bool GetOptionsForceFullRecalc() const override { Unused(); }
  void SetOptionsForceFullRecalc(bool) override { Unused(); }
  bool GetOptionsAutoCompressPictures() const override { Unused(); }
  void SetOptionsAutoCompressPictures(bool) override { Unused(); }
  bool GetOptionsCheckCompatibility() const override { Unused(); }
  void SetOptionsCheckCompatibility(bool) override { Unused(); }
  bool GetOptionsBackupFile() const override { Unused(); }
  void SetOptionsBackupFile(bool) override { Unused(); }
  int32_t GetOptionsCalcMode() const override { Unused(); }
  void SetOptionsCalcMode(int32_t) override { Unused(); }
  void SetFormat(int32_t, const TVxlFormat&) override { Unused(); }
  void SetFont(int32_t, const TVxlFont&) override { Unused(); }
  void SetCellFormat(int32_t, int32_t, int32_t) override { Unused(); }
  void SetCellFormatInRange(int32_t, int32_t, int32_t, int32_t, int32_t) override { Unused(); }
  void ApplyFormatToRange(int32_t, int32_t, int32_t, int32_t, const TVxlFormat&, const TVxlApplyFormat&, bool) override { Unused(); }
  TVxlFormat GetConditionalFormat(const TVxlFormat&, int32_t, int32_t) const override { Unused(); }
  int32_t GetColCountOnSheet(int32_t, bool) const override { Unused(); }
  bool IsEmptyRow(int32_t) const override { Unused(); }
  bool IsEmptyColumn(int32_t) const override { Unused(); }
  int32_t GetRowFormat(int32_t) const override { Unused(); }
  int32_t GetRowFormatOnSheet(int32_t, int32_t) const override { Unused(); }
  void SetRowFormat(int32_t, int32_t, bool) override { Unused(); }
  void ApplyRowFormat(int32_t, const TVxlFormat&, const TVxlApplyFormat&, bool) override { Unused(); }
  int32_t GetColFormat(int32_t) const override { Unused(); }
  int32_t GetColFormatOnSheet(int32_t, int32_t) const override { Unused(); }
  void SetColFormat(int32_t, int32_t, bool) override { Unused(); }
  void SetColFormatInRange(int32_t, int32_t, int32_t, bool) override { Unused(); }
  void ApplyColFormat(int32_t, const TVxlFormat&, const TVxlApplyFormat&, bool) override { Unused(); }
  int32_t GetRowOptions(int32_t) const override { Unused(); }
  void SetRowOptions(int32_t, int32_t) override { Unused(); }
  int32_t GetColOptions(int32_t) const override { Unused(); }
  void SetColOptions(int32_t, int32_t) override { Unused(); }
  std::u16string GetStyleName(int32_t) const override { Unused(); }
  TVxlFormat GetStyleByIndex(int32_t) const override { Unused(); }
  TVxlFormat GetStyle(std::u16string_view, bool) const override { Unused(); }
  void RenameStyle(std::u16string_view, std::u16string_view) override { Unused(); }
  void SetStyle(std::u16string_view, const TVxlFormat&) override { Unused(); }
  void DeleteStyle(std::u16string_view) override { Unused(); }
  std::u16string GetBuiltInStyleName(int32_t, int32_t) const override { Unused(); }
  bool TryGetBuiltInStyleType(std::u16string_view, int32_t&, int32_t&) const override { Unused(); }
  int32_t GetRowCount() const override { Unused(); }
  int32_t GetColCount() const override { Unused(); }
  int32_t GetColCountOfCells() const override { Unused(); }
  int32_t GetColCountInRow(int32_t) const override { Unused(); }
  int32_t GetColCountInRowOnSheet(int32_t, int32_t) const override { Unused(); }
  int32_t GetColFromIndex(int32_t, int32_t) const override { Unused(); }
  int32_t GetIndexFromCol(int32_t, int32_t) const override { Unused(); }
  int32_t GetRowHeight(int32_t) const override { Unused(); }
  int32_t GetRowHeightOnSheet(int32_t, int32_t, bool) const override { Unused(); }
  void SetRowHeight(int32_t, int32_t) override { Unused(); }
  bool GetRowHidden(int32_t) const override { Unused(); }
  void SetRowHidden(int32_t, bool) override { Unused(); }
  bool GetAutoRowHeight(int32_t) const override { Unused(); }
  void SetAutoRowHeight(int32_t, bool) override { Unused(); }
  int32_t GetColWidth(int32_t) const override { Unused(); }
  int32_t GetColWidthOrZero(int32_t, bool) const override { Unused(); }
  int32_t GetColWidthOnSheet(int32_t, int32_t, bool) const override { Unused(); }
  void SetColWidth(int32_t, int32_t) override { Unused(); }
  bool GetColHidden(int32_t) const override { Unused(); }
  void SetColHidden(int32_t, bool) override { Unused(); }
  void SetColWidthInRange(int32_t, int32_t, int32_t) override { Unused(); }
  void SetColHiddenInRange(int32_t, int32_t, bool) override { Unused(); }
  int32_t GetDefaultRowHeight() const override { Unused(); }
  int32_t GetDefaultColWidth() const override { Unused(); }
  void SetDefaultRowHeight(int32_t) override { Unused(); }
  bool GetDefaultRowHeightAutomatic() const override { Unused(); }
  void SetDefaultRowHeightAutomatic(bool) override { Unused(); }
  bool GetDefaultRowHidden() const override { Unused(); }
  void SetDefaultRowHidden(bool) override { Unused(); }
  void SetDefaultColWidth(int32_t) override { Unused(); }
  int32_t GetColCountOfColumnRecords() const override { Unused(); }
  bool GetMergedCellRange(int32_t, int32_t, TXlsCellRange&) const override { Unused(); }
  int32_t GetCellMergedListCount() const override { Unused(); }
  TXlsCellRange GetMergedRangeByIndex(int32_t) const override { Unused(); }
  TXlsCellRange GetNextMergedRange(int32_t&, int32_t&) const override { Unused(); }
  void MergeCells(int32_t, int32_t, int32_t, int32_t) override { Unused(); }
  void UnMergeCells(int32_t, int32_t, int32_t, int32_t) override { Unused(); }
  void UnMergeCellsInRange(int32_t, int32_t, int32_t, int32_t, bool) override { Unused(); }
  bool GetShowFormulaText() const override { Unused(); }
  void SetShowFormulaText(bool) override { Unused(); }
  bool GetStoreEmptyStrings() const override { Unused(); }
  void SetStoreEmptyStrings(bool) override { Unused(); }
  int32_t GetFontCount() const override { Unused(); }
  TVxlFont GetDefaultFont() const override { Unused(); }
  int32_t GetStyleCount() const override { Unused(); }
  std::vector<bool> GetUsedPaletteColors() const override { Unused(); }
  TRecalcMode GetRecalcMode() const override { Unused(); }
  void SetRecalcMode(TRecalcMode) override { Unused(); }
  bool GetInvalidateFormulas() const override { Unused(); }
  void SetInvalidateFormulas(bool) override { Unused(); }
  void Recalc(bool) override { Unused(); }
  bool IsRecalculating() const override { Unused(); }
  TCellValue RecalcCell(int32_t, int32_t, int32_t, bool) override { Unused(); }
  std::unique_ptr<TUnsupportedFormulaList> RecalcCollectingUnsupported() override { Unused(); }
  TCellValue EvaluateFormula(std::u16string_view, bool) override { Unused(); }
  std::vector<TCellAddressRange> EvaluateFormulaAsRanges(std::u16string_view, bool, int32_t, int32_t,
                                                         int32_t) override {
    Unused();
  }
  void AddUserDefinedFunction(TUserDefinedFunctionScope, int32_t, std::unique_ptr<TUserDefinedFunction>) override { Unused(); }
  void ClearUserDefinedFunctions(TUserDefinedFunctionScope) override { Unused(); }

 private:
  [[noreturn]] static void Unused() { throw EAssertionFailed(u"not an operation of this test workbook"); }
};

}  // namespace Vexilo
