/*
 * Serves the older workbook interface from an engine workbook, mostly by passing each call on
 * after changing its column numbers, records or enumerations. Opening takes the bytes from the
 * adapter's template store if there is one and from disk otherwise, and the engine then detects
 * the format. Saving runs once for each format chosen on the adapter and picks a stream or a file
 * for each. The workbook object asks its adapter again at every open and save, so the adapter has
 * to outlive it.
 */
#include "XlsAdapter/legacy/XLSXAdapter.h"

#include <algorithm>
#include <bit>
#include <fstream>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/colors/UIColor.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/legacy/RowComments.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

using UVxlMessages::TXlsCellValue;
using TOlderSheetVisible = UVxlMessages::TXlsSheetVisible;

namespace {

// The sheet has 1048576 rows and 16384 columns. The checks below take 1-based numbers, so they
// compare against these limits plus 1.
constexpr int32_t kMaxRowIndex = 1048575;  // 0-based
constexpr int32_t kMaxColumnIndex = 16383;

}  // namespace

// ---- the template store and the adapter ----

TXlsBaseTemplateStore::~TXlsBaseTemplateStore() {
  // The pointers are cleared directly: going through SetTemplateStore would erase from users_
  // while this loop walks it.
  for (TXLSXAdapter* adapter : users_) adapter->templateStore_ = nullptr;
}

// Leaves the store's list, which would otherwise keep a pointer to a destroyed adapter.
TXLSXAdapter::~TXLSXAdapter() { SetTemplateStore(nullptr); }

void TXLSXAdapter::SetTemplateStore(TXlsBaseTemplateStore* store) {
  // Setting the same store again must not add a second entry to users_. The early return also
  // covers null on an adapter that has no store.
  if (templateStore_ == store) return;
  // The old store is left before the pointer changes, since it is reached through that pointer.
  if (templateStore_) std::erase(templateStore_->users_, this);
  templateStore_ = store;
  if (templateStore_) templateStore_->users_.push_back(this);
}

std::unique_ptr<UExcelAdapter::TExcelFile> TXLSXAdapter::GetWorkbook() {
  // The overwrite permission is handed over here, so changing it on the adapter later does not
  // reach a workbook already made.
  return std::make_unique<TXLSXFile>(this, allowOverwritingFiles_);
}

// ---- the workbook object ----

TXLSXFile::TXLSXFile(TXLSXAdapter* adapter, bool allowOverwritingFiles)
    : adapter_(adapter), workbook_(std::make_unique<TXlsFile>(allowOverwritingFiles)) {}

// Defined here, where the engine types are complete, because the header only names them and
// unique_ptr needs the full type to delete its object.
TXLSXFile::~TXLSXFile() = default;

void TXLSXFile::OpenFileAndOrSearch(const std::u16string& fileName, bool search) {
  std::unique_ptr<TStream> stream;
  // A store takes precedence over the disk and receives the name unchanged, so the search flag and
  // the base path play no part with it.
  if (adapter_ && adapter_->TemplateStore()) {
    const std::vector<uint8_t> bytes = adapter_->TemplateStore()->GetFileBytes(fileName);
    auto memory = std::make_unique<TMemoryStream>();
    // An empty result writes nothing and leaves an empty stream, which is still handed to the
    // engine to accept or refuse.
    if (!bytes.empty()) WriteStreamBuffer(*memory, bytes.data(), int64_t(bytes.size()));
    // Writing leaves the position at the end; without going back to 0 the engine would find
    // nothing to read.
    memory->SetPosition(0);
    stream = std::move(memory);
  } else {
    // The search needs the adapter's base path, so without an adapter the name is used as given.
    const std::u16string path =
        search && adapter_ ? UVxlMessages::SearchFileForOpen(adapter_->BasePathToOpen(), fileName) : fileName;
    stream = UVxlMessages::ReadWholeFile(path);
  }
  workbook_->OpenStream(*stream, TFileFormats::Automatic);
}

void TXLSXFile::NewFile(int32_t sheetCount) { workbook_->NewFile(sheetCount, 0); }
void TXLSXFile::LoadFromStream(TStream& stream) { workbook_->OpenStream(stream, TFileFormats::Automatic); }

void TXLSXFile::Save(bool /*autoClose*/, const std::u16string& fileName,
                     const UExcelAdapter::TOnGetFileNameEvent& onGetFileName,
                     const UExcelAdapter::TOnGetOutStreamEvent& onGetOutStream, TStream* dataStream) {
  std::vector<TExcelXSaveFormat> formats;
  for (int32_t ordinal = 0; ordinal < kExcelXSaveFormatCount; ++ordinal) {
    const auto format = TExcelXSaveFormat(ordinal);
    // Formats come out in ordinal order: a set of 34, bits 1 and 5, saves XLS first and then XLSX.
    // An empty set writes nothing. Without an adapter XLS is the single format.
    if (adapter_ ? adapter_->HasSaveFormat(format) : format == TExcelXSaveFormat::snxXLS) formats.push_back(format);
  }
  // One stream cannot hold two workbooks: writing each format into it in turn would leave bytes
  // that no reader opens. Refused before anything is written.
  if (dataStream && formats.size() > 1)
    throw EPlatformError(u"Only one save format can be written to a stream; " +
                         IntToString(int32_t(formats.size())) + u" are selected");
  for (TExcelXSaveFormat format : formats) {
    // Both targets start afresh for each format, so a name or stream that a handler supplies for
    // one format does not carry over to the next.
    std::u16string target = fileName;
    TStream* stream = dataStream;
    // When this handler leaves the stream null, the format goes to the file named fileName;
    // onGetFileName is not asked as well.
    if (!stream && onGetOutStream)
      onGetOutStream(*this, int32_t(format), stream);
    else if (!stream && onGetFileName)
      onGetFileName(*this, int32_t(format), target);
    SaveFormat(format, target, stream);
  }
}

void TXLSXFile::SaveFormat(TExcelXSaveFormat format, const std::u16string& fileName, TStream* stream) {
  switch (format) {
    case TExcelXSaveFormat::snxAuto:
      // A stream has no file name to choose a format by, so automatic means XLSX here. A file
      // leaves the choice to the engine.
      if (stream) return workbook_->SaveStream(*stream, TFileFormats::Xlsx);
      return workbook_->SaveFile(fileName, TFileFormats::Automatic);
    case TExcelXSaveFormat::snxXLS:
      if (stream) return workbook_->SaveStream(*stream, TFileFormats::Xls);
      return workbook_->SaveFile(fileName, TFileFormats::Xls);
    case TExcelXSaveFormat::snxXLSX:
      if (stream) return workbook_->SaveStream(*stream, TFileFormats::Xlsx);
      return workbook_->SaveFile(fileName, TFileFormats::Xlsx);
    case TExcelXSaveFormat::snxCSVComma: return SaveText(u',', fileName, stream);
    case TExcelXSaveFormat::snxCSVSemiColon: return SaveText(u';', fileName, stream);
    case TExcelXSaveFormat::snxTabDelimited: return SaveText(u'\t', fileName, stream);
  }
  // Reached by a value outside the enumeration, such as a number cast to it.
  throw EPlatformError(u"Internal Error");
}

void TXLSXFile::SaveText(char16_t delimiter, const std::u16string& fileName, TStream* stream) {
  if (stream) return workbook_->SaveStreamAs(*stream, TFileFormats::Text, delimiter);
  workbook_->SaveFileAs(fileName, TFileFormats::Text, delimiter);
}

// ---- sheets ----

int32_t TXLSXFile::GetActiveSheet() { return workbook_->GetActiveSheet(); }
void TXLSXFile::SetActiveSheet(int32_t sheet) { workbook_->SetActiveSheet(sheet); }
void TXLSXFile::SelectSheet(int32_t sheetNo) { workbook_->SetActiveSheet(sheetNo); }
int32_t TXLSXFile::SheetCount() { return workbook_->GetSheetCount(); }
std::u16string TXLSXFile::GetActiveSheetName() { return workbook_->GetActiveSheetName(); }
void TXLSXFile::SetActiveSheetName(const std::u16string& name) { workbook_->SetActiveSheetName(name); }
std::u16string TXLSXFile::GetActiveSheetCodeName() { return workbook_->GetActiveSheetCodeName(); }
void TXLSXFile::SetActiveSheetCodeName(const std::u16string&) {}

TOlderSheetVisible TXLSXFile::GetActiveSheetVisible() {
  // The numbers are the engine's. A value other than 0 or 1 is reported as visible.
  switch (int32_t(workbook_->GetActiveSheetVisible())) {
    case 0: return TOlderSheetVisible::sv_Hidden;
    case 1: return TOlderSheetVisible::sv_VeryHidden;
    default: return TOlderSheetVisible::sv_Visible;
  }
}

void TXLSXFile::SetActiveSheetVisible(TOlderSheetVisible value) {
  // The ordinals cannot be cast across: visible is 0 in the older enumeration and 2 in the
  // engine's, so a plain cast would hide the sheet.
  const int32_t engine = value == TOlderSheetVisible::sv_Hidden ? 0 : value == TOlderSheetVisible::sv_VeryHidden ? 1 : 2;
  workbook_->SetActiveSheetVisible(Vexilo::TXlsSheetVisible(engine));
}

void TXLSXFile::InsertAndCopySheets(int32_t copyFrom, int32_t insertBefore, int32_t sheetCount) {
  if (sheetCount == 0) return;
  // A negative source sheet is passed on as 0.
  workbook_->InsertAndCopySheets(std::max(copyFrom, 0), insertBefore, sheetCount);
}

void TXLSXFile::ClearSheet() { workbook_->ClearSheet(); }
void TXLSXFile::DeleteSheet(int32_t sheetCount) { workbook_->DeleteSheet(sheetCount); }

bool TXLSXFile::IsWorksheet(int32_t index) {
  return workbook_->GetSheetTypeOfSheet(index) == TSheetType::Worksheet;
}

// ---- cells ----

TVariant TXLSXFile::GetCellValue(int32_t row, int32_t col) { return GetCellData(row, ColumnOffset(col)); }
// The column becomes an offset and then a column again, so the bounds cancel out: with
// firstColumn_ 2, column 5 gives offset 2, and 2 + 2 + 1 is 5.
void TXLSXFile::SetCellValue(int32_t row, int32_t col, const TVariant& value) {
  AssignCellData(row, ColumnOffset(col), value);
}
TXlsCellValue TXLSXFile::GetCellValueX(int32_t row, int32_t col) { return GetCellDataX(row, ColumnOffset(col)); }
void TXLSXFile::SetCellValueX(int32_t row, int32_t col, const TXlsCellValue& value) {
  AssignCellDataX(row, ColumnOffset(col), value);
}

TVariant TXLSXFile::GetCellData(int32_t row, int32_t colOffset) {
  return workbook_->GetCellValueOnly(row, AbsoluteColumn(colOffset)).ToVariant();
}

TXlsCellValue TXLSXFile::GetCellDataX(int32_t row, int32_t colOffset) {
  const int32_t col = AbsoluteColumn(colOffset);
  const TCellValue value = workbook_->GetCellValueOnly(row, col);
  // The format index and the formula flag come from the same cell as the value, so that the record
  // describes it completely.
  return {value.ToVariant(), workbook_->GetCellFormat(row, col), value.IsFormula()};
}

void TXLSXFile::AssignCellData(int32_t row, int32_t colOffset, const TVariant& value) {
  // The cell keeps its format; the variant carries a value alone.
  workbook_->SetCellValueKeepFormat(row, AbsoluteColumn(colOffset), TCellValue::FromVariant(value));
}

void TXLSXFile::AssignCellDataX(int32_t row, int32_t colOffset, const TXlsCellValue& value) {
  // Here the format is replaced along with the value, by whatever XF holds. A record left at its
  // default passes -1.
  workbook_->SetCellValue(row, AbsoluteColumn(colOffset), TCellValue::FromVariant(value.Value), value.XF);
}

std::u16string TXLSXFile::GetCellFormula(int32_t row, int32_t col) {
  const TCellValue value = workbook_->GetCellValueOnly(row, col);
  // A cell holding a plain value gives an empty text, so the caller can tell a formula by a
  // non-empty result.
  return value.IsFormula() ? value.AsFormula().Text : std::u16string();
}

void TXLSXFile::SetCellFormula(int32_t row, int32_t col, const std::u16string& formula) {
  workbook_->SetCellValueKeepFormat(row, col, TCellValue::CreateFormula(TFormula::CreateFromText(formula)));
}

void TXLSXFile::SetCellFormulaX(int32_t row, int32_t col, const std::u16string& formula, const TVariant&) {
  // The result handed in with the formula is ignored; the text alone defines the cell.
  SetCellFormula(row, col, formula);
}

void TXLSXFile::SetCellString(int32_t row, int32_t col, const std::u16string& text, const std::u16string& dateFormat,
                              const std::u16string& timeFormat) {
  // The text may be typed as a date, a time or both, so three patterns are passed: "dd/mm/yyyy"
  // and "hh:mm" also give "dd/mm/yyyy hh:mm".
  workbook_->SetCellFromText(row, col, text, {dateFormat, timeFormat, dateFormat + u" " + timeFormat});
}

// Marked rows: the walk goes up from the last row so that deleting one leaves the rows still to
// visit where they were. A row that fails is not passed over: its error ends the walk, so that a
// caller never takes a half-done job for a finished one.
void TXLSXFile::ForEachMarkedRow(const std::u16string& mark, const std::function<void(int32_t row)>& action) {
  // The row count is taken once, before the walk, so rows removed by the action do not change
  // where it began.
  for (int32_t row = MaxRow(); row >= 1; --row) {
    const TCellValue value = workbook_->GetCellValueOnly(row, 1);
    // The whole text must equal the mark, with the same case. A number that looks like the mark
    // does not match, because the cell has to hold a string.
    if (value.Kind == TCellValueKind::StringValue && value.Text.ToString() == mark) action(row);
  }
}

void TXLSXFile::DeleteMarkedRows(const std::u16string& mark) {
  ForEachMarkedRow(mark, [this](int32_t row) {
    // The range covers one cell, but the mode moves whole rows, so the entire marked row goes and
    // the rows below close up.
    workbook_->DeleteRange(TXlsCellRange::Create(row, 1, row, 1), TVxlInsertMode::WholeRowsDown);
  });
}

void TXLSXFile::MakePageBreaks(const std::u16string& mark) {
  ForEachMarkedRow(mark, [this](int32_t row) {
    // The mark is cleared so that it does not show in the result; the cell's format stays.
    workbook_->SetCellValueKeepFormat(row, 1, TCellValue());
    // A mark in row 5 puts the break at 4. Row 1 would give 0, which is no row, so it loses its
    // mark and gets no break.
    if (row > 1) workbook_->InsertHPageBreakEx(row - 1, false);
  });
}

int32_t TXLSXFile::MaxRow() { return workbook_->GetRowCount(); }
int32_t TXLSXFile::MaxCol() { return workbook_->GetColCount(); }
int32_t TXLSXFile::ColByIndex(int32_t row, int32_t colIndex) { return workbook_->GetColFromIndex(row, colIndex); }
int32_t TXLSXFile::ColIndexCount(int32_t row) { return workbook_->GetColCountInRow(row); }
int32_t TXLSXFile::ColIndex(int32_t row, int32_t col) { return workbook_->GetIndexFromCol(row, col); }
int32_t TXLSXFile::GetCellFormat(int32_t row, int32_t col) { return workbook_->GetCellFormat(row, col); }

// ---- rows and columns ----

int32_t TXLSXFile::GetColumnWidth(int32_t col) {
  // A column outside the sheet gets the default width and does not reach the engine: 16384 is
  // still looked up, 0 and 16385 are not.
  if (col < 1 || col > kMaxColumnIndex + 1) return workbook_->GetDefaultColWidth();
  return workbook_->GetColWidth(col);
}

int32_t TXLSXFile::GetColumnWidthHiddenIsZero(int32_t col) {
  if (col < 1 || col > kMaxColumnIndex + 1) return workbook_->GetDefaultColWidth();
  return workbook_->GetColWidthOrZero(col, true);
}

int32_t TXLSXFile::GetRowHeight(int32_t row) {
  if (row < 1 || row > kMaxRowIndex + 1) return workbook_->GetDefaultRowHeight();
  return workbook_->GetRowHeight(row);
}

int32_t TXLSXFile::GetRowHeightHiddenIsZero(int32_t row) {
  if (row < 1 || row > kMaxRowIndex + 1) return workbook_->GetDefaultRowHeight();
  return workbook_->GetRowHeightOrZero(row, true);
}

void TXLSXFile::SetColumnWidth(int32_t col, int32_t width) { workbook_->SetColWidth(col, width); }
void TXLSXFile::SetRowHeight(int32_t row, int32_t height) { workbook_->SetRowHeight(row, height); }

bool TXLSXFile::GetRowHidden(int32_t row) {
  // The range is tested first, so a row outside the sheet reads as not hidden and the engine is
  // not asked.
  return row >= 1 && row <= kMaxRowIndex + 1 && workbook_->GetRowHidden(row);
}

bool TXLSXFile::GetColumnHidden(int32_t col) {
  return col >= 1 && col <= kMaxColumnIndex + 1 && workbook_->GetColHidden(col);
}

void TXLSXFile::SetRowHidden(int32_t row, bool hidden) {
  // A row outside the sheet is passed over without an error, in step with GetRowHidden, which
  // answers false for it.
  if (row >= 1 && row <= kMaxRowIndex + 1) workbook_->SetRowHidden(row, hidden);
}

void TXLSXFile::SetColumnHidden(int32_t col, bool hidden) {
  if (col >= 1 && col <= kMaxColumnIndex + 1) workbook_->SetColHidden(col, hidden);
}

int32_t TXLSXFile::GetDefaultColWidth() { return workbook_->GetDefaultColWidth(); }
int32_t TXLSXFile::GetDefaultRowHeight() { return workbook_->GetDefaultRowHeight(); }
bool TXLSXFile::GetAutoRowHeight(int32_t row) { return workbook_->GetAutoRowHeight(row); }
void TXLSXFile::SetAutoRowHeight(int32_t row, bool automatic) { workbook_->SetAutoRowHeight(row, automatic); }

// ---- workbook options ----

bool TXLSXFile::GetInvalidateFormulas() { return workbook_->GetInvalidateFormulas(); }
void TXLSXFile::SetInvalidateFormulas(bool value) { workbook_->SetInvalidateFormulas(value); }
bool TXLSXFile::GetIsXltTemplate() { return workbook_->GetIsXltTemplate(); }
void TXLSXFile::SetIsXltTemplate(bool value) { workbook_->SetIsXltTemplate(value); }
bool TXLSXFile::GetOptions1904Dates() { return workbook_->GetOptions1904Dates(); }

// ---- formats ----

int32_t TXLSXFile::FontListCount() {
  // Font indexes skip 4, so 0 .. the count reach every font.
  return workbook_->Workbook().Globals().Fonts.Count() + 1;
}

int32_t TXLSXFile::FormatListCount() { return workbook_->GetFormatCount(); }

std::u16string TXLSXFile::FormatValue1904(const TVariant& cellValue, const std::u16string& format, int32_t& color) {
  TNumberFormatWorkbook book;
  // The date system comes from the open workbook, not from the method's name: serial 0 is read as
  // a 1904 date only when the workbook uses that system.
  book.Dates1904 = workbook_->GetOptions1904Dates();
  TUIColor resulting = TUIColor::FromInteger(color);
  TRichString text;
  bool hasTime = false;
  bool hasDate = false;
  TVxlNumberFormat::FormatValueEx(TCellValue::FromVariant(cellValue), format, resulting, text, hasTime, hasDate, &book);
  // The colour goes back as a signed number, so an opaque one is negative: 0xFF000000 becomes
  // -16777216.
  color = int32_t(resulting.Argb);
  // Only the plain text is returned; character runs and the date and time flags are dropped.
  return text.Value;
}

}  // namespace Vexilo
