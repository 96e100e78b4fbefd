#pragma once
// The translation job that the viewer hands to the wizard: where the dictionary lies, which columns
// may be translated, and the two callbacks through which the wizard reads the column's texts and
// writes the translations back.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tabrovik {

// One row of the wizard's matching set: a worksheet row, its text and the translation. Texts are
// full Unicode of any length; nothing is cut.
struct TVastavusRecord {
  int32_t ID = 0;
  std::u16string Eestikeeles;
  std::u16string Voorkeeles;
  // The row's cell belongs to an array formula or a data table: the copy keeps its text, so the
  // preview shows it unchanged and it takes no translation.
  bool Muutumatu = false;
};
using TVastavus = std::vector<TVastavusRecord>;

// Fills `vastavus` with one record per non-empty text of the column named by `fieldName`.
using TTolgeLoad = std::function<void(const std::u16string& fieldName, TVastavus& vastavus)>;
// Writes the non-empty translations into the column and counts replaced and unreplaced rows.
using TTolgeSave = std::function<void(const std::u16string& fieldName, const TVastavus& vastavus,
                                      int32_t& asendatud, int32_t& asendamata)>;

// The text the column's cell in `row` holds once the translation `text` is written there: the copy may hold
// another (a table's header takes a name no other column of its table has).
using TTolgeHeld = std::function<std::u16string(const std::u16string& fieldName, int32_t row, const std::u16string& text)>;
// What the copy leaves out of its file when it is saved with the translations of the last TolgeSave, one line each.
using TTolgeLeftOut = std::function<std::vector<std::u16string>()>;

struct TTolge {
  std::u16string SuvanditeKaust;
  std::u16string TolgeteFail;
  std::vector<std::u16string> TolgitavadVeerud;  // captions, parallel to Fieldnames
  std::vector<std::u16string> Fieldnames;        // column letters
  bool Kategooriatega = false;
  std::u16string Kategooria;
  std::vector<std::u16string> Exclusions;
  bool Tolgitav = false;
  TTolgeLoad TolgeLoad;
  TTolgeSave TolgeSave;
  TTolgeHeld TolgeHeld;
  TTolgeLeftOut TolgeLeftOut;
};

void TolgeInit(TTolge& tolge, std::u16string_view suvanditeKaust);
// Offers a column unless its field name is excluded (compared without case).
void TolgeAddColumn(TTolge& tolge, std::u16string_view fieldName, std::u16string_view caption);
void TolgeFree(TTolge& tolge);
std::u16string TolgeDictionaryPath(const TTolge& tolge);

}  // namespace Tabrovik
