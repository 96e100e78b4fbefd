#pragma once
// The older reading component: it reads no file itself but asks its adapter for a workbook object,
// opens the file through it and forwards every query to it. While no file is open every accessor
// raises "There is no open file".

#include <cstdint>
#include <memory>
#include <string>

#include "Core/cells/Variant.h"
#include "XlsAdapter/legacy/ExcelAdapter.h"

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
  int32_t FontListCount();
  // The palette always has 56 entries, open file or not.
  int32_t ColorPaletteCount() const { return 56; }

 private:
  friend class UExcelAdapter::TExcelAdapter;
  UExcelAdapter::TExcelAdapter& CheckAdapter();
  UExcelAdapter::TExcelFile& Open();
  // Selects the stored active sheet, or sheet 1 when the file names one beyond its sheets.
  void CheckActiveSheet();
  template <class TLoad>
  void OpenWith(TLoad load);

  UExcelAdapter::TExcelAdapter* adapter_ = nullptr;
  std::unique_ptr<UExcelAdapter::TExcelFile> workbook_;
  std::u16string activeFileName_;
};

}  // namespace Vexilo
