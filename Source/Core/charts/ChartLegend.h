#pragma once
// The legend of a chart: its box in 1/4000 of the chart area, placement, frame and text settings.

#include <cstdint>
#include <memory>

#include "Core/charts/ChartFrameOptions.h"
#include "Core/charts/ChartTextOptions.h"

namespace Vexilo {

// The legend's placement word as stored: the placement byte with the spacing byte above it.
using TChartLegendPos = int32_t;

class TChartLegend;
using IChartLegend = std::shared_ptr<TChartLegend>;

class TChartLegend {
 public:
  // Takes over the text options.
  TChartLegend(TChartLegendPos position, IChartFrameOptions frame, std::unique_ptr<TChartTextOptions> textOptions,
               int64_t height, int64_t width, int64_t y, int64_t x)
      : frame_(std::move(frame)), x_(x), y_(y), width_(width), height_(height), position_(position),
        textOptions_(std::move(textOptions)) {}

  // A legend of its own: the frame and the text options copied.
  IChartLegend Clone() const;

  int64_t GetX() const { return x_; }
  void SetX(int64_t value) { x_ = value; }
  int64_t GetY() const { return y_; }
  void SetY(int64_t value) { y_ = value; }
  int64_t GetHeight() const { return height_; }
  void SetHeight(int64_t value) { height_ = value; }
  int64_t GetWidth() const { return width_; }
  void SetWidth(int64_t value) { width_ = value; }
  TChartLegendPos GetPosition() const { return position_; }
  void SetPosition(TChartLegendPos value) { position_ = value; }
  const IChartFrameOptions& GetFrame() const { return frame_; }
  void SetFrame(IChartFrameOptions frame) { frame_ = std::move(frame); }
  TChartTextOptions* GetTextOptions() const { return textOptions_.get(); }
  void SetTextOptions(std::unique_ptr<TChartTextOptions> options) { textOptions_ = std::move(options); }

 private:
  IChartFrameOptions frame_;
  int64_t x_, y_, width_, height_;
  TChartLegendPos position_;
  std::unique_ptr<TChartTextOptions> textOptions_;
};

IChartLegend NewChartLegend(TChartLegendPos position, IChartFrameOptions frame,
                            std::unique_ptr<TChartTextOptions> textOptions, int64_t height, int64_t width, int64_t y,
                            int64_t x);

}  // namespace Vexilo
