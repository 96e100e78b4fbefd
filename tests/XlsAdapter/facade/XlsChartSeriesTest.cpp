// The series of charts through the workbook object: read with their formulas and values, replaced and
// added; and the charts a save in the other file format leaves out, reported. LibreOffice's charts of
// openpyxl charts are checked against the references openpyxl wrote into the source package; edits
// are saved, converted to .xlsx by LibreOffice and read by openpyxl.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/numberformat/NumberFormat.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsChart.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"

namespace Vexilo::testing {
namespace {

const std::string kChartsFolder = std::string(VEXILO_TEST_DATA_DIR) + "/charts";

// A reference as both sides can be compared: no "=", no quotes, no "$".
std::string Plain(std::string text) {
  std::erase_if(text, [](char c) { return c == '=' || c == '\'' || c == '$'; });
  return text;
}

std::string Texts(const std::vector<TCellValue>& values) {
  std::string text;
  for (const TCellValue& value : values)
    text += (text.empty() ? "" : " ") + ToUtf8(TVxlNumberFormat::FormatValueToString(value, u"General"));
  return text;
}

// "title|categories|values" per series as openpyxl reads a package, one line each.
std::vector<std::string> SeriesRefs(const std::string& xlsx) {
  const std::string output = RunCommand("/usr/bin/python3 " + kChartsFolder + "/series_refs.py '" + xlsx + "' 2>&1");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
    // The script's lines are "sheet|chart|title|categories|values".
    const std::string line = output.substr(at, end - at);
    const size_t sheetEnd = line.find('|');
    const size_t chartEnd = sheetEnd == std::string::npos ? sheetEnd : line.find('|', sheetEnd + 1);
    lines.push_back(chartEnd == std::string::npos ? line : line.substr(chartEnd + 1));
  }
  if (output.rfind("ERROR", 0) == 0) lines.push_back(output);
  return lines;
}

std::string SeriesLine(const TChartSeries& series) {
  return ToUtf8(series.GetTitleFormula()) + "|" + ToUtf8(series.GetCategoriesFormula()) + "|" +
         ToUtf8(series.GetValuesFormula());
}

TEST(XlsChartSeries, SeriesOfLibreOfficeChartsAreThoseOfTheirSource) {
  InitializeEngine();
  TTempFolder folder;
  // The package the .xls was made from, made again the same way.
  const std::string source = folder.File("source.xlsx");
  RunCommand("cd " + kChartsFolder + " && /usr/bin/python3 -c \"import make_charts; make_charts.build('" + source +
             "', False)\"");
  const std::vector<std::string> expected = SeriesRefs(source);
  ASSERT_EQ(expected.size(), 11u) << ::testing::PrintToString(expected);

  TXlsFile file(true);
  file.Open(FromUtf8(kChartsFolder + "/charts_embedded.xls"));
  const std::map<std::string, std::string> cells{{"Data!B1", "North"}, {"Data!C1", "South"},
                                                 {"Data!A2:A6", "M1 M2 M3 M4 M5"}, {"Data!B2:B6", "3 7 4 8 6"},
                                                 {"Data!C2:C6", "5 2 6 1 4"}};
  size_t line = 0;
  for (int32_t chart = 1; chart <= 6; ++chart) {
    const IExcelChart xlsChart = file.GetChart(chart);
    std::vector<std::string> ours, theirs;
    for (int32_t s = 1; s <= xlsChart->GetSeriesCount(); ++s, ++line) {
      SCOPED_TRACE("chart " + std::to_string(chart) + " series " + std::to_string(s));
      ASSERT_LT(line, expected.size());
      const IChartSeries series = xlsChart->GetSeries(s, true, false, true);
      const std::string title = ToUtf8(series->GetTitleFormula());
      // openpyxl wrote the scatter chart's titles as texts, which LibreOffice links to #N/A.
      const bool titleLinked = title.find('!') != std::string::npos;
      ours.push_back(Plain(titleLinked ? SeriesLine(*series) : SeriesLine(*series).substr(title.size())));
      theirs.push_back(Plain(expected[line]));
      // The values are those of the cells.
      const std::string values = Plain(ToUtf8(series->GetValuesFormula()));
      EXPECT_EQ(Texts(series->GetValues()), cells.at(values));
      EXPECT_EQ(Texts(series->GetCategories()), cells.at(Plain(ToUtf8(series->GetCategoriesFormula()))));
      if (titleLinked) { EXPECT_EQ(Texts({series->GetTitleValue()}), cells.at(Plain(title))); }
      EXPECT_EQ(series->GetValueFormats().size(), 5u);
      EXPECT_EQ(series->GetSeriesIndex(), s - 1);
    }
    // LibreOffice writes the series of an area chart last first.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(ours, theirs) << "chart " << chart;
  }
  EXPECT_EQ(line, expected.size());
  // Without asking, neither formulas nor values.
  const IChartSeries bare = file.GetChart(1)->GetSeries(1, false, true, false);
  EXPECT_TRUE(bare->GetValuesFormula().empty());
  EXPECT_TRUE(bare->GetValues().empty());
  EXPECT_NE(bare->GetOptions(), nullptr);

  const IExcelChart bar = file.GetChart(1);
  EXPECT_EQ(EngineErrorOf([&] { bar->GetSeries(0, true, true, true); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { bar->GetSeries(3, true, true, true); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { bar->SetSeries(3, *NewChartSeries()); }), "Vxl 5");
}

TEST(XlsChartSeries, SeriesSetAndAddedReachTheFile) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.Open(FromUtf8(kChartsFolder + "/charts_embedded.xls"));
  // The bar chart's first series shows the second column; the line chart gets a third series.
  const IChartSeries swapped = NewChartSeries();
  swapped->SetTitleFormula(u"=Data!$C$1");
  swapped->SetValuesFormula(u"=Data!$C$2:$C$6");
  swapped->SetCategoriesFormula(u"=Data!$A$2:$A$6");
  file.GetChart(1)->SetSeries(1, *swapped);
  const IChartSeries added = NewChartSeries();
  added->SetTitleFormula(u"=Data!$B$1");
  added->SetValuesFormula(u"=Data!$B$3:$B$6");
  added->SetCategoriesFormula(u"=Data!$A$3:$A$6");
  added->SetSeriesIndex(2);
  added->SetSeriesNumber(2);
  EXPECT_EQ(file.GetChart(2)->AddSeries(*added), 2);
  const IChartSeries read = file.GetChart(2)->GetSeries(3, true, false, true);
  EXPECT_EQ(Texts(read->GetValues()), "7 4 8 6");
  EXPECT_EQ(Texts(read->GetCategories()), "M2 M3 M4 M5");

  const std::string saved = folder.File("series.xls");
  file.Save(FromUtf8(saved));
  RunCommand("soffice -env:UserInstallation=file://" + folder.File("profile") +
             " --headless --convert-to xlsx --outdir " + folder.File("converted") + " " + saved + " >/dev/null 2>&1");
  std::vector<std::string> lines = SeriesRefs(folder.File("converted/series.xlsx"));
  for (std::string& l : lines) l = Plain(l);
  ASSERT_GE(lines.size(), 5u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Data!C1|Data!A2:A6|Data!C2:C6");
  EXPECT_EQ(lines[1], "Data!C1|Data!A2:A6|Data!C2:C6");
  EXPECT_EQ(lines[2], "Data!B1|Data!A2:A6|Data!B2:B6");
  EXPECT_EQ(lines[3], "Data!C1|Data!A2:A6|Data!C2:C6");
  // LibreOffice gives every series of a chart the categories of its first.
  EXPECT_EQ(lines[4], "Data!B1|Data!A2:A6|Data!B3:B6");
  // The save holds the series as they were given.
  TXlsFile again(true);
  again.Open(FromUtf8(saved));
  EXPECT_EQ(SeriesLine(*again.GetChart(2)->GetSeries(3, true, false, false)),
            "=Data!$B$1|=Data!$A$3:$A$6|=Data!$B$3:$B$6");
  EXPECT_EQ(SeriesLine(*again.GetChart(1)->GetSeries(1, true, false, false)),
            "=Data!$C$1|=Data!$A$2:$A$6|=Data!$C$2:$C$6");
}

// The reports of the charts a save leaves out: "sheet count" each.
std::vector<std::string> ChartsLeftOutBySave(TXlsFile& file, const std::string& path) {
  // One report per chart: the charts of a sheet are counted together, in the order of their sheets.
  std::vector<std::pair<std::string, int32_t>> counted;
  ReportsDuring([&] { file.Save(FromUtf8(path)); }, [&](const TVexiloErrorInfo& info) {
    const auto* left = dynamic_cast<const TChartsLeftOut*>(&info);
    const std::string key = left ? ToUtf8(left->SheetName) : "other";
    if (left && !counted.empty() && counted.back().first == key) counted.back().second += left->Count;
    else counted.emplace_back(key, left ? left->Count : 0);
    return key;
  });
  std::vector<std::string> reports;
  for (const auto& [key, count] : counted) reports.push_back(key == "other" ? key : key + " " + std::to_string(count));
  return reports;
}

TEST(XlsChartSeries, ChartsTheOtherFormatCannotHoldAreLeftOutAndReported) {
  InitializeEngine();
  TTempFolder folder;
  struct Case {
    std::string from, to;
    std::vector<std::string> reports;
    std::string check;  // a script whose output shows the save opens with its cells
    std::string shown;
  };
  const std::string xlsxwriter = RealFixture("xlsxwriter/");
  const Case cases[] = {
      // The chart records of a binary file: six chart objects on the data sheet.
      {kChartsFolder + "/charts_embedded.xls", "embedded.xlsx", {"Data 6"},
       "import openpyxl; ws = openpyxl.load_workbook(sys.argv[1])['Data']; print(ws['B2'].value, len(ws._charts))",
       "3 0\n"},
      // A package's chart parts: a chart in a drawing, and a chart sheet.
      {xlsxwriter + "chart_bar01.xlsx", "bar.xls", {"Sheet1 1"},
       "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_value(0, 0))", "1.0\n"},
      {xlsxwriter + "chartsheet01.xlsx", "chartsheet.xls", {"Chart1 1"},
       "print(xlrd.open_workbook(sys.argv[1]).sheet_by_name('Sheet1').cell_value(0, 0))", "1.0\n"},
      // The same format keeps them.
      {kChartsFolder + "/charts_embedded.xls", "same.xls", {}, "print(xlrd.open_workbook(sys.argv[1]).nsheets)",
       "1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    TXlsFile file(true);
    file.Open(FromUtf8(c.from));
    const std::string saved = folder.File(c.to);
    EXPECT_EQ(ChartsLeftOutBySave(file, saved), c.reports);
    EXPECT_EQ(RunPython(saved, c.check), c.shown);
  }
}

// The file at the path with the first chart's first SERIES block (the record to the END of its
// block) repeated: `copies` plain copies, then `trendLines` copies marked as a trend line of a
// series (a SERPARENT in the block).
void WriteWithMoreSeries(const std::string& source, const std::string& target, int32_t copies, int32_t trendLines) {
  const Bytes file = ReadFileBytes(source);
  TRecordList records = SplitRecords(WorkbookStreamOf(file));
  const auto first = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.first == 0x1003; });
  ASSERT_NE(first, records.end());
  auto end = first + 1;
  for (int32_t depth = 0; end != records.end(); ++end) {
    if (end->first == 0x1033) ++depth;
    if (end->first == 0x1034 && --depth == 0) break;
  }
  ASSERT_NE(end, records.end());
  const TRecordList block(first, end + 1);
  TRecordList trendLine = block;
  trendLine.insert(trendLine.begin() + 2, {0x104A, Words({1})});
  TRecordList added;
  for (int32_t i = 0; i < copies; ++i) added.insert(added.end(), block.begin(), block.end());
  for (int32_t i = 0; i < trendLines; ++i) added.insert(added.end(), trendLine.begin(), trendLine.end());
  records.insert(end + 1, added.begin(), added.end());
  Bytes written;
  for (const auto& [id, body] : records) {
    if (id == 0 && body.empty()) break;  // the padding after the last EOF
    AppendRecord(written, uint16_t(id), body);
  }
  WriteWithWorkbookStream(file, written, target);
}

// The workbook whose first chart's series the tests below repeat, and that chart's series count.
const std::string kSeriesSource = kChartsFolder + "/charts_embedded.xls";
int32_t SeriesOfFirstChart(const std::string& path) {
  InitializeEngine();
  TXlsFile file(true);
  file.Open(FromUtf8(path));
  return file.GetChart(1)->GetSeriesCount();
}

// A chart holds 255 data series; its trend lines and error bars are series records of their own that
// do not count among them. A chart sub-stream of more data series is refused as an invalid chart as
// soon as the series too many is read (a hundred thousand no slower than 256); a chart of 255 opens,
// saves, and xlrd reads the save.
TEST(XlsChartSeries, MoreSeriesThanAChartHoldsIsAnInvalidChart) {
  TTempFolder folder;
  const std::string source = kSeriesSource;
  const int32_t present = SeriesOfFirstChart(source);
  ASSERT_GT(present, 0);
  const struct {
    int32_t Series, TrendLines;
    std::string Outcome;
  } cases[] = {
      {255, 0, "none"}, {256, 0, "Xls 66"}, {255, 20, "none"}, {100000, 0, "Xls 66"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.File("series.xls");
    WriteWithMoreSeries(source, path, c.Series - present, c.TrendLines);
    TXlsFile file(true);
    EXPECT_EQ(EngineErrorOf([&] { file.Open(FromUtf8(path)); }), c.Outcome) << c.Series;
    if (c.Outcome != "none" || c.TrendLines > 0) continue;
    EXPECT_EQ(file.GetChart(1)->GetSeriesCount(), 255);
    const std::string saved = folder.File("saved.xls");
    file.Save(FromUtf8(saved));
    TXlsFile again(true);
    again.Open(FromUtf8(saved));
    EXPECT_EQ(again.GetChart(1)->GetSeriesCount(), 255);
    EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).nsheets)\" '" +
                         saved + "' 2>&1"),
              std::to_string(again.GetSheetCount()) + "\n");
  }
}

// A series added to a chart that holds 255 data series already is refused where it is added, with
// the error a reader gives such a chart (trend lines do not count); the chart saved with the series
// it took opens again, and xlrd reads the save.
TEST(XlsChartSeries, AddingASeriesPastWhatAChartHoldsIsRefused) {
  TTempFolder folder;
  const std::string source = kSeriesSource;
  const int32_t present = SeriesOfFirstChart(source);
  const struct {
    int32_t Series, TrendLines;
    std::vector<std::string> Outcomes;  // of two series added one after the other
  } cases[] = {
      {254, 0, {"none", "Xls 66"}}, {254, 20, {"none", "Xls 66"}}, {255, 0, {"Xls 66", "Xls 66"}}, {200, 0, {"none", "none"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Series) + " " + std::to_string(c.TrendLines));
    const std::string path = folder.File("series.xls"), saved = folder.File("saved.xls");
    WriteWithMoreSeries(source, path, c.Series - present, c.TrendLines);
    TXlsFile file(true);
    file.Open(FromUtf8(path));
    const IChartSeries added = file.GetChart(1)->GetSeries(1, true, false, false);
    int32_t taken = 0;
    for (const std::string& outcome : c.Outcomes) {
      EXPECT_EQ(EngineErrorOf([&] { file.GetChart(1)->AddSeries(*added); }), outcome);
      taken += outcome == "none";
    }
    const int32_t expected = c.Series + c.TrendLines + taken;
    EXPECT_EQ(file.GetChart(1)->GetSeriesCount(), expected);
    file.Save(FromUtf8(saved));
    TXlsFile again(true);
    EXPECT_EQ(EngineErrorOf([&] { again.Open(FromUtf8(saved)); }), "none");
    EXPECT_EQ(again.GetChart(1)->GetSeriesCount(), expected);
    EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys, xlrd; print(xlrd.open_workbook(sys.argv[1]).nsheets)\" '" +
                         saved + "' 2>&1"),
              std::to_string(again.GetSheetCount()) + "\n");
  }
}

}  // namespace
}  // namespace Vexilo::testing
