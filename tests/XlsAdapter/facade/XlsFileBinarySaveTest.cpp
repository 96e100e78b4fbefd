// Saving binary workbooks: what other readers (python3-xlrd, olefile) find in a saved .xls of a
// workbook made by the test, with the sheets, records and settings that earlier saves lost or wrote
// where no reader looks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Float64;
using testing::Text16;
using testing::Words;
using testing::operator+;
using testing::EngineErrorOf;
using testing::RealFixture;
using testing::kXlsRecordsImport;
using testing::RunPython;
using testing::TTempFolder;
using testing::TRecordList;
using testing::TXlsRecordFixture;

// Each BOUNDSHEET's kind and the type of the BOF it points at, then the sheets xlrd lists.
const char* const kSheetKinds = R"(import olefile, struct
data = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
p = 0
while p + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, p)
    if rid == 0x0A:
        break
    if rid == 0x85:
        offset, visibility, kind = struct.unpack_from('<IBB', data, p + 4)
        print(kind, hex(struct.unpack_from('<H', data, offset + 6)[0]))
    p += 4 + size
print(xlrd.open_workbook(sys.argv[1]).sheet_names())
)";

// What a script prints for the source opened (and changed) and saved as "saved.xls" in the folder;
// read back (and checked) and saved again as "again.xls", the file prints the same.
std::string PrintedForSaved(const TTempFolder& folder, const std::string& source, const std::string& script,
                            const std::function<void(TXlsFile&)>& change = {},
                            const std::function<void(TXlsFile&)>& check = {}) {
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  if (change) change(book);
  book.Save(FromUtf8(folder.File("saved.xls")));
  TXlsFile again(true);
  again.Open(FromUtf8(folder.File("saved.xls")));
  if (check) check(again);
  again.Save(FromUtf8(folder.File("again.xls")));
  const std::string printed = RunPython(folder.File("saved.xls"), script);
  EXPECT_EQ(RunPython(folder.File("again.xls"), script), printed) << "saved again";
  return printed;
}

// A binary workbook with a worksheet, a chart sheet, a macro sheet and a VBA module.
void WriteKeptSheets(const TTempFolder& folder, const std::string& path) {
  TXlsRecordFixture fixture(folder.File(""), 1);
  testing::AddKeptSheets(fixture);
  fixture.Write(path);
}

// Chart sheets and macro sheets are saved as sub-streams of their own kind: a chart sheet of a
// binary file with the records it was read with, one of a package (whose chart is kept as XML) as
// an empty chart; every BOUNDSHEET has the kind of its BOF, so xlrd opens the file and lists the
// worksheets, and the engine reads the same kinds of sheet back.
TEST(XlsFileBinarySave, ChartAndMacroSheetsSaveAsSubStreamsOfTheirOwnKind) {
  TTempFolder folder;
  WriteKeptSheets(folder, folder.File("kept.xls"));
  const struct {
    std::string source;
    const char* kinds;
    std::vector<TSheetType> types;
  } cases[] = {
      {folder.File("kept.xls"), "0 0x10\n2 0x20\n1 0x40\n6 0x6\n['Sheet1']\n",
       {TSheetType::Worksheet, TSheetType::Chart, TSheetType::MacroSheet, TSheetType::Unsupported}},
      {RealFixture("xlsxwriter/chartsheet01.xlsx"), "0 0x10\n2 0x20\n['Sheet1']\n",
       {TSheetType::Worksheet, TSheetType::Chart}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string kinds = PrintedForSaved(folder, c.source, kSheetKinds, {}, [&](TXlsFile& again) {
      ASSERT_EQ(again.GetSheetCount(), int32_t(c.types.size()));
      for (int32_t i = 0; i < again.GetSheetCount(); ++i) EXPECT_EQ(again.GetSheetTypeOfSheet(i + 1), c.types[i]) << i;
    });
    EXPECT_EQ(kinds, c.kinds);
  }
}

// The cached values of another workbook's cells (XCT and CRN after its SUPBOOK), which other
// programs show for formulas over that book while it is not open, are written back after the
// book's SUPBOOK as read, also when a formula of the workbook refers to the book.
TEST(XlsFileBinarySave, CachedValuesOfAnotherWorkbookAreKept) {
  TTempFolder folder;
  TXlsRecordFixture fixture(folder.File(""), 1);
  const Bytes supBook = Words({1}) + Text16("\x01" "Book2.xls") + Text16("Data");
  const TRecordList cache = {{0x0059, Words({3, 0})},
                             {0x005A, Bytes{0, 0} + Words({0}) + Bytes{1} + Float64(100)},
                             {0x005A, Bytes{0, 0} + Words({1}) + Bytes{1} + Float64(200)},
                             {0x005A, Bytes{0, 0} + Words({2}) + Bytes{2} + Text16("abc")}};
  TRecordList records = {{0x01AE, supBook}};
  records.insert(records.end(), cache.begin(), cache.end());
  fixture.InsertBefore(0, 0x000A, records);
  fixture.Write(folder.File("linked.xls"));

  // The records after the book's SUPBOOK, with the bodies of the cache ones.
  const std::string script = kXlsRecordsImport + R"(after = None
for r in xls.records(sys.argv[1]):
    if r.sheet != 0:
        break
    if r.id == 0x1AE:
        after = b'Book2' in r.body
    elif after and r.id in (0x59, 0x5A):
        print(hex(r.id), r.body.hex())
    else:
        after = False
xlrd.open_workbook(sys.argv[1])
)";
  std::string expected;
  for (const auto& [id, body] : cache) {
    static const char* const kHex = "0123456789abcdef";
    expected += (id == 0x0059 ? "0x59 " : "0x5a ");
    for (uint8_t b : body) expected += kHex[b >> 4], expected += kHex[b & 15];
    expected += "\n";
  }
  const auto link = [](TXlsFile& book) {
    book.SetCellValueOnSheet(1, 1, 1, TCellValue::CreateFormula(TFormula::CreateFromText(u"=[Book2.xls]Data!A1+[Book2.xls]Data!A2")), -1);
  };
  EXPECT_EQ(PrintedForSaved(folder, folder.File("linked.xls"), script, link), expected);
}

// A comment: its box is a shape of the sheet's drawing (MSODRAWING, OBJ of a note, TXO with its
// text), and its NOTE record names the box's object id. A reader links the two only when the NOTE
// comes after the box, as the format orders them.
TEST(XlsFileBinarySave, CommentsAreWrittenAfterTheDrawingThatHoldsTheirText) {
  TTempFolder folder;
  TXlsRecordFixture fixture(folder.File(""), 1);
  const Bytes objectData = Bytes{0x00, 0x00, 0x11, 0xF0, 0, 0, 0, 0};
  const Bytes textBoxData = Bytes{0x00, 0x00, 0x0D, 0xF0, 0, 0, 0, 0};
  const Bytes noteObject = Words({0x15, 18, 0x19, 1, 0x4011}) + Bytes(12, 0) + Words({0x0D, 22}) + Bytes(22, 0) + Words({0, 0});
  const Bytes textObject = Words({0x0212, 0}) + Bytes(6, 0) + Words({5, 16, 0, 0});
  const std::string hello = "Hello";
  fixture.InsertBefore(1, 0x023E, {{0x00EC, objectData},
                                   {0x005D, noteObject},
                                   {0x00EC, textBoxData},
                                   {0x01B6, textObject},
                                   {0x003C, Bytes{0} + Bytes(hello.begin(), hello.end())},
                                   {0x003C, Words({0, 0, 0, 0, 5, 0, 0, 0})},
                                   {0x001C, Words({2, 1, 0, 1}) + Text16("Ann") + Bytes{0}}});
  fixture.Write(folder.File("note.xls"));
  const char* const notes = R"(book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for (r, c), note in sorted(book.sheet_by_index(0).cell_note_map.items()):
    print(r, c, note.author, note.text)
)";
  EXPECT_EQ(PrintedForSaved(folder, folder.File("note.xls"), notes), "2 1 Ann Hello\n");
}

// A button runs a macro named by a defined name without a formula (a VBA procedure), which its
// OBJ record's macro link addresses by position: the save keeps the name, and every name before it,
// so that the link still names the macro.
TEST(XlsFileBinarySave, NamesOfMacrosBoundToControlsAreKept) {
  TTempFolder folder;
  TXlsRecordFixture fixture(folder.File(""), 1);
  const auto name = [](const std::string& text, uint16_t options) {
    return Words({options}) + Bytes{0, uint8_t(text.size())} + Words({0, 0, 0}) + Bytes(4, 0) + Bytes{0} +
           Bytes(text.begin(), text.end());
  };
  fixture.InsertBefore(0, 0x000A, {{0x00D3, {}},
                                   {0x01AE, Words({1, 0x0401})},
                                   {0x0017, Words({1, 0, 0xFFFE, 0xFFFE})},
                                   {0x0018, name("Unused", 0)},
                                   {0x0018, name("Button1_Click", 0x000C)}});
  // The macro link: formula size 7, 4 reserved bytes, PtgNameX (EXTERNSHEET 0, name 2), a pad byte.
  const Bytes macroLink = Words({7}) + Bytes(4, 0) + Bytes{0x39} + Words({0, 2, 0}) + Bytes{0};
  const Bytes button = Words({0x15, 18, 0x07, 1, 0x6011}) + Bytes(12, 0) + Words({0x04, uint16_t(macroLink.size())}) +
                       macroLink + Words({0, 0});
  fixture.InsertBefore(1, 0x023E, {{0x00EC, Bytes{0x00, 0x00, 0x11, 0xF0, 0, 0, 0, 0}}, {0x005D, button}});
  fixture.Write(folder.File("button.xls"));
  // The name each OBJ's macro link addresses, as xlrd reads the names.
  const std::string links = kXlsRecordsImport + R"(book = xlrd.open_workbook(sys.argv[1])
for r in xls.records(sys.argv[1]):
    for ft, cb, at in xls.obj_parts(r.body) if r.id == xls.OBJ else ():
        if ft == 4:
            ptg, sheet, index = struct.unpack_from('<BHH', r.body, at + 10)
            name = book.name_obj_list[index - 1]
            print(hex(ptg), name.name, name.macro, name.vbasic)
)";
  EXPECT_EQ(PrintedForSaved(folder, folder.File("button.xls"), links), "0x39 Button1_Click 1 1\n");
}

// Excel may write a column break at column 65535, beyond any sheet: it starts no page, and the file
// saves without it.
TEST(XlsFileBinarySave, PageBreaksOutsideTheSheetAreDropped) {
  TTempFolder folder;
  TXlsRecordFixture fixture(folder.File(""), 1);
  fixture.InsertBefore(1, 0x023E, {{0x001A, Words({2, 4, 0, 65535, 65535, 0, 65535})}});
  fixture.Write(folder.File("breaks.xls"));
  TXlsFile book(true);
  book.Open(FromUtf8(folder.File("breaks.xls")));
  const std::string saved = folder.File("saved.xls");
  EXPECT_EQ(EngineErrorOf([&] { book.Save(FromUtf8(saved)); }), "none");
  EXPECT_EQ(RunPython(saved, "print(xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0).vertical_page_breaks)"),
            "[(4, 0, 65535)]\n");
}

// A sheet with more rows or columns than a binary file holds is refused, and the message says which.
TEST(XlsFileBinarySave, ASheetBeyondTheFilesRowsIsRefusedByName) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(2, 0);
  book.SetCellValueOnSheet(2, 70000, 1, TCellValue::CreateNumber(1), -1);
  const std::string saved = folder.File("big.xls");
  std::u16string message;
  int32_t code = 0;
  try {
    book.Save(FromUtf8(saved));
  } catch (const EVexiloXlsAdapterException& e) {
    message = e.Message(), code = e.ErrorCode();
  }
  EXPECT_EQ(code, int32_t(XlsErr::TooManyRows));
  EXPECT_EQ(ToUtf8(message),
            "Sheet \"Sheet2\": Too many rows (70000): The maximum number of rows supported by this file format is 65536.");
  EXPECT_FALSE(std::filesystem::exists(saved));
  // The same workbook saves as a package, which holds the rows.
  EXPECT_EQ(EngineErrorOf([&] { book.Save(FromUtf8(folder.File("big.xlsx"))); }), "none");
  EXPECT_EQ(RunPython(folder.File("big.xlsx"), "import openpyxl\nprint(openpyxl.load_workbook(sys.argv[1])['Sheet2'].max_row)"),
            "70000\n");
}

// A cell set on a sheet kept as records (a VBA module, a chart sheet) would be lost on save: it is
// refused. Worksheets and macro sheets take cells.
TEST(XlsFileBinarySave, CellsAreRefusedOnSheetsKeptAsRecords) {
  TTempFolder folder;
  WriteKeptSheets(folder, folder.File("kept.xls"));
  TXlsFile book(true);
  book.Open(FromUtf8(folder.File("kept.xls")));
  const struct {
    int32_t sheet;
    const char* error;
  } cases[] = {{1, "none"}, {2, "Vxl 8"}, {3, "none"}, {4, "Vxl 8"}};
  for (const auto& c : cases)
    EXPECT_EQ(EngineErrorOf([&] { book.SetCellValueOnSheet(c.sheet, 3, 2, TCellValue::CreateNumber(42), -1); }), c.error)
        << c.sheet;
  const std::string saved = folder.File("saved.xls");
  book.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved, "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_value(2, 1))"), "42.0\n");
  TXlsFile again(true);
  again.Open(FromUtf8(saved));
  for (const auto& c : cases) {
    int32_t xf = 0;
    const bool kept = std::string(c.error) == "none";
    EXPECT_EQ(again.GetCellValueOnSheet(c.sheet, 3, 2, xf).IsEmpty(), !kept) << c.sheet;
  }
}

// A package written without cached values (as openpyxl writes them) is calculated at open, so a
// binary save holds the formulas' results without the always-calculate bit (which marks a formula
// still without a result), as it does after a recalculation.
TEST(XlsFileBinarySave, FormulasOfAPackageWithoutCachedValuesSaveTheirResults) {
  TTempFolder folder;
  const std::string source = folder.File("uncalculated.xlsx");
  ASSERT_EQ(RunPython(source, R"(import openpyxl
book = openpyxl.Workbook()
book.active['A1'] = 5
book.active['B1'] = '=A1*2'
book.active['C1'] = '=B1+1'
book.save(sys.argv[1]))"), "");
  // Each FORMULA record's result field (a number, or the type byte of a special one), its
  // always-calculate bit, and the value xlrd reads.
  const std::string script = kXlsRecordsImport + R"(sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
for r in xls.records(sys.argv[1]):
    if r.id == 0x06:
        col, options = struct.unpack_from('<H', r.body, 2)[0], struct.unpack_from('<H', r.body, 14)[0]
        result = 'type %d' % r.body[6] if r.body[12:14] == b'\xff\xff' else struct.unpack_from('<d', r.body, 6)[0]
        print(col, result, options & 1, repr(sheet.cell_value(0, col))))";
  const struct {
    const char* Name;
    bool Recalculate;
    const char* Expected;
  } cases[] = {
      {"as opened", false, "1 10.0 0 10.0\n2 11.0 0 11.0\n"},
      {"calculated", true, "1 10.0 0 10.0\n2 11.0 0 11.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    if (c.Recalculate) book.Recalc(true);
    const std::string saved = folder.File("saved.xls");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, script), c.Expected);
  }
}

TEST(XlsFileBinarySave, NumberFormatsWithIdsBeyondTheBinaryRangeTakeFreeIds) {
  // A package may number its custom formats as it likes (1000, 1001): the .xls save gives them free
  // ids of its range, the cells' XFs following, and the workbook keeps the package's ids.
  TTempFolder folder;
  const std::string source = folder.File("format_ids.xlsx");
  ASSERT_EQ(RunPython(source, R"(import openpyxl, zipfile
book = openpyxl.Workbook()
for row, code in enumerate(('0.000', '#,##0.0000', '0.0%'), 1):
    book.active.cell(row, 1, 1.5).number_format = code
book.save(sys.argv[1] + '.tmp')
with zipfile.ZipFile(sys.argv[1] + '.tmp') as source, zipfile.ZipFile(sys.argv[1], 'w') as target:
    for item in source.infolist():
        data = source.read(item.filename)
        if item.filename == 'xl/styles.xml':
            data = data.replace(b'numFmtId="164"', b'numFmtId="1000"').replace(b'numFmtId="165"', b'numFmtId="1001"')
        target.writestr(item, data))"), "");
  TXlsFile book(true);
  book.Open(FromUtf8(source));
  const std::string saved = folder.File("format_ids.xls");
  book.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved, R"(book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
for row in range(3):
    print(book.format_map[book.xf_list[sheet.cell_xf_index(row, 0)].format_key].format_str))"),
            "0.000\n#,##0.0000\n0.0%\n");
  TXlsFile binary(true);
  binary.Open(FromUtf8(saved));
  EXPECT_EQ(ToUtf8(binary.GetCellDisplayText(2, 1).ToString()), "1.5000");
  // A package saved afterwards has the ids the workbook was read with.
  const std::string package = folder.File("again.xlsx");
  book.Save(FromUtf8(package));
  EXPECT_EQ(RunPython(package, R"py(import re, zipfile
styles = zipfile.ZipFile(sys.argv[1]).read('xl/styles.xml').decode()
print(sorted(re.findall(r'<numFmt [^>]*numFmtId="(\d+)"', styles)))
import openpyxl
print([c.number_format for c in openpyxl.load_workbook(sys.argv[1]).active['A']]))py"),
            "['1000', '1001', '166']\n['0.000', '#,##0.0000', '0.0%']\n");
}

}  // namespace
}  // namespace Vexilo
