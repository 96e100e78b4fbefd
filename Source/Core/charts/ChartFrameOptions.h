#pragma once
// The border and background of a chart element (chart area, plot area, legend, text, drop bar).

#include <memory>

#include "Core/charts/ChartSeriesOptions.h"

namespace Vexilo {

class TChartFrameOptions;
using IChartFrameOptions = std::shared_ptr<TChartFrameOptions>;

class TChartFrameOptions {
 public:
  // Takes over the line and fill.
  TChartFrameOptions(std::unique_ptr<TChartLineOptions> line, std::unique_ptr<TChartFillOptions> fill,
                     IShapeOptionList shapeOptions, bool invertIfNegative)
      : line_(std::move(line)), fill_(std::move(fill)), shapeOptions_(std::move(shapeOptions)),
        invertIfNegative_(invertIfNegative) {}

  // Copies of the line, fill and shape options.
  IChartFrameOptions Clone() const;

  TChartFillOptions* GetFillOptions() const { return fill_.get(); }
  // Frees the fill it replaces.
  void SetFillOptions(std::unique_ptr<TChartFillOptions> fill) { fill_ = std::move(fill); }
  TChartLineOptions* GetLineOptions() const { return line_.get(); }
  // Frees the line it replaces.
  void SetLineOptions(std::unique_ptr<TChartLineOptions> line) { line_ = std::move(line); }
  const IShapeOptionList& GetShapeOptions() const { return shapeOptions_; }
  void SetShapeOptions(IShapeOptionList options) { shapeOptions_ = std::move(options); }
  bool GetInvertIfNegative() const { return invertIfNegative_; }
  void SetInvertIfNegative(bool value) { invertIfNegative_ = value; }

 private:
  std::unique_ptr<TChartLineOptions> line_;
  std::unique_ptr<TChartFillOptions> fill_;
  IShapeOptionList shapeOptions_;  // the gradient, picture or texture fill
  bool invertIfNegative_;
};

IChartFrameOptions NewChartFrameOptions(std::unique_ptr<TChartLineOptions> line,
                                        std::unique_ptr<TChartFillOptions> fill, IShapeOptionList shapeOptions,
                                        bool invertIfNegative);

}  // namespace Vexilo
