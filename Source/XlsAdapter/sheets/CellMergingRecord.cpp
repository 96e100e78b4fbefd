#include "XlsAdapter/sheets/CellMergingRecord.h"

#include <string>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

// A damaged file may merge columns past the sheet's last one, which no sheet holds and a package
// cannot name: such a block is cut at the last column, or left out when it starts past it.
void CutAtLastColumn(TMergedCells& merged) {
  TRangeValuesList& ranges = *merged.RangeValuesList;
  for (int32_t i = ranges.Count() - 1; i >= 0; --i) {
    TExcelRange& range = *ranges.GetItem(i);
    if (range.C1 <= MaxColumnIndex() && range.C2 <= MaxColumnIndex()) continue;
    const std::u16string stored = u"R" + IntToString(range.R1 + 1) + u"C" + IntToString(range.C1 + 1) + u":R" +
                                  IntToString(range.R2 + 1) + u"C" + IntToString(range.C2 + 1);
    if (range.C1 > MaxColumnIndex()) {
      ranges.Delete(i);
      ReportValueMended(u"The merged range " + stored + u" starts past the sheet's last column and was left out.", stored);
      continue;
    }
    range.C2 = MaxColumnIndex();
    ReportValueMended(u"The merged range " + stored + u" was cut at the sheet's last column.", stored);
  }
}

}  // namespace

void TCellMergingRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                       TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  auto* target = dynamic_cast<TSheet*>(&sheet);
  if (!target) return TBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
  auto merged = std::make_unique<TMergedCells>();
  merged->LoadFromStream(*this);
  CutAtLastColumn(*merged);
  target->MergedCells.Add(std::move(merged));
  self.reset();
}

}  // namespace Vexilo
