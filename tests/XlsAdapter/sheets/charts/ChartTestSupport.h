#pragma once
// Chart sub-streams for the chart tests: record streams built from (id, body) pairs, loaded into a
// chart definition and written back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"
#include "XlsAdapter/ole2/Ole2File.h"

#include "Core/base/Utf.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/sheets/charts/ChartDef.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

namespace Vexilo::testing {

using TRecords = std::vector<std::pair<uint16_t, Bytes>>;

// The ids of the records that open a chart and a series and open and close a level of the tree.
inline constexpr uint16_t kChart = 0x1002, kSeries = 0x1003, kBegin = 0x1033, kEnd = 0x1034;

inline Bytes RecordStream(const TRecords& records) {
  Bytes stream;
  for (const auto& [id, body] : records) AppendRecord(stream, id, body);
  return stream;
}

// The chart of a record stream that starts with its CHART record.
inline void LoadChart(TChartDef& chart, const Bytes& stream, const TChartLoadContext& context = {}) {
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  chart.LoadFromStream(loader, loader.LoadRecord(false), context);
}

inline Bytes SavedChart(const TChartDef& chart) {
  MemOle2 stream;
  chart.SaveToStream(stream, nullptr);
  return stream.GetBytes();
}

// A 3-D area token (ptgArea3d) over rows and columns of an EXTERNSHEET entry, as an AI formula holds it.
inline Bytes Area3d(uint16_t externSheet, uint16_t row1, uint16_t row2, uint16_t col1, uint16_t col2) {
  Bytes token{0x3B};
  for (uint16_t w : {externSheet, row1, row2, col1, col2}) token.insert(token.end(), {uint8_t(w), uint8_t(w >> 8)});
  return token;
}

// An AI record body: link id, reference type, options, number format, cce and the tokens.
inline Bytes AIBody(uint8_t link, uint8_t type, const Bytes& tokens) {
  Bytes body{link, type, 0, 0, 0, 0, uint8_t(tokens.size()), uint8_t(tokens.size() >> 8)};
  body.insert(body.end(), tokens.begin(), tokens.end());
  return body;
}

// The chart test files: made by LibreOffice from openpyxl charts (tests/data/charts, with their
// script), and a real workbook with an embedded chart.
inline std::vector<std::filesystem::path> ChartFiles() {
  return {std::filesystem::path(VEXILO_TEST_DATA_DIR) / "charts/charts_embedded.xls",
          std::filesystem::path(VEXILO_TEST_DATA_DIR) / "charts/charts_sheets.xls",
          std::filesystem::path(VEXILO_FIXTURES_DIR) / "real/xlrd/Formate.xls"};
}

// Every chart of a workbook stream: the records from a CHART record to the END that closes its
// block, as read.
inline std::vector<Bytes> ChartBlocks(const Bytes& stream) {
  std::vector<Bytes> charts;
  size_t start = 0;
  int32_t depth = -1;  // -1 outside a chart
  for (size_t at = 0; at + 4 <= stream.size();) {
    const uint16_t id = uint16_t(stream[at] | stream[at + 1] << 8);
    const size_t end = at + 4 + size_t(stream[at + 2] | stream[at + 3] << 8);
    if (id == 0x1002 && depth < 0) start = at, depth = 0;
    else if (id == 0x1033 && depth >= 0) ++depth;
    else if (id == 0x1034 && depth >= 0 && --depth == 0) {
      charts.emplace_back(stream.begin() + int64_t(start), stream.begin() + int64_t(end));
      depth = -1;
    }
    at = end;
  }
  return charts;
}

// The files converted to .xlsx by LibreOffice in one run (a profile of the folder's own), into the
// folder's "converted".
inline void ConvertWithLibreOffice(const TTempFolder& folder, const std::vector<std::string>& files) {
  std::string command = "soffice -env:UserInstallation=file://" + folder.File("profile") +
                        " --headless --convert-to xlsx --outdir " + folder.File("converted");
  for (const std::string& file : files) command += " " + file;
  RunCommand(command + " >/dev/null 2>&1");
}

// The series of the charts of an .xlsx as openpyxl reads them, one entry per chart in workbook
// order: "sheet n" (the chart's 0-based place on its sheet) and its series as "title categories
// values", joined by " / ". What went wrong in the reader comes as one last entry.
inline std::vector<std::pair<std::string, std::string>> ChartSeries(const std::string& xlsx) {
  const std::string output =
      RunCommand("/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/charts/series_refs.py '" + xlsx + "' 2>&1");
  std::vector<std::pair<std::string, std::string>> charts;
  size_t at = 0;
  for (size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = output.substr(at, end - at);
    const size_t bar = line.find('|'), second = bar == std::string::npos ? bar : line.find('|', bar + 1);
    if (second == std::string::npos) continue;
    const std::string place = line.substr(0, bar) + " " + line.substr(bar + 1, second - bar - 1);
    std::string series = line.substr(second + 1);
    std::replace(series.begin(), series.end(), '|', ' ');
    if (charts.empty() || charts.back().first != place) charts.emplace_back(place, series);
    else charts.back().second += " / " + series;
  }
  if (output.rfind("ERROR", 0) == 0 || output.find("Traceback") != std::string::npos) charts.emplace_back("", output);
  return charts;
}

// Changes to LibreOffice's data sheet (months in A2:A6, series in B and C with their names in row
// 1) and the series its bar chart and pie chart then have, as openpyxl reads them from LibreOffice's
// .xlsx of the save: rows and columns inserted and deleted before, inside and after the data, the
// data moved, a sheet inserted before it.
struct TSeriesFollowCase {
  const char* name;
  std::function<void(TXlsFile&)> change;
  std::string bar;  // the bar chart's two series
  std::string pie;  // the pie chart's one series
};

inline std::vector<TSeriesFollowCase> SeriesFollowCases() {
  const auto allRows = [](int32_t first, int32_t last) { return TXlsCellRange::Create(first, 0, last, TCellList::MaxCol); };
  const auto allCols = [](int32_t first, int32_t last) { return TXlsCellRange::Create(0, first, TCellList::MaxRow, last); };
  const std::string asRead = "Data!B1 Data!$A$2:$A$6 Data!$B$2:$B$6 / Data!C1 Data!$A$2:$A$6 Data!$C$2:$C$6";
  return {
      {"as read", [](TXlsFile&) {}, asRead, "Data!B1 Data!$A$2:$A$6 Data!$B$2:$B$6"},
      {"rows inserted before", [=](TXlsFile& f) { f.Workbook().InsertAndCopyRange(0, allRows(0, 1), 2, 2, 0, 1, 0, 0); },
       "Data!B3 Data!$A$4:$A$8 Data!$B$4:$B$8 / Data!C3 Data!$A$4:$A$8 Data!$C$4:$C$8",
       "Data!B3 Data!$A$4:$A$8 Data!$B$4:$B$8"},
      {"a row inserted inside", [=](TXlsFile& f) { f.Workbook().InsertAndCopyRange(0, allRows(3, 3), 2, 2, 0, 1, 0, 3); },
       "Data!B1 Data!$A$2:$A$7 Data!$B$2:$B$7 / Data!C1 Data!$A$2:$A$7 Data!$C$2:$C$7",
       "Data!B1 Data!$A$2:$A$7 Data!$B$2:$B$7"},
      {"rows inserted after", [=](TXlsFile& f) { f.Workbook().InsertAndCopyRange(0, allRows(6, 9), 2, 2, 0, 1, 0, 6); }, asRead,
       "Data!B1 Data!$A$2:$A$6 Data!$B$2:$B$6"},
      {"a row deleted inside", [=](TXlsFile& f) { f.Workbook().DeleteRange(0, allRows(2, 2), 2); },
       "Data!B1 Data!$A$2:$A$5 Data!$B$2:$B$5 / Data!C1 Data!$A$2:$A$5 Data!$C$2:$C$5",
       "Data!B1 Data!$A$2:$A$5 Data!$B$2:$B$5"},
      {"rows deleted after", [=](TXlsFile& f) { f.Workbook().DeleteRange(0, allRows(8, 12), 2); }, asRead,
       "Data!B1 Data!$A$2:$A$6 Data!$B$2:$B$6"},
      {"a column inserted before", [=](TXlsFile& f) { f.Workbook().InsertAndCopyRange(0, allCols(0, 0), 3, 2, 1, 0, 0, 0); },
       "Data!C1 Data!$B$2:$B$6 Data!$C$2:$C$6 / Data!D1 Data!$B$2:$B$6 Data!$D$2:$D$6",
       "Data!C1 Data!$B$2:$B$6 Data!$C$2:$C$6"},
      {"a column inserted inside the chart's data", [=](TXlsFile& f) { f.Workbook().InsertAndCopyRange(0, allCols(2, 2), 3, 2, 1, 0, 2, 0); },
       "Data!B1 Data!$A$2:$A$6 Data!$B$2:$B$6 / Data!D1 Data!$A$2:$A$6 Data!$D$2:$D$6",
       "Data!B1 Data!$A$2:$A$6 Data!$B$2:$B$6"},
      // The categories are gone (LibreOffice drops a reference to #REF!).
      {"a column deleted before the values", [=](TXlsFile& f) { f.Workbook().DeleteRange(0, allCols(0, 0), 3); },
       "Data!A1  Data!$A$2:$A$6 / Data!B1  Data!$B$2:$B$6", "Data!A1  Data!$A$2:$A$6"},
      // (Far enough after that no chart object lies wholly in them.)
      {"columns deleted after", [=](TXlsFile& f) { f.Workbook().DeleteRange(0, allCols(30, 40), 3); }, asRead,
       "Data!B1 Data!$A$2:$A$6 Data!$B$2:$B$6"},
      {"the data moved", [=](TXlsFile& f) { f.Workbook().MoveRange(0, TXlsCellRange::Create(0, 0, 5, 2), 4, 9); },
       "Data!F10 Data!$E$11:$E$15 Data!$F$11:$F$15 / Data!G10 Data!$E$11:$E$15 Data!$G$11:$G$15",
       "Data!F10 Data!$E$11:$E$15 Data!$F$11:$F$15"},
      {"a sheet inserted before the data sheet", [=](TXlsFile& f) { f.Workbook().InsertSheets(-1, 1, 0); }, asRead,
       "Data!B1 Data!$A$2:$A$6 Data!$B$2:$B$6"},
  };
}

// The name the first title link with a name (PtgNameX) in the sheet's records refers to, as written.
inline int32_t TitleNameIndex(const TSheet& sheet) {
  MemOle2 out;
  sheet.SaveToStream(out, nullptr);
  for (const auto& [id, body] : SplitRecords(out.GetBytes()))
    if (id == 0x1051 && body.size() >= 12 && (body[8] & 0x1F) == 0x19) return GetUInt16At(body, 11);
  return -1;
}

// Deleting one of the names First and Second, when a chart's title links to Second: First goes and
// the link then names name 1; Second, which the chart uses, stays in its place. prepare makes the
// workbook with both names and the chart, and gives the sheet the chart is written with. xlrd reads
// the names of the save.
inline void ExpectDeletedNamesKeepTheNamesOfCharts(const std::function<TSheet&(TXlsFile&)>& prepare) {
  struct Case {
    int32_t deleted;    // 0-based
    std::string names;  // as xlrd reads them from the save
    int32_t titleName;  // 1-based
  };
  const Case cases[] = {
      {0, "Second", 1},        // unused by the chart: gone, and the chart's reference follows
      {1, "First Second", 2},  // the chart's: kept (without its formula)
  };
  TTempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    TXlsFile file(true);
    TSheet& sheet = prepare(file);
    file.DeleteNamedRange(c.deleted + 1);  // 1-based
    EXPECT_EQ(TitleNameIndex(sheet), c.titleName);
    const std::string saved = folder.File("names" + std::to_string(c.deleted) + ".xls");
    file.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, "print(' '.join(n.name for n in xlrd.open_workbook(sys.argv[1]).name_obj_list))"),
              c.names + "\n");
  }
}

}  // namespace Vexilo::testing
