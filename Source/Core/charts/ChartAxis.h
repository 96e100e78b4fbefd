#pragma once
// The axes of a chart: ticks, lines and category ranges of one axis, the category and value axes,
// and the pair of them that one axis group holds.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/charts/ChartFont.h"
#include "Core/charts/DataLabel.h"
#include "Core/graphics/UIGeometry.h"

namespace Vexilo {

// 0 none, 1 inside, 2 outside, 3 crossing.
using TTickType = int32_t;
// 0 none, 1 low, 2 high, 3 next to the axis.
using TAxisLabelPosition = int32_t;

// The tick marks and tick labels of an axis; a new one holds what an axis without tick settings shows.
struct TAxisTickOptions {
  TTickType MajorTickType = 2;
  TTickType MinorTickType = 0;
  TAxisLabelPosition LabelPosition = 3;
  TBackgroundMode BackgroundMode = 1;
  TUIColor LabelColor = TUIColor::Create(0xFF000000u);
  int32_t Rotation = 0;

  static std::unique_ptr<TAxisTickOptions> Create(TTickType major, int32_t rotation, TUIColor labelColor,
                                                  TBackgroundMode backgroundMode, TAxisLabelPosition labelPosition,
                                                  TTickType minor) {
    return std::make_unique<TAxisTickOptions>(
        TAxisTickOptions{major, minor, labelPosition, backgroundMode, labelColor, rotation});
  }
  std::unique_ptr<TAxisTickOptions> Clone() const { return std::make_unique<TAxisTickOptions>(*this); }
};

// The lines of an axis; each absent when the axis has none.
class TAxisLineOptions {
 public:
  TAxisLineOptions() = default;
  TAxisLineOptions(const TAxisLineOptions& other);
  TAxisLineOptions& operator=(const TAxisLineOptions&) = delete;
  std::unique_ptr<TAxisLineOptions> Clone() const { return std::make_unique<TAxisLineOptions>(*this); }

  std::unique_ptr<TChartLineOptions> AxisLine;
  std::unique_ptr<TChartLineOptions> MajorGridLines;
  std::unique_ptr<TChartLineOptions> MinorGridLines;
  std::unique_ptr<TChartLineOptions> WallsBorder;
  bool HideAxis = false;  // false without an axis line
};

// How a category axis spaces its labels and where the value axis crosses it.
struct TAxisRangeOptions {
  int32_t LabelFrequency = 1;
  int32_t TickFrequency = 1;
  bool ValueAxisBetweenCategories = false;
  bool ValueAxisAtMaxCategory = false;
  bool ReverseCategories = false;

  static std::unique_ptr<TAxisRangeOptions> Create(int32_t labelFrequency, bool reverse, bool atMaximum,
                                                   bool between, int32_t tickFrequency) {
    return std::make_unique<TAxisRangeOptions>(
        TAxisRangeOptions{labelFrequency, tickFrequency, between, atMaximum, reverse});
  }
  std::unique_ptr<TAxisRangeOptions> Clone() const { return std::make_unique<TAxisRangeOptions>(*this); }
};

class TBaseAxis {
 public:
  // Keeps a copy of the caption and takes over the three options (each may be absent).
  TBaseAxis(const TVxlChartFont& font, const IDataLabel& caption, std::unique_ptr<TAxisRangeOptions> range,
            std::unique_ptr<TAxisTickOptions> tick, std::unique_ptr<TAxisLineOptions> line,
            std::u16string numberFormat);
  virtual ~TBaseAxis() = default;

  TVxlChartFont Font;
  std::unique_ptr<TAxisTickOptions> TickOptions;
  std::u16string NumberFormat;  // of the tick labels
  std::unique_ptr<TAxisLineOptions> LineOptions;
  std::unique_ptr<TAxisRangeOptions> RangeOptions;
  IDataLabel Caption;  // the axis title
};

// Bits of the value-axis flags.
enum class TValueAxisOptions : uint8_t {
  None = 0,
  AutoMin = 1,
  AutoMax = 2,
  AutoMajor = 4,
  AutoMinor = 8,
  AutoCross = 16,
  LogScale = 32,
  Reverse = 64,
  MaxCross = 128,
};

class TValueAxis : public TBaseAxis {
 public:
  TValueAxis(TValueAxisOptions options, const IDataLabel& caption, std::unique_ptr<TAxisRangeOptions> range,
             std::unique_ptr<TAxisTickOptions> tick, std::unique_ptr<TAxisLineOptions> line,
             std::u16string numberFormat, const TVxlChartFont& font, double crossesAt, double minorUnit,
             double majorUnit, double max, double min);
  // The empty font, no options, every value 0 and the five automatic flags.
  static std::unique_ptr<TValueAxis> CreateDefault();

  double Min, Max, MajorUnit, MinorUnit, CrossesAt;
  TValueAxisOptions ValueAxisOptions;
};

// Bits of the category-axis flags.
enum class TCategoryAxisOptions : int32_t {
  None = 0,
  AutoMin = 1,
  AutoMax = 2,
  AutoMajor = 4,
  AutoMinor = 8,
  DateAxis = 16,
  AutoBase = 32,
  AutoCross = 64,
  AutoDate = 128,
};

class TCategoryAxis : public TBaseAxis {
 public:
  TCategoryAxis(int32_t min, const IDataLabel& caption, std::unique_ptr<TAxisRangeOptions> range,
                std::unique_ptr<TAxisTickOptions> tick, std::unique_ptr<TAxisLineOptions> line,
                std::u16string numberFormat, const TVxlChartFont& font, TCategoryAxisOptions options,
                int32_t crossesAt, int32_t baseUnit, int32_t minorTimeUnit, int32_t minorUnit, int32_t majorTimeUnit,
                int32_t majorUnit, int32_t max);
  // The empty font, no options, every value 0 and everything automatic but no date axis.
  static std::unique_ptr<TCategoryAxis> CreateDefault();

  int32_t Min, Max;
  int32_t MajorUnit, MajorTimeUnit, MinorUnit, MinorTimeUnit, BaseTimeUnit;
  int32_t CrossesAt;  // the crossing category
  TCategoryAxisOptions CategoryAxisOptions;
};

class TChartAxis;
using IChartAxis = std::shared_ptr<TChartAxis>;

// The axes of one axis group (0 primary, 1 secondary). The category axis is a value axis in a
// scatter chart.
class TChartAxis {
 public:
  // Default axes for those not given.
  TChartAxis(int32_t axisGroup, const TUIRectangle& rectangle, std::unique_ptr<TBaseAxis> categoryAxis,
             std::unique_ptr<TValueAxis> valueAxis);

  int32_t GetAxisGroup() const { return axisGroup_; }
  void SetAxisGroup(int32_t value) { axisGroup_ = value; }
  const TUIRectangle& GetRectangle() const { return rectangle_; }
  void SetRectangle(const TUIRectangle& value) { rectangle_ = value; }
  TBaseAxis* GetCategoryAxis() const { return categoryAxis_.get(); }
  TValueAxis* GetValueAxis() const { return valueAxis_.get(); }
  // Frees the axis it replaces.
  void SetValueAxis(std::unique_ptr<TValueAxis> axis) { valueAxis_ = std::move(axis); }

 private:
  int32_t axisGroup_;
  TUIRectangle rectangle_;
  std::unique_ptr<TBaseAxis> categoryAxis_;
  std::unique_ptr<TValueAxis> valueAxis_;
};

IChartAxis NewChartAxis(int32_t axisGroup, const TUIRectangle& rectangle, std::unique_ptr<TBaseAxis> categoryAxis,
                        std::unique_ptr<TValueAxis> valueAxis);

}  // namespace Vexilo
