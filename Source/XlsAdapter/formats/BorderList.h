#pragma once
// The workbook's border definitions, shared by index between cell formats (binary and Open XML).

#include "Core/cells/VxlBorders.h"
#include "XlsAdapter/formats/SharedDefinitionList.h"

namespace Vexilo {

class TBorderList : public TSharedDefinitionList<TVxlBorders, TBorderEqualityComparer> {
 public:
  int32_t Replace(int32_t index, const TVxlBorders& borders) { return ReplaceAt(index, borders, true); }
  TVxlBorders GetBorders(int32_t index) const { return Get(index); }
};

}  // namespace Vexilo
