#include "core/XlsWorkbook.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/cells/CellAddress.h"
#include "Core/streams/MemoryStream.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/colors/UIColor.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/text/FormatSettings.h"
#include "Core/graphics/RowColScaling.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "core/PathText.h"

namespace Tabrovik {

namespace {

// What the engine's pixel scaling asks of a sheet, answered from the workbook object: the default
// font (that of cell format 0) and the width measured for it, kept while the workbook is open. The
// viewer only measures: the setters of sizes and corrections are never reached through it.
class TSheetSizes : public Vexilo::IRowColSize {
 public:
  TSheetSizes(Vexilo::TXlsFile& xls, Vexilo::TCachedFontWidth& cache) : xls_(xls), cache_(cache) {}
  bool IsEmptyRow(int32_t row) const override { return xls_.GetColCountInRow(row) == 0; }
  int32_t GetRowHeightOrZero(int32_t row, bool hiddenIsZero) const override {
    return xls_.GetRowHeightOrZero(row, hiddenIsZero);
  }
  int32_t GetColWidthOrZero(int32_t col, bool hiddenIsZero) const override {
    return xls_.GetColWidthOrZero(col, hiddenIsZero);
  }
  void GetCachedFontWidth(Vexilo::TCachedFontWidth& width) const override { width = cache_; }
  void SetCachedFontWidth(const Vexilo::TCachedFontWidth& width) override { cache_ = width; }
  int32_t GetDefaultColWidth() const override { return xls_.GetDefaultColWidth(); }
  void SetDefaultColWidth(int32_t) override {}
  int32_t GetDefaultRowHeight() const override { return xls_.GetDefaultRowHeight(); }
  void SetDefaultRowHeight(int32_t) override {}
  bool GetShowFormulaText() const override { return false; }
  void SetShowFormulaText(bool) override {}
  void GetDefaultFont(Vexilo::TVxlFont& font) const override { font = xls_.GetFormat(0).Font; }
  double GetColWidthCorrection() const override { return xls_.GetColWidthCorrection(); }
  void SetColWidthCorrection(double) override {}
  double GetRowHeightCorrection() const override { return xls_.GetRowHeightCorrection(); }
  void SetRowHeightCorrection(double) override {}

 private:
  Vexilo::TXlsFile& xls_;
  Vexilo::TCachedFontWidth& cache_;
};

}  // namespace

// The workbook sets the engine up before its first use (the worksheet functions among the rest), so
// that whoever drives it, the window or the wizard's steps alone, computes the same results; the
// program's own set-up at start makes this call do nothing.
static std::unique_ptr<Vexilo::TXlsFile> NewEngineWorkbook() {
  Vexilo::InitializeEngine();
  return std::make_unique<Vexilo::TXlsFile>(false);
}

TXlsWorkbook::TXlsWorkbook() : xls_(NewEngineWorkbook()) {}
TXlsWorkbook::~TXlsWorkbook() = default;

namespace {

// A file the engine could not even start to read, told apart before it is asked: one that cannot be
// opened or read (no permission, a folder) and one without a single byte.
void CheckReadable(const std::u16string& fileName) {
  const std::filesystem::path path = PathFromText(fileName);
  // Not blocking: a pipe chosen by mistake fails to read instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    throw EOpenFileError(EOpenFileError::TReason::Unreadable, Vexilo::FromUtf8(std::strerror(errno)));
  char first = 0;
  const ssize_t count = ::read(fd, &first, 1);
  const int error = errno;
  ::close(fd);
  if (count < 0) throw EOpenFileError(EOpenFileError::TReason::Unreadable, Vexilo::FromUtf8(std::strerror(error)));
  if (count == 0) throw EOpenFileError(EOpenFileError::TReason::Empty, u"The file is empty.");
}

}  // namespace

void TXlsWorkbook::Open(const std::u16string& fileName) {
  CheckReadable(fileName);
  try {
    xls_->Open(fileName);
  } catch (const Vexilo::EVexiloXlsAdapterException& e) {
    // The viewer asks for no password: an encrypted workbook is told as such.
    if (e.ErrorCode() == int32_t(Vexilo::XlsErr::InvalidPassword))
      throw EOpenFileError(EOpenFileError::TReason::PasswordProtected, e.Message());
    if (e.ErrorCode() == int32_t(Vexilo::XlsErr::EncryptionNotSupported))
      throw EOpenFileError(EOpenFileError::TReason::EncryptionNotSupported, e.Message());
    throw;
  }
  fontWidth_.Clear();
  tableFormulasSheet_ = 0;
}

void TXlsWorkbook::Save(const std::u16string& fileName) {
  try {
    xls_->Save(fileName);
  } catch (const Vexilo::EVexiloException&) {
    throw;
  } catch (const std::exception& e) {
    // The platform refused the file (it exists, or the folder does not take it).
    throw ECreateFileError(Vexilo::FromUtf8(e.what()));
  }
}

namespace {

// Where an entry of a save's report says the loss was: its sheet, and the cell, range or object its kind names.
struct TLossPlace {
  std::u16string Sheet;
  std::u16string Object;
};

std::u16string WithRange(const std::u16string& name, const std::u16string& range) {
  if (range.empty()) return name;
  return name.empty() ? range : name + u" (" + range + u")";
}

TLossPlace PlaceOf(const Vexilo::TVexiloErrorInfo& info) {
  using namespace Vexilo;
  if (const auto* p = dynamic_cast<const TObjectsLeftOut*>(&info)) return {p->SheetName, p->Object};
  if (const auto* p = dynamic_cast<const TChartsLeftOut*>(&info)) return {p->SheetName, p->Object};
  if (const auto* p = dynamic_cast<const TXlsTableLeftOut*>(&info)) return {p->SheetName, WithRange(p->Name, p->Range)};
  if (const auto* p = dynamic_cast<const TTableLeftOut*>(&info)) return {p->SheetName, WithRange(p->Table, p->Range)};
  if (const auto* p = dynamic_cast<const TPivotTableLeftOut*>(&info)) return {p->SheetName, p->Name};
  if (const auto* p = dynamic_cast<const TFormulasSavedAsValues*>(&info)) return {p->SheetName, p->FirstCell};
  if (const auto* p = dynamic_cast<const TXlsValidationLeftOut*>(&info)) return {p->SheetName, p->Where};
  if (const auto* p = dynamic_cast<const TXlsFormulaTokensReplaced*>(&info))
    return {p->SheetName, p->Range.empty() ? p->Where : p->Range};
  if (const auto* p = dynamic_cast<const TStringCutOnSave*>(&info)) return {p->SheetName, p->Cell};
  if (const auto* p = dynamic_cast<const TFilterCriteriaLeftOut*>(&info))
    return {p->SheetName, p->Column >= 0 ? ColumnLetters(p->Column + 1) : std::u16string()};
  if (const auto* p = dynamic_cast<const TConditionalFormatsOfSheet*>(&info)) return {p->SheetName, p->Range};
  if (const auto* p = dynamic_cast<const TExternalValuesLeftOut*>(&info)) return {p->SheetName, p->FileName};
  if (const auto* p = dynamic_cast<const TFileValueMended*>(&info)) return {p->SheetName, p->Where};
  if (const auto* p = dynamic_cast<const TSheetLeftOut*>(&info)) return {p->SheetName, {}};
  if (const auto* p = dynamic_cast<const TSheetShownOnSave*>(&info)) return {p->SheetName, {}};
  if (const auto* p = dynamic_cast<const TXlsSheetNotLoaded*>(&info)) return {p->SheetName, {}};
  if (const auto* p = dynamic_cast<const TXlsxMissingPartError*>(&info)) return {{}, p->PartName};
  return {};
}

// One entry as the viewer tells it: its sheet and object first, then the engine's message.
std::u16string LossLine(const Vexilo::TVexiloErrorInfo& info) {
  const TLossPlace place = PlaceOf(info);
  std::u16string line;
  if (!place.Sheet.empty()) line = u"Leht \"" + place.Sheet + u"\"";
  if (!place.Object.empty()) line += (line.empty() ? u"" : u", ") + place.Object;
  return line.empty() ? info.ErrorMessage() : line + u": " + info.ErrorMessage();
}

}  // namespace

std::vector<std::u16string> TXlsWorkbook::LastSaveLosses() {
  std::vector<std::u16string> losses;
  for (const auto& loss : xls_->LastSaveLosses()) losses.push_back(LossLine(*loss));
  return losses;
}

std::vector<std::u16string> TXlsWorkbook::LossesOfSaveWith(const std::u16string& fileName, const TCellTexts& texts) {
  // The texts are set, the workbook is written into memory as the file would be, and the cells get back what they
  // held, last set first back (a header's column is renamed back the same way). The save calculated the formulas with
  // the texts: they are calculated again with the cells as they are.
  struct TKeptCell {
    int32_t row, col, xf;
    Vexilo::TCellValue value;
  };
  std::vector<TKeptCell> kept;
  const auto restore = [&] {
    for (auto cell = kept.rbegin(); cell != kept.rend(); ++cell) xls_->SetCellValue(cell->row, cell->col, cell->value, cell->xf);
    tableFormulasSheet_ = 0;
  };
  try {
    for (const auto& [cell, text] : texts) {
      int32_t xf = -1;
      Vexilo::TCellValue value = xls_->GetCellValue(cell.first, cell.second, xf);
      kept.push_back({cell.first, cell.second, xf, std::move(value)});
      xls_->SetCellValueKeepFormat(cell.first, cell.second, Vexilo::TCellValue::CreateString(text));
    }
    Vexilo::TMemoryStream copy;
    xls_->SaveStreamAsFile(copy, fileName);
  } catch (...) {
    restore();
    throw;
  }
  std::vector<std::u16string> losses = LastSaveLosses();
  restore();
  xls_->Recalc(false);
  return losses;
}

int32_t TXlsWorkbook::GetSheetCount() { return xls_->GetSheetCount(); }
std::u16string TXlsWorkbook::GetSheetName(int32_t sheet) { return xls_->GetSheetName(sheet); }
int32_t TXlsWorkbook::GetActiveSheet() { return xls_->GetActiveSheet(); }
void TXlsWorkbook::SetActiveSheet(int32_t sheet) { xls_->SetActiveSheet(sheet); }
int32_t TXlsWorkbook::GetRowCount() { return xls_->GetRowCount(); }
int32_t TXlsWorkbook::GetColCount() { return xls_->GetColCount(); }
int32_t TXlsWorkbook::GetColCountInRow(int32_t row) { return xls_->GetColCountInRow(row); }
int32_t TXlsWorkbook::GetColFromIndex(int32_t row, int32_t index) { return xls_->GetColFromIndex(row, index); }

TCellDisplay TXlsWorkbook::GetCellDisplay(int32_t row, int32_t col) {
  TCellDisplay display;
  Vexilo::TUIColor color = Vexilo::TUIColor::Empty();
  Vexilo::TXlsFile::TCellShown shown;
  display.Text = xls_->GetCellString(row, col, color, display.FillAt, shown).Value;
  // A formula shows its result.
  const bool number = shown.Kind == Vexilo::TCellValueKind::Number;
  if ((number || shown.Kind == Vexilo::TCellValueKind::DateTime) && std::isfinite(shown.Number)) {
    display.Number = shown.Number;
    // A date-time value shows as a date also under the general format.
    const bool general = number && shown.GeneralFormat;
    display.Kind = general ? TCellTextKind::GeneralNumber : TCellTextKind::FormattedNumber;
    display.DecimalSeparator = Vexilo::CurrentFormatSettings().Settings().DecimalSeparator;
  }
  return display;
}

bool TXlsWorkbook::CanSetCellValue(int32_t row, int32_t col) {
  // A data table evaluates the formulas of its edge for every input: a text over one of them would
  // turn the whole table into that text. They stay, as the table's own cells do.
  return xls_->CanSetCellAlone(row, col) && DataTableFormulaCells().count({row, col}) == 0;
}

const std::set<std::pair<int32_t, int32_t>>& TXlsWorkbook::DataTableFormulaCells() {
  const int32_t sheet = xls_->GetActiveSheet();
  if (sheet == tableFormulasSheet_) return tableFormulas_;
  tableFormulas_.clear();
  tableFormulasSheet_ = sheet;
  for (const Vexilo::TCellAddress& first : xls_->GetDataTableCells()) {
    Vexilo::TXlsCellRange table;
    Vexilo::TOneCellRef rowInput, colInput;
    if (!xls_->GetDataTable(sheet, first.Row, first.Col, table, rowInput, colInput)) continue;
    const bool twoInputs = !rowInput.IsEmpty() && !colInput.IsEmpty();
    const bool bothDeleted = rowInput.IsEmpty() && colInput.IsEmpty();  // the orientation is not known: both edges
    if (twoInputs) {
      tableFormulas_.insert({table.Top - 1, table.Left - 1});  // one formula, in the corner
      continue;
    }
    // Inputs down a column: the formulas stand in the row above the table; inputs along a row: in the
    // column left of it.
    if (!colInput.IsEmpty() || bothDeleted)
      for (int32_t col = table.Left; col <= table.Right; ++col) tableFormulas_.insert({table.Top - 1, col});
    if (!rowInput.IsEmpty() || bothDeleted)
      for (int32_t row = table.Top; row <= table.Bottom; ++row) tableFormulas_.insert({row, table.Left - 1});
  }
  return tableFormulas_;
}

std::u16string TXlsWorkbook::GetCellValueText(int32_t row, int32_t col) {
  return xls_->GetCellValueOnly(row, col).ToString().Value;
}

void TXlsWorkbook::SetCellValueKeepFormat(int32_t row, int32_t col, const std::u16string& text) {
  xls_->SetCellValueKeepFormat(row, col, Vexilo::TCellValue::CreateString(text));
  tableFormulasSheet_ = 0;
}

std::u16string TXlsWorkbook::TextHeldAfterSetting(int32_t row, int32_t col, const std::u16string& text) {
  return xls_->TextHeldAfterSetting(row, col, text);
}

int32_t TXlsWorkbook::GetRowHeight(int32_t row) { return xls_->GetRowHeight(row); }
int32_t TXlsWorkbook::GetColWidth(int32_t col) { return xls_->GetColWidth(col); }
bool TXlsWorkbook::GetRowHidden(int32_t row) { return xls_->GetRowHidden(row); }
bool TXlsWorkbook::GetColHidden(int32_t col) { return xls_->GetColHidden(col); }

int32_t TXlsWorkbook::GetCellMergedListCount() { return xls_->GetCellMergedListCount(); }

TCellBlock TXlsWorkbook::GetMergedRangeByIndex(int32_t index) {
  const Vexilo::TXlsCellRange range = xls_->GetMergedRangeByIndex(index);
  if (range.IsNull()) return {};
  return {range.Top, range.Left, range.Bottom, range.Right};
}

double TXlsWorkbook::GetRowHeightCorrection() { return xls_->GetRowHeightCorrection(); }

bool TXlsWorkbook::GetShowFormulaText() { return xls_->GetShowFormulaText(); }

double TXlsWorkbook::GetDefaultFontCharWidth() {
  TSheetSizes sizes(*xls_, fontWidth_);
  return Vexilo::DefaultFontCharWidth(sizes);
}

}  // namespace Tabrovik
