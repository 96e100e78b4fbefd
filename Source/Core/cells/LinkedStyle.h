#pragma once
// Which parts of a cell format follow its parent style. The automatic-choice flag asks the writer
// of the XF record to work the part flags out by comparing the format with its parent style.

#include <cstdint>

#include "Core/text/Hashing.h"

namespace Vexilo {

struct TLinkedStyle {
  bool AutomaticChoice = false;
  bool NumberFormat = false;
  bool Font = false;
  bool Alignment = false;
  bool Border = false;
  bool Fill = false;
  bool Protection = false;

  void Clear() { *this = TLinkedStyle(); }
  void InitAllLinked() { *this = TLinkedStyle{true, true, true, true, true, true, true}; }
  void Assign(const TLinkedStyle& other) { *this = other; }
  // The six part flags, not the automatic choice.
  void CopyParts(const TLinkedStyle& other) {
    const bool automatic = AutomaticChoice;
    *this = other;
    AutomaticChoice = automatic;
  }
  bool operator==(const TLinkedStyle&) const = default;
  bool Equals(const TLinkedStyle& other) const { return *this == other; }
  bool SamePartsAs(const TLinkedStyle& other) const {
    return NumberFormat == other.NumberFormat && Font == other.Font && Alignment == other.Alignment &&
           Border == other.Border && Fill == other.Fill && Protection == other.Protection;
  }
  int32_t GetHashCode() const {
    return HashValues({AutomaticChoice, NumberFormat, Font, Alignment, Border, Fill, Protection});
  }
};

}  // namespace Vexilo
