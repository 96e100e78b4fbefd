#include "XlsAdapter/legacy/VexiloImport.h"

#include <algorithm>

#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace UExcelAdapter {

TExcelAdapter::~TExcelAdapter() {
  for (TVexiloImport* component : linked_) component->adapter_ = nullptr;
}

}  // namespace UExcelAdapter

TVexiloImport::~TVexiloImport() {
  CloseFile();
  SetAdapter(nullptr);
}

void TVexiloImport::SetAdapter(UExcelAdapter::TExcelAdapter* adapter) {
  if (adapter_ == adapter) return;
  if (adapter_) std::erase(adapter_->linked_, this);
  adapter_ = adapter;
  if (adapter_) adapter_->linked_.push_back(this);
}

UExcelAdapter::TExcelAdapter& TVexiloImport::CheckAdapter() {
  if (!adapter_) throw EPlatformError(u"There is no Adapter linked to the report");
  return *adapter_;
}

UExcelAdapter::TExcelFile& TVexiloImport::Open() {
  if (!workbook_) throw EPlatformError(u"There is no open file");
  return *workbook_;
}

void TVexiloImport::CheckActiveSheet() {
  const int32_t active = workbook_->GetActiveSheet();
  workbook_->SelectSheet(workbook_->SheetCount() < active ? 1 : active);
}

template <class TLoad>
void TVexiloImport::OpenWith(TLoad load) {
  UExcelAdapter::TExcelAdapter& adapter = CheckAdapter();
  CloseFile();
  workbook_ = adapter.GetWorkbook();
  try {
    workbook_->Connect();
    load(*workbook_);
  } catch (...) {
    CloseFile();
    throw;
  }
}

void TVexiloImport::OpenFile(const std::u16string& fileName) {
  OpenWith([&](UExcelAdapter::TExcelFile& book) {
    book.OpenFileAndSearch(fileName);
    activeFileName_ = fileName;
    CheckActiveSheet();
  });
}

void TVexiloImport::LoadFromStream(TStream& dataStream) {
  OpenWith([&](UExcelAdapter::TExcelFile& book) { book.LoadFromStream(dataStream); });
}

void TVexiloImport::NewFile(int32_t sheetCount) {
  OpenWith([&](UExcelAdapter::TExcelFile& book) {
    book.NewFile(sheetCount);
    CheckActiveSheet();
  });
}

void TVexiloImport::CloseFile() {
  activeFileName_.clear();
  if (!workbook_) return;
  // Closing never fails: what the workbook raises while letting go of its file is of no use here.
  try {
    workbook_->CloseFile();
  } catch (...) {
  }
  try {
    workbook_->Disconnect();
  } catch (...) {
  }
  workbook_.reset();
}

void TVexiloImport::Save(const std::u16string& fileName) {
  Open().Save(true, fileName, nullptr, nullptr, nullptr);
  activeFileName_ = fileName;
}

void TVexiloImport::SaveToStream(TStream& dataStream) { Open().Save(true, u"", nullptr, nullptr, &dataStream); }

int32_t TVexiloImport::SheetCount() { return Open().SheetCount(); }
int32_t TVexiloImport::ActiveSheet() { return Open().GetActiveSheet(); }

void TVexiloImport::SetActiveSheet(int32_t sheet) {
  UExcelAdapter::TExcelFile& book = Open();
  book.SetActiveSheet(sheet);
  book.SelectSheet(sheet);
}

std::u16string TVexiloImport::ActiveSheetName() { return Open().GetActiveSheetName(); }
int32_t TVexiloImport::MaxRow() { return Open().MaxRow(); }
int32_t TVexiloImport::MaxCol() { return Open().MaxCol(); }
TVariant TVexiloImport::CellValue(int32_t row, int32_t col) { return Open().GetCellValue(row, col); }
void TVexiloImport::SetCellValue(int32_t row, int32_t col, const TVariant& value) {
  Open().SetCellValue(row, col, value);
}
int32_t TVexiloImport::ColumnWidth(int32_t col) { return Open().GetColumnWidth(col); }
int32_t TVexiloImport::RowHeight(int32_t row) { return Open().GetRowHeight(row); }
bool TVexiloImport::RowHidden(int32_t row) { return Open().GetRowHidden(row); }
bool TVexiloImport::ColumnHidden(int32_t col) { return Open().GetColumnHidden(col); }
int32_t TVexiloImport::FontListCount() { return Open().FontListCount(); }

}  // namespace Vexilo
