/*
 * Builds, checks and writes the BOF record that opens the workbook globals or a sheet. A body
 * comes either from loaded data or from the built-in template and always ends up at least 16 bytes
 * long, which the version lookup and the saving code rely on. Saving takes the version, the type
 * and the tail from that body and the bytes between them from constants. A BOF met inside a
 * section raises an error instead of being placed.
 */
#include "XlsAdapter/records/BOFRecord.h"

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/PxlStream.h"

namespace Vexilo {

namespace {
constexpr uint8_t kTemplate[16] = {0x00, 0x06, 0x05, 0x00, 0xAA, 0x1F, 0xCD, 0x07,
                                   0xC9, 0x00, 0x01, 0x00, 0x06, 0x04, 0x00, 0x00};
// Build 0x1FAA, year 0x07CD, flags 0x000100C9, lowest version 6: what every saved BOF carries.
constexpr uint8_t kSavedBuildAndVersion[9] = {0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0x00, 0x01, 0x00, 0x06};
constexpr uint8_t kSavedLastVersion = 0x04;
constexpr size_t kBiff8BodySize = 16;
// 4 bytes from the body, 9 constant bytes and the last-version byte make 14; from this offset on
// the body's own bytes are written again.
constexpr size_t kFixedSavedPart = 14;
}  // namespace

// The length test comes first because the version and type words end at byte 4. A body longer than
// 16 bytes keeps its extra bytes, and they are saved too.
TBOFRecord::TBOFRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {
  if (Data.size() < 4) RaiseFileValueError(u"the BOF record is too short for its version and kind");
  if (GetUInt16At(Data, 0) != 0x0600) RaiseXlsError(XlsErr::OldExcelVersion);
  if (Data.size() < kBiff8BodySize) Data.resize(kBiff8BodySize, 0);
}

TBOFRecord::TBOFRecord(TTemplate) : TxBaseRecord(kBOFRecordId, TBytes(std::begin(kTemplate), std::end(kTemplate))) {}

// Below version 5 the template's 4 stays in byte 13, so GetVersionKind gives 1; version 5 gives 2
// and later ones give 3. SaveToStream writes its own constant in place of this byte.
std::unique_ptr<TBOFRecord> TBOFRecord::CreateGlobals(int32_t version) {
  std::unique_ptr<TBOFRecord> bof(new TBOFRecord(TTemplate{}));
  if (version == 5) bof->Data[13] = 6;
  else if (version > 5) bof->Data[13] = 7;
  return bof;
}

std::unique_ptr<TBOFRecord> TBOFRecord::CreateForSheet(int32_t kind) {
  std::unique_ptr<TBOFRecord> bof(new TBOFRecord(TTemplate{}));
  switch (kind) {
    case 0:
    case 2: PutUInt16At(bof->Data, 2, kWorksheet); break;
    case 1: PutUInt16At(bof->Data, 2, kChart); break;
    case 3: PutUInt16At(bof->Data, 2, kMacroSheet); break;
    default: break;
  }
  return bof;
}

// Only the type word is carried over. The version word stays the template's, so the result is a
// BIFF8 record whatever version the source body names.
std::unique_ptr<TBOFRecord> TBOFRecord::CreateFromBiff5(const TBytes& biff5Body) {
  if (biff5Body.size() < 4) RaiseFileValueError(u"the BOF record is too short for its version and kind");
  const uint16_t type = GetUInt16At(biff5Body, 2);
  if (type == kGlobals) return CreateGlobals(4);
  std::unique_ptr<TBOFRecord> bof(new TBOFRecord(TTemplate{}));
  PutUInt16At(bof->Data, 2, type);
  return bof;
}

int32_t TBOFRecord::GetVersionKind() const {
  const uint8_t v = Data[13];
  if (v < 4) return 0;
  if (v == 4) return 1;
  if (v == 6) return 2;
  return 3;
}

void TBOFRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const {
  // The deterministic dump may leave BOF records out (bit 3 of its flags).
  if (saveData && (saveData->DumpFlags & kDumpLeavesOutBOF)) return;
  // The constructor keeps at least 16 bytes, so the fixed part always fits the length written.
  stream.WriteHeader(static_cast<uint16_t>(Id), static_cast<uint16_t>(Data.size()));
  stream.WriteRawMem(Data, 4);
  stream.WriteRawMem(kSavedBuildAndVersion, sizeof kSavedBuildAndVersion);
  stream.WriteRawMem(std::span<const uint8_t>(&kSavedLastVersion, 1), 1);
  // A 16-byte body leaves 2 bytes to write here, so the bytes written add up to the length in the
  // header.
  stream.WriteRawMemAt(Data, kFixedSavedPart, static_cast<int64_t>(Data.size() - kFixedSavedPart));
}

void TBOFRecord::SaveToPxl(TPxlStream& stream, TPxlSaveData*) const {
  const uint16_t type = BofType();
  // Tested before the first write, so a refused type leaves nothing in the stream.
  if (type != kGlobals && type != kWorksheet)
    throw EAssertionFailed(u"Only streams valid on Pxl are Globals and Worksheets");
  stream.WriteByte(9);
  stream.WriteWord(0x010F);
  stream.WriteWord(type);
}

void TBOFRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>&, TBaseSection&, TRCX*, TBaseRecordLoader&,
                               TSheetLoadState&) {
  RaiseFileValueError(u"a BOF stands inside a sheet, before its EOF");
}

void TBOFRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>&, TBaseSection&, TWorkbookLoader&) {
  RaiseFileValueError(u"a BOF stands inside the workbook globals, before their EOF");
}

}  // namespace Vexilo
