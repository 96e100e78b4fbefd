// Formula text both ways over a million generated formulas of the shapes workbooks hold (references
// and ranges, nested functions, strings, sheet and 3-D references), as the Open XML reader parses
// them and the writer prints them. Counters: ns_per_parse and ns_per_print (per formula).
// BM_FormulaTextMillion parses the formulas as a sheet's load does, its tokens laid one after another
// in the load's arena (what a save of an opened workbook prints); BM_FormulaTextMillionApart parses
// them outside a load, as formulas set one at a time are, each token a heap allocation of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "../tests/Core/formula/FakeWorkbook.h"
#include "Core/base/SheetArena.h"
#include "Core/base/Utf.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"

using namespace Vexilo;

namespace {

struct TViewHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
};

// Sheet texts resolved once and then found by hash, and the texts of EXTERNSHEET entries made once,
// as a workbook's reference table keeps them.
class TBenchWorkbook : public TFakeWorkbook {
 public:
  using TFakeWorkbook::TFakeWorkbook;
  int32_t GetExternSheetIndex(std::u16string_view sheetText, bool fileMode, bool macroSheet) override {
    auto found = known_.find(sheetText);
    if (found != known_.end()) return found->second;
    const int32_t index = TFakeWorkbook::GetExternSheetIndex(sheetText, fileMode, macroSheet);
    known_.emplace(std::u16string(sheetText), index);
    return index;
  }
  void AppendSheetRefText(std::u16string& out, int32_t externSheet, bool macroSheet, bool fileMode) const override {
    if (size_t(externSheet) >= texts_.size()) texts_.resize(size_t(externSheet) + 1);
    std::u16string& text = texts_[size_t(externSheet)];
    if (text.empty()) text = SheetRefText(externSheet, macroSheet, fileMode);
    out += text;
  }

 private:
  std::unordered_map<std::u16string, int32_t, TViewHash, std::equal_to<>> known_;
  mutable std::vector<std::u16string> texts_;
};

std::string Col(int c) {
  std::string name;
  for (; c > 0; c = (c - 1) / 26) name.insert(name.begin(), char('A' + (c - 1) % 26));
  return name;
}

// Formulas as stored in Open XML parts (no "="), in the proportions of ordinary workbooks.
std::vector<std::u16string> MakeFormulas(size_t count) {
  std::mt19937 random(20260112);
  std::uniform_int_distribution<int> rows(2, 5000), cols(1, 30), shape(0, 11), span(1, 200);
  std::vector<std::u16string> formulas;
  formulas.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string r = std::to_string(rows(random)), c = Col(cols(random)), d = Col(cols(random));
    const std::string r2 = std::to_string(rows(random) + span(random));
    std::string f;
    switch (shape(random)) {
      case 0: f = "SUM(" + c + r + ":" + c + r2 + ")"; break;
      case 1: f = c + r + "*" + d + r + "+" + c + r2; break;
      case 2: f = "IF(" + c + r + ">0," + d + r + "*1.21,\"none\")"; break;
      case 3: f = "VLOOKUP($" + c + r + ",Sheet2!$A$1:$F$5000," + std::to_string(cols(random) % 6 + 1) + ",FALSE)"; break;
      case 4: f = "ROUND(SUM(" + c + r + ":" + d + r + ")/COUNT(" + c + r + ":" + d + r + "),2)"; break;
      case 5: f = "'My Sheet'!" + c + r + "+Sheet2!" + d + r2 + "-Data!$B$" + r; break;
      case 6: f = "IFERROR(INDEX(Data!A:A,MATCH(" + c + r + ",Data!B:B,0)),\"\")"; break;
      case 7: f = "AND(" + c + r + ">=10," + d + r + "<>\"x\")"; break;
      case 8: f = "SUMIF($A$2:$A$5000,\">\"&" + c + r + ",$B$2:$B$5000)"; break;
      case 9: f = "CONCATENATE(" + c + r + ",\" - \"," + d + r + ")"; break;
      case 10: f = "SUM(Sheet1:Sheet2!" + c + r + ")/" + std::to_string(span(random)); break;
      default: f = "MAX(" + c + r + ":" + c + r2 + ")-MIN(" + c + r + ":" + c + r2 + ")"; break;
    }
    formulas.push_back(FromUtf8(f));
  }
  return formulas;
}

void FormulaTextMillion(benchmark::State& state, bool asLoaded) {
  BuildFunctionTables();
  InstallFunctionTokenClasses();
  const std::vector<std::u16string> formulas = MakeFormulas(1000000);
  TBenchWorkbook book({u"Sheet1", u"Sheet2", u"My Sheet", u"Data"});
  TFormulaTextOptions options;
  options.Globals = &book;
  options.FileMode = true;
  constexpr size_t kChunk = 50000;  // parsed lists are printed a chunk at a time to bound memory
  std::vector<std::unique_ptr<TParsedTokenList>> lists(kChunk);
  std::u16string text;
  double parseNs = 0, printNs = 0;
  size_t printedLength = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    for (size_t start = 0; start < formulas.size(); start += kChunk) {
      const size_t end = std::min(formulas.size(), start + kChunk);
      const auto t0 = Clock::now();
      std::unique_ptr<TSheetArenaScope> load = asLoaded ? std::make_unique<TSheetArenaScope>() : nullptr;
      for (size_t i = start; i < end; ++i) {
        text.assign(1, u'=');
        text += formulas[i];
        TFormulaConvertTextToInternal parser(&book, 1, text);
        parser.SetExternalNameMode();
        parser.SetBaseCell(int32_t(i % 1000), 3);
        parser.Parse();
        lists[i - start] = parser.GetParsedTokens();
      }
      const auto t1 = Clock::now();
      for (size_t i = start; i < end; ++i)
        printedLength += TokensToFormulaText(*lists[i - start], int32_t(i % 1000), 3, options).size();
      const auto t2 = Clock::now();
      for (size_t i = start; i < end; ++i) lists[i - start].reset();  // freeing is neither parsing nor printing
      parseNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
      printNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
  }
  benchmark::DoNotOptimize(printedLength);
  const double total = double(state.iterations()) * double(formulas.size());
  state.counters["ns_per_parse"] = parseNs / total;
  state.counters["ns_per_print"] = printNs / total;
  state.SetItemsProcessed(int64_t(total));
}
void BM_FormulaTextMillion(benchmark::State& state) { FormulaTextMillion(state, true); }
void BM_FormulaTextMillionApart(benchmark::State& state) { FormulaTextMillion(state, false); }
BENCHMARK(BM_FormulaTextMillion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FormulaTextMillionApart)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
