// The chart record tree: blocks nested under the records before their BEGIN, written back depth
// first as read; the caches of AI and SERIES records; the records mended or dropped on reading.
#include <gtest/gtest.h>

#include "XlsAdapter/sheets/charts/ChartAIRecord.h"
#include "XlsAdapter/sheets/charts/ChartTestSupport.h"

namespace Vexilo::testing {
namespace {

// Feeds hand-built record streams to a chart, then checks the tree, the caches and the bytes a
// save gives. A BEGIN opens a block under the record before it and END closes it; both stay in
// that block's list as ordinary entries, so a block's first real record has index 1. The caches
// point at records of the tree itself, so deleting and copying must keep the two in step. Most
// tests load a stream, save it and compare; those on bad input expect an error code, with -1 for
// none.
constexpr uint16_t kAI = 0x1051;

// Each BEGIN follows the record added before it, so every level hangs under the last. Nested(2)
// gives CHART, BEGIN, 0x1041, BEGIN, 0x1041, END, END. The body bytes hold the level number, which
// tells the otherwise equal records apart.
TRecords Nested(int32_t levels) {
  TRecords records{{kChart, Bytes(16, 0)}};
  for (int32_t i = 0; i < levels; ++i) records.insert(records.end(), {{kBegin, {}}, {0x1041, Bytes(18, uint8_t(i))}});
  for (int32_t i = 0; i < levels; ++i) records.push_back({kEnd, {}});
  return records;
}

TEST(ChartRecordTree, WritesEveryBlockBackAsRead) {
  struct Case {
    const char* name;
    TRecords records;
  };
  // 64 levels is the deepest nesting that loads; RefusesBlocksThatDoNotNest has 65 fail.
  const Case cases[] = {
      {"three nested levels",
       {{kChart, Bytes(16, 1)}, {kBegin, {}}, {0x1041, Bytes(18, 2)}, {kBegin, {}}, {0x101D, Bytes(18, 3)},
        {kBegin, {}}, {0x101E, Bytes(30, 4)}, {kEnd, {}}, {kEnd, {}}, {kEnd, {}}}},
      // A record the engine has no name for keeps the block after it.
      {"unknown chart record", {{kChart, {}}, {kBegin, {}}, {0x10FF, {1, 2}}, {kBegin, {}}, {0x0850, {7}}, {kEnd, {}}, {kEnd, {}}}},
      {"a CONTINUE record stays with its GELFRAME",
       {{kChart, {}}, {kBegin, {}}, {0x1066, Bytes(20, 5)}, {0x003C, Bytes(9, 6)}, {kEnd, {}}}},
      {"two blocks after one record", {{kChart, {}}, {kBegin, {}}, {0x1041, Bytes(18, 0)}, {kBegin, {}}, {kEnd, {}},
                                        {kBegin, {}}, {kEnd, {}}, {kEnd, {}}}},
      {"a CHART record without block", {{kChart, Bytes(16, 9)}}},
      {"64 levels", Nested(64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = RecordStream(c.records);
    TChartDef chart;
    LoadChart(chart, stream);
    EXPECT_EQ(SavedChart(chart), stream);
    // The size is computed apart from the save, so it has to agree with the bytes really written,
    // including every BEGIN and END.
    EXPECT_EQ(chart.TotalSize(), int64_t(stream.size()));
    ASSERT_NE(chart.Chart(), nullptr);
    EXPECT_EQ(chart.Records().Count(), 1);  // everything else lies in the CHART record's block
  }
}

TEST(ChartRecordTree, BlocksHangUnderTheRecordBeforeTheirBegin) {
  TChartDef chart;
  LoadChart(chart, RecordStream({{kChart, {}}, {kBegin, {}}, {0x10FF, {1, 2}}, {kBegin, {}}, {0x0850, {7}},
                                 {kEnd, {}}, {kEnd, {}}}));
  const TChartRecordList& block = *chart.Chart()->Children();
  // The three are BEGIN, the 0x10FF record and END. The inner block is not counted here, as it
  // belongs to the 0x10FF record.
  ASSERT_EQ(block.Count(), 3);
  EXPECT_EQ(block[0]->GetId(), kBegin);
  const auto* unknown = dynamic_cast<const TxChartBaseRecord*>(block[1]);
  ASSERT_NE(unknown, nullptr);
  ASSERT_NE(unknown->Children(), nullptr);
  EXPECT_EQ(unknown->Children()->Count(), 3);
  // A record below the chart range is no chart record: it keeps its bytes only.
  EXPECT_EQ(dynamic_cast<const TChartBaseRecord*>(unknown->Children()->GetItem(1)), nullptr);
  EXPECT_EQ(block[2]->GetId(), kEnd);
}

// A stream that ends inside blocks keeps what it read, and the blocks are closed: a save writes
// their ENDs, so that what a save puts after the chart is not read into a block the next time.
TEST(ChartRecordTree, BlocksAStreamLeavesOpenAreClosed) {
  // Two BEGINs have no END, so the save must add exactly two, after the 0x101D record.
  const TRecords open{{kChart, Bytes(16, 1)}, {kBegin, {}}, {0x1041, Bytes(18, 2)}, {kBegin, {}}, {0x101D, Bytes(18, 3)}};
  TRecords closed = open;
  closed.insert(closed.end(), {{kEnd, {}}, {kEnd, {}}});
  TChartDef chart;
  LoadChart(chart, RecordStream(open));
  const Bytes saved = SavedChart(chart);
  EXPECT_EQ(saved, RecordStream(closed));
  // A second round must change nothing: the added ENDs are read as ordinary ones and no more are
  // added.
  TChartDef again;
  LoadChart(again, saved);
  EXPECT_EQ(SavedChart(again), saved);
}

TEST(ChartRecordTree, RefusesBlocksThatDoNotNest) {
  struct Case {
    const char* name;
    TRecords records;
    int32_t error;
  };
  // A record that cannot hold a block and a level too many both give 66, and an END with nothing
  // open gives 4. A BEGIN straight after a BEGIN is accepted, hence its -1.
  const Case cases[] = {
      {"BEGIN after a cell record", {{kChart, {}}, {kBegin, {}}, {0x0203, Bytes(14, 0)}, {kBegin, {}}, {kEnd, {}}, {kEnd, {}}}, 66},
      {"BEGIN right after BEGIN", {{kChart, {}}, {kBegin, {}}, {kBegin, {}}, {kEnd, {}}, {kEnd, {}}}, -1},
      {"END without BEGIN", {{kChart, {}}, {kEnd, {}}}, 4},
      {"65 levels", Nested(65), 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChartDef chart;
    EXPECT_EQ(XlsErrorOf([&] { LoadChart(chart, RecordStream(c.records)); }), c.error);
  }
}

TEST(ChartRecordTree, DropsFontScalingAndMendsLineAndChartFormats) {
  Bytes autoColour(12, 0), index77(12, 0), plainLine(12, 0), shortLine(6, 0xFF), chartFormat(20, 0xFF);
  // In a LINEFORMAT, byte 8 holds the flag 0x08 for automatic colour and byte 10 the colour index,
  // where 77 means automatic. When only one of the two says automatic, loading brings the other
  // into line.
  autoColour[8] = 0x08, autoColour[10] = 8;
  index77[10] = 77;
  // Index 9 without the flag is a consistent pair, so nothing is mended. The six bytes of
  // shortLine end before both fields and must not be touched.
  plainLine[10] = 9;
  struct Case {
    const char* name;
    TRecords read;
    TRecords written;
  };
  Bytes autoColourWritten = autoColour, index77Written = index77, chartFormatWritten(20, 0);
  autoColourWritten[10] = 77;
  index77Written[8] = 0x08;
  // From a body all 0xFF only bit 0 of byte 16 and the word at 18 survive; bytes 0 to 15, the rest
  // of byte 16 and byte 17 become zero.
  chartFormatWritten[16] = 0x01, chartFormatWritten[18] = 0xFF, chartFormatWritten[19] = 0xFF;
  const Case cases[] = {
      {"FBI and FBI2 anywhere",
       {{kChart, {}}, {kBegin, {}}, {0x1060, Bytes(10, 1)}, {0x1041, Bytes(18, 0)}, {kBegin, {}}, {0x1068, Bytes(10, 2)},
        {kEnd, {}}, {kEnd, {}}},
       {{kChart, {}}, {kBegin, {}}, {0x1041, Bytes(18, 0)}, {kBegin, {}}, {kEnd, {}}, {kEnd, {}}}},
      {"automatic colour sets index 77", {{kChart, {}}, {kBegin, {}}, {0x1007, autoColour}, {kEnd, {}}},
       {{kChart, {}}, {kBegin, {}}, {0x1007, autoColourWritten}, {kEnd, {}}}},
      {"index 77 sets the automatic colour", {{kChart, {}}, {kBegin, {}}, {0x1007, index77}, {kEnd, {}}},
       {{kChart, {}}, {kBegin, {}}, {0x1007, index77Written}, {kEnd, {}}}},
      {"a line of its own colour stays", {{kChart, {}}, {kBegin, {}}, {0x1007, plainLine}, {kEnd, {}}},
       {{kChart, {}}, {kBegin, {}}, {0x1007, plainLine}, {kEnd, {}}}},
      {"a short LINEFORMAT stays", {{kChart, {}}, {kBegin, {}}, {0x1007, shortLine}, {kEnd, {}}},
       {{kChart, {}}, {kBegin, {}}, {0x1007, shortLine}, {kEnd, {}}}},
      {"reserved bytes of CHARTFORMAT are zero", {{kChart, {}}, {kBegin, {}}, {0x1014, chartFormat}, {kEnd, {}}},
       {{kChart, {}}, {kBegin, {}}, {0x1014, chartFormatWritten}, {kEnd, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TChartDef chart;
    LoadChart(chart, RecordStream(c.read));
    EXPECT_EQ(SplitRecords(SavedChart(chart)), SplitRecords(RecordStream(c.written)));
  }
}

// Three series of a title, values and categories each.
TRecords ThreeSeries() {
  TRecords records{{kChart, {}}, {kBegin, {}}};
  for (uint16_t s = 0; s < 3; ++s) {
    records.insert(records.end(), {{kSeries, Bytes(12, uint8_t(s))}, {kBegin, {}}});
    // Link kind doubles as the column, and the rows shift by one per series, so all nine ranges
    // differ. Series 2, link 1 covers 0-based rows 3 to 7 of column 1, which is B4:B8.
    for (uint8_t link = 0; link < 3; ++link)
      records.push_back({kAI, AIBody(link, 2, Area3d(0, uint16_t(1 + s), uint16_t(5 + s), link, link))});
    records.push_back({kEnd, {}});
  }
  records.push_back({kEnd, {}});
  return records;
}

TEST(ChartRecordTree, CachesListTheSeriesAndLinksOfTheTree) {
  TChartDef chart;
  LoadChart(chart, RecordStream(ThreeSeries()));
  const TChartCache& cache = *chart.GetChartCache();
  TChartRecordList& block = *chart.Chart()->Children();
  ASSERT_EQ(cache.SeriesRecords.Count(), 3);
  // The pointers are compared, not the contents: the cache must hold the very records of the tree.
  // The 1 skips the block's BEGIN.
  for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(cache.SeriesRecords.GetItem(s), block[1 + s]);  // file order
  ASSERT_EQ(cache.AIRecords.Count(), 9);

  // Removing a series takes its links out of the caches with it.
  const TChartBaseRecord* second = block.ChartRecord(2);
  // The links are gathered before the delete, as the series' block cannot be walked after it. From
  // then on these pointers are only compared, never followed.
  std::vector<const TChartAIRecord*> links;
  for (int32_t i = 0; i < second->Children()->Count(); ++i)
    if (auto* ai = dynamic_cast<const TChartAIRecord*>(second->Children()->GetItem(i))) links.push_back(ai);
  ASSERT_EQ(links.size(), 3u);
  block.Delete(2);
  ASSERT_EQ(cache.SeriesRecords.Count(), 2);
  // The former third series has moved up from index 3 to 2 in the block and from 2 to 1 in the
  // cache.
  EXPECT_EQ(cache.SeriesRecords.GetItem(1), block[2]);
  ASSERT_EQ(cache.AIRecords.Count(), 6);
  for (int32_t i = 0; i < cache.AIRecords.Count(); ++i)
    for (const TChartAIRecord* gone : links) EXPECT_NE(cache.AIRecords.GetItem(i), gone);
}

TEST(ChartRecordTree, CopiesListTheCopiedRecords) {
  TChartDef chart;
  const Bytes stream = RecordStream(ThreeSeries());
  LoadChart(chart, stream);
  const std::unique_ptr<TChartDef> copy = chart.CopyTo(nullptr);
  EXPECT_EQ(SavedChart(*copy), stream);
  const TChartCache& original = *chart.GetChartCache();
  const TChartCache& copied = *copy->GetChartCache();
  ASSERT_NE(&original, &copied);
  ASSERT_EQ(copied.SeriesRecords.Count(), 3);
  ASSERT_EQ(copied.AIRecords.Count(), 9);
  // The copy's cache must point into the copy's own tree. An entry still pointing at the original
  // would pass the byte comparison above, but edits through it would change the wrong chart.
  for (int32_t s = 0; s < 3; ++s) {
    EXPECT_EQ(copied.SeriesRecords.GetItem(s), copy->Chart()->Children()->GetItem(1 + s));
    EXPECT_NE(copied.SeriesRecords.GetItem(s), original.SeriesRecords.GetItem(s));
  }
  for (int32_t i = 0; i < 9; ++i) EXPECT_NE(copied.AIRecords.GetItem(i), original.AIRecords.GetItem(i));
  // A chart record with a block is copied only with a cache.
  EXPECT_EQ(XlsErrorOf([&] { chart.Chart()->DoCopyTo(nullptr); }), 0);
  // Clone takes no cache from the caller and still copies the whole block, as the equal bytes
  // show.
  EXPECT_EQ(Written(*chart.Chart()->Clone()), Written(*chart.Chart()));
}

TEST(ChartRecordTree, LinksKeepTheirFormulaBytes) {
  struct Case {
    const char* name;
    Bytes body;
    bool tokens;  // the formula is read into tokens
  };
  Bytes array = AIBody(1, 2, {0x20, 0, 0, 0, 0, 0, 0, 0});  // ptgArray with its constant after the tokens
  // The counts are stored less one, so a 0 byte for columns and a 0 word for rows mean one each.
  // Then come the type 0x01 for a number and the eight bytes of the double.
  const Bytes constants{0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};  // one column, one row: 1.0
  // The constant goes in after AIBody has built the body, so a length written there covers the
  // tokens only. A reader that stopped at that length would lose these twelve bytes on saving.
  array.insert(array.end(), constants.begin(), constants.end());
  const Case cases[] = {
      {"a range", AIBody(1, 2, Area3d(0, 0, 11, 0, 0)), true},
      {"an array constant", array, true},
      {"no formula", AIBody(0, 1, {}), false},
      {"tokens the reader refuses", AIBody(1, 2, {0xFF, 0xFF, 0xFF}), false},
      {"a body shorter than its fields", Bytes{1, 2, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stream = RecordStream({{kChart, {}}, {kBegin, {}}, {kAI, c.body}, {kEnd, {}}});
    TChartDef chart;
    LoadChart(chart, stream);
    // Even a formula that could not be read into tokens is written back byte for byte, so a failed
    // parse loses nothing.
    EXPECT_EQ(SavedChart(chart), stream);
    ASSERT_EQ(chart.GetChartCache()->AIRecords.Count(), 1);
    EXPECT_EQ(chart.GetChartCache()->AIRecords.GetItem(0)->Tokens() != nullptr, c.tokens);
  }
}

TEST(ChartRecordTree, GelFramesReadTheirPropertyTableAcrossTheRecordsAfterThem) {
  // An OPT record of one property: the fill colour 0x123456.
  const Bytes table{0x13, 0x00, 0x0B, 0xF0, 0x06, 0, 0, 0, 0x81, 0x01, 0x56, 0x34, 0x12, 0x00};
  // The cut falls after the 8-byte header and the property id 0x0181, so the whole 4-byte value
  // lies in the second record. Neither part can be read alone.
  const Bytes head(table.begin(), table.begin() + 10), rest(table.begin() + 10, table.end());
  struct Case {
    const char* name;
    TRecords block;  // inside the CHART record's block; the GELFRAME comes first
    int32_t error;
  };
  const Case cases[] = {
      {"in one record", {{0x1066, table}}, -1},
      {"on in a CONTINUE record", {{0x1066, head}, {0x003C, rest}}, -1},
      {"on in the next GELFRAME", {{0x1066, head}, {0x1066, rest}}, -1},
      {"cut short", {{0x1066, head}}, 20},
      // Only a CONTINUE or GELFRAME record goes on with a table.
      {"cut short before a record of another kind", {{0x1066, head}, {0x1032, Bytes(4, 0)}}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecords records{{kChart, {}}, {kBegin, {}}};
    records.insert(records.end(), c.block.begin(), c.block.end());
    records.push_back({kEnd, {}});
    TChartDef chart;
    // Loading succeeds even for the tables cut short; error 20 comes only when the options are
    // asked for below.
    LoadChart(chart, RecordStream(records));
    const TChartRecordList& block = *chart.Chart()->Children();
    IShapeOptionList options;
    // Index 1 is the GELFRAME, just after the block's BEGIN. On an error options stays unassigned,
    // which is why it is used only when none was expected.
    EXPECT_EQ(XlsErrorOf([&] { options = GetGelFrameShapeOptions(block, 1); }), c.error);
    if (c.error < 0) {
      // The bytes 56 34 12 00 read little-endian give 0x00123456; -1 would come back if the
      // property were absent.
      EXPECT_EQ(options->GetInt64(0x0181, -1), 0x123456);
    }
  }
}

}  // namespace
}  // namespace Vexilo::testing
