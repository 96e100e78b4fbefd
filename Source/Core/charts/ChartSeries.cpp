/*
 * Makes chart series, either empty or filled from a bundle of named fields whose texts and vectors
 * are moved, not copied, into the new series.
 */
#include "Core/charts/ChartSeries.h"

namespace Vexilo {

// Both lists exist from the start, so formats can be added at once; options_ has no setter to
// replace it, while SetLegendOptions can leave legendOptions_ null.
TChartSeries::TChartSeries()
    : options_(std::make_unique<TSeriesOptionsList>()), legendOptions_(std::make_unique<TLegendOptionsList>()) {}

IChartSeries NewChartSeries() { return std::make_shared<TChartSeries>(); }

IChartSeries NewChartSeriesWith(TChartSeriesFields fields) {
  IChartSeries series = NewChartSeries();
  series->SetTitleFormula(std::move(fields.TitleFormula));
  series->SetValuesFormula(std::move(fields.ValuesFormula));
  series->SetCategoriesFormula(std::move(fields.CategoriesFormula));
  series->SetSeriesNumber(fields.SeriesNumber);
  series->SetSeriesIndex(fields.SeriesIndex);
  series->SetChartGroupIndex(fields.ChartGroupIndex);
  series->SetCategoryFormats(std::move(fields.CategoryFormats));
  series->SetValueFormats(std::move(fields.ValueFormats));
  series->SetCategories(std::move(fields.Categories));
  series->SetValues(std::move(fields.Values));
  series->SetTitleValue(std::move(fields.TitleValue));
  return series;
}

}  // namespace Vexilo
