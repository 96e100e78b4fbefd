// Pocket Excel files. No other program reads them, so a workbook written by python3-openpyxl is
// saved as .pxl and read back here (cells, formulas, names, fonts, formats, sizes, panes), and the
// workbook read back is saved as .xls for xlrd; streams built byte by byte check what our writer
// does not produce (version 1 files, colours, format numbering, global names, damaged streams).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/VxlFormat.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileDumps.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"
#include "XlsAdapter/workbook/NameRecordList.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::Dump;
using testing::EngineErrorOf;
using testing::kOpenpyxlFormulas;
using testing::RunPython;
using testing::TTempFolder;
using testing::XlrdDump;
using Bytes = std::vector<uint8_t>;

const char* const kPocketSourceScript = R"py(import openpyxl, datetime
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Arved'
ws['A1'] = 'Tere õhtust'
ws['B1'] = 12.5
ws['C1'] = True
ws['D1'] = '=B1*2'
ws['E1'] = '=A1&"!"'
ws['F1'] = '=SUM(Teine!A1:A2)'
ws['G1'] = '=Hind*2'
ws['H1'] = '=IF(B1>3,"suur","väike")'
ws['I1'] = '=A20000+1'
ws['A2'] = datetime.datetime(2021, 3, 4)
ws['A2'].number_format = 'dd.mm.yyyy'
ws['B2'] = 7
ws['B2'].font = Font(name='Arial', size=14, bold=True, color='FFFF0000')
ws['B2'].fill = PatternFill('solid', fgColor='FFFFFF00')
ws['B2'].border = Border(left=Side('thin'), bottom=Side('thin'))
ws['B2'].alignment = Alignment(horizontal='center', vertical='center', wrap_text=True)
ws.row_dimensions[2].height = 30
ws.column_dimensions['B'].width = 20
ws.freeze_panes = 'B2'
ws2 = wb.create_sheet('Teine')
ws2['A1'] = 1
ws2['A2'] = 2
ws2['B1'] = '=A1+A2'
wb.defined_names.append(DefinedName('Hind', attr_text='Arved!$B$1'))
wb.defined_names.append(DefinedName('Kaugel', attr_text='Arved!$A$20000'))
wb.save(sys.argv[1]))py";

std::string Formulas(TXlsFile& workbook, const std::string& package) {
  workbook.Save(FromUtf8(package));
  return RunPython(package, kOpenpyxlFormulas);
}

// Each line of the text that does not hold the part.
std::string Without(const std::string& text, const std::string& part) {
  std::string out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    if (text.substr(start, end - start).find(part) == std::string::npos) out += text.substr(start, end - start + 1);
  return out;
}

class PocketExcel : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = folder_.File("source.xlsx");
    ASSERT_EQ(RunPython(source_, kPocketSourceScript), "");
    original_.Open(FromUtf8(source_));
    pxl_ = folder_.File("saved.pxl");
    original_.Save(FromUtf8(pxl_));
    reopened_.Open(FromUtf8(pxl_));
  }

  TTempFolder folder_;
  std::string source_, pxl_;
  TXlsFile original_, reopened_;
};

TEST_F(PocketExcel, CellsRoundTripAndReadTheSameInXlrdWhenSavedAsXls) {
  EXPECT_EQ(reopened_.GetFileFormat(), TFileFormats::Pxl);
  const std::string cells = Dump(original_, false);
  ASSERT_NE(cells.find("Tere"), std::string::npos);
  EXPECT_EQ(Dump(reopened_, false), cells);
  const std::string binary = folder_.File("reopened.xls");
  reopened_.Save(FromUtf8(binary));
  EXPECT_EQ(XlrdDump(binary), Dump(reopened_));
}

TEST_F(PocketExcel, FormulasAndNamesRoundTripExceptWhatPocketExcelCannotHold) {
  const std::string expected = Formulas(original_, folder_.File("original.xlsx"));
  ASSERT_NE(expected.find("Teine!A1:A2"), std::string::npos) << expected;
  // Row 20000 is beyond Pocket Excel: the cell keeps its value and the name is left out.
  EXPECT_EQ(Formulas(reopened_, folder_.File("reopened.xlsx")), Without(Without(expected, "A20000"), "Kaugel"));
  int32_t xf = 0;
  EXPECT_EQ(reopened_.GetCellValue(1, 9, xf).IsFormula(), false);
}

TEST_F(PocketExcel, FontsFormatsSizesAndPanesRoundTrip) {
  for (int32_t col = 1; col <= 2; ++col) {
    SCOPED_TRACE(col);
    int32_t xf1 = 0, xf2 = 0;
    original_.GetCellValue(2, col, xf1);
    reopened_.GetCellValue(2, col, xf2);
    const TVxlFormat before = original_.GetFormat(xf1), after = reopened_.GetFormat(xf2);
    EXPECT_EQ(ToUtf8(after.Format), ToUtf8(before.Format));
    EXPECT_EQ(ToUtf8(after.Font.Name), ToUtf8(before.Font.Name));
    EXPECT_EQ(after.Font.Size20, before.Font.Size20);
    EXPECT_EQ(after.Font.Style, before.Font.Style);
    EXPECT_EQ(after.Font.Color.ToUIColor(&reopened_).Argb, before.Font.Color.ToUIColor(&original_).Argb);
    EXPECT_EQ(after.FillPattern.Pattern, before.FillPattern.Pattern);
    EXPECT_EQ(after.FillPattern.FgColor.ToUIColor(&reopened_).Argb, before.FillPattern.FgColor.ToUIColor(&original_).Argb);
    EXPECT_EQ(after.Borders.Left.Style, before.Borders.Left.Style);
    EXPECT_EQ(after.Borders.Bottom.Style, before.Borders.Bottom.Style);
    EXPECT_EQ(after.Borders.Top.Style, before.Borders.Top.Style);
    EXPECT_EQ(after.HAlignment, before.HAlignment);
    EXPECT_EQ(after.WrapText, before.WrapText);
  }
  EXPECT_EQ(reopened_.GetRowHeight(2), original_.GetRowHeight(2));
  EXPECT_EQ(reopened_.GetColWidth(2), original_.GetColWidth(2));
  const TWindow& window = reopened_.Workbook().Sheets[0]->Window();
  ASSERT_TRUE(window.Pane && window.Window2);
  EXPECT_TRUE(window.Window2->GetFrozen());
  EXPECT_EQ(window.Pane->X, 1);
  EXPECT_EQ(window.Pane->Y, 1);
}

// The stream tests build their bytes in a namespace of their own: the Excel 95 stream tests of this
// folder have builders of the same names.
namespace PocketStreams {

// Streams of both versions, record by record: a one-byte id and the fixed part, then texts.
Bytes Word(uint16_t value) { return {uint8_t(value & 0xFF), uint8_t(value >> 8)}; }
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A version 1 workbook: a font of colour 200, an XF filled with colour 0 and one with the second of
// two FORMATs, a sheet, a workbook-level NAME (sheet 0xFFFF) and on the sheet a row 20 pixels high,
// a label, a number in that format and a formula.
Bytes Version1Workbook() {
  const Bytes font = Join({{49}, Word(200), Word(0), {200, 0}, Word(400), Word(0), {0, 0, 0, 0, 5}, Text("Arial")});
  Bytes xfBody(22, 0);
  xfBody[12] = 0x22;  // centred, vertically centred
  xfBody[13] = 0x05;  // top and bottom lines
  xfBody[14] = 0;     // fill colour 0
  Bytes numberXfBody(22, 0);
  numberXfBody[4] = 234;
  numberXfBody[14] = 255;  // no fill
  const Bytes xf = Join({{224}, xfBody, {224}, numberXfBody});
  const Bytes format1 = Join({{30, 4}, Text("0.00")});
  const Bytes format2 = Join({{30, 5}, Text("0.000")});
  const Bytes sheet = Join({{133, 0, 4}, Text("Leht")});
  const Bytes name = Join({{24, 4}, Word(4), Word(0xFFFF), Text("Kolm"), {0x1E, 3, 0, 0x15}});
  const Bytes row = Join({{8}, Word(0), Word(20), {0, 0}, Word(0)});
  const Bytes label = Join({{4}, Word(0), {0}, Word(0), Word(3), Text("abc")});
  Bytes number = Join({{3}, Word(0), {1}, Word(1), Bytes(8, 0)});
  number[6 + 7] = 0x40;  // 2.0
  const Bytes formula = Join({{6}, Word(0), {2}, Word(0), Bytes(8, 0), {0}, Word(8), {0x24, 0, 0xC0, 1, 0x1E, 1, 0, 0x03}});
  return Join({{9}, Word(9), Word(5), font, xf, format1, format2, sheet, name, {10},
               {9}, Word(9), Word(0x10), row, label, number, formula, {10}});
}

std::unique_ptr<TXlsFile> OpenBytes(const Bytes& bytes, TFileFormats format = TFileFormats::Automatic) {
  auto workbook = std::make_unique<TXlsFile>();
  TMemoryStream stream(bytes);
  workbook->OpenStream(stream, format);
  return workbook;
}

TEST(PocketExcelStreams, AVersion1StreamOpensAndSavesAsXlsThatXlrdReads) {
  std::unique_ptr<TXlsFile> workbook = OpenBytes(Version1Workbook());
  EXPECT_EQ(workbook->GetFileFormat(), TFileFormats::Pxl);
  const TNameRecordList& names = workbook->Workbook().Globals().Names;
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names.GetNameSheet(0), -1);  // 0xFFFF: the workbook's
  TTempFolder folder;
  const std::string saved = folder.File("version1.xls");
  workbook->Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved, R"(book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = book.sheet_by_index(0)
print(s.name, s.cell_value(0, 0), s.cell_value(0, 1))
print(s.rowinfo_map[0].height)
print(book.format_map[233].format_str, book.format_map[234].format_str, book.format_map[book.xf_list[s.cell_xf_index(0, 1)].format_key].format_str)
print(book.font_list[0].colour_index, book.xf_list[s.cell_xf_index(0, 0)].background.pattern_colour_index)
print([(n.name, n.scope) for n in book.name_obj_list]))"),
            "Leht abc 2.0\n"
            "300\n"                       // 20 pixels are 300 twips
            "0.00 0.000 0.000\n"          // FORMAT records take 233, 234 in file order
            "64 8\n"                      // colour 200 is automatic, 0 is palette entry 8
            "[('Kolm', -1)]\n");
  int32_t xf = 0;
  EXPECT_EQ(ToUtf8(workbook->GetCellValue(1, 3, xf).AsFormula().Text), "=B1+1");
}

TEST(PocketExcelStreams, BadStreamsFailWithTheEngineErrorsAndKeepTheOpenWorkbook) {
  const Bytes start = Join({{9}, Word(0x010F), Word(5)});
  struct TCase {
    const char* Name;
    Bytes Stream;
    std::string Expected;
  } cases[] = {
      {"unknown record id", Join({start, {200}}), "Xls 59"},
      {"password protected", Join({start, {47}, Bytes(14, 0)}), "Xls 5"},
      {"STRING after a number", Join({start, {133, 0, 1}, Word('S'), {10}, {9}, Word(0x010F), Word(0x10),
                                      {3}, Word(0), {0}, Word(0), Bytes(8, 0), {7}, Word(1), Word('x'), {10}}), "Xls 4"},
      {"record cut short", Join({start, {49}, Bytes(5, 0)}), "Xls 4"},
      {"label longer than the stream", Join({start, {133, 0, 1}, Word('S'), {10}, {9}, Word(0x010F), Word(0x10),
                                             {4}, Word(0), {0}, Word(0), Word(500), Word('x')}), "Xls 4"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile workbook;
    workbook.NewFile(1, 0);
    workbook.SetCellFromText(1, 1, u"kept");
    TMemoryStream stream(c.Stream);
    EXPECT_EQ(EngineErrorOf([&] { workbook.OpenStream(stream, TFileFormats::Pxl); }), c.Expected);
    int32_t xf = 0;
    EXPECT_EQ(ToUtf8(workbook.GetCellValue(1, 1, xf).ToString().ToString()), "kept");
  }
  // A first BOF of a version Pocket Excel files do not have: no Pocket Excel stream.
  EXPECT_EQ(EngineErrorOf([] { OpenBytes(Join({{9}, Word(0x0109), Word(5), {10}}), TFileFormats::Pxl); }), "Xls 63");
}

// Pocket Excel holds worksheets only: a workbook with a sheet of another kind (here a macro sheet
// beside a worksheet) is not saved in that form, and stays as it was; as .xls it saves whole.
TEST(PocketExcelStreams, ASheetPocketExcelCannotHoldRefusesThePocketExcelSave) {
  const Bytes start = Join({{9}, Word(0x010F), Word(5)});
  const Bytes stream = Join({start, {133, 0, 1}, Word('W'), {133, 0, 1}, Word('M'), {10},
                             {9}, Word(0x010F), Word(0x10), {3}, Word(0), {0}, Word(0), Bytes(8, 0), {10},
                             {9}, Word(0x010F), Word(0x40), {10}});
  std::unique_ptr<TXlsFile> workbook = OpenBytes(stream);
  ASSERT_EQ(workbook->GetSheetCount(), 2);
  workbook->SetActiveSheet(1);
  workbook->SetCellFromText(1, 1, u"kept");
  TMemoryStream pocket;
  EXPECT_EQ(EngineErrorOf([&] { workbook->SaveStream(pocket, TFileFormats::Pxl); }), "Xls 6");
  int32_t xf = 0;
  EXPECT_EQ(ToUtf8(workbook->GetCellValue(1, 1, xf).ToString().ToString()), "kept");
  TTempFolder folder;
  const std::string saved = folder.File("macro_sheet.xls");
  workbook->Save(FromUtf8(saved));
  // xlrd lists worksheets only.
  EXPECT_EQ(RunPython(saved, "b = xlrd.open_workbook(sys.argv[1])\nprint(b.sheet_names(), b.sheet_by_index(0).cell_value(0, 0))"),
            "['W'] kept\n");
  TXlsFile reopened;
  reopened.Open(FromUtf8(saved));
  ASSERT_EQ(reopened.GetSheetCount(), 2);
  EXPECT_EQ(ToUtf8(reopened.GetSheetName(2)), "M");
}

}  // namespace PocketStreams
}  // namespace
}  // namespace Vexilo
