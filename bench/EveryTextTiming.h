#pragma once
// What a viewer does with a workbook file, timed for the open benchmarks: the workbook object opens
// it and asks for the display text of every stored cell of every sheet. Reports seconds_per_open,
// seconds_per_texts, ns_per_text and characters (the length of all texts, which shows a change of
// any text's length).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "Core/base/Utf.h"
#include "Core/colors/UIColor.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo::Bench {

// The texts of every stored cell, as a viewer walks the sheets; returns the cells read.
inline int64_t ReadEveryText(TXlsFile& book, int64_t& characters) {
  int64_t cells = 0;
  characters = 0;
  TUIColor color = TUIColor::Empty();
  for (int32_t sheet = 1; sheet <= book.GetSheetCount(); ++sheet) {
    book.SetActiveSheet(sheet);
    for (int32_t row = 1; row <= book.GetRowCount(); ++row)
      for (int32_t index = 1; index <= book.GetColCountInRow(row); ++index, ++cells)
        characters += int64_t(book.GetCellString(row, book.GetColFromIndex(row, index), color).Value.size());
  }
  return cells;
}

// Opens file and reads every text once per iteration; an error when the walk did not give expectedCells.
inline void MeasureOpenAndEveryText(benchmark::State& state, const std::string& file, int64_t expectedCells) {
  InitializeEngine();
  using Clock = std::chrono::steady_clock;
  double open = 0, texts = 0;
  int64_t cells = 0, characters = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    TXlsFile book;
    book.Open(FromUtf8(file));
    const auto t1 = Clock::now();
    cells = ReadEveryText(book, characters);
    const auto t2 = Clock::now();
    open += std::chrono::duration<double>(t1 - t0).count() / double(state.max_iterations);
    texts += std::chrono::duration<double>(t2 - t1).count() / double(state.max_iterations);
  }
  if (cells != expectedCells) state.SkipWithError("the workbook did not give every cell's text");
  state.counters["seconds_per_open"] = open;
  state.counters["seconds_per_texts"] = texts;
  state.counters["ns_per_text"] = cells > 0 ? texts * 1e9 / double(cells) : 0;
  state.counters["characters"] = double(characters);
}

}  // namespace Vexilo::Bench
