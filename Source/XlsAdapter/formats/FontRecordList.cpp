/*
 * Keeps the workbook's fonts and finds the index of an equal font, so that formats can share it.
 * The lookup index is built on the first AddFont and maps a font's value to the lowest font index
 * that holds it. Later additions update it, and changes that would leave it stale drop it until
 * the next AddFont. Font indexes are not used as list positions directly but pass through
 * IndexToPosition and PositionToIndex.
 */
#include "XlsAdapter/formats/FontRecordList.h"

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/SheetInfo.h"

namespace Vexilo {

int32_t TFontRecordList::AddFont(const TVxlFont& font) {
  std::unique_ptr<TFontRecord> record = TFontRecord::CreateFromFontEx(font, true);
  if (!index_) BuildIndex();
  int32_t found = 0;
  if (index_->Fonts.TryGetValue(font, found)) return found;
  return AddRecord(std::move(record));
}

int32_t TFontRecordList::AddRecord(std::unique_ptr<TFontRecord> record) {
  Add(std::move(record));
  return PositionToIndex(Count() - 1);
}

TFontRecord* TFontRecordList::GetFontRecord(int32_t fontIndex) const {
  const int32_t position = IndexToPosition(fontIndex);
  // An index outside the list falls back to the first font.
  return GetItem(position >= 0 && position < Count() ? position : 0);
}

void TFontRecordList::SetFont(int32_t fontIndex, const TVxlFont& font) {
  const int32_t position = IndexToPosition(fontIndex);
  if (position < 0 || position >= Count()) return;
  // The replacement inherits the old record's Shareable flag, so a font kept out of the lookup
  // stays out.
  SetItem(position, TFontRecord::CreateFromFontEx(font, GetItem(position)->Shareable));
}

void TFontRecordList::TakeFonts(TFontRecordList& other) {
  for (int32_t i = 0; i < other.Count(); ++i) {
    std::unique_ptr<TFontRecord> font = other.DetachItem(i);
    if (!font) continue;
    // The other list's first font replaces the one here instead of being appended, so position 0
    // holds the incoming default font.
    if (i == 0 && Count() > 0) SetItem(0, std::move(font));
    else Add(std::move(font));
  }
  other.DropIndex();
}

void TFontRecordList::BuildIndex() {
  index_.emplace(Count() + 8);
  // Runs backwards so that the lowest position wins among equal fonts: with equals at 2 and 5, the
  // entry for 5 is overwritten by that for 2.
  for (int32_t p = Count() - 1; p >= 0; --p) {
    const TFontRecord* font = GetItem(p);
    if (font && font->Shareable) index_->Fonts.SetItem(font->GetFont(), PositionToIndex(p));
  }
}

void TFontRecordList::OnAdd(TFontRecord* record, int32_t position) {
  if (!index_ || !record || !record->Shareable) return;
  const int32_t fontIndex = PositionToIndex(position);
  int32_t existing = 0;
  const TVxlFont font = record->GetFont();
  // An insertion before the end moves the fonts after it: their indexes in the index are stale.
  if (position != Count() - 1) {
    DropIndex();
    return;
  }
  if (!index_->Fonts.TryGetValue(font, existing) || existing > fontIndex) index_->Fonts.SetItem(font, fontIndex);
}

void TFontRecordList::OnDelete(TFontRecord* record, int32_t position) {
  if (!index_ || !record) return;
  // Deleting from the middle renumbers the fonts after it, so any deletion but the last drops the index.
  int32_t existing = 0;
  // The last font can go without dropping the index if the entry for its value names an earlier
  // equal font, or if it was not shareable.
  if (position != Count() - 1 ||
      (record->Shareable && index_->Fonts.TryGetValue(record->GetFont(), existing) &&
       existing == PositionToIndex(position))) {
    DropIndex();
  }
}

void CopyFontIndex(TBytes& data, size_t offset, const TSheetInfo* info) {
  // With a missing list, or the same list on both sides, the stored index is left as it is.
  if (!info || !info->SourceFonts || !info->DestFonts || info->SourceFonts == info->DestFonts) return;
  if (offset + 2 > data.size() || info->SourceFonts->Count() == 0) return;
  // The index has a meaning only in its own list, so the font travels by value and gets the index
  // of an equal or newly added font in the destination.
  const TVxlFont font = info->SourceFonts->GetFont(GetUInt16At(data, offset));
  PutUInt16At(data, offset, uint16_t(info->DestFonts->AddFont(font)));
}

}  // namespace Vexilo
