/*
 * Turns a row's height, format and flags into the 16-byte BIFF8 ROW body and back, and writes the
 * shorter Pocket Excel form. The flags live in two fields: Options mirrors the low byte of the
 * file's option word, while ExtraFlags holds the thick border and phonetic bits that share a word
 * with the format index, plus the autofit marks, which are not written here. Rarely used data sits
 * in a separate block made on first write.
 */
#include "XlsAdapter/records/RowRecord.h"

#include <algorithm>

#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/CellRecord.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/RecordReader.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

static_assert(sizeof(void*) != 8 || sizeof(TRowRecord) <= 40, "a row record packs into 40 bytes");

// The extras are copied into a block of their own, so changing the clone's settings leaves the
// source as it was.
TRowRecord::TRowRecord(const TRowRecord& other)
    : TBaseRowColRecord(other),
      Options(other.Options),
      XF(other.XF),
      ExtraFlags(other.ExtraFlags),
      Height(other.Height),
      Reserved(other.Reserved),
      KeepTogetherLevel(other.KeepTogetherLevel),
      extras_(other.extras_ ? std::make_unique<TExtras>(*other.extras_) : nullptr) {}

TRowRecord::~TRowRecord() = default;

TRowRecord::TExtras& TRowRecord::Extras() {
  if (!extras_) extras_ = std::make_unique<TExtras>();
  return *extras_;
}

void TRowRecord::AddFutureStorage(std::u16string element) { Extras().FutureStorage.push_back(std::move(element)); }

std::span<const std::u16string> TRowRecord::FutureStorage() const {
  return extras_ ? std::span<const std::u16string>(extras_->FutureStorage) : std::span<const std::u16string>();
}

// Reading does not create the extras: a row without them shares one static default, so the
// reference must not be taken as this row's own storage.
const TRowRecord::TAutofitSettings& TRowRecord::AutofitSettings() const {
  static const TAutofitSettings kDefault;
  return extras_ ? extras_->Autofit : kDefault;
}

void TRowRecord::SetAutofitSettings(const TAutofitSettings& settings) { Extras().Autofit = settings; }

std::unique_ptr<TRowRecord> TRowRecord::CreateFromData(const TBytes& body, const ICellXFMap* xfMap) {
  if (body.size() < 16) RaiseRecordValueError(ShortBodyText(u"ROW", body.size(), 16));
  TRecordReader reader(body);
  // The row is the cell list's to know, and the column bounds are worked out again on save.
  reader.Skip(6);
  auto r = std::make_unique<TRowRecord>();
  // Only the low 14 bits are height: 0x80FF gives 255. SetHeight then limits the result to 8192.
  r->SetHeight(reader.ReadUInt16() & 0x3FFF);
  reader.Skip(2);
  r->Reserved = reader.ReadUInt16();
  r->Options = reader.ReadByte();
  reader.Skip(1);  // bit 8 of the option word, always set
  const uint16_t w = reader.ReadUInt16();
  const int32_t fileXF = w & 0xFFF;
  // The options must be read first, since they tell whether the index applies. An unformatted row
  // keeps XF 0.
  if (r->IsFormatted()) r->XF = xfMap ? xfMap->GetCellXF(fileXF) : fileXF;
  // Bits 12, 13 and 14 of the format word become flags 2, 4 and 16; SaveRowRecord maps them back.
  if (w & 0x1000) r->ExtraFlags |= 2;
  if (w & 0x2000) r->ExtraFlags |= 4;
  if (w & 0x4000) r->ExtraFlags |= 16;
  return r;
}

std::unique_ptr<TRowRecord> TRowRecord::CreateBlank(int32_t height) {
  auto r = std::make_unique<TRowRecord>();
  r->SetHeight(height);
  return r;
}

std::unique_ptr<TRowRecord> TRowRecord::CreateNew(const TRowRecordFields& fields) {
  auto r = std::make_unique<TRowRecord>();
  r->SetFields(fields);
  return r;
}

void TRowRecord::SetFields(const TRowRecordFields& f) {
  XF = f.Formatted && f.XF >= 0 && f.XF <= 0xFFFF ? f.XF : 0;
  SetHeight(f.Height);
  // A hidden row of level 2 with a custom height gives 0x20 | 0x40 | 2 = 0x62.
  Options = uint8_t((f.Collapsed ? 0x10 : 0) | (f.Hidden ? 0x20 : 0) | (f.CustomHeight ? 0x40 : 0) |
                    (f.Formatted ? 0x80 : 0) | (f.OutlineLevel & 7));
  // This turns the autofit marks off as well, since they share the field.
  ExtraFlags = 0;
  SetThickTop(f.ThickTop);
  SetThickBottom(f.ThickBottom);
  SetPhonetic(f.Phonetic);
}

void TRowRecord::CollapseToLevel(int32_t level, int32_t mode, bool mark) {
  const int32_t own = GetOutlineLevel();
  if (own == 0) return;
  // With level 2, rows of level 2 and deeper are hidden, and a level 1 row is shown. With level 3,
  // a level 1 row is shown without the collapsed mark.
  if (level <= own) {
    SetHidden(true);
    if (mark && mode == 1) SetCollapsed(true);
    else if (mark && mode == 2) SetCollapsed(false);
  } else {
    SetHidden(false);
    SetCollapsed(mark && own == level - 1);
  }
}

void TRowRecord::SaveToStream(IDataStream&, TSaveData*, int32_t) const { RaiseCoreError(VxlErr::InternalError); }

void TRowRecord::SaveRowRecord(IDataStream& stream, const ICellXFMap* xfMap, int32_t row, int32_t firstCol,
                               int32_t limitCol) const {
  // The message counts rows from 1, so row index 65536 is reported as 65537.
  if (row < 0 || row > 65535) RaiseXlsError(XlsErr::TooManyRows, {row + 1, 65536});
  stream.WriteHeader(0x0208, 16);
  stream.Write16(uint16_t(row));
  // The first column is an index up to 255, but the limit is one past the last column and may
  // reach 256.
  stream.Write16(uint16_t(std::clamp(firstCol, 0, 255)));
  stream.Write16(uint16_t(std::clamp(limitCol, 0, 256)));
  // Height is a public field that can be set without SetHeight, so the maximum is applied again.
  stream.Write16(std::min<uint16_t>(Height, MaxHeight));
  stream.Write16(0);
  stream.Write16(Reserved);
  // An unformatted row writes 15, whatever its XF field still holds.
  int32_t xf = 15;
  if (IsFormatted()) xf = xfMap ? xfMap->CellXFToBiff8(XF) : XF;
  uint16_t w = uint16_t(xf & 0xFFF);
  if (ExtraFlags & 2) w |= 0x1000;
  if (ExtraFlags & 4) w |= 0x2000;
  if (ExtraFlags & 16) w |= 0x4000;
  stream.Write16(uint16_t(Options | 0x100));
  stream.Write16(w);
}

void TRowRecord::SaveToPxl(TPxlStream& stream, int32_t row, TPxlSaveData* saveData) const {
  // A row out of range is left out silently, where SaveRowRecord raises an error.
  if (row < 0 || row > kPxlMaxRow) return;
  stream.WriteByte(uint8_t(GetPxlId()));
  stream.WriteWord(uint16_t(row));
  stream.WriteWord(std::min<uint16_t>(Height, MaxHeight));
  // Bit 0 is the hidden flag. It is written for every hidden row, formatted or not: a hidden row
  // must not come back visible.
  stream.WriteWord(IsHidden() ? 1 : 0);
  stream.WriteWord(uint16_t(TPxlSaveData::ValidXF(saveData, GetXF())));
}

}  // namespace Vexilo
