#pragma once
// A number-format code split into its sections ("positive;negative;zero;text") and the choice of
// the section that formats a value, with the bracketed conditions ("[>100]", "[<=-5]").

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

struct TFormatSection {
  std::u16string Text;
  // Index in the whole code of the character after the "[" of the section's condition; 0 when the
  // section has none.
  int32_t ConditionPos = 0;
};

// The outcome of one section's condition for a value.
struct TResultCondition {
  bool HasCondition = false;
  bool SignWhenMatched = false;     // no minus sign when this section is chosen because it matched
  bool SignWhenComplement = false;  // no minus sign when the next section is chosen because it failed
  bool Complement = false;          // the condition did not hold
};

class TFormatSections {
 public:
  static constexpr int32_t MaxSections = 4;

  explicit TFormatSections(std::u16string_view code);

  const std::u16string& Code() const noexcept { return code_; }
  int32_t Count() const noexcept { return count_; }
  const TFormatSection& Section(int32_t index) const { return sections_[static_cast<size_t>(index)]; }

  // Chooses the section for x. False when the code has no section for it; signFlag true means the
  // section itself stands for the sign, so no minus sign is added.
  bool SectionIndexFor(double x, int32_t& index, bool& signFlag) const;
  bool SectionTextFor(double x, bool& signFlag, std::u16string& text) const;

  // Whether the code changes how a text value looks.
  bool FormatsText() const;

 private:
  bool ReadCondition(int32_t pos, double x, TResultCondition& result, bool& holds) const;

  std::u16string code_;
  std::array<TFormatSection, MaxSections> sections_;
  int32_t count_ = 0;
};

}  // namespace Vexilo
