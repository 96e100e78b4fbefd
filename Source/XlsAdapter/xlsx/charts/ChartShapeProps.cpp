/*
 * Builds a chart's user shape around an Office Drawing container and copies it into another
 * drawing by pairing its anchor with a clone of its records.
 */
#include "XlsAdapter/xlsx/charts/ChartShapeProps.h"

#include "XlsAdapter/drawing/EscherRecord.h"

namespace Vexilo {

TChartShapeProps::TChartShapeProps(TEscherDwgGroupCache* groupCache, TEscherDwgCache* dwgCache)
    : Shape(std::make_unique<TEscherContainerRecord>(TEscherRecordHeader{}, nullptr, dwgCache, groupCache)) {}

// Defined here because the header only forward-declares the container that Shape must delete.
TChartShapeProps::~TChartShapeProps() = default;

std::unique_ptr<TChartShapeProps> TChartShapeProps::CopyTo(TEscherDwgGroupCache* groupCache,
                                                           TEscherDwgCache* dwgCache,
                                                           const TSheetInfo* sheetInfo) const {
  auto copy = std::make_unique<TChartShapeProps>(groupCache, dwgCache);
  // Assigns the anchor base alone, since the class's own assignment is deleted; Shape is replaced
  // below.
  static_cast<TChartShapeAnchor&>(*copy) = *this;
  TEscherCopyTarget target;
  target.SheetInfo = sheetInfo;
  target.GroupCache = groupCache;
  target.DwgCache = dwgCache;
  // The container copied whole, so that the copies of its children hang under its copy.
  copy->Shape.reset(static_cast<TEscherContainerRecord*>(TEscherRecord::CopyTo(Shape.get(), target).release()));
  return copy;
}

}  // namespace Vexilo
