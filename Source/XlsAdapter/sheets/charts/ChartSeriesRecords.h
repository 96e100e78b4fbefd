#pragma once
// A chart's series as SERIES records: a new series built from its definition (title, values and
// categories as texts, its index, order and chart group), a series given new definitions, and a
// series read out into the chart object model with its formulas, values and formats.

#include <cstdint>
#include <memory>

#include "Core/charts/ChartSeries.h"
#include "XlsAdapter/sheets/charts/ChartRecords.h"

namespace Vexilo {

class IFormulaParsingWorkbook;
class TExcelFile;
struct TChartReadContext;

// A SERIES record with its block (sharing the cache): BEGIN, the title, values and categories links,
// a whole-series data format, the chart-group link when the group is not the first, END. Its types
// and counts come from what the links give on the 1-based sheet: categories of numbers only are
// numbers (1), any other categories texts (3). A definition text starting with "=" is a formula, any
// other text a literal; a formula the parser refuses raises its error.
std::unique_ptr<TChartBaseRecord> CreateSeriesRecord(TExcelFile& workbook, IFormulaParsingWorkbook* parsing,
                                                     const TChartSeries& definition, int32_t sheet,
                                                     const TChartCachePtr& cache);
// The series' links take the definition's texts and its chart-group link the definition's group; a
// link the series lacks joins its block behind the links there, before the END that closes it.
void UpdateSeriesRecord(TChartBaseRecord& series, IFormulaParsingWorkbook* parsing, const TChartSeries& definition,
                        const TChartCachePtr& cache);
// The series: its index and order, chart group, and as asked the formulas of its links, their values
// with the number format of each (the title as one text), and the formats of its points and legend
// entries.
IChartSeries ReadSeriesRecord(const TChartBaseRecord& series, const TChartReadContext& context, bool withOptions,
                              bool withValues, bool withFormulas);

}  // namespace Vexilo
