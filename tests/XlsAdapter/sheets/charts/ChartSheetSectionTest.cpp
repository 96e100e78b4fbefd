// The chart sheet section: the series values after the chart (one SIINDEX of each kind, cached cells
// that follow their series), a chart object's section without a window, and links whose formulas
// skip a change that cannot reach them.
#include <gtest/gtest.h>

#include "Core/formula/ReferenceRewriting.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"
#include "XlsAdapter/sheets/charts/ChartTestSupport.h"
#include "XlsAdapter/sheets/charts/SeriesData.h"
#include "XlsAdapter/sheets/SheetWorkbook.h"
#include "XlsAdapter/records/SST.h"

namespace Vexilo::testing {
namespace {

class TBook final : public ISheetWorkbook {
 public:
  TSST& SharedStrings() override { return sst_; }

 private:
  TSST sst_;
};

// A NUMBER record of the cached values: point (row), series (column), XF.
Bytes Number(uint16_t row, uint16_t col, uint16_t xf = 0) {
  Bytes body(14, 0);
  PutUInt16At(body, 0, row);
  PutUInt16At(body, 2, col);
  PutUInt16At(body, 4, xf);
  return body;
}

// A chart sub-stream: the CHART block, then what follows it.
Bytes ChartStream(const TRecords& after) {
  Bytes bof = TBOFRecord::CreateForSheet(0)->Data;
  PutUInt16At(bof, 2, 0x0020);
  TRecords records{{0x0809, bof}, {0x1001, {0, 0}}, {0x1002, Bytes(16, 0)}, {0x1033, {}}, {0x1034, {}}};
  records.insert(records.end(), after.begin(), after.end());
  records.push_back({0x000A, {}});
  return RecordStream(records);
}

std::unique_ptr<TVxlChart> LoadChartSheet(ISheetWorkbook& book, const Bytes& stream, bool embedded = false) {
  auto chart = std::make_unique<TVxlChart>(book, embedded);
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> bof = loader.LoadRecord(false);
  chart->LoadFromStream(loader, TakeRecord<TBOFRecord>(bof));
  return chart;
}

// The records the section writes, BOF and EOF left out.
using TSplitRecords = std::vector<std::pair<int32_t, Bytes>>;

TSplitRecords Saved(const TVxlChart& chart) {
  MemOle2 out;
  chart.SaveToStream(out, nullptr);
  auto records = SplitRecords(out.GetBytes());
  EXPECT_EQ(int64_t(out.GetBytes().size()), chart.TotalSize(nullptr, false));
  return {records.begin() + 1, records.end() - 1};
}

TEST(ChartSheetSection, SeriesValuesFollowTheChartWithEveryKind) {
  TBook book;
  const Bytes dimensions{0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 2, 0, 0, 0};  // rows 0-4, columns 0-1
  struct Case {
    const char* name;
    TRecords read;     // after the chart
    TRecords written;  // after the chart
  };
  const Bytes noExtent{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  const Case cases[] = {
      {"none read: one of each kind", {},
       {{0x0200, noExtent}, {0x1065, {1, 0}}, {0x1065, {2, 0}}, {0x1065, {3, 0}}}},
      {"kind 2 only: 1 and 3 after it", {{0x0200, dimensions}, {0x1065, {2, 0}}, {0x0203, Number(0, 0)}},
       {{0x0200, dimensions}, {0x1065, {2, 0}}, {0x0203, Number(0, 0)}, {0x1065, {1, 0}}, {0x1065, {3, 0}}}},
      // Cached cells carry no format.
      {"all kinds with cells",
       {{0x0200, dimensions}, {0x1065, {1, 0}}, {0x0203, Number(0, 0, 21)}, {0x0203, Number(1, 1, 22)},
        {0x1065, {2, 0}}, {0x1065, {3, 0}}},
       {{0x0200, dimensions}, {0x1065, {1, 0}}, {0x0203, Number(0, 0)}, {0x0203, Number(1, 1)},
        {0x1065, {2, 0}}, {0x1065, {3, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<TVxlChart> chart = LoadChartSheet(book, ChartStream(c.read), true);
    const auto saved = Saved(*chart);
    ASSERT_GE(saved.size(), 4u);
    // UNITS, CHART, BEGIN, END, then the series values; an embedded chart writes no window.
    EXPECT_EQ(TSplitRecords(saved.begin() + 4, saved.end()),
              SplitRecords(RecordStream(c.written)));
  }
}

TEST(ChartSheetSection, DeletedSeriesTakeTheirCachedCells) {
  TBook book;
  const std::unique_ptr<TVxlChart> chart = LoadChartSheet(
      book, ChartStream({{0x1065, {1, 0}}, {0x0203, Number(0, 0)}, {0x0203, Number(0, 1)}, {0x0203, Number(0, 2)},
                         {0x0203, Number(1, 1)}, {0x1065, {2, 0}}, {0x0203, Number(0, 1)}}));
  chart->SeriesData->ShiftIndexes(2);  // the second series (column 1)
  const auto saved = Saved(*chart);
  const TRecords left{{0x1065, {1, 0}}, {0x0203, Number(0, 0)}, {0x0203, Number(0, 1)}, {0x1065, {2, 0}}, {0x1065, {3, 0}}};
  EXPECT_EQ(TSplitRecords(saved.begin() + 5, saved.end() - 1), SplitRecords(RecordStream(left)));
  // A chart sheet of its own writes its window after the series values.
  EXPECT_EQ(saved.back().first, 0x023E);
}

// Counts how often a rewrite asks where a 3-D reference points: a skipped rewrite asks nothing.
class TCountingSheets final : public IChangedSheetTest {
 public:
  mutable int32_t Asked = 0;
  bool PointsToChangedSheet(int32_t) const override { return ++Asked, true; }
  bool SheetsOf(int32_t, int32_t& first, int32_t& last) const override { return first = last = 0, true; }
  int32_t ChangedSheetIndex() const override { return 0; }
};

TEST(ChartSheetSection, InsertionsBelowEveryReferenceSkipTheFormulaOnceItsBoundsAreKnown) {
  TChartDef chart;
  LoadChart(chart, RecordStream({{0x1002, {}}, {0x1033, {}}, {0x1051, AIBody(1, 2, Area3d(0, 1, 5, 1, 1))}, {0x1034, {}}}));
  TChartAIRecord& link = *chart.GetChartCache()->AIRecords.GetItem(0);
  TCountingSheets sheets;
  const auto rows = [](int32_t first) { return TXlsCellRange::Create(first, 0, first, TCellList::MaxCol); };
  struct Step {
    const char* name;
    int32_t at;        // rows inserted above this one
    bool asked;        // the formula was rewritten
    Bytes tokens;      // and reads
  };
  const Step steps[] = {
      {"first insertion below: bounds unknown", 20, true, Area3d(0, 1, 5, 1, 1)},
      {"below again: skipped", 30, false, Area3d(0, 1, 5, 1, 1)},
      {"inside: rewritten", 3, true, Area3d(0, 1, 6, 1, 1)},
      {"below the new bounds: skipped", 7, false, Area3d(0, 1, 6, 1, 1)},
      {"at the last row: rewritten", 6, true, Area3d(0, 1, 7, 1, 1)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    sheets.Asked = 0;
    chart.GetChartCache()->ArrangeInsertRange(rows(step.at), 1, 0, &sheets);
    EXPECT_EQ(sheets.Asked > 0, step.asked);
    EXPECT_EQ(SplitRecords(Written(link))[0].second, AIBody(1, 2, step.tokens));
  }
}

}  // namespace
}  // namespace Vexilo::testing
