#pragma once
// The viewer's workbook over the engine's workbook object TXlsFile.

#include <memory>
#include <set>
#include <utility>

#include "core/Workbook.h"

#include "Core/graphics/RowColSize.h"

namespace Vexilo {
class TXlsFile;
}

namespace Tabrovik {

class TXlsWorkbook : public IWorkbook {
 public:
  TXlsWorkbook();
  ~TXlsWorkbook() override;

  void Open(const std::u16string& fileName) override;
  void Save(const std::u16string& fileName) override;
  std::vector<std::u16string> LastSaveLosses() override;
  std::vector<std::u16string> LossesOfSaveWith(const std::u16string& fileName, const TCellTexts& texts) override;
  int32_t GetSheetCount() override;
  std::u16string GetSheetName(int32_t sheet) override;
  int32_t GetActiveSheet() override;
  void SetActiveSheet(int32_t sheet) override;
  int32_t GetRowCount() override;
  int32_t GetColCount() override;
  int32_t GetColCountInRow(int32_t row) override;
  int32_t GetColFromIndex(int32_t row, int32_t index) override;
  TCellDisplay GetCellDisplay(int32_t row, int32_t col) override;
  std::u16string GetCellValueText(int32_t row, int32_t col) override;
  void SetCellValueKeepFormat(int32_t row, int32_t col, const std::u16string& text) override;
  std::u16string TextHeldAfterSetting(int32_t row, int32_t col, const std::u16string& text) override;
  bool CanSetCellValue(int32_t row, int32_t col) override;
  int32_t GetRowHeight(int32_t row) override;
  bool GetRowHidden(int32_t row) override;
  bool GetColHidden(int32_t col) override;
  int32_t GetCellMergedListCount() override;
  TCellBlock GetMergedRangeByIndex(int32_t index) override;
  int32_t GetColWidth(int32_t col) override;
  double GetRowHeightCorrection() override;
  bool GetShowFormulaText() override;
  double GetDefaultFontCharWidth() override;

  Vexilo::TXlsFile& Engine() { return *xls_; }

 private:
  // The formula cells of the active sheet's data tables, found once for the sheet until it or the
  // workbook changes.
  const std::set<std::pair<int32_t, int32_t>>& DataTableFormulaCells();

  // The viewer never overwrites a file: it removes the old copy itself first.
  std::unique_ptr<Vexilo::TXlsFile> xls_;
  Vexilo::TCachedFontWidth fontWidth_;
  int32_t tableFormulasSheet_ = 0;  // the sheet tableFormulas_ were found for; 0 for none
  std::set<std::pair<int32_t, int32_t>> tableFormulas_;  // of the open workbook's default font, measured once
};

}  // namespace Tabrovik
