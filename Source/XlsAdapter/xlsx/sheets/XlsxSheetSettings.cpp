// The sheet-level elements of a sheet part that come from the sheet's setting holders: the sheet
// format, the column runs, and the print settings (options, margins, page setup, header and footer,
// page breaks), each written in the schema's order by the sheet writer.

#include <algorithm>
#include <string>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/GutsRecord.h"
#include "XlsAdapter/sheets/settings/PageBreakList.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/sheets/settings/SetupRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

namespace Vexilo {

namespace {

// The last column a package holds, 1-based.
constexpr int32_t kLastColumn = 16384;

// Widths past what a column holds are written as the widest column, as the reader takes no more.
int32_t ColumnWidthToWrite(int32_t width) { return std::clamp(width, 0, MaxColumnWidth()); }

// The bytes of a printer settings part: the PLS body after its first word, then its CONTINUE records.
TBytes PrinterSettingsBytes(const TPlsRecord& pls) {
  // The iterator offset is capped at the size of the data, so a body of zero or one byte gives an
  // empty start instead of an iterator past the end. A body of 10 bytes gives its last 8.
  TBytes bytes(pls.Data.begin() + std::min<size_t>(2, pls.Data.size()), pls.Data.end());
  // The CONTINUE records form a linked chain, each holding the next. Their data is appended whole
  // and in chain order, since the two-byte word stands just at the head of the PLS body: 8 bytes
  // kept from the body and a piece of 5 make 13.
  for (const TContinueRecord* piece = pls.Continue.get(); piece != nullptr; piece = piece->Continue.get())
    bytes.insert(bytes.end(), piece->Data.begin(), piece->Data.end());
  return bytes;
}

}  // namespace

// Turns the sheet's stored units into the package's: widths are held in 1/256 of a character and
// heights in 1/20 of a point. WriteSheetBody skips this call for chart sheets.
void TXlsxRecordWriter::WriteSheetFormatPr(const TSheet& sheet) {
  writer_.WriteStartElement("sheetFormatPr");
  // A binary file's default of more than 234 characters comes to more than a column can be wide.
  writer_.WriteDoubleAttribute("defaultColWidth", ColumnWidthToWrite(sheet.Columns().GetDefaultColWidth()) / 256.0);
  // The height is clamped before the division, so a negative one becomes 0 and one too tall
  // becomes the tallest row. A stored 300 is written as 15 points.
  writer_.WriteDoubleAttribute("defaultRowHeight", std::clamp(sheet.GetDefaultRowHeight(), 0, MaxRowHeight()) / 20.0);
  if (const TGutsRecord* guts = sheet.SheetGlobals().Guts.get()) {
    // The stored number is one more than the deepest outline level, so a stored 3 is written as 2.
    // Zero means no outline, and the test keeps it from being written as -1.
    if (guts->GetRowLevel() > 0) writer_.WriteIntAttribute("outlineLevelRow", guts->GetRowLevel() - 1);
    if (guts->GetColLevel() > 0) writer_.WriteIntAttribute("outlineLevelCol", guts->GetColLevel() - 1);
  }
  // The low four bits of the flags each become one attribute, written when the bit is set because
  // the default passed is false.
  const int32_t flags = sheet.GetDefaultRowHeightFlags();
  writer_.WriteBoolAttributeDef("customHeight", flags & 0x01, false);
  writer_.WriteBoolAttributeDef("zeroHeight", flags & 0x02, false);
  writer_.WriteBoolAttributeDef("thickTop", flags & 0x04, false);
  writer_.WriteBoolAttributeDef("thickBottom", flags & 0x08, false);
  writer_.WriteEndElement();
}

// Writes one col element for each run of columns. Runs are stored 0-based with both ends included
// and written 1-based: a run from 0 to 2 becomes min 1, max 3.
void TXlsxRecordWriter::WriteCols(const TSheet& sheet) {
  const TColInfoList& columns = sheet.Columns();
  writer_.WriteStartElement("cols");
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TColInfo& run = columns.GetItem(i);
    const int32_t first = run.First + 1;
    // A run that reaches past the last column is cut there, and just its end is capped.
    const int32_t last = std::min(run.Last + 1, kLastColumn);
    // Drops a run with nothing left to write: one starting at stored column 16384 has first 16385
    // and last 16384. A run whose end lies before its start goes the same way.
    if (last < first) continue;
    writer_.WriteStartElement("col");
    writer_.WriteIntAttribute("min", first);
    writer_.WriteIntAttribute("max", last);
    // A width the user did not set follows the sheet's default width.
    const int32_t width = run.IsDefaultWidth() ? columns.GetDefaultColWidth() : run.Width;
    writer_.WriteDoubleAttribute("width", ColumnWidthToWrite(width) / 256.0);
    // Format 0 is left implicit, and an index at or past the count of cell formats is dropped, as
    // it would point at a style the workbook does not have.
    if (run.XF != 0 && run.XF < Globals().CellXFs.Count()) writer_.WriteIntAttribute("style", run.XF);
    writer_.WriteBoolAttributeDef("hidden", run.Options & 0x0001, false);
    writer_.WriteBoolAttributeDef("bestFit", run.Options & 0x0004, false);
    writer_.WriteBoolAttributeDef("customWidth", run.Options & 0x0002, false);
    writer_.WriteBoolAttributeDef("phonetic", run.Options & 0x0008, false);
    // The outline level sits in bits 8 to 10, so options of 0x0300 give level 3. The collapsed
    // flag at 0x1000 lies above the mask and cannot leak into the level.
    writer_.WriteIntAttributeDef("outlineLevel", (run.Options >> 8) & 0x07, 0);
    writer_.WriteBoolAttributeDef("collapsed", run.Options & 0x1000, false);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WritePrintOptions(const TSheet& sheet) {
  const TPageSetup& setup = sheet.PageSetup();
  const TSheetGlobals& settings = sheet.SheetGlobals();
  writer_.WriteStartElement("printOptions");
  writer_.WriteBoolAttributeDef("horizontalCentered", setup.HCenter, false);
  writer_.WriteBoolAttributeDef("verticalCentered", setup.VCenter, false);
  writer_.WriteBoolAttributeDef("headings", settings.PrintHeaders, false);
  writer_.WriteBoolAttributeDef("gridLines", settings.PrintGridLines, false);
  // Unlike its neighbours this attribute defaults to true, so it is the cleared flag that gets
  // written.
  writer_.WriteBoolAttributeDef("gridLinesSet", settings.GridSet, true);
  writer_.WriteEndElement();
}

// Four margins come from the page setup and the header and footer margins from its SETUP record,
// so without that record the element is left out. A margin of 0 is a valid value and is kept.
void TXlsxRecordWriter::WritePageMargins(const TPageSetup& setup) {
  const TSetupRecord* record = setup.Setup.get();
  if (record == nullptr) return;
  const double margins[] = {setup.LeftMargin, setup.RightMargin, setup.TopMargin, setup.BottomMargin,
                            record->GetHeaderMargin(), record->GetFooterMargin()};
  // An unset margin is negative: the element is written only with all six.
  if (std::any_of(std::begin(margins), std::end(margins), [](double m) { return m < 0; })) return;
  writer_.WriteStartElement("pageMargins");
  // The names run parallel to the margins array, so the two must keep the same order.
  const char* names[] = {"left", "right", "top", "bottom", "header", "footer"};
  for (size_t i = 0; i < 6; ++i) writer_.WriteDoubleAttribute(names[i], margins[i]);
  writer_.WriteEndElement();
}

// Writes the page setup from the SETUP record and, when there is a PLS record, adds the printer
// settings part. The relationship counter is the sheet's shared one: hyperlinks have used it
// before this call and the kept elements go on from it afterwards.
void TXlsxRecordWriter::WritePageSetup(const TPageSetup& setup, bool chartSheet, int32_t index,
                                       int32_t& relationshipCounter) {
  const TSetupRecord* record = setup.Setup.get();
  // Without a SETUP record the printer settings are not written either, and the counter stays as
  // it was.
  if (record == nullptr) return;
  // When the record says it has no printer data, its paper size, scale, orientation, resolutions
  // and copies are left out rather than written as real settings.
  const bool printerData = !record->NoPrinterData();
  const uint16_t options = record->GetOptions(false);
  writer_.WriteStartElement("pageSetup");
  if (printerData) {
    writer_.WriteIntAttributeDef("paperSize", record->GetPaperSize(), 1);
    writer_.WriteIntAttributeDef("scale", record->GetPrintScale(), 100);
  }
  // The number is written whenever the record gives one. Whether it is used is a separate flag,
  // bit 0x0080 below.
  if (const auto start = record->GetPageStart()) writer_.WriteUIntAttribute("firstPageNumber", uint32_t(*start));
  writer_.WriteIntAttributeDef("fitToWidth", record->GetPrintNumberHorizontalPages(), 1);
  writer_.WriteIntAttributeDef("fitToHeight", record->GetPrintNumberVerticalPages(), 1);
  if (options & 0x0001) writer_.WriteAsciiAttribute("pageOrder", "overThenDown");
  writer_.WriteBoolAttributeDef("usePrinterDefaults", printerData, true);
  writer_.WriteBoolAttributeDef("blackAndWhite", options & 0x0008, false);
  writer_.WriteBoolAttributeDef("draft", options & 0x0010, false);
  if (printerData) writer_.WriteAsciiAttribute("orientation", (options & 0x0002) ? "portrait" : "landscape");
  writer_.WriteBoolAttributeDef("useFirstPageNumber", options & 0x0080, false);
  // Bit 0x0200 counts just when 0x0020 is set: 0x0220 gives atEnd, 0x0020 gives asDisplayed, and
  // 0x0200 alone writes nothing.
  if (options & 0x0020) writer_.WriteAsciiAttribute("cellComments", (options & 0x0200) ? "atEnd" : "asDisplayed");
  // Bits 10 and 11 choose how cell errors print: options of 0x0800 give 2, a dash. Zero is the
  // default and writes no attribute.
  switch ((options >> 10) & 0x03) {
    case 1: writer_.WriteAsciiAttribute("errors", "blank"); break;
    case 2: writer_.WriteAsciiAttribute("errors", "dash"); break;
    case 3: writer_.WriteAsciiAttribute("errors", "NA"); break;
    default: break;
  }
  if (printerData) {
    writer_.WriteIntAttributeDef("horizontalDpi", record->GetPrintXResolution(), 600);
    writer_.WriteIntAttributeDef("verticalDpi", record->GetPrintYResolution(), 600);
    writer_.WriteIntAttributeDef("copies", record->GetPrintCopies(), 1);
  }
  (void)chartSheet;
  if (setup.Pls) {
    // The printer's own settings as a part of the sheet, the PLS data without its first word.
    ++relationshipCounter;
    // The part is numbered by the sheet's place, so each sheet gets its own name: index 0 gives
    // printerSettings1.bin.
    const std::u16string part = u"/xl/printerSettings/printerSettings" + FromUtf8(std::to_string(index + 1)) + u".bin";
    writer_.AddPendingPart(part, u"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings",
                           PrinterSettingsBytes(*setup.Pls));
    // The target is made relative to the sheet part being written. The id here and the one on the
    // element come from the same counter value, so no increment may come between them.
    writer_.AddRelationshipFromCurrent(TOpenXmlWriter::MakeRelativePartPath(writer_.CurrentPartName(), part), false,
                                       writer_.MakeRelationshipId(relationshipCounter),
                                       OfficeRelationshipType(u"printerSettings"));
    writer_.WriteRelIdAttribute("id", relationshipCounter);
  }
  writer_.WriteEndElement();
}

// The odd header and footer serve as the default for all pages and are skipped when empty.
void TXlsxRecordWriter::WriteHeaderFooter(const TPageSetup& setup) {
  if (!setup.Setup) return;
  const THeaderAndFooter& hf = setup.HeaderAndFooter;
  writer_.WriteStartElement("headerFooter");
  writer_.WriteBoolAttributeDef("differentOddEven", hf.DiffEvenPages, false);
  writer_.WriteBoolAttributeDef("differentFirst", hf.DiffFirstPage, false);
  writer_.WriteBoolAttributeDef("scaleWithDoc", hf.ScaleWithDoc, true);
  writer_.WriteBoolAttributeDef("alignWithMargins", hf.AlignMargins, true);
  if (!hf.DefaultHeader.empty()) writer_.WriteElementText("oddHeader", hf.DefaultHeader);
  if (!hf.DefaultFooter.empty()) writer_.WriteElementText("oddFooter", hf.DefaultFooter);
  // Even-page texts are written even when empty, since the flag says those pages differ; without
  // the flag any stored text is ignored. First-page texts follow the same rule.
  if (hf.DiffEvenPages) {
    writer_.WriteElementText("evenHeader", hf.EvenHeader);
    writer_.WriteElementText("evenFooter", hf.EvenFooter);
  }
  if (hf.DiffFirstPage) {
    writer_.WriteElementText("firstHeader", hf.FirstHeader);
    writer_.WriteElementText("firstFooter", hf.FirstFooter);
  }
  writer_.WriteEndElement();
}

// Serves both row and column breaks, the caller giving the element's name. The check for too many
// breaks comes before any output, so an error raised there leaves no half-written element.
void TXlsxRecordWriter::WriteBreaks(std::string_view element, const TPageBreakList& breaks) {
  if (breaks.TooManyBreaks()) {
    // More breaks than the format holds: an error when the caller asks for one, else the first
    // ones the format holds are written and the loss is reported.
    if (errorActions_ & 0x01) RaiseXlsError(XlsErr::TooManyPageBreaks);
    ReportAndFree(std::make_unique<TXlsTooManyPageBreaksError>(GetXlsErrorMessage(XlsErr::TooManyPageBreaks), u""));
  }
  // The same number feeds both count attributes and the loop, so they agree with the brk elements
  // written. Every break is marked as manual.
  const int32_t count = breaks.SaveCount();
  if (count <= 0) return;
  // Sorting must come before the loop, which reads the list by index from its front.
  breaks.Sort();
  writer_.WriteStartElement(element);
  writer_.WriteIntAttribute("count", count);
  writer_.WriteIntAttribute("manualBreakCount", count);
  for (int32_t i = 0; i < count; ++i) {
    const TPageBreak& pageBreak = breaks.GetItem(i);
    writer_.WriteStartElement("brk");
    writer_.WriteAsciiAttribute("man", "1");
    writer_.WriteIntAttribute("id", pageBreak.Position);
    // A negative bound is raised to 0, which is the default and so is not written.
    writer_.WriteIntAttributeDef("min", std::max(pageBreak.First, 0), 0);
    writer_.WriteIntAttributeDef("max", std::max(pageBreak.Last, 0), 0);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

}  // namespace Vexilo
