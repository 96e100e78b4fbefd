#include "XlsAdapter/legacy/SystemClipboard.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {
ISystemClipboard* registered = nullptr;
}  // namespace

void SetSystemClipboard(ISystemClipboard* clipboard) { registered = clipboard; }

ISystemClipboard& GetSystemClipboard() {
  // As the platform says when its clipboard cannot be opened: a program without a user interface
  // has none.
  if (!registered) throw EPlatformError(u"Cannot open clipboard");
  return *registered;
}

}  // namespace Vexilo
