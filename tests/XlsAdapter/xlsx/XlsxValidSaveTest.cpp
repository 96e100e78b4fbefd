// Saves that other readers take as they are and that lose nothing: values a binary workbook can hold
// but the package schema cannot (a font family above 14, a style without a name, a number format
// without a code, a NaN) written as valid ones; newer functions keep their "_xlfn." prefix and sheet
// names that read as cells keep their quotes; a paper size stays when usePrinterDefaults is false;
// a text longer than a cell holds is cut on both saves and reported. Each saved file is read by
// openpyxl (after xmllint) or xlrd.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFont.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/formats/StyleRecord.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "XlsAdapter/xlsx/XlsxTestUtil.h"

namespace Vexilo {
namespace {

using testing::kMainNs;

const std::string kValidRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

class XlsxValidSave : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngine(); }
};

std::string SavedAs(TXlsFile& book, const testing::TTempFolder& folder, const std::string& name) {
  const std::string path = folder.File(name);
  book.Save(FromUtf8(path));
  return path;
}

// What a binary workbook may hold: a font whose family byte carries pitch bits, a user style stored
// without a name, a number format stored without a code, a NaN in a cell and as a formula result.
TEST_F(XlsxValidSave, ValuesTheSchemaForbidsAreWrittenValid) {
  TXlsFile book(true);
  book.NewFile(1, 0);
  TWorkbookGlobals& globals = book.Workbook().Globals();
  TVxlFont font = TVxlFont::InitArial();
  font.Family = 34;
  globals.Fonts.AddRecord(TFontRecord::CreateFromFont(font));
  const TBytes unnamedStyle = {0x00, 0x00, 0x00, 0x00, 0x00};  // style XF 0, user style, empty name
  globals.Styles.Add(std::make_unique<TStyleRecord>(kStyleRecordId, unnamedStyle));
  const TBytes emptyFormat = {0xA4, 0x00, 0x00, 0x00, 0x00};  // format 164, empty code
  globals.Formats.AddRecord(std::make_unique<TFormatRecord>(kFormatRecordId, emptyFormat));
  book.SetCellValue(1, 1, TCellValue::CreateNumber(std::numeric_limits<double>::quiet_NaN()), -1);
  book.SetCellValue(2, 1, TCellValue::CreateNumber(std::numeric_limits<double>::infinity()), -1);
  book.SetCellValue(3, 1, TCellValue::CreateNumber(2.5), -1);

  testing::TTempFolder folder;
  const std::string path = SavedAs(book, folder, "binary-values.xlsx");
  EXPECT_EQ(Testing::PackageProblems(path), "");
  const std::string styles = Testing::PackageParts(path)["xl/styles.xml"];
  EXPECT_EQ(styles.find("<family val=\"34\""), std::string::npos) << styles;
  EXPECT_NE(styles.find("<numFmt numFmtId=\"164\" formatCode=\"General\""), std::string::npos) << styles;
  EXPECT_NE(styles.find("<cellStyle name=\"Style1\""), std::string::npos) << styles;
  // openpyxl refuses a family above 14, and names each named style.
  EXPECT_EQ(testing::RunOpenpyxl({path}, R"(
book = openpyxl.load_workbook(sys.argv[1])
s = book.active
print([s['A%d' % r].value for r in (1, 2, 3)], [s['A%d' % r].data_type for r in (1, 2, 3)])
print(list(book.named_styles))
)"),
            "['#NUM!', '#NUM!', 2.5] ['e', 'e', 'n']\n"
            "['Style1', 'Normal']\n");
}

// A binary file's cell formats may name a number format the file does not hold: 0xFFFF, as some
// writers leave it, or a custom id without its FORMAT record. Such a cell shows as General, and its
// package save names the General format (0) for it, which the package defines: the engine reopens
// the save without a mended index, and openpyxl reads the cells as General.
TEST_F(XlsxValidSave, CellFormatsOfNoStoredNumberFormatNameOneThePackageDefines) {
  testing::TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  for (int32_t row = 1; row <= 3; ++row) {
    TVxlFormat format = book.GetFormat(0);
    format.Format = row == 1 ? u"0.0%" : row == 2 ? u"0.00%" : u"0.000";
    book.SetCellValue(row, 1, TCellValue::CreateNumber(row + 0.25), book.AddFormat(format));
  }
  const std::string binary = SavedAs(book, folder, "formats.xls");
  testing::TXlsRecordFixture fixture(binary);
  // The XFs of A1 and A2 (the XF index of each RK or NUMBER record) name 0xFFFF and 200.
  std::vector<uint16_t> xfs;
  for (const auto& [id, body] : fixture.Sections.at(1))
    if ((id == 0x27E || id == 0x203) && xfs.size() < 2) xfs.push_back(uint16_t(body[4] | body[5] << 8));
  ASSERT_EQ(xfs.size(), 2u);
  ASSERT_NE(xfs[0], xfs[1]);
  int32_t xf = 0;
  for (auto& [id, body] : fixture.Sections.at(0)) {
    if (id != 0xE0) continue;
    const uint16_t format = xf == xfs[0] ? 0xFFFF : xf == xfs[1] ? 200 : 0;
    if (format != 0) body[2] = uint8_t(format), body[3] = uint8_t(format >> 8);
    ++xf;
  }
  const std::string damaged = folder.File("unstored.xls");
  fixture.Write(damaged);
  TXlsFile opened(true);
  opened.Open(FromUtf8(damaged));
  EXPECT_EQ(ToUtf8(opened.GetCellDisplayText(1, 1).Value), "1.25");
  const std::string path = SavedAs(opened, folder, "unstored.xlsx");
  EXPECT_EQ(Testing::PackageProblems(path), "");
  const std::string styles = Testing::PackageParts(path)["xl/styles.xml"];
  EXPECT_EQ(styles.find("numFmtId=\"65535\""), std::string::npos) << styles;
  EXPECT_EQ(styles.find("numFmtId=\"200\""), std::string::npos) << styles;
  TXlsFile reopened(true);
  EXPECT_EQ(testing::ReportsDuring([&] { reopened.Open(FromUtf8(path)); }, [](const TVexiloErrorInfo& info) {
              return ToUtf8(info.ErrorMessage());
            }),
            std::vector<std::string>{});
  EXPECT_EQ(testing::RunOpenpyxl({path}, R"(
s = openpyxl.load_workbook(sys.argv[1]).active
print([(s['A%d' % r].value, s['A%d' % r].number_format) for r in (1, 2, 3)])
)"),
            "[(1.25, 'General'), (2.25, 'General'), (3.25, '0.000')]\n");
}

// A sheet named like a cell (DS1) and formulas as a current program writes them.
TBytes FormulaPackage() {
  const std::string workbook = "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kValidRelNs +
                               "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                               "<sheet name=\"DS1\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
  const std::string data =
      "<worksheet xmlns=\"" + kMainNs + "\"><sheetData>"
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>_xlfn.UNIQUE(A1:A3)</f><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f>'DS1'!A2*2</f><v>14</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>2</v></c><c r=\"B3\" t=\"str\"><f>_xlfn.IFS(A1=1,\"one\",TRUE,\"other\")</f>"
      "<v>one</v></c></row></sheetData>"
      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
      "<pageSetup paperSize=\"9\" orientation=\"landscape\" usePrinterDefaults=\"false\"/></worksheet>";
  const std::string ds1 = "<worksheet xmlns=\"" + kMainNs +
                          "\"><sheetData><row r=\"2\"><c r=\"A2\"><v>7</v></c></row></sheetData></worksheet>";
  return testing::WorkbookPackage({{"xl/worksheets/sheet1.xml", "worksheet", data},
                                   {"xl/worksheets/sheet2.xml", "worksheet", ds1},
                                   {"xl/workbook.xml", "", workbook}});
}

TEST_F(XlsxValidSave, FormulaTextsAndPaperSurviveThePackageSave) {
  const std::string script = R"(
s = openpyxl.load_workbook(sys.argv[1])['Data']
print(s['B1'].value, s['B2'].value, s['B3'].value, s.page_setup.paperSize, s.page_setup.orientation)
)";
  TBytes bytes = FormulaPackage();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    auto book = Testing::OpenedXlsFile(bytes);
    int32_t xf = 0;
    EXPECT_EQ(book->GetCellValue(2, 2, xf).AsFormula().Text, u"='DS1'!A2*2");
    bytes = Testing::SavedXlsFile(*book, TFileFormats::Xlsx);
    const auto path = Testing::WriteBytesFile("formula-texts-" + std::to_string(round) + ".xlsx", bytes);
    EXPECT_EQ(Testing::PackageProblems(path), "");
    EXPECT_EQ(testing::RunOpenpyxl({path}, script),
              "=_xlfn.UNIQUE(A1:A3) ='DS1'!A2*2 =_xlfn.IFS(A1=1,\"one\",TRUE,\"other\") 9 landscape\n");
  }
}

// An auto filter whose range a file writes from its last corner to its first is the same filter:
// it stays through a save, its range written first corner first, and through a save of that save;
// so does the hidden name that holds the range, when the file gives it so too.
TEST_F(XlsxValidSave, AnAutoFilterWrittenUpsideDownIsKept) {
  const struct {
    const char* Ref;
    const char* Name;  // the filter database name's range; none when empty
    const char* Kept;
  } cases[] = {{"A2:S1", "", "A1:S2"},          {"S1:A2", "", "A1:S2"}, {"C5:A3", "", "A3:C5"},
               {"B2:B1", "", "B1:B2"},          {"A2:S1", "$A$2:$S$1", "A1:S2"},
               {"S2:A1", "$S$2:$A$1", "A1:S2"}, {"A1:S2", "$S$1:$A$2", "A1:S2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Ref) + " " + c.Name);
    const std::string sheet = "<worksheet xmlns=\"" + kMainNs +
                              "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                              "<autoFilter ref=\"" + std::string(c.Ref) + "\"/></worksheet>";
    const std::string name = *c.Name == 0 ? ""
                                          : "<definedNames><definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" "
                                            "hidden=\"1\">Data!" + std::string(c.Name) + "</definedName></definedNames>";
    TBytes bytes = testing::WorkbookPackage(
        {{"xl/worksheets/sheet1.xml", "worksheet", sheet},
         {"xl/workbook.xml", "",
          "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kValidRelNs +
              "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" + name + "</workbook>"}});
    std::vector<std::filesystem::path> saves;
    for (int round = 1; round <= 2; ++round) {
      auto book = Testing::OpenedXlsFile(bytes);
      bytes = Testing::SavedXlsFile(*book, TFileFormats::Xlsx);
      saves.push_back(Testing::WriteBytesFile("upside-down-filter-" + std::to_string(round) + ".xlsx", bytes));
    }
    EXPECT_EQ(Testing::PackageProblems(saves.back()), "");
    EXPECT_EQ(testing::RunOpenpyxl(saves, R"(
for path in sys.argv[1:]:
    print(openpyxl.load_workbook(path).active.auto_filter.ref))"),
              std::string(c.Kept) + "\n" + c.Kept + "\n");
  }
}

// Style names as a program or a .xls may give them: with control characters, which a package can
// only hold escaped, seven characters for one (so that a long name grew past 255 characters and the
// saved file did not open again), or of nothing else. The package gets what can be written of each
// name, unique among the styles, and opens again with the same names.
TEST_F(XlsxValidSave, StyleNamesWithControlCharactersAreWrittenSoThatTheyOpenAgain) {
  const std::u16string longName = u"Long" + std::u16string(20, u'\0') + std::u16string(231, u'y');
  ASSERT_EQ(longName.size(), 255u);
  const struct {
    std::u16string Name;
    std::string Written;
  } cases[] = {
      {u"Mine", "Mine"},
      {std::u16string(u"Odd\x01\x02Name", 9), "OddName"},
      {longName, "Long" + std::string(231, 'y')},
      {std::u16string(u"mine\x1F", 5), "mine_"},  // "mine" is taken, letter case aside
      {std::u16string(u"\x01\x02", 2), "Style"},  // nothing left: "Style" and its position
      {std::u16string(254, u'z') + u"\x01", std::string(254, 'z')},
  };
  TXlsFile book(true);
  book.NewFile(1, 0);
  for (const auto& c : cases) book.SetStyle(c.Name, book.GetStyle(u"Normal", false));
  testing::TTempFolder folder;
  const std::string path = SavedAs(book, folder, "style-names.xlsx");
  EXPECT_EQ(Testing::PackageProblems(path), "");
  const std::string named = testing::RunOpenpyxl({path}, R"(
for name in openpyxl.load_workbook(sys.argv[1]).named_styles:
    print(name))");
  std::set<std::string> reopenedNames;
  auto reopened = Testing::OpenedXlsFile(Testing::ReadBytesFile(path));
  for (int32_t i = 1; i <= reopened->GetStyleCount(); ++i) reopenedNames.insert(ToUtf8(reopened->GetStyleName(i)));
  for (const auto& c : cases) {
    if (c.Written == "Style") {
      // Its number is its position among the styles, which the empty workbook's built-in ones set.
      EXPECT_NE(named.find("\nStyle"), std::string::npos) << named;
      continue;
    }
    EXPECT_NE(named.find(c.Written + "\n"), std::string::npos) << c.Written << "\n" << named;
    EXPECT_TRUE(reopenedNames.count(c.Written)) << c.Written;
  }
  EXPECT_EQ(named.find('\x01'), std::string::npos);
  EXPECT_EQ(named.find("_x00"), std::string::npos) << named;
}

// A text of 40,000 characters, as a .xls read leaves it (its shared strings hold up to 65,535), with
// a run that starts past the limit: both saves cut it to 32,767 characters and report the cut
// once.
TEST_F(XlsxValidSave, TextsLongerThanACellHoldsAreCutOnBothSaves) {
  auto longText = [] {
    auto book = std::make_unique<TXlsFile>(true);
    book->NewFile(1, 0);
    TWorkbook& workbook = book->Workbook();
    const TBytes runs = {0xE8, 0x80, 0x00, 0x00};  // a run from character 33,000 on, in font 0
    TSSTEntry* entry = workbook.Globals().SST.AddExcelString(
        TExcelString::Create(2, std::u16string(33000, u'x') + std::u16string(7000, u'y'), false, runs));
    TCellList& cells = workbook.Sheets[0]->Cells;
    cells.BeginLoading();
    cells.LoadCell(0, TCell::MakeString(0, 0, entry));
    cells.EndLoading();
    return book;
  };
  struct TSaveCase {
    TFileFormats Format;
    const char* File;
    const char* Reader;
  };
  const TSaveCase cases[] = {
      {TFileFormats::Xlsx, "long.xlsx",
       "import openpyxl\n"
       "v = openpyxl.load_workbook(sys.argv[1]).active['A1'].value\n"
       "print(len(v), v.count('x'), v.count('y'))"},
      {TFileFormats::Xls, "long.xls",
       "v = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_value(0, 0)\n"
       "print(len(v), v.count('x'), v.count('y'))"},
  };
  for (const TSaveCase& c : cases) {
    SCOPED_TRACE(c.File);
    auto book = longText();
    std::vector<int32_t> cut;
    SetTraceEnabled(true);
    SetOnTraceError([&](const TVexiloErrorInfo& info) {
      if (info.ErrorKind() == VexiloError::StringCutOnSave) cut.push_back(static_cast<const TStringCutOnSave&>(info).Length);
    });
    const TBytes saved = Testing::SavedXlsFile(*book, c.Format);
    SetOnTraceError(nullptr);
    SetTraceEnabled(false);
    EXPECT_EQ(cut, std::vector<int32_t>{40000});
    const auto path = Testing::WriteBytesFile(c.File, saved);
    if (c.Format == TFileFormats::Xlsx) {
      EXPECT_EQ(Testing::PackageProblems(path), "");
    }
    EXPECT_EQ(testing::RunPython(path.string(), c.Reader), "32767 32767 0\n");
  }
}

}  // namespace
}  // namespace Vexilo
