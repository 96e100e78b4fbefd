/*
 * Builds a shared legend and copies one through the same factory.
 */
#include "Core/charts/ChartLegend.h"

namespace Vexilo {

IChartLegend TChartLegend::Clone() const {
  // Copying the pointer alone would leave both legends editing one frame. Height and width go
  // before y and x.
  return NewChartLegend(position_, frame_ ? frame_->Clone() : nullptr, CloneOrNull(textOptions_.get()), height_,
                        width_, y_, x_);
}

IChartLegend NewChartLegend(TChartLegendPos position, IChartFrameOptions frame,
                            std::unique_ptr<TChartTextOptions> textOptions, int64_t height, int64_t width, int64_t y,
                            int64_t x) {
  return std::make_shared<TChartLegend>(position, std::move(frame), std::move(textOptions), height, width, y, x);
}

}  // namespace Vexilo
