/*
 * Builds the shared border and background object and copies it part by part through the same
 * factory.
 */
#include "Core/charts/ChartFrameOptions.h"

namespace Vexilo {

IChartFrameOptions TChartFrameOptions::Clone() const {
  // The shape options may be null and are tested before Clone is called through them; an absent
  // one stays absent in the copy.
  return NewChartFrameOptions(CloneOrNull(line_.get()), CloneOrNull(fill_.get()),
                              shapeOptions_ ? shapeOptions_->Clone() : nullptr, invertIfNegative_);
}

IChartFrameOptions NewChartFrameOptions(std::unique_ptr<TChartLineOptions> line,
                                        std::unique_ptr<TChartFillOptions> fill, IShapeOptionList shapeOptions,
                                        bool invertIfNegative) {
  return std::make_shared<TChartFrameOptions>(std::move(line), std::move(fill), std::move(shapeOptions),
                                              invertIfNegative);
}

}  // namespace Vexilo
