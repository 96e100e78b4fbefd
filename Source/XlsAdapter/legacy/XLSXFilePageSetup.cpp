// The older workbook's page setup and hyperlinks, served by the engine workbook. Margins, printer
// data, ranges and links are converted between the older records and the engine's.
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/ObjectRecords.h"
#include "Core/graphics/HyperLink.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsMargins.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

namespace Vexilo {

namespace {

// A hyperlink of one side as the other's: link kinds have the same numbers on both sides, and an
// unknown kind is a URL.
template <class TTo, class TFrom>
TTo ConvertLink(const TFrom& from) {
  // One template serves both directions because the two records use the same field names. A field
  // missing from this list would be lost without a compile error.
  TTo to;
  const int32_t kind = int32_t(from.LinkType);
  // The cast takes its type from the target's own field, so each direction gets the right
  // enumeration. Kinds 1 to 3 are kept, while 4 or -1 becomes 0, the URL kind.
  to.LinkType = decltype(to.LinkType)(kind >= 1 && kind <= 3 ? kind : 0);
  to.Description = from.Description;
  to.TargetFrame = from.TargetFrame;
  to.TextMark = from.TextMark;
  to.Text = from.Text;
  to.Hint = from.Hint;
  return to;
}

// The six margins in their order, from one side's record to the other's.
template <class TTo, class TFrom>
TTo ConvertMargins(const TFrom& from) {
  // The values are copied without scaling, which relies on both records using the same unit.
  TTo to;
  to.Left = from.Left;
  to.Top = from.Top;
  to.Right = from.Right;
  to.Bottom = from.Bottom;
  to.Header = from.Header;
  to.Footer = from.Footer;
  return to;
}

}  // namespace

// ---- page setup ----

std::u16string TXLSXFile::GetPageHeader() { return workbook_->GetPageHeader(); }
void TXLSXFile::SetPageHeader(const std::u16string& text) { workbook_->SetPageHeader(text); }
std::u16string TXLSXFile::GetPageFooter() { return workbook_->GetPageFooter(); }
void TXLSXFile::SetPageFooter(const std::u16string& text) { workbook_->SetPageFooter(text); }
bool TXLSXFile::GetPrintGridLines() { return workbook_->GetPrintGridLines(); }
void TXLSXFile::SetPrintGridLines(bool value) { workbook_->SetPrintGridLines(value); }

UVxlMessages::TXlsMargins TXLSXFile::GetMargins() {
  return ConvertMargins<UVxlMessages::TXlsMargins>(workbook_->GetPrintMargins());
}
void TXLSXFile::SetMargins(const UVxlMessages::TXlsMargins& margins) {
  // Inside this namespace the unqualified TXlsMargins is the engine's record, and the one
  // qualified with UVxlMessages is the older one. The template argument names the target, and the
  // source type is deduced.
  workbook_->SetPrintMargins(ConvertMargins<TXlsMargins>(margins));
}

// The older interface holds page counts in 16 bits, so the engine's number is narrowed here and in
// the vertical counterpart.
uint16_t TXLSXFile::GetPrintNumberOfHorizontalPages() {
  return uint16_t(workbook_->GetPrintNumberOfHorizontalPages());
}
void TXLSXFile::SetPrintNumberOfHorizontalPages(uint16_t pages) { workbook_->SetPrintNumberOfHorizontalPages(pages); }
uint16_t TXLSXFile::GetPrintNumberOfVerticalPages() { return uint16_t(workbook_->GetPrintNumberOfVerticalPages()); }
void TXLSXFile::SetPrintNumberOfVerticalPages(uint16_t pages) { workbook_->SetPrintNumberOfVerticalPages(pages); }
int32_t TXLSXFile::GetPrintScale() { return workbook_->GetPrintScale(); }
void TXLSXFile::SetPrintScale(int32_t percent) { workbook_->SetPrintScale(percent); }
// Only the low byte of the engine's options fits the older type; the high byte is not visible to
// callers.
uint8_t TXLSXFile::GetPrintOptions() { return uint8_t(workbook_->GetPrintOptions()); }
void TXLSXFile::SetPrintOptions(uint8_t options) {
  // Keeps the engine's high byte, which the older interface cannot express, and replaces only the
  // low one. With 0x0183 stored, setting 0x04 gives 0x0104; writing the byte alone would clear the
  // upper options.
  workbook_->SetPrintOptions((workbook_->GetPrintOptions() & 0xFF00) | options);
}
bool TXLSXFile::GetPrintToFit() { return workbook_->GetPrintToFit(); }
void TXLSXFile::SetPrintToFit(bool value) { workbook_->SetPrintToFit(value); }
bool TXLSXFile::GetPrintHCentered() { return workbook_->GetPrintHCentered(); }
void TXLSXFile::SetPrintHCentered(bool value) { workbook_->SetPrintHCentered(value); }
bool TXLSXFile::GetPrintVCentered() { return workbook_->GetPrintVCentered(); }
void TXLSXFile::SetPrintVCentered(bool value) { workbook_->SetPrintVCentered(value); }
int32_t TXLSXFile::GetPrintCopies() { return workbook_->GetPrintCopies(); }
void TXLSXFile::SetPrintCopies(int32_t copies) { workbook_->SetPrintCopies(copies); }

// The engine keeps one block of bytes: a 16-bit environment number, low byte first, then the
// driver's data. The bytes 00 01 AA give environment 0x0100 and the single data byte AA.
UVxlMessages::TPrinterDriverSettings TXLSXFile::GetPrinterDriverSettings() {
  const std::vector<uint8_t> data = workbook_->GetPrinterDriverSettings().GetData();
  UVxlMessages::TPrinterDriverSettings older;
  // A block without at least one byte after the number counts as no settings and gives a default
  // record. The check also keeps the two reads and the offset below within the block.
  if (data.size() < 3) return older;
  older.OperatingEnviroment = uint16_t(data[0] | data[1] << 8);
  older.Data.assign(data.begin() + 2, data.end());
  return older;
}

// Builds the layout that GetPrinterDriverSettings takes apart, so the two must change together.
// Environment 0x0100 is written as 00 01, followed by the data. Empty data still produces a block
// of two bytes, which the getter reads as no settings.
void TXLSXFile::SetPrinterDriverSettings(const UVxlMessages::TPrinterDriverSettings& older) {
  std::vector<uint8_t> data{uint8_t(older.OperatingEnviroment & 0xFF), uint8_t(older.OperatingEnviroment >> 8)};
  data.insert(data.end(), older.Data.begin(), older.Data.end());
  TPrinterDriverSettings settings;
  settings.SetData(data);
  workbook_->SetPrinterDriverSettings(settings);
}

int32_t TXLSXFile::GetPrintPaperSize() { return workbook_->GetPrintPaperSize(); }
void TXLSXFile::SetPrintPaperSize(int32_t size) { workbook_->SetPrintPaperSize(size); }
int32_t TXLSXFile::GetPrintXResolution() { return workbook_->GetPrintXResolution(); }
void TXLSXFile::SetPrintXResolution(int32_t dpi) { workbook_->SetPrintXResolution(dpi); }
int32_t TXLSXFile::GetPrintYResolution() { return workbook_->GetPrintYResolution(); }
void TXLSXFile::SetPrintYResolution(int32_t dpi) { workbook_->SetPrintYResolution(dpi); }

// ---- hyperlinks ----

int32_t TXLSXFile::HyperLinkCount() { return workbook_->GetHyperLinkCount(); }
// The index goes to the engine unchanged, unlike the comment positions of this class, which are
// shifted by one. The link is a copy, so edits to it need SetHyperLink.
UVxlMessages::THyperLink TXLSXFile::GetHyperLink(int32_t index) { return ConvertLink<UVxlMessages::THyperLink>(workbook_->GetHyperLink(index)); }
// Passes on the link's own fields only; the cells it covers are set separately through
// SetHyperLinkCellRange.
void TXLSXFile::SetHyperLink(int32_t index, const UVxlMessages::THyperLink& value) {
  workbook_->SetHyperLink(index, ConvertLink<Vexilo::THyperLink>(value));
}
UVxlMessages::TXlsCellRange TXLSXFile::GetHyperLinkCellRange(int32_t index) {
  return OlderRange(workbook_->GetHyperLinkCellRange(index));
}
void TXLSXFile::SetHyperLinkCellRange(int32_t index, const UVxlMessages::TXlsCellRange& range) {
  workbook_->SetHyperLinkCellRange(index, EngineRange(range));
}
// Takes the range and the link together, each converted to the engine's type. The Vexilo qualifier
// marks the engine's THyperLink as the target.
void TXLSXFile::AddHyperLink(const UVxlMessages::TXlsCellRange& range, const UVxlMessages::THyperLink& value) {
  workbook_->AddHyperLink(EngineRange(range), ConvertLink<Vexilo::THyperLink>(value));
}
void TXLSXFile::DeleteHyperLink(int32_t index) { workbook_->DeleteHyperLink(index); }

}  // namespace Vexilo
