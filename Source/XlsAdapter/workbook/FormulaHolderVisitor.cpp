/*
 * Walks the sheets in index order and then the defined names, handing each formula by reference to
 * the visit set for its kind, so that a visit can change it in place. A kind whose std::function
 * is empty is skipped before its list is read.
 */
#include "XlsAdapter/workbook/FormulaHolderVisitor.h"

#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

void VisitFormulaHolders(TWorkbook& workbook, const TFormulaHolderVisitor& visit) {
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    TSheet& sheet = *workbook.Sheets[s];
    if (visit.Cell) {
      const TCellList& cells = sheet.Cells;
      for (int32_t row = 0; row < cells.RowCount(); ++row)
        for (int32_t i = 0; i < cells.CellCount(row); ++i) {
          const TCell& cell = cells.CellAt(row, i);
          // Payload.Record is read only where Kind says the cell holds a record; a record that is
          // no formula gives null here and is passed over.
          TFormulaRecord* formula = cell.Kind == TCellKind::Record ? cell.Payload.Record->AsFormulaRecord() : nullptr;
          if (formula != nullptr) visit.Cell(s, row, cell.Col, *formula, formula->ArrayRecord());
        }
    }
    if (visit.Rule)
      for (int32_t i = 0; i < sheet.DataValidations.Count(); ++i) {
        TDataValidation& rule = sheet.DataValidations[i];
        int32_t baseRow = 0, baseCol = 0;
        // Both are set again on failure, so the corner is (0, 0) whatever the call left in them.
        if (!rule.RangeValuesList->GetTopLeftCorner(baseRow, baseCol)) baseRow = baseCol = 0;
        // Both formulas are passed without a test for content, so a visit must cope with an empty
        // one.
        visit.Rule(s, rule, baseRow, baseCol, rule.FirstFormula);
        visit.Rule(s, rule, baseRow, baseCol, rule.SecondFormula);
      }
    if (visit.FormatRule)
      for (int32_t b = 0; b < sheet.ConditionalFormats.Count(); ++b) {
        TCondFmt& block = sheet.ConditionalFormats[b];
        for (const auto& rule : block.Rules) {
          visit.FormatRule(s, block.Bounds.R1, block.Bounds.C1, rule->FirstFormula);
          visit.FormatRule(s, block.Bounds.R1, block.Bounds.C1, rule->SecondFormula);
        }
      }
  }
  if (visit.Name) {
    TNameRecordList& names = workbook.Globals().Names;
    for (int32_t i = 0; i < names.Count(); ++i) visit.Name(i, *names[i]);
  }
}

}  // namespace Vexilo
