/*
 * Holds the view settings of one sheet and moves them between BIFF bodies, option accessors and
 * two output formats. The constructor decodes a body once, then LoadIntoSheet marks the record as
 * belonging to a chart sheet or not and hands it to the sheet's window. The getters of single
 * options go through EffectiveOptions, so their answers depend on that mark, while SaveToStream
 * writes the stored word. DataSize, taken from the body or chosen by CreateNew, decides whether
 * the zooms are written.
 */
#include "XlsAdapter/sheets/settings/Window2Record.h"

#include <algorithm>

#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

namespace {
constexpr int32_t kAutomaticGridColorIndex = 64;
}

TWindow2Record::TWindow2Record(int32_t id, const TBytes& data) : Id(id) {
  if (data.size() != 10 && data.size() != 18)
    RaiseFileValueError(u"the WINDOW2 record holds " + IntToString(int32_t(data.size())) +
                        u" bytes, neither 10 nor 18");
  TRecordReader body(data);
  Options = body.ReadUInt16();
  TopRow = body.ReadUInt16();
  LeftCol = body.ReadUInt16();
  GridLineColor = TExcelColor::FromBiffIndex(body.ReadUInt16());
  body.Skip(2);
  // A 10-byte body is used up here and the zooms keep their default of 0. An 18-byte body has 8
  // bytes left, of which the last two are not kept.
  if (body.Remaining() > 0) {
    ScalePageBreakPreview = body.ReadUInt16();
    ScaleNormal = body.ReadUInt16();
    Reserved14 = body.ReadUInt16();
  }
  DataSize = static_cast<int32_t>(data.size());
}

std::unique_ptr<TWindow2Record> TWindow2Record::CreateNew(bool isChart) {
  std::unique_ptr<TWindow2Record> record(new TWindow2Record());
  // 0x00B6 is 0x80 + 0x20 + 0x10 + 0x04 + 0x02, so a new record is neither frozen, selected nor
  // active.
  record->Options = 0x00B6;
  record->GridLineColor = TExcelColor::FromBiffIndex(kAutomaticGridColorIndex);
  record->DataSize = isChart ? 10 : 18;
  return record;
}

std::unique_ptr<TBaseRecord> TWindow2Record::DoCopyTo(const TSheetInfo*) const {
  auto copy = std::make_unique<TWindow2Record>(*this);
  copy->Options &= ~(Window2Options::Selected | Window2Options::Active);
  return copy;
}

uint16_t TWindow2Record::EffectiveOptions() const {
  if (IsChartSheet) return (Options & Window2Options::Selected) | Window2Options::ShowZeros;
  return Options;
}

void TWindow2Record::SetOptions(uint16_t value) {
  // UserBits leaves out both frozen bits, selected and active, so these come from the effective
  // word whatever value holds. On a worksheet, 0x0208 set to 0x0002 gives 0x020A.
  Options = (EffectiveOptions() & ~Window2Options::UserBits) | (value & Window2Options::UserBits);
}

void TWindow2Record::SetOption(uint16_t bit, bool value) {
  // The effective word is the starting point, so on a chart sheet one change also drops the stored
  // bits it hides: 0x06B6 with ShowFormulas set becomes 0x0211.
  Options = value ? (EffectiveOptions() | bit) : (EffectiveOptions() & ~bit);
}

void TWindow2Record::SetSelected(bool value) {
  constexpr uint16_t bits = Window2Options::Selected | Window2Options::Active;
  Options = value ? (Options | bits) : (Options & ~bits);
}

TExcelColor TWindow2Record::GetGridLinesColor() const {
  if (HasOption(Window2Options::DefaultGridColor)) return TExcelColor::FromBiffIndex(kAutomaticGridColorIndex);
  return GridLineColor;
}

void TWindow2Record::SetGridLinesColor(const TExcelColor& color) {
  GridLineColor = color;
  // GetGridLinesColor ignores GridLineColor while this bit is in effect, so it must be cleared for
  // the new colour to count.
  SetOption(Window2Options::DefaultGridColor, false);
}

int32_t TWindow2Record::GridLineColorIndex(IColorContext* workbook) const {
  // Tests the stored word, the one SaveToStream writes, so the index agrees with the bit saved
  // beside it.
  if (Options & Window2Options::DefaultGridColor) return kAutomaticGridColorIndex;
  return GridLineColor.ToBiffIndex(workbook, AutomaticColorFromBiffIndex(kAutomaticGridColorIndex));
}

void TWindow2Record::SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t) const {
  stream.WriteHeader(static_cast<uint16_t>(Id), static_cast<uint16_t>(DataSize));
  stream.Write16(Options);
  // A first visible cell beyond the file's limits (from an Open XML workbook) shows the last row or
  // column the file holds rather than failing the save.
  stream.Write16(static_cast<uint16_t>(std::clamp(TopRow, 0, 65535)));
  stream.Write16(static_cast<uint16_t>(std::clamp(LeftCol, 0, 255)));
  stream.Write16(static_cast<uint16_t>(GridLineColorIndex(saveData ? saveData->Workbook : nullptr)));
  stream.Write16(0);
  // The five words above make 10 bytes; these four bring the body to the 18 announced in the
  // header.
  if (DataSize == 18) {
    stream.Write16(ScalePageBreakPreview);
    stream.Write16(ScaleNormal);
    stream.Write16(Reserved14);
    stream.Write16(0);
  }
}

void TWindow2Record::SaveToPxl(TPxlStream& stream, TPxlSaveData*) const {
  stream.WriteByte(0x3E);
  stream.WriteWord(static_cast<uint16_t>(std::clamp(TopRow, 0, 65535)));
  stream.WriteByte(static_cast<uint8_t>(std::clamp(LeftCol, 0, 255)));
  uint16_t frozen = 0;
  // The no-split bit counts only together with the frozen bit; alone it gives 0.
  if (GetFrozen()) frozen = GetFrozenNoSplit() ? 0x0108 : 0x0008;
  stream.WriteWord(frozen);
}

void TWindow2Record::LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx,
                                   TBaseRecordLoader& loader, TSheetLoadState& loadState) {
  LoadIntoHost<TWindow2Record>(self, sheet, rcx, loader, loadState,
                  [](ISheetSettingsHost& host, auto record, TSheetLoadState&) {
                    // Must come before the move, which leaves record empty.
                    record->IsChartSheet = host.IsChartSheet();
                    host.Window().Window2 = std::move(record);
                  });
}

}  // namespace Vexilo
