#pragma once
// The attributes of a sheetProtection element that say an action is not allowed while the sheet is
// protected, with the option bit of the sheet's protection feature that says it is, and the
// attribute's default (objects and scenarios are records of their own).

#include <cstdint>
#include <string_view>

namespace Vexilo {

struct TXlsxProtectionOption {
  std::string_view Attribute;
  int32_t Option;
  bool NotAllowedByDefault;
};

inline constexpr TXlsxProtectionOption kXlsxProtectionOptions[] = {
    {"formatCells", 2, true},       {"formatColumns", 3, true},     {"formatRows", 4, true},
    {"insertColumns", 5, true},     {"insertRows", 6, true},        {"insertHyperlinks", 7, true},
    {"deleteColumns", 8, true},     {"deleteRows", 9, true},        {"selectLockedCells", 10, false},
    {"sort", 11, true},             {"autoFilter", 12, true},       {"pivotTables", 13, true},
    {"selectUnlockedCells", 14, false},
};

}  // namespace Vexilo
