/*
 * Creates, edits and writes the workbook's window record directly on its raw body, addressing
 * fields by byte offset. Corrections needed for the file are made on a copy while saving, so the
 * body in memory keeps the values it was read with.
 */
#include "XlsAdapter/sheets/settings/Window1Record.h"

#include <algorithm>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/SaveData.h"

namespace Vexilo {

namespace {
constexpr size_t kWindow1Size = 18;
constexpr uint8_t kNewWindow1Body[kWindow1Size] = {0, 0, 0, 0, 0xF9, 0x51, 0x47, 0x31, 0x38, 0, 0, 0, 0, 0, 1, 0, 0x58, 0x02};

// Without save data the record is written.
bool LeavesOut(const TSaveData* saveData) { return saveData && (saveData->DumpFlags & kDumpLeavesOutWindow1); }
}  // namespace

TWindow1Record::TWindow1Record(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}

std::unique_ptr<TWindow1Record> TWindow1Record::CreateNew() {
  return std::make_unique<TWindow1Record>(kWindow1RecordId, TBytes(std::begin(kNewWindow1Body), std::end(kNewWindow1Body)));
}

void TWindow1Record::SetActiveSheet(int32_t sheet) {
  PutUInt16At(Data, 10, static_cast<uint16_t>(sheet));
  PutUInt16At(Data, 12, static_cast<uint16_t>(0));
  PutUInt16At(Data, 14, static_cast<uint16_t>(1));
}

TBytes TWindow1Record::SavedBody() const {
  TBytes body = Data;
  // The fixed offsets below need the full 18 bytes.
  if (body.size() < kWindow1Size) return body;  // a body cut short is kept as it is
  PutUInt16At(body, 4, static_cast<uint16_t>(GetWidth()));
  PutUInt16At(body, 6, static_cast<uint16_t>(GetHeight()));
  // Byte 9 is the high half of the little-endian options word at offset 8: options 0x0138 are
  // saved as 0x0038.
  body[9] = 0;
  return body;
}

void TWindow1Record::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const {
  if (LeavesOut(saveData)) return;
  SaveDataToStream(stream, SavedBody());
  // A continuation read after the body (it means nothing to the window) goes back as read.
  SaveContinuesToStream(stream);
}

void TWindow1Record::SaveToPxl(TPxlStream& stream, TPxlSaveData*) const {
  // The Pxl form carries only the active sheet from the body, after a zero word.
  stream.WriteByte(kWindow1RecordId);
  stream.WriteWord(0);
  stream.WriteWord(static_cast<uint16_t>(GetActiveSheet()));
}

}  // namespace Vexilo
