/*
 * Copies, sizes and writes the optional records that make up a sheet's window, together with its
 * pane selections. A record that is not set is skipped when writing and counts as 0 bytes.
 * SaveToStream and TotalSize have to choose the same records for the same isDialog value, so a
 * change to one needs the matching change in the other.
 */
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

namespace {
template <class T>
std::unique_ptr<T> CopyWindowRecord(const std::unique_ptr<T>& record, const TSheetInfo* sheetInfo) {
  std::unique_ptr<TBaseRecord> copy = TBaseRecord::CopyTo(record.get(), sheetInfo);
  // The cast is unchecked, so it relies on the copy having the same concrete type as its source;
  // release passes ownership to the typed pointer.
  return std::unique_ptr<T>(static_cast<T*>(copy.release()));
}

int64_t WindowRecordSize(const TBaseRecord* record) { return record ? record->TotalSize() : 0; }
}  // namespace

std::unique_ptr<TWindow> TWindow::CopyForSheet(const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TWindow>();
  copy->Window2 = CopyWindowRecord(Window2, sheetInfo);
  copy->Plv = CopyWindowRecord(Plv, sheetInfo);
  copy->Scl = CopyWindowRecord(Scl, sheetInfo);
  copy->Pane = CopyWindowRecord(Pane, sheetInfo);
  copy->Selection = Selection;
  copy->ZoomToFit = ZoomToFit;
  copy->FutureStorage = FutureStorage;
  return copy;
}

void TWindow::SaveToStream(IDataStream& stream, TSaveData* saveData, bool isDialog) const {
  if (Window2) Window2->SaveToStream(stream, saveData, 0);
  if (!isDialog) {
    if (Plv) Plv->SaveToStream(stream, saveData, 0);
    if (Scl) Scl->SaveToStream(stream, saveData, 0);
  }
  if (Pane) Pane->SaveToStream(stream, saveData, 0);
  Selection.SaveToStream(stream, saveData, this);
}

int64_t TWindow::TotalSize(const TSaveData* saveData, bool isDialog) const {
  int64_t size = WindowRecordSize(Window2.get()) + WindowRecordSize(Pane.get()) + Selection.TotalSize(saveData, this);
  if (!isDialog) size += WindowRecordSize(Plv.get()) + WindowRecordSize(Scl.get());
  return size;
}

void TWindow::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  if (Window2) Window2->SaveToPxl(stream, saveData);
  if (Pane) Pane->SaveToPxl(stream, saveData);
}

void TWindow::EnsureWindow2(bool isChart) {
  // An existing WINDOW2 is kept untouched, so isChart matters only when one has to be created.
  if (!Window2) Window2 = TWindow2Record::CreateNew(isChart);
}

void TWindow::TakeWindowRecords(TWindow& other) {
  // The assignment drops the records held here, even when the other window has none to give; Plv,
  // Scl and Selection stay as they were.
  Window2 = std::move(other.Window2);
  Pane = std::move(other.Pane);
}

}  // namespace Vexilo
