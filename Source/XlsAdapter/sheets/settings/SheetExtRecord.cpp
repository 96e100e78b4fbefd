/*
 * Turns a sheet's tab colour and flags into record bytes and back. The constructor starts from the
 * palette index and, in the 40-byte form, can replace it with the full colour; SaveToStream
 * derives both again from TabColor, so the bytes once read are not kept. LoadIntoSheet hands the
 * record to the sheet's host.
 */
#include "XlsAdapter/sheets/settings/SheetExtRecord.h"

#include <bit>

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

namespace {

constexpr uint16_t kSheetExtSize = 40;
// Written when the colour has no index from 8 to 63. It fills the seven index bits exactly, so it
// never touches the flag at 0x80.
constexpr uint32_t kNoPaletteIndex = 127;

// The extended colour's kinds in the file.
enum : uint32_t { kExtAutomatic = 0, kExtIndexed = 1, kExtRgb = 2, kExtTheme = 3 };

}  // namespace

TSheetExtRecord::TSheetExtRecord(int32_t id, const TBytes& data) : Id(id) {
  TRecordReader body(data);
  body.Skip(16);
  const uint16_t index = body.ReadUInt16() & 0x7F;
  TabColor = TExcelColor::FromBiffIndex(index);
  // A shorter record ends here with its palette colour, and both flags keep the defaults of the
  // class.
  if (data.size() < kSheetExtSize) return;
  body.Skip(2);
  const uint8_t low = body.ReadByte(), high = body.ReadByte();
  // The flags word repeats the index in its low seven bits; the full colour is taken only when the
  // two copies agree.
  if ((low & 0x7F) == index) TabColor = TExcelColor::FromExtColor(data, 24, 32, 28, 28, false, int32_t(GetUInt32At(data, 24)));
  CondFmtCalc = low & 0x80;
  NotPublished = high & 0x01;
}

std::unique_ptr<TSheetExtRecord> TSheetExtRecord::CreateNew(const TExcelColor& color) {
  std::unique_ptr<TSheetExtRecord> record(new TSheetExtRecord());
  record->TabColor = color;
  return record;
}

void TSheetExtRecord::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const {
  uint32_t index = kNoPaletteIndex;
  if (!TabColor.IsAutomatic()) {
    const int32_t biff = TabColor.ToBiffIndex(saveData ? saveData->Workbook : nullptr, 0);
    if (biff >= 8 && biff < 64) index = static_cast<uint32_t>(biff);
  }
  uint32_t kind = kExtAutomatic, value = 0;
  switch (TabColor.Kind) {
    case TColorType::Automatic: break;
    case TColorType::RGB: {
      const uint32_t argb = TabColor.RGB().Argb;
      kind = kExtRgb;
      // The red and blue bytes change places: Argb 0xFF112233 becomes 0xFF332211.
      value = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16) | 0xFF000000u;  // red, green, blue, 0xFF
      break;
    }
    case TColorType::Theme: kind = kExtTheme, value = static_cast<uint32_t>(TabColor.Theme()); break;
    case TColorType::Indexed: kind = kExtIndexed, value = index; break;
    // Raised before the header is written, so a refused colour leaves no half record in the
    // stream.
    default: RaiseXlsError(XlsErr::ErrorReadingRecords);
  }
  stream.WriteHeader(kSheetExtRecordId, kSheetExtSize);
  stream.Write16(kSheetExtRecordId);
  const uint8_t zeros[10] = {};
  stream.Write(zeros, 10);
  stream.Write32(kSheetExtSize);
  stream.Write32(index);
  // Index 10 with both flags gives 0x18A, which the constructor splits into 0x8A (index 10 and
  // 0x80) and 0x01.
  stream.Write32(index | (CondFmtCalc ? 0x80u : 0) | (NotPublished ? 0x100u : 0));
  stream.Write32(kind);
  stream.Write32(value);
  const uint64_t tint = std::bit_cast<uint64_t>(TabColor.Tint);
  stream.Write32(static_cast<uint32_t>(tint));
  stream.Write32(static_cast<uint32_t>(tint >> 32));
}

void TSheetExtRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                    TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TSheetExtRecord>(self, sheet, rcx, loader, loadState, [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
    host.SetSheetExt(std::move(record));
  });
}

}  // namespace Vexilo
