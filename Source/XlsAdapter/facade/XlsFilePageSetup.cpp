// How the active sheet prints: header and footer texts, printed grid lines and headings, centring,
// fit to pages, the SETUP values, margins, the printer driver's data, the keep-together levels of
// rows and columns, and the automatic page breaks (which need a render engine that lays out pages).

#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/RowRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"

namespace Vexilo {

namespace {

// Margins never set print with these (19 mm left and right, 25 mm top and bottom).
constexpr double kDefaultSideMargin = 0.7480314960629921;
// In inches: 25 mm / 25.4 = 0.984251968503937, as 19 mm / 25.4 gives the side margin.
constexpr double kDefaultTopMargin = 0.984251968503937;
// An exclusive bound for zero-based column indexes, which run from 0 to 16383.
constexpr int32_t kMaxColumns = 16384;

// A negative margin stands for one never set. Zero is a real margin and is returned as it is, so
// the test has to be < 0 and not <= 0.
double MarginOrDefault(double margin, double fallback) { return margin < 0 ? fallback : margin; }

}  // namespace

// Gives the active sheet's page setup with its SETUP record in place, making a new one when the
// sheet has none. Callers can therefore dereference Setup without a null check. This happens on
// reads too: a const getter that comes through here can add the record to the sheet.
TPageSetup& TXlsFile::ActivePageSetup() const {
  TPageSetup& setup = ActiveSheet().PageSetup();
  if (!setup.Setup) setup.Setup = TSetupRecord::CreateNew();
  return setup;
}

TSetupRecord& TXlsFile::ActiveSetup() const { return *ActivePageSetup().Setup; }

std::u16string TXlsFile::GetPageHeader() const { return ActivePageSetup().HeaderAndFooter.DefaultHeader; }
void TXlsFile::SetPageHeader(std::u16string_view text) { ActivePageSetup().HeaderAndFooter.SetDefaultHeader(std::u16string(text)); }
std::u16string TXlsFile::GetPageFooter() const { return ActivePageSetup().HeaderAndFooter.DefaultFooter; }
void TXlsFile::SetPageFooter(std::u16string_view text) { ActivePageSetup().HeaderAndFooter.SetDefaultFooter(std::u16string(text)); }

// Grid lines, headings and fit to pages are kept in the sheet's globals, not in its page setup, so
// reading or setting them does not create a SETUP record.
bool TXlsFile::GetPrintGridLines() const { return ActiveSheet().SheetGlobals().PrintGridLines; }
void TXlsFile::SetPrintGridLines(bool value) { ActiveSheet().SheetGlobals().PrintGridLines = value; }
bool TXlsFile::GetPrintHeadings() const { return ActiveSheet().SheetGlobals().PrintHeaders; }
void TXlsFile::SetPrintHeadings(bool value) { ActiveSheet().SheetGlobals().PrintHeaders = value; }
bool TXlsFile::GetPrintHCentered() const { return ActivePageSetup().HCenter; }
void TXlsFile::SetPrintHCentered(bool value) { ActivePageSetup().HCenter = value; }
bool TXlsFile::GetPrintVCentered() const { return ActivePageSetup().VCenter; }
void TXlsFile::SetPrintVCentered(bool value) { ActivePageSetup().VCenter = value; }
bool TXlsFile::GetPrintToFit() const { return ActiveSheet().SheetGlobals().GetWsBoolOption(TWsBoolOption::FitToPage); }
void TXlsFile::SetPrintToFit(bool value) { ActiveSheet().SheetGlobals().SetWsBoolOption(TWsBoolOption::FitToPage, value); }

int32_t TXlsFile::GetPrintPaperSize() const { return ActiveSetup().GetPaperSize(); }
void TXlsFile::SetPrintPaperSize(int32_t size) { ActiveSetup().SetPaperSize(size); }
int32_t TXlsFile::GetPrintScale() const {
  const int32_t scale = ActiveSetup().GetPrintScale();
  // A stored scale of 0 or less reads as 100 percent. The record itself is left unchanged.
  return scale < 1 ? 100 : scale;
}
void TXlsFile::SetPrintScale(int32_t scale) { ActiveSetup().SetPrintScale(scale); }
int32_t TXlsFile::GetPrintXResolution() const { return ActiveSetup().GetPrintXResolution(); }
void TXlsFile::SetPrintXResolution(int32_t dpi) { ActiveSetup().SetPrintXResolution(dpi); }
int32_t TXlsFile::GetPrintYResolution() const { return ActiveSetup().GetPrintYResolution(); }
void TXlsFile::SetPrintYResolution(int32_t dpi) { ActiveSetup().SetPrintYResolution(dpi); }
int32_t TXlsFile::GetPrintCopies() const { return ActiveSetup().GetPrintCopies(); }
void TXlsFile::SetPrintCopies(int32_t copies) { ActiveSetup().SetPrintCopies(copies); }
int32_t TXlsFile::GetPrintNumberOfHorizontalPages() const { return ActiveSetup().GetPrintNumberHorizontalPages(); }
void TXlsFile::SetPrintNumberOfHorizontalPages(int32_t pages) { ActiveSetup().SetPrintNumberHorizontalPages(pages); }
int32_t TXlsFile::GetPrintNumberOfVerticalPages() const { return ActiveSetup().GetPrintNumberVerticalPages(); }
void TXlsFile::SetPrintNumberOfVerticalPages(int32_t pages) { ActiveSetup().SetPrintNumberVerticalPages(pages); }
std::optional<int32_t> TXlsFile::GetPrintPageStart() const { return ActiveSetup().GetPageStart(); }
void TXlsFile::SetPrintPageStart(std::optional<int32_t> start) { ActiveSetup().SetPageStart(start); }

int32_t TXlsFile::GetPrintOptions() const { return ActiveSetup().GetOptions(!IsChartSheet()); }
void TXlsFile::SetPrintOptions(int32_t options) {
  // The check has to come before the cast below, which would wrap silently: 65536 would be stored
  // as 0 and -1 as 65535.
  if (options < 0 || options > 65535)
    RaiseXlsError(XlsErr::PropertyIndexOutOfRange, {options, u"PrintOptions", 0, 65535});
  ActiveSetup().SetOptions(uint16_t(options));
}
// Without printer data a chart sheet prints across the page and any other sheet down it.
bool TXlsFile::GetPrintLandscape() const { return ActiveSetup().GetLandscape(IsChartSheet()); }
void TXlsFile::SetPrintLandscape(bool landscape) { ActiveSetup().SetLandscape(landscape); }

TXlsMargins TXlsFile::GetPrintMargins() const {
  const TPageSetup& setup = ActivePageSetup();
  // The four page margins fall back to the defaults when negative. The header and footer margins
  // come from the SETUP record with no fallback here.
  return {MarginOrDefault(setup.LeftMargin, kDefaultSideMargin), MarginOrDefault(setup.TopMargin, kDefaultTopMargin),
          MarginOrDefault(setup.RightMargin, kDefaultSideMargin), MarginOrDefault(setup.BottomMargin, kDefaultTopMargin),
          setup.Setup->GetHeaderMargin(), setup.Setup->GetFooterMargin()};
}

// Page margins are stored as given, so a negative one puts that side back to its default: after
// Left = -1, GetPrintMargins returns about 0.748 for the left. The header and footer margins go to
// the SETUP record, which ActivePageSetup has made sure exists.
void TXlsFile::SetPrintMargins(const TXlsMargins& margins) {
  TPageSetup& setup = ActivePageSetup();
  setup.LeftMargin = margins.Left;
  setup.TopMargin = margins.Top;
  setup.RightMargin = margins.Right;
  setup.BottomMargin = margins.Bottom;
  setup.Setup->SetHeaderMargin(margins.Header);
  setup.Setup->SetFooterMargin(margins.Footer);
}

TPrinterDriverSettings TXlsFile::GetPrinterDriverSettings() const {
  TPrinterDriverSettings settings;
  const TPlsRecord* pls = ActivePageSetup().Pls.get();
  if (!pls) return settings;
  // The driver's data can be spread over the record and a chain of continuation records. It is
  // joined in chain order into a copy, so the records keep their own pieces.
  TBytes data = pls->Data;
  for (const TContinueRecord* piece = pls->Continue.get(); piece; piece = piece->Continue.get())
    data.insert(data.end(), piece->Data.begin(), piece->Data.end());
  settings.SetData(data);
  return settings;
}

void TXlsFile::SetPrinterDriverSettings(const TPrinterDriverSettings& settings) {
  TPageSetup& setup = ActivePageSetup();
  // Empty settings remove the record, after which GetPrinterDriverSettings returns default
  // settings. Otherwise the new record replaces the old one together with its continuations.
  setup.Pls = settings.IsEmpty() ? nullptr : CreatePlsRecord(settings.GetData());
}

// Keep-together levels. A group of rows keeps its mark on every row but the last.

void TXlsFile::KeepRowsTogether(int32_t firstRow, int32_t lastRow, int32_t level, bool replace) {
  CheckOpen();
  CheckParameterRange(level, 0, INT32_MAX, VxlParam::Level);
  CheckRow(firstRow);
  CheckRow(lastRow);
  TCellList& cells = ActiveSheet().Cells;
  // Turns one-based rows into zero-based indexes and stops before the last row. Rows 3 to 6 mark
  // indexes 2, 3 and 4, which are rows 3, 4 and 5. When lastRow is not greater than firstRow,
  // nothing is marked.
  for (int32_t row = firstRow - 1; row < lastRow - 1; ++row) {
    TRowRecord* record = cells.GetRowRecord(row);
    if (!record) {
      // A row without a record already reads as level 0, so clearing it needs no new record.
      if (level == 0) continue;
      record = &cells.EnsureRowRecord(row);
    }
    // Without replace a level can only go up: 2 over an existing 3 leaves 3, while with replace it
    // becomes 2. Clearing a group therefore takes level 0 with replace set.
    if (replace || record->KeepTogetherLevel < level) record->KeepTogetherLevel = level;
  }
}

void TXlsFile::KeepColsTogether(int32_t firstCol, int32_t lastCol, int32_t level, bool replace) {
  CheckOpen();
  CheckParameterRange(level, 0, INT32_MAX, VxlParam::Level);
  CheckCol(firstCol);
  CheckCol(lastCol);
  // Only the change to zero-based indexes is made here. Unlike the row loop above, the last column
  // is passed on too, and the column list applies level and replace.
  ActiveSheet().Columns().KeepColsTogether(firstCol - 1, lastCol - 1, level, replace);
}

int32_t TXlsFile::GetKeepRowsTogether(int32_t row) const {
  CheckRow(row);
  const TRowRecord* record = ActiveSheet().Cells.GetRowRecord(row - 1);
  // Rows are stored sparsely: one without a record has level 0.
  return record ? record->KeepTogetherLevel : 0;
}

int32_t TXlsFile::GetKeepColsTogether(int32_t col) const {
  CheckCol(col);
  return ActiveSheet().Columns().GetKeepColsTogether(col - 1);
}

bool TXlsFile::HasKeepRowsTogether() const {
  const TCellList& cells = ActiveSheet().Cells;
  // Stops at the first row with a level above 0. Indexes without a record are passed over.
  for (int32_t row = 0; row < cells.RowCount(); ++row)
    if (const TRowRecord* record = cells.GetRowRecord(row); record && record->KeepTogetherLevel > 0) return true;
  return false;
}

bool TXlsFile::HasKeepColsTogether() const {
  const TColInfoList& columns = ActiveSheet().Columns();
  // Asks the column list about each possible column index, so a sheet with no levels costs the
  // full 16384 lookups.
  for (int32_t col = 0; col < kMaxColumns; ++col)
    if (columns.HasKeepColsTogether(col)) return true;
  return false;
}

int32_t TXlsFile::AutoPageBreaks(int32_t percentOfUsedSheet, int32_t pageScale) {
  // The arguments are checked before the workbook, so a value out of range is reported even when
  // no workbook is open.
  CheckParameterRange(percentOfUsedSheet, 0, 100, VxlParam::PercentOfUsedSheet);
  CheckParameterRange(pageScale, 50, 100, VxlParam::PageScale);
  CheckOpen();
  // The render engine registered for autofit measures texts; none lays out pages.
  RaiseNoDrawingRenderEngine();
}

std::vector<TXlsCellRange> TXlsFile::AutoPageBreaksEx(int32_t percentOfUsedSheet) {
  // The scale is fixed at 100, the top of the accepted range, so only the percentage can fail the
  // argument checks. Errors from AutoPageBreaks pass through to the caller.
  AutoPageBreaks(percentOfUsedSheet, 100);
  return {};
}

}  // namespace Vexilo
