#include "Core/charts/ChartAxis.h"

namespace Vexilo {

TAxisLineOptions::TAxisLineOptions(const TAxisLineOptions& other)
    : AxisLine(CloneOrNull(other.AxisLine.get())), MajorGridLines(CloneOrNull(other.MajorGridLines.get())),
      MinorGridLines(CloneOrNull(other.MinorGridLines.get())), WallsBorder(CloneOrNull(other.WallsBorder.get())),
      HideAxis(other.HideAxis) {}

TBaseAxis::TBaseAxis(const TVxlChartFont& font, const IDataLabel& caption, std::unique_ptr<TAxisRangeOptions> range,
                     std::unique_ptr<TAxisTickOptions> tick, std::unique_ptr<TAxisLineOptions> line,
                     std::u16string numberFormat)
    : Font(font), TickOptions(std::move(tick)), NumberFormat(std::move(numberFormat)), LineOptions(std::move(line)),
      RangeOptions(std::move(range)), Caption(caption ? caption->Clone() : nullptr) {}

TValueAxis::TValueAxis(TValueAxisOptions options, const IDataLabel& caption, std::unique_ptr<TAxisRangeOptions> range,
                       std::unique_ptr<TAxisTickOptions> tick, std::unique_ptr<TAxisLineOptions> line,
                       std::u16string numberFormat, const TVxlChartFont& font, double crossesAt, double minorUnit,
                       double majorUnit, double max, double min)
    : TBaseAxis(font, caption, std::move(range), std::move(tick), std::move(line), std::move(numberFormat)),
      Min(min), Max(max), MajorUnit(majorUnit), MinorUnit(minorUnit), CrossesAt(crossesAt),
      ValueAxisOptions(options) {}

std::unique_ptr<TValueAxis> TValueAxis::CreateDefault() {
  return std::make_unique<TValueAxis>(TValueAxisOptions(0x1F), nullptr, nullptr, nullptr, nullptr, u"",
                                      TVxlChartFont::Empty(), 0, 0, 0, 0, 0);
}

TCategoryAxis::TCategoryAxis(int32_t min, const IDataLabel& caption, std::unique_ptr<TAxisRangeOptions> range,
                             std::unique_ptr<TAxisTickOptions> tick, std::unique_ptr<TAxisLineOptions> line,
                             std::u16string numberFormat, const TVxlChartFont& font, TCategoryAxisOptions options,
                             int32_t crossesAt, int32_t baseUnit, int32_t minorTimeUnit, int32_t minorUnit,
                             int32_t majorTimeUnit, int32_t majorUnit, int32_t max)
    : TBaseAxis(font, caption, std::move(range), std::move(tick), std::move(line), std::move(numberFormat)),
      Min(min), Max(max), MajorUnit(majorUnit), MajorTimeUnit(majorTimeUnit), MinorUnit(minorUnit),
      MinorTimeUnit(minorTimeUnit), BaseTimeUnit(baseUnit), CrossesAt(crossesAt), CategoryAxisOptions(options) {}

std::unique_ptr<TCategoryAxis> TCategoryAxis::CreateDefault() {
  return std::make_unique<TCategoryAxis>(0, nullptr, nullptr, nullptr, nullptr, u"", TVxlChartFont::Empty(),
                                         TCategoryAxisOptions(0xEF), 0, 0, 0, 0, 0, 0, 0);
}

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
