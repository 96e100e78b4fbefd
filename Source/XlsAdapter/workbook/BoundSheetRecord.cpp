/*
 * Stores a sheet's entry as the raw BIFF body, with the decoded name held beside it. The getters
 * and setters for offset, visibility and type work directly on the body bytes, while a change of
 * name rebuilds the body because its length may change. New records are built as bytes and go
 * through the same constructor as loaded ones, so both get their name by decoding.
 */
#include "XlsAdapter/workbook/BoundSheetRecord.h"

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/ExcelString.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

namespace {
// The 4-byte stream offset plus the 2-byte option word.
constexpr int64_t kNameOffset = 6;

TBytes BodyWithName(uint32_t streamOffset, uint16_t optionFlags, std::u16string_view name) {
  const TExcelString text = TExcelString::Create(1, name);
  TBytes body(size_t(kNameOffset + text.TotalSize()), 0);
  PutUInt32At(body, 0, streamOffset);
  PutUInt16At(body, 4, optionFlags);
  text.CopyToPtr(body, kNameOffset);
  return body;
}
}  // namespace

TBoundSheetRecord::TBoundSheetRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {
  if (DataSize() < kNameOffset) RaiseFileValueError(u"the BOUNDSHEET record is too short for its sheet's name");
  int64_t size = 0;
  ReadBiff8String(1, Data, kNameOffset, size, name_);
}

std::unique_ptr<TBoundSheetRecord> TBoundSheetRecord::CreateNew(uint16_t optionFlags, std::u16string_view name,
                                                                uint32_t streamOffset) {
  return std::make_unique<TBoundSheetRecord>(kBoundSheetRecordId, BodyWithName(streamOffset, optionFlags, name));
}

std::unique_ptr<TBoundSheetRecord> TBoundSheetRecord::CreateWithRelId(uint16_t optionFlags,
                                                                      std::u16string relationshipId,
                                                                      std::u16string_view name) {
  auto record = CreateNew(optionFlags, name, 0);
  // Kept outside the body, so SaveToStream does not write it.
  record->RelationshipId = std::move(relationshipId);
  return record;
}

TXlsSheetVisible TBoundSheetRecord::GetSheetVisible() const {
  // The file's codes differ from the enum's values, so they are mapped rather than cast. The
  // unlisted code 3 reads as visible.
  switch (GetVisibilityByte() & 0x03) {
    case 1: return TXlsSheetVisible::Hidden;
    case 2: return TXlsSheetVisible::VeryHidden;
    default: return TXlsSheetVisible::Visible;
  }
}

void TBoundSheetRecord::SetSheetVisible(TXlsSheetVisible value) {
  uint8_t bits = 0;
  if (value == TXlsSheetVisible::Hidden) bits = 1;
  else if (value == TXlsSheetVisible::VeryHidden) bits = 2;
  // Replaces bits 0-1 and keeps the other six: 0x41 set to very hidden becomes 0x42.
  SetVisibilityByte(uint8_t((GetVisibilityByte() & ~0x03) | bits));
}

void TBoundSheetRecord::SetSheetName(std::u16string_view name) {
  // The offset and options are read from the old body before it is replaced. If building the new
  // one raises an error, both Data and name_ keep their old values.
  Data = BodyWithName(GetStreamOffset(), GetOptionFlags(), name);
  name_ = name;
}

void TBoundSheetRecord::SaveToStream(IDataStream& stream, TSaveData*, int32_t) const {
  stream.WriteHeader(uint16_t(Id), uint16_t(DataSize()));
  stream.WriteRawMem(Data, 4);
  // Starts where the raw write ended; together the two must cover the DataSize() bytes announced
  // in the header.
  stream.WriteMemAt(Data, 4, DataSize() - 4);
}

void TBoundSheetRecord::SaveToPxl(TPxlStream& stream, TPxlSaveData*) const {
  if (GetSheetType() != 0) return;
  stream.WriteByte(0x85);
  stream.WriteByte(0);
  stream.WriteString(name_);
}

void TBoundSheetRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& section,
                                         TWorkbookLoader&) {
  LoadIntoGlobals<TBoundSheetRecord>(self, section, [](TWorkbookGlobals& globals, auto record) {
    // Records are appended as they arrive, so their order in the file sets the sheet indexes.
    globals.BoundSheets.AddRecord(std::move(record));
  });
}

}  // namespace Vexilo
