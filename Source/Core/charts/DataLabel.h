#pragma once
// A chart text: a title, an axis title or a data label, with what it shows, its frame, the text as
// values and the formula it is linked to.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/charts/ChartFrameOptions.h"
#include "Core/charts/ChartTextOptions.h"

namespace Vexilo {

// The data-label placement code.
using TDataLabelPosition = int32_t;
// The object a text is attached to: 1 chart title, 2 value-axis title, 3 category-axis title,
// 4 series or data point, 7 series-axis title.
using TLinkOption = int32_t;

// What a data label shows.
struct TDataLabelOptions {
  bool AutoColor = false;
  bool ShowLegendKey = false;
  bool ShowSeriesName = false;
  bool ShowCategoryName = false;
  bool ShowValue = false;
  bool ShowPercentage = false;
  bool ShowBubbleSize = false;
  std::u16string Separator;
  bool AutoText = false;  // the text is generated, not linked
  bool Deleted = false;
  TDataLabelPosition Position = 0;

  std::unique_ptr<TDataLabelOptions> Clone() const { return std::make_unique<TDataLabelOptions>(*this); }
  std::unique_ptr<TDataLabelOptions> CloneValue() const { return Clone(); }
};

class TDataLabel;
using IDataLabel = std::shared_ptr<TDataLabel>;

class TDataLabel {
 public:
  // Text options, label options and frame copied when present; the rest as it is.
  IDataLabel Clone() const;

  TChartTextOptions* GetTextOptions() const { return textOptions_.get(); }
  void SetTextOptions(std::unique_ptr<TChartTextOptions> options) { textOptions_ = std::move(options); }
  TDataLabelOptions* GetLabelOptions() const { return labelOptions_.get(); }
  void SetLabelOptions(std::unique_ptr<TDataLabelOptions> options) { labelOptions_ = std::move(options); }
  const IChartFrameOptions& GetFrame() const { return frame_; }
  void SetFrame(IChartFrameOptions frame) { frame_ = std::move(frame); }
  // One value per linked cell, with the label's text runs applied.
  const std::vector<TCellValue>& GetValues() const { return values_; }
  void SetValues(std::vector<TCellValue> values) { values_ = std::move(values); }
  const std::u16string& GetLinkFormula() const { return linkFormula_; }
  void SetLinkFormula(std::u16string formula) { linkFormula_ = std::move(formula); }
  TLinkOption GetLinkedObject() const { return linkedObject_; }
  void SetLinkedObject(TLinkOption value) { linkedObject_ = value; }
  int32_t GetLinkVar1() const { return linkVar1_; }  // series index
  void SetLinkVar1(int32_t value) { linkVar1_ = value; }
  int32_t GetLinkVar2() const { return linkVar2_; }  // point index
  void SetLinkVar2(int32_t value) { linkVar2_ = value; }
  const std::u16string& GetNumberFormat() const { return numberFormat_; }
  void SetNumberFormat(std::u16string format) { numberFormat_ = std::move(format); }

 private:
  std::unique_ptr<TChartTextOptions> textOptions_;
  IChartFrameOptions frame_;
  std::vector<TCellValue> values_;
  std::u16string linkFormula_;
  TLinkOption linkedObject_ = 0;
  int32_t linkVar1_ = 0;
  int32_t linkVar2_ = 0;
  std::unique_ptr<TDataLabelOptions> labelOptions_;
  std::u16string numberFormat_;
};

// A new empty label.
IDataLabel NewDataLabel();

}  // namespace Vexilo
