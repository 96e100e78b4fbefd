// Saving a binary workbook as a package when it holds conditional formats and cached values of a
// linked workbook: a workbook of 1,000,000 cells (50,000 rows x 20 columns of numbers) with 1,000
// conditional-format rules (500 blocks of a value rule and a formula rule, each block on its own
// column stretch) and 10,000 cached cells of another workbook (XCT/CRN records), made by the engine, saved
// as .xls and opened from those bytes, is saved as .xlsx; the yardstick is the same workbook
// without the rules and the cached cells, opened and saved the same way. Each iteration saves both (into memory, which
// leaves the disk out of the figure); crossformat_save_share is the time of the saves with the
// rules over the time of those without.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Core/cells/ConditionalFormatDef.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "ExternalCacheBench.h"

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 50000;  // a binary sheet holds 65,536 rows
constexpr int32_t kCols = 20;
constexpr int32_t kBlocks = 500;  // two rules each
constexpr int32_t kExternalCells = 10000;

// A value rule "greater than 50" in bold and a formula rule "MOD(cell,7)=0" with a fill on rows
// 100b+1 .. 100b+50 of column b mod 20.
void AddRules(TXlsFile& file) {
  TSheet& sheet = *file.Workbook().Sheets[0];
  for (int32_t b = 0; b < kBlocks; ++b) {
    auto block = std::make_unique<TCondFmt>();
    const int32_t top = 100 * b, col = b % kCols;
    block->RangeValuesList->AddRaw(std::make_unique<TExcelRange>(top, col, top + 49, col));
    block->RecalcBounds();
    auto greater = std::make_unique<TCFRecord>();
    greater->Operator = 5;
    greater->FirstFormula.Tokens = ParseRuleFormula(u"=50", &file, true, top, col);
    greater->Format->ApplyBoldAndItalic = true, greater->Format->FontStyle = TVxlFontStyles::Bold;
    auto formula = std::make_unique<TCFRecord>();
    formula->FormulaCondition = true;
    formula->FirstFormula.Tokens = ParseRuleFormula(u"=MOD(A1,7)=0", &file, true, 0, 0);
    formula->Format->ApplyBackgroundColor = true, formula->Format->BackgroundColor = TExcelColor::FromBiffIndex(13);
    block->Rules.push_back(std::move(greater));
    block->Rules.push_back(std::move(formula));
    sheet.ConditionalFormats.Add(std::move(block));
  }
}

// The workbook saved as .xls and opened again from those bytes, as a user's binary file.
std::unique_ptr<TXlsFile> BinaryWorkbook(bool withRules) {
  TXlsFile made(true);
  made.NewFile(1, 0);
  TCellList& cells = made.Workbook().Sheets[0]->Cells;
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c) cells.SetNumber(r, c, (r * 31 + c * 7) % 100);
  if (withRules) {
    AddRules(made);
    Bench::AddCachedExternalCells(made, kExternalCells, true);
  }
  TMemoryStream binary;
  made.SaveStream(binary, TFileFormats::Xls);
  auto opened = std::make_unique<TXlsFile>(true);
  TMemoryStream source(binary.Bytes());
  opened->OpenStream(source, TFileFormats::Automatic);
  return opened;
}

double SecondsToSave(TXlsFile& file) {
  TMemoryStream package;
  const auto t0 = std::chrono::steady_clock::now();
  file.SaveStream(package, TFileFormats::Xlsx);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CrossFormatSaveShare(benchmark::State& state) {
  InitializeEngine();
  static const std::unique_ptr<TXlsFile> plain = BinaryWorkbook(false);
  static const std::unique_ptr<TXlsFile> withRules = BinaryWorkbook(true);
  if (withRules->Workbook().Sheets[0]->ConditionalFormats.Count() != kBlocks) {
    state.SkipWithError("the binary file did not keep its conditional formats");
    return;
  }
  double plainSeconds = 0, rulesSeconds = 0;
  for (auto _ : state) {
    plainSeconds += SecondsToSave(*plain);
    rulesSeconds += SecondsToSave(*withRules);
  }
  state.counters["crossformat_save_share"] = rulesSeconds / plainSeconds;
  state.counters["seconds_per_save"] = rulesSeconds / double(state.iterations());
  state.counters["rules"] = 2.0 * kBlocks;
  state.counters["cells"] = double(int64_t(kRows) * kCols);
  state.counters["external_cells"] = kExternalCells;
}
BENCHMARK(BM_CrossFormatSaveShare)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
