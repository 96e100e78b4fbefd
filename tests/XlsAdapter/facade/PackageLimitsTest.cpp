// Sizes and cells a binary workbook can state past what a package holds: a default column width of
// 234 to 255 characters (legal in a binary file), and from damaged files a wider default, a default
// row height over 409.6 points, merged ranges, an active cell or a pane's first column past the
// sheet's last column. Each such workbook opens (a damaged value mended and reported), saves as a
// package that openpyxl reads, and that package opens again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::TRecordList;
using testing::TTempFolder;
using testing::TXlsRecordFixture;
using testing::Words;
using testing::operator+;

// A SELECTION body: the pane, the active cell, the active range's index and the ranges (rows as
// words, columns as bytes).
Bytes SelectionBody(uint8_t pane, uint16_t row, uint16_t col, std::vector<std::array<uint16_t, 4>> ranges) {
  Bytes body = Bytes{pane} + Words({row, col, 0, uint16_t(ranges.size())});
  for (const auto& [top, bottom, left, right] : ranges) body = body + Words({top, bottom}) + Bytes{uint8_t(left), uint8_t(right)};
  return body;
}

// The sheet's record of the id replaced by the body (put before `before` when the sheet has none).
void SetSheetRecord(TXlsRecordFixture& fixture, int32_t id, const Bytes& body, int32_t before) {
  TRecordList& sheet = fixture.Sections.at(1);
  const auto found = std::find_if(sheet.begin(), sheet.end(), [&](const auto& record) { return record.first == id; });
  if (found != sheet.end()) found->second = body;
  else fixture.InsertBefore(1, before, {{id, body}});
}

struct TLimitCase {
  const char* Name;
  int32_t Id;         // the sheet record the case sets
  Bytes Body;
  int32_t Before;     // where it goes when the sheet has none
  size_t Mended;      // values reported as mended while the file opens
  const char* Saved;  // as openpyxl reads the saved package: default width and height, merges, active cell, pane
  int32_t ColWidth;   // the default column width and row height of the package opened again
  int32_t RowHeight;
};

TEST(PackageLimits, BinaryValuesPastAPackagesLimitsSaveAsPackagesThatOpenAgain) {
  // The new workbook the cases change has a default column width of 10 characters (2925 units).
  const TLimitCase cases[] = {
      {"233 characters wide", 0x55, Words({233}), 0x200, 0, "254.4375 12.75 - A1 -", 65136, 255},
      // 234.43 characters and the padding: 65415 units, inside the 16-bit width of a column.
      {"234 characters wide", 0x55, Words({234}), 0x200, 0, "255.52734375 12.75 - A1 -", 65415, 255},
      // 71275 units: written as the widest column there is.
      {"255 characters wide", 0x55, Words({255}), 0x200, 0, "255.99609375 12.75 - A1 -", 65535, 255},
      {"300 characters wide (damaged)", 0x55, Words({300}), 0x200, 1, "255.99609375 12.75 - A1 -", 65535, 255},
      {"rows 409.5 points tall", 0x225, Words({0, 8190}), 0x200, 0, "11.42578125 409.5 - A1 -", 2925, 8190},
      {"rows 409.55 points tall", 0x225, Words({0, 8191}), 0x200, 0, "11.42578125 409.55 - A1 -", 2925, 8191},
      {"rows 409.6 points tall", 0x225, Words({0, 8192}), 0x200, 0, "11.42578125 409.6 - A1 -", 2925, 8192},
      {"rows 450 points tall (damaged)", 0x225, Words({0, 9000}), 0x200, 1, "11.42578125 409.6 - A1 -", 2925, 8192},
      // Rows and columns 0-based: A1:B2 stays, one block is cut at the binary file's last column IV,
      // one past it left out.
      {"merged past the last column", 0xE5, Words({3, 0, 1, 0, 1, 3, 4, 250, 300, 5, 5, 20000, 20001}), 0x1D, 2,
       "11.42578125 12.75 A1:B2,IQ4:IV5 A1 -", 2925, 255},
      {"active cell past the last column", 0x1D, SelectionBody(3, 0, 20000, {{1, 2, 1, 2}}), 0x0A, 1,
       "11.42578125 12.75 - B2 -", 2925, 255},
      // A split after the first 1500 twips whose right panes would start at column 20001.
      {"pane past the last column", 0x41, Words({1500, 0, 0, 20000, 1}), 0x1D, 1, "11.42578125 12.75 - A1 XFD1", 2925, 255},
  };
  const std::string script =
      "import warnings\nwarnings.simplefilter('ignore')\n"
      "for path in sys.argv[1:]:\n"
      "    ws = openpyxl.load_workbook(path).active\n"
      "    merged = ','.join(sorted(str(r) for r in ws.merged_cells.ranges)) or '-'\n"
      "    pane = ws.sheet_view.pane.topLeftCell if ws.sheet_view.pane else '-'\n"
      "    print(ws.sheet_format.defaultColWidth, ws.sheet_format.defaultRowHeight, merged,\n"
      "          ws.sheet_view.selection[-1].activeCell, pane)\n";
  const std::string mended = std::to_string(int32_t(VexiloError::FileValueMended));
  TTempFolder folder;
  std::vector<std::filesystem::path> saved;
  std::string expected;
  for (const TLimitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsRecordFixture fixture(folder.File(""), 1);
    SetSheetRecord(fixture, c.Id, c.Body, c.Before);
    const std::string binary = folder.File(std::string(c.Name) + ".xls");
    fixture.Write(binary);
    TXlsFile workbook;
    const std::vector<std::string> reports = testing::ReportsDuring(
        [&] { workbook.Open(FromUtf8(binary)); }, [](const TVexiloErrorInfo& info) { return std::to_string(int32_t(info.ErrorKind())); });
    EXPECT_EQ(reports, std::vector<std::string>(c.Mended, mended));
    saved.push_back(folder.File(std::string(c.Name) + ".xlsx"));
    workbook.Save(FromUtf8(saved.back().string()));
    expected += std::string(c.Saved) + "\n";
    TXlsFile again;
    again.Open(FromUtf8(saved.back().string()));
    EXPECT_EQ(again.GetDefaultColWidth(), c.ColWidth);
    EXPECT_EQ(again.GetDefaultRowHeight(), c.RowHeight);
  }
  EXPECT_EQ(testing::RunOpenpyxl(saved, script), expected);
}

}  // namespace
}  // namespace Vexilo
