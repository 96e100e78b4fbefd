/*
 * Assembles chart axes from bundles of fields and settles who owns the parts. The value and
 * category axes pass the common part of their bundle to TBaseAxis and copy their own numbers;
 * TChartAxis then takes over a pair of axes. NewChartAxis returns that pair through a shared
 * pointer, so copies of the pointer see the same axes.
 */
#include "Core/charts/ChartAxis.h"

namespace Vexilo {

// The unique_ptr members rule out a default copy, and Clone relies on this one.
TAxisLineOptions::TAxisLineOptions(const TAxisLineOptions& other)
    : AxisLine(CloneOrNull(other.AxisLine.get())), MajorGridLines(CloneOrNull(other.MajorGridLines.get())),
      MinorGridLines(CloneOrNull(other.MinorGridLines.get())), WallsBorder(CloneOrNull(other.WallsBorder.get())),
      HideAxis(other.HideAxis) {}

// The caption is cloned while the rest is moved, so the axis does not share the caller's label; a
// missing caption stays null.
TBaseAxis::TBaseAxis(TAxisFields axis)
    : Font(std::move(axis.Font)), TickOptions(std::move(axis.TickOptions)), NumberFormat(std::move(axis.NumberFormat)),
      LineOptions(std::move(axis.LineOptions)), RangeOptions(std::move(axis.RangeOptions)),
      Caption(axis.Caption ? axis.Caption->Clone() : nullptr) {}

// Only the Axis part is moved from, so the numbers in fields can still be read afterwards.
TValueAxis::TValueAxis(TValueAxisFields fields)
    : TBaseAxis(std::move(fields.Axis)), Min(fields.Min), Max(fields.Max), MajorUnit(fields.MajorUnit),
      MinorUnit(fields.MinorUnit), CrossesAt(fields.CrossesAt), ValueAxisOptions(fields.Options) {}

std::unique_ptr<TValueAxis> TValueAxis::CreateDefault() { return std::make_unique<TValueAxis>(TValueAxisFields{}); }

TCategoryAxis::TCategoryAxis(TCategoryAxisFields fields)
    : TBaseAxis(std::move(fields.Axis)), Min(fields.Min), Max(fields.Max), MajorUnit(fields.MajorUnit),
      MajorTimeUnit(fields.MajorTimeUnit), MinorUnit(fields.MinorUnit), MinorTimeUnit(fields.MinorTimeUnit),
      BaseTimeUnit(fields.BaseTimeUnit), CrossesAt(fields.CrossesAt), CategoryAxisOptions(fields.Options) {}

std::unique_ptr<TCategoryAxis> TCategoryAxis::CreateDefault() {
  return std::make_unique<TCategoryAxis>(TCategoryAxisFields{});
}

// A missing first axis becomes a TCategoryAxis, so a scatter chart has to pass its own value axis
// there.
TChartAxis::TChartAxis(int32_t axisGroup, const TUIRectangle& rectangle, std::unique_ptr<TBaseAxis> categoryAxis,
                       std::unique_ptr<TValueAxis> valueAxis)
    : axisGroup_(axisGroup), rectangle_(rectangle),
      categoryAxis_(categoryAxis ? std::move(categoryAxis) : TCategoryAxis::CreateDefault()),
      valueAxis_(valueAxis ? std::move(valueAxis) : TValueAxis::CreateDefault()) {}

IChartAxis NewChartAxis(int32_t axisGroup, const TUIRectangle& rectangle, std::unique_ptr<TBaseAxis> categoryAxis,
                        std::unique_ptr<TValueAxis> valueAxis) {
  return std::make_shared<TChartAxis>(axisGroup, rectangle, std::move(categoryAxis), std::move(valueAxis));
}

}  // namespace Vexilo
