#pragma once
// The engine's workbook object: one open workbook (the container of globals and sheets), the
// active sheet the cell operations work on, the compound-file streams kept to be written back
// around a saved .xls, and the recalculation state.
//
// Opening loads into a fresh container and takes it over only when the load succeeded, so a file
// that fails to open leaves the open workbook as it was. Saving to a file writes a temporary file
// in the target's folder and renames it over the target only when the whole workbook was written.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Core/numberformat/NumberFormat.h"
#include "XlsAdapter/records/CellListExcelFile.h"

namespace Vexilo {

class TSheet;
class TWorkbook;
class TWorkbookGlobals;

class TXlsFile : public TCellListExcelFile {
 public:
  // allowOverwritingFiles: a save may replace an existing file.
  explicit TXlsFile(bool allowOverwritingFiles = false);
  ~TXlsFile() override;
  TXlsFile(const TXlsFile&) = delete;
  TXlsFile& operator=(const TXlsFile&) = delete;

  bool AllowOverwritingFiles = false;

  // Creating, opening and saving.
  void NewFile(int32_t sheetCount, int32_t version) override;
  void OpenFile(std::u16string_view fileName, TFileFormats format) override;
  void OpenStream(TStream& stream, TFileFormats format) override;
  void SaveFile(std::u16string_view fileName, TFileFormats format) override;
  void SaveStream(TStream& stream, TFileFormats format) override;
  TFileFormats GetFileFormat() const override { return lastFileFormat_; }
  std::u16string GetActiveFileName() const override { return fileName_; }
  void SetActiveFileName(std::u16string_view fileName) override { fileName_ = fileName; }
  bool GetIsXltTemplate() const override;
  void SetIsXltTemplate(bool value) override;
  // The application kind that last saved the file (0 to 3, from the globals' BOF).
  int32_t GetXlsBiffVersion() const;

  // Sheets.
  int32_t GetActiveSheet() const override { return activeSheet_; }
  void SetActiveSheet(int32_t sheet) override;
  int32_t GetSheetCount() const override;
  int32_t GetVisibleSheetCount() const override;
  int32_t GetSheetListCount() const override;
  std::u16string GetSheetName(int32_t sheet) const override;
  int32_t FindSheetIndex(std::u16string_view name, bool raiseIfMissing) const override;
  std::u16string GetActiveSheetName() const override;
  void SetActiveSheetName(std::u16string_view name) override;
  void SetActiveSheetByName(std::u16string_view name) override;
  std::u16string GetActiveSheetCodeName() const override;
  void SetActiveSheetCodeName(std::u16string_view name) override;
  TXlsSheetVisible GetSheetVisible(int32_t sheet) const override;
  TXlsSheetVisible GetActiveSheetVisible() const override;
  void SetActiveSheetVisible(TXlsSheetVisible value) override;
  TSheetType GetSheetTypeOfSheet(int32_t sheet) const override;
  int32_t GetFirstSheetVisible() const override;
  void SetFirstSheetVisible(int32_t sheet) override;
  bool GetSheetSelected(int32_t sheet) const override;
  void SetSheetSelected(int32_t sheet, bool value) override;
  void InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t count) override;
  void ClearSheet() override;
  void DeleteSheet(int32_t count) override;

  // Cell values.
  TCellValue GetCellValue(int32_t row, int32_t col, int32_t& xf) const override;
  TCellValue GetCellValueOnSheet(int32_t sheet, int32_t row, int32_t col, int32_t& xf) const override;
  TCellValue GetCellValueByIndexOnSheet(int32_t sheet, int32_t row, int32_t index, int32_t& xf) const override;
  void SetCellValue(int32_t row, int32_t col, const TCellValue& value, int32_t xf) override;
  void SetCellValueOnSheet(int32_t sheet, int32_t row, int32_t col, const TCellValue& value, int32_t xf) override;
  TCellValue ConvertStringToCellValue(const TRichString& text, int32_t& xf,
                                      const std::vector<std::u16string>& dateFormats) override;
  void SetCellFromString(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                         const std::vector<std::u16string>& dateFormats) override;
  TRichString GetCellString(int32_t row, int32_t col, TUIColor& color) const override;
  void CopyCell(TExcelFile* source, int32_t sourceSheet, int32_t destSheet, int32_t sourceRow, int32_t sourceCol,
                int32_t destRow, int32_t destCol) override;
  TVxlFormat GetFormat(int32_t xf) const override;
  int32_t AddFormat(const TVxlFormat& format) override;
  int32_t GetFormatCount() const override;
  int32_t GetCellFormat(int32_t row, int32_t col) const override;
  std::u16string GetCellEffectiveFormatCode(int32_t sheet, int32_t row, int32_t col) const override;

  // Rows and columns.
  int32_t GetRowCount() const override;
  int32_t GetColCount() const override;
  int32_t GetColCountOfCells() const override;
  int32_t GetColCountInRow(int32_t row) const override;
  int32_t GetColCountInRowOnSheet(int32_t sheet, int32_t row) const override;
  int32_t GetColFromIndex(int32_t row, int32_t index) const override;
  int32_t GetIndexFromCol(int32_t row, int32_t col) const override;
  int32_t GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const override;
  int32_t GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const override;
  int32_t GetRowHeight(int32_t row) const override;
  int32_t GetRowHeightOnSheet(int32_t sheet, int32_t row, bool hiddenAsZero) const override;
  void SetRowHeight(int32_t row, int32_t height) override;
  bool GetRowHidden(int32_t row) const override;
  bool GetRowHiddenOnSheet(int32_t sheet, int32_t row) const override;
  void SetRowHidden(int32_t row, bool hidden) override;
  bool GetAutoRowHeight(int32_t row) const override;
  void SetAutoRowHeight(int32_t row, bool automatic) override;
  int32_t GetColWidth(int32_t col) const override;
  int32_t GetColWidthOrZero(int32_t col, bool hiddenAsZero) const override;
  int32_t GetColWidthOnSheet(int32_t sheet, int32_t col, bool hiddenAsZero) const override;
  void SetColWidth(int32_t col, int32_t width) override;
  bool GetColHidden(int32_t col) const override;
  void SetColHidden(int32_t col, bool hidden) override;
  int32_t GetDefaultRowHeight() const override;
  int32_t GetDefaultColWidth() const override;

  // Recalculation.
  TRecalcMode GetRecalcMode() const override { return recalcMode_; }
  void SetRecalcMode(TRecalcMode mode) override;
  bool GetInvalidateFormulas() const override { return formulasInvalid_; }
  void SetInvalidateFormulas(bool value) override;
  void Recalc(bool forced) override;
  bool IsRecalculating() const override { return recalculating_; }
  bool GetOptions1904Dates() const override;

  // What the formula engine reads.
  TCellList* GetSheetCells(int32_t sheet) const override;
  TExcelFile* GetLinkedFile(std::u16string_view) const override { return nullptr; }
  void AddUnsupportedFormula(int32_t, std::u16string_view) override {}
  bool GetExternSheetInfo(int32_t, int32_t&, std::u16string&, bool&, int32_t&) const override { return false; }
  int32_t FindNamedRange(std::u16string_view, int32_t) const override { return -1; }
  TParsedTokenList* GetNamedRangeTokens(int32_t nameIndex, std::u16string& text, bool& missing,
                                        bool& isFunction) override;
  TParsedTokenList* GetNamedRangeTokensByRef(int32_t externSheet, int32_t nameIndex, bool& missing, bool& isFunction,
                                             int32_t& sheetScope, std::u16string& nameText,
                                             std::u16string& fileName) override;
  void EvaluateNamedRange(int32_t nameIndex, int32_t sheetScope, TCellValue& value, uint8_t options,
                          TCalcState& calcState, TBaseAggregate& aggregate) override;
  bool IsUserDefinedFunction(std::u16string_view, int32_t&) const override { return false; }

  // The container, for the layers above that need more than the interface.
  TWorkbook& Workbook() const { return *workbook_; }

 private:
  TWorkbookGlobals& Globals() const;
  void CheckOpen() const;
  void CheckSheet(int32_t sheet) const;
  TSheet& ActiveSheet() const;
  TSheet& SheetAt(int32_t sheet) const;
  // Loaders: true when the stream held their format and the workbook was loaded into it.
  bool TryOpenXls(TStream& stream, bool tolerant, TWorkbook& target, std::vector<uint8_t>& kept);
  bool TryOpenXlsx(TStream& stream, bool tolerant);
  bool TryOpenPxl(TStream& stream);
  // Tells each sheet's formulas which workbook and sheet they are calculated in.
  void BindSheets();
  void TakeOver(std::unique_ptr<TWorkbook> workbook, std::vector<uint8_t> kept, TFileFormats format);
  TFileFormats ResolveSaveFormat(std::u16string_view fileName, TFileFormats format, bool& isTemplate) const;
  // Writes in the format resolved from the name, with the template flag it implies.
  void WriteResolved(TStream& stream, std::u16string_view fileName, TFileFormats format);
  void WriteWorkbook(TStream& stream, TFileFormats format);
  const TNumberFormatWorkbook& NumberFormatWorkbook() const;
  // The number format code of a cell XF (XF 0 for one outside the list).
  std::u16string NumberFormatCode(int32_t xf) const;
  // xf becomes a format like it whose number format is code (unchanged when it has that code).
  void AdaptNumberFormat(int32_t& xf, const std::u16string& code);
  int32_t RowHeightOn(const TSheet& sheet, int32_t row, bool hiddenAsZero) const;
  int32_t ColWidthOn(const TSheet& sheet, int32_t col, bool hiddenAsZero) const;
  void ClearFormulaResults();

  std::unique_ptr<TWorkbook> workbook_;
  std::vector<uint8_t> keptOle2_;  // the compound file's other streams, written back around a saved .xls
  int32_t activeSheet_ = 0;        // 1-based; 0: no workbook open
  std::u16string fileName_;
  TFileFormats lastFileFormat_ = TFileFormats::Xls;
  TRecalcMode recalcMode_ = TRecalcMode::WhenNeeded;
  bool formulasInvalid_ = false;
  bool storeEmptyStrings_ = false;
  bool recalculating_ = false;
  std::recursive_mutex recalcLock_;
  mutable std::unique_ptr<TNumberFormatWorkbook> numberFormatWorkbook_;  // built on first use per workbook
};

}  // namespace Vexilo
