#include "XlsAdapter/sheets/CellMergingRecord.h"

#include <string>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

// A damaged file may merge columns past the last one of the binary file it was read from (its
// 16-bit columns reach past 256), which the file's own save cannot write again: such a block is
// cut at that file's last column, or left out when it starts past it.
void CutAtLastColumn(TMergedCells& merged) {
  constexpr int32_t lastCol = TCellList::MaxBiff8Col;
  TRangeValuesList& ranges = *merged.RangeValuesList;
  for (int32_t i = ranges.Count() - 1; i >= 0; --i) {
    TExcelRange& range = *ranges.GetItem(i);
    if (range.C1 <= lastCol && range.C2 <= lastCol) continue;
    const std::u16string stored = u"R" + IntToString(range.R1 + 1) + u"C" + IntToString(range.C1 + 1) + u":R" +
                                  IntToString(range.R2 + 1) + u"C" + IntToString(range.C2 + 1);
    if (range.C1 > lastCol) {
      ranges.Delete(i);
      ReportValueMended(u"The merged range " + stored + u" starts past the sheet's last column and was left out.", stored);
      continue;
    }
    range.C2 = lastCol;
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
