/*
 * Sorts a sheet's option buttons into groups and sets their check states from the cells the groups
 * are linked to. Add and Remove place nothing; Update places what waits, and GroupButtons and
 * UpdateFromLinkedCells run it first, so that they work on complete groups. A button moves from
 * loaded_ or added_ into one group's Buttons and gets an entry in groupOf_, and those two must
 * change together. Placing by position also alters the objects: their first-in-group mark, next
 * ids and linked cell.
 */
#include "XlsAdapter/drawing/RadioButtonCache.h"

#include <algorithm>
#include <cmath>

#include "Core/cells/CellValue.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/tokens/RefToken.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/MsObj.h"

namespace Vexilo {

namespace {

TMsObj* ObjOf(const TEscherClientDataRecord* record) {
  return record ? dynamic_cast<TMsObj*>(record->ClientData()) : nullptr;
}

void Forget(std::vector<TEscherClientDataRecord*>& list, const TEscherClientDataRecord* record) {
  list.erase(std::remove(list.begin(), list.end(), record), list.end());
}

// The cell an option button is linked to (the top-left one of a range): its 1-based sheet and
// 0-based row and column; false without a link, or for a sheet that is not in the workbook.
bool LinkedCell(const TMsObj& obj, TExcelFile& file, int32_t sheetIndex, int32_t& sheet, int32_t& row, int32_t& col) {
  const TFmlaObjSubrecord* link = obj.Record() ? obj.Record()->GetFmlaSubrecord(obj.GetLinkFt()) : nullptr;
  if (!link || link->Formula().Tokens().IsEmpty()) return false;
  const TParsedTokenList& tokens = link->Formula().Tokens();
  // Only the last token is looked at: unless it is a valid reference, the button counts as not
  // linked.
  const TBaseParsedToken& last = tokens.GetToken(tokens.Count() - 1);
  const auto* reference = dynamic_cast<const TBaseRefToken*>(&last);
  if (!reference || reference->IsInvalid()) return false;
  int32_t row2 = 0, col2 = 0;
  reference->CornersFor(0, 0, 0, 0, row, col, row2, col2);
  sheet = sheetIndex;
  if (const int32_t externSheet = last.GetExternSheet(); externSheet >= 0) {
    int32_t first = -1, lastSheet = -1;
    std::u16string fileName;
    bool external = false;
    if (!file.GetExternSheetInfo(externSheet, first, fileName, external, lastSheet) || external) return false;
    // The sheet index found counts from 0, the result from 1; an index left at -1 becomes 0 and
    // fails the range check below.
    sheet = first + 1;
  }
  return sheet >= 1 && sheet <= file.GetSheetCount() && row >= 0 && col >= 0;
}

// What a linked cell's value selects: a 1-based position, 0 for none, -1 for no change.
int64_t PositionFrom(const TCellValue& value) {
  // The kinds of a cell and of a formula's result share their numbers up to Error.
  TFormulaValueKind kind = TFormulaValueKind(value.Kind);
  double number = value.Number;
  // A formula cell is judged by its result, so kind and number are replaced together.
  if (value.IsFormula()) kind = value.Result.Kind, number = value.Result.Number;
  switch (kind) {
    case TFormulaValueKind::Empty: return 0;
    case TFormulaValueKind::Error: return int32_t(number) == kErrorNA ? 0 : -1;
    case TFormulaValueKind::Number:
    case TFormulaValueKind::DateTime:
    case TFormulaValueKind::Boolean:
      // The fraction is cut off: 2.9 selects the second button, while 0.5, a negative number or
      // one from 2147483647 up gives 0.
      return number > 0 && number < 2147483647.0 ? int64_t(std::trunc(number)) : 0;
    default: return -1;
  }
}

}  // namespace

// The sheet's group stays at index 0 for the cache's whole life, and Place relies on it. Groups
// are held by pointer, so the addresses in groupOf_ stay valid while groups_ grows or shrinks.
TRadioButtonCache::TRadioButtonCache() { groups_.push_back(std::make_unique<TRadioGroupCache>()); }

TRadioButtonCache::~TRadioButtonCache() = default;

void TRadioButtonCache::Add(TEscherClientDataRecord* record, bool added) {
  const TMsObj* obj = ObjOf(record);
  if (!obj) return;
  if (obj->GetObjType() == kObjTypeRadioButton) (added ? added_ : loaded_).push_back(record);
  else if (obj->GetObjType() == kObjTypeGroupBox)
    groups_.push_back(std::make_unique<TRadioGroupCache>(TRadioGroupCache{record, {}}));
}

void TRadioButtonCache::Remove(const TEscherClientDataRecord* record) noexcept {
  // The record's data may be gone already: it is found by where it stands, whatever it is.
  Forget(loaded_, record);
  Forget(added_, record);
  if (const auto found = groupOf_.find(record); found != groupOf_.end()) {
    Forget(found->second->Buttons, record);
    groupOf_.erase(found);
  }
  // Stops at index 1, so the sheet's own group is never removed.
  for (size_t i = groups_.size(); i-- > 1;) {
    if (groups_[i]->Box != record) continue;
    for (TEscherClientDataRecord* button : groups_[i]->Buttons) {
      // These buttons go to added_, not loaded_: the next Update places them by position and does
      // not follow their old chain.
      groupOf_.erase(button);
      added_.push_back(button);
    }
    groups_.erase(groups_.begin() + int64_t(i));
    return;
  }
}

// Leaves the object untouched, which is what a button needs whose chain was read from the file.
void TRadioButtonCache::Enter(TEscherClientDataRecord* button, TRadioGroupCache& group) {
  group.Buttons.push_back(button);
  groupOf_[button] = &group;
}

// In a group with ids 5 and 6, adding 9 makes 6 name 9 and 9 name 5. In an empty group the next id
// is left as it is, because Update still has to follow it to the rest of a loaded chain.
void TRadioButtonCache::AddToGroup(TEscherClientDataRecord* button, TRadioGroupCache& group) {
  TMsObj* obj = ObjOf(button);
  obj->SetFirstInGroup(group.Buttons.empty());
  if (!group.Buttons.empty()) {
    // The chain stays a ring, and the group's linked cell stays with its first button.
    TMsObj* first = ObjOf(group.Buttons.front());
    ObjOf(group.Buttons.back())->SetNextRadioId(obj->GetId());
    obj->MoveFormula(obj->GetLinkFt(), first);
    obj->SetNextRadioId(first->GetId());
  }
  Enter(button, group);
}

// The first pass takes only empty groups and returns false when none is free, so that each chain
// gets a group of its own. The second pass also takes filled groups and always succeeds. A button
// without an anchor can only go to the sheet's group.
bool TRadioButtonCache::Place(TEscherClientDataRecord* button, bool firstPass, const TAnchorOf& anchorOf) {
  TClientAnchor anchor, box;
  const bool anchored = anchorOf(*button, anchor);
  for (size_t i = 1; i < groups_.size(); ++i) {
    TRadioGroupCache& group = *groups_[i];
    if (firstPass && !group.Buttons.empty()) continue;
    if (anchored && anchorOf(*group.Box, box) && box.Contains(anchor)) {
      AddToGroup(button, group);
      return true;
    }
  }
  if (firstPass && !groups_[0]->Buttons.empty()) return false;
  AddToGroup(button, *groups_[0]);
  return true;
}

void TRadioButtonCache::Update(const TAnchorOf& anchorOf) {
  if (loaded_.empty() && added_.empty()) return;
  // The buttons that open a chain are placed first; the others wait to be found by their chain.
  std::unordered_map<int32_t, TEscherClientDataRecord*> chained;
  // Walking from the back keeps the indexes still to come valid after an erase. It also means that
  // of two chain openers in one box, the later loaded one gets it.
  for (size_t i = loaded_.size(); i-- > 0;) {
    TEscherClientDataRecord* button = loaded_[i];
    if (!ObjOf(button)->GetFirstInGroup()) chained[ObjOf(button)->GetId()] = button;
    else if (Place(button, true, anchorOf)) loaded_.erase(loaded_.begin() + int64_t(i));
  }
  for (const auto& group : groups_) {
    if (group->Buttons.size() != 1) continue;
    for (int32_t id = ObjOf(group->Buttons[0])->GetNextRadioId(); id != 0;) {
      const auto next = chained.find(id);
      if (next == chained.end()) break;
      TEscherClientDataRecord* button = next->second;
      // A button is taken out once reached, so the walk must end even on a ring: 5, 6, 7 and back
      // to 5 stops there, since 5 opened the chain and is not in the map.
      chained.erase(next);
      Forget(loaded_, button);
      Enter(button, *group);
      id = ObjOf(button)->GetNextRadioId();
    }
  }
  // Buttons that no chain reached are placed before the added ones, and so come ahead of them in a
  // shared group.
  std::vector<TEscherClientDataRecord*> waiting = std::move(loaded_);
  waiting.insert(waiting.end(), added_.begin(), added_.end());
  loaded_.clear();
  added_.clear();
  for (TEscherClientDataRecord* button : waiting) Place(button, false, anchorOf);
}

const std::vector<TEscherClientDataRecord*>* TRadioButtonCache::GroupButtons(const TEscherClientDataRecord* record,
                                                                              const TAnchorOf& anchorOf) {
  Update(anchorOf);
  const auto found = groupOf_.find(record);
  // The pointer leads into the group itself, so a later Remove or Update can change the list or
  // end it.
  return found == groupOf_.end() ? nullptr : &found->second->Buttons;
}

void TRadioButtonCache::SelectInGroup(const std::vector<TEscherClientDataRecord*>& buttons, int64_t position) {
  // Position 2 in a group of three stores 0, 1, 0; position 0 or 4 clears all three.
  for (size_t i = 0; i < buttons.size(); ++i)
    if (TMsObj* obj = ObjOf(buttons[i]); obj && obj->Record()) obj->Record()->SetCheckState(int64_t(i) + 1 == position);
}

void TRadioButtonCache::UpdateFromLinkedCells(TExcelFile& file, int32_t sheetIndex, const TAnchorOf& anchorOf) {
  Update(anchorOf);
  for (const auto& group : groups_) {
    if (group->Buttons.empty()) continue;
    int32_t sheet = 0, row = 0, col = 0;
    if (!LinkedCell(*ObjOf(group->Buttons.front()), file, sheetIndex, sheet, row, col)) continue;
    int32_t xf = 0;
    const int64_t position = PositionFrom(file.GetCellValueOnSheet(sheet, row + 1, col + 1, xf));
    // A negative position leaves the check states as they are, whereas 0 clears them.
    if (position >= 0) SelectInGroup(group->Buttons, position);
  }
}

}  // namespace Vexilo
