#include "XlsAdapter/sheets/WorkSheet.h"

#include "XlsAdapter/sheets/settings/SheetGlobals.h"

namespace Vexilo {

TSheetType TWorkSheet::SheetType() const {
  return SheetGlobals().GetWsBoolOption(TWsBoolOption::Dialog) ? TSheetType::Dialog : TSheetType::Worksheet;
}

std::unique_ptr<TSheet> TWorkSheet::NewSheetOfSameKind(ISheetWorkbook& workbook) const {
  return std::make_unique<TWorkSheet>(workbook);
}

std::unique_ptr<TSheet> TMacroSheet::NewSheetOfSameKind(ISheetWorkbook& workbook) const {
  return std::make_unique<TMacroSheet>(workbook);
}

}  // namespace Vexilo
