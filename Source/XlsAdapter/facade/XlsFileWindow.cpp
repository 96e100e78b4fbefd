// How the workbook object's active sheet is shown: the options of its window (WINDOW2).

#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

bool TXlsFile::GetShowFormulaText() const {
  const TWindow2Record* window = ActiveSheet().Window().Window2.get();
  return window && window->GetShowFormulas();
}

void TXlsFile::SetShowFormulaText(bool value) {
  TSheet& sheet = ActiveSheet();
  sheet.Window().EnsureWindow2(sheet.IsChart());
  sheet.Window().Window2->SetShowFormulas(value);
}

}  // namespace Vexilo
