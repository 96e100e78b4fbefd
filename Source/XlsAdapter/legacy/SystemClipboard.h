#pragma once
// The system clipboard as the older workbook uses it: a block of cells is offered in two forms, a
// binary workbook under the format named "Biff8" and plain text; pasting prefers the workbook.
// The program's user-interface layer implements it over its window system and registers it when it
// starts; the engine itself never talks to a window system.

#include <cstdint>
#include <string>
#include <vector>

namespace Vexilo {

class ISystemClipboard {
 public:
  virtual ~ISystemClipboard() = default;
  // Replaces what the clipboard holds with the block's two forms.
  virtual void SetBlock(const std::vector<uint8_t>& biff8, const std::u16string& text) = 0;
  // False when the clipboard holds no such form.
  virtual bool GetBiff8(std::vector<uint8_t>& biff8) = 0;
  virtual bool GetText(std::u16string& text) = 0;
};

// Registers the clipboard (nullptr: none); it must live while it is registered.
void SetSystemClipboard(ISystemClipboard* clipboard);
// The registered clipboard; a platform error when there is none.
ISystemClipboard& GetSystemClipboard();

}  // namespace Vexilo
