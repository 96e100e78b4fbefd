#pragma once
// The options of one chart group by chart type (area, bar, line, pie, scatter, any other), with
// the group's default data format, plot area, data label and drop bars, and the order in which
// chart groups are drawn (ascending drawing order).

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/charts/ChartFrameOptions.h"
#include "Core/charts/ChartSeriesOptions.h"
#include "Core/charts/DataLabel.h"

namespace Vexilo {

struct TChartPlotArea {
  IChartFrameOptions Frame;

  static std::unique_ptr<TChartPlotArea> Create(IChartFrameOptions frame) {
    return std::make_unique<TChartPlotArea>(TChartPlotArea{std::move(frame)});
  }
};

struct TChartOneDropBar {
  IChartFrameOptions Frame;
  int32_t GapWidth = 0;

  static std::unique_ptr<TChartOneDropBar> Create(IChartFrameOptions frame, int32_t gapWidth) {
    return std::make_unique<TChartOneDropBar>(TChartOneDropBar{std::move(frame), gapWidth});
  }
  // The frame is shared.
  std::unique_ptr<TChartOneDropBar> Clone() const { return std::make_unique<TChartOneDropBar>(*this); }
  std::unique_ptr<TChartOneDropBar> CloneValue() const { return Clone(); }
};

// The up and down bars and the drop and high-low lines of an area or line group; each may be absent.
class TChartDropBars {
 public:
  // Takes over all four.
  TChartDropBars(std::unique_ptr<TChartLineOptions> dropLines, std::unique_ptr<TChartOneDropBar> downBar,
                 std::unique_ptr<TChartOneDropBar> upBar, std::unique_ptr<TChartLineOptions> hiLoLines)
      : UpBar(std::move(upBar)), DownBar(std::move(downBar)), DropLines(std::move(dropLines)),
        HiLoLines(std::move(hiLoLines)) {}
  TChartDropBars(const TChartDropBars& other)
      : UpBar(CloneOrNull(other.UpBar.get())), DownBar(CloneOrNull(other.DownBar.get())),
        DropLines(CloneOrNull(other.DropLines.get())), HiLoLines(CloneOrNull(other.HiLoLines.get())) {}
  TChartDropBars& operator=(const TChartDropBars&) = delete;
  std::unique_ptr<TChartDropBars> Clone() const { return std::make_unique<TChartDropBars>(*this); }

  std::unique_ptr<TChartOneDropBar> UpBar;
  std::unique_ptr<TChartOneDropBar> DownBar;
  std::unique_ptr<TChartLineOptions> DropLines;
  std::unique_ptr<TChartLineOptions> HiLoLines;
};

// 5 is never produced.
enum class TChartType : int32_t { Other = 0, Area = 1, Bar = 2, Line = 3, Pie = 4, Scatter = 6 };

class TChartOptions;
using IChartOptions = std::shared_ptr<TChartOptions>;

// What every chart group has, as one value with named fields (written with designated
// initialisers); each may be absent.
struct TChartGroupFields {
  int32_t AxisGroup = 0;  // 0 primary, 1 secondary
  bool VariedColors = false;
  int32_t ZOrder = 0;  // the drawing order
  IDataLabel DataLabel{};
  std::unique_ptr<TChartPlotArea> PlotArea{};
  std::unique_ptr<TChartSeriesOptions> SeriesOptions{};  // the group's default data format
};

class TChartOptions {
 public:
  virtual ~TChartOptions() = default;

  // -1 against none; otherwise the drawing orders compared.
  int32_t CompareTo(const TChartOptions* other) const;
  // The same drawing order.
  bool Equals(const TChartOptions& other) const { return zOrder_ == other.zOrder_; }
  int32_t GetHashCode() const;

  TChartType GetChartType() const { return chartType_; }
  bool GetVariedColors() const { return variedColors_; }  // each point its own colour
  void SetVariedColors(bool value) { variedColors_ = value; }
  int32_t GetZOrder() const { return zOrder_; }  // the drawing order
  void SetZOrder(int32_t value) { zOrder_ = value; }
  int32_t GetAxisGroup() const { return axisGroup_; }
  void SetAxisGroup(int32_t value) { axisGroup_ = value; }
  // The group's default data format.
  TChartSeriesOptions* GetSeriesOptions() const { return seriesOptions_.get(); }
  void SetSeriesOptions(std::unique_ptr<TChartSeriesOptions> options) { seriesOptions_ = std::move(options); }
  TChartPlotArea* GetPlotArea() const { return plotArea_.get(); }
  void SetPlotArea(std::unique_ptr<TChartPlotArea> plotArea) { plotArea_ = std::move(plotArea); }
  const IDataLabel& GetDataLabel() const { return dataLabel_; }
  void SetDataLabel(IDataLabel label) { dataLabel_ = std::move(label); }

 protected:
  TChartOptions(TChartType chartType, TChartGroupFields group);

 private:
  TChartType chartType_;
  bool variedColors_;
  int32_t zOrder_;
  int32_t axisGroup_;
  std::unique_ptr<TChartSeriesOptions> seriesOptions_;
  std::unique_ptr<TChartPlotArea> plotArea_;
  IDataLabel dataLabel_;
};

// Stacking of an area, line or bar group: 0 not stacked, 1 stacked, 2 stacked to 100 %.
class IStackedOptions {
 public:
  virtual int32_t GetStacking() const = 0;
  virtual void SetStacking(int32_t value) = 0;

 protected:
  ~IStackedOptions() = default;
};

// The stacking of a group that has one, else none.
IStackedOptions* AsStackedOptions(const TChartOptions* options);

// An area or line group's options as one value with named fields.
struct TAreaLineChartFields {
  TChartGroupFields Group{};
  std::unique_ptr<TChartDropBars> DropBars{};
  bool Shadow = false;
  int32_t Stacking = 0;
};

// A bar group's options as one value with named fields.
struct TBarChartFields {
  TChartGroupFields Group{};
  std::unique_ptr<TChartLineOptions> SeriesLines{};
  bool Shadow = false;
  int32_t Stacking = 0;
  bool Horizontal = false;
  double GapWidth = 0;  // the stored percentage / 100
  double Overlap = 0;   // the stored percentage / 100
};

// A pie group's options as one value with named fields.
struct TPieChartFields {
  TChartGroupFields Group{};
  std::unique_ptr<TChartLineOptions> LeaderLines{};
  bool ShowLeaderLines = false;
  bool Shadow = false;
  int32_t DonutHoleSize = 0;    // percent; 0 for a plain pie
  int32_t FirstSliceAngle = 0;  // degrees
};

// A scatter or bubble group's options as one value with named fields.
struct TScatterChartFields {
  TChartGroupFields Group{};
  bool Shadow = false;
  bool ShowNegativeBubbles = false;
  bool Bubbles = false;         // a bubble chart
  int32_t SizeRepresents = 1;   // 1 bubble area, 2 bubble width
  int32_t BubbleSizeRatio = 100;  // percent
};

class TAreaLineChartOptions : public TChartOptions, public IStackedOptions {
 public:
  int32_t GetStacking() const override { return stacking_; }
  void SetStacking(int32_t value) override { stacking_ = value; }
  bool GetShadow() const { return shadow_; }
  void SetShadow(bool value) { shadow_ = value; }
  TChartDropBars* GetDropBars() const { return dropBars_.get(); }
  void SetDropBars(std::unique_ptr<TChartDropBars> dropBars) { dropBars_ = std::move(dropBars); }

 protected:
  TAreaLineChartOptions(TChartType chartType, TAreaLineChartFields fields);

 private:
  int32_t stacking_;
  bool shadow_;
  std::unique_ptr<TChartDropBars> dropBars_;
};

class TAreaChartOptions : public TAreaLineChartOptions {
 public:
  explicit TAreaChartOptions(TAreaLineChartFields fields)
      : TAreaLineChartOptions(TChartType::Area, std::move(fields)) {}
};
using IAreaChartOptions = std::shared_ptr<TAreaChartOptions>;

class TLineChartOptions : public TAreaLineChartOptions {
 public:
  explicit TLineChartOptions(TAreaLineChartFields fields)
      : TAreaLineChartOptions(TChartType::Line, std::move(fields)) {}
};
using ILineChartOptions = std::shared_ptr<TLineChartOptions>;

class TBarChartOptions : public TChartOptions, public IStackedOptions {
 public:
  explicit TBarChartOptions(TBarChartFields fields);

  double GetOverlap() const { return overlap_; }  // the stored percentage / 100
  void SetOverlap(double value) { overlap_ = value; }
  double GetGapWidth() const { return gapWidth_; }  // the stored percentage / 100
  void SetGapWidth(double value) { gapWidth_ = value; }
  bool GetHorizontal() const { return horizontal_; }
  void SetHorizontal(bool value) { horizontal_ = value; }
  int32_t GetStacking() const override { return stacking_; }
  void SetStacking(int32_t value) override { stacking_ = value; }
  bool GetShadow() const { return shadow_; }
  void SetShadow(bool value) { shadow_ = value; }
  TChartLineOptions* GetSeriesLines() const { return seriesLines_.get(); }
  void SetSeriesLines(std::unique_ptr<TChartLineOptions> lines) { seriesLines_ = std::move(lines); }

 private:
  double overlap_;
  double gapWidth_;
  bool horizontal_;
  int32_t stacking_;
  std::unique_ptr<TChartLineOptions> seriesLines_;
  bool shadow_;
};
using IBarChartOptions = std::shared_ptr<TBarChartOptions>;

class TPieChartOptions : public TChartOptions {
 public:
  explicit TPieChartOptions(TPieChartFields fields);

  int32_t GetFirstSliceAngle() const { return firstSliceAngle_; }  // degrees
  // The angle modulo 360, keeping its sign.
  void SetFirstSliceAngle(int32_t degrees) { firstSliceAngle_ = degrees % 360; }
  int32_t GetDonutHoleSize() const { return donutHoleSize_; }  // percent; 0 for a plain pie
  void SetDonutHoleSize(int32_t value) { donutHoleSize_ = value; }
  bool GetShadow() const { return shadow_; }
  void SetShadow(bool value) { shadow_ = value; }
  bool GetShowLeaderLines() const { return showLeaderLines_; }
  void SetShowLeaderLines(bool value) { showLeaderLines_ = value; }
  TChartLineOptions* GetLeaderLines() const { return leaderLines_.get(); }
  void SetLeaderLines(std::unique_ptr<TChartLineOptions> lines) { leaderLines_ = std::move(lines); }

 private:
  int32_t firstSliceAngle_;
  int32_t donutHoleSize_;
  bool shadow_;
  bool showLeaderLines_;
  std::unique_ptr<TChartLineOptions> leaderLines_;
};
using IPieChartOptions = std::shared_ptr<TPieChartOptions>;

class TScatterChartOptions : public TChartOptions {
 public:
  explicit TScatterChartOptions(TScatterChartFields fields);

  int32_t GetBubbleSizeRatio() const { return bubbleSizeRatio_; }  // percent
  void SetBubbleSizeRatio(int32_t value) { bubbleSizeRatio_ = value; }
  int32_t GetSizeRepresents() const { return sizeRepresents_; }  // 1 bubble area, 2 bubble width
  void SetSizeRepresents(int32_t value) { sizeRepresents_ = value; }
  bool GetBubbles() const { return bubbles_; }  // a bubble chart
  void SetBubbles(bool value) { bubbles_ = value; }
  bool GetShowNegativeBubbles() const { return showNegativeBubbles_; }
  void SetShowNegativeBubbles(bool value) { showNegativeBubbles_ = value; }
  bool GetShadow() const { return shadow_; }
  void SetShadow(bool value) { shadow_ = value; }

 private:
  int32_t bubbleSizeRatio_;
  int32_t sizeRepresents_;
  bool bubbles_;
  bool showNegativeBubbles_;
  bool shadow_;
};
using IScatterChartOptions = std::shared_ptr<TScatterChartOptions>;

// Radar, surface and any other group, and a chart without a group: axis group 0, drawing order -1,
// nothing else.
class TUnknownChartOptions : public TChartOptions {
 public:
  TUnknownChartOptions() : TChartOptions(TChartType::Other, {.ZOrder = -1}) {}
};
using IUnknownChartOptions = std::shared_ptr<TUnknownChartOptions>;

IAreaChartOptions NewAreaChartOptions(TAreaLineChartFields fields);
ILineChartOptions NewLineChartOptions(TAreaLineChartFields fields);
IBarChartOptions NewBarChartOptions(TBarChartFields fields);
IPieChartOptions NewPieChartOptions(TPieChartFields fields);
IScatterChartOptions NewScatterChartOptions(TScatterChartFields fields);
IUnknownChartOptions NewUnknownChartOptions();

// Orders chart groups by drawing order.
struct TChartOptionsComparer {
  static int32_t Compare(const IChartOptions& a, const IChartOptions& b) { return a->CompareTo(b.get()); }
};

// Ascending drawing order; groups of equal order keep their order.
void SortChartOptions(std::vector<IChartOptions>& options);

}  // namespace Vexilo
