#pragma once
// The worksheet-function table of the process: every built-in worksheet function by name and by
// BIFF number, the macro-sheet commands by number, and the entries made up at run time for numbers
// the table does not know. Built once at engine start-up and shared by every workbook.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/collections/UDictionary.h"
#include "Core/formula/CellFunctionData.h"

namespace Vexilo {

// Function names (exact, case-sensitive keys) to the entries it owns.
class TCellFunctionDataDictionary : public TFVDictionary<std::u16string, TCellFunctionData> {
 public:
  void AddFunction(TCellFunctionData data);
};

// Slots of the by-number array: function numbers 0..559.
inline constexpr int32_t kFunctionIdSlots = 560;
using TFunctionTableById = std::array<const TCellFunctionData*, kFunctionIdSlots>;

// A new dictionary with the 392 built-in worksheet functions; an entry without name raises
// "Function with index {0} is not defined...".
std::unique_ptr<TCellFunctionDataDictionary> BuildFunctionTable();
// The entries of the dictionary at the index of their number (not owned); other slots null.
TFunctionTableById BuildFunctionTableById(TCellFunctionDataDictionary& byName);

// Builds the process-wide tables if they are not built yet (engine start-up).
void BuildFunctionTables();

// The worksheet function of an exact upper-case name ("SUM", not "sum" nor "_xlfn.SUM"), or null.
// Macro commands are not found by name.
const TCellFunctionData* FindFunctionByName(std::u16string_view name);
// Bit 0x8000 selects macro command (number without that bit); otherwise numbers 0..559 of the table.
// False and null for numbers outside, empty slots and unknown commands.
bool TryGetFunctionById(int32_t id, const TCellFunctionData*& data);
// As TryGetFunctionById; a number without entry raises "Invalid value for parameter "Function id"...".
const TCellFunctionData& GetFunctionById(int32_t id);
// The entry for a number the table does not know, made on first request ("Unknown" + number, 0 to 255
// value arguments) and kept, so every call of that number shares it. Safe from any thread. A number
// the table knows gives its own entry.
const TCellFunctionData& GetFunctionDataLocked(int32_t id);

}  // namespace Vexilo
