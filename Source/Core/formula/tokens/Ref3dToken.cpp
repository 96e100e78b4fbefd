#include "Core/formula/tokens/Ref3dToken.h"

#include <memory>
#include <string>
#include <utility>

#include "Core/cells/Address.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/BaseAggregate.h"
#include "Core/cells/FormulaValue.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

void Evaluate3dReference(const TBaseRefToken& token, TWorkbookInfo& info, TBaseAggregate* aggregate,
                         TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  if (token.IsInvalid()) return result.SetError(kErrorRef);
  std::u16string fileName;
  int32_t firstSheet = 0;
  int32_t lastSheet = 0;
  IEvaluationWorkbook* linked = nullptr;
  const int32_t usable = token.GetExternSheetInfo(info, fileName, lastSheet, firstSheet, &linked);
  if (usable != kNoError) return result.SetError(usable);
  // A range of sheets stored backwards names the same sheets.
  if (firstSheet > lastSheet) std::swap(firstSheet, lastSheet);
  const bool external = !fileName.empty();

  // Only a reference to the formula's own sheet moves with the offsets of the evaluation; the others
  // stay where they point. Relative parts of the relative forms still count from the formula's cell.
  const bool ownSheetOnly = !external && firstSheet == lastSheet && firstSheet == info.Sheet;
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  token.CornersFor(info.Row, info.Col, ownSheetOnly ? info.RowOffset : 0, ownSheetOnly ? info.ColOffset : 0, row1,
                   col1, row2, col2);

  std::unique_ptr<TWorkbookInfo> otherInfo;
  TWorkbookInfo* target = &info;
  if (external) {
    // The open workbook the entry names (GetExternSheetInfo answered kNoError, so there is one).
    otherInfo = info.Clone();
    otherInfo->Workbook = linked;
    target = otherInfo.get();
  }
  if (!IsValidCellOnSheet(*target, firstSheet, row1, col1) || !IsValidCellOnSheet(*target, lastSheet, row2, col2)) {
    return result.SetError(kErrorRef);
  }

  if (aggregate != nullptr) {
    const TCellBlock block{.FirstSheet = firstSheet,
                           .LastSheet = lastSheet,
                           .FirstRow = row1 + 1,
                           .FirstCol = col1 + 1,
                           .LastRow = row2 + 1,
                           .LastCol = col2 + 1};
    return aggregate->AggregateRange(*target, block, calcState, options, result);
  }
  const TAddress first = TAddress::Create(target->Workbook, fileName, firstSheet, row1 + 1, col1 + 1);
  if (token.IsSingleCell() && firstSheet == lastSheet) return result.SetCellAddress(first);
  result.SetAddressPair(first, TAddress::Create(target->Workbook, fileName, lastSheet, row2 + 1, col2 + 1), false);
}

}  // namespace Vexilo
