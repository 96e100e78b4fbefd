// Recalculating formulas that name a table: a table of N rows (Amount, a calculated column Tax of
// "Sales[[#This Row],[Amount]]*0.2" as Excel stores it, a totals row summing both) and one formula
// beside it summing the Tax column, written by libxlsxwriter, N = 1,000 and 10,000. Each such formula reads its
// references as the ranges they denote when evaluated: the time per formula (ns_per_formula, a
// forced recalculation of the workbook object) must stay flat as the table grows.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

using namespace Vexilo;

namespace {

std::string TableFile(int32_t rows) {
  const std::string file = std::string(VEXILO_BENCH_OUTPUT_DIR) + "/bench_table_formulas_" + std::to_string(rows) + ".xlsx";
  if (std::filesystem::exists(file)) return file;
  lxw_workbook* book = workbook_new(file.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_table_column amount = {};
  amount.header = const_cast<char*>("Amount");
  amount.total_function = LXW_TABLE_FUNCTION_SUM;
  lxw_table_column tax = {};
  tax.header = const_cast<char*>("Tax");
  tax.formula = const_cast<char*>("=Sales[[#This Row],[Amount]]*0.2");
  tax.total_function = LXW_TABLE_FUNCTION_SUM;
  lxw_table_column* columns[] = {&amount, &tax, nullptr};
  lxw_table_options options = {};
  options.name = const_cast<char*>("Sales");
  options.total_row = LXW_TRUE;
  options.columns = columns;
  for (int32_t r = 1; r <= rows; ++r) worksheet_write_number(sheet, lxw_row_t(r), 0, r, nullptr);
  worksheet_add_table(sheet, 0, 0, lxw_row_t(rows + 1), 1, &options);
  worksheet_write_formula(sheet, 0, 3, "=SUM(Sales[Tax])", nullptr);
  if (workbook_close(book) != LXW_NO_ERROR) std::filesystem::remove(file);
  return file;
}

void BM_RecalcTableFormulas(benchmark::State& state) {
  InitializeEngine();
  const int32_t rows = int32_t(state.range(0));
  TXlsFile book(true);
  book.Open(FromUtf8(TableFile(rows)));
  // One formula per data row, the two totals and the sum beside the table.
  const int64_t formulas = rows + 3;
  const double expected = 0.2 * double(rows) * double(rows + 1) / 2;
  int64_t nanoseconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    book.RecalcForced();
    nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    int32_t xf = 0;
    const double sum = book.GetCellValue(1, 4, xf).Result.Number;
    if (sum < expected * 0.999999 || sum > expected * 1.000001) {
      state.SkipWithError("wrong result");
      break;
    }
  }
  state.counters["ns_per_formula"] = double(nanoseconds) / double(state.iterations()) / double(formulas);
}
BENCHMARK(BM_RecalcTableFormulas)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
