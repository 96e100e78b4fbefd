/*
 * Loads, copies and saves the custom views of a sheet, each a group of settings between a begin
 * and an end record. The begin record adds a view to the list and makes it the current one in the
 * load state; the end record clears that again. The list owns its views in order of arrival and
 * also finds them by GUID.
 */
#include "XlsAdapter/sheets/settings/CustomView.h"

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/records/DataStream.h"

namespace Vexilo {

void WriteUserSViewEndRecord(IDataStream& stream) { WriteWordRecord(stream, kUserSViewEndRecordId, 1); }

TUserSViewBeginRecord::TUserSViewBeginRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {
  // The GUID is the first 16 bytes of the body, so GetGuid can copy them without a check of its
  // own; a longer body is accepted.
  if (Data.size() < 16) RaiseShortBody(u"USERSVIEWBEGIN", Data.size(), 16);
}

TViewGuid TUserSViewBeginRecord::GetGuid() const {
  TViewGuid guid;
  std::copy(Data.begin(), Data.begin() + 16, guid.begin());
  return guid;
}

void TUserSViewBeginRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                          TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TUserSViewBeginRecord>(self, sheet, rcx, loader, loadState,
                                      [](ISheetSettingsHost& host, auto record, TSheetLoadState& state) {
                                        // The list keeps ownership and the load state only borrows
                                        // the pointer. It stays valid when more views are added,
                                        // since the list holds each view through its own
                                        // unique_ptr.
                                        state.CustomView = &host.CustomViews().AddView(std::move(record));
                                      });
}

void TUserSViewEndRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                        TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  loadState.CustomView = nullptr;
  TNotStorableRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
}

std::unique_ptr<TCustomView> TCustomView::CopyForSheet(const TSheetInfo* sheetInfo) const {
  std::unique_ptr<TBaseRecord> begin = TBaseRecord::CopyTo(Begin.get(), sheetInfo);
  // The cast is unchecked: it relies on CopyTo returning a record of the same class as Begin.
  // Ownership passes from the base pointer to the typed one through release.
  auto copy = std::make_unique<TCustomView>(std::unique_ptr<TUserSViewBeginRecord>(
      static_cast<TUserSViewBeginRecord*>(begin.release())));
  copy->Selection = Selection;
  copy->HBreaks.CopyFrom(&HBreaks);
  copy->VBreaks.CopyFrom(&VBreaks);
  copy->PageSetup.CopyFrom(PageSetup, sheetInfo);
  copy->AutoFilter.CopyFrom(AutoFilter, sheetInfo);
  return copy;
}

// The begin and end records must enclose everything else the view writes. TotalSize adds up the
// same parts with the same range, so a part added here has to be added there too.
void TCustomView::SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const {
  Begin->SaveToStream(stream, saveData, 0);
  HBreaks.SaveToStream(stream, saveData, range);
  VBreaks.SaveToStream(stream, saveData, range);
  PageSetup.SaveToStream(stream, saveData, Begin->GetGuid());
  AutoFilter.SaveToStream(stream, saveData);
  WriteUserSViewEndRecord(stream);
}

int64_t TCustomView::TotalSize(const TXlsCellRange* range) const {
  return Begin->TotalSize() + HBreaks.TotalSize(range) + VBreaks.TotalSize(range) + PageSetup.TotalSize() +
         AutoFilter.TotalSize() + UserSViewEndRecordSize;
}

TCustomView& TCustomViewList::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
  return *views_[index];
}

void TCustomViewList::Append(std::unique_ptr<TCustomView> view) {
  // The index is filled before the move, which leaves view null. If two views share a GUID, the
  // later one replaces the earlier in the index, but both stay in the list and both are saved.
  byGuid_[view->Begin->GetGuid()] = view.get();
  views_.push_back(std::move(view));
}

TCustomView& TCustomViewList::AddView(std::unique_ptr<TUserSViewBeginRecord> begin) {
  Append(std::make_unique<TCustomView>(std::move(begin)));
  return *views_.back();
}

TCustomView* TCustomViewList::TryGetView(const TViewGuid& guid) const {
  const auto it = byGuid_.find(guid);
  return it == byGuid_.end() ? nullptr : it->second;
}

std::unique_ptr<TCustomViewList> TCustomViewList::CopyForSheet(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TCustomViewList>();
  // Going through Append gives the new list an index that points to its own copies, not to the
  // views of this list.
  for (const auto& view : views_) copy->Append(view->CopyForSheet(sheetInfo));
  return copy;
}

void TCustomViewList::SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const {
  for (const auto& view : views_) view->SaveToStream(stream, saveData, range);
}

int64_t TCustomViewList::TotalSize(const TXlsCellRange* range) const {
  int64_t size = 0;
  for (const auto& view : views_) size += view->TotalSize(range);
  return size;
}

}  // namespace Vexilo
