#pragma once
// The workbook's fill definitions, shared by index between cell formats. Fill 0 (no fill) and fill
// 1 (12.5 % grey) are the two fills Open XML requires first; they never change in place.

#include "Core/cells/VxlFillPattern.h"
#include "XlsAdapter/formats/SharedDefinitionList.h"

namespace Vexilo {

class TPatternList : public TSharedDefinitionList<TVxlFillPattern, TPatternEqualityComparer> {
 public:
  // XlsErr 81 for a gradient fill without a gradient.
  int32_t AddOrFind(const TVxlFillPattern& fill);
  int32_t Replace(int32_t index, const TVxlFillPattern& fill);
  TVxlFillPattern GetPattern(int32_t index) const { return Get(index); }
  // Adds fill 0 and fill 1 where the list lacks them.
  void EnsureDefaultFills();
};

}  // namespace Vexilo
