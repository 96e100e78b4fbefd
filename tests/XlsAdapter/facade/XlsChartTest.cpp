// Charts through the workbook object: the fonts, free texts, frame and empty-cell plotting a chart
// reads once, the options of its chart groups in drawing order, axes and legend, and the edits that
// reach its records. Charts made here record by record, and LibreOffice's charts of openpyxl charts;
// edits are saved, converted to .xlsx by LibreOffice and read by openpyxl.
#include <gtest/gtest.h>

#include <functional>

#include "Core/base/Utf.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlFormat.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsChart.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/sheets/charts/ChartTestSupport.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo::testing {
namespace {

// Chart records: a record with a block is its id and body, then BEGIN, the block, END.
TRecords Block(uint16_t id, Bytes body, const TRecords& children) {
  TRecords records{{id, std::move(body)}, {0x1033, {}}};
  records.insert(records.end(), children.begin(), children.end());
  records.push_back({0x1034, {}});
  return records;
}

TRecords Join(std::initializer_list<TRecords> parts) {
  TRecords records;
  for (const TRecords& part : parts) records.insert(records.end(), part.begin(), part.end());
  return records;
}

Bytes Words(std::initializer_list<uint16_t> words, size_t size) {
  Bytes body(size, 0);
  size_t at = 0;
  for (uint16_t w : words) PutUInt16At(body, (at += 2) - 2, w);
  return body;
}

TRecords LineFormat(uint8_t red) { return {{0x1007, Bytes{red, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}; }
TRecords FontX(uint16_t font) { return {{0x1026, Words({font}, 2)}}; }
TRecords DefaultText(uint16_t which) { return {{0x1024, Words({which}, 2)}}; }
// A TEXT with its link (OBJECTLINK: 1 chart title, 2 value-axis title, 3 category-axis title).
TRecords Text(const TRecords& children) { return Block(0x1025, Bytes(32, 0), children); }
TRecords ObjectLink(uint16_t object) { return {{0x1027, Words({object}, 6)}}; }
TRecords Frame(uint8_t red) { return Block(0x1032, Words({0, 0}, 4), LineFormat(red)); }
// A chart group: CHARTFORMAT with its drawing order, holding the type record.
TRecords ChartFormat(uint16_t zOrder, const TRecords& children) {
  Bytes body(20, 0);
  PutUInt16At(body, 18, zOrder);
  return Block(0x1014, body, children);
}
TRecords AxisParent(uint16_t group, const TRecords& children) { return Block(0x1041, Words({group}, 18), children); }

// A chart sheet section of the workbook holding the CHART block with these records.
std::unique_ptr<TVxlChart> ChartOf(TXlsFile& file, const TRecords& top) {
  auto chart = std::make_unique<TVxlChart>(file.Workbook().Globals());
  LoadChart(*chart->ChartDef, RecordStream(Block(0x1002, Bytes(16, 0), top)));
  return chart;
}

class XlsChart : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeEngine();
    file.NewFile(1, 0);
    TVxlFont font = TVxlFont::InitArial();
    font.Name = u"Carlito";
    font.Size20 = 280;
    carlito = file.Workbook().Globals().Fonts.AddFont(font);
  }

  TXlsFile file{true};
  int32_t carlito = 0;
};

std::string FontText(const TVxlChartFont& font) {
  return ToUtf8(font.Font.Name) + " " + std::to_string(font.Font.Size20) + " x" + std::to_string(font.Scale);
}

TEST_F(XlsChart, DefaultFontsComeFromTheDefaultTextsOrStandIn) {
  const std::string normal = FontText({1.0, file.GetFormat(0).Font});
  struct Case {
    const char* name;
    TRecords top;
    std::string font, label, scaled;
  };
  const std::string carlitoText = "Carlito 280 x1.000000";
  const Case cases[] = {
      {"no default texts", {}, "Arial 200 x1.000000", "Arial 200 x1.000000", normal},
      {"all three", Join({DefaultText(2), Text(FontX(uint16_t(carlito))), DefaultText(0), Text(FontX(0)),
                          DefaultText(3), Text(FontX(uint16_t(carlito)))}),
       carlitoText, normal, carlitoText},
      // The label font follows the default font when it has none of its own.
      {"only the default font", Join({DefaultText(2), Text(FontX(uint16_t(carlito)))}), carlitoText, carlitoText,
       normal},
      // A default text without a font, and one of another kind, set nothing.
      {"no FONTX, another kind", Join({DefaultText(2), Text({}), DefaultText(1), Text(FontX(uint16_t(carlito)))}),
       "Arial 200 x1.000000", "Arial 200 x1.000000", normal},
      // A font index the workbook lacks gives its first font.
      {"unknown font", Join({DefaultText(2), Text(FontX(900))}), FontText({1.0, file.Workbook().Globals().Fonts.GetFont(0)}),
       FontText({1.0, file.Workbook().Globals().Fonts.GetFont(0)}), normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sheet = ChartOf(file, c.top);
    const TXlsChart chart(file, sheet.get());
    EXPECT_EQ(FontText(chart.GetDefaultFont()), c.font);
    EXPECT_EQ(FontText(chart.GetDefaultLabelFont()), c.label);
    EXPECT_EQ(FontText(chart.GetDefaultScaledFont()), c.scaled);
  }
}

TEST_F(XlsChart, FreeTextsFrameAndEmptyCellsAreReadOnce) {
  const auto sheet = ChartOf(file, Join({Text(ObjectLink(1)), DefaultText(2), Text(ObjectLink(4)), Frame(0x10),
                                         Frame(0x20), Text(Join({ObjectLink(7), FontX(uint16_t(carlito))})),
                                         {{0x1044, Bytes{0x10, 0, 2, 0}}}}));
  TXlsChart chart(file, sheet.get());
  // The TEXT after the DEFAULTTEXT is the default text's, not a free text.
  ASSERT_EQ(chart.GetDataLabels().size(), 2u);
  EXPECT_EQ(chart.GetDataLabels()[0]->GetLinkedObject(), 1);
  EXPECT_EQ(chart.GetDataLabels()[1]->GetLinkedObject(), 7);
  EXPECT_EQ(ToUtf8(chart.GetDataLabels()[1]->GetTextOptions()->Font.Font.Name), "Carlito");
  // The later frame holds.
  ASSERT_NE(chart.GetChartFrame(), nullptr);
  EXPECT_EQ(chart.GetChartFrame()->GetLineOptions()->Color.Argb, 0xFF200000u);
  EXPECT_EQ(chart.GetPlotEmptyCells(), 2);
  EXPECT_FALSE(chart.GetShtPropsOption());
  // Setting changes this object only: a new one reads the records again.
  chart.SetPlotEmptyCells(1);
  chart.SetShtPropsOption(true);
  const TXlsChart again(file, sheet.get());
  EXPECT_EQ(again.GetPlotEmptyCells(), 2);
  EXPECT_FALSE(again.GetShtPropsOption());

  const auto plain = ChartOf(file, {{0x1044, Bytes{0, 0, 1, 0}}});
  const TXlsChart other(file, plain.get());
  EXPECT_EQ(other.GetChartFrame(), nullptr);
  EXPECT_TRUE(other.GetDataLabels().empty());
  EXPECT_EQ(other.GetPlotEmptyCells(), 1);
  EXPECT_TRUE(other.GetShtPropsOption());
}

// The options of each type, sorted by drawing order.
TEST_F(XlsChart, ChartGroupsComeInDrawingOrder) {
  const TRecords bar{{0x1017, Bytes{0xEC, 0xFF, 150, 0, 0x0B, 0}}};           // overlap -20, gap 150, horizontal, stacked, shadow
  const TRecords line{{0x1018, Bytes{0x07, 0}}};                              // stacked to 100 %, shadow
  const TRecords pie = Join({{{0x1019, Bytes{90, 0, 50, 0, 0x03, 0}}}, LineFormat(0x40)});  // shadow, leader lines
  const TRecords scatter{{0x101B, Bytes{120, 0, 2, 0, 0x07, 0}}};             // bubbles by width, negative shown
  const auto sheet = ChartOf(file, Join({AxisParent(0, Join({ChartFormat(3, line), ChartFormat(1, bar),
                                                             ChartFormat(5, {{0x103E, Bytes(2, 0)}}),
                                                             ChartFormat(2, {}), ChartFormat(0, pie)})),
                                         AxisParent(1, ChartFormat(4, scatter))}));
  const TXlsChart chart(file, sheet.get());
  const std::vector<IChartOptions> options = chart.GetChartOptions();
  std::vector<std::pair<int32_t, int32_t>> typeAndOrder;
  for (const IChartOptions& o : options) typeAndOrder.emplace_back(int32_t(o->GetChartType()), o->GetZOrder());
  // Radar and a group without type record are unknown groups of drawing order -1.
  const std::vector<std::pair<int32_t, int32_t>> expected{{0, -1}, {0, -1}, {4, 0}, {2, 1}, {3, 3}, {6, 4}};
  ASSERT_EQ(typeAndOrder, expected);

  const auto& p = dynamic_cast<const TPieChartOptions&>(*options[2]);
  EXPECT_EQ(p.GetFirstSliceAngle(), 90);
  EXPECT_EQ(p.GetDonutHoleSize(), 50);
  EXPECT_TRUE(p.GetShadow());
  ASSERT_NE(p.GetLeaderLines(), nullptr);
  EXPECT_EQ(p.GetLeaderLines()->Color.Argb, 0xFF400000u);
  const auto& b = dynamic_cast<const TBarChartOptions&>(*options[3]);
  EXPECT_EQ(b.GetOverlap(), -0.2);
  EXPECT_EQ(b.GetGapWidth(), 1.5);
  EXPECT_TRUE(b.GetHorizontal());
  EXPECT_EQ(b.GetStacking(), 1);
  EXPECT_TRUE(b.GetShadow());
  const auto& l = dynamic_cast<const TLineChartOptions&>(*options[4]);
  EXPECT_EQ(l.GetStacking(), 2);
  EXPECT_TRUE(l.GetShadow());
  const auto& s = dynamic_cast<const TScatterChartOptions&>(*options[5]);
  EXPECT_EQ(s.GetAxisGroup(), 1);
  EXPECT_EQ(s.GetBubbleSizeRatio(), 120);
  EXPECT_EQ(s.GetSizeRepresents(), 2);
  EXPECT_TRUE(s.GetBubbles());
  EXPECT_TRUE(s.GetShowNegativeBubbles());
  EXPECT_TRUE(s.GetShadow());

  // A chart without chart groups has one unknown group.
  const auto empty = ChartOf(file, {});
  const std::vector<IChartOptions> none = TXlsChart(file, empty.get()).GetChartOptions();
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0]->GetChartType(), TChartType::Other);
  EXPECT_EQ(none[0]->GetZOrder(), -1);
}

// A SHAPEPROPSSTREAM of the object context (0 the series, 1 its markers) with the XML behind its
// 24 bytes; -1: a record of 15 bytes.
TRecords ShapePropsStream(int32_t context, const std::string& xml) {
  if (context < 0) return {{0x08A4, Bytes(15, 0)}};
  Bytes body = Words({0x08A4, 0, 0, 0, 0, 0, uint16_t(context), 0, 0, 0, uint16_t(xml.size()), 0}, 24);
  body.insert(body.end(), xml.begin(), xml.end());
  return {{0x08A4, body}};
}

TEST_F(XlsChart, ShapePropsStreamsLeaveAutomaticWhatTheirDrawingMlDoesNotGive) {
  // The whole series' DATAFORMAT: LINEFORMAT, AREAFORMAT and MARKERFORMAT none automatic, then the stream.
  const TRecords formats{{0x1007, Bytes(12, 0)}, {0x100A, Bytes(16, 0)}, {0x1009, Bytes(20, 0)}};
  const std::string ns = R"( xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")"
                         R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")";
  const std::string solid = "<c:spPr" + ns + R"(><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></c:spPr>)";
  const std::string noLine = "<c:spPr" + ns + R"(><a:ln w="9525"><a:noFill/></a:ln></c:spPr>)";
  struct Case {
    const char* name;
    TRecords stream;
    bool fill, line, markerFill, markerBorder, markerAutomatic;
  } cases[] = {
      {"15 bytes change nothing", ShapePropsStream(-1, ""), false, false, false, false, false},
      {"series, no XML", ShapePropsStream(0, ""), true, true, false, false, false},
      {"series, a solid fill", ShapePropsStream(0, solid), false, true, false, false, false},
      // An explicit "no line" is a line of its own.
      {"series, no line", ShapePropsStream(0, noLine), true, false, false, false, false},
      {"markers, no XML", ShapePropsStream(1, ""), false, false, true, true, true},
      {"markers, a solid fill", ShapePropsStream(1, solid), false, false, false, true, false},
      {"another context", ShapePropsStream(2, solid), false, false, false, false, false},
      // XML that cannot be read gives nothing explicit.
      {"series, damaged XML", ShapePropsStream(0, "<c:spPr><a:solidFill"), true, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRecords dataFormat = Block(0x1006, Words({0xFFFF}, 8), Join({formats, c.stream}));
    const auto sheet = ChartOf(file, AxisParent(0, ChartFormat(0, Join({{{0x1018, Bytes(2, 0)}}, dataFormat}))));
    const std::vector<IChartOptions> options = TXlsChart(file, sheet.get()).GetChartOptions();
    ASSERT_EQ(options.size(), 1u);
    const TChartSeriesOptions* series = options[0]->GetSeriesOptions();
    ASSERT_NE(series, nullptr);
    EXPECT_TRUE(series->HasShapeProperties);
    EXPECT_EQ(series->FillOptions->AutomaticColors, c.fill);
    EXPECT_EQ(series->LineOptions->Automatic, c.line);
    EXPECT_EQ(series->MarkerOptions->AutomaticFill, c.markerFill);
    EXPECT_EQ(series->MarkerOptions->AutomaticBorder, c.markerBorder);
    EXPECT_EQ(series->MarkerOptions->AutomaticMarker, c.markerAutomatic);
  }
}

TEST_F(XlsChart, IndexesOutsideTheSeriesAndObjectsAreErrors) {
  const TRecords series = Block(0x1003, Bytes(12, 0), {});
  const auto sheet = ChartOf(file, Join({series, series}));
  TXlsChart chart(file, sheet.get());
  EXPECT_EQ(chart.GetSeriesCount(), 2);
  EXPECT_EQ(EngineErrorOf([&] { chart.DeleteSeries(0); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { chart.DeleteSeries(3); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { chart.GetSeries(0, true, true, true); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { chart.GetSeries(3, true, true, true); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { chart.SetSeries(3, TChartSeries()); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { chart.GetObjectProperties(1, false); }), "Vxl 6");  // no objects at all
  // The range error names the index that is out of range.
  for (const int32_t index : {0, 3}) {
    try {
      chart.GetSeries(index, true, true, true);
      ADD_FAILURE() << index;
    } catch (const EVexiloCoreException& e) {
      EXPECT_NE(std::string(e.what()).find("SeriesIndex"), std::string::npos) << e.what();
    }
  }
  chart.DeleteSeries(2);
  EXPECT_EQ(chart.GetSeriesCount(), 1);
  // Without a chart, the chart's operations have no open file.
  TXlsChart none(file, nullptr);
  EXPECT_EQ(EngineErrorOf([&] { none.DeleteSeries(1); }), "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { none.GetObjectCount(); }), "Vxl 2");
}

// A chart sheet's own chart needs no object index; on a worksheet the index is checked.
TEST_F(XlsChart, GetChartOfAChartSheetTakesTheSheetsOwnChart) {
  TWorkbook& workbook = file.Workbook();
  workbook.InsertSheets(-1, 1, 1);
  workbook.Globals().BoundSheets.Record(1).SetSheetType(2);
  const TRecords series = Block(0x1003, Bytes(12, 0), {});
  workbook.Sheets.SetItem(1, ChartOf(file, Join({series, series, series})));
  file.SetActiveSheet(2);
  // Through the abstract workbook, as the formula engine and the viewer reach it.
  TExcelFile& book = file;
  const IExcelChart chart = book.GetChart(0);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->GetSeriesCount(), 3);
  file.SetActiveSheet(1);
  EXPECT_EQ(EngineErrorOf([&] { book.GetChart(0); }), "Vxl 6");  // a sheet without objects
  TXlsFile closed(true);
  EXPECT_EQ(EngineErrorOf([&] { closed.GetChart(1); }), "Vxl 2");
}

// A chart whose sheet is gone reads its series as #REF!, also when new sheets are made after (one
// may take the freed sheet's address).
TEST_F(XlsChart, SeriesOfAChartWhoseSheetIsGoneAreErrors) {
  file.NewFile(2, 0);
  file.SetActiveSheet(1);
  const auto sheet = ChartOf(file, Block(0x1003, Bytes(12, 0), {}));
  const TXlsChart chart(file, sheet.get());
  EXPECT_EQ(chart.GetSeries(1, true, true, true)->GetValues().size(), 0u);
  file.DeleteSheet(1);
  for (int32_t i = 0; i < 4; ++i) file.InsertAndCopySheets(0, 1, 1);
  const IChartSeries gone = chart.GetSeries(1, true, true, true);
  EXPECT_TRUE(gone->GetTitleValue().IsError());
  ASSERT_EQ(gone->GetValues().size(), 1u);
  EXPECT_EQ(gone->GetValues()[0].AsError(), 23);
}

// LibreOffice's charts of openpyxl's bar, line, area, pie, scatter and radar charts, in that order
// on the data sheet.
std::string ChartsFile() { return (std::filesystem::path(VEXILO_TEST_DATA_DIR) / "charts/charts_embedded.xls").string(); }

TEST(XlsChartFiles, GetChartReadsTheChartsOfChartObjects) {
  InitializeEngine();
  TXlsFile file(true);
  file.Open(FromUtf8(ChartsFile()));
  struct Case {
    const char* kind;
    TChartType type;
    int32_t zOrder;
    bool valueAxisAsCategories;  // a scatter chart's first axis is a value axis
  };
  const Case cases[] = {{"bar", TChartType::Bar, 0, false},   {"line", TChartType::Line, 0, false},
                        {"area", TChartType::Area, 0, false}, {"pie", TChartType::Pie, 0, false},
                        {"scatter", TChartType::Scatter, 0, true}, {"radar", TChartType::Other, -1, false}};
  for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.kind);
    const IExcelChart chart = file.GetChart(i + 1);
    ASSERT_NE(chart, nullptr);
    const std::vector<IChartOptions> options = chart->GetChartOptions();
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0]->GetChartType(), c.type);
    EXPECT_EQ(options[0]->GetZOrder(), c.zOrder);
    EXPECT_EQ(chart->GetSeriesCount(), c.type == TChartType::Pie ? 1 : 2);
    // openpyxl puts the legend on the right.
    const IChartLegend legend = chart->GetChartLegend();
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->GetPosition() & 0xFF, 3);
    if (c.type == TChartType::Pie) continue;
    const std::vector<IChartAxis> axes = chart->GetChartAxis();
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(axes[0]->GetAxisGroup(), 0);
    EXPECT_EQ(dynamic_cast<const TValueAxis*>(axes[0]->GetCategoryAxis()) != nullptr, c.valueAxisAsCategories);
    ASSERT_NE(axes[0]->GetValueAxis(), nullptr);
  }
  // The chart title is a free text of the chart, linked to the title.
  const IExcelChart bar = file.GetChart(1);
  ASSERT_FALSE(bar->GetDataLabels().empty());
  EXPECT_EQ(bar->GetDataLabels()[0]->GetLinkedObject(), 1);

  EXPECT_EQ(EngineErrorOf([&] { file.GetChart(0); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { file.GetChart(7); }), "Vxl 5");
  // A path that names the object needs no index.
  ASSERT_NE(file.GetChart(0, u"\\2"), nullptr);
  EXPECT_EQ(file.GetChart(0, u"\\2")->GetChartOptions()[0]->GetChartType(), TChartType::Line);
  // Only a path that starts with one of its markers finds the object by itself: one that holds a
  // marker further on is read from the object at the index, which must exist.
  EXPECT_EQ(EngineErrorOf([&] { file.GetChart(0, u"chart@2"); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { file.GetChart(0, u"x\\2"); }), "Vxl 5");
}

TEST(XlsChartFiles, GetChartOfARealWorkbook) {
  InitializeEngine();
  TXlsFile file(true);
  file.Open(FromUtf8(RealFixture("xlrd/Formate.xls")));
  int32_t charts = 0;
  for (int32_t sheet = 1; sheet <= file.GetSheetCount(); ++sheet) {
    file.SetActiveSheet(sheet);
    const int32_t objects = file.Workbook().Sheets[sheet - 1]->Drawing.ObjectCount();
    for (int32_t i = 1; i <= objects; ++i) {
      const IExcelChart chart = file.GetChart(i);
      if (!chart) continue;
      ++charts;
      EXPECT_GT(chart->GetSeriesCount(), 0);
      EXPECT_NE(chart->GetChartOptions()[0]->GetChartType(), TChartType::Other);
    }
  }
  EXPECT_EQ(charts, 1);
}

// A chart handed out outlives what it reads: once the chart's section is freed it answers as a chart
// without records (and never reads freed memory, which the sanitizers of the test build would see).
// A sheet freed and a new one made stay apart, whatever address the new one gets.
TEST(XlsChartFiles, AChartWhoseSectionIsGoneHasNoRecords) {
  InitializeEngine();
  struct Case {
    const char* what;
    std::function<void(std::unique_ptr<TXlsFile>&)> end;
  };
  const Case cases[] = {
      {"chart object deleted", [](auto& file) { file->Workbook().Sheets[0]->DeleteDrawingObject(0, u""); }},
      {"sheet deleted, another made",
       [](auto& file) {
         file->InsertAndCopySheets(0, 2, 1);
         file->SetActiveSheet(1);
         file->DeleteSheet(1);
         file->InsertAndCopySheets(0, 1, 1);
       }},
      {"another workbook made", [](auto& file) { file->NewFile(1, 0); }},
      {"another file opened", [](auto& file) { file->Open(FromUtf8(ChartsFile())); }},
      {"workbook object freed", [](auto& file) { file.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = std::make_unique<TXlsFile>(true);
    file->Open(FromUtf8(ChartsFile()));
    const IExcelChart chart = file->GetChart(1);
    ASSERT_EQ(chart->GetSeriesCount(), 2);
    c.end(file);
    EXPECT_EQ(chart->GetSeriesCount(), 0);
    EXPECT_EQ(EngineErrorOf([&] { chart->GetSeries(1, true, true, true); }), "Vxl 2");
    EXPECT_EQ(EngineErrorOf([&] { chart->AddSeries(TChartSeries()); }), "Vxl 2");
    EXPECT_EQ(EngineErrorOf([&] { chart->DeleteSeries(1); }), "Vxl 2");
    EXPECT_EQ(EngineErrorOf([&] { chart->GetObjectCount(); }), "Vxl 2");
    EXPECT_EQ(EngineErrorOf([&] { chart->SetObjectText(1, u"\\1", u"x"); }), "Vxl 2");
    EXPECT_EQ(chart->GetChartOptions()[0]->GetChartType(), TChartType::Other);
    EXPECT_TRUE(chart->GetChartAxis().empty());
    EXPECT_EQ(chart->GetChartLegend(), nullptr);
    chart->DeleteLegend();  // nothing left to delete
  }
}

TEST(XlsChartFiles, APictureCarriesNoChart) {
  InitializeEngine();
  TXlsFile file(true);
  file.Open(FromUtf8((std::filesystem::path(VEXILO_TEST_DATA_DIR) / "drawing/pictures.xls").string()));
  ASSERT_GT(file.Workbook().Sheets[file.GetActiveSheet() - 1]->Drawing.ObjectCount(), 0);
  EXPECT_EQ(file.GetChart(1), nullptr);
}

// openpyxl's view of the charts on the data sheet: per chart its series count and whether it has a
// legend.
std::string ChartsAsOpenpyxlReadsThem(const std::string& xlsx) {
  const std::string script = ProcessTempName("vexilo_charts_") + ".py";
  std::ofstream(script) << "import sys, openpyxl\n"
                           "ws = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                           "print(' '.join('%d%s' % (len(c.series), 'L' if c.legend is not None else '-') "
                           "for c in ws._charts))\n";
  const std::string output = RunCommand("/usr/bin/python3 " + script + " '" + xlsx + "' 2>&1");
  std::filesystem::remove(script);
  return output;
}

TEST(XlsChartFiles, SeriesAndLegendsDeletedReachTheFile) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.Open(FromUtf8(ChartsFile()));
  file.GetChart(1)->DeleteSeries(1);
  file.GetChart(2)->DeleteLegend();
  file.GetChart(3)->DeleteSeries(2);
  file.GetChart(3)->DeleteLegend();
  const std::string saved = folder.File("edited.xls");
  file.Save(FromUtf8(saved));
  RunCommand("soffice -env:UserInstallation=file://" + folder.File("profile") +
             " --headless --convert-to xlsx --outdir " + folder.File("converted") + " " + saved + " >/dev/null 2>&1");
  EXPECT_EQ(ChartsAsOpenpyxlReadsThem(folder.File("converted/edited.xlsx")), "1L 2- 1- 1L 2L 2L\n");

  // What the save holds reads back the same through the workbook object.
  TXlsFile again(true);
  again.Open(FromUtf8(saved));
  EXPECT_EQ(again.GetChart(1)->GetSeriesCount(), 1);
  EXPECT_EQ(again.GetChart(2)->GetChartLegend(), nullptr);
  EXPECT_NE(again.GetChart(4)->GetChartLegend(), nullptr);
}

// Text boxes drawn on a chart are the chart's own objects: their texts are set through the chart,
// by index or by a path that finds the object itself, and reach the chart's records.
TEST(XlsChartFiles, TheTextsOfTheChartsOwnObjectsReachTheFile) {
  InitializeEngine();
  TTempFolder folder;
  TXlsFile file(true);
  file.Open(FromUtf8(ChartsFile()));
  auto* section = dynamic_cast<TVxlChart*>(file.Workbook().Sheets[file.GetActiveSheet() - 1]->Drawing.GetObjectChart(0, u""));
  ASSERT_NE(section, nullptr);
  // Two text boxes in the chart's own units, the way a chart holds its shapes.
  TDrawing::TNewObjectContext context;
  context.Group = &file.Workbook().Globals().DrawingGroup;
  context.Workbook = &file.DrawingWorkbook();
  context.Fonts = &file;
  for (int32_t i = 0; i < 2; ++i) {
    TClientAnchor anchor = TClientAnchor::InitDefault();
    anchor.ChartCoords = true;
    anchor.Col1 = 200 + 1500 * i, anchor.Row1 = 300, anchor.Col2 = 1400 + 1500 * i, anchor.Row2 = 900;
    IObjectProperties box = CreateObjectPropertiesAt(anchor, u"Kast");
    IShapeProperties shape = CreateShapeProperties();
    shape->SetShapeType(202);
    shape->SetObjectType(6);
    box->SetShapeProperties(shape);
    box->Text = TDrawingRichString::FromString(u"vana");
    ASSERT_GE(section->Drawing.AddObject(context, *box), 0);
  }

  const IExcelChart chart = file.GetChart(1);
  ASSERT_EQ(chart->GetObjectCount(), 2);
  chart->SetObjectText(1, u"", u"uus tekst");
  TRichString rich;
  rich.Value = u"rikas õunake";
  chart->SetObjectRichText(0, u"\\2", rich);  // the path finds the second box: the index is not checked
  EXPECT_EQ(chart->GetObjectProperties(1, false)->GetText().GetText(), u"uus tekst");
  EXPECT_EQ(chart->GetObjectProperties(2, false)->GetText().GetText(), u"rikas õunake");
  struct BadIndex {
    int32_t index;
    const char16_t* path;
  };
  for (const BadIndex& c : {BadIndex{0, u""}, BadIndex{3, u""}, BadIndex{3, u"Kast"}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(EngineErrorOf([&] { chart->SetObjectText(c.index, c.path, u"x"); }), "Vxl 5");
    EXPECT_EQ(EngineErrorOf([&] { chart->SetObjectDrawingText(c.index, c.path, TDrawingRichString()); }), "Vxl 5");
  }

  const std::string saved = folder.File("texts.xls");
  file.Save(FromUtf8(saved));
  // A reader of the records finds the texts in the chart's sub-stream.
  EXPECT_EQ(RunPython(saved, testing::kXlsRecordsImport +
                                 "for text in xls.text_box_texts(sys.argv[1], charts_only=True): print(text)"),
            "uus tekst\nrikas õunake\n");
  TXlsFile again(true);
  again.Open(FromUtf8(saved));
  const IExcelChart read = again.GetChart(1);
  ASSERT_EQ(read->GetObjectCount(), 2);
  EXPECT_EQ(read->GetObjectProperties(1, false)->GetText().GetText(), u"uus tekst");
  // An empty text takes the text box away.
  read->SetObjectText(2, u"", u"");
  EXPECT_EQ(read->GetObjectProperties(2, false)->GetText().GetText(), u"");
}

}  // namespace
}  // namespace Vexilo::testing
