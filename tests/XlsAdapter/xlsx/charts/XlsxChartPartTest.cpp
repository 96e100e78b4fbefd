// Chart parts of packages read into chart spaces: every chart of the real packages survives a save
// as python3-openpyxl's chart reader sees it (types, references, caches holding the cells' current
// values), the series formulas follow inserted rows and renamed sheets, and the chart space's own
// elements and the caches are written as the format wants them, on small packages made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/openxml/PackageWriter.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"

namespace Vexilo {
namespace {

using namespace Testing;

// The lines openpyxl_charts.py prints for a file, split into the chart and series lines and the
// cache lines.
struct TChartFacts {
  std::set<std::string> Charts;
  std::vector<std::string> Caches;
};

void AddFact(TChartFacts& facts, const std::string& line) {
  if (line.starts_with("cache ")) facts.Caches.push_back(line);
  else if (!line.empty()) facts.Charts.insert(line);
}

TChartFacts ChartFacts(const std::filesystem::path& path) {
  const std::string output = testing::RunCommand("/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/openpyxl_charts.py '" +
                                                 path.string() + "' 2>&1");
  TChartFacts facts;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) AddFact(facts, line);
  return facts;
}

// The facts of several files from one run of the script (it starts slowly), by path.
std::map<std::string, TChartFacts> ChartFactsOfFiles(const std::vector<std::filesystem::path>& paths) {
  std::string command = "/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/openpyxl_charts.py";
  for (const auto& path : paths) command += " '" + path.string() + "'";
  std::istringstream in(testing::RunCommand(command + " 2>&1"));
  std::map<std::string, TChartFacts> facts;
  TChartFacts* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("file ")) current = &facts[line.substr(5)];
    else if (current == nullptr) facts[""].Charts.insert(line);  // what the script said before any file
    else AddFact(*current, line);
  }
  return facts;
}

std::unique_ptr<TXlsFile> OpenFile(const std::filesystem::path& path) {
  InitializeEngine();
  return OpenedXlsFile(ReadBytesFile(path));
}

std::filesystem::path SaveFile(TXlsFile& workbook, const std::string& name) {
  const auto saved = WriteBytesFile(name, SavedXlsFile(workbook, TFileFormats::Xlsx));
  EXPECT_EQ(PackageProblems(saved), "") << name;
  return saved;
}

std::filesystem::path ChartFixture(const std::string& name) {
  return std::filesystem::path(VEXILO_FIXTURES_DIR) / "real" / "xlsxwriter" / name;
}

std::vector<std::filesystem::path> ChartFixtures() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(ChartFixture("").parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("chart") || name == "quote_name01.xlsx") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every cache line of a saved file says its cache holds the cells' values.
void ExpectCachesCurrent(const TChartFacts& facts) {
  EXPECT_FALSE(facts.Caches.empty());
  for (const std::string& line : facts.Caches) EXPECT_TRUE(line.ends_with(" ok")) << line;
}

TEST(XlsxChartParts, EveryRealChartSurvivesASave) {
  const std::vector<std::filesystem::path> originals = ChartFixtures();
  std::vector<std::filesystem::path> saves;
  for (const auto& path : originals) {
    auto workbook = OpenFile(path);
    saves.push_back(SaveFile(*workbook, path.filename().string()));
  }
  auto originalFacts = ChartFactsOfFiles(originals);
  auto savedFacts = ChartFactsOfFiles(saves);
  EXPECT_FALSE(originalFacts.contains("")) << *originalFacts[""].Charts.begin();
  EXPECT_FALSE(savedFacts.contains("")) << *savedFacts[""].Charts.begin();
  for (size_t i = 0; i < originals.size(); ++i) {
    SCOPED_TRACE(originals[i].filename().string());
    const TChartFacts& original = originalFacts[originals[i].string()];
    const TChartFacts& saved = savedFacts[saves[i].string()];
    ASSERT_FALSE(original.Charts.empty());
    EXPECT_EQ(saved.Charts, original.Charts);
    ExpectCachesCurrent(saved);
  }
}

// The facts of a file with one text replaced in each chart and series line.
std::set<std::string> Replaced(const std::set<std::string>& facts, const std::string& from, const std::string& to) {
  std::set<std::string> result;
  for (std::string line : facts) {
    for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
      line.replace(at, from.size(), to);
    result.insert(line);
  }
  return result;
}

TEST(XlsxChartParts, SeriesFormulasFollowInsertedRowsAndRenamedSheets) {
  struct Case {
    const char* file;
    std::function<void(TXlsFile&)> change;
    std::vector<std::pair<std::string, std::string>> replaced;  // in the original's facts
  };
  const std::vector<Case> cases = {
      // Two rows inserted above the data: every reference moves down by two.
      {"chart_bar01.xlsx",
       [](TXlsFile& book) {
         InsertTwoRowsOnTop(book);
       },
       {{"$A$1:$A$5", "$A$3:$A$7"}, {"$B$1:$B$5", "$B$3:$B$7"}, {"$C$1:$C$5", "$C$3:$C$7"}}},
      // Rows inserted below the data leave the references alone.
      {"chart_bar01.xlsx",
       [](TXlsFile& book) {
         book.InsertAndCopyRange(TXlsCellRange::Create(8, 1, 9, 1), 8, 1, 1, TVxlInsertMode::WholeRowsDown,
                                 TRangeCopyMode::CopyNone);
       },
       {}},
      // Two rows deleted from the data: the references shrink to what is left.
      {"chart_bar01.xlsx",
       [](TXlsFile& book) { book.DeleteRange(TXlsCellRange::Create(1, 1, 2, 1), TVxlInsertMode::WholeRowsDown); },
       {{"$A$1:$A$5", "$A$1:$A$3"}, {"$B$1:$B$5", "$B$1:$B$3"}, {"$C$1:$C$5", "$C$1:$C$3"}}},
      // The data moved four columns right: the references go with it.
      {"chart_bar01.xlsx",
       [](TXlsFile& book) {
         book.MoveRange(TXlsCellRange::Create(1, 1, 5, 3), 1, 5, TVxlInsertMode::NoneDown);
       },
       {{"$A$1:$A$5", "$E$1:$E$5"}, {"$B$1:$B$5", "$F$1:$F$5"}, {"$C$1:$C$5", "$G$1:$G$5"}}},
      // The chart sheet's chart follows rows inserted into the sheet it shows.
      {"chartsheet01.xlsx",
       [](TXlsFile& book) {
         book.SetActiveSheetByName(u"Sheet1");
         book.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 1, 1), 1, 1, 1, TVxlInsertMode::WholeRowsDown,
                                 TRangeCopyMode::CopyNone);
       },
       {{"$A$1:$A$5", "$A$2:$A$6"}, {"$B$1:$B$5", "$B$2:$B$6"}, {"$C$1:$C$5", "$C$2:$C$6"}}},
      {"quote_name01.xlsx",
       [](TXlsFile& book) {
         book.SetActiveSheet(1);
         book.SetActiveSheetName(u"Data 1");
       },
       {{"chart Sheet 1 ", "chart Data 1 "}, {"series Sheet 1 ", "series Data 1 "}, {"'Sheet 1'!", "'Data 1'!"}}},
  };
  int32_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " case " + std::to_string(number));
    std::set<std::string> expected = ChartFacts(ChartFixture(c.file)).Charts;
    for (const auto& [from, to] : c.replaced) expected = Replaced(expected, from, to);
    auto workbook = OpenFile(ChartFixture(c.file));
    c.change(*workbook);
    const TChartFacts saved = ChartFacts(SaveFile(*workbook, "changed" + std::to_string(number++) + ".xlsx"));
    EXPECT_EQ(saved.Charts, expected);
    ExpectCachesCurrent(saved);
  }
}

// ---- small packages ------------------------------------------------------------------------------

constexpr const char* kChartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const std::u16string kOfficeType = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A part more that the chart part relates to, under the id given.
struct TChartRelated {
  std::u16string Id, Name, ContentType;
  TBytes Bytes;
  std::u16string Type = u"image";  // the relationship type after the office document types' base
};

// A workbook of one sheet ("Sheet1", its sheetData given) whose drawing shows one chart part, the
// chartSpace's children given. Cell style 1 has the number format "0.00". The chart part relates to
// a printer settings part as "rId2", and to the parts given.
TBytes ChartPackage(const std::string& sheetData, const std::string& chartSpaceBody,
                    const std::vector<TChartRelated>& related = {}) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  struct TPart {
    std::u16string Name, ContentType;
    std::string Text;
  };
  const std::vector<TPart> parts = {
      {u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
       declaration + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rels +
           "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {u"/xl/styles.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
       declaration + "<styleSheet xmlns=\"" + main +
           "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
           "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
           "<borders count=\"1\"><border/></borders><cellXfs count=\"2\"><xf numFmtId=\"0\"/>"
           "<xf numFmtId=\"2\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>"},
      {u"/xl/worksheets/sheet1.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
       declaration + "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + rels + "\"><sheetData>" + sheetData +
           "</sheetData><drawing r:id=\"rId1\"/></worksheet>"},
      {u"/xl/drawings/drawing1.xml", u"application/vnd.openxmlformats-officedocument.drawing+xml",
       declaration +
           "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:twoCellAnchor><xdr:from><xdr:col>3"
           "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to>"
           "<xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>15</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
           "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
           "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
           "</xdr:xfrm><a:graphic><a:graphicData uri=\"" + std::string(kChartNs) + "\"><c:chart xmlns:c=\"" +
           kChartNs + "\" xmlns:r=\"" + rels +
           "\" r:id=\"rId1\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>"
           "</xdr:wsDr>"},
      {u"/xl/charts/chart1.xml", u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
       declaration + "<c:chartSpace xmlns:c=\"" + kChartNs +
           "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" + rels +
           "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">" + chartSpaceBody +
           "</c:chartSpace>"},
  };
  TMemoryStream stream;
  TPackageWriter writer(stream);
  for (const TPart& part : parts) {
    auto partWriter = writer.CreatePart(part.Name, part.ContentType);
    partWriter->Stream().Write(part.Text.data(), int64_t(part.Text.size()));
  }
  const std::string printer(64, 'P');
  writer.CreatePart(u"/xl/printerSettings/printerSettings1.bin",
                    u"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings")
      ->Stream()
      .Write(printer.data(), int64_t(printer.size()));
  writer.AddRelationship(u"/xl/charts/chart1.xml", u"../printerSettings/printerSettings1.bin", u"rId2",
                         kOfficeType + u"printerSettings", false);
  for (const TChartRelated& part : related) {
    writer.CreatePart(part.Name, part.ContentType)->Stream().Write(part.Bytes.data(), int64_t(part.Bytes.size()));
    writer.AddRelationship(u"/xl/charts/chart1.xml", u".." + part.Name.substr(3), part.Id, kOfficeType + part.Type,
                           false);
  }
  writer.AddRelationship(u"", u"xl/workbook.xml", u"rId1", kOfficeType + u"officeDocument", false);
  writer.AddRelationship(u"/xl/workbook.xml", u"worksheets/sheet1.xml", u"rId1", kOfficeType + u"worksheet", false);
  writer.AddRelationship(u"/xl/workbook.xml", u"styles.xml", u"rId2", kOfficeType + u"styles", false);
  writer.AddRelationship(u"/xl/worksheets/sheet1.xml", u"../drawings/drawing1.xml", u"rId1", kOfficeType + u"drawing",
                         false);
  writer.AddRelationship(u"/xl/drawings/drawing1.xml", u"../charts/chart1.xml", u"rId1", kOfficeType + u"chart", false);
  writer.Close();
  return stream.Bytes();
}

// A bar chart of one series whose parts (tx, cat, val) are given.
std::string BarChart(const std::string& series, const std::string& more = "") {
  return "<c:chart>" + more +
         "<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx "
         "val=\"0\"/><c:order val=\"0\"/>" +
         series +
         "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/>"
         "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/>"
         "<c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea></c:chart>";
}

// B2 = 1 (style "0.00"), B3 empty, B4 = 3, A1 = "Name", C2 = "abc".
const std::string kCells =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c></row>"
    "<row r=\"2\"><c r=\"B2\" s=\"1\"><v>1</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>abc</t></is></c></row>"
    "<row r=\"4\"><c r=\"B4\"><v>3</v></c></row>";

// The relationship ids of a part (r:id, r:embed, ...) that its relationships part does not hold.
std::vector<std::string> DanglingIds(const std::string& part, const std::string& relationships) {
  std::vector<std::string> dangling;
  for (size_t at = part.find(" r:"); at != std::string::npos; at = part.find(" r:", at + 1)) {
    const size_t open = part.find('"', at);
    const size_t close = part.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos) break;
    const std::string id = part.substr(open + 1, close - open - 1);
    if (relationships.find("Id=\"" + id + "\"") == std::string::npos) dangling.push_back(id);
  }
  return dangling;
}

// The chart part of the package opened and saved by the workbook object, empty elements written
// without the blank before "/>". Every relationship id it names is one of its relationships.
std::string SavedChart(const std::string& chartSpaceBody, const std::string& name,
                       const std::vector<TChartRelated>& related = {}) {
  InitializeEngine();
  auto workbook = OpenedXlsFile(ChartPackage(kCells, chartSpaceBody, related));
  const auto saved = SaveFile(*workbook, name);
  std::map<std::string, std::string> parts = PackageParts(saved);
  std::string chart = parts["xl/charts/chart1.xml"];
  EXPECT_EQ(DanglingIds(chart, parts["xl/charts/_rels/chart1.xml.rels"]), std::vector<std::string>{}) << chart;
  for (size_t at = chart.find(" />"); at != std::string::npos; at = chart.find(" />", at)) chart.erase(at, 1);
  return chart;
}

TEST(XlsxChartParts, CachesAreRebuiltFromTheCurrentCells) {
  const std::string stale =
      "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>99</c:v></c:pt>"
      "</c:numCache>";
  const std::string chart = SavedChart(
      BarChart("<c:tx><c:strRef><c:f>Sheet1!$A$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Old"
               "</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat><c:numRef><c:f>Sheet1!$C$2</c:f>" + stale +
               "</c:numRef></c:cat><c:val><c:numRef><c:f>Sheet1!$B$2:$B$4</c:f>" + stale + "</c:numRef></c:val>"),
      "caches.xlsx");
  struct Case {
    const char* what;
    const char* expected;
  };
  const Case cases[] = {
      // The empty B3 has no point, but counts: three points in all, the last at index 2.
      {"number cache over B2:B4",
       "<c:f>Sheet1!$B$2:$B$4</c:f><c:numCache><c:formatCode>0.00</c:formatCode><c:ptCount val=\"3\"/>"
       "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>3</c:v></c:pt></c:numCache>"},
      // A string cache names no format.
      {"string cache", "<c:f>Sheet1!$A$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Name</c:v>"},
      // Text in a number cache is 0.
      {"text as a number", "<c:f>Sheet1!$C$2</c:f><c:numCache><c:formatCode>General</c:formatCode>"
                           "<c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>0</c:v></c:pt></c:numCache>"},
  };
  for (const Case& c : cases) EXPECT_NE(chart.find(c.expected), std::string::npos) << c.what << "\n" << chart;
  EXPECT_EQ(chart.find("99"), std::string::npos);
  EXPECT_EQ(chart.find("Old"), std::string::npos);
}

// A long series: its cache is written in pieces, its point indexes counted past gaps and past
// 9, 99 and 999, its numbers of every kind (few decimals, many, tiny, huge, negative) as openpyxl
// reads the cells; the chart part is deflated at the fast level: not zlib's default level's bytes,
// and not noticeably more than zlib's fastest level makes.
TEST(XlsxChartParts, ALongCacheHoldsEveryCellAndItsPartIsDeflatedFast) {
  constexpr int32_t kRows = 4000;
  std::string sheetData;
  for (int32_t r = 1; r <= kRows; ++r) {
    if (r == 10 || r == 100 || r == 1000 || r == 1001 || r % 97 == 0) continue;
    const double values[] = {r / 4.0, r / 7.0, -r * 1e-5, r * 1e15, r * 1.1};
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, values[r % 5]).ptr;
    sheetData += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) + "\"><v>" +
                 std::string(text, end) + "</v></c></row>";
  }
  InitializeEngine();
  auto workbook = OpenedXlsFile(ChartPackage(
      sheetData, BarChart("<c:val><c:numRef><c:f>Sheet1!$B$1:$B$" + std::to_string(kRows) + "</c:f></c:numRef></c:val>")));
  const auto saved = SaveFile(*workbook, "long_cache.xlsx");
  const TChartFacts facts = ChartFacts(saved);
  ASSERT_EQ(facts.Caches.size(), 1u);
  EXPECT_TRUE(facts.Caches[0].ends_with(" val ok")) << facts.Caches[0].substr(0, 300);
  // The part is one block of the zip writer: one deflate, set beside python's zlib at levels 1 and 6.
  const std::string levels = testing::RunCommand(
      "/usr/bin/python3 -c \"import sys, zipfile, zlib\n"
      "def size(data, level):\n"
      "    deflater = zlib.compressobj(level, zlib.DEFLATED, -15)\n"
      "    return len(deflater.compress(data) + deflater.flush())\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "data = z.read('xl/charts/chart1.xml')\n"
      "written = z.getinfo('xl/charts/chart1.xml').compress_size\n"
      "print(len(data) < 256 * 1024, written != size(data, 6), written < 1.03 * size(data, 1))\n"
      "\" '" + saved.string() + "' 2>&1");
  EXPECT_EQ(levels, "True True True\n");
}

// The workbook object, counting what a save asks of the cells: each cell read (plainly, or as a
// whole value) and each format text.
class TCountingXlsFile final : public TXlsFile {
 public:
  bool ReadPlainCell(int32_t sheet, int32_t row, int32_t col, const TCalcState& calcState, TFormulaValueKind& kind,
                     double& number) override {
    const bool plain = TXlsFile::ReadPlainCell(sheet, row, col, calcState, kind, number);
    if (plain) ++Reads[{row, col}];
    return plain;
  }
  void GetCellValueRecalculating(int32_t sheet, int32_t row, int32_t col, TCellValue& value, uint8_t options,
                                 TCalcState& calcState) override {
    ++Reads[{row, col}];
    TXlsFile::GetCellValueRecalculating(sheet, row, col, value, options, calcState);
  }
  std::u16string GetCellEffectiveFormatCode(int32_t sheet, int32_t row, int32_t col) const override {
    ++Formats;
    return TXlsFile::GetCellEffectiveFormatCode(sheet, row, col);
  }

  std::map<std::pair<int32_t, int32_t>, int32_t> Reads;  // by 1-based row and column
  mutable int32_t Formats = 0;
};

// Writing the caches evaluates each series once: every cell of its ranges is read once (a number,
// a text, a gap alike), and a number cache asks the format of its first cell alone; a text cache
// asks none.
TEST(XlsxChartParts, ASaveReadsEachSeriesCellOnceAndOneFormatPerNumberCache) {
  std::string sheetData;
  for (int32_t r = 1; r <= 12; ++r) {
    sheetData += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                 "\" t=\"inlineStr\"><is><t>P</t></is></c>";
    if (r == 5) sheetData += "<c r=\"B5\" t=\"inlineStr\"><is><t>x</t></is></c>";
    else if (r != 7) sheetData += "<c r=\"B" + std::to_string(r) + "\" s=\"1\"><v>" + std::to_string(r) + "</v></c>";
    sheetData += "</row>";
  }
  InitializeEngine();
  TCountingXlsFile workbook;
  TMemoryStream stream(ChartPackage(sheetData, BarChart("<c:cat><c:strRef><c:f>Sheet1!$A$1:$A$12</c:f></c:strRef>"
                                                        "</c:cat><c:val><c:numRef><c:f>Sheet1!$B$1:$B$12</c:f>"
                                                        "</c:numRef></c:val>")));
  workbook.OpenStream(stream, TFileFormats::Xlsx);
  workbook.Reads.clear();
  workbook.Formats = 0;
  const auto saved = SaveFile(workbook, "counted_reads.xlsx");
  std::map<std::pair<int32_t, int32_t>, int32_t> once;
  for (int32_t r = 1; r <= 12; ++r) once[{r, 1}] = once[{r, 2}] = 1;
  EXPECT_EQ(workbook.Reads, once);
  EXPECT_EQ(workbook.Formats, 1);
  ExpectCachesCurrent(ChartFacts(saved));
}

// The chart part of a chart over 12,000 rows of every kind of cell (numbers of few and many
// decimals, tiny, huge and negative, whole numbers, FALSE, errors, text and gaps) and a text
// category per row: several blocks of the zip writer. Its data (the CRC and the bytes, as python's
// zipfile reads them) is the one the engine wrote before its cache writer lays the points out in a
// buffer of its own; the caches still read as the cells.
TEST(XlsxChartParts, ALargeChartPartKeepsItsBytes) {
  constexpr int32_t kRows = 12000;
  std::string sheetData;
  for (int32_t r = 1; r <= kRows; ++r) {
    sheetData += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                 "\" t=\"inlineStr\"><is><t>P" + std::to_string(r) + "</t></is></c>";
    const std::string ref = "B" + std::to_string(r);
    const double numbers[] = {r / 4.0, r / 7.0, -r * 1e-5, r * 1e15, double(r), r * 1.1};
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, numbers[r % 6]).ptr;
    switch (r % 11) {
      case 3: sheetData += "<c r=\"" + ref + "\" t=\"b\"><v>0</v></c>"; break;
      case 5: sheetData += "<c r=\"" + ref + "\" t=\"e\"><v>#N/A</v></c>"; break;
      case 7: sheetData += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>x</t></is></c>"; break;
      case 9: break;  // a gap
      default: sheetData += "<c r=\"" + ref + "\"><v>" + std::string(text, end) + "</v></c>";
    }
    sheetData += "</row>";
  }
  InitializeEngine();
  const std::string rows = "$" + std::to_string(kRows);
  auto workbook = OpenedXlsFile(ChartPackage(
      sheetData, BarChart("<c:cat><c:strRef><c:f>Sheet1!$A$1:$A" + rows + "</c:f></c:strRef></c:cat><c:val><c:numRef>"
                          "<c:f>Sheet1!$B$1:$B" + rows + "</c:f></c:numRef></c:val>")));
  const auto saved = SaveFile(*workbook, "large_chart.xlsx");
  const std::string entry = testing::RunCommand(
      "/usr/bin/python3 -c \"import sys, zipfile, hashlib\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "info = z.getinfo('xl/charts/chart1.xml')\n"
      "print(info.file_size > 3 * 256 * 1024, '%08x' % info.CRC, hashlib.sha1(z.read(info)).hexdigest())\n"
      "\" '" + saved.string() + "' 2>&1");
  EXPECT_EQ(entry, "True b6f9df39 369f514a7674675327acbce441bdbfdc31cd1cf1\n");
  const TChartFacts facts = ChartFacts(saved);
  ASSERT_EQ(facts.Caches.size(), 2u);
  for (const std::string& line : facts.Caches) EXPECT_TRUE(line.ends_with(" ok")) << line.substr(0, 300);
}

// A formula the parser cannot read (a sheet the workbook lacks) is kept as text with the cache read
// for it; the workbook opens.
TEST(XlsxChartParts, AFormulaTheParserRefusesKeepsItsTextAndCache) {
  const std::string cache =
      "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>42</c:v></c:pt>"
      "</c:numCache>";
  const std::string chart =
      SavedChart(BarChart("<c:val><c:numRef><c:f>Missing!$A$1</c:f>" + cache + "</c:numRef></c:val>"), "kept.xlsx");
  EXPECT_NE(chart.find("<c:f>Missing!$A$1</c:f>" + cache), std::string::npos) << chart;
}

// A PNG of one colour, made by PIL.
TBytes Png(const std::string& color) {
  const auto file = XlsxTempFolder() / ("chart_" + color + ".png");
  testing::RunCommand("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (3, 2), '" + color +
                      "').save('" + file.string() + "')\"");
  return ReadBytesFile(file);
}

// The target of the relationship of the id in a relationships part, resolved from the charts folder
// ("../media/x.png" gives "xl/media/x.png"); empty when there is none.
std::string ChartRelationshipTarget(const std::string& relationships, const std::string& id) {
  const size_t at = relationships.find("Id=\"" + id + "\"");
  if (at == std::string::npos) return "";
  const size_t start = relationships.rfind('<', at);
  const size_t target = relationships.find("Target=\"", start) + 8;
  std::string path = relationships.substr(target, relationships.find('"', target) - target);
  return path.starts_with("../") ? "xl/" + path.substr(3) : "xl/charts/" + path;
}

// The value of the first r:embed after the text.
std::string EmbedAfter(const std::string& part, const std::string& text) {
  const size_t at = part.find(text);
  if (at == std::string::npos) return "";
  const size_t embed = part.find("r:embed=\"", at);
  if (embed == std::string::npos) return "";
  return part.substr(embed + 9, part.find('"', embed + 9) - embed - 9);
}

// The pictures of a chart (picture fills of a series, of a point, of the chart area) are read with
// their parts and written with relationships of the chart part to media parts: the ids never clash
// with the part's other relationships and never dangle; the chart area's fill, kept as its XML,
// keeps the relationship it names.
TEST(XlsxChartParts, PicturesAreWrittenWithTheirOwnParts) {
  InitializeEngine();
  const TBytes red = Png("red"), blue = Png("blue");
  const std::string series =
      "<c:spPr><a:blipFill><a:blip r:embed=\"rId3\"><a:alphaModFix amt=\"50000\"/></a:blip><a:stretch>"
      "<a:fillRect/></a:stretch></a:blipFill></c:spPr>"
      // A point whose picture names a relationship the part does not have.
      "<c:dPt><c:idx val=\"1\"/><c:spPr><a:blipFill><a:blip r:embed=\"rId7\"/></a:blipFill></c:spPr></c:dPt>"
      "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$4</c:f></c:numRef></c:val>";
  const std::string area =
      "<c:spPr><a:blipFill><a:blip r:embed=\"rId4\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill></c:spPr>";
  const TBytes package =
      ChartPackage(kCells, BarChart(series) + area,
                   {{u"rId3", u"/xl/media/image1.png", u"image/png", red}, {u"rId4", u"/xl/media/image2.png", u"image/png", blue}});
  const auto original = WriteBytesFile("pictures_in.xlsx", package);
  auto workbook = OpenedXlsFile(package);
  const auto saved = SaveFile(*workbook, "pictures.xlsx");
  std::map<std::string, std::string> parts = PackageParts(saved);
  std::string chart = parts["xl/charts/chart1.xml"];
  const std::string relationships = parts["xl/charts/_rels/chart1.xml.rels"];
  EXPECT_EQ(DanglingIds(chart, relationships), std::vector<std::string>{}) << chart << relationships;
  for (size_t at = chart.find(" />"); at != std::string::npos; at = chart.find(" />", at)) chart.erase(at, 1);

  // The series' picture: an id of its own, the same bytes, its colour change kept.
  const std::string seriesId = EmbedAfter(chart, "<c:ser>");
  EXPECT_NE(seriesId, "");
  EXPECT_NE(seriesId, "rId2");
  EXPECT_NE(seriesId, "rId4");
  const std::string seriesPicture = ChartRelationshipTarget(relationships, seriesId);
  EXPECT_EQ(parts[seriesPicture], std::string(red.begin(), red.end())) << seriesPicture;
  const size_t change = chart.find("<a:alphaModFix");
  ASSERT_NE(change, std::string::npos) << chart;
  EXPECT_NE(chart.find("\"50000\"", change), std::string::npos) << chart;
  EXPECT_LT(change, chart.find("</a:blip>")) << chart;
  // The point's picture had no part: written without one to name.
  const size_t point = chart.find("<c:dPt><c:idx val=\"1\"/><c:spPr><a:blipFill><a:blip");
  ASSERT_NE(point, std::string::npos) << chart;
  EXPECT_EQ(chart.substr(point, chart.find("</c:dPt>", point) - point).find("r:embed"), std::string::npos) << chart;
  // The chart area's fill names the picture it named.
  EXPECT_EQ(parts[ChartRelationshipTarget(relationships, "rId4")], std::string(blue.begin(), blue.end()));
  // PIL reads the pictures where the relationships point; openpyxl's chart reader reads the chart
  // as it read the original.
  const std::string pil = testing::RunCommand(
      "cd '" + XlsxTempFolder().string() + "' && rm -rf pictures_x && mkdir pictures_x && cd pictures_x && unzip -q '" +
      saved.string() + "' && /usr/bin/python3 -c \"from PIL import Image; import sys; "
      "print(Image.open(sys.argv[1]).getpixel((0, 0)), Image.open(sys.argv[2]).getpixel((0, 0)))\" '" + seriesPicture +
      "' '" + ChartRelationshipTarget(relationships, "rId4") + "' 2>&1");
  EXPECT_EQ(pil, "(255, 0, 0) (0, 0, 255)\n");
  EXPECT_EQ(ChartFacts(saved).Charts, ChartFacts(original).Charts);
}

TEST(XlsxChartParts, ChartSpaceElements) {
  struct Case {
    const char* what;
    std::string body;       // the chartSpace children before the chart
    std::string after;      // after the chart
    std::vector<std::string> present;
    std::vector<std::string> absent;
    std::vector<TChartRelated> related = {};
  };
  const auto userShapesPart = [](const std::string& anchors) {
    const std::string shapes = "<c:userShapes xmlns:c=\"" + std::string(kChartNs) + "\" xmlns:cdr=\"http://schemas."
                               "openxmlformats.org/drawingml/2006/chartDrawing\">" + anchors + "</c:userShapes>";
    return TChartRelated{u"rId5", u"/xl/drawings/drawing9.xml",
                         u"application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml",
                         TBytes(shapes.begin(), shapes.end()), u"chartUserShapes"};
  };
  const TChartRelated userShapes = userShapesPart(
      "<cdr:relSizeAnchor><cdr:from><cdr:x>0</cdr:x><cdr:y>0</cdr:y></cdr:from><cdr:to><cdr:x>1</cdr:x><cdr:y>1</cdr:y>"
      "</cdr:to><cdr:sp><cdr:nvSpPr><cdr:cNvPr id=\"2\" name=\"Kast\"/><cdr:cNvSpPr/></cdr:nvSpPr><cdr:spPr/>"
      "</cdr:sp></cdr:relSizeAnchor>");
  const std::string spPr = "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>";
  const std::string txPr = "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"900\"/></a:pPr>"
                           "<a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
  const std::string ext = "<c:extLst><c:ext uri=\"{781A3756-C4B2-4CAC-9D66-4F8BD8637D16}\" "
                          "xmlns:c16r3=\"http://schemas.microsoft.com/office/drawing/2017/03/chart\"><c16r3:dataDisplay"
                          "Options16><c16r3:dispNaAsBlank val=\"1\"/></c16r3:dataDisplayOptions16></c:ext></c:extLst>";
  const std::vector<Case> cases = {
      // Style 2 is the default: not written.
      {"no style", "", "", {"<c:date1904 val=\"0\"/>", "<c:roundedCorners val=\"0\"/>"}, {"<c:style"}},
      {"style 2", "<c:style val=\"2\"/>", "", {}, {"<c:style"}},
      {"style 26", "<c:style val=\"26\"/>", "", {"<c:style val=\"26\"/>"}, {}},
      {"only data protected", "<c:protection><c:data/></c:protection>", "",
       {"<c:protection><c:chartObject val=\"0\"/><c:data/><c:formatting val=\"0\"/><c:selection val=\"0\"/>"
        "<c:userInterface val=\"0\"/></c:protection>"},
       {}},
      {"all protected",
       "<c:protection><c:chartObject/><c:data val=\"1\"/><c:formatting/><c:selection/><c:userInterface/>"
       "</c:protection>",
       "",
       {"<c:protection><c:chartObject/><c:data/><c:formatting/><c:selection/><c:userInterface/></c:protection>"},
       {}},
      {"language and 1904 dates", "<c:date1904 val=\"1\"/><c:lang val=\"et-EE\"/><c:roundedCorners val=\"1\"/>", "",
       {"<c:date1904 val=\"1\"/><c:lang val=\"et-EE\"/><c:roundedCorners val=\"1\"/>"},
       {}},
      // Shape and text properties and extensions survive; external data does not.
      {"kept XML", "", spPr + txPr + "<c:externalData r:id=\"rId9\"><c:autoUpdate val=\"0\"/></c:externalData>" + ext,
       {"<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>", "<a:defRPr sz=\"900\"/>",
        "dispNaAsBlank val=\"1\""},
       {"externalData"}},
      // Print settings with printer data: the page setup names no part it does not write.
      {"print settings",
       "",
       "<c:printSettings><c:headerFooter><c:oddHeader>&amp;CTop</c:oddHeader></c:headerFooter><c:pageMargins "
       "b=\"0.5\" l=\"0.25\" r=\"0.25\" t=\"0.5\" header=\"0.2\" footer=\"0.2\"/><c:pageSetup paperSize=\"9\" "
       "orientation=\"portrait\" r:id=\"rId2\"/></c:printSettings>",
       {"<c:oddHeader>&amp;CTop</c:oddHeader>", "l=\"0.25\" r=\"0.25\" t=\"0.5\" b=\"0.5\" header=\"0.2\"",
        "<c:pageSetup paperSize=\"9\" orientation=\"portrait\""},
       {"r:id="}},
      // User shapes are referred to by the relationship to the part they are written to; a
      // reference to a part the chart part does not relate to is dropped rather than written
      // dangling, and user shapes without a shape leave none.
      {"user shapes", "", "<c:userShapes r:id=\"rId5\"/>", {"<c:userShapes r:id=\""}, {}, {userShapes}},
      {"user shapes without shapes", "", "<c:userShapes r:id=\"rId5\"/>", {}, {"userShapes"}, {userShapesPart("")}},
      {"user shapes without their part", "", "<c:userShapes r:id=\"rId9\"/>", {}, {"userShapes"}},
      // A markup-compatibility choice inside the chart: its Fallback is what is kept.
      {"alternate content",
       "",
       "",
       {"<c:autoTitleDeleted val=\"1\"/>"},
       {"AlternateContent", "c14:"}},
  };
  int32_t number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string more =
        std::string(c.what) == "alternate content"
            ? "<mc:AlternateContent><mc:Choice Requires=\"c14\" xmlns:c14=\"http://schemas.microsoft.com/office/"
              "drawing/2007/8/2/chart\"><c14:pivotOptions/></mc:Choice><mc:Fallback><c:autoTitleDeleted val=\"1\"/>"
              "</mc:Fallback></mc:AlternateContent>"
            : "";
    const std::string chart = SavedChart(
        c.body + BarChart("<c:val><c:numRef><c:f>Sheet1!$B$2:$B$4</c:f></c:numRef></c:val>", more) + c.after,
        "space" + std::to_string(number++) + ".xlsx", c.related);
    for (const std::string& text : c.present) EXPECT_NE(chart.find(text), std::string::npos) << text << "\n" << chart;
    for (const std::string& text : c.absent) EXPECT_EQ(chart.find(text), std::string::npos) << text << "\n" << chart;
  }
}

// The element tree is read recursively: a part nested deeper than the tree allows is refused as a
// damaged file.
TEST(XlsxChartParts, ANestingDeeperThanTheTreeAllowsIsADamagedFile) {
  InitializeEngine();
  const auto nested = [](int32_t depth) {
    std::string open, close;
    for (int32_t i = 0; i < depth; ++i) {
      open += "<c:extLst>";
      close += "</c:extLst>";
    }
    return "<c:chart>" + open + close + "</c:chart>";
  };
  EXPECT_NO_THROW(OpenedXlsFile(ChartPackage(kCells, nested(250))));
  try {
    OpenedXlsFile(ChartPackage(kCells, nested(300)));
    ADD_FAILURE() << "a chart nested 300 levels deep was read";
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::ErrorReadingRecords));
  }
}

// A chart holds 255 series: a part of more, in one chart group or over several, is refused as an
// invalid chart as soon as the series too many is read (a hundred thousand of them no slower than
// the first 256); 255 open, save and are read back by openpyxl (which hands out a chart of several
// groups as its first group, holding the others in `_charts`).
TEST(XlsxChartParts, MoreSeriesThanAChartHoldsIsAnInvalidChart) {
  InitializeEngine();
  const auto series = [](int32_t first, int32_t count) {
    std::string text;
    for (int32_t i = first; i < first + count; ++i)
      text += "<c:ser><c:idx val=\"" + std::to_string(i) + "\"/><c:order val=\"" + std::to_string(i) +
              "\"/><c:val><c:numRef><c:f>Sheet1!$B$2:$B$4</c:f></c:numRef></c:val></c:ser>";
    return text;
  };
  const auto chart = [&](int32_t bars, int32_t lines) {
    std::string plot = "<c:chart><c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping "
                       "val=\"clustered\"/>" + series(0, bars) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    if (lines > 0)
      plot += "<c:lineChart><c:grouping val=\"standard\"/>" + series(bars, lines) +
              "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>";
    return plot + "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                  "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>"
                  "</c:plotArea></c:chart>";
  };
  const struct {
    int32_t Bars, Lines;
    std::string Outcome;
  } cases[] = {
      {255, 0, "none"}, {256, 0, "Xls 66"}, {200, 55, "none"}, {200, 56, "Xls 66"}, {100000, 0, "Xls 66"},
  };
  for (const auto& c : cases) {
    const TBytes package = ChartPackage(kCells, chart(c.Bars, c.Lines));
    std::unique_ptr<TXlsFile> workbook;
    std::string outcome = "none";
    try {
      workbook = OpenedXlsFile(package);
    } catch (const EVexiloXlsAdapterException& e) {
      outcome = "Xls " + std::to_string(e.ErrorCode());
    }
    EXPECT_EQ(outcome, c.Outcome) << c.Bars << " + " << c.Lines;
    if (!workbook) continue;
    const auto saved = SaveFile(*workbook, "many_series.xlsx");
    EXPECT_EQ(testing::RunCommand("/usr/bin/python3 -c \"import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "print(sum(len(g.series) for c in ws._charts for g in c._charts))\n\" '" + saved.string() + "' 2>&1"),
              std::to_string(c.Bars + c.Lines) + "\n");
  }
}

}  // namespace
}  // namespace Vexilo
