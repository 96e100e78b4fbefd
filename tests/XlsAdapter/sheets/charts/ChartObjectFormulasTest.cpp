// The charts of chart objects on a sheet keep their series right as the cells change: rows and
// columns inserted, deleted and moved on the sheet they link to (their own or another), sheets
// inserted and copied (a copied sheet's charts that link to it link to the copy), names deleted.
// LibreOffice (the reader of .xls charts at hand) converts a save to .xlsx, and openpyxl reads the
// series references there.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Core/base/Utf.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"
#include "XlsAdapter/sheets/charts/ChartTestSupport.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo::testing {
namespace {

// LibreOffice's six charts as chart objects on its data sheet (bar, line, area, pie, scatter, radar).
void OpenWithChartObjects(TXlsFile& file) { file.Open(FromUtf8(ChartFiles()[0].string())); }

// The chart of the 0-based chart object on the 0-based sheet.
TChartDef& ChartObject(TXlsFile& file, int32_t sheet, int32_t chart) {
  return *file.Workbook().Sheets[sheet]->ChartObjects().at(size_t(chart))->ChartDef;
}

// The block of the chart's first series, and the index there of its link of the kind (0 title, 1 values).
TChartRecordList& FirstSeries(TChartDef& chart) { return *chart.GetChartCache()->SeriesRecords.GetItem(0)->Children(); }
int32_t LinkIndex(const TChartRecordList& series, int32_t link) {
  for (int32_t i = 0; i < series.Count(); ++i)
    if (auto* ai = dynamic_cast<TChartAIRecord*>(series[i]); ai && ai->LinkId() == link) return i;
  throw std::runtime_error("no link");
}

// The sheet's copy after it, named Copy.
void CopyDataSheet(TXlsFile& file) {
  file.Workbook().InsertSheets(0, 1, 1);
  file.SetActiveSheet(2);
  file.SetActiveSheetName(u"Copy");
}

// Saves each workbook, converts the saves with LibreOffice and gives the series of every chart of each.
std::vector<std::vector<std::pair<std::string, std::string>>> SavedChartSeries(std::vector<std::unique_ptr<TXlsFile>>& files) {
  TTempFolder folder;
  std::vector<std::string> saved;
  for (const auto& file : files) {
    saved.push_back(folder.File("case" + std::to_string(saved.size()) + ".xls"));
    file->Save(FromUtf8(saved.back()));
  }
  ConvertWithLibreOffice(folder, saved);
  std::vector<std::vector<std::pair<std::string, std::string>>> series;
  for (size_t i = 0; i < saved.size(); ++i)
    series.push_back(ChartSeries(folder.File("converted/case" + std::to_string(i) + ".xlsx")));
  return series;
}

TEST(ChartObjectFormulas, SeriesFollowTheCellsTheyLinkTo) {
  InitializeEngine();
  const auto allRows = [](int32_t first, int32_t last) { return TXlsCellRange::Create(first, 0, last, TCellList::MaxCol); };
  std::vector<TSeriesFollowCase> cases = SeriesFollowCases();
  const std::string asRead = cases[0].bar;
  cases.push_back(
      // The pie's values link to another sheet, whose rows move: the pie follows them, the bar stays.
      {"rows inserted on the sheet of another link",
       [&](TXlsFile& f) {
         CopyDataSheet(f);
         TChartDef& pie = ChartObject(f, 0, 3);
         TChartRecordList& series = FirstSeries(pie);
         static_cast<TChartAIRecord*>(series[LinkIndex(series, 1)])->SetDefinition(&f, u"=Copy!$B$2:$B$6", pie.GetChartCache());
         f.Workbook().InsertAndCopyRange(1, allRows(0, 1), 2, 2, 0, 1, 0, 0);
       },
       asRead, "Data!B1 Data!$A$2:$A$6 Copy!$B$4:$B$8"});
  cases.push_back(
      // The pie's title links to a name of the workbook (LibreOffice writes it as a name of its own
      // workbook, "[0]").
      {"a title set to a name",
       [&](TXlsFile& f) {
         f.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Heading", 0, 0, u"=Data!$C$1"));
         TChartDef& pie = ChartObject(f, 0, 3);
         TChartRecordList& series = FirstSeries(pie);
         static_cast<TChartAIRecord*>(series[LinkIndex(series, 0)])->SetDefinition(&f, u"=Heading", pie.GetChartCache());
       },
       asRead, "[0]!Heading Data!$A$2:$A$6 Data!$B$2:$B$6"});
  std::vector<std::unique_ptr<TXlsFile>> files;
  for (const TSeriesFollowCase& c : cases) {
    files.push_back(std::make_unique<TXlsFile>(true));
    OpenWithChartObjects(*files.back());
    c.change(*files.back());
  }
  const auto series = SavedChartSeries(files);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const auto& charts = series[i];
    ASSERT_GE(charts.size(), 6u) << ::testing::PrintToString(charts);
    EXPECT_EQ(charts[0], std::make_pair(std::string("Data 0"), cases[i].bar));
    EXPECT_EQ(charts[3], std::make_pair(std::string("Data 3"), cases[i].pie));
  }
}

// A copied sheet's charts that link to the sheet link to the copy, in this workbook or another; the
// sheet's own charts keep their links.
TEST(ChartObjectFormulas, ACopiedSheetsChartsLinkToTheCopy) {
  InitializeEngine();
  std::vector<std::unique_ptr<TXlsFile>> files;
  files.push_back(std::make_unique<TXlsFile>(true));
  OpenWithChartObjects(*files.back());
  CopyDataSheet(*files.back());
  TXlsFile source(true);
  OpenWithChartObjects(source);
  files.push_back(std::make_unique<TXlsFile>(true));
  files.back()->NewFile(1, 0);
  files.back()->Workbook().InsertSheets(0, 1, 1, &source.Workbook());
  files.back()->SetActiveSheet(2);
  files.back()->SetActiveSheetName(u"Copy");
  const std::string copied = "Copy!B1 Copy!$A$2:$A$6 Copy!$B$2:$B$6 / Copy!C1 Copy!$A$2:$A$6 Copy!$C$2:$C$6";
  const auto series = SavedChartSeries(files);
  // The copy in the same workbook: six charts of the data sheet, then six of the copy.
  ASSERT_EQ(series[0].size(), 12u) << ::testing::PrintToString(series[0]);
  EXPECT_EQ(series[0][0].second, "Data!B1 Data!$A$2:$A$6 Data!$B$2:$B$6 / Data!C1 Data!$A$2:$A$6 Data!$C$2:$C$6");
  EXPECT_EQ(series[0][6], std::make_pair(std::string("Copy 0"), copied));
  EXPECT_EQ(series[0][9], std::make_pair(std::string("Copy 3"), std::string("Copy!B1 Copy!$A$2:$A$6 Copy!$B$2:$B$6")));
  // The copy into another workbook: its six charts.
  ASSERT_EQ(series[1].size(), 6u) << ::testing::PrintToString(series[1]);
  EXPECT_EQ(series[1][0], std::make_pair(std::string("Copy 0"), copied));
}

// The name of the 1-based index, named through the EXTERNSHEET entry given, as a link's formula.
std::unique_ptr<TChartBaseRecord> NameLink(uint16_t externSheet, uint8_t nameIndex) {
  return NewChartRecord(0x1051, AIBody(0, 2, {0x39, uint8_t(externSheet), uint8_t(externSheet >> 8), nameIndex, 0, 0, 0}), {});
}

// Deleting a name leaves the names the series of chart objects use in their places, and renumbers
// their references to the names after a name that goes; the names no chart uses go.
TEST(ChartObjectFormulas, DeletedNamesLeaveTheNamesOfTheSeriesInPlace) {
  InitializeEngine();
  ExpectDeletedNamesKeepTheNamesOfCharts([](TXlsFile& file) -> TSheet& {
    OpenWithChartObjects(file);
    file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"First", 0, 0, u"=Data!$A$1"));
    file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Second", 0, 0, u"=Data!$B$1"));
    TWorkbookGlobals& globals = file.Workbook().Globals();
    const int32_t data = globals.References.GetLocalRef(globals.SheetCount(), 0);
    // The bar chart's first title links to the name Second.
    TChartRecordList& series = FirstSeries(ChartObject(file, 0, 0));
    const int32_t at = LinkIndex(series, 0);
    series.Delete(at);
    series.Insert(at, NameLink(uint16_t(data), 2));
    return *file.Workbook().Sheets[0];
  });
}

}  // namespace
}  // namespace Vexilo::testing
