// Recalculating formulas that name a table. BM_RecalcTableFormulas: a table of N rows (Amount, a
// calculated column Tax of "Sales[[#This Row],[Amount]]*0.2" as Excel stores it, a totals row
// summing both) and one formula beside it summing the Tax column, written by libxlsxwriter, N =
// 1,000 and 10,000: the time per formula (ns_per_formula, a forced recalculation of the workbook
// object) must stay flat as the table grows.
//
// BM_TableBesideRanges: each kind of table formula beside the same formula written as plain ranges
// over the same cells, in two workbooks recalculated in turn in one run: ns_per_formula (the
// table's), ns_per_formula_ranges and their ratio (the goal: at most 1.5 for every kind), in the
// thread's processor time. Kinds: 0 a calculated column of "[@Amount]" references (stored as Excel
// stores them, "Sales[[#This Row],[Amount]]*0.2", one formula per row, against "A2*0.2"), 1 the
// totals row of eight columns ("SUBTOTAL(109,[Amount])" against "SUBTOTAL(109,A2:A1001)"), 2 a
// hundred sums over a column beside the table ("SUM(Sales[Amount])" against "SUM($A$2:$A$1001)").
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// The data rows of the side-by-side workbooks, and how many columns the totals kind sums.
constexpr int32_t kRows = 1000;
constexpr int32_t kTotalsColumns = 8;
constexpr int32_t kSums = 100;

enum TKind : int32_t { kCalculatedColumn = 0, kTotals = 1, kColumnSums = 2 };

// A workbook of one kind: with the table and its formulas (tables set), or the same cells with the
// formulas as plain ranges and no table. Column A holds the row numbers (Amount), B..I the totals
// kind's columns; the formulas: C of each data row (calculated column), the totals row (totals
// kind) or K1:K100 (sums). Answers the file and the number of formulas.
std::string KindFile(TKind kind, bool tables, int64_t& formulas) {
  const std::string file = std::string(VEXILO_BENCH_OUTPUT_DIR) + "/bench_table_beside_ranges_" +
                           std::to_string(int32_t(kind)) + (tables ? "_table" : "_ranges") + ".xlsx";
  const int32_t columns = kind == kTotals ? kTotalsColumns : 2;
  formulas = kind == kCalculatedColumn ? kRows : kind == kTotals ? kTotalsColumns : kSums;
  if (std::filesystem::exists(file)) return file;
  lxw_workbook* book = workbook_new(file.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  const std::string last = std::to_string(kRows + 1);
  for (int32_t r = 1; r <= kRows; ++r)
    for (int32_t c = 0; c < columns; ++c)
      if (kind != kCalculatedColumn || c == 0) worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), r + c, nullptr);
  std::vector<std::string> names;
  for (int32_t c = 0; c < columns; ++c) names.push_back(c == 0 ? "Amount" : c == 1 && kind == kCalculatedColumn ? "Tax" : "C" + std::to_string(c));
  if (tables) {
    std::vector<lxw_table_column> specs(static_cast<size_t>(columns));
    std::vector<lxw_table_column*> pointers;
    for (int32_t c = 0; c < columns; ++c) {
      specs[size_t(c)].header = const_cast<char*>(names[size_t(c)].c_str());
      if (kind == kCalculatedColumn && c == 1) specs[size_t(c)].formula = const_cast<char*>("=Sales[@[Amount]]*0.2");
      if (kind == kTotals) specs[size_t(c)].total_function = LXW_TABLE_FUNCTION_SUM;
      pointers.push_back(&specs[size_t(c)]);
    }
    pointers.push_back(nullptr);
    lxw_table_options options = {};
    options.name = const_cast<char*>("Sales");
    options.total_row = kind == kTotals ? LXW_TRUE : LXW_FALSE;
    options.columns = pointers.data();
    worksheet_add_table(sheet, 0, 0, lxw_row_t(kind == kTotals ? kRows + 1 : kRows), lxw_col_t(columns - 1), &options);
  } else {
    for (int32_t c = 0; c < columns; ++c) worksheet_write_string(sheet, 0, lxw_col_t(c), names[size_t(c)].c_str(), nullptr);
    for (int32_t r = 1; r <= kRows && kind == kCalculatedColumn; ++r)
      worksheet_write_formula(sheet, lxw_row_t(r), 1, ("=A" + std::to_string(r + 1) + "*0.2").c_str(), nullptr);
    for (int32_t c = 0; c < columns && kind == kTotals; ++c) {
      const std::string letter(1, char('A' + c));
      worksheet_write_formula(sheet, lxw_row_t(kRows + 1), lxw_col_t(c),
                              ("=SUBTOTAL(109," + letter + "2:" + letter + last + ")").c_str(), nullptr);
    }
  }
  for (int32_t i = 0; i < kSums && kind == kColumnSums; ++i)
    worksheet_write_formula(sheet, lxw_row_t(i), 10, tables ? "=SUM(Sales[Amount])" : ("=SUM($A$2:$A$" + last + ")").c_str(),
                            nullptr);
  if (workbook_close(book) != LXW_NO_ERROR) std::filesystem::remove(file);
  return file;
}

// The cell whose result tells that a recalculation gave the right values, and that value.
void Check(TKind kind, int32_t& row, int32_t& col, double& expected) {
  const double rows = kRows;
  if (kind == kCalculatedColumn) {
    row = kRows + 1;  // the last data row's tax
    col = 2;
    expected = 0.2 * rows;
  } else if (kind == kTotals) {
    row = kRows + 2;  // the last column's total
    col = kTotalsColumns;
    expected = rows * (rows + 1) / 2 + (kTotalsColumns - 1) * rows;
  } else {
    row = kSums;  // the last sum
    col = 11;
    expected = rows * (rows + 1) / 2;
  }
}

void BM_TableBesideRanges(benchmark::State& state) {
  InitializeEngine();
  const TKind kind = TKind(state.range(0));
  int64_t formulas = 0;
  TXlsFile table(true), ranges(true);
  table.Open(FromUtf8(KindFile(kind, true, formulas)));
  ranges.Open(FromUtf8(KindFile(kind, false, formulas)));
  int32_t row = 0, col = 0;
  double expected = 0;
  Check(kind, row, col, expected);
  int64_t tableNs = 0, rangesNs = 0;
  // The thread's processor time: on a machine busy with other work the two forms wait alike.
  const auto now = [] {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
  };
  const auto timed = [&](TXlsFile& book, int64_t& nanoseconds) {
    const int64_t start = now();
    book.RecalcForced();
    nanoseconds += now() - start;
    int32_t xf = 0;
    const double value = book.GetCellValue(row, col, xf).Result.Number;
    return value > expected * 0.999999 && value < expected * 1.000001;
  };
  for (auto _ : state) {
    if (!timed(table, tableNs) || !timed(ranges, rangesNs)) {
      state.SkipWithError("wrong result");
      break;
    }
  }
  const double iterations = double(state.iterations());
  state.counters["ns_per_formula"] = double(tableNs) / iterations / double(formulas);
  state.counters["ns_per_formula_ranges"] = double(rangesNs) / iterations / double(formulas);
  state.counters["ratio"] = rangesNs > 0 ? double(tableNs) / double(rangesNs) : 0;
}
BENCHMARK(BM_TableBesideRanges)
    ->ArgName("kind")
    ->Arg(kCalculatedColumn)
    ->Arg(kTotals)
    ->Arg(kColumnSums)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
