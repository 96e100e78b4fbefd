// Saving workbooks as packages: a new workbook with values, formulas, formats and row heights, and
// real binary workbooks, saved and read back by independent tools (openpyxl, xlrd for the
// originals, xmllint, unzip).
#include <gtest/gtest.h>

#include <algorithm>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"
#include "XlsAdapter/sheets/settings/ProtectionRecords.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/sheets/HLinkRecord.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/sheets/UnsupportedSheet.h"
#include "XlsAdapter/sheets/DXFRecord.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/sheets/settings/ProtectedRangeList.h"
#include "XlsAdapter/sheets/settings/ProtectionHolders.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/settings/SheetExtRecord.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/workbook/RealWorkbookFiles.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"

namespace Vexilo {
namespace {

using namespace Testing;

// Builds workbooks in memory or loads them from disk, saves them as packages and checks the result
// from outside the writer. A test fills the object model, turns it into bytes with SaveXlsxBytes,
// writes those to a file, and then compares either fact lines that openpyxl reports or the raw XML
// of single parts. The fixture gives its tests a fresh one-sheet workbook and the function tables
// that formula parsing needs. Tests outside the fixture make their own workbooks, one per case
// where the cases vary the setup. The last suites take whole directories of real files and leave
// the comparison to Python scripts.
class XlsxSave : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tables are ready when SetFormula parses a
  // function name. Tests outside this fixture that parse or load formulas with functions have to
  // call the same two functions themselves.
  static void SetUpTestSuite() {
    BuildFunctionTables();
    InstallFunctionTokenClasses();
  }

  // A new workbook of the 2007 version with one sheet.
  void SetUp() override { workbook.NewFile(1, 1); }

  // Gives the live cell list of a sheet, so writes go straight into the workbook that is saved.
  // Rows and columns count from 0 here: (0, 0) is A1 and (5, 0) is A6.
  TCellList& Cells(int32_t sheet = 0) { return workbook.Sheets[sheet]->Cells; }

  // Starts from cell format 0, so a caller states just what differs from the default, and returns
  // the index under which the workbook's tables hold the new format. That index is what SetNumber
  // and SetString take as their last argument.
  int32_t AddCellFormat(const std::function<void(TVxlFormat&)>& change) {
    TVxlFormat format = workbook.Globals().GetCellFormat(0);
    change(format);
    return AddFormat(format, workbook.Globals().Tables());
  }

  // Stores the parsed tokens of the text together with the result the caller passes; nothing is
  // calculated here. A test therefore has to give the value that the formula would have, since
  // that is the value it expects to read back. The formula goes to the first sheet.
  void SetFormula(int32_t row, int32_t col, std::u16string_view text, const TSingleFormulaValue& result) {
    TFormulaConvertTextToInternal parser(nullptr, 1, text);
    // The base cell has to be known before Parse runs, as it is the cell that relative references
    // in the text are taken from.
    parser.SetBaseCell(row, col);
    parser.Parse();
    Cells().SetCellRecord(row, col, std::make_unique<TFormulaRecord>(row, col, parser.GetParsedTokens(), result));
  }

  // Returns the facts as a set of lines such as "cell|Sheet1|A1|number|1.5", so tests look up
  // single lines and neither the order nor extra facts matter. A problem in the package is
  // recorded as a failure but does not stop the test, which leaves the facts available for the
  // messages that follow.
  std::set<std::string> SaveAndRead(const std::string& name) {
    const auto path = WriteBytesFile(name, SaveXlsxBytes(workbook));
    EXPECT_EQ(PackageProblems(path), "");
    return OpenpyxlFacts(path);
  }

  // GoogleTest makes a new fixture object for each test, so cells, formats and names set in one
  // test do not reach the next.
  TWorkbook workbook;
};

TEST_F(XlsxSave, NewWorkbookValuesReadBackInOpenpyxl) {
  Cells().SetNumber(0, 0, 1.5);
  // The ampersand and the angle brackets have to be escaped in the XML and come back as plain
  // characters.
  Cells().SetString(0, 1, u"Hello & <world>");
  Cells().SetValue(0, 2, TCellValue::CreateBoolean(true));
  Cells().SetValue(0, 3, TCellValue::CreateError(kErrorDiv0));
  Cells().SetNumber(1, 0, 0.1 + 0.2);  // needs 17 digits to read back the same
  Cells().SetNumber(1, 1, 1e20);
  Cells().SetNumber(1, 2, -2.5e-7);
  // Spaces at the ends of a text are easily lost in XML, so this value shows that the writer keeps
  // them for the reader.
  Cells().SetString(1, 3, u"  padded  ");
  // Row 70000 counted from 0 is row 70001 in the cell name, and column 5 is F, which gives the
  // expected F70001. A binary sheet ends at row 65536.
  Cells().SetNumber(70000, 5, 7);  // beyond the rows of a binary file
  const std::set<std::string> facts = SaveAndRead("values.xlsx");
  const std::string expected[] = {
      "sheet|Sheet1|visible",
      "cell|Sheet1|A1|number|1.5",
      "cell|Sheet1|B1|text|Hello & <world>",
      "cell|Sheet1|C1|bool|1",
      "cell|Sheet1|D1|error|#DIV/0!",
      "cell|Sheet1|A2|number|0.30000000000000004",
      "cell|Sheet1|B2|number|1e+20",
      "cell|Sheet1|C2|number|-2.5e-07",
      "cell|Sheet1|D2|text|  padded  ",
      "cell|Sheet1|F70001|number|7.0",
  };
  // Checks that each expected line is among the facts; further facts, such as those for styles, do
  // not fail the test.
  for (const std::string& line : expected) EXPECT_TRUE(facts.count(line)) << line;
}

// Covers the four kinds of stored result: number, text, boolean and error. openpyxl does not
// calculate formulas, so the values it reports are the results written beside them, and each cell
// is checked twice, once for its formula and once for its value.
TEST_F(XlsxSave, FormulasAreWrittenWithTheirResults) {
  Cells().SetNumber(0, 0, 4);
  SetFormula(0, 1, u"=A1*2", TSingleFormulaValue::CreateNumber(8));
  SetFormula(0, 2, u"=IF(A1>3,\"big\",\"small\")", TSingleFormulaValue::CreateString(u"big"));
  SetFormula(0, 3, u"=A1>3", TSingleFormulaValue::CreateBoolean(true));
  SetFormula(0, 4, u"=1/0", TSingleFormulaValue::CreateError(kErrorDiv0));
  // Refers to another formula cell: A1 is 4 and B1 holds the stored result 8, so the sum given is
  // 12.
  SetFormula(1, 0, u"=SUM(A1:B1)", TSingleFormulaValue::CreateNumber(12));
  const std::set<std::string> facts = SaveAndRead("formulas.xlsx");
  const std::string expected[] = {
      "formula|Sheet1|B1|A1*2",        "cell|Sheet1|B1|number|8.0",
      "formula|Sheet1|C1|IF(A1>3,\"big\",\"small\")", "cell|Sheet1|C1|text|big",
      "formula|Sheet1|D1|A1>3",        "cell|Sheet1|D1|bool|1",
      "formula|Sheet1|E1|1/0",         "cell|Sheet1|E1|error|#DIV/0!",
      "formula|Sheet1|A2|SUM(A1:B1)",  "cell|Sheet1|A2|number|12.0",
  };
  for (const std::string& line : expected) EXPECT_TRUE(facts.count(line)) << line;
}

TEST_F(XlsxSave, CellFormatsAndRowHeightsReadBack) {
  const int32_t bold = AddCellFormat([](TVxlFormat& f) { f.Font.Style = TVxlFontStyles::Bold | TVxlFontStyles::Italic; });
  const int32_t date = AddCellFormat([](TVxlFormat& f) { f.Format = u"yyyy-mm-dd"; });
  const int32_t filled = AddCellFormat([](TVxlFormat& f) {
    f.FillPattern.Pattern = TVxlPatternStyle::Solid;
    f.FillPattern.FgColor = TExcelColor::FromArgb(0xFFFF0000);
    f.HAlignment = THVxlAlignment::Center;
    // The borders are brought to a defined state before one side is set, so the other sides are
    // not left to whatever the copied format held.
    f.Borders.InitDefault();
    f.Borders.Left = TVxlOneBorder::Create(TVxlBorderStyle::Thick, TExcelColor::FromArgb(0xFF0000FF));
  });
  Cells().SetNumber(0, 0, 1, bold);
  Cells().SetNumber(0, 1, 45000, date);
  Cells().SetString(0, 2, u"x", filled);
  // Heights are in twentieths of a point and rows count from 0, so 600 on row 2 is read back as
  // 30.0 on row 3. The 9000 below would be 450 points and is expected as 409.6, the largest height
  // a row can have.
  Cells().EnsureRowRecord(2).SetHeight(600);
  Cells().EnsureRowRecord(2).SetManualHeight();
  Cells().EnsureRowRecord(3).SetHeight(9000);  // above what the format holds
  Cells().EnsureRowRecord(3).SetManualHeight();
  const std::set<std::string> facts = SaveAndRead("formats.xlsx");
  const TVxlFont font0 = workbook.Globals().Fonts.GetFont(0);
  // The expected font comes from the workbook's own font 0, so the test does not depend on which
  // default font a new file gets. The size is stored in twentieths of a point; the facts print it
  // as a float, hence the added ".0", which fits as long as that default size is a whole number.
  const std::string font = XmlDoubleText(font0.Size20 / 20.0) + ".0|" + ToUtf8(font0.Name);
  const std::string expected[] = {
      "style|Sheet1|A1|1|1|" + font + "||General|None|None",
      "style|Sheet1|B1|0|0|" + font + "||yyyy-mm-dd|None|None",
      "cell|Sheet1|B1|number|45000.0",
      "style|Sheet1|C1|0|0|" + font + "|FFFF0000|General|center|thick",
      "height|Sheet1|3|30.0",
      "height|Sheet1|4|409.6",
  };
  for (const std::string& line : expected) EXPECT_TRUE(facts.count(line)) << line;
}

// A number format's code is written so that a reader decoding its escapes gets it back: text in it
// that reads as an Office escape has its underscore escaped.
TEST_F(XlsxSave, NumberFormatCodesKeepTextThatReadsAsAnEscape) {
  // The quoted text _x0041_ would be decoded to the letter A by a reader that knows Office
  // escapes. Writing its first underscore as _x005F_ prevents that, giving _x005F_x0041_. The
  // underscore in the closing "_)" starts no such escape and stays as it is.
  const int32_t format = AddCellFormat([](TVxlFormat& f) { f.Format = u"\"_x0041_\"0_)"; });
  Cells().SetNumber(0, 0, 1, format);
  const auto path = WriteBytesFile("escape_in_code.xlsx", SaveXlsxBytes(workbook));
  EXPECT_EQ(PackageProblems(path), "");
  const std::string styles = PackageParts(path)["xl/styles.xml"];
  EXPECT_NE(styles.find("formatCode=\"&quot;_x005F_x0041_&quot;0_)\""), std::string::npos) << styles;
  // Reading the package back with the engine shows that writer and loader agree on the escape.
  // This class counts rows and columns from 1, so (1, 1) is the cell written at (0, 0) above.
  TXlsFile again;
  again.Open(FromUtf8(path.string()));
  EXPECT_EQ(again.GetFormat(again.GetCellFormat(1, 1)).Format, u"\"_x0041_\"0_)");
}

TEST_F(XlsxSave, ColumnWidthsAndHiddenColumnsReadBack) {
  TSheet& sheet = *workbook.Sheets[0];
  // Widths are in 1/256 of a character and columns count from 0: column 1 with 20 * 256 is B at
  // 20.0, and 5 * 256 + 128 is 5.5 for columns 3 to 5, that is D to F.
  sheet.SetColWidth(1, 20 * 256);
  sheet.SetColsWidth(3, 5, 5 * 256 + 128);
  sheet.SetColHidden(7, true);
  const std::set<std::string> facts = SaveAndRead("widths.xlsx");
  for (const std::string line : {"width|Sheet1|B|20.0", "width|Sheet1|D|5.5"}) EXPECT_TRUE(facts.count(line)) << line;
  // The facts are asked just for D, the first column of the block, so the part itself is read to
  // see how far the block reaches.
  const std::string part = PackageParts(WriteBytesFile("widths.xlsx", SaveXlsxBytes(workbook)))["xl/worksheets/sheet1.xml"];
  // Neighbouring columns with the same settings share one element. Its bounds count from 1, so
  // columns 3 to 5 appear as min 4 and max 6, and the hidden column 7 appears as 8.
  EXPECT_NE(part.find("<col min=\"4\" max=\"6\" width=\"5.5\" customWidth=\"1\" />"), std::string::npos) << part;
  EXPECT_NE(part.find("min=\"8\" max=\"8\""), std::string::npos) << part;
  EXPECT_NE(part.find("hidden=\"1\""), std::string::npos) << part;
}

// More page breaks than the format holds: an error when the caller asks for one, else the first
// 1023 are written.
TEST_F(XlsxSave, TooManyPageBreaks) {
  // Adds 1100 breaks with ids 1 to 1100, which is 77 more than the 1023 that are kept. The last
  // argument is the highest row index of a 2007 sheet counted from 0, and it is written as the max
  // of the break.
  for (int32_t i = 1; i <= 1100; ++i) workbook.Sheets[0]->SheetGlobals().VPageBreaks.Add(i, 0, false, 1048575);
  // Starts at a value that is not the expected code, so the check below also fails when the save
  // throws nothing.
  int32_t code = -1;
  try {
    TMemoryStream stream;
    // This call is the one that asks for the error; the stream is thrown away and the code alone
    // counts. The SaveXlsxBytes call further down saves the same workbook and takes the shortened
    // list instead.
    SaveXlsxWorkbook(workbook, stream, false, false, false, 1);
  } catch (const EVexiloXlsAdapterException& e) {
    code = e.ErrorCode();
  }
  EXPECT_EQ(code, 36);
  const auto path = WriteBytesFile("breaks.xlsx", SaveXlsxBytes(workbook));
  const std::string part = PackageParts(path)["xl/worksheets/sheet1.xml"];
  // Both counts have to match the number of breaks written, not the number the sheet holds. The
  // breaks are cut from the end, so id 1023 is the last one present and id 1024 the first one
  // missing.
  EXPECT_NE(part.find("<colBreaks count=\"1023\" manualBreakCount=\"1023\"><brk man=\"1\" id=\"1\" max=\"1048575\" />"),
            std::string::npos) << part.substr(0, 2000);
  EXPECT_NE(part.find("id=\"1023\""), std::string::npos);
  EXPECT_EQ(part.find("id=\"1024\""), std::string::npos);
  EXPECT_EQ(PackageProblems(path), "");
}

// The indexed colour table of a package starts with eight fixed colours that no palette changes;
// the palette's entries follow from position 8, where the reader takes them back from.
TEST_F(XlsxSave, CustomPaletteFollowsTheEightFixedColours) {
  // The palette record has to exist before its colours can be set. Entries 0 and 55 are the first
  // and last of its 56 colours, so a shift by one in either direction shows at one of the ends.
  workbook.Globals().Palette = CreateDefaultPaletteRecord();
  workbook.Globals().Palette->SetColor(0, TUIColor::FromArgbValue(0xFF123456));  // black by default
  workbook.Globals().Palette->SetColor(55, TUIColor::FromArgbValue(0xFFABCDEF));
  const auto path = WriteBytesFile("palette.xlsx", SaveXlsxBytes(workbook));
  EXPECT_EQ(PackageProblems(path), "");
  // Prints the table's length, its first nine colours and its last. With 8 fixed colours before 56
  // palette entries the length is 64, palette entry 0 is at position 8 and entry 55 at position 8
  // + 55 = 63.
  const std::string colors = testing::RunCommand("/usr/bin/python3 -c \"import sys, openpyxl; c = openpyxl.load_workbook(sys.argv[1])._colors; "
                                     "print(len(c), ' '.join(c[:9]), c[63])\" '" + path.string() + "'");
  EXPECT_EQ(colors, "64 FF000000 FFFFFFFF FFFF0000 FF00FF00 FF0000FF FFFFFF00 FFFF00FF FF00FFFF FF123456 FFABCDEF\n");
  TWorkbook again;
  TMemoryStream stream(SaveXlsxBytes(workbook));
  LoadXlsxWorkbook(stream, again, nullptr);
  ASSERT_NE(again.Globals().Palette, nullptr);
  EXPECT_EQ(again.Globals().GetPaletteColor(0).Argb, 0xFF123456u);
  EXPECT_EQ(again.Globals().GetPaletteColor(55).Argb, 0xFFABCDEFu);
  // An entry that was not changed has to come back as well, which shows that the loader takes the
  // whole palette from the right position and not just the two colours set above.
  EXPECT_EQ(again.Globals().GetPaletteColor(1).Argb, workbook.Globals().GetPaletteColor(1).Argb);
}

TEST_F(XlsxSave, CellsOfRowsWithoutRowRecordAreWritten) {
  Cells().SetNumber(5, 0, 3);
  // Guards the premise of the test: setting a value leaves the row without a record. If that
  // changed, the check below would pass without covering the case it is here for.
  ASSERT_EQ(Cells().GetRowRecord(5), nullptr);
  EXPECT_TRUE(SaveAndRead("rowless.xlsx").count("cell|Sheet1|A6|number|3.0"));
}

// A text longer than a cell holds (a file can hold one) is cut to the limit, and the cut is said
// through the repair report once per text.
TEST_F(XlsxSave, SharedStringsAboveTheCellTextLimitAreCutAndReported) {
  // Length is the number of characters put in, Written the number expected in the part, and
  // Reports how often the cut is announced. The first two cases stand on either side of the limit
  // of 32767.
  struct Case {
    size_t Length;
    size_t Written;
    int32_t Reports;
  };
  for (const Case c : {Case{32767, 32767, 0}, Case{32768, 32767, 1}, Case{65535, 32767, 1}}) {
    SCOPED_TRACE(c.Length);
    TWorkbook book;
    book.NewFile(1, 1);
    // The text goes straight into the shared string table and no cell refers to it, so a length
    // that a cell could not take still gets to the writer.
    book.Globals().SST.AddExcelString(TExcelString::Create(2, std::u16string(c.Length, u'Z')));
    std::vector<int32_t> cut;
    // The trace switch and its handler lie outside the workbook, so they are set just around the
    // save. The handler holds references to local variables of this loop pass and has to be
    // removed before those go out of scope.
    SetTraceEnabled(true);
    SetOnTraceError([&](const TVexiloErrorInfo& info) {
      ASSERT_EQ(info.ErrorKind(), VexiloError::StringCutOnSave);
      cut.push_back(static_cast<const TStringCutOnSave&>(info).Length);
    });
    const auto path = WriteBytesFile("long_text.xlsx", SaveXlsxBytes(book));
    SetOnTraceError(nullptr);
    SetTraceEnabled(false);
    // Builds the expected list from the case: with 0 reports it is empty, with 1 it holds the
    // original length, such as 32768, and not the length after the cut.
    EXPECT_EQ(cut, std::vector<int32_t>(size_t(c.Reports), int32_t(c.Length)));
    EXPECT_EQ(PackageProblems(path), "");
    const std::string strings = PackageParts(path)["xl/sharedStrings.xml"];
    // Counting the letter works because the markup of the part has no capital Z, so each one found
    // belongs to the text.
    EXPECT_EQ(size_t(std::count(strings.begin(), strings.end(), 'Z')), c.Written);
  }
}

TEST_F(XlsxSave, MergedBlocksReadBack) {
  Cells().SetString(0, 0, u"merged");
  // The arguments are first row, first column, last row and last column, counted from 0 and
  // inclusive: (0, 0, 1, 2) is A1:C2, and (4, 3, 9, 3) is D5:D10.
  workbook.Sheets[0]->MergeCells(0, 0, 1, 2);
  workbook.Sheets[0]->MergeCells(4, 3, 9, 3);
  const std::set<std::string> facts = SaveAndRead("merged.xlsx");
  EXPECT_TRUE(facts.count("merge|Sheet1|A1:C2"));
  EXPECT_TRUE(facts.count("merge|Sheet1|D5:D10"));
}

TEST_F(XlsxSave, DataValidationsReadBack) {
  TDataValidationList& rules = workbook.Sheets[0]->DataValidations;
  TDataValidationInfo list;
  list.ValidationType = 3;
  // In the model the items of an explicit list are separated by zero characters, while the package
  // has commas. The string is put together in pieces because one literal with zeros inside would
  // end at the first of them when converted.
  list.FirstFormula = std::u16string(u"=\"red") + char16_t(0) + u"green" + char16_t(0) + u"blue\"";
  list.ExplicitList = true;
  list.InCellDropDown = true;
  list.IgnoreEmptyCells = true;
  rules.SetValidation(TXlsCellRange::Create(0, 0, 9, 0), list, nullptr, 0, 0, true, false);
  TDataValidationInfo whole;
  whole.ValidationType = 1;
  whole.Condition = 0;  // between, the default: no operator is written
  whole.FirstFormula = u"=1";
  whole.SecondFormula = u"=$D$1*2";
  whole.ShowErrorBox = true;
  whole.ErrorBoxCaption = u"Too big";
  // The 300 characters are more than the package may hold for an error text; the first 225 are
  // expected back.
  whole.ErrorBoxText = std::u16string(300, u'x');
  rules.SetValidation(TXlsCellRange::Create(1, 1, 2, 2), whole, nullptr, 1, 1, true, false);
  const std::set<std::string> facts = SaveAndRead("validations.xlsx");
  const std::string expected[] = {
      "validation|Sheet1|A1:A10|list|None|\"red,green,blue\"|None|1|0|None|None",
      "validation|Sheet1|B2:C3|whole|None|1|$D$1*2|0|1|Too big|" + std::string(225, 'x'),
  };
  for (const std::string& line : expected) EXPECT_TRUE(facts.count(line)) << line;
}

TEST_F(XlsxSave, HyperlinksReadBackWithTheirRelationships) {
  // Expected is the whole fact line for the cell. After the cell name come the target outside the
  // workbook and the location inside it, so a link fills the first, the second or both.
  struct Case {
    int32_t Row;
    THyperLink Link;
    std::string Expected;
  };
  const auto link = [](THyperLinkType type, std::u16string text, std::u16string mark, std::u16string description) {
    THyperLink l;
    l.LinkType = type;
    l.Text = std::move(text);
    l.TextMark = std::move(mark);
    l.Description = std::move(description);
    return l;
  };
  const Case cases[] = {
      {0, link(THyperLinkType::hl_URL, u"https://example.com/a?b=1&c=2", u"", u"Example"),
       "link|Sheet1|A1|https://example.com/a?b=1&c=2|None|None|Example"},
      {1, link(THyperLinkType::hl_CurrentWorkbook, u"", u"Sheet1!C5", u""), "link|Sheet1|A2|None|Sheet1!C5|None|None"},
      {2, link(THyperLinkType::hl_UNC, u"\\\\server\\share\\file.xlsx", u"", u""),
       "link|Sheet1|A3|file:///\\\\server\\share\\file.xlsx|None|None|None"},
  };
  for (const Case& c : cases) {
    // Puts a text under each link, so the cell exists in the sheet and the link covers just that
    // one cell.
    Cells().SetString(c.Row, 0, u"link");
    workbook.Sheets[0]->Hyperlinks.Add(THLinkRecord::CreateForRange(TXlsCellRange::Create(c.Row, 0, c.Row, 0), c.Link));
  }
  const std::set<std::string> facts = SaveAndRead("links.xlsx");
  for (const Case& c : cases) EXPECT_TRUE(facts.count(c.Expected)) << c.Expected;
}

// Relationship ids from the workbook part come from fixed places: sheets 1..N, shared strings N+1,
// styles N+2, theme N+3, whether or not the parts before them are there.
TEST(XlsxSaveParts, RelationshipIdsKeepTheirPlaces) {
  struct Case {
    bool Strings;
    bool StandardIds;
    std::vector<std::string> Expected;
    std::string Absent;
  };
  // Joins the id and the type in one string, so a match proves that this id belongs to this kind
  // of part and not merely that both occur somewhere.
  const auto rel = [](const std::string& id, const char* type) {
    return "Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type + "\"";
  };
  // With three sheets the places are 1 to 3 for the sheets, 4 for the strings, 5 for the styles
  // and 6 for the theme. The first case has no text, so 4 stays unused and must not appear, yet
  // the styles keep 5. The second case also forbids the other prefix altogether.
  const Case cases[] = {
      {false, false, {rel("vxId3", "worksheet"), rel("vxId5", "styles"), rel("vxId6", "theme")}, "vxId4"},
      {true, true, {rel("rId4", "sharedStrings"), rel("rId5", "styles"), rel("rId6", "theme")}, "vxId"},
  };
  for (const Case& c : cases) {
    TWorkbook workbook;
    workbook.NewFile(3, 1);
    // One text cell is enough to make the shared strings part necessary; a workbook without texts
    // is saved without that part.
    if (c.Strings) workbook.Sheets[0]->Cells.SetString(0, 0, u"text");
    const auto path = WriteBytesFile("ids.xlsx", SaveXlsxBytes(workbook, false, c.StandardIds));
    auto parts = PackageParts(path);
    const std::string& rels = parts["xl/_rels/workbook.xml.rels"];
    for (const std::string& expected : c.Expected) EXPECT_NE(rels.find(expected), std::string::npos) << expected << rels;
    EXPECT_EQ(rels.find(c.Absent), std::string::npos) << rels;
    // The workbook part refers to its sheets by the same ids.
    const std::string sheet3 = std::string("r:id=\"") + (c.StandardIds ? "rId3" : "vxId3") + "\"";
    EXPECT_NE(parts["xl/workbook.xml"].find(sheet3), std::string::npos);
    EXPECT_EQ(PackageProblems(path), "");
  }
}

TEST(XlsxSaveParts, FileVersionProtectionAndFileSharing) {
  // Each case changes the globals of a new workbook, then looks for one string in the workbook
  // part and makes sure another is missing. The capital P in "Protection" matches the end of the
  // workbookProtection element name.
  struct Case {
    const char* Name;
    std::function<void(TWorkbookGlobals&)> Set;
    std::string Expected;
    std::string Absent;
  };
  // Two expected strings run on into the start of workbookPr or its attributes, so they also fix
  // what stands next to what. A password held as a number is written in hex without leading zeros,
  // 0x0ABC as ABC, while the reservation password is a text and keeps its zero.
  const Case cases[] = {
      {"a new workbook: no protection, no sharing, compatibility checked", [](TWorkbookGlobals&) {},
       "<workbookPr autoCompressPictures=\"0\" checkCompatibility=\"1\" defaultThemeVersion", "Protection"},
      {"a new workbook's file version has no code name", [](TWorkbookGlobals&) {},
       "<fileVersion appName=\"xl\" rupBuild=\"4506\" lastEdited=\"4\" lowestEdited=\"4\" /><workbookPr", "codeName"},
      {"the file version's code name read is written back",
       [](TWorkbookGlobals& g) { g.XlsxFileVersionCodeName = u"{2A5F-01}"; },
       "<fileVersion appName=\"xl\" rupBuild=\"4506\" lastEdited=\"4\" lowestEdited=\"4\" codeName=\"{2A5F-01}\" />",
       "fileSharing"},
      {"locked structure with a password",
       [](TWorkbookGlobals& g) {
         g.WorkbookProtection.Protect = TProtectRecord::CreateWithValue(true);
         g.WorkbookProtection.Password = TPasswordRecord::CreateWithHash(0x0ABC);
       },
       "<workbookProtection workbookPassword=\"ABC\" lockStructure=\"1\" />", "fileSharing"},
      {"a reservation password needs a user name",
       [](TWorkbookGlobals& g) {
         g.FileEncryption.FileSharing = TFileSharingRecord::CreateNew(true, true, u"", u"0ABC");
         g.FileEncryption.WriteProt = std::make_unique<TWriteProtRecord>(0x0086, TBytes{});
       },
       "<fileSharing readOnlyRecommended=\"1\" reservationPassword=\"0ABC\" userName=\" \" />", "Protection"},
      {"without WRITEPROT no reservation password and no user name: nothing is left to write",
       [](TWorkbookGlobals& g) { g.FileEncryption.FileSharing = TFileSharingRecord::CreateNew(false, true, u"", u"0ABC"); },
       "<workbookPr", "fileSharing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWorkbook workbook;
    workbook.NewFile(1, 1);
    c.Set(workbook.Globals());
    const auto path = WriteBytesFile("protection.xlsx", SaveXlsxBytes(workbook));
    const std::string part = PackageParts(path)["xl/workbook.xml"];
    EXPECT_NE(part.find(c.Expected), std::string::npos) << part;
    EXPECT_EQ(part.find(c.Absent), std::string::npos) << part;
  }
}

// A VBA module of a binary workbook is kept only as records: the package leaves it out, and what
// the workbook part counts by sheet position (local names, the active and first tab) counts only
// the sheets that are in the package. (A chart sheet of a binary workbook is written as a chart
// sheet: the cross-format tests of the workbook object show it.)
TEST(XlsxSaveParts, SheetsWithoutAPartLeaveNoGapInSheetPositions) {
  TWorkbook workbook;
  workbook.NewFile(4, 1);
  auto module = std::make_unique<TVxlUnsupportedSheet>(workbook.Globals());
  module->InitNewSheet();
  // Replaces the second sheet's content while the workbook keeps its name, Sheet2, which is what
  // the checks below look for in vain. The package then holds the sheets at 0, 2 and 3, at
  // positions 0, 1 and 2.
  workbook.Sheets.SetItem(1, std::move(module));
  workbook.Sheets[3]->Cells.SetNumber(0, 0, 4);
  // A scope of -1 makes the name global; other values are sheet positions in the workbook, which
  // the writer has to translate. The name scoped to the module has no sheet left to belong to and
  // is dropped.
  const auto addName = [&](const char16_t* name, int32_t sheet) {
    TFormulaConvertTextToInternal parser(nullptr, 1, u"=42");
    parser.Parse();
    workbook.Globals().Names.Add(
        TNameRecord::CreateNew({.Name = name, .Scope = sheet, .Formula = parser.GetParsedTokens()}));
  };
  addName(u"OnFirst", 0);
  addName(u"OnModule", 1);
  addName(u"OnThird", 2);
  addName(u"OnFourth", 3);
  addName(u"Everywhere", -1);
  // The active module hands over to the next visible sheet of the package.
  struct Case {
    // Positions in the workbook counted from 0, with -1 when no sheet is hidden. Sheet 3 becomes
    // tab 2. The module at 1 hands over to Sheet3, tab 1, or to Sheet4, tab 2, when Sheet3 is
    // hidden. Tab 0 is the default, so no attribute is written for it.
    int32_t ActiveSheet, HiddenSheet;
    const char* ActiveTab;  // the workbookView attribute, or "" for none
  } cases[] = {{3, -1, "activeTab=\"2\""}, {1, -1, "activeTab=\"1\""}, {1, 2, "activeTab=\"2\""}, {0, -1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ActiveSheet);
    for (int32_t i = 0; i < 4; ++i)
      workbook.Globals().SetSheetVisible(i, i == c.HiddenSheet ? TXlsSheetVisible::Hidden : TXlsSheetVisible::Visible);
    // Comes after the visibility of all four sheets has been set afresh, so a sheet hidden by the
    // previous case does not affect this one.
    workbook.SetActiveSheet(c.ActiveSheet);
    const auto path = WriteBytesFile("chartless.xlsx", SaveXlsxBytes(workbook));
    EXPECT_EQ(PackageProblems(path), "");
    const std::string book = PackageParts(path)["xl/workbook.xml"];
    // The first string stops right after the name Sheet3 because what follows differs between the
    // cases, for example when that sheet is hidden. It also shows that Sheet3 directly follows
    // Sheet1 in the list.
    for (const char* expected : {"<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"vxId1\" /><sheet name=\"Sheet3\"",
                                 "<definedName name=\"OnFirst\" localSheetId=\"0\">42</definedName>",
                                 "<definedName name=\"OnThird\" localSheetId=\"1\">42</definedName>",
                                 "<definedName name=\"OnFourth\" localSheetId=\"2\">42</definedName>",
                                 "<definedName name=\"Everywhere\">42</definedName>"})
      EXPECT_NE(book.find(expected), std::string::npos) << expected << "\n" << book;
    EXPECT_EQ(book.find("Sheet2"), std::string::npos) << book;
    EXPECT_EQ(book.find("OnModule"), std::string::npos) << book;
    if (*c.ActiveTab) EXPECT_NE(book.find(c.ActiveTab), std::string::npos) << book;
    else EXPECT_EQ(book.find("activeTab"), std::string::npos) << book;
    const std::set<std::string> facts = OpenpyxlFacts(path);
    EXPECT_TRUE(facts.count("cell|Sheet4|A1|number|4.0"));
    EXPECT_FALSE(facts.count("sheet|Sheet2|visible"));
  }
  // Only the module shown: the package would show nothing, so it shows the first sheet it keeps.
  for (int32_t i = 0; i < 4; ++i)
    workbook.Globals().SetSheetVisible(i, i == 1 ? TXlsSheetVisible::Visible : TXlsSheetVisible::Hidden);
  // The active sheet and the single visible one are now both the module, which leaves the writer
  // no visible sheet to hand over to.
  workbook.SetActiveSheet(1);
  const auto path = WriteBytesFile("chart_shown.xlsx", SaveXlsxBytes(workbook));
  const std::set<std::string> facts = OpenpyxlFacts(path);
  EXPECT_TRUE(facts.count("sheet|Sheet1|visible"));
  EXPECT_TRUE(facts.count("sheet|Sheet3|hidden"));
  EXPECT_EQ(workbook.Globals().GetSheetVisible(0), TXlsSheetVisible::Hidden);  // the workbook keeps it hidden
}

// The app properties' DocSecurity sums 1 for a password on the structure or windows (only while
// one of them is locked), 2 for read-only recommended and 8 for a password on the shared history
// (only while the history is protected).
TEST(XlsxSaveParts, DocSecurityOfTheAppProperties) {
  const auto lockedWithPassword = [](TWorkbookGlobals& g) {
    g.WorkbookProtection.Protect = TProtectRecord::CreateWithValue(true);
    g.WorkbookProtection.Password = TPasswordRecord::CreateWithHash(0x0ABC);
  };
  const auto readOnly = [](TWorkbookGlobals& g) {
    g.FileEncryption.FileSharing = TFileSharingRecord::CreateNew(true, true, u"", u"");
  };
  // The password record is made in both variants and just the protection flag changes, so the
  // cases show that the password alone does not count.
  const auto sharedPassword = [](TWorkbookGlobals& g, bool protectedHistory) {
    g.WorkbookProtection.Prot4Rev = TProt4RevRecord::CreateWithValue(protectedHistory);
    g.WorkbookProtection.Prot4RevPass = TProt4RevPassRecord::CreateNew();
    g.WorkbookProtection.Prot4RevPass->SetPassword(u"secret");
  };
  struct Case {
    const char* Name;
    std::function<void(TWorkbookGlobals&)> Set;
    int32_t Expected;
  };
  // The parts are separate bits, so combinations add up: 1 + 2 = 3 for a password with read-only
  // recommended, and 1 + 2 + 8 = 11 for all three.
  const Case cases[] = {
      {"nothing", [](TWorkbookGlobals&) {}, 0},
      {"a password with the structure locked", lockedWithPassword, 1},
      {"a password with nothing locked",
       [](TWorkbookGlobals& g) { g.WorkbookProtection.Password = TPasswordRecord::CreateWithHash(0x0ABC); }, 0},
      {"read-only recommended", readOnly, 2},
      {"a password and read-only recommended",
       [&](TWorkbookGlobals& g) {
         lockedWithPassword(g);
         readOnly(g);
       },
       3},
      {"a password on the shared history", [&](TWorkbookGlobals& g) { sharedPassword(g, true); }, 8},
      {"a shared-history password with the history unprotected", [&](TWorkbookGlobals& g) { sharedPassword(g, false); }, 0},
      {"all three",
       [&](TWorkbookGlobals& g) {
         lockedWithPassword(g);
         readOnly(g);
         sharedPassword(g, true);
       },
       11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TWorkbook workbook;
    workbook.NewFile(1, 1);
    c.Set(workbook.Globals());
    // Checks the sum itself first and the written element after it, so a failure tells whether the
    // calculation or the writing is at fault.
    EXPECT_EQ(DocSecurity(workbook.Globals()), c.Expected);
    const auto path = WriteBytesFile("docsecurity.xlsx", SaveXlsxBytes(workbook));
    const std::string part = PackageParts(path)["docProps/app.xml"];
    EXPECT_NE(part.find("<DocSecurity>" + std::to_string(c.Expected) + "</DocSecurity>"), std::string::npos) << part;
  }
}

// The app properties list the visible sheets only; without a stored creation date the core
// properties give the time of the save for both dates.
TEST(XlsxSaveParts, AppPropertiesCountVisibleSheetsAndNewWorkbooksAreCreatedWhenSaved) {
  TWorkbook workbook;
  workbook.NewFile(3, 1);
  // Hides the second of three sheets, so the count is 2 and the list of titles goes from Sheet1 to
  // Sheet3.
  workbook.Globals().SetSheetVisible(1, TXlsSheetVisible::Hidden);
  const auto path = WriteBytesFile("app_properties.xlsx", SaveXlsxBytes(workbook));
  std::map<std::string, std::string> parts = PackageParts(path);
  const std::string& app = parts["docProps/app.xml"];
  EXPECT_NE(app.find("<vt:variant><vt:i4>2</vt:i4></vt:variant>"), std::string::npos) << app;
  EXPECT_NE(app.find("<vt:vector size=\"2\" baseType=\"lpstr\"><vt:lpstr>Sheet1</vt:lpstr><vt:lpstr>Sheet3</vt:lpstr>"
                     "</vt:vector>"),
            std::string::npos)
      << app;
  EXPECT_NE(app.find("<Application>Vexilo</Application><DocSecurity>0</DocSecurity>"), std::string::npos) << app;
  EXPECT_NE(app.find("<AppVersion>06.0006</AppVersion>"), std::string::npos) << app;
  const std::string& core = parts["docProps/core.xml"];
  // Cuts out the text of a date element. The search for '>' starts at the element's name because
  // the start tag may carry attributes, and the text ends at the next '<'.
  const auto dateOf = [&](const std::string& element) {
    const size_t start = core.find('>', core.find("<dcterms:" + element)) + 1;
    return core.substr(start, core.find('<', start) - start);
  };
  EXPECT_EQ(dateOf("created").size(), 20u) << core;  // 2024-01-31T08:05:09Z
  EXPECT_EQ(dateOf("created").back(), 'Z');
  // Both dates have to come from one reading of the clock; two readings could fall into different
  // seconds and give different texts.
  EXPECT_EQ(dateOf("created"), dateOf("modified"));
}

// The children of a sheet part stand in the order the schema fixes (programs that check it refuse
// the file otherwise), and each carries what the sheet holds.
TEST_F(XlsxSave, SheetElementsFollowTheSchemaOrder) {
  TSheet& sheet = *workbook.Sheets[0];
  Cells().SetString(0, 0, u"a");
  sheet.SetCodeName(u"Blatt1");
  sheet.SetSheetExt(TSheetExtRecord::CreateNew(TExcelColor::FromArgb(0xFF00FF00)));
  sheet.SheetGlobals().SetWsBoolOption(TWsBoolOption::FitToPage, true);
  TWindow& window = sheet.Window();
  window.EnsureWindow2(false);
  // The flags make the pane a frozen one. With Y and TopRow at 1 a single row stays in place and
  // the lower pane starts at A2, and pane 2 is written as bottomLeft.
  window.Window2->Options |= Window2Options::Frozen | Window2Options::FrozenNoSplit;
  window.Pane = std::make_unique<TPaneRecord>();
  window.Pane->Y = 1;
  window.Pane->TopRow = 1;
  window.Pane->ActivePane = 2;
  // The selection is set for pane 2, the active one, and row 2, column 2 counted from 0 gives C3.
  window.Selection.Select(2, {TXlsCellRange::Create(2, 2, 2, 2)}, 0, 2, 2);
  // Sets just the number of filtered columns. The range A1:B5 comes from the name added below, so
  // the filter needs both to be written.
  sheet.SortAndFilter().AutoFilter.ColumnCount = 2;
  // Kept as XML text and put inside the autoFilter element as it stands; the filter criteria are
  // not rebuilt from a model here.
  sheet.SortAndFilter().AutoFilter.FutureStorage.push_back(u"<filterColumn colId=\"1\"><filters><filter val=\"x\" /></filters></filterColumn>");
  std::vector<TTokenPtr> area;
  area.emplace_back(new TArea3dToken(0x3B, 0, AllAbsolute(0, 0, 4, 1)));
  // A name made of the single character 13 and scoped to the sheet is the built-in name of the
  // filter range, written as _xlnm._FilterDatabase. Its formula covers rows 0 to 4 and columns 0
  // to 1, that is A1:B5.
  workbook.Globals().Names.Add(
      TNameRecord::CreateNew({.Name = std::u16string(1, char16_t(13)),
                              .Scope = 0,
                              .OptionFlags = 0x21,
                              .Formula = std::make_unique<TParsedTokenList>(std::move(area))}));
  sheet.MergeCells(1, 0, 1, 1);
  sheet.PageSetup().PrepareForSave(false);
  sheet.PageSetup().LeftMargin = sheet.PageSetup().RightMargin = sheet.PageSetup().TopMargin =
      sheet.PageSetup().BottomMargin = 0.5;
  sheet.SheetGlobals().HPageBreaks.Add(10, 0, false, 16383);
  // Also kept as text, at the level of the sheet. The schema has extLst as the last child, so it
  // must come after the row breaks although the writer does not interpret it.
  sheet.XlsxFutureStorage.push_back(u"<extLst><ext uri=\"{kept}\" /></extLst>");
  workbook.Globals().CalcOptions.CalcMode = 0;

  const auto path = WriteBytesFile("order.xlsx", SaveXlsxBytes(workbook));
  EXPECT_EQ(PackageProblems(path), "");
  auto parts = PackageParts(path);
  const auto sheetPart = XlsxTempFolder() / "sheet1.xml";
  // The stream is a temporary that is destroyed at the end of this statement, so the file is
  // flushed and closed before the Python command opens it.
  std::ofstream(sheetPart, std::ios::binary) << parts["xl/worksheets/sheet1.xml"];
  const std::string children = testing::RunCommand(
      "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E; "
      "print(' '.join(c.tag.split('}')[1] for c in E.parse(sys.argv[1]).getroot()))\" '" + sheetPart.string() + "'");
  // The command prints the tag of each direct child without its namespace. The whole line is
  // compared, so an element too many fails the test just as a wrong order does.
  EXPECT_EQ(children,
            "sheetPr dimension sheetViews sheetFormatPr sheetData autoFilter mergeCells pageMargins pageSetup "
            "rowBreaks extLst\n");
  const std::string& xml = parts["xl/worksheets/sheet1.xml"];
  for (const char* expected : {"<sheetPr codeName=\"Blatt1\"><tabColor rgb=\"FF00FF00\" /><pageSetUpPr fitToPage=\"1\" />",
                               "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\" />",
                               "<selection pane=\"bottomLeft\" activeCell=\"C3\" sqref=\"C3\" />",
                               "<autoFilter ref=\"A1:B5\"><filterColumn colId=\"1\">", "<ext uri=\"{kept}\" />"})
    EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
  const std::string& book = parts["xl/workbook.xml"];
  EXPECT_NE(book.find("name=\"_xlnm._FilterDatabase\""), std::string::npos) << book;
  EXPECT_NE(book.find("<calcPr calcMode=\"manual\""), std::string::npos) << book;
}

// A protected sheet writes what is protected and the actions that differ from the defaults; its
// allow-edit ranges keep their password hash as read. An unprotected sheet writes neither.
TEST_F(XlsxSave, SheetProtectionAndAllowEditRanges) {
  // Replaces the one-sheet workbook of the fixture, so references to sheets or cells have to be
  // taken after this call.
  workbook.NewFile(2, 1);
  TSheetProtection& protection = workbook.Sheets[0]->Protection();
  protection.Protect = TProtectRecord::CreateWithValue(true);
  protection.ScenProtect = TScenProtectRecord::CreateWithValue(true);
  protection.Password = TPasswordRecord::CreateWithHash(0x0C1A);
  protection.SheetProtect = TSheetProtectRecord::CreateNew();
  // A set option allows an action, while the attribute says that the action is locked, so the
  // values are reversed: option 2 gives formatCells="0". selectLockedCells="1" comes from an
  // option left unset. Option 14 is allowed by default too, so nothing is written for it.
  for (int32_t option = 0; option < 15; ++option) protection.SheetProtect->SetOption(option, option == 2 || option == 14);
  auto range = std::make_unique<TProtectedRange>();
  range->Name = u"Edit";
  // The range's hash is a text and is written as it stands, whereas the sheet's own hash is a
  // number, 0x0C1A, and is written as C1A.
  range->PasswordHashText = u"8D51";
  const TXlsCellRange cells[] = {TXlsCellRange::Create(0, 0, 1, 1)};
  range->SetRanges(cells);
  workbook.Sheets[0]->SheetGlobals().ProtectedRanges->Add(std::move(range));
  // The record is there but says that the sheet is not protected, so the writer has to look at its
  // value and not just at its presence.
  workbook.Sheets[1]->Protection().Protect = TProtectRecord::CreateWithValue(false);
  const auto path = WriteBytesFile("protection.xlsx", SaveXlsxBytes(workbook));
  EXPECT_EQ(PackageProblems(path), "");
  auto parts = PackageParts(path);
  const std::string& first = parts["xl/worksheets/sheet1.xml"];
  EXPECT_NE(first.find("<sheetProtection password=\"C1A\" sheet=\"1\" scenarios=\"1\" formatCells=\"0\" "
                       "selectLockedCells=\"1\" /><protectedRanges><protectedRange password=\"8D51\" "
                       "sqref=\"A1:B2\" name=\"Edit\" /></protectedRanges>"),
            std::string::npos)
      << first;
  EXPECT_EQ(parts["xl/worksheets/sheet2.xml"].find("sheetProtection"), std::string::npos);
}

// Differential formats of a binary workbook: only the parts they set; a solid fill's colour is
// stored as the background, as the file format has it.
TEST_F(XlsxSave, DifferentialFormatsWriteWhatTheySet) {
  auto dxf = std::make_unique<TDXFRecord>();
  // Gives the font a name and a size that the mask below does not include. The expected element
  // holds the bold mark alone, so neither may leak into the output.
  dxf->Font = TVxlFont::InitArial();
  dxf->Font.Style = TVxlFontStyles::Bold;
  dxf->FontMask.Active = true;
  dxf->FontMask.Style = uint16_t(TVxlFontStyles::Bold);
  TVxlFillPattern fill;
  fill.InitDefault();
  fill.Pattern = TVxlPatternStyle::Solid;
  fill.FgColor = TExcelColor::FromArgb(0xFFFF0000);
  dxf->SetFill(fill);
  dxf->HAlign = 2;
  dxf->Set(TDXFAlignPart::Horizontal);
  dxf->Locked = false;
  // Tells a value that was set from one that was left alone: false is also a plain default, and
  // without this flag protection locked="0" could not be told from no protection setting.
  dxf->LockedSet = true;
  // The list takes over the record. No conditional format refers to it, and it is still expected
  // in the styles part, since positions in this list are what such rules refer to.
  workbook.Globals().DXFRecords.Add(std::move(dxf));
  const auto path = WriteBytesFile("dxf.xlsx", SaveXlsxBytes(workbook));
  EXPECT_EQ(PackageProblems(path), "");
  const std::string styles = PackageParts(path)["xl/styles.xml"];
  EXPECT_NE(styles.find("<dxfs count=\"1\"><dxf><font><b /></font><fill><patternFill><bgColor rgb=\"FFFF0000\" />"
                        "</patternFill></fill><alignment horizontal=\"center\" /><protection locked=\"0\" /></dxf></dxfs>"),
            std::string::npos)
      << styles;
}

// ---- binary workbooks saved as packages ----------------------------------------------------------

TEST(XlsxSaveReal, BinaryWorkbooksSavedAsPackagesReadTheSameValues) {
  // Counts the files that got through the whole comparison, so the test cannot pass when the
  // directory is empty or the loader refuses everything.
  int32_t compared = 0;
  for (const auto& path : testing::RealWorkbookFiles()) {
    SCOPED_TRACE(path.filename().string());
    TMemoryStream file(ReadBytesFile(path));
    TWorkbook workbook;
    try {
      LoadXlsWorkbook(file, workbook);
    } catch (const EVexiloException&) {
      continue;  // files the binary loader refuses (older formats, damage) have nothing to save
    }
    const auto saved = WriteBytesFile(path.stem().string() + ".xlsx", SaveXlsxBytes(workbook));
    EXPECT_EQ(PackageProblems(saved), "");
    // The script compares the original with the saved package and reports through its exit status.
    // Its error output is joined to the normal output, so the failure message shows both.
    const testing::TCommandOutput differences = testing::RunCommandOutput(
        "/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/compare_with_xlrd.py '" + path.string() + "' '" +
        saved.string() + "' 2>&1");
    EXPECT_EQ(differences.Status, 0) << differences.Text;
    const testing::TCommandOutput names = testing::RunCommandOutput(
        "/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/compare_names_with_xlrd.py '" + path.string() + "' '" +
        saved.string() + "' 2>&1");
    EXPECT_EQ(names.Status, 0) << names.Text;
    // Every formula cell is written with its formula, but the one whose bytes the binary formula
    // reader cannot read (its value is written).
    const std::set<std::string> facts = OpenpyxlFacts(saved);
    for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
      const TSheet& sheet = *workbook.Sheets[s];
      const std::string prefix = "formula|" + ToUtf8(workbook.Globals().GetSheetName(s)) + "|";
      for (int32_t row = 0; row < sheet.Cells.RowCount(); ++row)
        for (int32_t i = 0; i < sheet.Cells.CellCount(row); ++i) {
          const TCell& cell = sheet.Cells.CellAt(row, i);
          // The kind is checked before the record is read because the payload holds a record for
          // that kind of cell. The cast then keeps formula records and skips the rest.
          if (cell.Kind != TCellKind::Record || !dynamic_cast<const TFormulaRecord*>(cell.Payload.Record)) continue;
          std::string ref;
          AppendCellRef(ref, row, cell.Col);
          if (path.filename() == "namesdemo.xls" && prefix + ref == "formula|Sheet3|A6") continue;
          // A file made invalid on purpose (xlrd refuses it): its formula names what it does not hold.
          if (path.filename() == "invalid_formula.xls") continue;
          // The facts are sorted, so lower_bound gives the first line not before
          // "formula|Sheet1|A6|", and that line starts with this text exactly when the cell has a
          // formula fact. The closing bar keeps A6 from matching A60. The formula text itself is
          // not compared here.
          const auto found = facts.lower_bound(prefix + ref + "|");
          EXPECT_TRUE(found != facts.end() && found->starts_with(prefix + ref + "|")) << prefix << ref;
        }
    }
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

// ---- packages opened and saved again ------------------------------------------------------------

std::vector<std::filesystem::path> RealPackagePaths() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VEXILO_FIXTURES_DIR) + "/real")) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".xlsx" || ext == ".xlsm")) files.push_back(entry.path());
  }
  // The order in which a directory is walked is not specified; sorting makes the runs and their
  // messages repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// Opened through the workbook object (so names and formulas parse against it) and saved: values,
// formulas, styles, merged blocks, sizes, names, validations, links, views, protection and print
// settings read the same in openpyxl.
// The parts the engine does not interpret come back too (macro-enabled packages saved as such):
// the same parts by content type, kept parts byte for byte with the same relationships, and the
// same pictures, charts, comments and tables in openpyxl. Nothing a saved package relates names a
// part it lacks, and every part has a content type.
TEST(XlsxSaveReal, PackagesOpenedAndSavedReadTheSame) {
  BuildFunctionTables();
  InstallFunctionTokenClasses();
  // Each comparison reads every pair in one run of the peer, which pays its start once.
  std::string pairs, savedPaths;
  for (const auto& path : RealPackagePaths()) {
    SCOPED_TRACE(path.filename().string());
    TMemoryStream file(ReadBytesFile(path));
    TXlsFile book;
    try {
      book.OpenStream(file, TFileFormats::Xlsx);
    } catch (const EVexiloException&) {
      continue;  // encrypted packages are not packages to the loader
    }
    // Tells the writer to save a macro-enabled package, so the content type fits the extension
    // that the saved file keeps.
    const bool macros = path.extension() == ".xlsm";
    const auto saved =
        WriteBytesFile(path.stem().string() + path.extension().string(), SaveXlsxBytes(book.Workbook(), macros));
    EXPECT_EQ(PackageProblems(saved), "");
    pairs += " '" + path.string() + "' '" + saved.string() + "'";
    savedPaths += " '" + saved.string() + "'";
  }
  // Stops here when no package could be opened, since the scripts would have nothing to compare
  // and their result would prove nothing.
  ASSERT_FALSE(pairs.empty());
  // This check looks at the saved packages alone, so it gets that list; the comparisons below need
  // original and copy side by side and get the pairs.
  const testing::TCommandOutput links = testing::RunCommandOutput(
      "/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/check_package_links.py" + savedPaths + " 2>&1");
  EXPECT_EQ(links.Status, 0) << links.Text;
  for (const char* script : {"compare_packages.py --all", "compare_kept_parts.py"}) {
    const testing::TCommandOutput differences = testing::RunCommandOutput(
        "/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/xlsx/" + std::string(script) + pairs + " 2>&1");
    EXPECT_EQ(differences.Status, 0) << script << ": " << differences.Text;
  }
}


// A package opened into a workbook object that holds another workbook reads its formulas against its
// own sheets: the open workbook has no sheet "Data", the package has.
TEST(XlsxOpenInto, APackageReadsItsFormulasAgainstItsOwnSheets) {
  BuildFunctionTables();
  InstallFunctionTokenClasses();
  TXlsFile source;
  source.NewFile(2, 0);
  source.SetActiveSheet(2);
  // The sheet needs its name before the formula that refers to Data is entered on the first sheet.
  // Sheets and cells count from 1 in this class.
  source.SetActiveSheetName(u"Data");
  source.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(41));
  source.SetActiveSheet(1);
  source.SetCellFromText(1, 1, u"=Data!A1+1");
  // Calculates 41 + 1, so the package carries the stored result 42 along with the formula.
  source.Recalc(true);
  const TBytes package = SavedXlsFile(source, TFileFormats::Xlsx);
  const auto path = WriteBytesFile("formula_on_own_sheet.xlsx", package);
  EXPECT_EQ(OpenpyxlFacts(path).count("formula|Sheet1|A1|Data!A1+1"), 1u);

  TXlsFile workbook;
  // The receiving workbook has one sheet and none named Data, so a formula parsed against it
  // instead of the package would not find its sheet.
  workbook.NewFile(1, 0);
  TMemoryStream stream(package);
  workbook.OpenStream(stream, TFileFormats::Automatic);
  ASSERT_EQ(workbook.GetSheetCount(), 2);
  workbook.SetActiveSheet(1);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 1).Text.ToString(), u"=Data!A1+1");
  workbook.SetActiveSheet(2);
  // Changes the value that the formula refers to. After recalculation the result has to be 1 + 1 =
  // 2; the stored 42 would show that the formula was not tied to the loaded Data sheet.
  workbook.SetCellValueKeepFormat(1, 1, TCellValue::CreateNumber(1));
  workbook.SetActiveSheet(1);
  workbook.Recalc(true);
  EXPECT_EQ(workbook.GetCellValueOnly(1, 1).Result.Number, 2);
}

}  // namespace
}  // namespace Vexilo
