#pragma once
// Loading of the engine's constant message texts. Every load takes one process-wide lock, so
// texts can be fetched from any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Core/errors/MessageFormatter.h"

namespace Vexilo {

// A copy of a text of one of the engine's message tables, taken under the lock of message loading.
std::u16string LoadResStringLocked(std::u16string_view text);

// The message of a code of a message table: loaded under the lock; without arguments exactly as
// stored (braces included), otherwise with its placeholders filled with the current format settings.
// A code outside the table is a fault of the caller: it gets the table's first text (the internal
// error) rather than failing while another failure is being reported.
std::u16string FormatTableMessage(std::span<const char16_t* const> table, int32_t code, TFormatArgs args);

}  // namespace Vexilo
