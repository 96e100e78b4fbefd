// Editing a chart's records: series added and deleted (their data formats and data labels follow),
// the legend deleted with the blocks it opened, and the definitions of linked data set from text.
#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"
#include "XlsAdapter/sheets/charts/ChartSeriesRecords.h"
#include "XlsAdapter/sheets/charts/ChartTestSupport.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo::testing {
namespace {

// A series whose data format gives it the index; a TEXT record linked by OBJECTLINK (object, series).
void AddSeries(TRecords& records, uint16_t index) {
  records.insert(records.end(), {{kSeries, Bytes(12, 0)}, {kBegin, {}}, {0x1006, Words({0xFFFF, index, index, 0})},
                                 {kBegin, {}}, {kEnd, {}}, {kEnd, {}}});
}
void AddText(TRecords& records, uint16_t object, uint16_t series) {
  records.insert(records.end(), {{0x1025, Bytes(32, 0)}, {kBegin, {}}, {0x1027, Words({object, series, 0})}, {kEnd, {}}});
}

// The series indexes of the data formats and the (object, series) links of the TEXT records, in order.
std::string Described(const TChartDef& chart) {
  std::string text;
  const TChartRecordList& block = *chart.Chart()->Children();
  for (int32_t i = 0; i < block.Count(); ++i) {
    const auto* record = dynamic_cast<const TxChartBaseRecord*>(block[i]);
    if (!record || !record->Children()) continue;
    if (record->Id == kSeries)
      text += "S" + std::to_string(static_cast<const TxChartBaseRecord*>(record->Children()->Last(0x1006))->Word(2)) + " ";
    if (record->Id == 0x1025) {
      const auto* link = static_cast<const TxChartBaseRecord*>(record->Children()->Last(0x1027));
      text += "T" + std::to_string(link->Word(0)) + "." + std::to_string(link->Word(2)) + " ";
    }
  }
  return text;
}

TEST(ChartSeriesEdit, DeletingASeriesTakesItsLabelsAndRenumbersTheRest) {
  // Three series, the chart's title (object 1, series word 0) and a data label of series 1 and 2.
  TRecords records{{kChart, {}}, {kBegin, {}}};
  for (uint16_t s = 0; s < 3; ++s) AddSeries(records, s);
  AddText(records, 1, 0);
  AddText(records, 4, 1);
  AddText(records, 4, 2);
  records.push_back({kEnd, {}});
  struct Case {
    int32_t deleted;
    std::string left;
  };
  const Case cases[] = {
      {1, "S0 S1 T1.0 T4.1 "},  // the third series and its label read 1
      {0, "S0 S1 T1.0 T4.0 T4.1 "},  // the title stays: it is no label of series 0
      {2, "S0 S1 T1.0 T4.1 "},
      {3, "S0 S1 S2 T1.0 T4.1 T4.2 "},  // no such series
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    TChartDef chart;
    LoadChart(chart, RecordStream(records));
    chart.DeleteSeries(c.deleted);
    EXPECT_EQ(Described(chart), c.left);
    EXPECT_EQ(chart.GetChartCache()->SeriesRecords.Count(), c.deleted < 3 ? 2 : 3);
  }
}

TEST(ChartSeriesEdit, AddedSeriesFollowTheLastSeriesOrTheBlocksBegin) {
  struct Case {
    const char* name;
    TRecords records;
    int32_t at;  // where the new series lands in the CHART record's block
  };
  TRecords withSeries{{kChart, {}}, {kBegin, {}}, {0x1032, Bytes(4, 0)}};
  AddSeries(withSeries, 0);
  withSeries.insert(withSeries.end(), {{0x1041, Bytes(18, 0)}, {kEnd, {}}});
  const Case cases[] = {
      {"no series", {{kChart, {}}, {kBegin, {}}, {0x1032, Bytes(4, 0)}, {0x1041, Bytes(18, 0)}, {kEnd, {}}}, 1},
      {"one series", withSeries, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChartDef chart;
    LoadChart(chart, RecordStream(c.records));
    auto series = std::make_unique<TxChartBaseRecord>(kSeries, Bytes(12, 7));
    const TChartBaseRecord* added = series.get();
    chart.AddSeries(std::move(series));
    EXPECT_EQ(chart.Chart()->Children()->GetItem(c.at), added);
    const TChartSeriesRecordCache& cache = chart.GetChartCache()->SeriesRecords;
    EXPECT_EQ(cache.GetItem(cache.Count() - 1), added);
  }
}

TEST(ChartSeriesEdit, TheLegendGoesWithTheBlocksItOpened) {
  // The legend opens blocks of kinds 4 and 5 and closes 5 itself; ENDBLOCK 4 after it closes its
  // block, ENDBLOCK 6 someone else's.
  const Bytes endBlock4 = Words({0x0853, 0, 4, 0}), endBlock6 = Words({0x0853, 0, 6, 0});
  const TRecords records{{kChart, {}}, {kBegin, {}}, {0x1041, Bytes(18, 0)}, {kBegin, {}}, {0x1014, Bytes(20, 0)},
                         {kBegin, {}}, {0x1017, Bytes(6, 0)}, {0x1015, Bytes(20, 0)}, {kBegin, {}},
                         {0x0852, Words({0x0852, 0, 4, 0})}, {0x0852, Words({0x0852, 0, 5, 0})},
                         {0x0853, Words({0x0853, 0, 5, 0})}, {kEnd, {}}, {0x0853, endBlock4}, {0x0853, endBlock6},
                         {kEnd, {}}, {kEnd, {}}, {kEnd, {}}};
  TChartDef chart;
  LoadChart(chart, RecordStream(records));
  chart.DeleteLegend();
  const TRecords left{{kChart, {}}, {kBegin, {}}, {0x1041, Bytes(18, 0)}, {kBegin, {}}, {0x1014, Bytes(20, 0)},
                      {kBegin, {}}, {0x1017, Bytes(6, 0)}, {0x0853, endBlock6}, {kEnd, {}}, {kEnd, {}}, {kEnd, {}}};
  EXPECT_EQ(SavedChart(chart), RecordStream(left));
}

TEST(ChartSeriesEdit, DefinitionsOfLinksAreTextsFormulasOrNothing) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Total", 0, 0, u"=Sheet1!$A$1"));
  file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Local", 1, 0, u"=Sheet1!$A$2"));
  // A chart formula reaches a name through an EXTERNSHEET entry: the workbook's as a whole, or the
  // sheet's for a name of the sheet.
  TReferences& references = file.Workbook().Globals().References;
  const int32_t sheets = file.Workbook().Globals().SheetCount();
  const auto nameX = [](int32_t entry, uint8_t name) { return Bytes{0x39, uint8_t(entry), uint8_t(entry >> 8), name, 0, 0, 0}; };
  const Bytes total = nameX(references.AddLocalRef(sheets, 0xFFFE, 0xFFFE), 1);
  const Bytes local = nameX(references.GetLocalRef(sheets, 0), 2);
  struct Case {
    std::u16string definition;
    int32_t type;
    std::u16string literal;  // the SERIESTEXT child's text
    Bytes tokens;            // the formula as written
  };
  const Case cases[] = {
      {u"North", 1, u"North", {}},
      {u"", 0, u"", {}},
      {u"=Sheet1!$B$2:$B$6", 2, u"", Area3d(0, 1, 5, 1, 1)},
      {u"=$C$1", 2, u"", {0x3A, 0, 0, 0, 0, 2, 0}},  // a plain reference: to the active sheet
      {u"=Total", 2, u"", total},
      {u"=Local", 2, u"", local},
      {u"=Sheet1!Local", 2, u"", local},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.definition));
    TChartDef chart;
    LoadChart(chart, RecordStream({{kChart, {}}, {kBegin, {}}, {0x1051, AIBody(0, 1, {})}, {0x100D, {0, 0, 3, 0, 'o', 'l', 'd'}},
                                   {kEnd, {}}}));
    TChartAIRecord& link = *chart.GetChartCache()->AIRecords.GetItem(0);
    link.SetDefinition(&file, u"Before", chart.GetChartCache());  // a literal first: it must go
    link.SetDefinition(&file, c.definition, chart.GetChartCache());
    EXPECT_EQ(link.ReferenceType(), c.type);
    const TChartRecordList* children = link.Children();
    const int32_t texts = children ? children->Count() : 0;
    EXPECT_EQ(texts, c.literal.empty() ? 0 : 1);
    if (texts == 1) {
      EXPECT_EQ(GetSeriesText(*static_cast<const TxBaseRecord*>(children->GetItem(0))), c.literal);
    }
    Bytes written = Written(link);
    const auto records = SplitRecords(written);
    EXPECT_EQ(records[0].second, AIBody(0, uint8_t(c.type), c.tokens));
    EXPECT_EQ(link.TotalSize(), int64_t(written.size()));
  }
  // A literal of 256 characters does not fit a SERIESTEXT record.
  TChartDef chart;
  LoadChart(chart, RecordStream({{kChart, {}}, {kBegin, {}}, {0x1051, AIBody(0, 1, {})}, {kEnd, {}}}));
  EXPECT_EQ(XlsErrorOf([&] { chart.GetChartCache()->AIRecords.GetItem(0)->SetDefinition(&file, std::u16string(256, u'x'), chart.GetChartCache()); }), 15);
}

TEST(ChartSeriesEdit, LinksASeriesLacksJoinItsBlockBeforeItsEnd) {
  InitializeEngine();
  TXlsFile file(true);
  file.NewFile(1, 0);
  struct Case {
    const char* name;
    TRecords series;  // the SERIES record's block
    std::vector<int32_t> ids;  // of the block after the update
  } cases[] = {
      {"the categories missing",
       {{kBegin, {}}, {0x1051, AIBody(0, 0, {})}, {0x1051, AIBody(1, 0, {})}, {0x1006, Words({0xFFFF, 0, 0, 0})},
        {kBegin, {}}, {kEnd, {}}, {kEnd, {}}},
       {kBegin, 0x1051, 0x1051, 0x1051, 0x1006, kBegin, kEnd, kEnd}},
      {"no block", {}, {kBegin, 0x1051, 0x1051, 0x1051, kEnd}},
  };
  const IChartSeries definition = NewChartSeries();
  definition->SetValuesFormula(u"=Sheet1!$A$1:$A$3");
  definition->SetCategoriesFormula(u"=Sheet1!$B$1:$B$3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecords records{{kChart, {}}, {kBegin, {}}, {kSeries, Bytes(12, 0)}};
    records.insert(records.end(), c.series.begin(), c.series.end());
    records.push_back({kEnd, {}});
    TChartDef chart;
    LoadChart(chart, RecordStream(records));
    TChartBaseRecord& series = *chart.GetChartCache()->SeriesRecords.GetItem(0);
    UpdateSeriesRecord(series, &file, *definition, chart.GetChartCache());
    std::vector<int32_t> ids, links;
    for (const auto& [id, body] : SplitRecords(Written(series))) {
      ids.push_back(id);
      if (id == 0x1051) links.push_back(body[0]);
    }
    ids.erase(ids.begin());  // the SERIES record
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(links, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(chart.GetChartCache()->AIRecords.Count(), 3);
  }
}

}  // namespace
}  // namespace Vexilo::testing
