#pragma once
// The shapes a chart draws over itself (the user shapes of its chart part): each is placed in the
// chart's own area, by two corners as fractions of the chart (a relative-size anchor) or by a corner
// and a size (an absolute-size anchor), and is kept as Office Drawing records of the drawing that
// shows the chart: its container holds the records the drawing layer makes of the shape, in the
// caches of that drawing, so that the shape's pictures, ids and texts are the drawing's own.

#include <memory>
#include <vector>

namespace Vexilo {

class TEscherContainerRecord;
class TEscherDwgCache;
class TEscherDwgGroupCache;
class TSheetInfo;

// Where a user shape stands in its chart. Relative: the corners as fractions of the chart's width
// and height. Absolute: the corner (FromX, FromY) and the size (ExtCx, ExtCy) in EMU from the
// chart's top left.
struct TChartShapeAnchor {
  double FromX = 0, FromY = 0, ToX = 0, ToY = 0, ExtCx = 0, ExtCy = 0;
  bool IsAbsolute = false;
};

class TChartShapeProps : public TChartShapeAnchor {
 public:
  // An empty container in the drawing the caches belong to.
  TChartShapeProps(TEscherDwgGroupCache* groupCache, TEscherDwgCache* dwgCache);
  ~TChartShapeProps();
  TChartShapeProps(const TChartShapeProps&) = delete;
  TChartShapeProps& operator=(const TChartShapeProps&) = delete;

  // A copy whose records go into the drawing of the caches (the sheet info's copy operation).
  std::unique_ptr<TChartShapeProps> CopyTo(TEscherDwgGroupCache* groupCache, TEscherDwgCache* dwgCache,
                                           const TSheetInfo* sheetInfo) const;

  // The shape's records: its shape or group container as the only child.
  std::unique_ptr<TEscherContainerRecord> Shape;
};

using TChartShapePropsList = std::vector<std::unique_ptr<TChartShapeProps>>;

}  // namespace Vexilo
