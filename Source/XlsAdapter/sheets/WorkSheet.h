#pragma once
// Worksheets (also dialog sheets: a worksheet whose WSBOOL carries the dialog option) and Excel 4
// macro sheets. Both are written by the section base in its fixed order.

#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

class TWorkSheet : public TSheet {
 public:
  // The column list keeps STANDARDWIDTH.
  explicit TWorkSheet(ISheetWorkbook& workbook) : TSheet(workbook, true) {}
  // 2 when WSBOOL has the dialog option, else 0.
  TSheetType SheetType() const override;
  std::unique_ptr<TSheet> NewSheetOfSameKind(ISheetWorkbook& workbook) const override;
  // BOF, default row height, columns, rows and cells, window and pane, selection, EOF (XlsErr 29
  // without BOF or EOF).
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
};

class TMacroSheet : public TSheet {
 public:
  explicit TMacroSheet(ISheetWorkbook& workbook) : TSheet(workbook, true) {}
  TSheetType SheetType() const override { return TSheetType::MacroSheet; }
  // An INTL record read into the sheet marks it; it then writes INTL after its BOF. Copies start clear.
  bool IsInternationalMacro() const override { return international_; }
  void SetInternationalMacro(bool value) override { international_ = value; }
  std::unique_ptr<TSheet> NewSheetOfSameKind(ISheetWorkbook& workbook) const override;

 private:
  bool international_ = false;
};

}  // namespace Vexilo
