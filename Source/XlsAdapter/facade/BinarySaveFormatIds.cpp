// The number formats of a .xls save: a binary file numbers its formats up to a limit, while a
// package may give a custom format any id (1000, 1001 ...). For the save such formats take the
// free ids of the binary range, lowest first, and the XFs that use them follow; afterwards both go
// back, so that a later package save writes the ids the package had.

#include <functional>
#include <map>
#include <vector>

#include "XlsAdapter/facade/BinarySaveConversions.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// Changes every XF of the list that uses a key of ids to the id it maps to; changed gets the XFs'
// positions.
void RenumberXFs(TXFRecordList& xfs, const std::map<int32_t, int32_t>& ids, std::vector<int32_t>& changed) {
  for (int32_t i = 0; i < xfs.Count(); ++i) {
    const auto it = ids.find(xfs[i]->Values().FormatIndex);
    if (it == ids.end()) continue;
    const int32_t id = it->second;
    changed.push_back(i);
    xfs.ChangeItem(i, [id](TXFRecord& xf) { xf.SetFormatIndex(id); });
  }
}

void RestoreXFs(TXFRecordList& xfs, const std::map<int32_t, int32_t>& ids, const std::vector<int32_t>& changed) {
  for (const int32_t i : changed) {
    const auto it = ids.find(xfs[i]->Values().FormatIndex);
    if (it == ids.end()) continue;
    const int32_t id = it->second;
    xfs.ChangeItem(i, [id](TXFRecord& xf) { xf.SetFormatIndex(id); });
  }
}

}  // namespace

void TBinarySaveConversions::RenumberFormats() {
  TWorkbookGlobals& globals = file_.Workbook().Globals();
  TFormatRecordList& formats = globals.Formats;
  if (formats.Count() <= kLastBiff8Format + 1) return;
  std::vector<int32_t> beyond;
  for (int32_t id = kLastBiff8Format + 1; id < formats.Count(); ++id)
    if (formats.GetItem(id) != nullptr) beyond.push_back(id);
  // Ids above the range without a free id left stay, and the save fails on them as before.
  std::map<int32_t, int32_t> ids;
  int32_t free = kFirstCustomFormat;
  for (const int32_t id : beyond) {
    while (free <= kLastBiff8Format && formats.GetItem(free) != nullptr) ++free;
    if (free > kLastBiff8Format) break;
    if (!formats.MoveRecord(id, free)) continue;
    renumbered_.emplace_back(id, free);
    ids[id] = free;
  }
  RenumberXFs(globals.CellXFs, ids, renumberedCellXFs_);
  RenumberXFs(globals.StyleXFs, ids, renumberedStyleXFs_);
}

void TBinarySaveConversions::RestoreFormatIds() noexcept {
  if (renumbered_.empty()) return;
  TWorkbookGlobals& globals = file_.Workbook().Globals();
  std::map<int32_t, int32_t> back;
  for (const auto& [id, saved] : renumbered_) {
    globals.Formats.MoveRecord(saved, id);
    back[saved] = id;
  }
  renumbered_.clear();
  try {
    RestoreXFs(globals.CellXFs, back, renumberedCellXFs_);
    RestoreXFs(globals.StyleXFs, back, renumberedStyleXFs_);
  } catch (...) {  // ChangeItem allocates only for its index, which holds the XF already
  }
  renumberedCellXFs_.clear();
  renumberedStyleXFs_.clear();
}

}  // namespace Vexilo
