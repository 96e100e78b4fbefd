/*
 * Gives a cell fill value semantics: a copy owns its gradient, and comparison and hashing look
 * only at the parts that count for the pattern. Pattern selects those parts, so the equality and
 * the hash have to branch alike.
 */
#include "Core/cells/VxlFillPattern.h"

#include "Core/text/Hashing.h"

namespace Vexilo {

TVxlFillPattern::TVxlFillPattern(const TVxlFillPattern& other)
    : Pattern(other.Pattern),
      FgColor(other.FgColor),
      BgColor(other.BgColor),
      gradient_(other.gradient_ ? other.gradient_->CloneGradient() : nullptr) {}

TVxlFillPattern& TVxlFillPattern::operator=(const TVxlFillPattern& other) {
  // The temporary clones the gradient and the move assignment takes it over; assigning other
  // directly would call this operator again.
  if (this != &other) *this = TVxlFillPattern(other);
  return *this;
}

void TVxlFillPattern::InitDefault() {
  Pattern = TVxlPatternStyle::None;
  FgColor = TExcelColor::Automatic();
  BgColor = TExcelColor::Automatic();
  gradient_.reset();
}

std::shared_ptr<TExcelGradient> TVxlFillPattern::GetGradient() const {
  // When Pattern is changed away from Gradient, the stored gradient stays but is no longer handed
  // out.
  return Pattern == TVxlPatternStyle::Gradient ? gradient_ : nullptr;
}

void TVxlFillPattern::SetGradient(const TExcelGradient* gradient) {
  if (gradient == nullptr) {
    gradient_.reset();
    return;
  }
  gradient_ = gradient->CloneGradient();
  Pattern = TVxlPatternStyle::Gradient;
}

bool TVxlFillPattern::operator==(const TVxlFillPattern& other) const {
  if (Pattern == TVxlPatternStyle::None) return other.Pattern == TVxlPatternStyle::None;
  if (Pattern != other.Pattern) return false;
  if (Pattern == TVxlPatternStyle::Gradient) return GradientsEqual(gradient_.get(), other.gradient_.get());
  if (!(FgColor == other.FgColor)) return false;
  // Two solid fills that differ only in BgColor are equal; hatch patterns compare both colours.
  return Pattern == TVxlPatternStyle::Solid || BgColor == other.BgColor;
}

int32_t TVxlFillPattern::GetHashCode() const {
  if (Pattern == TVxlPatternStyle::None) return CombineHashCodes({1});
  int32_t second;
  if (Pattern == TVxlPatternStyle::Gradient) {
    second = gradient_ ? gradient_->GetHashCode() : 0;
  } else if (Pattern == TVxlPatternStyle::Solid) {
    second = FgColor.GetHashCode();
  } else {
    second = CombineHashCodes({FgColor.GetHashCode(), BgColor.GetHashCode()});
  }
  return CombineHashCodes({int32_t(Pattern), second});
}

}  // namespace Vexilo
