#include "XlsAdapter/sheets/CellMergingRecord.h"

#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

void TCellMergingRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                       TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  auto* target = dynamic_cast<TSheet*>(&sheet);
  if (!target) return TBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
  auto merged = std::make_unique<TMergedCells>();
  merged->LoadFromStream(*this);
  target->MergedCells.Add(std::move(merged));
  self.reset();
}

}  // namespace Vexilo
