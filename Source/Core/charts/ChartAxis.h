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

// What every axis has, as one value with named fields (written with designated initialisers);
// the three options may be absent.
struct TAxisFields {
  TVxlChartFont Font = TVxlChartFont::Empty();
  IDataLabel Caption{};  // the axis title
  std::unique_ptr<TAxisRangeOptions> RangeOptions{};
  std::unique_ptr<TAxisTickOptions> TickOptions{};
  std::unique_ptr<TAxisLineOptions> LineOptions{};
  std::u16string NumberFormat{};  // of the tick labels
};

class TBaseAxis {
 public:
  // Keeps a copy of the caption and takes over the three options.
  explicit TBaseAxis(TAxisFields axis);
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

// A value axis as one value with named fields; the defaults are an axis without settings: the
// empty font, no options, every value 0 and the five automatic flags.
struct TValueAxisFields {
  TAxisFields Axis{};
  TValueAxisOptions Options = TValueAxisOptions(0x1F);
  double Min = 0, Max = 0, MajorUnit = 0, MinorUnit = 0, CrossesAt = 0;
};

class TValueAxis : public TBaseAxis {
 public:
  explicit TValueAxis(TValueAxisFields fields);
  // An axis with the defaults of TValueAxisFields.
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

// A category axis as one value with named fields; the defaults are an axis without settings: the
// empty font, no options, every value 0 and everything automatic but no date axis.
struct TCategoryAxisFields {
  TAxisFields Axis{};
  TCategoryAxisOptions Options = TCategoryAxisOptions(0xEF);
  int32_t Min = 0, Max = 0;
  int32_t MajorUnit = 0, MajorTimeUnit = 0, MinorUnit = 0, MinorTimeUnit = 0, BaseTimeUnit = 0;
  int32_t CrossesAt = 0;  // the crossing category
};

class TCategoryAxis : public TBaseAxis {
 public:
  explicit TCategoryAxis(TCategoryAxisFields fields);
  // An axis with the defaults of TCategoryAxisFields.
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
