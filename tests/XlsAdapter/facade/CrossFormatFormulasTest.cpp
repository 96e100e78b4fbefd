// Formulas across the two file formats: every formula of the real binary workbooks prints as the
// text an independent reader (python3-openpyxl) finds in the package written from it, and the trip
// .xls -> .xlsx -> .xls keeps every formula's text. As a cell shows it, the text of every such
// formula parses back to the tokens the file holds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/tokens/AttrTokens.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/tokens/FunctionToken.h"
#include "Core/formula/tokens/LabelToken.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/facade/XlsRecordFixture.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/RealWorkbookFiles.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxFormulaGlobals.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "support/DamagedFormulaXls.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using namespace Testing;

// The real workbook opened; nullptr for older formats and damaged files.
std::unique_ptr<TXlsFile> OpenedRealWorkbook(const std::filesystem::path& path) {
  try {
    return OpenedXlsFile(ReadBytesFile(path));
  } catch (const EVexiloException&) {
    return nullptr;
  }
}

// Calls visit(sheet, row, formula cell, its cell list, its tokens) for every formula cell whose
// tokens are read.
template <typename TVisit>
void ForEachFormula(TWorkbook& workbook, TVisit visit) {
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    const TCellList& cells = workbook.Sheets[s]->Cells;
    for (int32_t row = 0; row < cells.RowCount(); ++row)
      for (int32_t i = 0; i < cells.CellCount(row); ++i) {
        const TCell& cell = cells.CellAt(row, i);
        const auto* formula =
            cell.Kind == TCellKind::Record ? dynamic_cast<const TFormulaRecord*>(cell.Payload.Record) : nullptr;
        if (formula != nullptr && formula->FormulaTokens() != nullptr)
          visit(s, row, *formula, cell, cells, *formula->FormulaTokens());
      }
  }
}

// "Sheet|A1" -> the formula's text as a package stores it, for every formula cell that has one
// (cells of an array formula other than its master show only their value; formulas that reach
// other workbooks have no text in a package without external links).
std::map<std::string, std::string> FormulaTexts(TWorkbook& workbook, int32_t& unreadable) {
  std::map<std::string, std::string> texts;
  TXlsxFormulaGlobals globals(workbook.Globals());
  TFormulaTextOptions options;
  options.FileMode = true;
  options.WithoutEquals = true;
  options.Globals = &globals;
  ForEachFormula(workbook, [&](int32_t s, int32_t row, const TFormulaRecord& formula, const TCell& cell,
                               const TCellList& cells, const TParsedTokenList& tokens) {
    if (formula.ArrayRecord() == nullptr && tokens.Count() == 1 &&
        dynamic_cast<const TCellPointerToken*>(&tokens.GetToken(0)) != nullptr)
      return;
    options.Cells = &cells.TextCells();
    std::string ref = ToUtf8(workbook.Globals().GetSheetName(s)) + "|";
    AppendCellRef(ref, row, cell.Col);
    try {
      texts[ref] = ToUtf8(TokensToFormulaText(tokens, row, cell.Col, options));
    } catch (const EVexiloException&) {
      ++unreadable;  // a reference into another workbook
    }
  });
  return texts;
}

TEST(CrossFormatFormulas, BinaryFormulasKeepTheirTextsThroughPackagesAndBack) {
  InitializeEngine();
  int32_t files = 0, unreadable = 0;
  size_t formulas = 0;
  for (const auto& path : testing::RealWorkbookFiles()) {
    SCOPED_TRACE(path.filename().string());
    std::unique_ptr<TXlsFile> binary = OpenedRealWorkbook(path);
    if (binary == nullptr) continue;
    if (binary->Workbook().SheetCount() == 0) continue;  // nothing the workbook object can save
    const std::map<std::string, std::string> before = FormulaTexts(binary->Workbook(), unreadable);

    // The package written from it: openpyxl reads the same texts.
    const TBytes package = SavedXlsFile(*binary, TFileFormats::Xlsx);
    const auto saved = WriteBytesFile(path.stem().string() + "_formulas.xlsx", package);
    const std::set<std::string> facts = OpenpyxlFacts(saved);
    for (const auto& [where, text] : before)
      EXPECT_TRUE(facts.count("formula|" + where + "|" + text)) << where << ": " << text;

    // Opened from the package, then written as .xls and opened again: the same texts.
    std::unique_ptr<TXlsFile> fromPackage = OpenedXlsFile(package);
    int32_t ignored = 0;
    EXPECT_EQ(FormulaTexts(fromPackage->Workbook(), ignored), before);
    std::unique_ptr<TXlsFile> again = OpenedXlsFile(SavedXlsFile(*fromPackage, TFileFormats::Xls));
    EXPECT_EQ(FormulaTexts(again->Workbook(), ignored), before);
    formulas += before.size();
    ++files;
  }
  std::printf("cross-format formulas: %zu formulas in %d workbooks (%d without a package text)\n", formulas, files,
              unreadable);
  EXPECT_GT(formulas, 350u);
}

// The tokens a text holds: attribute tokens that print nothing (volatile, jumps) and the memory
// tokens before a reference expression are left out.
std::vector<const TBaseParsedToken*> PrintingTokens(const TParsedTokenList& list) {
  std::vector<const TBaseParsedToken*> printing;
  for (const TTokenPtr& token : list.Tokens()) {
    const int32_t id = token->GetBaseTokenId();
    const bool silent = (id == 0x19 && dynamic_cast<const TAttrSpaceToken*>(token.get()) == nullptr &&
                         dynamic_cast<const TBaseFunctionToken*>(token.get()) == nullptr) ||
                        (id >= 0x26 && id <= 0x29) || id == 0x2E || id == 0x2F;
    if (!silent) printing.push_back(token.get());
  }
  return printing;
}

// Two lists print alike when their printing tokens pair up as tokens of one class with the same
// fields, where a number may differ beyond the fifteen digits a text shows and a function may be
// written in either of its token forms (a binary file's one-argument SUM is an attribute token).
bool PrintAlike(const TParsedTokenList& left, const TParsedTokenList& right) {
  const std::vector<const TBaseParsedToken*> a = PrintingTokens(left), b = PrintingTokens(right);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (typeid(*a[i]) != typeid(*b[i])) return false;
    if (a[i]->SameToken(b[i])) continue;
    if (const auto* number = dynamic_cast<const TNumDataToken*>(a[i])) {
      const double x = number->Value().AsNumber(), y = static_cast<const TNumDataToken*>(b[i])->Value().AsNumber();
      if (std::fabs(x - y) <= 1e-14 * std::fabs(x)) continue;
      return false;
    }
    const auto* function = dynamic_cast<const TBaseFunctionToken*>(a[i]);
    if (function == nullptr || function->ArgCount != b[i]->ArgCount ||
        function->FunctionData != static_cast<const TBaseFunctionToken*>(b[i])->FunctionData)
      return false;
  }
  return true;
}

// The printer writes every operand, operator, parenthesis and white space token where the file has
// it: the text a cell shows for each formula of the real binary workbooks reads back, through the
// parser the facade uses for typed formulas, to the very tokens it was printed from (the operands'
// order and the nesting included, which a text compared only with itself would not show).
TEST(CrossFormatFormulas, BinaryFormulasShowTextsThatParseBackToTheirTokens) {
  InitializeEngine();
  size_t compared = 0;
  for (const auto& path : testing::RealWorkbookFiles()) {
    SCOPED_TRACE(path.filename().string());
    std::unique_ptr<TXlsFile> binary = OpenedRealWorkbook(path);
    if (binary == nullptr) continue;
    ForEachFormula(binary->Workbook(), [&](int32_t s, int32_t row, const TFormulaRecord&, const TCell& cell,
                                           const TCellList& cells, const TParsedTokenList& tokens) {
      // Array formulas and data tables show their master's text; a label of a natural-language
      // formula shows in place of its reference.
      for (const TTokenPtr& token : tokens.Tokens())
        if (dynamic_cast<const TCellPointerToken*>(token.get()) != nullptr ||
            dynamic_cast<const TLabelToken*>(token.get()) != nullptr)
          return;
      const std::u16string text = GetFormulaTextOfCell(tokens, row, cell.Col, 0, &cells.TextCells(), binary.get());
      TFormulaConvertTextToInternal parser(binary.get(), s + 1, text);
      parser.SetRelativeMode(true);
      parser.SetBaseCell(row, cell.Col);
      std::unique_ptr<TParsedTokenList> parsed;
      try {
        parser.Parse();
        parsed = parser.GetParsedTokens();
      } catch (const EVexiloException& e) {
        ADD_FAILURE() << ToUtf8(text) << ": " << e.what();
        return;
      }
      parsed->MakeRelativeReferencesAbsolute(row, cell.Col, 2, true);
      EXPECT_TRUE(PrintAlike(*parsed, tokens)) << "row " << row << " col " << cell.Col << ": " << ToUtf8(text);
      ++compared;
    });
  }
  std::printf("formulas shown and parsed back: %zu\n", compared);
  EXPECT_GT(compared, 350u);
}

// Arguments left out of a call, as Excel stores them: a missing-argument token in the argument's
// place, inside IF and CHOOSE between the jump attributes that skip the branches not taken, after the
// white space written between the separators. Each prints as nothing between its separators, takes
// the value a missing argument has for its function, and keeps its place through a package save
// (openpyxl reads the formula texts), the package opened again and a .xls save of it (xlrd reads the
// results; the engine reads the texts back).
TEST(CrossFormatFormulas, MissingArgumentsPrintAsNothingBetweenTheSeparators) {
  using testing::Bytes;
  using testing::Words;
  using testing::operator+;
  InitializeEngine();
  const Bytes attrIf = {0x19, 0x02}, attrGoto = {0x19, 0x08}, missing = {0x16}, one = {0x1E, 1, 0};
  const Bytes ifCall = {0x42, 3, 1, 0}, chooseCall = {0x42, 3, 100, 0};
  struct TCase {
    Bytes Tokens;
    const char* Text;
    const char* Result;  // as xlrd reads the saved file
  } cases[] = {
      // FALSE, IF jumps over the missing argument and its GOTO to 1; both GOTOs jump past the call.
      {Bytes{0x1D, 0} + attrIf + Words({5}) + missing + attrGoto + Words({10}) + one + attrGoto + Words({3}) + ifCall,
       "=IF(FALSE,,1)", "1.0"},
      // A missing argument taken is 0.
      {Bytes{0x1D, 1} + attrIf + Words({5}) + missing + attrGoto + Words({10}) + one + attrGoto + Words({3}) + ifCall,
       "=IF(TRUE,,1)", "0.0"},
      // One blank before the missing argument.
      {Bytes{0x1D, 0} + attrIf + Words({9}) + Bytes{0x19, 0x40, 0, 1} + missing + attrGoto + Words({10}) + one +
           attrGoto + Words({3}) + ifCall,
       "=IF(FALSE, ,1)", "1.0"},
      {Bytes{0x1D, 1} + attrIf + Words({7}) + one + attrGoto + Words({8}) + missing + attrGoto + Words({3}) + ifCall,
       "=IF(TRUE,1,)", "1.0"},
      // CHOOSE's table: where each case starts and where the call is, from the table's start.
      {Bytes{0x1E, 1, 0, 0x19, 0x04} + Words({2, 6, 11, 19}) + missing + attrGoto + Words({11}) +
           Bytes{0x17, 1, 0, 'b'} + attrGoto + Words({3}) + chooseCall,
       "=CHOOSE(1,,\"b\")", "0.0"},
      {Bytes{0x1E, 2, 0, 0x19, 0x04} + Words({2, 6, 11, 19}) + missing + attrGoto + Words({11}) +
           Bytes{0x17, 1, 0, 'b'} + attrGoto + Words({3}) + chooseCall,
       "=CHOOSE(2,,\"b\")", "'b'"},
      // A start of 0 is before the text's first character, as in Excel.
      {Bytes{0x17, 6, 0, 'A', 'B', 'C', 'D', 'E', 'F'} + missing + Bytes{0x1E, 2, 0, 0x17, 2, 0, 'x', 'x', 0x41, 119, 0},
       "=REPLACE(\"ABCDEF\",,2,\"xx\")", "15"},
      {Bytes{0x1E, 1, 0} + missing + Bytes{0x1E, 2, 0, 0x42, 3, 4, 0}, "=SUM(1,,2)", "3.0"},
      {Bytes{0x1E, 5, 0} + missing + Bytes{0x42, 2, 6, 0}, "=MIN(5,)", "0.0"},
      {Bytes{0x17, 3, 0, 'a', 'b', 'c'} + missing + Bytes{0x1E, 1, 0, 0x41, 31, 0}, "=MID(\"abc\",,1)", "15"},
      // After the volatile attribute: no rows down, one column across, to B1.
      {Bytes{0x19, 0x01, 0, 0, 0x24, 0, 0, 0, 0xC0} + missing + Bytes{0x1E, 1, 0, 0x42, 3, 78, 0}, "=OFFSET(A1,,1)",
       "0.0"},
  };
  testing::TTempFolder folder;
  testing::TXlsRecordFixture fixture(folder.File(""), 1);
  testing::TRecordList formulas;
  std::string texts = "[", results = "[";
  for (uint16_t col = 0; col < std::size(cases); ++col) {
    const Bytes& tokens = cases[col].Tokens;
    formulas.push_back({0x0006, Words({0, col, 15}) + Bytes(8, 0) + Words({2}) + Bytes(4, 0) +
                                    Words({uint16_t(tokens.size())}) + tokens});
    texts += std::string(col > 0 ? ", " : "") + "'" + cases[col].Text + "'";
    results += std::string(col > 0 ? ", " : "") + cases[col].Result;
  }
  fixture.InsertBefore(1, 0x023E, formulas);
  fixture.Write(folder.File("missing.xls"));

  TXlsFile binary(true);
  binary.Open(FromUtf8(folder.File("missing.xls")));
  binary.Recalc(true);
  const auto expectTexts = [&](TXlsFile& book, const char* what) {
    for (int32_t col = 1; col <= int32_t(std::size(cases)); ++col) {
      int32_t xf = 0;
      const TCellValue value = book.GetCellValue(1, col, xf);
      ASSERT_TRUE(value.IsFormula()) << what << " " << cases[col - 1].Text;
      EXPECT_EQ(ToUtf8(value.AsFormula().Text), cases[col - 1].Text) << what;
    }
  };
  expectTexts(binary, "binary");
  const auto package = WriteBytesFile("missing_arguments.xlsx", SavedXlsFile(binary, TFileFormats::Xlsx));
  EXPECT_EQ(testing::RunPython(package.string(), "import openpyxl\nsheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                  "print([c.value for c in sheet[1]])"),
            texts + "]\n");
  std::unique_ptr<TXlsFile> fromPackage = OpenedXlsFile(ReadBytesFile(package));
  expectTexts(*fromPackage, "package");
  fromPackage->Save(FromUtf8(folder.File("again.xls")));
  EXPECT_EQ(testing::RunPython(folder.File("again.xls"),
                               "print('[' + ', '.join(repr(c.value) for c in xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).row(0)) + ']')"),
            results + "]\n");
  TXlsFile again(true);
  again.Open(FromUtf8(folder.File("again.xls")));
  expectTexts(again, "saved again");
}

// Damaged files hold formulas whose tokens are malformed: an operator or a function with fewer
// operands than it takes. Such a formula has no text, so a package save writes the cell's value
// alone and reports it; the good formulas and the rest of the workbook are saved as ever.
TEST(CrossFormatFormulas, MalformedFormulasAreSavedAsTheirValuesAndReported) {
  using testing::Bytes;
  using testing::Words;
  using testing::operator+;
  InitializeEngine();
  const struct {
    const char* Name;
    Bytes Tokens;
  } cases[] = {
      {"1 +", Bytes{0x1E, 1, 0, 0x03}},
      {"unary minus of nothing", Bytes{0x13}},
      {"ABS of nothing", Bytes{0x41, 24, 0}},
      {"SUM of three with one given", Bytes{0x1E, 1, 0, 0x42, 3, 4, 0}},
  };
  testing::TTempFolder folder;
  testing::TXlsRecordFixture fixture(folder.File(""), 1);
  testing::TRecordList cells;
  const auto formula = [](uint16_t col, double value, const Bytes& tokens) {
    return std::pair<int32_t, Bytes>{0x0006, Words({0, col, 15}) + testing::Float64(value) + Words({0}) +
                                                 Bytes(4, 0) + Words({uint16_t(tokens.size())}) + tokens};
  };
  for (uint16_t col = 0; col < std::size(cases); ++col) cells.push_back(formula(col, 10 + col, cases[col].Tokens));
  const uint16_t good = uint16_t(std::size(cases));
  cells.push_back(formula(good, 3, Bytes{0x1E, 1, 0, 0x1E, 2, 0, 0x03}));
  cells.push_back({0x0203, testing::NumberCell(1, 0, 7.5)});
  fixture.InsertBefore(1, 0x023E, cells);
  fixture.Write(folder.File("damaged.xls"));

  TXlsFile book(true);
  book.Open(FromUtf8(folder.File("damaged.xls")));
  const std::string saved = folder.File("damaged.xlsx");
  const std::vector<std::string> reports = testing::ReportsDuring(
      [&] { book.SaveFile(FromUtf8(saved), TFileFormats::Xlsx); },
      [](const TVexiloErrorInfo& info) {
        const auto* report = dynamic_cast<const TFormulasSavedAsValues*>(&info);
        return report ? ToUtf8(report->SheetName) + " " + ToUtf8(report->FirstCell) + " " + std::to_string(report->Count)
                      : std::string("other");
      });
  EXPECT_EQ(reports, std::vector<std::string>{"Sheet1 A1 4"});
  EXPECT_EQ(testing::RunPython(saved, "import openpyxl\nsheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "print([c.value for c in sheet[1]], sheet['A2'].value)"),
            "[10, 11, 12, 13, '=1+2'] 7.5\n");
  TXlsFile reread(true);
  reread.Open(FromUtf8(saved));
  int32_t xf = 0;
  for (int32_t col = 1; col <= good; ++col) {
    const TCellValue value = reread.GetCellValue(1, col, xf);
    ASSERT_TRUE(value.IsNumber()) << cases[col - 1].Name;
    EXPECT_EQ(value.AsNumber(), 9 + col) << cases[col - 1].Name;
  }
  EXPECT_TRUE(reread.GetCellValue(1, good + 1, xf).IsFormula());
}

// An area of one cell keeps its form: Excel stores and shows SUMPRODUCT(C9:C9,3,B10,C9:C9), SUM(B6:B6)
// and a name's $I$16:$I$16 as written (the texts of the issue, from Excel's files), while a single
// cell stays a cell. So they print after a trip through either file format; openpyxl reads the
// package's texts, and the binary file holds area tokens (ptgArea, ptgArea3d) where areas were
// written, as the tests' record reader and xlrd's names show.
TEST(CrossFormatFormulas, OneCellAreasKeepTheirFormInBothFormats) {
  InitializeEngine();
  const std::u16string formulas[] = {u"=SUMPRODUCT(C9:C9,3,B10,C9:C9)", u"=SUM(B6:B6)", u"=$I$16+B6"};
  const struct {
    const char16_t* Name;
    const char16_t* Formula;
  } names[] = {{u"Area", u"Sheet1!$I$16:$I$16"}, {u"Cell", u"Sheet1!$I$16"}};
  TXlsFile file(true);
  file.NewFile(1, 0);
  for (int32_t row = 1; row <= 3; ++row) file.SetCellFromText(row, 1, formulas[row - 1]);
  for (const auto& name : names)
    file.AddNamedRange(TXlsNamedRange::CreateFromFormula(name.Name, 0, 0, std::u16string(u"=") + name.Formula));
  testing::TTempFolder folder;
  const auto expectTexts = [&](const TXlsFile& book) {
    int32_t xf = 0;
    for (int32_t row = 1; row <= 3; ++row)
      EXPECT_EQ(ToUtf8(book.GetCellValue(row, 1, xf).AsFormula().Text), ToUtf8(formulas[row - 1]));
    ASSERT_EQ(book.GetNamedRangeCount(), 2);
    for (int32_t i = 1; i <= 2; ++i) EXPECT_EQ(ToUtf8(book.GetNamedRange(i).RangeFormula), ToUtf8(names[i - 1].Formula));
  };
  expectTexts(file);
  for (const char* name : {"areas.xlsx", "areas.xls"}) {
    SCOPED_TRACE(name);
    file.SaveFile(FromUtf8(folder.File(name)), TFileFormats::Automatic);
    TXlsFile reopened(true);
    reopened.OpenFile(FromUtf8(folder.File(name)), TFileFormats::Automatic);
    expectTexts(reopened);
  }
  EXPECT_EQ(testing::RunPython(folder.File("areas.xlsx"), R"(import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print([c.value for c in book.active['A'][:3]])
print(sorted((n.name, n.attr_text) for n in book.defined_names.definedName)))"),
            "['=SUMPRODUCT(C9:C9,3,B10,C9:C9)', '=SUM(B6:B6)', '=$I$16+B6']\n"
            "[('Area', 'Sheet1!$I$16:$I$16'), ('Cell', 'Sheet1!$I$16')]\n");
  // The first token of each formula (its base id: 0x05 an area, 0x04 a cell) and of each name
  // (0x1B an area of a sheet, 0x1A a cell of a sheet).
  EXPECT_EQ(testing::RunPython(folder.File("areas.xls"), testing::kXlsRecordsImport + R"(import xlrd
print([hex(r.body[22] & 0x1F) for r in xls.records(sys.argv[1]) if r.id == 0x06])
book = xlrd.open_workbook(sys.argv[1])
print(sorted((n.name, hex(n.raw_formula[0] & 0x1F)) for n in book.name_obj_list)))"),
            "['0x5', '0x5', '0x4']\n[('Area', '0x1b'), ('Cell', '0x1a')]\n");
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// A real workbook with damaged formula tokens (DamagedFormulaXls.h: B2 = -7 five additions of
// nothing, B3 = 4 a name token naming name 200 of 7). Reading either cell's value raised ("Index out
// of bounds", the name list's range error); now its formula reads as a text formula saying what is
// damaged (an addition with nothing before it, a name past the list), the cached result stays, and
// both saves write the value (xlrd and openpyxl read them back).
TEST(CrossFormatFormulas, DamagedFormulaTokensReadAsAPlaceholderWithTheCachedResult) {
  InitializeEngine();
  testing::TTempFolder folder;
  const std::string damaged = folder.File("damaged_names.xls");
  ASSERT_EQ(testing::WriteDamagedFormulaXls(damaged), "ok\n");

  TXlsFile book(true);
  book.Open(FromUtf8(damaged));
  const struct {
    int32_t Row;
    double Cached;
    const char* Text;
  } cases[] = {
      {2, -7, "=\"Damaged formula: the operator + takes 2 operands where the formula has 0 before it\""},
      {3, 4, "=\"Damaged formula: The index \"\"199\"\" of the property \"\"NameIndex\"\" is not in the range 0-6\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row);
    int32_t xf = 0;
    TCellValue value;
    ASSERT_NO_THROW(value = book.GetCellValue(c.Row, 2, xf));
    ASSERT_TRUE(value.IsFormula());
    const std::string text = ToUtf8(value.AsFormula().Text);
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(value.AsFormula().Result.Kind, TFormulaValueKind::Number);
    EXPECT_EQ(value.AsFormula().Result.Number, c.Cached);
    EXPECT_EQ(ToUtf8(book.GetCellDisplayText(c.Row, 2).ToString()), c.Row == 2 ? "-7" : "4");
  }
  book.Save(FromUtf8(folder.File("again.xls")));
  book.SaveFile(FromUtf8(folder.File("again.xlsx")), TFileFormats::Xlsx);
  EXPECT_EQ(testing::RunPython(folder.File("again.xls"),
                               "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\nprint(s.cell_value(1, 1), s.cell_value(2, 1))"),
            "-7.0 4.0\n");
  EXPECT_EQ(testing::RunPython(folder.File("again.xlsx"),
                               "import openpyxl\ns = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\nprint(s['B2'].value, s['B3'].value)"),
            "-7 4\n");
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// A package whose formulas hold array constants with texts that hold ",", ";" or "}", written as
// Excel writes them (the formula text as typed, its result beside it). Such a formula did not parse:
// the cell showed #NAME? and a .xls save wrote =#N/A in its place. xlsxwriter drops the closing
// brace of a formula that ends in one, so A1's is put back in the sheet part.
const char* const kArrayTextsPackage = R"(import xlsxwriter, zipfile
w = xlsxwriter.Workbook(sys.argv[1])
s = w.add_worksheet()
s.write_formula('A1', '={"a,b",1}', None, 'a,b')
s.write_formula('A2', '=MATCH("x,y",{"a","x,y"},0)', None, 2)
s.write_formula('A3', '=ROWS({"a;b";"c"})', None, 2)
s.write_formula('A4', '=INDEX({"a}b",2},1,2)', None, 2)
s.write_formula('A5', '=INDEX({"a}b",2},1,1)', None, 'a}b')
w.close()
with zipfile.ZipFile(sys.argv[1]) as z:
    parts = {name: z.read(name) for name in z.namelist()}
sheet = 'xl/worksheets/sheet1.xml'
assert b'<f>{"a,b",1</f>' in parts[sheet]
parts[sheet] = parts[sheet].replace(b'<f>{"a,b",1</f>', b'<f>{"a,b",1}</f>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in parts.items():
        z.writestr(name, data)
print('ok'))";

// Each array constant of the saved file's formulas (the extra data after each FORMULA record's
// tokens) as Python writes its rows of elements.
const char* const kArrayConstantsOfFormulas = R"(import xlrd
def unicode_string(data, p):
    count, flags = struct.unpack_from('<HB', data, p)
    p += 3
    if flags & 1:
        return data[p:p + 2 * count].decode('utf-16-le'), p + 2 * count
    return data[p:p + count].decode('latin-1'), p + count
for r in xls.records(sys.argv[1]):
    if r.id != 0x06:
        continue
    size = struct.unpack_from('<H', r.body, 20)[0]
    data, p = r.body[22 + size:], 0
    columns, rows = data[0] + 1, struct.unpack_from('<H', data, 1)[0] + 1
    p = 3
    elements = []
    for _ in range(rows * columns):
        kind = data[p]
        if kind == 1:
            elements.append(struct.unpack_from('<d', data, p + 1)[0])
            p += 9
        else:
            text, p = unicode_string(data, p + 1)
            elements.append(text)
    print([elements[i * columns:(i + 1) * columns] for i in range(rows)])
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print([sheet.cell_value(row, 0) for row in range(5)])
)";

TEST(CrossFormatFormulas, ArrayConstantsWithSeparatorsInTheirTextsKeepTextResultAndTokens) {
  InitializeEngine();
  testing::TTempFolder folder;
  const std::string package = folder.File("array_texts.xlsx");
  ASSERT_EQ(testing::RunPython(package, kArrayTextsPackage), "ok\n");
  const std::u16string formulas[] = {u"={\"a,b\",1}", u"=MATCH(\"x,y\",{\"a\",\"x,y\"},0)", u"=ROWS({\"a;b\";\"c\"})",
                                     u"=INDEX({\"a}b\",2},1,2)", u"=INDEX({\"a}b\",2},1,1)"};
  const std::u16string shown[] = {u"a,b", u"2", u"2", u"2", u"a}b"};
  const auto expectCells = [&](TXlsFile& book) {
    int32_t xf = 0;
    for (int32_t row = 1; row <= 5; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(ToUtf8(book.GetCellValue(row, 1, xf).AsFormula().Text), ToUtf8(formulas[row - 1]));
      EXPECT_EQ(ToUtf8(testing::Shown(book, row, 1)), ToUtf8(shown[row - 1]));
    }
  };
  TXlsFile book(true);
  book.Open(FromUtf8(package));
  expectCells(book);
  book.Recalc(true);  // the engine's own results are those Excel stored
  expectCells(book);

  const std::string saved = folder.File("array_texts.xls");
  book.Save(FromUtf8(saved));
  EXPECT_EQ(testing::RunPython(saved, testing::kXlsRecordsImport + kArrayConstantsOfFormulas),
            "[['a,b', 1.0]]\n[['a', 'x,y']]\n[['a;b'], ['c']]\n[['a}b', 2.0]]\n[['a}b', 2.0]]\n"
            "['a,b', 2.0, 2.0, 2.0, 'a}b']\n");
  TXlsFile reopened(true);
  reopened.Open(FromUtf8(saved));
  expectCells(reopened);
  reopened.Recalc(true);
  expectCells(reopened);
}

}  // namespace
}  // namespace Vexilo
