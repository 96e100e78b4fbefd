#pragma once
// A chart of a binary workbook as the workbook object hands it out (TXlsFile::GetChart): the chart
// of a chart sheet or of a chart object, read from its records into the chart object model. Fonts,
// the chart-area frame, how empty cells are plotted and the free texts are read once when the object
// is made; options, series, axes and legend afresh on each call. Series edits, deleting the legend
// and deleting drawing objects go straight into the chart's records; setting the plotting of empty
// cells changes only this object.
//
// The object may outlive what it reads: the chart's section, the sheet it was made on and the
// workbook are watched through the sections' life tokens, so a chart whose section was freed (its
// object or sheet deleted, another file opened, the workbook object gone) has no chart, and a sheet
// freed is never taken for a new one at the same address.

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/charts/ExcelChart.h"

namespace Vexilo {

class TChartDef;
class TDrawing;
class TSheet;
class TVxlChart;
class TXlsFile;
struct TChartReadContext;

class TXlsChart final : public TExcelChart {
 public:
  // chart: nil makes the operations that need the chart VxlErr 2. The workbook's active sheet is the
  // sheet the chart's links are evaluated for.
  TXlsChart(TXlsFile& workbook, TVxlChart* chart);
  ~TXlsChart() override;
  TXlsChart(const TXlsChart&) = delete;
  TXlsChart& operator=(const TXlsChart&) = delete;

  const IChartFrameOptions& GetChartFrame() const override { return chartFrame_; }
  const TVxlChartFont& GetDefaultFont() const override { return defaultFont_; }
  const TVxlChartFont& GetDefaultLabelFont() const override { return defaultLabelFont_; }
  const TVxlChartFont& GetDefaultScaledFont() const override { return defaultScaledFont_; }
  std::vector<IChartOptions> GetChartOptions() const override;
  TPlotEmptyCells GetPlotEmptyCells() const override { return plotEmptyCells_; }
  void SetPlotEmptyCells(TPlotEmptyCells value) override { plotEmptyCells_ = value; }
  bool GetShtPropsOption() const override { return shtPropsOption_; }
  void SetShtPropsOption(bool value) override { shtPropsOption_ = value; }

  int32_t GetSeriesCount() const override;
  // A chart whose sheet left the workbook gives #REF! for the title and values.
  IChartSeries GetSeries(int32_t index, bool withFormulas, bool withOptions, bool withValues) const override;
  void SetSeries(int32_t index, const TChartSeries& series) override;
  int32_t AddSeries(const TChartSeries& series) override;
  void DeleteSeries(int32_t index) override;

  std::vector<IChartAxis> GetChartAxis() const override;
  IChartLegend GetChartLegend() const override;
  void DeleteLegend() override;
  const std::vector<IDataLabel>& GetDataLabels() const override { return dataLabels_; }

  int32_t GetObjectCount() const override;
  std::shared_ptr<TShapeProperties> GetObjectProperties(int32_t index, bool withOptions) const override;
  void SetObjectText(int32_t index, std::u16string_view path, std::u16string_view text) override;
  void SetObjectRichText(int32_t index, std::u16string_view path, const TRichString& text) override;
  void SetObjectDrawingText(int32_t index, std::u16string_view path, const TDrawingRichString& text) override;
  void DeleteObject(int32_t index) override;

 private:
  // The chart while its section lives, else nil (its records with it).
  TVxlChart* Chart() const;
  // The chart model; VxlErr 2 without one.
  TChartDef& Def() const;
  // The chart model, nil without one.
  TChartDef* DefOrNull() const;
  // The sheet the chart's links are evaluated for (1-based); 0 when the sheet left the workbook.
  int32_t SheetNumber() const;
  TChartReadContext ReadContext() const;
  void ReadTopRecords();
  // The chart's own drawing once the index is checked (not for a path that finds its object).
  TDrawing& DrawingWithObject(int32_t index, std::u16string_view path) const;

  TXlsFile& workbook_;
  TVxlChart* chart_;
  std::weak_ptr<const void> chartAlive_;
  TSheet* sheet_ = nullptr;
  std::weak_ptr<const void> sheetAlive_;
  IChartFrameOptions chartFrame_;
  TVxlChartFont defaultFont_, defaultLabelFont_, defaultScaledFont_;
  TPlotEmptyCells plotEmptyCells_ = 0;
  bool shtPropsOption_ = false;
  std::vector<IDataLabel> dataLabels_;
};

}  // namespace Vexilo
