/*
 * Copies, compares and hashes a differential cell format, and answers which groups of parts it
 * changes. Equality and the hash keep one rule: a flag counts in both, a value only while its flag
 * is on. A new part therefore has to enter Equals, GetHashCode and the matching Has... test
 * together, while copying picks up new fields by itself through the implicit copy constructor.
 */
#include "Core/cells/ConditionalFormatDef.h"


#include "Core/text/Hashing.h"

namespace Vexilo {

namespace {

// Equal flags, and equal values when the flag is set.
template <class T>
bool SamePart(bool applyA, const T& a, bool applyB, const T& b) {
  // Once the flags are known to match, testing applyA covers both sides: off/200 and off/240 are
  // the same part, on/200 and on/240 are not.
  return applyA == applyB && (!applyA || a == b);
}

}  // namespace

std::unique_ptr<TConditionalFormatDef> TConditionalFormatDefStandard::NewCopy() const {
  return std::make_unique<TConditionalFormatDefStandard>(*this);
}

bool TConditionalFormatDefStandard::Equals(const TConditionalFormatDef* other) const {
  const TConditionalFormatDefStandard* o = AsConditionalFormatDefStandard(other);
  if (o == nullptr) return false;
  // One FontStyle value serves three flags, so any of them makes the whole value count: with only
  // ApplyStrikeOut on, a differing bold bit still makes two definitions unequal. Reading this
  // object's flags is enough, because the other's three flags must match as well.
  const bool anyStyle = ApplyBoldAndItalic || ApplyStrikeOut || ApplyScript;
  return SamePart(ApplySize, Size20, o->ApplySize, o->Size20) &&
         SamePart(ApplyFontColor, FontColor, o->ApplyFontColor, o->FontColor) &&
         ApplyBoldAndItalic == o->ApplyBoldAndItalic && ApplyStrikeOut == o->ApplyStrikeOut &&
         ApplyScript == o->ApplyScript && (!anyStyle || FontStyle == o->FontStyle) &&
         SamePart(ApplyUnderline, Underline, o->ApplyUnderline, o->Underline) &&
         SamePart(ApplyPattern, Pattern, o->ApplyPattern, o->Pattern) &&
         SamePart(ApplyPatternColor, PatternColor, o->ApplyPatternColor, o->PatternColor) &&
         SamePart(ApplyBackgroundColor, BackgroundColor, o->ApplyBackgroundColor, o->BackgroundColor) &&
         SamePart(ApplyLeftBorder, LeftBorder, o->ApplyLeftBorder, o->LeftBorder) &&
         SamePart(ApplyRightBorder, RightBorder, o->ApplyRightBorder, o->RightBorder) &&
         SamePart(ApplyTopBorder, TopBorder, o->ApplyTopBorder, o->TopBorder) &&
         SamePart(ApplyBottomBorder, BottomBorder, o->ApplyBottomBorder, o->BottomBorder);
}

int32_t TConditionalFormatDefStandard::GetHashCode() const {
  int32_t hash = HashValues({ApplySize, ApplyFontColor, ApplyBoldAndItalic, ApplyScript, ApplyStrikeOut,
                             ApplyUnderline, ApplyPattern, ApplyPatternColor, ApplyBackgroundColor,
                             ApplyLeftBorder, ApplyRightBorder, ApplyTopBorder, ApplyBottomBorder});
  auto combine = [&hash](bool apply, THashArg value) {
    // A skipped value leaves the hash as it was, so definitions that Equals accepts despite
    // different unapplied values get the same hash.
    if (apply) hash = CombineHashCodes({hash, value.Hash()});
  };
  combine(ApplySize, Size20);
  combine(ApplyFontColor, FontColor);
  // This has to stay the condition of anyStyle in Equals; a wider one here could give equal
  // definitions different hashes.
  combine(ApplyBoldAndItalic || ApplyStrikeOut || ApplyScript, FontStyle);
  combine(ApplyUnderline, Underline);
  combine(ApplyPattern, Pattern);
  combine(ApplyPatternColor, PatternColor);
  combine(ApplyBackgroundColor, BackgroundColor);
  combine(ApplyLeftBorder, LeftBorder);
  combine(ApplyRightBorder, RightBorder);
  combine(ApplyTopBorder, TopBorder);
  combine(ApplyBottomBorder, BottomBorder);
  return hash;
}

bool TConditionalFormatDefStandard::HasFontFormat() const {
  return ApplyFontColor || ApplySize || ApplyBoldAndItalic || ApplyStrikeOut || ApplyScript || ApplyUnderline;
}

bool TConditionalFormatDefStandard::HasBorderFormat() const {
  return ApplyLeftBorder || ApplyRightBorder || ApplyTopBorder || ApplyBottomBorder;
}

bool TConditionalFormatDefStandard::HasFillFormat() const {
  return ApplyBackgroundColor || ApplyPatternColor || ApplyPattern;
}

const TConditionalFormatDefStandard* AsConditionalFormatDefStandard(const TConditionalFormatDef* object) {
  // The cast gives null for a null argument as well as for another type, which is why Equals can
  // pass its argument on unchecked. Ownership stays with the caller.
  return dynamic_cast<const TConditionalFormatDefStandard*>(object);
}

}  // namespace Vexilo
