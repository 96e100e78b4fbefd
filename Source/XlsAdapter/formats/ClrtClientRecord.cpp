/*
 * Hands the record over to the workbook globals while loading; the lambda moves it into
 * ClrtClient, replacing an earlier one.
 */
#include "XlsAdapter/formats/ClrtClientRecord.h"

#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

void TClrtClientRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals, TWorkbookLoader&) {
  LoadIntoGlobals<TClrtClientRecord>(self, globals, [](TWorkbookGlobals& g, auto record) { g.ClrtClient = std::move(record); });
}

}  // namespace Vexilo
