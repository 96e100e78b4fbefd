#pragma once
// A colour context for tests of the globals without a workbook object.

#include "Core/colors/ColorContext.h"
#include "Core/colors/DrawingColor.h"
#include "XlsAdapter/formats/PaletteRecord.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo::testing {

// The workbook's palette as colour context; the theme is not read yet, so theme colours resolve to
// one fixed colour (their cached palette index stays valid as long as that does not change).
class GlobalsPalette : public IColorContext {
 public:
  explicit GlobalsPalette(const TWorkbookGlobals& globals) : globals_(globals) {}
  TUIColor GetColorPalette(int32_t index) override { return globals_.GetPaletteColor(index - 1); }
  int32_t GetNearestColorIndex(TUIColor color) override {
    const TPaletteRecord& palette = globals_.Palette ? *globals_.Palette : DefaultPaletteRecord();
    return palette.NearestColorEntry(color) + 1;
  }
  TDrawingColor GetThemeColor(TThemeColor) override { return TDrawingColor(); }
  int32_t GetPaletteVersion() override { return 0; }

 private:
  const TWorkbookGlobals& globals_;
};

}  // namespace Vexilo::testing
