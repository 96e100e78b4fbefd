#include "XlsAdapter/legacy/VexiloImport.h"

#include <algorithm>
#include <limits>

#include "Core/base/VexiloException.h"
#include "Core/colors/UIColor.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/TextWriter.h"
#include "Core/text/StringUtils.h"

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


// ---- formats, fonts and palette ----

void TVexiloImport::CheckIndex(int32_t index, const char16_t* property, int32_t first, int32_t last) {
  if (index >= first && index <= last) return;
  throw EPlatformError(u"The index \"" + IntToString(index) + u"\" of the property \"" + property +
                       u"\" is not in the range " + IntToString(first) + u"-" + IntToString(last));
}

int32_t TVexiloImport::CellFormat(int32_t row, int32_t col) { return Open().GetCellValueX(row, col).XF; }
int32_t TVexiloImport::RowFormat(int32_t row) { return Open().GetRowFormat(row); }
int32_t TVexiloImport::ColumnFormat(int32_t col) { return Open().GetColumnFormat(col); }
int32_t TVexiloImport::FormatListCount() { return Open().FormatListCount(); }

UVxlFormats::TVxlFormat TVexiloImport::FormatList(int32_t index) {
  CheckIndex(index, u"FormatList", 0, FormatListCount() - 1);
  return workbook_->GetFormatList(index);
}

void TVexiloImport::SetFormatList(int32_t index, const UVxlFormats::TVxlFormat& format) {
  CheckIndex(index, u"FormatList", 0, FormatListCount() - 1);
  workbook_->SetFormatList(index, format);
}

UVxlFormats::TVxlFont TVexiloImport::FontList(int32_t index) {
  CheckIndex(index, u"FontList", 0, FontListCount() - 1);
  return workbook_->GetFontList(index);
}

void TVexiloImport::SetFontList(int32_t index, const UVxlFormats::TVxlFont& font) {
  CheckIndex(index, u"FontList", 0, FontListCount() - 1);
  workbook_->SetFontList(index, font);
}

void TVexiloImport::GetCellFormatDef(int32_t row, int32_t col, UVxlFormats::TVxlFormat& format) {
  int32_t xf = CellFormat(row, col);
  if (xf < 0) {
    xf = RowFormat(row);
    if (xf <= 0) xf = ColumnFormat(col);
  }
  if (xf < 0) xf = workbook_->DefaultFormatId();
  format = FormatList(xf);
}

void TVexiloImport::GetDefaultFormat(UVxlFormats::TVxlFormat& format) { format = FormatList(Open().DefaultFormatId()); }
int32_t TVexiloImport::AddFormat(const UVxlFormats::TVxlFormat& format) { return Open().AddFormat(format); }
int32_t TVexiloImport::AddFont(const UVxlFormats::TVxlFont& font) { return Open().AddFont(font); }

void TVexiloImport::SetCellString(int32_t row, int32_t col, const std::u16string& text) {
  Open().SetCellString(row, col, text, u"", u"");
}

void TVexiloImport::SetCellString(int32_t row, int32_t col, const std::u16string& text,
                                  const UVxlFormats::TVxlFormat& fm) {
  Open().SetCellString(row, col, text, fm, u"", u"");
}

int32_t TVexiloImport::ColorPalette(int32_t index) { return Open().GetColorPalette(index); }
UVxlMessages::BooleanArray TVexiloImport::GetUsedPaletteColors() { return Open().GetUsedPaletteColors(); }

namespace {

int64_t ColorDistance(uint32_t a, uint32_t b) {
  int64_t sum = 0;
  for (int shift : {0, 8, 16}) {
    const int64_t d = int64_t((a >> shift) & 0xFF) - int64_t((b >> shift) & 0xFF);
    sum += d * d;
  }
  return sum;
}

// Marks an element of the used-colour array; an index past its end is left alone.
void MarkUsed(UVxlMessages::BooleanArray* used, int32_t index) {
  if (used && index >= 0 && size_t(index) < used->size()) (*used)[size_t(index)] = true;
}

// Entry 56 is never chosen.
constexpr int32_t kLastChosenEntry = 55;

}  // namespace

// The entry 1..55 nearest to the colour among those the array leaves free (all when there is no
// array); on equal distances the lower entry wins. 0 when no entry is free.
int32_t TVexiloImport::SearchNearestColor(uint32_t rgb, int32_t first, const UVxlMessages::BooleanArray* candidates) {
  int32_t best = 0;
  int64_t bestDistance = std::numeric_limits<int64_t>::max();
  for (int32_t entry = first; entry <= kLastChosenEntry; ++entry) {
    if (candidates && (size_t(entry) >= candidates->size() || (*candidates)[size_t(entry)])) continue;
    // Palette entries are Windows colour values: red in the low byte.
    const int64_t distance = ColorDistance(SwapRedBlue(uint32_t(workbook_->GetColorPalette(entry))), rgb);
    if (distance >= bestDistance) continue;
    best = entry;
    bestDistance = distance;
    if (distance == 0) break;
  }
  return best;
}

int32_t TVexiloImport::NearestColorIndex(int32_t color) {
  Open();
  return SearchNearestColor(TUIColor::FromVclColor(uint32_t(color)).Argb & 0xFFFFFFu, 1, nullptr);
}

int32_t TVexiloImport::NearestColorIndex(int32_t color, UVxlMessages::BooleanArray& usedColors) {
  Open();
  const uint32_t rgb = TUIColor::FromVclColor(uint32_t(color)).Argb & 0xFFFFFFu;
  const int32_t nearest = SearchNearestColor(rgb, 1, nullptr);
  if (ColorDistance(SwapRedBlue(uint32_t(workbook_->GetColorPalette(nearest))), rgb) == 0) {
    MarkUsed(&usedColors, nearest);
    return nearest;
  }
  for (int32_t element : {0, 1, 2}) MarkUsed(&usedColors, element);
  const int32_t free = SearchNearestColor(rgb, 1, &usedColors);
  if (free == 0) {
    MarkUsed(&usedColors, nearest);
    return nearest;
  }
  // A free entry that is not the colour already takes it.
  if (ColorDistance(SwapRedBlue(uint32_t(workbook_->GetColorPalette(free))), rgb) != 0)
    workbook_->SetColorPalette(free, int32_t(SwapRedBlue(rgb)));
  MarkUsed(&usedColors, free);
  return free;
}

// ---- delimited text ----

void TVexiloImport::SaveAsText(const std::u16string& fileName, char16_t delimiter) {
  SaveAsText(fileName, delimiter, {}, false);
}

void TVexiloImport::SaveAsText(const std::u16string& fileName, char16_t delimiter, std::string_view encoding,
                               bool includeBom) {
  TMemoryStream text;
  SaveToStreamAsText(text, delimiter, encoding, includeBom);
  UVxlMessages::WriteWholeFile(fileName, text);
  activeFileName_ = fileName;
}

void TVexiloImport::SaveToStreamAsText(TStream& dataStream, char16_t delimiter) {
  SaveToStreamAsText(dataStream, delimiter, {}, false);
}

void TVexiloImport::SaveToStreamAsText(TStream& dataStream, char16_t delimiter, std::string_view encoding,
                                       bool includeBom) {
  UExcelAdapter::TExcelFile& book = Open();
  if (includeBom) TTextWriter(dataStream, encoding).Flush();  // the byte-order mark alone
  UTextDelim::SaveAsTextDelim(dataStream, book, delimiter, encoding);
}

void TVexiloImport::LoadFromTextStream(TStream& dataStream, char16_t delimiter,
                                       const UTextDelim::TColumnKinds& columnKinds) {
  LoadFromTextStream(dataStream, delimiter, true, {}, columnKinds);
}

void TVexiloImport::LoadFromTextStream(TStream& dataStream, char16_t delimiter, bool detectBom,
                                       std::string_view encoding, const UTextDelim::TColumnKinds& columnKinds) {
  NewFile(3);
  UTextDelim::LoadFromTextDelim(dataStream, *workbook_, delimiter, detectBom, encoding, columnKinds, 1, 1);
}

void TVexiloImport::OpenText(const std::u16string& fileName, char16_t delimiter,
                             const UTextDelim::TColumnKinds& columnKinds) {
  // The search comes before NewFile: a file not found leaves the workbook open before as it was.
  const std::u16string path = UVxlMessages::SearchFileForOpen(CheckAdapter().BasePathToOpen(), fileName);
  const std::unique_ptr<TMemoryStream> text = UVxlMessages::ReadWholeFile(path);
  LoadFromTextStream(*text, delimiter, columnKinds);
  activeFileName_ = fileName;
}

}  // namespace Vexilo
