#pragma once
// What drawings need of a workbook (its default font, theme and colours) from the workbook globals
// alone: for the Open XML drawing readers and writers, which work on a workbook container that no
// workbook object may hold yet (a package being loaded).

#include "Core/drawing/DrawingRichString.h"

namespace Vexilo {

class TWorkbookGlobals;

class TGlobalsDrawingWorkbook final : public IDrawingWorkbook {
 public:
  explicit TGlobalsDrawingWorkbook(TWorkbookGlobals& globals) : globals_(globals) {}
  TVxlFont GetDefaultFont() override;
  const TTheme* GetTheme() override;
  IColorContext* GetColorContext() override;

 private:
  TWorkbookGlobals& globals_;
};

}  // namespace Vexilo
