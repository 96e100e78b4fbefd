#pragma once
// Where a chart text sits and how it looks: its box in 1/4000 of the chart area, font, alignment,
// colour, rotation and the position record of the text, when it has one.

#include <cstdint>
#include <memory>

#include "Core/charts/ChartFont.h"
#include "Core/charts/ChartSeriesOptions.h"

namespace Vexilo {

// 1 transparent, 2 opaque.
using TBackgroundMode = int32_t;
// The positioning-mode words of a chart position record.
using TChartLabelPositionMode = int32_t;

struct TChartLabelPosition {
  TChartLabelPositionMode TopLeftMode = 0;
  TChartLabelPositionMode BottomRightMode = 0;
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

  static std::unique_ptr<TChartLabelPosition> Create(TChartLabelPositionMode topLeftMode, int32_t y2, int32_t x2,
                                                     int32_t y1, int32_t x1,
                                                     TChartLabelPositionMode bottomRightMode) {
    return std::make_unique<TChartLabelPosition>(TChartLabelPosition{topLeftMode, bottomRightMode, x1, y1, x2, y2});
  }
  std::unique_ptr<TChartLabelPosition> Clone() const { return std::make_unique<TChartLabelPosition>(*this); }
  std::unique_ptr<TChartLabelPosition> CloneValue() const { return Clone(); }
};

class TChartTextOptions {
 public:
  // Every field zero, no font, no colour, no position.
  TChartTextOptions() = default;
  // The values and the font copied; colour and position copied into objects of their own.
  TChartTextOptions(const TChartTextOptions& other);
  TChartTextOptions& operator=(const TChartTextOptions&) = delete;
  std::unique_ptr<TChartTextOptions> Clone() const { return std::make_unique<TChartTextOptions>(*this); }
  std::unique_ptr<TChartTextOptions> CloneValue() const { return Clone(); }

  int64_t X = 0, Y = 0, Width = 0, Height = 0;  // 1/4000 of the chart area
  TVxlChartFont Font;
  int32_t HAlign = 0;  // cell alignment values: 1 left, 2 centre, 3 right, 5 justify
  int32_t VAlign = 0;  // 0 top, 1 centre, 2 bottom, 3 justify
  TBackgroundMode BackgroundMode = 0;
  // Foreground: the text colour, pattern solid, background the empty colour.
  std::unique_ptr<TChartFillOptions> TextColor;
  uint8_t Rotation = 0;
  std::unique_ptr<TChartLabelPosition> Position;
};

}  // namespace Vexilo
