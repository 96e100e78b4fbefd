#pragma once
// One series of a chart: the formulas of its name, values and categories, what they evaluate to
// with the number format of each value, the chart group that draws it, and the formats of the
// series, its points and its legend entries.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/charts/ChartSeriesOptions.h"
#include "Core/charts/ChartTextOptions.h"

namespace Vexilo {

// A legend entry: hidden or not, and its own text settings when it has them.
class TLegendEntryOptions {
 public:
  // Takes over the text options (none allowed).
  TLegendEntryOptions(bool deleted, std::unique_ptr<TChartTextOptions> textOptions)
      : Deleted(deleted), TextOptions(std::move(textOptions)) {}
  TLegendEntryOptions(const TLegendEntryOptions& other)
      : Deleted(other.Deleted), TextOptions(CloneOrNull(other.TextOptions.get())) {}
  TLegendEntryOptions& operator=(const TLegendEntryOptions&) = delete;
  std::unique_ptr<TLegendEntryOptions> Clone() const { return std::make_unique<TLegendEntryOptions>(*this); }

  bool Deleted;
  std::unique_ptr<TChartTextOptions> TextOptions;
};

// The legend entries by entry index.
class TLegendOptionsList : public TFVDictionary<int32_t, TLegendEntryOptions> {
 public:
  // None is ignored; an entry of the same index is freed and replaced.
  void Add(int32_t index, std::unique_ptr<TLegendEntryOptions> options) {
    if (options) SetItem(index, std::move(options));
  }
};

class TChartSeries;
using IChartSeries = std::shared_ptr<TChartSeries>;

class TChartSeries {
 public:
  TChartSeries();

  // Formula texts without "="; empty when not read or not present.
  const std::u16string& GetTitleFormula() const { return titleFormula_; }
  void SetTitleFormula(std::u16string formula) { titleFormula_ = std::move(formula); }
  const std::u16string& GetValuesFormula() const { return valuesFormula_; }
  void SetValuesFormula(std::u16string formula) { valuesFormula_ = std::move(formula); }
  const std::u16string& GetCategoriesFormula() const { return categoriesFormula_; }
  void SetCategoriesFormula(std::u16string formula) { categoriesFormula_ = std::move(formula); }
  const TCellValue& GetTitleValue() const { return titleValue_; }
  void SetTitleValue(TCellValue value) { titleValue_ = std::move(value); }
  const std::vector<TCellValue>& GetValues() const { return values_; }
  void SetValues(std::vector<TCellValue> values) { values_ = std::move(values); }
  const std::vector<TCellValue>& GetCategories() const { return categories_; }
  void SetCategories(std::vector<TCellValue> categories) { categories_ = std::move(categories); }
  // The number-format text of each value and category.
  const std::vector<std::u16string>& GetValueFormats() const { return valueFormats_; }
  void SetValueFormats(std::vector<std::u16string> formats) { valueFormats_ = std::move(formats); }
  const std::vector<std::u16string>& GetCategoryFormats() const { return categoryFormats_; }
  void SetCategoryFormats(std::vector<std::u16string> formats) { categoryFormats_ = std::move(formats); }
  int32_t GetChartGroupIndex() const { return chartGroupIndex_; }
  void SetChartGroupIndex(int32_t value) { chartGroupIndex_ = value; }
  int32_t GetSeriesIndex() const { return seriesIndex_; }
  void SetSeriesIndex(int32_t value) { seriesIndex_ = value; }
  int32_t GetSeriesNumber() const { return seriesNumber_; }
  void SetSeriesNumber(int32_t value) { seriesNumber_ = value; }
  TSeriesOptionsList* GetOptions() const { return options_.get(); }
  TLegendOptionsList* GetLegendOptions() const { return legendOptions_.get(); }
  void SetLegendOptions(std::unique_ptr<TLegendOptionsList> options) { legendOptions_ = std::move(options); }

 private:
  std::u16string titleFormula_;
  std::u16string valuesFormula_;
  std::u16string categoriesFormula_;
  TCellValue titleValue_;
  std::vector<TCellValue> values_;
  std::vector<TCellValue> categories_;
  std::vector<std::u16string> valueFormats_;
  std::vector<std::u16string> categoryFormats_;
  int32_t chartGroupIndex_ = 0;
  int32_t seriesIndex_ = 0;   // of the whole-series data format
  int32_t seriesNumber_ = 0;  // the order number of the whole-series data format
  std::unique_ptr<TSeriesOptionsList> options_;
  std::unique_ptr<TLegendOptionsList> legendOptions_;
};

// A new empty series.
IChartSeries NewChartSeries();

// A series' formulas, values and indexes as one value with named fields (written with designated
// initialisers).
struct TChartSeriesFields {
  std::u16string TitleFormula{};
  std::u16string ValuesFormula{};
  std::u16string CategoriesFormula{};
  int32_t SeriesNumber = 0;
  int32_t SeriesIndex = 0;
  int32_t ChartGroupIndex = 0;
  std::vector<std::u16string> CategoryFormats{};
  std::vector<std::u16string> ValueFormats{};
  std::vector<TCellValue> Categories{};
  std::vector<TCellValue> Values{};
  TCellValue TitleValue{};
};

// A new series holding the fields.
IChartSeries NewChartSeriesWith(TChartSeriesFields fields);

}  // namespace Vexilo
