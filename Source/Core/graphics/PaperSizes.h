#pragma once
// The paper sizes a page setup names by code (the printer paper codes of the file formats).

#include <cstdint>
#include <string>

namespace Vexilo {

struct TPaperDimensions {
  std::u16string PaperName;
  double Width = 0;   // 1/100 inch
  double Height = 0;
};

double MmToHundredthsInch(double millimetres);
// The paper's name, "Undefined" for code 0, empty for a code without a paper.
std::u16string GetPaperName(int32_t code);
// The name (or "Undefined") and the size; 0 x 0 for a code without a size.
TPaperDimensions GetPaperDimensions(int32_t code);

}  // namespace Vexilo
