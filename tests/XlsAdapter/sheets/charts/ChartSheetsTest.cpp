// Chart sheets whose series link to the cells of another sheet: their formulas follow the cells when
// rows and columns are inserted, deleted and moved and when sheets are inserted, and they take part
// in deleting names. LibreOffice (the reader of .xls charts at hand) converts a save to .xlsx, and
// openpyxl reads the series references there.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Core/base/Utf.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"
#include "XlsAdapter/sheets/charts/ChartTestSupport.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo::testing {
namespace {

// The chart sub-streams (a chart's BOF to its EOF) inside the sheets of a workbook stream.
std::vector<Bytes> ChartSubStreams(const Bytes& stream) {
  std::vector<Bytes> charts;
  int32_t depth = 0;
  size_t start = 0;
  bool inChart = false;
  for (size_t at = 0; at + 4 <= stream.size();) {
    const uint16_t id = GetUInt16At(stream, at);
    const size_t end = at + 4 + GetUInt16At(stream, at + 2);
    if (id == 0x0809 && ++depth == 2 && GetUInt16At(stream, at + 6) == 0x0020) start = at, inChart = true;
    if (id == 0x000A && depth-- == 2 && inChart) {
      charts.emplace_back(stream.begin() + int64_t(start), stream.begin() + int64_t(end));
      inChart = false;
    }
    at = end;
  }
  return charts;
}

// The chart sheet of a chart sub-stream.
std::unique_ptr<TVxlChart> ChartSheetOf(TWorkbook& workbook, const Bytes& subStream) {
  auto chart = std::make_unique<TVxlChart>(workbook.Globals());
  TRecordStreamLoader loader(subStream, false);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> bof = loader.LoadRecord(false);
  chart->LoadFromStream(loader, TakeRecord<TBOFRecord>(bof));
  return chart;
}

// LibreOffice's six charts over the data sheet (sheet 0), each also as a chart sheet after it.
void OpenWithChartSheets(TXlsFile& file) {
  const std::filesystem::path path = ChartFiles()[0];
  file.Open(FromUtf8(path.string()));
  TWorkbook& workbook = file.Workbook();
  for (const Bytes& subStream : ChartSubStreams(WorkbookStreamOf(FileBytes(path)))) {
    const int32_t index = workbook.SheetCount();
    workbook.InsertSheets(-1, 1, index);
    workbook.Globals().BoundSheets.Record(index).SetSheetType(2);
    workbook.Sheets.SetItem(index, ChartSheetOf(workbook, subStream));
  }
}

// The series of the chart sheets as openpyxl reads them from LibreOffice's .xlsx, one entry per
// chart sheet (the charts on the data sheet are left out).
std::vector<std::string> ChartSheetSeries(const std::string& xlsx) {
  std::vector<std::string> charts;
  for (const auto& [place, series] : ChartSeries(xlsx))
    if (place.rfind("Data ", 0) != 0) charts.push_back(series);
  return charts;
}

TEST(ChartSheets, SeriesFollowTheCellsTheyLinkTo) {
  InitializeEngine();
  const std::vector<TSeriesFollowCase> cases = SeriesFollowCases();
  TTempFolder folder;
  std::vector<std::string> saved;
  for (const TSeriesFollowCase& c : cases) {
    TXlsFile file(true);
    OpenWithChartSheets(file);
    c.change(file);
    saved.push_back(folder.File("case" + std::to_string(saved.size()) + ".xls"));
    file.Save(FromUtf8(saved.back()));
  }
  ConvertWithLibreOffice(folder, saved);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::vector<std::string> charts = ChartSheetSeries(folder.File("converted/case" + std::to_string(i) + ".xlsx"));
    ASSERT_EQ(charts.size(), 6u) << ::testing::PrintToString(charts);
    EXPECT_EQ(charts[0], cases[i].bar);
    EXPECT_EQ(charts[3], cases[i].pie);
  }
}

// A chart sheet whose one series takes its title from the defined name of the 1-based index, named
// through the EXTERNSHEET entry given (a chart's formulas name names as PtgNameX).
Bytes ChartWithNamedTitle(uint16_t externSheet, uint8_t nameIndex) {
  Bytes bof = TBOFRecord::CreateForSheet(0)->Data;
  PutUInt16At(bof, 2, 0x0020);
  const Bytes nameX{0x39, uint8_t(externSheet), uint8_t(externSheet >> 8), nameIndex, 0, 0, 0};
  return RecordStream({{0x0809, bof}, {0x1002, Bytes(16, 0)}, {0x1033, {}}, {0x1003, Bytes(12, 0)}, {0x1033, {}},
                       {0x1051, AIBody(0, 2, nameX)}, {0x1034, {}}, {0x1034, {}}, {0x000A, {}}});
}

// Deleting a name leaves the names a chart's series use in their places, and renumbers the chart's
// references to the names after a name that goes.
TEST(ChartSheets, DeletedNamesLeaveTheNamesOfTheSeriesInPlace) {
  InitializeEngine();
  ExpectDeletedNamesKeepTheNamesOfCharts([](TXlsFile& file) -> TSheet& {
    file.NewFile(1, 0);
    file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"First", 0, 0, u"=Sheet1!$A$1"));
    file.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Second", 0, 0, u"=Sheet1!$B$1"));
    TWorkbook& workbook = file.Workbook();
    workbook.InsertSheets(-1, 1, 1);
    workbook.Globals().BoundSheets.Record(1).SetSheetType(2);
    const int32_t sheet1 = workbook.Globals().References.GetLocalRef(workbook.Globals().SheetCount(), 0);
    workbook.Sheets.SetItem(1, ChartSheetOf(workbook, ChartWithNamedTitle(uint16_t(sheet1), 2)));
    return *workbook.Sheets[1];
  });
}

// A chart whose text uses a font and whose axis and series use a number format of the workbook.
Bytes ChartWithFontAndFormat(uint16_t font, uint16_t format) {
  Bytes bof = TBOFRecord::CreateForSheet(0)->Data;
  PutUInt16At(bof, 2, 0x0020);
  Bytes runs(10, 0);
  PutUInt16At(runs, 0, 2);  // two runs: from character 0 in the font, from 3 in font 0
  PutUInt16At(runs, 4, font);
  PutUInt16At(runs, 6, 3);
  Bytes link = AIBody(1, 0, {});
  link[2] = 1;  // the link's own number format
  PutUInt16At(link, 4, format);
  return RecordStream({{0x0809, bof}, {0x1002, Bytes(16, 0)}, {0x1033, {}}, {0x1003, Bytes(12, 0)}, {0x1033, {}},
                       {0x1051, link}, {0x1034, {}}, {0x1025, Bytes(32, 0)}, {0x1033, {}},
                       {0x1026, {uint8_t(font), uint8_t(font >> 8)}}, {0x1050, runs}, {0x1034, {}},
                       {0x104E, {uint8_t(format), uint8_t(format >> 8)}}, {0x1034, {}}, {0x000A, {}}});
}

// The (id, body) records of a sheet's chart as written.
std::vector<std::pair<int32_t, Bytes>> ChartRecordsOf(const TSheet& sheet) {
  MemOle2 out;
  sheet.SaveToStream(out, nullptr);
  return SplitRecords(out.GetBytes());
}

// A chart sheet copied into another workbook takes the fonts and number formats it names along:
// its FONTX, ALRUNS, IFMT and AI records name them by the other workbook's indexes.
TEST(ChartSheets, CopiesIntoAnotherWorkbookTakeTheirFontsAndFormats) {
  InitializeEngine();
  TXlsFile source(true), dest(true);
  source.NewFile(1, 0);
  dest.NewFile(1, 0);
  TWorkbookGlobals& globals = source.Workbook().Globals();
  TVxlFont courier = globals.Fonts.GetFont(0);
  courier.Name = u"Courier New";
  courier.Size20 = 280;
  const int32_t font = globals.Fonts.AddFont(courier);
  const int32_t format = globals.Formats.AddFormat(u"0.000%");
  source.Workbook().InsertSheets(-1, 1, 1);
  source.Workbook().Globals().BoundSheets.Record(1).SetSheetType(2);
  source.Workbook().Sheets.SetItem(1, ChartSheetOf(source.Workbook(), ChartWithFontAndFormat(uint16_t(font), uint16_t(format))));
  dest.Workbook().InsertSheets(1, 1, 1, &source.Workbook());

  int32_t destFont = -1, runFont = -1, secondRunFont = -1, axisFormat = -1, linkFormat = -1;
  for (const auto& [id, body] : ChartRecordsOf(*dest.Workbook().Sheets[1])) {
    if (id == 0x1026) destFont = GetUInt16At(body, 0);
    if (id == 0x1050) runFont = GetUInt16At(body, 4), secondRunFont = GetUInt16At(body, 8);
    if (id == 0x104E) axisFormat = GetUInt16At(body, 0);
    if (id == 0x1051) linkFormat = GetUInt16At(body, 4);
  }
  EXPECT_EQ(runFont, destFont);
  EXPECT_EQ(secondRunFont, 0);
  EXPECT_EQ(linkFormat, axisFormat);
  TTempFolder folder;
  const std::string saved = folder.File("copied.xls");
  dest.Save(FromUtf8(saved));
  // What the indexes name in the saved workbook, as xlrd reads it.
  EXPECT_EQ(RunPython(saved, "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                             "print(b.font_list[" + std::to_string(destFont) + "].name, b.font_list[" +
                             std::to_string(destFont) + "].height, b.format_map[" + std::to_string(axisFormat) +
                             "].format_str)"),
            "Courier New 280 0.000%\n");
}

}  // namespace
}  // namespace Vexilo::testing
