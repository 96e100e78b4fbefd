// The conditional formats a package save has no form for: the CF12 rules of a binary file's
// sheets, reported sheet by sheet. (A binary save of a package's rules is a save-time conversion.)
#include "Core/base/VexiloErrorInfo.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxCondFmts.h"

namespace Vexilo {

void TXlsFile::ReportCondFmtsLeftOut(TFileFormats format) const {
  if (!TraceHandlerActive() || (format != TFileFormats::Xlsx && format != TFileFormats::Xlsm)) return;
  const std::vector<std::u16string> names = workbook_->SheetNames();
  for (int32_t i = 0; i < workbook_->SheetCount(); ++i)
    ReportCondFmtRulesLeftOut(names[size_t(i)], BinaryOnlyRuleCount(*workbook_->Sheets[i]));
}

}  // namespace Vexilo
