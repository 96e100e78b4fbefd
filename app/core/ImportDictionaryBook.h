#pragma once
// The wizard's dictionary workbook over the engine's older reading component, which opens the file
// through the adapter it is given.

#include <memory>

#include "XlsAdapter/legacy/VexiloImport.h"
#include "core/DictionaryBook.h"

namespace Tabrovik {

class TImportDictionaryBook : public IDictionaryBook {
 public:
  explicit TImportDictionaryBook(std::unique_ptr<Vexilo::UExcelAdapter::TExcelAdapter> adapter);

  void OpenFile(const std::u16string& fileName) override;
  int32_t SheetCount() override;
  int32_t ActiveSheet() override;
  void SetActiveSheet(int32_t sheet) override;
  std::u16string ActiveSheetName() override;
  int32_t MaxRow() override;
  int32_t MaxCol() override;
  std::u16string CellText(int32_t row, int32_t col) override;
  void SetCellText(int32_t row, int32_t col, const std::u16string& text) override;

  Vexilo::TVexiloImport& Import() { return import_; }

 private:
  std::unique_ptr<Vexilo::UExcelAdapter::TExcelAdapter> adapter_;
  Vexilo::TVexiloImport import_;  // declared last: closed and unlinked before the adapter goes
};

}  // namespace Tabrovik
