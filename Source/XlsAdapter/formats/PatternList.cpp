/*
 * Keeps gradient fills without a gradient out of the shared fill list and seeds its first two
 * places.
 */
#include "XlsAdapter/formats/PatternList.h"

#include "Core/errors/XlsErrors.h"

namespace Vexilo {

int32_t TPatternList::AddOrFind(const TVxlFillPattern& fill) {
  if (fill.Pattern == TVxlPatternStyle::Gradient && !fill.GetGradient()) RaiseXlsError(XlsErr::GradientPatternMissing);
  return TSharedDefinitionList::AddOrFind(fill);
}

int32_t TPatternList::Replace(int32_t index, const TVxlFillPattern& fill) {
  if (fill.Pattern == TVxlPatternStyle::Gradient && !fill.GetGradient()) RaiseXlsError(XlsErr::GradientPatternMissing);
  // Fills 0 and 1 stay as they are even with one user; a differing fill gets another index.
  return ReplaceAt(index, fill, index > 1);
}

void TPatternList::EnsureDefaultFills() {
  const auto fillOf = [](TVxlPatternStyle pattern) {
    TVxlFillPattern fill;
    fill.InitDefault();
    fill.Pattern = pattern;
    return fill;
  };
  // An empty list gets both, in index order.
  if (Count() == 0) Add(fillOf(TVxlPatternStyle::None));
  if (Count() < 2) Add(fillOf(TVxlPatternStyle::Gray16));
}

}  // namespace Vexilo
