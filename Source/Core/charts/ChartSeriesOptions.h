#pragma once
// The formats of a chart series and of its data points as the chart records give them: area fill,
// line, marker, pie explosion and series flags, gathered per point number. Codes of patterns, line
// styles and markers pass through as the records store them.

#include <cstdint>
#include <memory>

#include "Core/collections/UDictionary.h"
#include "Core/colors/UIColor.h"
#include "Core/drawing/ShapeOptionList.h"

namespace Vexilo {

// 0 none, 1 solid, higher values the hatch patterns.
using TChartPatternStyle = int32_t;
// 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 to 8 the grey fills.
using TChartLineStyle = int32_t;
// 0 narrow, 1 medium, 2 wide; the hairline arrives as 65535.
using TChartLineWeight = int32_t;
using TChartMarkerType = int32_t;

// The fill of an area.
class TChartFillOptions {
 public:
  TChartFillOptions(TUIColor foreground, TChartPatternStyle pattern, TUIColor background)
      : ForegroundColor(foreground), BackgroundColor(background), Pattern(pattern) {}
  virtual ~TChartFillOptions() = default;
  virtual std::unique_ptr<TChartFillOptions> Clone() const { return std::make_unique<TChartFillOptions>(*this); }
  std::unique_ptr<TChartFillOptions> CloneValue() const { return Clone(); }

  TUIColor ForegroundColor;
  TUIColor BackgroundColor;
  TChartPatternStyle Pattern;
};

// The fill of a series or data point: also whether the colours are automatic and whether negative
// values invert it.
class TChartSeriesFillOptions : public TChartFillOptions {
 public:
  TChartSeriesFillOptions(TUIColor foreground, bool invertIfNegative, bool automatic, TChartPatternStyle pattern,
                          TUIColor background)
      : TChartFillOptions(foreground, pattern, background), AutomaticColors(automatic),
        InvertIfNegative(invertIfNegative) {}
  std::unique_ptr<TChartFillOptions> Clone() const override { return CloneValue(); }
  std::unique_ptr<TChartSeriesFillOptions> CloneValue() const {
    return std::make_unique<TChartSeriesFillOptions>(*this);
  }

  bool AutomaticColors;
  bool InvertIfNegative;
};

// A line.
class TChartLineOptions {
 public:
  TChartLineOptions(TUIColor color, TChartLineWeight weight, TChartLineStyle style)
      : Color(color), Style(style), Weight(weight) {}
  virtual ~TChartLineOptions() = default;
  virtual std::unique_ptr<TChartLineOptions> Clone() const { return std::make_unique<TChartLineOptions>(*this); }
  std::unique_ptr<TChartLineOptions> CloneValue() const { return Clone(); }

  TUIColor Color;
  TChartLineStyle Style;
  TChartLineWeight Weight;
};

// The line of a series: also whether it is automatic.
class TChartSeriesLineOptions : public TChartLineOptions {
 public:
  TChartSeriesLineOptions(TUIColor color, bool automatic, TChartLineWeight weight, TChartLineStyle style)
      : TChartLineOptions(color, weight, style), Automatic(automatic) {}
  std::unique_ptr<TChartLineOptions> Clone() const override { return CloneValue(); }
  std::unique_ptr<TChartSeriesLineOptions> CloneValue() const {
    return std::make_unique<TChartSeriesLineOptions>(*this);
  }

  bool Automatic;
};

struct TChartSeriesPieOptions {
  int32_t Explosion = 0;  // distance of the slice from the centre, percent of the radius

  static std::unique_ptr<TChartSeriesPieOptions> Create(int32_t explosion) {
    return std::make_unique<TChartSeriesPieOptions>(TChartSeriesPieOptions{explosion});
  }
  std::unique_ptr<TChartSeriesPieOptions> Clone() const { return std::make_unique<TChartSeriesPieOptions>(*this); }
  std::unique_ptr<TChartSeriesPieOptions> CloneValue() const { return Clone(); }
};

struct TChartSeriesMarkerOptions {
  TUIColor BorderColor;
  TUIColor FillColor;
  TChartMarkerType MarkerType = 0;
  bool AutomaticBorder = false;
  bool AutomaticFill = false;
  bool AutomaticMarker = false;
  bool NoFill = false;
  bool NoBorder = false;
  int32_t Size = 0;  // twips

  // AutomaticMarker starts false.
  static std::unique_ptr<TChartSeriesMarkerOptions> Create(TUIColor borderColor, int32_t size, bool noBorder,
                                                           bool noFill, bool automaticBorder, bool automaticFill,
                                                           TChartMarkerType markerType, TUIColor fillColor);
  std::unique_ptr<TChartSeriesMarkerOptions> Clone() const {
    return std::make_unique<TChartSeriesMarkerOptions>(*this);
  }
  std::unique_ptr<TChartSeriesMarkerOptions> CloneValue() const { return Clone(); }
};

struct TChartSeriesMiscOptions {
  bool SmoothedLine = false;
  bool Bubbles3D = false;
  bool ArShadow = false;

  static std::unique_ptr<TChartSeriesMiscOptions> Create(bool smoothed, bool shadow, bool bubbles3D) {
    return std::make_unique<TChartSeriesMiscOptions>(TChartSeriesMiscOptions{smoothed, bubbles3D, shadow});
  }
  std::unique_ptr<TChartSeriesMiscOptions> Clone() const { return std::make_unique<TChartSeriesMiscOptions>(*this); }
  std::unique_ptr<TChartSeriesMiscOptions> CloneValue() const { return Clone(); }
};

// The format of a whole series (point number -1) or of one data point; each part is absent when
// the data format has no such record.
class TChartSeriesOptions {
 public:
  // Keeps copies of the parts given (none: absent).
  TChartSeriesOptions(int32_t dataPointIndex, const TChartSeriesMiscOptions* misc = nullptr,
                      const TChartSeriesMarkerOptions* marker = nullptr, const TChartSeriesPieOptions* pie = nullptr,
                      const TChartSeriesLineOptions* line = nullptr, const TChartSeriesFillOptions* fill = nullptr);
  // Copies every part; the picture fill is shared.
  TChartSeriesOptions(const TChartSeriesOptions& other);
  TChartSeriesOptions& operator=(const TChartSeriesOptions&) = delete;
  std::unique_ptr<TChartSeriesOptions> Clone() const { return std::make_unique<TChartSeriesOptions>(*this); }

  int32_t DataPointIndex;
  std::unique_ptr<TChartSeriesFillOptions> FillOptions;
  std::unique_ptr<TChartSeriesLineOptions> LineOptions;
  std::unique_ptr<TChartSeriesPieOptions> PieOptions;
  std::unique_ptr<TChartSeriesMarkerOptions> MarkerOptions;
  std::unique_ptr<TChartSeriesMiscOptions> MiscOptions;
  IShapeOptionList GelFrame;  // gradient, picture or texture fill; none when there is none
  bool HasShapeProperties = false;
};

// The formats of a series by point number.
class TSeriesOptionsList : public TFVDictionary<int32_t, TChartSeriesOptions> {
 public:
  // None is ignored; an entry of the same point number is freed and replaced.
  void Add(std::unique_ptr<TChartSeriesOptions> options);
};

// A copy of an optional object (its CloneValue), or none.
template <class T>
auto CloneOrNull(const T* object) -> decltype(object->CloneValue()) {
  return object != nullptr ? object->CloneValue() : nullptr;
}

}  // namespace Vexilo
