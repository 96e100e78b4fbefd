// Row and column outlines through the workbook object: levels, summary rows, collapsing and
// expanding, read back from saved files by openpyxl and xlrd.
#include <gtest/gtest.h>

#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

// Rows 2-4 of level 2 and row 5 of level 1, summaries below their details.
std::unique_ptr<TXlsFile> Grouped() {
  // Rows 1 and 6 keep level 0, so the grouped rows have an ungrouped neighbour on both sides. With
  // summaries below, row 5 is the summary of rows 2-4.
  auto workbook = std::make_unique<TXlsFile>();
  workbook->NewFile(1, 0);
  for (int32_t row = 1; row <= 6; ++row) workbook->SetCellValueKeepFormat(row, 1, TCellValue::CreateNumber(row));
  workbook->SetRowOutlineLevel(2, 4, 2);
  workbook->SetRowOutlineLevel(5, 5, 1);
  return workbook;
}

// Rows 1..6 as "level hidden collapsed" triples ("2h." for a hidden row of level 2).
std::string OutlineRows(TXlsFile& workbook) {
  // The text ends in a space and the scripts below print the same form, so one expected string
  // serves the workbook object and both readers. Level 2 with options 0x20 gives "2h. ", level 1
  // with 0x10 gives "1.c ".
  std::string text;
  for (int32_t row = 1; row <= 6; ++row) {
    const int32_t options = workbook.GetRowOptions(row);
    text += std::to_string(workbook.GetRowOutlineLevel(row)) + ((options & 0x20) ? "h" : ".") +
            ((options & 0x10) ? "c" : ".") + " ";
  }
  return text;
}

// `or 0` turns a level openpyxl leaves empty into 0, as the workbook object reports it.
constexpr const char* kOpenpyxlRows = R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
out = ''
for row in range(1, 7):
    d = ws.row_dimensions[row]
    out += str(d.outline_level or 0) + ('h' if d.hidden else '.') + ('c' if d.collapsed else '.') + ' '
print(out))";

// xlrd counts rows from 0, so 0..5 are rows 1..6, and it fills rowinfo_map only with
// formatting_info=True. A row without an entry there prints as "0..", the form of a plain row.
constexpr const char* kXlrdRows = R"(sh = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
out = ''
for row in range(0, 6):
    i = sh.rowinfo_map.get(row)
    out += (str(i.outline_level) + ('h' if i.hidden else '.') + ('c' if i.outline_group_starts_ends else '.') if i else '0..') + ' '
print(out))";

// Each case starts from a fresh workbook already collapsed to level 2, so row 5 carries a mark
// before the call under test. With row 5 hidden, modes 0 and 1 end with the mark on and mode 2
// ends with it off.
TEST(XlsFileOutlineTest, CollapseModesSetKeepOrClearTheMarkOfAHiddenSummary) {
  struct TCase {
    int32_t Level, Mode;
    const char* Expected;
  };
  // A row is hidden when its level is at least the requested one and shown when it is lower: 2
  // hides rows 2-4, 1 hides row 5 as well. A request of 12 reaches no row here, so it undoes the
  // first pass and the mark of row 5 goes too.
  const TCase cases[] = {
      // To level 2: the details go, the summary of level 1 stays and shows it is collapsed.
      {2, 0, "0.. 2h. 2h. 2h. 1.c 0.. "},
      {2, 1, "0.. 2h. 2h. 2h. 1.c 0.. "},
      {2, 2, "0.. 2h. 2h. 2h. 1.c 0.. "},
      // To level 1 row 5 is hidden too: the mode decides its mark (it had one from the first pass).
      {1, 1, "0.. 2h. 2h. 2h. 1hc 0.. "},
      {1, 2, "0.. 2h. 2h. 2h. 1h. 0.. "},
      {1, 0, "0.. 2h. 2h. 2h. 1hc 0.. "},
      // Level 0 counts as 1, 12 as 8.
      {0, 2, "0.. 2h. 2h. 2h. 1h. 0.. "},
      {12, 2, "0.. 2.. 2.. 2.. 1.. 0.. "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Level) + " mode " + std::to_string(c.Mode));
    auto workbook = Grouped();
    workbook->CollapseOutlineRows(2, 0, 1, 1048576);
    workbook->CollapseOutlineRows(c.Level, c.Mode, 1, 1048576);
    EXPECT_EQ(OutlineRows(*workbook), c.Expected);
    TTempFolder folder;
    workbook->Save(FromUtf8(folder.File("o.xlsx")));
    workbook->Save(FromUtf8(folder.File("o.xls")));
    // Python's print ends its line, hence the added newline.
    EXPECT_EQ(RunPython(folder.File("o.xlsx"), kOpenpyxlRows), std::string(c.Expected) + "\n");
    EXPECT_EQ(RunPython(folder.File("o.xls"), kXlrdRows), std::string(c.Expected) + "\n");
  }
}

// A summary is found by comparing a row's level with that of its neighbour on the detail side, so
// changing the side changes the answer for the same levels.
TEST(XlsFileOutlineTest, SummaryRowsDependOnTheSideOfTheirDetails) {
  auto workbook = Grouped();
  // Below: row 5 sums rows 2-4; row 2 never is a summary, even below a deeper row 1.
  EXPECT_TRUE(workbook->IsRowOutlineNode(5));
  // Row 3 above it has the same level 2, and only a deeper neighbour makes a summary.
  EXPECT_FALSE(workbook->IsRowOutlineNode(4));
  // Level 3 makes row 1 deeper than row 2 for one check; it goes back to 0 before the side is
  // switched.
  workbook->SetRowOutlineLevel(1, 1, 3);
  EXPECT_FALSE(workbook->IsRowOutlineNode(2));
  workbook->SetRowOutlineLevel(1, 1, 0);
  // Above: row 1 never is one; row 4 (level 2) is not above deeper rows, row 1 of level 0 would be.
  workbook->SetOutlineSummaryRowsBelowDetail(false);
  EXPECT_FALSE(workbook->GetOutlineSummaryRowsBelowDetail());
  EXPECT_FALSE(workbook->IsRowOutlineNode(1));
  // Its neighbour is now row 6 of level 0, which is not deeper than level 1.
  EXPECT_FALSE(workbook->IsRowOutlineNode(5));
  TTempFolder folder;
  workbook->Save(FromUtf8(folder.File("above.xlsx")));
  EXPECT_EQ(RunPython(folder.File("above.xlsx"), R"(import openpyxl
print(openpyxl.load_workbook(sys.argv[1]).active.sheet_properties.outlinePr.summaryBelow))"),
            "False\n");
  // Levels 8 and -1 are refused alike for rows and columns with Vxl 5, row 0 with Vxl 3, and a
  // workbook without a NewFile or Open with Vxl 2.
  EXPECT_EQ(EngineErrorOf([&] { workbook->SetRowOutlineLevel(1, 2, 8); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { workbook->SetColOutlineLevel(1, 2, -1); }), "Vxl 5");
  EXPECT_EQ(EngineErrorOf([&] { workbook->GetRowOutlineLevel(0); }), "Vxl 3");
  EXPECT_EQ(EngineErrorOf([] { TXlsFile().IsColOutlineNode(1); }), "Vxl 2");
}

TEST(XlsFileOutlineTest, CollapsingAndExpandingANodeHidesAndShowsItsDetails) {
  auto workbook = Grouped();
  // Collapsing the node of row 5 gives the same rows as collapsing the outline to level 2;
  // expanding it takes away both the hidden flags and the mark.
  workbook->SetRowOutlineNodeCollapsed(5, true);
  EXPECT_EQ(OutlineRows(*workbook), "0.. 2h. 2h. 2h. 1.c 0.. ");
  EXPECT_TRUE(workbook->IsRowOutlineNodeCollapsed(5));
  workbook->SetRowOutlineNodeCollapsed(5, false);
  EXPECT_EQ(OutlineRows(*workbook), "0.. 2.. 2.. 2.. 1.. 0.. ");
  EXPECT_FALSE(workbook->IsRowOutlineNodeCollapsed(5));
  workbook->SetRowOutlineNodeCollapsed(3, true);  // no summary: nothing changes
  EXPECT_EQ(OutlineRows(*workbook), "0.. 2.. 2.. 2.. 1.. 0.. ");

  // Columns B:D of level 1 summed in E; collapsing hides them.
  workbook->SetColOutlineLevel(2, 4, 1);
  EXPECT_TRUE(workbook->IsColOutlineNode(5));
  workbook->SetColOutlineNodeCollapsed(5, true);
  EXPECT_TRUE(workbook->IsColOutlineNodeCollapsed(5));
  EXPECT_TRUE(workbook->GetColHidden(3));
  EXPECT_FALSE(workbook->GetColHidden(5));
  TTempFolder folder;
  workbook->Save(FromUtf8(folder.File("c.xlsx")));
  workbook->Save(FromUtf8(folder.File("c.xls")));
  // openpyxl keeps a run of equal columns under its first letter, so 'B' with max 4 stands for
  // B:D.
  EXPECT_EQ(RunPython(folder.File("c.xlsx"), R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
d = ws.column_dimensions
print(d['B'].outline_level, d['B'].hidden, d['B'].max, d['E'].collapsed))"),
            "1 True 4 True\n");
  // xlrd counts columns from 0: 1, 2 and 3 are B:D, and 4 is the summary column E.
  EXPECT_EQ(RunPython(folder.File("c.xls"), R"(sh = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
m = sh.colinfo_map
print([(c, m[c].outline_level, m[c].hidden) for c in (1, 2, 3)], m[4].collapsed))"),
            "[(1, 1, 1), (2, 1, 1), (3, 1, 1)] 1\n");
  workbook->SetColOutlineNodeCollapsed(5, false);
  EXPECT_FALSE(workbook->GetColHidden(3));
  // Collapsing over the full column range hides B again without naming the node.
  workbook->CollapseOutlineCols(1, 0, 1, 16384);
  EXPECT_TRUE(workbook->GetColHidden(2));
}

TEST(XlsFileOutlineTest, TheOutlineFixtureAnswersAsOpenpyxlReadsItAlsoAfterASave) {
  // Rows are joined without a trailing space and with no collapsed mark; the loop below builds its
  // text the same way.
  constexpr const char* kLevels = R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(' '.join(str(ws.row_dimensions[r].outline_level or 0) + ('h' if ws.row_dimensions[r].hidden else '') for r in range(1, 13))))";
  const std::string fixture = RealFixture("xlsxwriter/outline01.xlsx");
  const std::string expected = RunPython(fixture, kLevels);
  TXlsFile workbook;
  workbook.Open(FromUtf8(fixture));
  std::string ours;
  for (int32_t row = 1; row <= 12; ++row)
    ours += (row > 1 ? " " : "") + std::to_string(workbook.GetRowOutlineLevel(row)) +
            (workbook.GetRowHidden(row) ? "h" : "");
  EXPECT_EQ(ours + "\n", expected);
  EXPECT_TRUE(workbook.IsRowOutlineNode(6));
  TTempFolder folder;
  workbook.Save(FromUtf8(folder.File("copy.xlsx")));
  EXPECT_EQ(RunPython(folder.File("copy.xlsx"), kLevels), expected);
  // This script prints levels without an "h", so the comparison with `ours` holds only while the
  // fixture has no hidden row among its first twelve.
  workbook.Save(FromUtf8(folder.File("copy.xls")));
  EXPECT_EQ(RunPython(folder.File("copy.xls"), R"(sh = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
print(' '.join(str(sh.rowinfo_map[r].outline_level if r in sh.rowinfo_map else 0) for r in range(0, 12))))"),
            ours + "\n");
}

}  // namespace
}  // namespace Vexilo
