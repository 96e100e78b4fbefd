#pragma once
// Which option buttons of a sheet drawing belong together. In the file each option button names the
// next button of its group (ftRboData) and the first one is marked; buttons without such a chain
// (new ones, copies, buttons of a deleted group box) belong to the first group box whose rectangle
// holds them, or else to the sheet. Buttons wait in the loaded or added lists until an operation
// needs the groups; placing a button in a group keeps the chain a ring of object ids, and the
// group's linked cell stays with its first button.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Vexilo {

class TEscherClientDataRecord;
class TExcelFile;
struct TClientAnchor;

// One group of option buttons: its group box (nil for the sheet's own group) and its buttons, in
// group order.
struct TRadioGroupCache {
  TEscherClientDataRecord* Box = nullptr;
  std::vector<TEscherClientDataRecord*> Buttons;
};

class TRadioButtonCache {
 public:
  // The sheet anchor of an object: what the group boxes and the buttons are compared by; false
  // when the object has none.
  using TAnchorOf = std::function<bool(const TEscherClientDataRecord&, TClientAnchor&)>;

  TRadioButtonCache();
  ~TRadioButtonCache();
  TRadioButtonCache(const TRadioButtonCache&) = delete;
  TRadioButtonCache& operator=(const TRadioButtonCache&) = delete;

  // An option button waits to be placed (added: not read from a file, so it has no chain to follow);
  // a group box opens a group of its own. Other objects are left out.
  void Add(TEscherClientDataRecord* record, bool added);
  // Forgets a button; a group box's buttons wait to be placed again. Never throws.
  void Remove(const TEscherClientDataRecord* record) noexcept;
  // Places the waiting buttons.
  void Update(const TAnchorOf& anchorOf);
  // The buttons of the group of the record's button, in group order; nullptr when it is in none.
  const std::vector<TEscherClientDataRecord*>* GroupButtons(const TEscherClientDataRecord* record,
                                                           const TAnchorOf& anchorOf);
  // Selects the button at the 1-based position of its group (none outside 1..count).
  static void SelectInGroup(const std::vector<TEscherClientDataRecord*>& buttons, int64_t position);
  // Each group whose first button has a linked cell selects as the cell says: a number or boolean
  // the button at that 1-based position (none when there is no such button), an empty cell or #N/A
  // none; text and other errors change nothing. sheetIndex (1-based) is the sheet of a link
  // without a sheet of its own.
  void UpdateFromLinkedCells(TExcelFile& file, int32_t sheetIndex, const TAnchorOf& anchorOf);

 private:
  bool Place(TEscherClientDataRecord* button, bool firstPass, const TAnchorOf& anchorOf);
  void AddToGroup(TEscherClientDataRecord* button, TRadioGroupCache& group);
  void Enter(TEscherClientDataRecord* button, TRadioGroupCache& group);

  std::vector<std::unique_ptr<TRadioGroupCache>> groups_;  // entry 0: the sheet's own group
  std::unordered_map<const TEscherClientDataRecord*, TRadioGroupCache*> groupOf_;
  std::vector<TEscherClientDataRecord*> loaded_, added_;
};

}  // namespace Vexilo
