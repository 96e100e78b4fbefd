/*
 * Keeps a list of XF records in step with an index from XF value to position, so an equal XF is
 * found without a scan. The index keys are pointers to the listed records and hash by their
 * values, so records enter through OnAdd, leave through OnDelete and change through ChangeItem;
 * editing a listed record directly would strand its key. Equal XFs share one index entry, which
 * passes to another of them when its record goes. Style updates, palette colours and merging
 * workbooks build on this list.
 */
#include "XlsAdapter/formats/XFRecordList.h"

#include <algorithm>

#include "Core/errors/CoreErrors.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/formats/StyleRecordList.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/formats/UsedColorDictionary.h"

namespace Vexilo {

bool TXFRecordList::FindEqual(const TXFRecord& record, int32_t& index) const {
  if (cache_.TryGetValue(&record, index)) return true;
  index = -1;
  return false;
}

// The index goes first, because its keys point at the records the base list drops.
void TXFRecordList::Clear() {
  cache_.Clear();
  TBaseRecordList::Clear();
}

void TXFRecordList::ShiftPositions(int32_t from, int32_t delta) {
  for (auto& entry : cache_)
    if (entry.Value >= from) entry.Value += delta;
}

void TXFRecordList::OnAdd(TXFRecord* record, int32_t index) {
  // Runs with the record already in the list: inserting at 2 turns the indexed positions 2 and 3
  // into 3 and 4, while an append shifts nothing.
  if (index < Count() - 1) ShiftPositions(index, 1);
  // The key must not point at a record that leaves: drop an equal key first so it is re-keyed.
  cache_.Remove(record);
  cache_.Add(record, index);
}

void TXFRecordList::Unmap(const TXFRecord* record, int32_t index, int32_t deletedIndex) {
  const int32_t* mapped = cache_.Find(record);
  if (!mapped || *mapped != index) return;
  cache_.Remove(record);
  for (int32_t i = 0; i < Count(); ++i) {
    const TXFRecord* other = GetItem(i);
    if (i == index || i == deletedIndex || !other || !other->Equals(*record)) continue;
    cache_.Add(other, deletedIndex >= 0 && i > deletedIndex ? i - 1 : i);
    return;
  }
}

void TXFRecordList::OnDelete(TXFRecord* record, int32_t index) {
  if (cache_.Count() == 0) return;
  const int32_t* mapped = cache_.Find(record);
  const bool wasMapped = mapped && *mapped == index;
  if (wasMapped) cache_.Remove(record);
  // Must come before the re-mapping below, whose positions already allow for the deletion and
  // would otherwise be lowered twice.
  ShiftPositions(index + 1, -1);
  if (!wasMapped) return;
  for (int32_t i = 0; i < Count(); ++i) {
    const TXFRecord* other = GetItem(i);
    if (i == index || !other || !other->Equals(*record)) continue;
    // The record is still in the list here, so later entries count one less: with index 2 leaving,
    // an equal XF at 5 is stored as 4.
    cache_.Add(other, i > index ? i - 1 : i);
    return;
  }
}

void TXFRecordList::ChangeItem(int32_t index, const std::function<void(TXFRecord&)>& change) {
  TXFRecord* record = GetItem(index);
  // The entry must leave while the record still has its old hash; after the change it could no
  // longer be looked up.
  Unmap(record, index, -1);
  // The key of an equal value may be this very record: re-key it on another entry before changing.
  if (const int32_t* mapped = cache_.Find(record); mapped) {
    const int32_t position = *mapped;
    cache_.Remove(record);
    cache_.Add(GetItem(position), position);
  }
  change(*record);  // the setters forget the cached hash
  // Another XF may already have the new value; its entry gives way to this position.
  cache_.Remove(record);
  cache_.Add(record, index);
}

void TXFRecordList::UpdateStyleUsers(int32_t styleXFIndex, const TXFRecord* styleXF, bool detach) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (GetItem(i)->Parent() != styleXFIndex) continue;
    // Going through ChangeItem re-indexes each XF, since a new parent or copied part changes its
    // hash.
    ChangeItem(i, [&](TXFRecord& xf) {
      if (detach) xf.SetParent(0);
      else if (styleXF) xf.ApplyParentStyle(*styleXF);
    });
  }
}

std::vector<bool> TXFRecordList::GetUsedPaletteColors(int32_t count, const TFontRecordList& fonts,
                                                       const TPatternList& fills, const TBorderList& borders) const {
  std::vector<bool> used(size_t(std::max(count, 0)), false);
  for (int32_t i = 0; i < Count(); ++i) GetItem(i)->MarkUsedColors(used, fonts, nullptr, nullptr, fills, borders);
  return used;
}

void TXFRecordList::RemapUsedColors(int32_t paletteSize, const TFontRecordList& fonts, const TPatternList& fills,
                                    const TBorderList& borders, IColorContext* workbook,
                                    const std::function<void(int32_t, TUIColor)>& setPaletteColor) const {
  std::vector<bool> used(size_t(std::max(paletteSize, 0)), false);
  TUsedColorDictionary colors;
  // All XFs are scanned before any entry is assigned, so a colour used only by the last XF still
  // protects its entry.
  for (int32_t i = 0; i < Count(); ++i) GetItem(i)->MarkUsedColors(used, fonts, workbook, &colors, fills, borders);
  const std::vector<uint32_t> argbs = colors.GetColors();
  size_t next = 0;
  for (int32_t entry = 3; entry < paletteSize; ++entry) {
    if (used[size_t(entry)]) continue;
    while (next < argbs.size() && colors.IsPaletteColor(argbs[next])) ++next;
    if (next == argbs.size()) return;
    setPaletteColor(entry, TUIColor::Create(argbs[next++]));
  }
}

void TXFRecordList::AddFromWorkbook(TXFRecordList& source, int32_t fontOffset, const TFormatTables& sourceTables,
                                    TFormatTables& targetTables) {
  while (source.Count() > 0) {
    std::unique_ptr<TXFRecord> xf = source.TakeItem(0);
    const TXFValues v = xf->Values();
    if (v.FontIndex > 0) {
      // Font index 4 does not exist, so indexes above 3 are one more than their position: index 6
      // with fontOffset 10 gives position 5 + 10 = 15, then converted back to an index.
      const int32_t position = (v.FontIndex > 3 ? v.FontIndex - 1 : v.FontIndex) + fontOffset;
      xf->SetFontIndex(TFontRecordList::PositionToIndex(position));
    }
    xf->SetFormatIndex(targetTables.Formats.AddFormat(sourceTables.Formats.GetFormatForCopy(v.FormatIndex)));
    xf->SetBorderIndex(targetTables.Borders.AddOrFind(sourceTables.Borders.GetBorders(v.BorderIndex)));
    xf->SetFillIndex(targetTables.Fills.AddOrFind(sourceTables.Fills.GetPattern(v.FillIndex)));
    Add(std::move(xf));
  }
}

void TXFRecordList::EnsureDefaultXF(TFormatTables& tables) {
  if (Count() > 0) return;
  TVxlFormat format;
  format.InitDefault();
  Add(CreateXFFromFormat(format, true, tables, true));
}

void TXFRecordList::EnsureNormalStyle(TStyleRecordList& styles) {
  const std::u16string normal = GetBuiltInStyleName(0, 0);
  if (!styles.HasStyle(normal)) styles.SetStyle(normal, 0);
}

void TXFRecordList::SaveToStream(IDataStream&, TSaveData*, int32_t) const { RaiseCoreError(VxlErr::InternalError); }

// XFRecordsTotalSize adds up RecordsTotalSize instead, plus default outline bodies that no list
// holds.
int64_t TXFRecordList::TotalSize() const { RaiseCoreError(VxlErr::InternalError); }

}  // namespace Vexilo
