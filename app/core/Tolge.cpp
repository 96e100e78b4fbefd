/*
 * Prepares the translation job's column lists and dictionary path. TolgeInit empties the
 * exclusions, so they have to be filled after it and before the TolgeAddColumn calls they should
 * affect.
 */
#include "core/Tolge.h"

#include "core/Konstandid.h"
#include "core/TextHelpers.h"
#include "core/PathText.h"

namespace Tabrovik {

void TolgeInit(TTolge& tolge, std::u16string_view suvanditeKaust) {
  tolge.SuvanditeKaust = std::u16string(suvanditeKaust);
  tolge.TolgeteFail = Konstandid::kDictionaryFileName;
  tolge.TolgitavadVeerud.clear();
  tolge.Fieldnames.clear();
  tolge.Exclusions.clear();
  tolge.Tolgitav = true;
}

void TolgeAddColumn(TTolge& tolge, std::u16string_view fieldName, std::u16string_view caption) {
  for (const std::u16string& excluded : tolge.Exclusions)
    if (SameTextLocale(excluded, fieldName)) return;
  // Both lists grow together, so one index serves a column's letters and its caption.
  tolge.Fieldnames.emplace_back(fieldName);
  tolge.TolgitavadVeerud.emplace_back(caption);
}

void TolgeFree(TTolge& tolge) {
  tolge.TolgitavadVeerud.clear();
  tolge.Fieldnames.clear();
  tolge.Exclusions.clear();
}

std::u16string TolgeDictionaryPath(const TTolge& tolge) { return JoinPath(tolge.SuvanditeKaust, tolge.TolgeteFail); }

}  // namespace Tabrovik
