#pragma once
// What rich text needs of a workbook's font list: reading a font by its index and adding a font
// (an equal font already in the list is reused). The workbook object implements it.

#include <cstdint>

namespace Vexilo {

struct TVxlFont;

class IFontList {
 public:
  virtual ~IFontList() = default;
  virtual TVxlFont GetFont(int32_t index) = 0;
  // The index of an equal existing font, else of the appended one.
  virtual int32_t AddFont(const TVxlFont& font) = 0;
};

}  // namespace Vexilo
