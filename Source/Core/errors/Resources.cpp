#include "Core/errors/Resources.h"

#include <mutex>

namespace Vexilo {

namespace {
// Constant-initialised, so it exists before any other start-up code can load a message.
std::mutex messageLoadLock;
}  // namespace

std::u16string LoadResStringLocked(std::u16string_view text) {
  std::lock_guard<std::mutex> guard(messageLoadLock);
  return std::u16string(text);
}

std::u16string FormatTableMessage(std::span<const char16_t* const> table, int32_t code, TFormatArgs args) {
  const bool known = code >= 0 && static_cast<size_t>(code) < table.size();
  std::u16string loaded = LoadResStringLocked(table[known ? code : 0]);
  if (args.empty()) return loaded;
  return FormatWithArgs(loaded, args);
}

}  // namespace Vexilo
