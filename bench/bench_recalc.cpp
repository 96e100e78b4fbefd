// Recalculation of long dependency chains through the engine's recalculation stack: a column where
// every cell adds 1 to the cell below it (A1 = A2 + 1, ...), calculated from the top, so that every
// cell waits for the whole chain under it. Reported per cell of the chain.
#include <benchmark/benchmark.h>

#include "../tests/Core/formula/FakeWorkbook.h"
#include "../tests/Core/formula/TestTokens.h"

namespace {

using namespace Vexilo;

double Add(double a, double b) { return a + b; }

void BM_ChainFromTheTop(benchmark::State& state) {
  const int32_t length = int32_t(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<TFakeWorkbook>(std::vector<std::u16string>{u"Sheet1"});
    for (int32_t r = 1; r < length; ++r) {
      book->SetFormula(1, r, 1,
                       MakeList(new TTestAreaToken(0x24, 1, 1, r + 1, 1, r + 1, 1), new TTestNumToken(1),
                                new TTestBinaryToken(Add)));
    }
    book->SetValue(1, length, 1, TCellValue::CreateNumber(0));
    state.ResumeTiming();
    const TCellValue top = book->Read(1, 1, 1);
    benchmark::DoNotOptimize(top.Number);
    state.PauseTiming();
    const bool right = top.Number == length - 1;
    state.counters["evaluations_per_cell"] = double(book->Evaluations) / length;
    book.reset();
    state.ResumeTiming();
    if (!right) {
      state.SkipWithError("wrong chain value");
      break;
    }
  }
  // Seconds per cell of the chain.
  state.counters["per_cell"] = benchmark::Counter(double(length) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainFromTheTop)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
