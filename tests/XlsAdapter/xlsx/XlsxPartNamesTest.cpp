// A package whose relationships name its parts in other letter case than its zip entries (as some
// producers write them) opens with every part: the sheet, its drawing and the chart in it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "Core/base/Utf.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using namespace Testing;
using namespace testing;

// The entries of a zip by name, those the renames name under their new names.
std::map<std::string, std::string> RenamedEntries(const TBytes& zipBytes,
                                                  const std::map<std::string, std::string>& renames) {
  std::map<std::string, std::string> entries;
  for (auto& [name, data] : ZipEntries(zipBytes)) {
    const auto renamed = renames.find(name);
    entries[renamed == renames.end() ? name : renamed->second] = std::move(data);
  }
  return entries;
}

// The chart and series lines openpyxl_charts.py prints (the cache lines left out).
std::string ChartLines(const std::filesystem::path& path) {
  std::istringstream in(testing::RunCommand("/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/openpyxl_charts.py '" +
                                            path.string() + "' 2>&1"));
  std::string lines;
  for (std::string line; std::getline(in, line);)
    if (!line.starts_with("cache ")) lines += line + "\n";
  return lines;
}

TEST(XlsxPartNames, PartsNamedInOtherCaseAreRead) {
  const auto original = std::filesystem::path(VEXILO_FIXTURES_DIR) / "real/xlsxwriter/chart_bar01.xlsx";
  const TBytes renamed = ZipOf(RenamedEntries(FileBytes(original), {
      {"xl/worksheets/sheet1.xml", "xl/worksheets/Sheet1.xml"},
      {"xl/drawings/drawing1.xml", "xl/Drawings/DRAWING1.xml"},
      {"xl/drawings/_rels/drawing1.xml.rels", "xl/drawings/_rels/Drawing1.XML.rels"},
      {"xl/charts/chart1.xml", "xl/Charts/Chart1.xml"},
  }));
  TWorkbook workbook;
  TMemoryStream file(renamed);
  LoadXlsxWorkbook(file, workbook, nullptr);
  ASSERT_EQ(workbook.SheetCount(), 1);
  EXPECT_EQ(workbook.Sheets[0]->Drawing.ObjectCount(), 1);  // the chart
  const auto saved = WriteBytesFile("part_names_in_other_case.xlsx", SaveXlsxBytes(workbook));
  EXPECT_EQ(PackageProblems(saved), "");
  const std::string expected = ChartLines(original);
  ASSERT_NE(expected.find("chart "), std::string::npos) << expected;
  EXPECT_EQ(ChartLines(saved), expected);
  const testing::TCommandOutput same = testing::RunCommandOutput(
      "/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/compare_packages.py '" + original.string() + "' '" +
      saved.string() + "' 2>&1");
  EXPECT_EQ(same.Status, 0) << same.Text;
}

}  // namespace
}  // namespace Vexilo
