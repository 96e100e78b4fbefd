// Formatting a million cell values over the format codes workbooks use most, and the general text
// of a million numbers (the text every number cell without a format shows).
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "Core/text/FormatSettings.h"
#include "Core/numberformat/CompiledNumberFormat.h"
#include "Core/numberformat/NumberFormat.h"

using namespace Vexilo;

namespace {

// Two benchmarks build their million inputs before timing and then run over the same read-only
// vector in each iteration. One passes each value with a format code from this table to the number
// formatter, the other turns plain doubles into general text. Both add up the lengths of the
// produced texts, so that the work has a result that is used, and divide their own clock's total
// by passes and items to report nanoseconds per item.
const std::u16string kCodes[] = {
    u"General",          u"0",
    u"0.00",             u"#,##0",
    u"#,##0.00",         u"0%",
    u"0.00%",            u"0.00E+00",
    u"dd.mm.yyyy",       u"d/m/yy h:mm",
    u"[h]:mm:ss",        u"hh:mm AM/PM",
    u"mmm-yy",           u"# ?/?",
    u"# ?\?/?\?",          u"#,##0 [$€-425];[Red]-#,##0 [$€-425]",
    u"_-* #,##0.00\\ \"kr\"_-;\\-* #,##0.00\\ \"kr\"_-;_-* \"-\"??\\ \"kr\"_-;_-@_-",
    u"[$$-409]#,##0.00", u"@",
    u"",
};

struct TCell {
  double Value;
  const std::u16string* Code;
};

std::vector<TCell> MakeCells(size_t count) {
  // The fixed seed repeats the same mix of values and codes from run to run, so that timings can
  // be compared.
  std::mt19937_64 random(20201225);
  std::uniform_real_distribution<double> amounts(-1e6, 1e6);
  std::uniform_real_distribution<double> dates(36526, 47483);  // 2000 .. 2029
  std::uniform_int_distribution<size_t> codes(0, std::size(kCodes) - 1);
  std::vector<TCell> cells(count);
  for (TCell& cell : cells) {
    const size_t code = codes(random);
    // These are positions in kCodes: 8 to 12 are the date and time codes, 5 and 6 the percentages.
    // Inserting or reordering codes there means changing these numbers too.
    const bool isDate = code >= 8 && code <= 12;
    // Percent codes get amounts scaled down to -1 to 1, so 250000 becomes 0.25 and shows as 25%.
    cell.Value = isDate ? dates(random) : amounts(random) / (code == 5 || code == 6 ? 1e6 : 1);
    // The cell only points into kCodes, which outlives every vector of cells.
    cell.Code = &kCodes[code];
  }
  return cells;
}

void BM_FormatMillionValues(benchmark::State& state) {
  const std::vector<TCell> cells = MakeCells(1000000);
  const TRegionalSettings settings = InitInvariantFormatSettings();
  size_t length = 0;
  int64_t nanoseconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const TCell& cell : cells) {
      const TFormattedValue result = TVxlNumberFormat::FormatNumber(cell.Value, *cell.Code, nullptr, &settings);
      length += result.Text.size();
    }
    nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(length);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cells.size()));
  // A plain number of nanoseconds (a rate counter would print seconds).
  state.counters["ns_per_value"] = double(nanoseconds) / double(state.iterations()) / double(cells.size());
}
BENCHMARK(BM_FormatMillionValues)->Unit(benchmark::kMillisecond);

// The numbers of a sheet's number columns: whole numbers, quarters, products of two-decimal amounts
// whose doubles carry a tail (3 * 0.37 is 1.1099999999999999), ratios of long expansions, large
// and small magnitudes that turn scientific.
std::vector<double> MakeNumbers(size_t count) {
  std::vector<double> numbers(count);
  for (size_t i = 0; i < count; ++i) {
    const double row = double(i);
    // The six shapes take turns by index, so each makes up about a sixth of the numbers and
    // neighbours differ in shape.
    switch (i % 6) {
      case 0: numbers[i] = double((i * 37) % 10007); break;
      case 1: numbers[i] = row * 1.25; break;
      case 2: numbers[i] = row * 0.37; break;
      // Mostly endless fractions, such as 4/7 at i = 3, though i = 27 gives exactly 4.
      case 3: numbers[i] = (row + 1) / 7; break;
      case 4: numbers[i] = -(row + 0.5) * 1e9; break;
      // Runs from 6e-7 at i = 5 up to about 0.1 near a million.
      default: numbers[i] = (row + 1) * 1e-7; break;
    }
  }
  return numbers;
}

void BM_GeneralNumberText(benchmark::State& state) {
  const std::vector<double> numbers = MakeNumbers(1000000);
  size_t length = 0;
  int64_t nanoseconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const double number : numbers) length += GeneralNumberText(number, u'.').size();
    nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(length);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * numbers.size()));
  state.counters["ns_per_number"] = double(nanoseconds) / double(state.iterations()) / double(numbers.size());
}
BENCHMARK(BM_GeneralNumberText)->Unit(benchmark::kMillisecond);

}  // namespace
