// Defined names through the workbook object: read as named ranges, found by text and scope, added,
// replaced and deleted, and read back from saved files by openpyxl and xlrd.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/XlsNamedRange.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RealFixture;
using testing::RunPython;
using testing::TTempFolder;

// Every name as "text scope" lines, the scope 0-based as xlrd gives it (-1: the workbook).
std::string NameList(TXlsFile& workbook) {
  std::string text;
  for (int32_t i = 1; i <= workbook.GetNamedRangeCount(); ++i) {
    const TXlsNamedRange name = workbook.GetNamedRange(i);
    std::string shown = ToUtf8(BuiltInNameToText(name.Name));
    if (shown.rfind("_xlnm.", 0) == 0) shown.erase(0, 6);  // xlrd shows built-in names without it
    text += shown + " " + std::to_string(name.NameSheetIndex - 1) + "\n";
  }
  return text;
}

constexpr const char* kXlrdNames = R"(book = xlrd.open_workbook(sys.argv[1])
for n in book.name_obj_list:
    print(n.name, n.scope))";

TEST(XlsFileNamesTest, FixturesAnswerAsXlrdAndOpenpyxlReadThemAlsoAfterASave) {
  TXlsFile demo;
  const std::string namesdemo = RealFixture("xlrd/namesdemo.xls");
  demo.Open(FromUtf8(namesdemo));
  const std::string expected = RunPython(namesdemo, kXlrdNames);
  EXPECT_EQ(NameList(demo), expected);
  TTempFolder folder;
  demo.Save(FromUtf8(folder.File("demo.xls")));
  EXPECT_EQ(RunPython(folder.File("demo.xls"), kXlrdNames), expected);

  // Names, scopes and formulas of a package.
  constexpr const char* kOpenpyxlNames = R"(import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for d in wb.defined_names.definedName:
    print(d.name, -1 if d.localSheetId is None else d.localSheetId, d.attr_text))";
  const std::string package = RealFixture("xlsxwriter/defined_name01.xlsx");
  const std::string names = RunPython(package, kOpenpyxlNames);
  TXlsFile workbook;
  workbook.Open(FromUtf8(package));
  std::string ours;
  for (int32_t i = 1; i <= workbook.GetNamedRangeCount(); ++i) {
    const TXlsNamedRange name = workbook.GetNamedRange(i);
    if (name.OptionFlags & 0x20) continue;  // openpyxl gives built-in names to their sheets
    ours += ToUtf8(name.Name) + " " + std::to_string(name.NameSheetIndex - 1) + " " + ToUtf8(name.RangeFormula) + "\n";
  }
  EXPECT_EQ(ours, names);
  workbook.Save(FromUtf8(folder.File("names.xlsx")));
  EXPECT_EQ(RunPython(folder.File("names.xlsx"), kOpenpyxlNames), names);
  workbook.Save(FromUtf8(folder.File("names.xls")));
  EXPECT_EQ(RunPython(folder.File("names.xls"), kXlrdNames), NameList(workbook));
}

TEST(XlsFileNamesTest, NamesAreFoundByTextRangeSheetAndScope) {
  TXlsFile workbook;
  workbook.NewFile(3, 0);
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Total", 2, 0, u"=Sheet2!$B$2:$C$4"));
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Rate", 0, 0, u"=0.25"));
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Totals", 0, 0, u"=Sheet3!$A$1"));

  EXPECT_EQ(workbook.FindNamedRange(u"Total", 0), -1);  // a local name of sheet 2 is not the workbook's
  EXPECT_EQ(workbook.FindNamedRange(u"Total", 2), 1);
  const TXlsNamedRange total = workbook.GetNamedRangeByName(u"total", 0);
  EXPECT_EQ(ToUtf8(total.Name), "Total");
  EXPECT_EQ(total.SheetIndex, 2);
  EXPECT_EQ(total.NameSheetIndex, 2);
  EXPECT_EQ(total.Top, 2);
  EXPECT_EQ(total.Left, 2);
  EXPECT_EQ(total.Bottom, 4);
  EXPECT_EQ(total.Right, 3);
  EXPECT_EQ(ToUtf8(total.RangeFormula), "Sheet2!$B$2:$C$4");
  EXPECT_TRUE(workbook.GetNamedRangeByName(u"Total", 3).Name.empty());  // its range is on sheet 2
  EXPECT_TRUE(workbook.GetNamedRangeByNameInScope(u"Total", 0, 0).Name.empty());
  EXPECT_EQ(workbook.GetNamedRangeByNameInScope(u"Total", 0, 2).Top, 2);
  // A constant is no block: no bounds, no range sheet, its formula as text.
  const TXlsNamedRange rate = workbook.GetNamedRange(2);
  EXPECT_EQ(rate.SheetIndex, 0);
  EXPECT_EQ(rate.Top + rate.Left + rate.Bottom + rate.Right, 0);
  EXPECT_EQ(ToUtf8(rate.RangeFormula), "0.25");

  // The same text and scope replaces the name in its place.
  EXPECT_EQ(workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"RATE", 0, 0, u"=0.5")), 2);
  EXPECT_EQ(workbook.GetNamedRangeCount(), 3);
  workbook.SetNamedRange(3, TXlsNamedRange::CreateFromFormula(u"Totals", 0, 0, u"=Sheet1!$D$5"));
  EXPECT_EQ(workbook.GetNamedRange(3).SheetIndex, 1);

  TTempFolder folder;
  workbook.Save(FromUtf8(folder.File("n.xlsx")));
  workbook.Save(FromUtf8(folder.File("n.xls")));
  EXPECT_EQ(RunPython(folder.File("n.xlsx"), R"(import openpyxl
for d in openpyxl.load_workbook(sys.argv[1]).defined_names.definedName:
    print(d.name, d.localSheetId, d.attr_text))"),
            "Total 1 Sheet2!$B$2:$C$4\nRATE None 0.5\nTotals None Sheet1!$D$5\n");
  EXPECT_EQ(RunPython(folder.File("n.xls"), R"(book = xlrd.open_workbook(sys.argv[1])
for n in book.name_obj_list:
    print(n.name, n.scope, n.result.text))"),
            "Total 1 Sheet2!$B$2:$C$4\nRATE -1 0.5\nTotals -1 Sheet1!$D$5\n");
}

// A name refers to cells: Excel stores a name of one range in the reference class, ptgArea3d 0x3B
// and ptgRef3d 0x3A (as the NAME records of tests/data/real/xlrd/invalid_formula.xls hold them:
// "dcl" 0x3B, "存货93期初" 0x3A), never the value class 0x5B/0x5A of a cell's operand. So does a
// .xls save, for a name typed through the workbook object and for one a package's save read back;
// the formulas using the names calculate as before.
TEST(XlsFileNamesTest, ANameOfOneRangeIsSavedInTheReferenceClass) {
  TTempFolder folder;
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  for (int32_t row = 1; row <= 3; ++row) workbook.SetCellValue(row, 1, TCellValue::CreateNumber(row), -1);
  workbook.SetCellValue(1, 5, TCellValue::CreateNumber(7), -1);
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Block", 0, 0, u"=Sheet1!$A$1:$A$3"));
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Corner", 0, 0, u"=Sheet1!$E$1"));
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Rate", 0, 0, u"=0.25"));
  const struct {
    int32_t Row, Col;
    std::u16string Formula;
    double Result;
  } cells[] = {
      {2, 2, u"=SUM(Block)", 6},
      {2, 3, u"=Block", 2},  // one cell of the block: the one in the formula's row
      {1, 4, u"=Corner*2", 14},
      {3, 4, u"=Rate*4", 1},
  };
  for (const auto& c : cells)
    workbook.SetCellValue(c.Row, c.Col, TCellValue::CreateFormula(TFormula::Create(c.Formula, {}, TFormulaExtent::CreateDefault())), -1);
  // The first token of each name's formula, and its text, as xlrd reads the saved file.
  const std::string script =
      "for n in xlrd.open_workbook(sys.argv[1]).name_obj_list:\n"
      "    print(n.name, hex(bytearray(n.raw_formula)[0]), n.result.text)";
  const std::string expected =
      "Block 0x3b Sheet1!$A$1:$A$3\n"
      "Corner 0x3a Sheet1!$E$1\n"
      "Rate 0x1f 0.25\n";  // a constant has no class
  const auto check = [&](TXlsFile& book, const std::string& as) {
    SCOPED_TRACE(as);
    book.RecalcForced();
    for (const auto& c : cells) {
      int32_t xf = 0;
      EXPECT_EQ(book.GetCellValue(c.Row, c.Col, xf).Result.Number, c.Result) << ToUtf8(c.Formula);
    }
    const std::string saved = folder.File(as + ".xls");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, script), expected);
  };
  check(workbook, "typed");
  workbook.Save(FromUtf8(folder.File("names.xlsx")));
  TXlsFile reopened;
  reopened.Open(FromUtf8(folder.File("names.xlsx")));
  check(reopened, "from_package");
}

TEST(XlsFileNamesTest, OmittingRangeFormulaTextsKeepsTheBoundsAndOtherFormulas) {
  TXlsFile workbook;
  workbook.NewFileWithSheets(2);
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Block", 0, 0, u"=Sheet2!$B$2:$C$4"));
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Rate", 0, 0, u"=0.25"));
  EXPECT_FALSE(workbook.GetOmitRangeNameFormulaText());
  workbook.OmitRangeNameFormulaText = true;
  const TXlsNamedRange block = workbook.GetNamedRange(1);
  EXPECT_TRUE(block.RangeFormula.empty()) << "a plain range is given by its bounds alone";
  EXPECT_EQ(block.SheetIndex, 2);
  EXPECT_EQ(block.Top, 2);
  EXPECT_EQ(block.Right, 3);
  EXPECT_EQ(ToUtf8(workbook.GetNamedRange(2).RangeFormula), "0.25") << "a constant has no bounds to stand for it";
  std::unique_ptr<TXlsFile> view = workbook.CreateSharedCopy();
  EXPECT_TRUE(view->GetOmitRangeNameFormulaText()) << "a view takes its source's setting";
}

TEST(XlsFileNamesTest, DeletingANameInUseKeepsItsPlaceAndUsedNamesAreReported) {
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Used", 0, 0, u"=Sheet1!$A$1"));
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Unused", 0, 0, u"=Sheet1!$A$2"));
  workbook.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"Last", 0, 0, u"=Sheet1!$A$3"));
  workbook.SetCellFromText(5, 1, u"=Used*2");
  EXPECT_EQ(workbook.GetUsedNamedRanges(), (std::vector<bool>{true, false, false}));
  workbook.DeleteNamedRange(2);
  EXPECT_EQ(NameList(workbook), "Used -1\nLast -1\n");
  workbook.DeleteNamedRange(1);
  EXPECT_EQ(workbook.GetNamedRangeCount(), 2);  // still referred to: only its formula went
  EXPECT_TRUE(workbook.GetNamedRange(1).RangeFormula.empty());

  struct TCheck {
    const char* Name;
    std::function<void()> Action;
    const char* Error;
  };
  TXlsFile empty;
  empty.NewFile(1, 0);
  const TCheck checks[] = {
      {"index 0", [&] { workbook.GetNamedRange(0); }, "Vxl 5"},
      {"index beyond the names", [&] { workbook.DeleteNamedRange(3); }, "Vxl 5"},
      {"no names", [&] { empty.GetNamedRange(1); }, "Vxl 6"},
      {"a name starting with a digit", [&] { empty.AddNamedRange(TXlsNamedRange::CreateFromFormula(u"1st", 0, 0, u"=1")); },
       "Xls 55"},
      {"no open file", [] { TXlsFile().AddNamedRange(TXlsNamedRange::CreateFromFormula(u"a", 0, 0, u"=1")); },
       "Vxl 2"},
  };
  for (const TCheck& check : checks) EXPECT_EQ(EngineErrorOf(check.Action), check.Error) << check.Name;
}

TEST(XlsFileNamesTest, SheetReferencesOfOtherBooksAreCheckedLikeThoseOfThisOne) {
  TXlsFile workbook;
  workbook.NewFile(3, 0);
  struct TCase {
    const char16_t* Text;
    bool Ranges;
    const char* Error;
  };
  const TCase cases[] = {
      {u"[Book.xls]Sheet1:Sheet3", false, "Vxl 23"},
      {u"[Book.xls]Sheet1:Sheet3", true, "none"},
      {u"Sheet1:Sheet3", false, "Vxl 23"},
      {u"Sheet1:Sheet9", true, "Vxl 9"},
      {u"Sheet2", false, "none"},
  };
  for (const TCase& c : cases) {
    int32_t sheet = 0;
    bool isLocal = false;
    EXPECT_EQ(EngineErrorOf([&] { workbook.ParseExternSheetReference(c.Text, c.Ranges, sheet, isLocal, false, false); }),
              c.Error)
        << ToUtf8(c.Text) << " " << c.Ranges;
  }
}

// A name whose sheet is deleted shows #REF! where the sheet stood, and a reference already deleted
// on that sheet shows #REF! once, as Excel shows it; a one-cell block shows as the block it is
// ($I$16:$I$16, as Excel stores and shows a name's block). So they read again from a binary save,
// which xlrd reads with the same names.
TEST(XlsFileNamesTest, NamesOfADeletedSheetShowRefOnce) {
  TXlsFile file(true);
  file.NewFile(3, 0);
  const struct {
    const char16_t* Name;
    const char16_t* Formula;
    const char16_t* Shown;
  } cases[] = {
      {u"Area", u"=Sheet2!$A$1:$B$2", u"#REF!$A$1:$B$2"},
      {u"Cell", u"=Sheet2!$A$1", u"#REF!$A$1"},
      {u"Gone", u"=Sheet2!#REF!", u"#REF!"},
      {u"Both", u"=SUM(Sheet2!#REF!,Sheet2!A1:A1)", u"SUM(#REF!,#REF!A1:A1)"},
      {u"One", u"=Sheet3!$I$16:$I$16", u"Sheet3!$I$16:$I$16"},
  };
  for (const auto& c : cases) file.AddNamedRange(TXlsNamedRange::CreateFromFormula(c.Name, 0, 0, c.Formula));
  file.SetActiveSheet(2);
  file.DeleteSheet(1);
  TTempFolder folder;
  file.SaveFile(FromUtf8(folder.File("names.xls")), TFileFormats::Automatic);
  TXlsFile reopened(true);
  reopened.OpenFile(FromUtf8(folder.File("names.xls")), TFileFormats::Automatic);
  for (const TXlsFile* book : {&file, &reopened}) {
    ASSERT_EQ(book->GetNamedRangeCount(), 5);
    for (int32_t i = 1; i <= 5; ++i) {
      EXPECT_EQ(ToUtf8(book->GetNamedRange(i).Name), ToUtf8(cases[i - 1].Name));
      EXPECT_EQ(ToUtf8(book->GetNamedRange(i).RangeFormula), ToUtf8(cases[i - 1].Shown)) << ToUtf8(cases[i - 1].Name);
    }
  }
  EXPECT_EQ(RunPython(folder.File("names.xls"), "book = xlrd.open_workbook(sys.argv[1])\n"
                                                "print(book.nsheets, sorted(n.name for n in book.name_obj_list))"),
            "2 ['Area', 'Both', 'Cell', 'Gone', 'One']\n");
}

}  // namespace
}  // namespace Vexilo
