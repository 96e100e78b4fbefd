#pragma once
// The workbook's font records as rich-text runs need them: the fonts of the shared strings read and
// written, and of the texts of cells read in virtual mode, by font index.

#include "Core/cells/FontList.h"

namespace Vexilo {

class TWorkbookGlobals;

class TGlobalsFontList final : public IFontList {
 public:
  explicit TGlobalsFontList(TWorkbookGlobals& globals) : globals_(globals) {}
  TVxlFont GetFont(int32_t index) override;
  int32_t AddFont(const TVxlFont& font) override;

 private:
  TWorkbookGlobals& globals_;
};

}  // namespace Vexilo
