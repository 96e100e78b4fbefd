// The workbook's palette and theme as the workbook object hands them out: the globals hold both
// (the palette record and the theme with what its reader kept).
#include <cmath>
#include <optional>

#include "Core/colors/ColorMath.h"
#include "Core/colors/ExcelColor.h"
#include "Core/colors/HSLColor.h"
#include "Core/colors/LabColor.h"
#include "Core/drawing/Theme.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

// Gives access to the workbook's palette and theme through the globals, and matches arbitrary
// colors to both. A palette match compares Lab distances over the entries and may redefine a free
// entry when the caller tracks which ones are used. A theme match compares hue and saturation
// first and expresses the remaining lightness gap as a tint. Palette indexes are 1-based here,
// while theme colors count from 0.
TUIColor TXlsFile::GetColorPalette(int32_t index) { return Globals().GetColorPalette(index); }

int32_t TXlsFile::GetNearestColorIndex(TUIColor color) { return Globals().GetNearestColorIndex(color); }

TDrawingColor TXlsFile::GetThemeColor(TThemeColor theme) { return Globals().GetThemeColor(theme); }

int32_t TXlsFile::GetPaletteVersion() { return Globals().GetPaletteVersion(); }

// The globals' setter takes the index one lower: entry 56 is passed as 55.
void TXlsFile::SetColorPalette(int32_t index, TUIColor color) {
  CheckOpen();
  Globals().SetPaletteColor(index - 1, color);
}

namespace {

constexpr int32_t kPaletteEntries = 56;

// The first entry (1..56) nearest to lab among those free accepts; 0 when it accepts none. An
// exact match ends the search.
template <class TFree>
int32_t NearestEntry(TXlsFile& workbook, const TLabColor& lab, TFree free) {
  int32_t best = 0;
  double bestDistance = 0;
  for (int32_t entry = 1; entry <= kPaletteEntries; ++entry) {
    if (!free(entry)) continue;
    // The squared distance is enough, since only the order of distances and an exact zero matter.
    const double distance = lab.DistanceSquared(TLabColor::FromColor(workbook.GetColorPalette(entry)));
    if (best != 0 && distance >= bestDistance) continue;
    best = entry;
    bestDistance = distance;
    if (distance == 0) break;
  }
  return best;
}

// An entry beyond the caller's vector is ignored, so a short vector is neither grown nor overrun.
void MarkUsed(std::vector<bool>& used, int32_t entry) {
  if (entry >= 0 && size_t(entry) < used.size()) used[size_t(entry)] = true;
}

}  // namespace

// Without a used list this only searches and leaves the palette alone. With one, an exact match is
// marked and returned; otherwise the nearest free entry is redefined to the color, so asking for
// the same color again finds it exactly and takes no second entry.
int32_t TXlsFile::MatchPaletteColor(TUIColor color, std::vector<bool>* used) {
  const TLabColor lab = TLabColor::FromColor(color);
  const int32_t nearest = NearestEntry(*this, lab, [](int32_t) { return true; });
  if (!used) return nearest;
  if (lab.DistanceSquared(TLabColor::FromColor(GetColorPalette(nearest))) == 0) {
    MarkUsed(*used, nearest);
    return nearest;
  }
  // Entries 1 and 2 (black and white) are never redefined; position 0 names no entry.
  for (int32_t entry = 0; entry <= 2; ++entry) MarkUsed(*used, entry);
  // The vector's size also limits the choice: 57 positions open entries 3 to 56, while 10
  // positions open only 3 to 9.
  const int32_t free = NearestEntry(*this, lab, [used](int32_t entry) {
    return size_t(entry) < used->size() && !(*used)[size_t(entry)];
  });
  // With no entry left to redefine, the color settles for the nearest existing one and the palette
  // stays as it is.
  if (free == 0) {
    MarkUsed(*used, nearest);
    return nearest;
  }
  SetColorPalette(free, color);
  MarkUsed(*used, free);
  return free;
}

bool TXlsFile::PaletteContainsColor(const TExcelColor& color) {
  return Globals().PaletteHasColor(color.ToUIColor(this));
}

void TXlsFile::OptimizeColorPalette() { Globals().RemapUsedColors(kPaletteEntries, this); }

TThemeColor TXlsFile::GetNearestThemeColor(TUIColor color, double& tint) {
  CheckOpen();
  const THSLColor target = THSLColor::FromColor(color);
  TThemeColor best = 1;
  // Empty until the first theme color is measured, so that one is accepted however far off it is.
  std::optional<double> bestDifference;
  tint = 0;
  for (TThemeColor theme = 0; theme <= 11; ++theme) {
    const THSLColor candidate = THSLColor::FromColor(TExcelColor::FromTheme(theme).ToUIColor(this));
    const double difference =
        ColorDifference(candidate.Hue, candidate.Saturation, target.Hue, target.Saturation);
    const double candidateTint = TintFromLuminances(candidate.Luminance, target.Luminance);
    // On equal differences the smaller absolute tint wins, and a full tie goes to the later theme
    // color: tints 0.3, then -0.2, then 0.2 end with the third.
    const bool better = !bestDifference || difference < *bestDifference ||
                        (difference == *bestDifference && std::fabs(candidateTint) <= std::fabs(tint));
    if (!better) continue;
    best = theme;
    bestDifference = difference;
    tint = candidateTint;
    if (difference == 0 && candidateTint == 0) break;
  }
  return best;
}

ITheme TXlsFile::GetTheme() const { return Globals().GetTheme(); }

ITheme TXlsFile::GetThemeCopy() const { return Globals().GetTheme()->Clone(); }

// What the theme reader kept stays: a theme copied, changed and set back writes it where it was.
void TXlsFile::SetTheme(ITheme theme) { Globals().SetTheme(std::move(theme)); }

void TXlsFile::SetThemeColor(TThemeColor theme, const TDrawingColor& color) {
  CheckOpen();
  Globals().GetTheme()->ColorScheme().SetColor(theme, color);
  Globals().ResetTheme();
}

const TThemeFont* TXlsFile::GetThemeFont(int32_t scheme) const {
  return ThemeFontOfScheme(Globals().GetTheme().get(), TFontScheme(scheme));
}

// A scheme that is neither major nor minor replaces no font, and the font passed in is destroyed
// on return.
void TXlsFile::SetThemeFont(int32_t scheme, std::unique_ptr<TThemeFont> font) {
  Globals().ResetTheme();
  TThemeFontScheme& fonts = Globals().GetTheme()->FontScheme();
  if (scheme == int32_t(TFontScheme::Major)) fonts.SetMajorFont(std::move(font));
  if (scheme == int32_t(TFontScheme::Minor)) fonts.SetMinorFont(std::move(font));
}

}  // namespace Vexilo
