#include "Core/charts/ChartSeries.h"

namespace Vexilo {

TChartSeries::TChartSeries()
    : options_(std::make_unique<TSeriesOptionsList>()), legendOptions_(std::make_unique<TLegendOptionsList>()) {}

IChartSeries NewChartSeries() { return std::make_shared<TChartSeries>(); }

IChartSeries NewChartSeriesWith(std::u16string titleFormula, std::u16string valuesFormula,
                                std::u16string categoriesFormula, int32_t seriesNumber, int32_t seriesIndex,
                                int32_t chartGroupIndex, std::vector<std::u16string> categoryFormats,
                                std::vector<std::u16string> valueFormats, std::vector<TCellValue> categories,
                                std::vector<TCellValue> values, TCellValue titleValue) {
  IChartSeries series = NewChartSeries();
  series->SetTitleFormula(std::move(titleFormula));
  series->SetValuesFormula(std::move(valuesFormula));
  series->SetCategoriesFormula(std::move(categoriesFormula));
  series->SetSeriesNumber(seriesNumber);
  series->SetSeriesIndex(seriesIndex);
  series->SetChartGroupIndex(chartGroupIndex);
  series->SetCategoryFormats(std::move(categoryFormats));
  series->SetValueFormats(std::move(valueFormats));
  series->SetCategories(std::move(categories));
  series->SetValues(std::move(values));
  series->SetTitleValue(std::move(titleValue));
  return series;
}

}  // namespace Vexilo
