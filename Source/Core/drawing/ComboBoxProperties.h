/*
 * Keeps a combo box's settings as a plain value record whose factories and Clone each hand the
 * caller a separately owned heap object, with equality decided field by field.
 */
#pragma once
// The settings of a combo box (drop-down) object.

#include <cstdint>
#include <memory>
#include <string>

namespace Vexilo {

struct TComboBoxProperties {
  int32_t DropLines = 8;
  std::u16string InputRange;  // formula text
  int32_t SelectedIndex = 0;
  int32_t SelectionType = 0;

  static std::unique_ptr<TComboBoxProperties> Create() { return std::make_unique<TComboBoxProperties>(); }
  static std::unique_ptr<TComboBoxProperties> CreateFull(int32_t dropLines, int32_t selectionType,
                                                         int32_t selectedIndex, std::u16string inputRange) {
    // The braces fill the fields in declaration order, which differs from the parameter order;
    // reordering the int32_t fields would swap values without a compile error.
    return std::make_unique<TComboBoxProperties>(
        TComboBoxProperties{dropLines, std::move(inputRange), selectedIndex, selectionType});
  }
  std::unique_ptr<TComboBoxProperties> Clone() const { return std::make_unique<TComboBoxProperties>(*this); }
  bool operator==(const TComboBoxProperties&) const = default;
};

}  // namespace Vexilo
