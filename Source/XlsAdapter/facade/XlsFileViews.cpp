// Views of a workbook object: a second object over the same workbook, for callers that need to
// walk another sheet without changing the active sheet of the object they were given.
#include "Core/formula/UserDefinedFunction.h"
#include "Core/numberformat/NumberFormat.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/ole2/Ole2Properties.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

namespace Vexilo {

TXlsFile::TXlsFile(TXlsFile& source, TViewOf)
    : AllowOverwritingFiles(source.AllowOverwritingFiles), workbook_(source.workbook_), viewOf_(&source) {
  VirtualMode = source.VirtualMode;
  OnVirtualCellStartReading = source.OnVirtualCellStartReading;
  OnVirtualCellRead = source.OnVirtualCellRead;
  OnVirtualCellEndReading = source.OnVirtualCellEndReading;
  OmitRangeNameFormulaText = source.OmitRangeNameFormulaText;
  keptOle2_ = source.keptOle2_;
  activeSheet_ = source.activeSheet_;
  fileName_ = source.fileName_;
  lastFileFormat_ = source.lastFileFormat_;
  recalcMode_ = source.recalcMode_;
  formulasInvalid_ = source.formulasInvalid_;
  storeEmptyStrings_ = source.storeEmptyStrings_;
  useRIdPrefix_ = source.useRIdPrefix_;
  autofitCellMargin_ = source.autofitCellMargin_;
  auxScaleFactor_ = source.auxScaleFactor_;
  colWidthCorrection_ = source.colWidthCorrection_;
  rowHeightCorrection_ = source.rowHeightCorrection_;
  recalcAuxFlag_ = source.recalcAuxFlag_;
  // A view of a view shares with the first source.
  if (source.viewOf_) viewOf_ = source.viewOf_;
}

std::unique_ptr<TXlsFile> TXlsFile::CreateSharedCopy() {
  return std::unique_ptr<TXlsFile>(new TXlsFile(*this, TViewOf{}));
}

}  // namespace Vexilo
