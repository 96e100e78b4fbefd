/*
 * Ties a client atom of a drawing to the OBJ or TXO data that follows it in the file. Atoms enter
 * the drawing's object cache when constructed or copied into a drawing, and option buttons enter
 * the radio cache once their client data is in place. When loading, WaitingClientData reports that
 * an atom still needs its data and AssignClientData supplies it. When saving, SplitRecords must
 * count the same client bytes that SaveToStream later writes, or the planned split points no
 * longer fit.
 */
#include "XlsAdapter/drawing/ClientData.h"

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/drawing/BreakList.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/RadioButtonCache.h"
#include "XlsAdapter/records/DataStream.h"

namespace Vexilo {

TEscherClientDataRecord::TEscherClientDataRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                                 TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache)
    : TEscherDataRecord(header, parent, dwgCache, groupCache) {
  if (DwgCache && DwgCache->ObjCache) DwgCache->ObjCache->Add(this);
}

// Leaves the client data empty and does not add the new atom to the object cache; DoCopyTo does
// both for a copy into a drawing.
TEscherClientDataRecord::TEscherClientDataRecord(const TEscherClientDataRecord& other) : TEscherDataRecord(other) {}

TEscherClientDataRecord::~TEscherClientDataRecord() {
  // While the drawing cache is being destroyed, the object and radio caches are left alone.
  if (!DwgCache || DwgCache->Destroying) return;
  if (DwgCache->ObjCache) DwgCache->ObjCache->Remove(this);
  if (DwgCache->RadioCache) DwgCache->RadioCache->Remove(this);
}

std::unique_ptr<TEscherRecord> TEscherClientDataRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherClientDataRecord(*this));
}

// Without this override a cloned text box would become a plain client atom and report kind 2
// instead of 3.
std::unique_ptr<TEscherRecord> TEscherClientTextBoxRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherClientTextBoxRecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherClientDataRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(target);
  auto& client = static_cast<TEscherClientDataRecord&>(*copy);
  if (client.DwgCache && client.DwgCache->ObjCache) client.DwgCache->ObjCache->Add(&client);
  if (clientData_) {
    std::unique_ptr<TBaseClientData> data = clientData_->CopyToDrawing(target);
    // The source's id is dropped, and a new one is taken from the target drawing's counter.
    data->SetId(0);
    if (client.DwgCache) data->ArrangeId(client.DwgCache->MaxObjId);
    data->ArrangeCopyRowsAndCols(target.RowOffset, target.ColOffset, target.SheetInfo);
    client.clientData_ = std::move(data);
    // The copy's option buttons have new ids: they join groups by where they stand.
    if (client.DwgCache && client.DwgCache->RadioCache && client.clientData_->GetClientKind() == 2)
      client.DwgCache->RadioCache->Add(&client, true);
  }
  return copy;
}

void TEscherClientDataRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const {
  TEscherDataRecord::SaveToStream(stream, saveData, breaks);
  if (!clientData_) return;
  const int64_t before = stream.Position();
  clientData_->SaveToStream(stream, saveData);
  // The client bytes are not part of the planned drawing data. If 60 bytes are written here, every
  // later split point moves by 60; otherwise the stream would seem to have passed its next point.
  breaks.AddStreamOffset(stream.Position() - before);
}

void TEscherClientDataRecord::SplitRecords(TEscherSplitState& split) const {
  TEscherDataRecord::SplitRecords(split);
  // Only Total grows, not RecordSize, because these bytes lie outside the drawing record being
  // filled.
  if (clientData_) split.Total += clientData_->TotalSize();
  // The escher data after the OBJ or TXO opens a new MSODRAWING record.
  split.PendingId = 0x00EC;
}

bool TEscherClientDataRecord::WaitingClientData(int32_t& kind) const {
  // The kind is set even when the answer is false.
  kind = ClientKind();
  return Loaded() && !clientData_;
}

void TEscherClientDataRecord::AssignClientData(std::unique_ptr<TBaseClientData> data) {
  clientData_ = std::move(data);
  // Null is accepted and just removes the data held so far.
  if (!clientData_ || !DwgCache) return;
  // The file's id is kept and the counter is raised to cover it: with a counter of 5, id 9 makes
  // it 9, while id 3 leaves it at 5.
  DwgCache->MaxObjId = std::max(DwgCache->MaxObjId, clientData_->GetId());
  // Read from a file: an option button follows the chain its group has there.
  if (DwgCache->RadioCache && clientData_->GetClientKind() == 2) DwgCache->RadioCache->Add(this, false);
}

void TEscherClientDataRecord::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                                 bool onOwnSheet, const IChangedSheetTest* sheets) {
  // Only the client data is adjusted; the atom's own bytes stay as they are.
  if (clientData_) clientData_->ArrangeInsertRange(range, rowCount, colCount, onOwnSheet, sheets);
}

void TEscherClientDataRecord::ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset,
                                               bool onOwnSheet, const IChangedSheetTest* sheets) {
  if (clientData_) clientData_->ArrangeMoveRange(range, rowOffset, colOffset, onOwnSheet, sheets);
}

}  // namespace Vexilo
