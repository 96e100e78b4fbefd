/*
 * Tells worksheets from dialog sheets, creates sheets of the same class for a given workbook, and
 * writes a worksheet to a PXL stream in a fixed record order.
 */
#include "XlsAdapter/sheets/WorkSheet.h"

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

TSheetType TWorkSheet::SheetType() const {
  // Worked out at each call, so the type follows the option when it changes.
  return SheetGlobals().GetWsBoolOption(TWsBoolOption::Dialog) ? TSheetType::Dialog : TSheetType::Worksheet;
}

std::unique_ptr<TSheet> TWorkSheet::NewSheetOfSameKind(ISheetWorkbook& workbook) const {
  return std::make_unique<TWorkSheet>(workbook);
}

void TWorkSheet::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  // Tested before the first write, so a sheet without BOF or EOF leaves nothing in the stream.
  if (!BOF() || !EOF_()) RaiseXlsError(XlsErr::SectionNotLoaded);
  BOF()->SaveToPxl(stream, saveData);
  SheetGlobals().SaveToPxl(stream, saveData);
  Columns().SaveToPxl(stream, saveData);
  Cells.SaveToPxl(stream, saveData);
  Window().SaveToPxl(stream, saveData);
  // The selection belongs to the window object but is written by a call of its own.
  Window().Selection.SaveToPxl(stream);
  EOF_()->SaveToPxl(stream, saveData);
}

std::unique_ptr<TSheet> TMacroSheet::NewSheetOfSameKind(ISheetWorkbook& workbook) const {
  return std::make_unique<TMacroSheet>(workbook);
}

}  // namespace Vexilo
