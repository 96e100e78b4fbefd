// A block in the clipboard's forms through the workbook object: the compound file of a copied
// block read by xlrd and olefile and pasted into another workbook (checked by openpyxl after a
// save), the block as tab-separated text and that text pasted back, and what pastes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

void WriteBytes(const std::string& path, const TBytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sheet 2 of two holds, around the block B2:C4, a cell on each side outside it: B2 1.5 shown as
// "0.00", C2 "text", B3 =B2*2, C3:C4 merged holding "merged", B4 7; A1 and D5 outside.
void FillSource(TXlsFile& file) {
  file.NewFile(2, 0);
  file.SetActiveSheet(2);
  TVxlFormat twoDecimals = file.GetFormat(0);
  twoDecimals.Format = u"0.00";
  file.SetCellValue(2, 2, TCellValue::CreateNumber(1.5), file.AddFormat(twoDecimals));
  file.SetCellValue(2, 3, TCellValue::CreateString(u"text"), -1);
  file.SetCellFromText(3, 2, u"=B2*2");
  file.SetCellValue(3, 3, TCellValue::CreateString(u"merged"), -1);
  file.MergeCells(3, 3, 4, 3);
  file.SetCellValue(4, 2, TCellValue::CreateNumber(7), -1);
  file.SetCellValue(1, 1, TCellValue::CreateString(u"outside"), -1);
  file.SetCellValue(5, 4, TCellValue::CreateNumber(99), -1);
}

TEST(XlsFileClipboard, ACopiedBlockIsAWorkbookOfItsSheetThatXlrdReads) {
  InitializeEngine();
  TXlsFile file;
  FillSource(file);
  TMemoryStream stream;
  file.CopyToClipboardFormat(TXlsCellRange::Create(2, 2, 4, 3), nullptr, &stream);
  TTempFolder folder;
  WriteBytes(folder.File("block.xls"), stream.Bytes());
  // The formula's result is current (the copy recalculates); nothing outside the block comes along.
  EXPECT_EQ(RunPython(folder.File("block.xls"), R"(
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sheet in book.sheets():
    print(sheet.name, sheet.nrows, sheet.ncols, sheet.merged_cells)
    for r in range(sheet.nrows):
        print(r, [(c, sheet.cell_value(r, c)) for c in range(sheet.row_len(r)) if sheet.cell_type(r, c) != xlrd.XL_CELL_EMPTY])
    print(book.format_map[book.xf_list[sheet.cell_xf_index(1, 1)].format_key].format_str)
)"),
            "Sheet2 4 3 [(2, 4, 2, 3)]\n0 []\n1 [(1, 1.5), (2, 'text')]\n2 [(1, 3.0), (2, 'merged')]\n"
            "3 [(1, 7.0)]\n0.00\n");
}

// Every stream of a compound file but the workbook as "path sha1", sorted.
const char* const kOtherStreams = R"(import olefile, hashlib
f = olefile.OleFileIO(sys.argv[1])
print(sorted('/'.join(e) + ' ' + hashlib.sha1(f.openstream(e).read()).hexdigest() for e in f.listdir() if e != ['Workbook'])))";

TEST(XlsFileClipboard, TheOtherStreamsOfTheOpenedFileTravelWithTheBlock) {
  InitializeEngine();
  const std::string fixture = RealFixture("xlrd/Formate.xls");
  TXlsFile file;
  file.OpenFile(FromUtf8(fixture), TFileFormats::Automatic);
  TMemoryStream stream;
  file.CopyToClipboardFormat(TXlsCellRange::Create(1, 1, 3, 3), nullptr, &stream);
  TTempFolder folder;
  WriteBytes(folder.File("block.xls"), stream.Bytes());
  const std::string streams = RunPython(fixture, kOtherStreams);
  ASSERT_NE(streams.find("SummaryInformation"), std::string::npos) << streams;
  EXPECT_EQ(RunPython(folder.File("block.xls"), kOtherStreams), streams);
}

TEST(XlsFileClipboard, APastedBlockLandsWithValuesFormatsFormulasAndMergedCells) {
  InitializeEngine();
  TXlsFile source;
  FillSource(source);
  TMemoryStream stream;
  source.CopyToClipboardFormat(TXlsCellRange::Create(2, 2, 4, 3), nullptr, &stream);

  TXlsFile target(true);
  target.NewFile(1, 0);
  target.SetCellValue(11, 6, TCellValue::CreateString(u"overwritten"), -1);
  target.SetCellValue(14, 5, TCellValue::CreateString(u"stays"), -1);
  stream.SetPosition(0);
  target.PasteFromXlsClipboardFormat(10, 5, TVxlInsertMode::NoneDown, stream);  // at E10
  TTempFolder folder;
  target.SaveFile(FromUtf8(folder.File("pasted.xlsx")), TFileFormats::Automatic);
  // The block B2:C4 is E10:F12; its formula now refers to the cell above it there.
  EXPECT_EQ(RunPython(folder.File("pasted.xlsx"), R"(import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows():
    for c in row:
        if c.value is not None: print(c.coordinate, repr(c.value), c.number_format)
print(sorted(str(m) for m in ws.merged_cells.ranges)))"),
            "E10 1.5 0.00\nF10 'text' General\nE11 '=E10*2' General\nF11 'merged' General\nE12 7 General\n"
            "E14 'stays' General\n['F11:F12']\n");
}

// The text of each cell as the tab-separated copy writes it: as shown, quoted when it holds a tab,
// a quote or a line end.
TEST(XlsFileClipboard, ABlockCopiesAsTabSeparatedTextOfTheShownValues) {
  InitializeEngine();
  TXlsFile file;
  FillSource(file);
  file.SetCellValue(5, 2, TCellValue::CreateString(u"a\tb"), -1);
  file.SetCellValue(5, 3, TCellValue::CreateString(u"say \"hi\""), -1);
  file.SetCellValue(6, 2, TCellValue::CreateString(u"two\nlines"), -1);
  std::u16string text = u"kept|";  // the copy appends to what the caller has
  file.CopyToClipboardFormat(TXlsCellRange::Create(2, 2, 6, 3), &text, nullptr);
  EXPECT_EQ(ToUtf8(text),
            "kept|1.50\ttext\r\n3\tmerged\r\n7\t\r\n\"a\tb\"\t\"say \"\"hi\"\"\"\r\n\"two\nlines\"\t\r\n");
}

TEST(XlsFileClipboard, PastedTextIsTypedIntoCellsByTheInsertMode) {
  InitializeEngine();
  const std::u16string text = u"1\tx\r\n\"a\tb\"\t2.5\r\n=1+1\t\r\n";
  const struct {
    TVxlInsertMode mode;
    const char* seen;  // C3:D6 after the paste, the old C3 "old" included
  } cases[] = {
      {TVxlInsertMode::NoneDown, "C3 1\nD3 'x'\nC4 'a\\tb'\nD4 2.5\nC5 '=1+1'\n"},
      // The block's room pushes the cells below it down.
      {TVxlInsertMode::BlockDown, "C3 1\nD3 'x'\nC4 'a\\tb'\nD4 2.5\nC5 '=1+1'\nC6 'old'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    TXlsFile file(true);
    file.NewFile(1, 0);
    file.SetCellValue(3, 3, TCellValue::CreateString(u"old"), -1);
    file.PasteFromTextClipboardFormat(3, 3, c.mode, text);
    TTempFolder folder;
    file.SaveFile(FromUtf8(folder.File("text.xlsx")), TFileFormats::Automatic);
    EXPECT_EQ(RunPython(folder.File("text.xlsx"), R"(import openpyxl
for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows():
    for c in row:
        if c.value is not None: print(c.coordinate, repr(c.value)))"),
              c.seen);
  }
}

TEST(XlsFileClipboard, NothingIsPastedFromAChartSheetOrAnEmptyText) {
  InitializeEngine();
  TXlsFile charts;
  charts.OpenFile(FromUtf8(RealFixture("xlsxwriter/chartsheet01.xlsx")), TFileFormats::Automatic);
  charts.SetActiveSheet(2);  // the chart sheet
  TMemoryStream chart;
  charts.CopyToClipboardFormat(TXlsCellRange::Create(1, 1, 5, 5), nullptr, &chart);

  TXlsFile file;
  file.NewFile(1, 0);
  file.SetCellValue(1, 1, TCellValue::CreateNumber(5), -1);
  chart.SetPosition(0);
  file.PasteFromXlsClipboardFormat(1, 1, TVxlInsertMode::BlockDown, chart);
  file.PasteFromTextClipboardFormat(1, 1, TVxlInsertMode::BlockDown, u"");
  EXPECT_EQ(file.GetCellValueOnly(1, 1).Number, 5);
  EXPECT_EQ(file.GetRowCount(), 1);
  // The sheet goes on as before.
  file.SetCellValue(2, 1, TCellValue::CreateNumber(6), -1);
  EXPECT_EQ(file.GetRowCount(), 2);
}

TEST(XlsFileClipboard, ArgumentsAreCheckedInTheirOrder) {
  InitializeEngine();
  TXlsFile closed;
  TMemoryStream stream;
  std::u16string text;
  EXPECT_EQ(EngineErrorOf([&] { closed.CopyToClipboardFormat(TXlsCellRange::Create(1, 1, 1, 1), &text, nullptr); }),
            "Vxl 2");
  EXPECT_EQ(EngineErrorOf([&] { closed.PasteFromTextClipboardFormat(1, 1, TVxlInsertMode::NoneDown, u"1"); }), "Vxl 2");
  TXlsFile file;
  file.NewFile(1, 0);
  const struct {
    TXlsCellRange range;
    const char* error;
  } copies[] = {
      {TXlsCellRange::Create(0, 0, 0, 0), "Vxl 3"},        // the top first
      {TXlsCellRange::Create(1, 0, 1048577, 0), "Vxl 4"},  // then the left
      {TXlsCellRange::Create(1, 1, 1048577, 16385), "Vxl 3"},
      {TXlsCellRange::Create(1, 1, 1048576, 16385), "Vxl 4"},
      {TXlsCellRange::Create(1048576, 16384, 1, 1), "none"},  // corners in any order
  };
  for (const auto& c : copies)
    EXPECT_EQ(EngineErrorOf([&] { file.CopyToClipboardFormat(c.range, nullptr, nullptr); }), c.error)
        << c.range.Top << "," << c.range.Left << ":" << c.range.Bottom << "," << c.range.Right;
  const struct {
    int32_t row, col;
    const char* error;
  } pastes[] = {{0, 0, "Vxl 3"}, {1048577, 1, "Vxl 3"}, {1, 0, "Vxl 4"}, {1, 16385, "Vxl 4"}};
  for (const auto& c : pastes) {
    EXPECT_EQ(EngineErrorOf([&] { file.PasteFromTextClipboardFormat(c.row, c.col, TVxlInsertMode::NoneDown, u"1"); }),
              c.error);
    EXPECT_EQ(EngineErrorOf([&] { file.PasteFromXlsClipboardFormat(c.row, c.col, TVxlInsertMode::NoneDown, stream); }),
              c.error);
  }
}

// Without a text or a stream the copy only brings the formula results up to date.
TEST(XlsFileClipboard, ACopyToNothingRecalculates) {
  InitializeEngine();
  TXlsFile file;
  file.NewFile(1, 0);
  file.SetCellValue(1, 1, TCellValue::CreateNumber(4), -1);
  file.SetCellFromText(1, 2, u"=A1*3");
  file.CopyToClipboardFormat(TXlsCellRange::Create(1, 1, 1, 1), nullptr, nullptr);
  EXPECT_EQ(file.GetCellValueOnly(1, 2).Result.Number, 12);
  file.SetCellValue(1, 1, TCellValue::CreateNumber(5), -1);
  file.CopyToClipboardFormat(TXlsCellRange::Create(1, 1, 1, 1), nullptr, nullptr);
  EXPECT_EQ(file.GetCellValueOnly(1, 2).Result.Number, 15);
}

}  // namespace
}  // namespace Vexilo
