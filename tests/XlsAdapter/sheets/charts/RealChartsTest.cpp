// The charts of real workbooks (LibreOffice's bar, line, area, pie, scatter and radar charts, and a
// workbook with an embedded chart) load into the record tree and are written back record for record.
#include <gtest/gtest.h>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"
#include "XlsAdapter/sheets/charts/ChartTestSupport.h"

namespace Vexilo::testing {
namespace {

// What writing back changes: FBI and FBI2 go; LINEFORMAT's automatic colour and index 77 agree;
// CHARTFORMAT's reserved bytes are zero.
std::vector<std::pair<int32_t, Bytes>> AsWritten(const Bytes& block) {
  std::vector<std::pair<int32_t, Bytes>> records;
  for (auto [id, body] : SplitRecords(block)) {
    if (id == 0x1060 || id == 0x1068) continue;
    if (id == 0x1007 && body.size() >= 12) {
      if (body[8] & 0x08) PutUInt16At(body, 10, 77);
      if (GetUInt16At(body, 10) == 77) body[8] |= 0x08;
    }
    if (id == 0x1014 && body.size() >= 18) {
      std::fill_n(body.begin(), 16, uint8_t(0));
      body[16] &= 1;
      body[17] = 0;
    }
    records.emplace_back(id, body);
  }
  return records;
}

int32_t CountRecords(const Bytes& block, int32_t id) {
  int32_t n = 0;
  for (const auto& record : SplitRecords(block)) n += record.first == id;
  return n;
}

TEST(RealCharts, ChartsAreWrittenBackRecordForRecord) {
  int32_t charts = 0;
  for (const auto& path : ChartFiles()) {
    const std::vector<Bytes> blocks = ChartBlocks(WorkbookStreamOf(FileBytes(path)));
    ASSERT_FALSE(blocks.empty()) << path;
    for (const Bytes& block : blocks) {
      SCOPED_TRACE(path.filename().string() + " chart " + std::to_string(charts));
      TChartDef chart;
      LoadChart(chart, block);
      const Bytes saved = SavedChart(chart);
      EXPECT_EQ(SplitRecords(saved), AsWritten(block));
      EXPECT_EQ(chart.TotalSize(), int64_t(saved.size()));
      const TChartCache& cache = *chart.GetChartCache();
      EXPECT_EQ(cache.SeriesRecords.Count(), CountRecords(block, 0x1003));
      EXPECT_EQ(cache.AIRecords.Count(), CountRecords(block, 0x1051));
      // Every link with a formula was read into tokens.
      for (int32_t i = 0; i < cache.AIRecords.Count(); ++i) {
        const TChartAIRecord& ai = *cache.AIRecords.GetItem(i);
        EXPECT_EQ(ai.Tokens() != nullptr, ai.ReferenceType() == 2) << "link " << i;
      }
      ++charts;
    }
  }
  EXPECT_EQ(charts, 13);  // six charts in each LibreOffice file, one in the real workbook
}

}  // namespace
}  // namespace Vexilo::testing
