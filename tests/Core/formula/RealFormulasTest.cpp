#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/cells/CellAddress.h"
#include "Core/formula/FormulaTextWriter.h"
#include "EvaluateList.h"
#include "FormulaTextUtil.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/XmlTestUtil.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataLoader.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

constexpr std::u16string_view kOfficeDocument =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

// One formula of a worksheet with the result stored beside it.
struct TStoredFormula {
  int32_t Sheet = 0;
  int32_t Row = 0, Col = 0;  // 1-based
  std::u16string Text;
  std::u16string Type;   // the cell's t attribute
  bool IsArray = false;  // an array formula (t="array" on the <f>)
  std::u16string Value;  // the cached result as written, empty when none
};

struct TStoredName {
  std::u16string Name;
  int32_t Scope = 0;  // 1-based sheet, 0 for the workbook
  std::u16string Text;
};

// What the formulas of one real workbook need: its sheets, names, cell values and formulas.
struct THarvest {
  std::vector<std::u16string> Sheets;
  std::vector<std::u16string> SharedStrings;
  std::vector<TStoredName> Names;
  std::vector<TStoredFormula> Formulas;
  std::vector<TStoredFormula> Values;  // plain cells, for the formulas that read them
};

std::u16string PartOf(std::u16string_view target) {
  return target.substr(0, 1) == u"/" ? std::u16string(target) : u"/xl/" + std::u16string(target);
}

void ReadWorkbookPart(TPackageReader& package, const std::u16string& part, THarvest& harvest,
                      std::vector<std::u16string>& sheetParts) {
  auto reader = package.OpenPart(part);
  TXmlReader xml(reader->Stream());
  // Reading an element's text leaves the reader on the tag after it.
  for (bool atTag = xml.NextTag(); atTag;) {
    if (xml.IsEndTag()) {
      atTag = xml.NextTag();
      continue;
    }
    if (xml.LocalNameUtf8() == "sheet") {
      harvest.Sheets.push_back(xml.GetAttribute(u"name"));
      for (const TXmlAtt& att : xml.GetAttributes())
        if (att.Name == u"id" && att.Prefix == u"r") sheetParts.push_back(PartOf(package.GetRelationshipById(part, att.Value).Target));
    } else if (xml.LocalNameUtf8() == "definedName") {
      TStoredName name;
      name.Name = xml.GetAttribute(u"name");
      const std::u16string local = xml.GetAttribute(u"localSheetId");
      name.Scope = local.empty() ? 0 : std::stoi(std::string(local.begin(), local.end())) + 1;
      name.Text = xml.ReadElementText();
      harvest.Names.push_back(std::move(name));
      continue;
    }
    atTag = xml.NextTag();
  }
}

// The text of each shared string (the runs of a rich one joined).
void ReadSharedStrings(TPackageReader& package, THarvest& harvest) {
  auto reader = package.OpenPart(u"/xl/sharedStrings.xml");
  TXmlReader xml(reader->Stream());
  for (bool atTag = xml.NextTag(); atTag;) {
    if (!xml.IsEndTag() && xml.LocalNameUtf8() == "si") harvest.SharedStrings.emplace_back();
    if (!xml.IsEndTag() && xml.LocalNameUtf8() == "t" && !harvest.SharedStrings.empty()) {
      harvest.SharedStrings.back() += xml.ReadElementText();
      continue;
    }
    atTag = xml.NextTag();
  }
}

void ReadSheetPart(TPackageReader& package, const std::u16string& part, int32_t sheet, THarvest& harvest) {
  auto reader = package.OpenPart(part);
  TXmlReader xml(reader->Stream());
  TStoredFormula cell;
  bool inCell = false;
  auto finish = [&] {
    if (!inCell) return;
    (cell.Text.empty() ? harvest.Values : harvest.Formulas).push_back(cell);
    inCell = false;
  };
  for (bool atTag = xml.NextTag(); atTag;) {
    const std::string_view name = xml.LocalNameUtf8();
    if (xml.IsEndTag()) {
      if (name == "c") finish();
      atTag = xml.NextTag();
      continue;
    }
    if (name == "c") {
      finish();
      cell = TStoredFormula();
      cell.Sheet = sheet;
      const TCellAddress address = TCellAddress::CreateFromText(xml.GetAttribute(u"r"));
      cell.Row = address.Row;
      cell.Col = address.Col;
      cell.Type = xml.GetAttribute(u"t");
      inCell = !xml.IsEmptyElement();
    } else if (name == "f" && inCell) {
      cell.IsArray = xml.GetAttribute(u"t") == u"array";
      cell.Text = xml.ReadElementText();
      continue;
    } else if (name == "v" && inCell) {
      cell.Value = xml.ReadElementText();
      continue;
    }
    atTag = xml.NextTag();
  }
}

std::vector<std::pair<std::string, THarvest>> HarvestRealWorkbooks() {
  std::vector<std::pair<std::string, THarvest>> books;
  for (const auto& file : std::filesystem::recursive_directory_iterator(VEXILO_FIXTURES_DIR "/real")) {
    const auto extension = file.path().extension();
    if (extension != ".xlsx" && extension != ".xlsm") continue;
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.rfind("PK", 0) != 0) continue;  // an encrypted package
    auto stream = StreamOf(bytes);
    TPackageReader package(*stream);
    THarvest harvest;
    std::vector<std::u16string> sheetParts;
    ReadWorkbookPart(package, package.GetRootRelationshipTarget(kOfficeDocument), harvest, sheetParts);
    if (package.PartExists(u"/xl/sharedStrings.xml")) ReadSharedStrings(package, harvest);
    for (size_t i = 0; i < sheetParts.size(); ++i)
      if (package.PartExists(sheetParts[i])) ReadSheetPart(package, sheetParts[i], int32_t(i + 1), harvest);
    books.emplace_back(file.path().filename().string(), std::move(harvest));
  }
  return books;
}

// A workbook that knows the real one's sheets and names, as the Open XML reader will set it up.
std::unique_ptr<TFakeWorkbook> BookFor(const THarvest& harvest) {
  auto book = std::make_unique<TFakeWorkbook>(harvest.Sheets);
  for (const TStoredName& name : harvest.Names) {
    bool builtIn = false;
    book->AddName(BuiltInNameFromText(name.Name, builtIn), name.Scope, TParsedTokenList());
  }
  return book;
}

// The tokens of a stored formula as the package reader makes them. A formula with a table reference
// (Table1[Sales], [Column3]) is kept as its text, as the reader keeps it (kept is then set): it
// prints as stored, and calculates through the workbook's tables, which this workbook has none of
// (RealWorkbookResults recalculates those formulas in the workbooks that hold them).
std::unique_ptr<TParsedTokenList> ParseStored(TFakeWorkbook& book, std::u16string_view text, int32_t sheet,
                                              int32_t row, int32_t col, bool& kept) {
  TFormulaConvertTextToInternal parser(&book, sheet, u"=" + std::u16string(text));
  parser.SetExternalNameMode();
  parser.SetAllowBangStart(true);
  parser.SetBaseCell(row, col);
  book.FormulaSheet = sheet > 0 ? sheet : 1;
  auto tokens = ParsePackageFormula(parser, std::u16string(text), kept);
  // Only a table reference may make the reader keep a formula's text: any other formula it must read.
  EXPECT_TRUE(!kept || text.find(u'[') != std::u16string_view::npos) << ToUtf8(text);
  return tokens;
}

class RealFormulas : public ::testing::Test {
 protected:
  void SetUp() override { SetUpFormulaText(); }
};

// Every <f> of every real workbook, and every defined name: text -> tokens -> text is the same text.
TEST_F(RealFormulas, PrintBackExactlyAsStored) {
  int32_t formulas = 0, names = 0;
  for (const auto& [file, harvest] : HarvestRealWorkbooks()) {
    SCOPED_TRACE(file);
    auto book = BookFor(harvest);
    for (const TStoredFormula& f : harvest.Formulas) {
      bool kept = false;
      auto tokens = ParseStored(*book, f.Text, f.Sheet, f.Row - 1, f.Col - 1, kept);
      EXPECT_EQ(GetFormulaTextEx(*tokens, f.Row - 1, f.Col - 1, 0, true, 255, book.get(), book.get()), f.Text);
      ++formulas;
    }
    for (const TStoredName& n : harvest.Names) {
      bool kept = false;
      auto tokens = ParseStored(*book, n.Text, n.Scope, 0, 0, kept);
      EXPECT_EQ(GetFormulaTextEx(*tokens, 0, 0, 0, true, 255, book.get(), book.get()), n.Text);
      ++names;
    }
  }
  EXPECT_GE(formulas, 24);
  EXPECT_GE(names, 12);
}

bool CallsAnUnsupportedFunction(const TParsedTokenList& tokens) {
  for (int32_t i = 0; i < tokens.Count(); ++i)
    if (dynamic_cast<const TUnsupportedFunction*>(&tokens.GetToken(i)) != nullptr) return true;
  return false;
}

// The tokens call one of the functions named.
bool CallsOneOf(const TParsedTokenList& tokens, std::initializer_list<std::u16string_view> names) {
  for (int32_t i = 0; i < tokens.Count(); ++i)
    if (const auto* function = dynamic_cast<const TBaseFunctionToken*>(&tokens.GetToken(i)))
      for (std::u16string_view name : names)
        if (function->GetFunctionData().Name == name) return true;
  return false;
}

// The tokens call a function whose result changes by itself (the random and clock functions): the
// result stored is one draw or one moment, not a result to recalculate to. OFFSET, INDIRECT and the
// other volatile functions are recalculated always but give the same result each time.
bool CallsAChangingFunction(const TParsedTokenList& tokens) {
  return CallsOneOf(tokens, {u"RAND", u"RANDBETWEEN", u"RANDARRAY", u"NOW", u"TODAY"});
}

TCellValue StoredValue(const TStoredFormula& cell, const THarvest& harvest) {
  const std::u16string& v = cell.Value;
  if (cell.Type == u"s") return TCellValue::CreateString(harvest.SharedStrings.at(size_t(std::stoi(std::string(v.begin(), v.end())))));
  if (cell.Type == u"str" || cell.Type == u"inlineStr") return TCellValue::CreateString(v);
  if (cell.Type == u"b") return TCellValue::CreateBoolean(v == u"1");
  if (cell.Type == u"e") return TCellValue::CreateError(ErrorCodeFromText(v, false));
  return TCellValue::CreateNumber(std::stod(std::string(v.begin(), v.end())));
}

// Formulas evaluate to the result stored with them, where the functions they call are built (array
// formulas are left to the array-formula cells, random and clock results to no one).
TEST_F(RealFormulas, EvaluateToTheStoredResult) {
  int32_t evaluated = 0;
  for (const auto& [file, harvest] : HarvestRealWorkbooks()) {
    SCOPED_TRACE(file);
    auto book = BookFor(harvest);
    for (const TStoredFormula& cell : harvest.Values)
      if (!cell.Value.empty()) book->SetValue(cell.Sheet, cell.Row, cell.Col, StoredValue(cell, harvest));
    // A formula that reads another formula's cell reads the result stored there; a subtotal's cell
    // stays empty, as SUBTOTAL and AGGREGATE pass over the subtotals in their ranges, which values
    // alone cannot show.
    for (const TStoredFormula& f : harvest.Formulas) {
      bool kept = false;
      auto tokens = ParseStored(*book, f.Text, f.Sheet, f.Row - 1, f.Col - 1, kept);
      if (!f.Value.empty() && !CallsOneOf(*tokens, {u"SUBTOTAL", u"AGGREGATE"}))
        book->SetValue(f.Sheet, f.Row, f.Col, StoredValue(f, harvest));
    }
    for (const TStoredFormula& f : harvest.Formulas) {
      bool kept = false;
      auto tokens = ParseStored(*book, f.Text, f.Sheet, f.Row - 1, f.Col - 1, kept);
      if (kept || CallsAnUnsupportedFunction(*tokens) || CallsAChangingFunction(*tokens) || f.IsArray ||
          f.Value.empty())
        continue;
      SCOPED_TRACE(ToUtf8(f.Text));
      TWorkbookInfo info(book.get(), f.Sheet, f.Row - 1, f.Col - 1, 0, 0, 0, 0, false);
      TCalcState state;
      TFormulaValue result;
      tokens->Evaluate(info, state, 0, result);
      const TCellValue expected = StoredValue(f, harvest);
      const TCellValue actual = TCellValue::FromFormulaValue(result);
      if (expected.IsNumber()) {
        ASSERT_TRUE(actual.IsNumber());
        EXPECT_NEAR(actual.AsNumber(), expected.AsNumber(), 1e-9 * std::max(1.0, std::fabs(expected.AsNumber())));
      } else {
        EXPECT_EQ(actual, expected);
      }
      ++evaluated;
    }
  }
  EXPECT_GE(evaluated, 8);
}

}  // namespace
