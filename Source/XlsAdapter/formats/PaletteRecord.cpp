/*
 * Holds the workbook palette as the raw record body, which is what gets saved, together with
 * tables derived from it for fast lookup: the colors, their Lab values and a count of entries per
 * color. The constructors first make sure the body is complete and then build the tables from it;
 * SetColor updates the body and all three tables together. Colors in the body have red and blue
 * swapped compared with the tables. A counter shared by all palettes moves with each SetColor, so
 * that callers can notice a change.
 */
#include "XlsAdapter/formats/PaletteRecord.h"

#include <algorithm>
#include <atomic>

#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

// A 16-bit color count followed by four bytes per color.
constexpr int64_t kBodySize = 2 + 4 * PaletteColorCount;

constexpr uint32_t kDefaultColors[PaletteColorCount] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

TBytes DefaultBody() {
  TBytes body(kBodySize, 0);
  PutUInt16At(body, 0, PaletteColorCount);
  // The table above has red in the high byte and the body has it in the low one: 0xFF0000 is
  // stored as 0x0000FF.
  for (int32_t i = 0; i < PaletteColorCount; ++i) PutUInt32At(body, 2 + 4 * i, SwapRedBlue(kDefaultColors[i]));
  return body;
}

std::atomic<int32_t> paletteChanges{0};

}  // namespace

TPaletteRecord::TPaletteRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {
  // A short body is laid over the default one, so the colors it holds are kept and the missing
  // ones get their defaults. A body of 34 bytes supplies entries 0 to 7.
  if (DataSize() < kBodySize || GetUInt16At(Data, 0) < PaletteColorCount) {
    TBytes body = DefaultBody();
    std::copy_n(Data.begin(), std::min<size_t>(Data.size(), body.size()), body.begin());
    // The copy also brought over the old count, which may be too small, so it is written again.
    PutUInt16At(body, 0, PaletteColorCount);
    Data = std::move(body);
  }
  BuildTables();
}

// The derived tables are rebuilt from the copied body instead of being copied.
TPaletteRecord::TPaletteRecord(const TPaletteRecord& other) : TxBaseRecord(other) { BuildTables(); }

void TPaletteRecord::BuildTables() {
  colorCounts_.Clear();
  for (int32_t i = 0; i < PaletteColorCount; ++i) {
    // The fourth stored byte is masked off and the color made opaque, the form in which HasColor
    // looks colors up.
    colors_[i] = TUIColor::Create(0xFF000000u | SwapRedBlue(GetUInt32At(Data, 2 + 4 * i) & 0xFFFFFF));
    labColors_[i] = TLabColor::FromUIColor(colors_[i]);
    Enter(colors_[i].Argb);
  }
}

// Colors are counted because entries can repeat. The default palette has 0x800080 at entries 12
// and 28, so changing one of them must not make HasColor deny the other.
void TPaletteRecord::Enter(uint32_t argb) {
  if (int32_t* count = colorCounts_.Find(argb)) ++*count;
  else colorCounts_.Add(argb, 1);
}

void TPaletteRecord::Leave(uint32_t argb) {
  int32_t* count = colorCounts_.Find(argb);
  if (count && --*count <= 0) colorCounts_.Remove(argb);
}

void TPaletteRecord::CheckEntry(int32_t entry) const {
  if (entry < 0 || entry >= PaletteColorCount) {
    RaiseXlsError(XlsErr::PropertyIndexOutOfRange, {entry, u"Palette Color Index", 0, PaletteColorCount - 1});
  }
}

uint32_t TPaletteRecord::GetRgb(int32_t entry) const {
  CheckEntry(entry);
  // Returns the stored value as it is, with blue above red and the fourth byte included, unlike
  // GetColor.
  return GetUInt32At(Data, 2 + 4 * entry);
}

TUIColor TPaletteRecord::GetColor(int32_t entry) const {
  CheckEntry(entry);
  return colors_[entry];
}

const TLabColor& TPaletteRecord::GetColorRecord(int32_t entry) const {
  CheckEntry(entry);
  return labColors_[entry];
}

void TPaletteRecord::SetColor(int32_t entry, TUIColor color) {
  if (entry < 0 || entry >= PaletteColorCount) RaiseXlsError(XlsErr::TooManyEntries, {entry, PaletteColorCount - 1});
  // The alpha of the given color is dropped; palette entries are opaque.
  const uint32_t argb = 0xFF000000u | (color.Argb & 0xFFFFFF);
  PutUInt32At(Data, 2 + 4 * entry, SwapRedBlue(argb & 0xFFFFFF));
  // Must come before the entry is overwritten, as it needs the old color to lower its count.
  Leave(colors_[entry].Argb);
  colors_[entry] = TUIColor::Create(argb);
  labColors_[entry] = TLabColor::FromUIColor(colors_[entry]);
  Enter(argb);
  // Wraps from the largest value to the smallest.
  paletteChanges.store(int32_t(uint32_t(paletteChanges.load()) + 1u));
}

bool TPaletteRecord::HasColor(TUIColor color) const { return colorCounts_.ContainsKey(0xFF000000u | (color.Argb & 0xFFFFFF)); }

bool TPaletteRecord::IsDefault() const {
  for (int32_t i = 0; i < PaletteColorCount; ++i)
    if ((GetUInt32At(Data, 2 + 4 * i) & 0xFFFFFF) != SwapRedBlue(kDefaultColors[i])) return false;
  return true;
}

int32_t TPaletteRecord::NearestColorEntry(TUIColor color) const {
  const TLabColor lab = TLabColor::FromUIColor(color);
  int32_t best = 0;
  double bestDistance = lab.DistanceSquared(labColors_[0]);
  for (int32_t i = 1; i < PaletteColorCount; ++i) {
    const double d = lab.DistanceSquared(labColors_[i]);
    // Only a strictly smaller distance replaces the best, so among equal colors the lowest entry
    // wins: 0x800080 in the default palette gives 12, not 28.
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

std::unique_ptr<TBaseRecord> TPaletteRecord::Clone() const { return std::make_unique<TPaletteRecord>(*this); }

std::unique_ptr<TPaletteRecord> CreateDefaultPaletteRecord() {
  return std::make_unique<TPaletteRecord>(kPaletteRecordId, DefaultBody());
}

const TPaletteRecord& DefaultPaletteRecord() {
  // Created on first use and then shared for the rest of the program, hence the const result.
  static const std::unique_ptr<TPaletteRecord> palette = CreateDefaultPaletteRecord();
  return *palette;
}

// The value can wrap, so compare it with a kept one for being different, not for being larger.
int32_t PaletteChangeCounter() { return paletteChanges.load(); }

}  // namespace Vexilo
