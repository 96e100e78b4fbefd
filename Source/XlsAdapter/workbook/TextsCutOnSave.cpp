/*
 * Walks the cells of a workbook and hands ReportLeftOut one entry for each loss it finds. Both
 * entry points share the walk in ForEachCell and first test whether there can be a loss at all, so
 * that a workbook without one is spared the walk. Long texts are found among the shared strings,
 * then matched to cells by the address of their entry; those no cell matched are reported last,
 * without a place.
 */
#include "XlsAdapter/workbook/TextsCutOnSave.h"

#include <memory>
#include <set>
#include <string>

#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellAddress.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {

// An empty cell stands for a text that no cell shows: its message then has no place in front.
void ReportCut(const TSSTEntry& entry, const std::u16string& sheetName, const std::u16string& cell) {
  std::u16string message =
      GetXlsErrorMessage(XlsErr::StringTooLong, {TextForMessage(entry.ToExcelString().Text), kMaxCellTextLength});
  // The place leads the text users see, as a reference to the cell reads.
  if (!cell.empty()) message = sheetName + u"!" + cell + u": " + message;
  // The length handed on is that of the whole text, before the cut.
  ReportLeftOut(std::make_unique<TStringCutOnSave>(std::move(message), sheetName, cell, int32_t(entry.Length())));
}

// Calls visit(sheetName, row, cell) for each cell of the workbook, in sheet, row and column order.
template <class TVisit>
void ForEachCell(const TWorkbook& workbook, const TVisit& visit) {
  for (int32_t s = 0; s < workbook.Sheets.Count(); ++s) {
    const TCellList& cells = workbook.Sheets[s]->Cells;
    const std::u16string sheetName = workbook.Globals().GetSheetName(s);
    for (int32_t row = 0; row < cells.RowCount(); ++row)
      if (const TCellRow* cellRow = cells.GetRow(row))
        for (const TCell& cell : cellRow->Cells) visit(sheetName, row, cell);
  }
}

// Row and column are 0-based here: row 2, column 1 gives "B3".
std::u16string CellReferenceText(int32_t row, const TCell& cell) { return ColumnLetters(cell.Col + 1) + IntToString(row + 1); }

}  // namespace

void ReportRichValuesLeftOut(const TWorkbook& workbook) {
  if (!workbook.Globals().KeptParts.KeepsCellMetadata()) return;
  ForEachCell(workbook, [](const std::u16string& sheetName, int32_t row, const TCell& cell) {
    if (cell.ValueMetadata == 0) return;
    const std::u16string place = CellReferenceText(row, cell);
    ReportLeftOut(std::make_unique<TObjectsLeftOut>(
        VexiloError::PicturesLeftOut,
        sheetName + u"!" + place +
            u": A picture or other rich value in a cell was left out of the save; the cell keeps the value it shows "
            u"without it.",
        sheetName, 1, place));
  });
}

void ReportTextsCutOnSave(const TWorkbook& workbook) {
  const TWorkbookGlobals& globals = workbook.Globals();
  const TSST& sst = globals.SST;
  // Pointers suffice because String cells point at the shared entry itself, so no texts are
  // compared.
  std::set<const TSSTEntry*> tooLong;
  for (int32_t i = 0; i < sst.Count(); ++i)
    if (sst.Entry(i).Length() > size_t(kMaxCellTextLength)) tooLong.insert(&sst.Entry(i));
  if (tooLong.empty()) return;
  std::set<const TSSTEntry*> shown;
  ForEachCell(workbook, [&](const std::u16string& sheetName, int32_t row, const TCell& cell) {
    // The kind is tested first, as Payload holds an entry only for String cells.
    if (cell.Kind != TCellKind::String || !tooLong.contains(cell.Payload.Entry)) return;
    shown.insert(cell.Payload.Entry);
    ReportCut(*cell.Payload.Entry, sheetName, CellReferenceText(row, cell));
  });
  // Goes through the table again rather than the set, whose order is that of addresses, so the
  // reports follow string order.
  for (int32_t i = 0; i < sst.Count(); ++i)
    if (tooLong.contains(&sst.Entry(i)) && !shown.contains(&sst.Entry(i))) ReportCut(sst.Entry(i), u"", u"");
}

}  // namespace Vexilo
