// Cell data of worksheet parts: rows, cell positions, values of every type, shared formulas, array
// formulas and data tables, and the damaged forms the reader refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/BinaryTokens.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ArrayRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/TableRecord.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataLoader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetFormat.h"

namespace Vexilo {
namespace {

struct TLoadedSheet {
  TFakeWorkbook Book{{u"Sheet1", u"Other"}};
  TSST SST;
  TCellList Cells{SST};

  // Reads <sheetData>body</sheetData>; the 1904 flag picks the date system, statedRows is what the
  // sheet's dimension says.
  void Load(const std::string& body, bool dates1904 = false, int32_t statedRows = 0) {
    const std::string xml = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            "<sheetData>" + body + "</sheetData><after/></worksheet>";
    TMemoryStream stream(TBytes(xml.begin(), xml.end()));
    TXmlReader reader(stream);
    ASSERT_TRUE(reader.NextTag());
    ASSERT_TRUE(reader.NextTag());
    TXlsxSheetDataContext context;
    context.File = &Book;
    context.SST = &SST;
    context.Dates1904 = dates1904;
    context.StatedRows = statedRows;
    TXlsxSheetDataLoader(reader, Cells, context).Read();
    EXPECT_EQ(reader.LocalNameUtf8(), "after");  // left on the tag after sheetData
  }

  const TFormulaRecord* Formula(int32_t row, int32_t col) const {
    const TCell& c = Cells.GetCell(row, col);
    return c.Kind == TCellKind::Record ? dynamic_cast<const TFormulaRecord*>(c.Payload.Record) : nullptr;
  }
  std::u16string FormulaText(int32_t row, int32_t col) const {
    const TFormulaRecord* f = Formula(row, col);
    if (f == nullptr || f->FormulaTokens() == nullptr) return u"<none>";
    TFormulaTextOptions options;
    options.Globals = &Book;
    options.FileMode = true;
    return TokensToFormulaText(*f->FormulaTokens(), row, col, options);
  }
};

// The codes of the engine errors a load raises ({XlsErr, VxlErr}); -1 where it raises none.
std::pair<int32_t, int32_t> ErrorsOf(const std::string& body) {
  try {
    TLoadedSheet sheet;
    sheet.Load(body);
  } catch (const EVexiloXlsAdapterException& e) {
    return {e.ErrorCode(), -1};
  } catch (const EVexiloCoreException& e) {
    return {-1, e.ErrorCode()};
  }
  return {-1, -1};
}
int32_t XlsErrorOf(const std::string& body) { return ErrorsOf(body).first; }
int32_t CoreErrorOf(const std::string& body) { return ErrorsOf(body).second; }

TEST(XlsxSheetDataTest, RowsAndCellsWithoutReferencesTakeTheNextPlace) {
  TLoadedSheet s;
  s.Load("<row r=\"3\"><c r=\"B7\"><v>1</v></c><c><v>2</v></c></row>"
         "<row><c><v>3</v></c></row>"
         "<row r=\"10\"><c r=\"c10\"><v>4</v></c></row>");
  EXPECT_EQ(s.Cells.GetValue(2, 1).ToString().ToString(), u"1");  // B7 inside row 3 lands in row 3
  EXPECT_EQ(s.Cells.GetValue(2, 2).ToString().ToString(), u"2");
  EXPECT_EQ(s.Cells.GetValue(3, 0).ToString().ToString(), u"3");  // row 4, column A
  EXPECT_EQ(s.Cells.GetValue(9, 2).ToString().ToString(), u"4");
  EXPECT_EQ(s.Cells.CellTotal(), 4);
}

TEST(XlsxSheetDataTest, ValuesOfEveryType) {
  TLoadedSheet s;
  s.SST.AddText(u"zero")->DecRef();
  s.Load("<row r=\"1\">"
         "<c r=\"A1\"><v>1E+3</v></c>"
         "<c r=\"B1\" t=\"b\"><v>1</v></c>"
         "<c r=\"C1\" t=\"e\"><v>#N/A</v></c>"
         "<c r=\"D1\" t=\"str\"><v>plain</v></c>"
         "<c r=\"E1\" t=\"inlineStr\"><is><r><t>in</t></r><r><rPr><b/></rPr><t>line</t></r></is></c>"
         "<c r=\"F1\" t=\"s\"/>"
         "<c r=\"G1\" s=\"3\"><v>-2.5</v></c>"
         "<c r=\"H1\" t=\"d\"><v>1900-03-01T12:00:00</v></c>"
         "</row>");
  EXPECT_EQ(s.Cells.GetValue(0, 0).AsNumber(), 1000.0);
  EXPECT_TRUE(s.Cells.GetValue(0, 1).AsBoolean());
  EXPECT_EQ(s.Cells.GetCell(0, 2).Kind, TCellKind::Error);
  EXPECT_EQ(s.Cells.GetCell(0, 2).Small, 42);
  EXPECT_EQ(s.Cells.GetValue(0, 3).ToString().ToString(), u"plain");
  EXPECT_EQ(s.Cells.GetValue(0, 4).ToString().ToString(), u"inline");
  EXPECT_EQ(s.Cells.GetCell(0, 5).Kind, TCellKind::Blank);  // a self-closing shared-string cell is blank
  EXPECT_EQ(s.Cells.GetValue(0, 6).AsNumber(), -2.5);
  EXPECT_EQ(s.Cells.GetXF(0, 6), 3);
  EXPECT_EQ(s.Cells.GetValue(0, 7).AsNumber(), 61.5);
}

TEST(XlsxSheetDataTest, DatesFollowTheWorkbookDateSystem) {
  const std::string row = "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2020-01-01</v></c></row>";
  TLoadedSheet s1900, s1904;
  s1900.Load(row, false);
  s1904.Load(row, true);
  EXPECT_EQ(s1900.Cells.GetValue(0, 0).AsNumber(), 43831.0);
  EXPECT_EQ(s1900.Cells.GetValue(0, 0).AsNumber() - s1904.Cells.GetValue(0, 0).AsNumber(), 1462.0);
}

TEST(XlsxSheetDataTest, SharedStringsByIndex) {
  TLoadedSheet s;
  s.SST.AddText(u"ignored")->DecRef();  // entries added by text are no load list
  EXPECT_EQ(XlsErrorOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"), int32_t(XlsErr::ErrorReadingRecords));
}

TEST(XlsxSheetDataTest, RowAttributesMakeTheRowRecord) {
  TLoadedSheet s;
  s.Load("<row r=\"1\" ht=\"15\" customHeight=\"1\"/>"
         "<row r=\"2\" ht=\"500\" hidden=\"1\" outlineLevel=\"2\"/>"
         "<row r=\"3\" s=\"4\" customFormat=\"1\"/>"
         "<row r=\"4\"/>");
  const TRowRecord* r1 = s.Cells.GetRowRecord(0);
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->GetHeight(), 300);
  EXPECT_FALSE(r1->IsAutoHeight());
  EXPECT_EQ(s.Cells.GetRowRecord(1)->GetHeight(), 8192);  // clamped
  EXPECT_TRUE(s.Cells.GetRowRecord(1)->IsHidden());
  EXPECT_EQ(s.Cells.GetRowRecord(1)->GetOutlineLevel(), 2);
  EXPECT_EQ(s.Cells.GetRowRecord(2)->GetXF(), 4);
  EXPECT_EQ(s.Cells.GetRowRecord(3)->GetHeight(), 255);  // the sheet's default height
  EXPECT_TRUE(s.Cells.GetRowRecord(3)->IsAutoHeight());
}

TEST(XlsxSheetDataTest, DimensionGivesTheRowsToMakeRoomFor) {
  const struct {
    std::string_view Reference;
    int32_t Rows;
  } cases[] = {
      {"A1:J100000", 100000}, {"B2", 2}, {"$A$1:$C$7", 7}, {" A1:C5 ", 5},
      {"A1:XFD1048576", 1048576},
      {"A1:A99999999", 1048576},  // past the sheet: its last row
      {"A:C", 0}, {"", 0}, {"A1:", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TXlsxSheetDataLoader::RowsOfDimension(c.Reference), c.Rows) << c.Reference;
}

// The rows a dimension states only make room: the list holds the rows the part gives, whether the
// dimension says more (an over-large or lying one) or fewer.
TEST(XlsxSheetDataTest, StatedRowsLeaveTheRowsAsThePartGivesThem) {
  const std::string body = "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"5\"><c r=\"B5\"><v>2</v></c></row>";
  for (const int32_t stated : {0, 1, 5, 1048576}) {
    TLoadedSheet s;
    s.Load(body, false, stated);
    EXPECT_EQ(s.Cells.RowCount(), 5) << stated;
    EXPECT_EQ(s.Cells.CellTotal(), 2) << stated;
    EXPECT_EQ(s.Cells.GetValue(4, 1).ToString().ToString(), u"2") << stated;
    EXPECT_EQ(s.Cells.GetRow(2), nullptr) << stated;  // no row 3 made by the room
  }
}

TEST(XlsxSheetDataTest, SharedFormulaFollowersResolveAtTheirCell) {
  TLoadedSheet s;
  s.Load("<row r=\"1\"><c r=\"B1\"><f t=\"shared\" si=\"1\"/><v>7</v></c></row>"  // before its master
         "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" ref=\"B2:C3\" si=\"1\">A1+1+$A$1+SUM(A1:A2)</f><v>2</v></c>"
         "<c r=\"C2\"><f t=\"shared\" si=\"1\"/><v>3</v></c></row>"
         "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"1\"/><v>4</v></c></row>");
  EXPECT_EQ(s.Formula(0, 1), nullptr);
  EXPECT_EQ(s.Cells.GetValue(0, 1).AsNumber(), 7.0);  // the follower before its master keeps its value
  // The group's formula is held once: the master and its followers read one token array.
  for (auto [row, col] : {std::pair{1, 1}, {1, 2}, {2, 1}}) EXPECT_TRUE(s.Formula(row, col)->SharesTokens());
  EXPECT_EQ(s.FormulaText(1, 1), u"A1+1+$A$1+SUM(A1:A2)");
  EXPECT_EQ(s.FormulaText(1, 2), u"B1+1+$A$1+SUM(B1:B2)");
  EXPECT_EQ(s.FormulaText(2, 1), u"A2+1+$A$1+SUM(A2:A3)");
  EXPECT_EQ(s.Formula(2, 1)->GetResult().Number, 4.0);
}

// A follower whose relative reference the master's tokens would read off the sheet (the master's
// wraps around its last row) holds tokens of its own, resolved for its cell.
TEST(XlsxSheetDataTest, SharedFormulaFollowersOffTheSheetTakeTheirOwnTokens) {
  TLoadedSheet s;
  s.Load("<row r=\"1\"><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1048576*2</f><v>0</v></c></row>"
         "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
         "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>");
  EXPECT_TRUE(s.Formula(0, 1)->SharesTokens());
  EXPECT_FALSE(s.Formula(1, 1)->SharesTokens());
  EXPECT_FALSE(s.Formula(2, 1)->SharesTokens());
  EXPECT_EQ(s.FormulaText(0, 1), u"A1048576*2");
  EXPECT_EQ(s.FormulaText(1, 1), u"A1*2");
  EXPECT_EQ(s.FormulaText(2, 1), u"A2*2");
}

TEST(XlsxSheetDataTest, ArrayFormulaSpreadsOverItsRange) {
  TLoadedSheet s;
  s.Load("<row r=\"2\"><c r=\"B2\" s=\"1\"><f t=\"array\" ref=\"B2:C3\">A1:B2*2</f><v>10</v></c>"
         "<c r=\"C2\" s=\"2\"><v>20</v></c></row>"
         "<row r=\"3\"><c r=\"B3\" t=\"str\"><v>x</v></c></row>");
  // Every cell, the master included, points at the master, which owns the block's formula.
  ASSERT_NE(s.Formula(1, 1)->ArrayRecord(), nullptr);
  EXPECT_EQ(s.Formula(1, 1)->ArrayRecord()->RowCount(), 2);
  EXPECT_EQ(s.Formula(1, 1)->ArrayRecord()->ColCount(), 2);
  EXPECT_EQ(s.FormulaText(1, 1), u"A1:B2*2");
  for (auto [row, col] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}}) {
    const TFormulaRecord* f = s.Formula(row, col);
    ASSERT_NE(f, nullptr) << row << "," << col;
    ASSERT_EQ(f->Tokens()->Count(), 1);
    const auto* pointer = dynamic_cast<const TExp_Token*>(&f->Tokens()->GetToken(0));
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->Row, 1);
    EXPECT_EQ(pointer->Col, 1);
  }
  EXPECT_EQ(s.Formula(1, 2)->GetResult().Number, 20.0);  // later values are cached results
  EXPECT_EQ(s.Formula(2, 1)->GetResult().Text, u"x");
  EXPECT_EQ(s.Cells.GetXF(1, 2), 2);  // and their formats stay
}

// A formula written in a cell an array formula covers replaces the block's pointer formula there,
// as any later cell replaces an earlier one: a value written after it in the same cell then goes to
// that formula (or replaces it), never to the pointer formula it replaced.
TEST(XlsxSheetDataTest, FormulaOverACoveredCellReplacesItsPointer) {
  TLoadedSheet s;
  s.Load("<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:B2\">C1:D2*2</f><v>1</v></c>"
         "<c r=\"B1\"><f>1+1</f><v>2</v></c><c r=\"B1\"><v>5</v></c></row>"
         "<row r=\"2\"><c r=\"A2\"><f>2+2</f><v>4</v></c><c r=\"B2\"><v>7</v></c></row>");
  // B1's last cell is a value, A2's own formula, B2 still the block's with its cached value.
  EXPECT_EQ(s.Cells.GetCell(0, 1).Kind, TCellKind::Number);
  EXPECT_EQ(s.Cells.GetCell(0, 1).Payload.Number, 5.0);
  EXPECT_EQ(s.FormulaText(1, 0), u"2+2");
  EXPECT_EQ(s.Formula(1, 0)->ArrayRecord(), nullptr);
  ASSERT_NE(s.Formula(1, 1), nullptr);
  EXPECT_EQ(s.Formula(1, 1)->GetResult().Number, 7.0);
}

// Streaming writers give every cell of a column its own formula, most of them the one above with
// other rows; each must read as its own text does, whatever the one above it was.
TEST(XlsxSheetDataTest, FormulasDownAColumnReadAsTheirOwnTexts) {
  // One column each, from row 8 down (XML-escaped as written in the part).
  const std::vector<std::vector<std::string>> columns = {
      {"C8*2+D8", "C9*2+D9", "C10*2+D10", "C11*2+D11", "C1*2+D1"},  // more digits, fewer digits
      {"ROW()*5", "ROW()*6", "ROW()*7", "ROW()*8"},                  // numbers are no rows
      {"$C$5+C8", "$C$5+C9", "$C$6+C10", "C$6+$C11"},                // absolute rows and columns
      {"SUM(A8:B9)", "SUM(A9:B10)", "SUM(9:10)", "SUM(10:11)", "SUM(A:B)"},
      {"&quot;A8&quot;&amp;A8", "&quot;A8&quot;&amp;A9", "&quot;A9&quot;&amp;A10"},  // digits in a string
      {"A8+8", "A9+9", "A10+9", "A11+09"},
      {"Other!A8", "Other!A9", "A10", "A11"},                        // a sheet is looked up
      {"A1048575", "A1048576", "A1048577", "A1048576"},              // past the last row: no reference
      {"A08", "A09", "A10", "A011"},
      {"A8 + B8", "A9 + B9", "A10 +B10", "IF(A11&gt;5,C11,0)", "IF(A12&gt;5,C12,0)", "IF(A13&gt;5,C13,1)"},
      {"LOG10(A8)", "LOG10(A9)", "ATAN2(A9,B9)", "ATAN2(A10,B10)", "A1:A2 A2", "A2:A3 A3"},
      {"B8", "B9", "ZZZ9", "B1", "BB1"},
  };
  std::string body;
  for (int32_t r = 0; r < 6; ++r) {
    body += "<row r=\"" + std::to_string(r + 8) + "\">";
    for (size_t c = 0; c < columns.size(); ++c)
      if (size_t(r) < columns[c].size())
        body += "<c r=\"" + std::string(1, char('A' + c)) + std::to_string(r + 8) + "\"><f>" + columns[c][size_t(r)] +
                "</f><v>1</v></c>";
    body += "</row>";
  }
  TLoadedSheet s;
  s.Load(body);
  auto unescaped = [](std::string text) {
    for (const auto& [escape, plain] : {std::pair<std::string, std::string>{"&quot;", "\""}, {"&amp;", "&"},
                                        {"&gt;", ">"}})
      for (size_t at; (at = text.find(escape)) != std::string::npos;) text.replace(at, escape.size(), plain);
    return FromUtf8(text);
  };
  for (size_t c = 0; c < columns.size(); ++c)
    for (size_t r = 0; r < columns[c].size(); ++r) {
      const int32_t row = int32_t(r) + 7, col = int32_t(c);
      const std::u16string text = unescaped(columns[c][r]);
      SCOPED_TRACE(ToUtf8(text));
      TFormulaConvertTextToInternal parser(&s.Book, 1, u"=" + text);
      parser.SetExternalNameMode();
      parser.SetBaseCell(row, col);
      bool kept = false;
      const std::unique_ptr<TParsedTokenList> expected = ParsePackageFormula(parser, text, kept);
      ASSERT_NE(s.Formula(row, col), nullptr);
      const TParsedTokenList& read = *s.Formula(row, col)->Tokens();
      EXPECT_TRUE(read.SameTokens(*expected));
      EXPECT_EQ(read.TextLength, expected->TextLength);
    }
  EXPECT_EQ(s.FormulaText(9, 0), u"C10*2+D10");
  EXPECT_EQ(s.FormulaText(10, 2), u"C$6+$C11");
  EXPECT_EQ(s.FormulaText(10, 3), u"SUM(10:11)");
  EXPECT_EQ(s.FormulaText(9, 5), u"A10+9");
}

TEST(XlsxSheetDataTest, FormulaCachedResultsByType) {
  TLoadedSheet s;
  s.Load("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
         "<c r=\"B1\" t=\"b\"><f>TRUE</f><v>1</v></c>"
         "<c r=\"C1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
         "<c r=\"D1\"><f></f><v>5</v></c>"  // an empty formula text gives no formula
         "<c r=\"E1\"><f t=\"dataTable\" ref=\"E1\" dt2D=\"0\" r1=\"A1\"/><v>6</v></c></row>");
  EXPECT_EQ(s.Formula(0, 0)->GetResult().Text, u"ab");
  EXPECT_EQ(s.Formula(0, 1)->GetResult().Kind, TFormulaValueKind::Boolean);
  EXPECT_EQ(s.Formula(0, 2)->GetResult().Number, 7.0);
  EXPECT_EQ(s.Formula(0, 3), nullptr);
  EXPECT_EQ(s.Cells.GetValue(0, 3).AsNumber(), 5.0);
  ASSERT_NE(s.Formula(0, 4), nullptr);
  EXPECT_NE(dynamic_cast<const TTableToken*>(&s.Formula(0, 4)->Tokens()->GetToken(0)), nullptr);
  const TTableRecord* table = s.Formula(0, 4)->TableRecord();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Row1, 0);
  EXPECT_EQ(table->Col1, 0);
  EXPECT_FALSE(table->IsTwoInputTable());
  EXPECT_FALSE(table->SecondInputRefDeleted());
  EXPECT_EQ(s.Formula(0, 4)->GetResult().Number, 6.0);
}

TEST(XlsxSheetDataTest, DamagedCellDataIsRefused) {
  const int32_t invalid = int32_t(XlsErr::ErrorReadingRecords);
  struct TCase {
    const char* Body;
    int32_t XlsError;
  } cases[] = {
      {"<row r=\"0\"/>", invalid},
      {"<row r=\"1048577\"/>", invalid},
      {"<row r=\"1\"><c r=\"XFD1\"/><c/></row>", invalid},  // the implied column is beyond the sheet
      {"<row r=\"1\"><c r=\"A1\" t=\"s\"><f>1</f><v>0</v></c></row>", invalid},
      {"<row r=\"1\"><c r=\"B1\"><f t=\"array\" ref=\"A1:B2\">1</f></c></row>", invalid},  // not at the master
      {"<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:XFD1048576\">1</f></c></row>", invalid},
      {"<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"Sheet1!A1:B2\">1</f></c></row>", invalid},
      {"<row r=\"1\"><c r=\"A1\"><v>1</v>", invalid},  // the input ends inside a cell
  };
  for (const TCase& c : cases) EXPECT_EQ(XlsErrorOf(c.Body), c.XlsError) << c.Body;
}

TEST(XlsxSheetDataTest, BadCellTextsRaiseTheirErrors) {
  struct TCase {
    const char* Body;
    VxlErr Error;
  } cases[] = {
      {"<row r=\"1\"><c r=\"7\"><v>1</v></c></row>", VxlErr::InvalidCell},
      {"<row r=\"1\"><c r=\"ABCD1\"><v>1</v></c></row>", VxlErr::InvalidCell},
      {"<row r=\"1\"><c r=\"A1\" t=\"b\"><v>True</v></c></row>", VxlErr::InvalidCellValue},
  };
  for (const TCase& c : cases) EXPECT_EQ(CoreErrorOf(c.Body), int32_t(c.Error)) << c.Body;
}

// References and whole numbers as files write them (upper-case letters, plain digits) and in the
// other forms the reader takes or refuses.
TEST(XlsxCellValuesTest, ColumnsOfReferencesAndWholeNumbers) {
  const struct {
    std::string_view Reference;
    int32_t Col;  // -1: refused
  } columns[] = {
      {"A1", 0}, {"Z9", 25}, {"AA1", 26}, {"XFD1048576", 16383}, {"C", 2}, {"B$3", 1},
      {"Ab3", 27}, {"aB3", 27}, {" C2", 2}, {"\tzz1", 701},  // other cases and leading blanks
      {"XFE1", -1}, {"ABCD1", -1}, {"abcd1", -1}, {"1A", -1}, {"", -1}, {" ", -1},
  };
  for (const auto& c : columns) {
    if (c.Col < 0) EXPECT_THROW(XlsxColumnOfReference(c.Reference), EVexiloCoreException) << c.Reference;
    else EXPECT_EQ(XlsxColumnOfReference(c.Reference), c.Col) << c.Reference;
  }
  const struct {
    std::string_view Text;
    int64_t Value;
    bool Valid;
  } integers[] = {
      {"0", 0, true}, {"007", 7, true}, {"123456789012345678", 123456789012345678, true},
      {"1234567890123456789", 1234567890123456789, true}, {"9223372036854775807", INT64_MAX, true},
      {" 42 ", 42, true}, {"+5", 5, true}, {"-12", -12, true},
      {"9223372036854775808", 0, false}, {"4x", 0, false}, {"1.0", 0, false}, {"", 0, false}, {"+", 0, false},
  };
  for (const auto& i : integers) {
    if (!i.Valid) EXPECT_THROW(XlsxInteger(i.Text), EConvertError) << i.Text;
    else EXPECT_EQ(XlsxInteger(i.Text), i.Value) << i.Text;
  }
}

TEST(XlsxCellValuesTest, ConversionsOfFileTexts) {
  EXPECT_EQ(XlsxColumnOfReference(" aa12"), 26);
  EXPECT_EQ(XlsxColumnOfReference("XFD1"), 16383);
  EXPECT_THROW(XlsxColumnOfReference("XFE1"), EVexiloCoreException);
  int32_t row = 0, col = 0;
  XlsxCellOfReference("$C$4", row, col);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 2);
  EXPECT_THROW(XlsxCellOfReference("C0", row, col), EVexiloCoreException);
  EXPECT_EQ(XlsxNumber("+1.5e2"), 150.0);
  EXPECT_THROW(XlsxNumber("1,5"), EConvertError);
  EXPECT_THROW(XlsxNumber("1e999"), EConvertError);
  // The seven error texts exactly; the newer programs' errors as the nearest of them; #N/A else.
  const struct {
    const char* Text;
    int32_t Code;
    bool Exact;
  } errors[] = {{"#REF!", 23, true}, {"#N/A", 42, true}, {"#n/a", 42, false}, {"#SPILL!", 23, false},
                {"#CALC!", 15, false}, {"#GETTING_DATA", 42, false}, {"", 42, false}};
  for (const auto& e : errors) {
    bool exact = !e.Exact;
    EXPECT_EQ(XlsxErrorCode(e.Text, exact), e.Code) << e.Text;
    EXPECT_EQ(exact, e.Exact) << e.Text;
  }
  EXPECT_EQ(XlsxDateTimeSerial("1904-01-02T06:00:00Z", true), 1.25);
  EXPECT_THROW(XlsxDateTimeSerial("2020-02-30", false), EConvertError);
  EXPECT_THROW(XlsxDateTimeSerial("yesterday", false), EConvertError);
}

// A number text reads as the double nearest its decimal value, ties to even, whichever way it is
// written: the short plain decimals a file mostly holds, and around them the texts with more digits,
// larger exponents or other spellings. Each expected value is the compiler's own reading of the
// literal, which rounds the same way.
TEST(XlsxCellValuesTest, NumberTextsReadAsTheNearestDouble) {
  const struct {
    const char* Text;
    double Value;
  } cases[] = {
      {"40001", 40001},
      {"0.37", 0.37},
      {"-12.375", -12.375},
      {"0.1", 0.1},
      {"2.2250738585072014E-308", 2.2250738585072014E-308},
      {"1.5E-3", 1.5E-3},
      {"1.5e+3", 1.5e+3},
      {"1e22", 1e22},
      {"1e23", 1e23},    // past the exact powers of ten
      {"1e-22", 1e-22},
      {"1e-23", 1e-23},
      {"9007199254740992", 9007199254740992.0},   // 2^53: still exact
      {"9007199254740993", 9007199254740992.0},   // one more lies halfway and goes to the even one
      {"9007199254740995", 9007199254740996.0},
      {"1234567890123456789", 1234567890123456789.0},    // 19 digits
      {"12345678901234567890", 12345678901234567890.0},  // 20 digits
      {"0.30000000000000004", 0.30000000000000004},
      {"123456.78901234567", 123456.78901234567},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9e-324", 4.9e-324},
      {"1.", 1.0},
      {".5", 0.5},
      {"+1.5e2", 150.0},
      {" 2.5\t", 2.5},
      {"00012.5000", 12.5},
      {"1e0001", 10.0},
  };
  for (const auto& c : cases) EXPECT_EQ(XlsxNumber(c.Text), c.Value) << c.Text;
  // The sign of zero is kept.
  EXPECT_TRUE(std::signbit(XlsxNumber("-0")));
  EXPECT_TRUE(std::signbit(XlsxNumber("-0.0e5")));
  for (const char* text : {"", "-", "1e", "1e+", "1.2.3", "e5", "1,5", "1e999", "nan", "inf", "--1", "0x10", "1 2"})
    EXPECT_THROW(XlsxNumber(text), EConvertError) << text;
}

TEST(XlsxSheetFormatTest, DefaultColumnWidthFromTheDigitWidth) {
  struct TCase {
    double BaseWidth, DigitWidth;
    int32_t Units;  // 1/256 of a character
  } cases[] = {
      {8, 7, 2340},  // Calibri 11 and Arial 10
      {8, 6, 2389},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ComputeDefaultColWidth(c.BaseWidth, c.DigitWidth) * 256, c.Units) << c.DigitWidth;
  // No usable digit width or a negative base is no width; a huge base stays finite.
  EXPECT_EQ(ComputeDefaultColWidth(8, 0), 0);
  EXPECT_EQ(ComputeDefaultColWidth(-1, 7), 0);
  EXPECT_LT(ComputeDefaultColWidth(1e300, 7), 300);
}

}  // namespace
}  // namespace Vexilo
