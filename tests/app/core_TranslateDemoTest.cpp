// The whole road of a translation on the demo files the build writes: the viewer opens "Näidis.xlsx"
// through the engine, the wizard reads "Sõnastik.xlsx" through the older reading component, its five
// steps run through the controllers, and the translated copy is read back by openpyxl.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "AppDoubles.h"
#include "DemoFiles.h"
#include "Core/base/Utf.h"
#include "RealWorkbooks.h"
#include "TempFolder.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"
#include "core/CmdLine.h"
#include "core/ExcelViewer.h"
#include "core/ImportDictionaryBook.h"
#include "core/TolgeWizard.h"
#include "core/XlsWorkbook.h"

using namespace Tabrovik;
using namespace TabrovikTest;

namespace {

// Every cell of every sheet as "sheet!A1<TAB>value<TAB>number format", hidden rows and column widths,
// as openpyxl reads them.
const char kCellsScript[] = R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                print("%s!%s\t%s\t%s" % (ws.title, c.coordinate, c.value, c.number_format))
    for r, d in ws.row_dimensions.items():
        if d.hidden:
            print("%s!row %d\thidden" % (ws.title, r))
    for letter, d in ws.column_dimensions.items():
        if d.customWidth:
            print("%s!column %s\t%.2f" % (ws.title, letter, d.width))
)";

std::map<std::string, std::vector<std::string>> CellsOf(const std::filesystem::path& file) {
  std::map<std::string, std::vector<std::string>> cells;
  for (const std::string& line : PythonLines(kCellsScript, "'" + file.string() + "'")) {
    std::vector<std::string> fields = Fields(line);
    const std::string key = fields[0];
    fields.erase(fields.begin());
    cells[key] = fields;
  }
  return cells;
}

class TranslateDemoTest : public ::testing::Test {
 protected:
  void SetUp() override { CopyDemoFiles(temp_); }

  // The wizard over the job, reading the dictionary as the program does.
  TTolgeWizard NewWizard(const TTolge& tolge) {
    return TTolgeWizard(
        tolge, [] { return std::make_unique<TImportDictionaryBook>(std::make_unique<Vexilo::TXLSXAdapter>()); },
        messages_);
  }

  // Starts the viewer on the copied demo workbook with the folders of the ini file.
  bool Start(TExcelViewer& viewer) {
    const std::u16string command = u"tabrovik Tabrovik " + QuoteCmdParam(temp_.Text("data/Näidis.xlsx")) + u" " +
                                   QuoteCmdParam(temp_.Text("seaded.ini")) + u" " +
                                   QuoteCmdParam(temp_.Text("exp")) + u" fifth";
    return viewer.Start(TCommandLine(command, u"/opt/tabrovik/tabrovik"), u"/opt/tabrovik/tabrovik");
  }

  // What one run of the five steps over one column showed: the preview's rows by their row, the texts
  // without a match and the result lines.
  struct TColumnRun {
    std::map<int32_t, TVastavusRecord> rows;
    std::vector<std::u16string> untranslated;
    std::vector<std::u16string> results;
  };

  // Starts the viewer on the demo copy and translates the column (0-based) into the first language
  // without a category, closing with "Sulge vorm"; no message may show.
  TColumnRun TranslateColumn(int32_t column) {
    TColumnRun run;
    auto runWizard = [&](TTolge& tolge) {
      TTolgeWizard wizard = NewWizard(tolge);
      wizard.Setup();
      wizard.StepClick(1);
      wizard.SelectLanguage(0);
      wizard.StepClick(2);
      wizard.SelectColumn(column);
      EXPECT_EQ(wizard.StepClick(3), 3);
      for (const TVastavusRecord& row : wizard.Rows()) run.rows[row.ID] = row;
      run.untranslated = wizard.Untranslated();
      EXPECT_EQ(wizard.StepClick(4), 4);
      run.results = wizard.ResultLines();
      return true;
    };
    TExcelViewer viewer(messages_, [] { return std::make_unique<TXlsWorkbook>(); }, runWizard);
    EXPECT_TRUE(Start(viewer));
    viewer.TranslateCommand();
    for (const auto& shown : messages_.shown) ADD_FAILURE() << Vexilo::ToUtf8(shown.title + u": " + shown.message);
    return run;
  }

  TTempFolder temp_;
  TRecordingMessages messages_;
};

}  // namespace

TEST_F(TranslateDemoTest, FiveStepsTranslateAColumnAndTheCopyKeepsEveryOtherCell) {
  TVastavus previewRows;
  std::vector<std::u16string> untranslated;
  auto runWizard = [&](TTolge& tolge) {
    TTolgeWizard wizard = NewWizard(tolge);
    wizard.Setup();
    EXPECT_EQ(wizard.SheetTabs(), (std::vector<std::u16string>{u"Kategooriad", u"Kategoriseerimata"}));
    EXPECT_EQ(wizard.Languages(), (std::vector<std::u16string>{u"Inglise", u"Soome"}));
    EXPECT_EQ(wizard.Categories(), (std::vector<std::u16string>{u"Toit", u"Jook"}));
    EXPECT_EQ(wizard.StepClick(1), 1);
    wizard.SelectLanguage(0);
    EXPECT_EQ(wizard.StepClick(2), 2);
    // The offered columns are those row 1 stores: A to E; the product names are in A.
    EXPECT_EQ(wizard.ColumnCaptions(), (std::vector<std::u16string>{u"A", u"B", u"C", u"D", u"E"}));
    wizard.SelectColumn(0);
    EXPECT_EQ(wizard.StepClick(3), 3);
    previewRows = wizard.Rows();
    untranslated = wizard.Untranslated();
    EXPECT_EQ(wizard.StepClick(4), 4);
    EXPECT_FALSE(wizard.ResultLines().empty());
    return true;
  };
  TExcelViewer viewer(messages_, [] { return std::make_unique<TXlsWorkbook>(); }, runWizard);
  ASSERT_TRUE(Start(viewer));
  ASSERT_TRUE(viewer.Loaded());
  viewer.TranslateCommand();
  for (const auto& shown : messages_.shown) ADD_FAILURE() << Vexilo::ToUtf8(shown.title + u": " + shown.message);

  const std::filesystem::path copy = temp_.Path() / "exp/Tõlked/Näidis.xlsx";
  ASSERT_TRUE(std::filesystem::exists(copy));
  EXPECT_EQ(viewer.ExcelFile(), temp_.Text("exp/Tõlked/Näidis.xlsx"));

  // The preview matched the dictionary's texts and listed the rest.
  std::map<int32_t, std::u16string> translated;
  for (const TVastavusRecord& row : previewRows)
    if (!row.Voorkeeles.empty()) translated[row.ID] = row.Voorkeeles;
  EXPECT_EQ(translated[2], u"Bread");
  EXPECT_EQ(translated[4], u"Apple");
  EXPECT_EQ(translated[5], u"Coffee");
  EXPECT_NE(std::find(untranslated.begin(), untranslated.end(), u"Kringel"), untranslated.end());

  // openpyxl reads the translations in column A and every other cell as the original has it.
  auto original = CellsOf(temp_.Path() / "data/Näidis.xlsx");
  const auto saved = CellsOf(copy);
  ASSERT_FALSE(original.empty());
  ASSERT_EQ(original.begin()->first.rfind("ERROR", 0), std::string::npos) << original.begin()->first;
  for (const auto& [row, text] : translated) original["Hinnakiri!A" + std::to_string(row)][0] = Vexilo::ToUtf8(text);
  EXPECT_EQ(saved, original);
}

// Step 5 reached twice in one run: the copy holds the translations of the last one only, whatever
// the first one wrote for another column or another category.
TEST_F(TranslateDemoTest, OnlyTheLastStepFiveReachesTheCopy) {
  struct TVisit {
    int32_t column;          // 0-based: A, B, ...
    const char16_t* category;  // nullptr: the uncategorized matches
  };
  const struct {
    const char* what;
    std::vector<TVisit> visits;
    std::map<std::string, std::string> changed;  // in the copy, against the original
  } cases[] = {
      {"column A, then column B", {{0, nullptr}, {1, nullptr}}, {{"Hinnakiri!B1", "Category"}}},
      {"category Toit, then Jook", {{0, u"Toit"}, {0, u"Jook"}}, {{"Hinnakiri!A5", "Coffee"}, {"Hinnakiri!A6", "Tea"}}},
      {"column B, then column A in Jook", {{1, nullptr}, {0, u"Jook"}},
       {{"Hinnakiri!A5", "Coffee"}, {"Hinnakiri!A6", "Tea"}}},
  };
  const auto original = CellsOf(temp_.Path() / "data/Näidis.xlsx");
  ASSERT_FALSE(original.empty());
  ASSERT_EQ(original.begin()->first.rfind("ERROR", 0), std::string::npos) << original.begin()->first;
  for (const auto& c : cases) {
    std::vector<std::u16string> results;
    auto runWizard = [&](TTolge& tolge) {
      TTolgeWizard wizard = NewWizard(tolge);
      wizard.Setup();
      for (const TVisit& visit : c.visits) {
        wizard.StepClick(1);
        wizard.SelectLanguage(0);
        wizard.SetKategooriaga(visit.category != nullptr);
        const auto& categories = wizard.Categories();
        if (visit.category)
          wizard.SelectCategory(int32_t(std::find(categories.begin(), categories.end(), visit.category) -
                                        categories.begin()));
        wizard.StepClick(2);
        wizard.SelectColumn(visit.column);
        EXPECT_EQ(wizard.StepClick(3), 3) << c.what;
        EXPECT_EQ(wizard.StepClick(4), 4) << c.what;
        results.push_back(wizard.ResultLines().at(0));
      }
      return true;  // "Sulge vorm"
    };
    TExcelViewer viewer(messages_, [] { return std::make_unique<TXlsWorkbook>(); }, runWizard);
    ASSERT_TRUE(Start(viewer));
    viewer.TranslateCommand();
    for (const auto& shown : messages_.shown) ADD_FAILURE() << c.what << ": " << Vexilo::ToUtf8(shown.message);
    // The result page named the last column.
    ASSERT_EQ(results.size(), c.visits.size()) << c.what;
    EXPECT_EQ(results.back(), u"Tõlgitav veerg: " + std::u16string(1, char16_t(u'A' + c.visits.back().column)))
        << c.what;

    auto expected = original;
    for (const auto& [cell, text] : c.changed) expected[cell][0] = text;
    EXPECT_EQ(CellsOf(temp_.Path() / "exp/Tõlked/Näidis.xlsx"), expected) << c.what;
  }
}

// Cells of an array formula take no translation alone (the engine refuses to split the block): the wizard leaves
// them as they are, shows them unchanged in the preview (which is what the copy holds), counts their rows among
// those not translated, and translates the rest of the column.
TEST_F(TranslateDemoTest, AnArrayFormulasCellsStayInThePreviewAndTheCopyAndCountAsNotTranslated) {
  const std::filesystem::path book = temp_.Path() / "data/Näidis.xlsx";
  {
    Vexilo::TXlsFile file(true);
    file.Open(Vexilo::FromUtf8(book.string()));
    file.SetCellValue(5, 1,
                      Vexilo::TCellValue::CreateFormula(Vexilo::TFormula::Create(
                          u"={\"Kohv\";\"Tee\"}", {}, Vexilo::TFormulaExtent::Create(2, 1, true))),
                      -1);
    file.Recalc(true);
    std::filesystem::remove(book);
    file.Save(Vexilo::FromUtf8(book.string()));
  }
  const TColumnRun run = TranslateColumn(0);
  std::map<int32_t, std::u16string> translated;
  for (const auto& [row, record] : run.rows)
    if (!record.Voorkeeles.empty()) translated[row] = record.Voorkeeles;
  const std::vector<std::u16string>& untranslated = run.untranslated;
  const std::vector<std::u16string>& results = run.results;
  // The dictionary knows a text of the array ("Kohv" is "Coffee"), but the block keeps it: the preview shows both
  // its rows as they stay, offers neither for the dictionary, and they count as not translated.
  EXPECT_EQ(translated[5], u"Kohv");
  EXPECT_EQ(translated[6], u"Tee");
  for (const std::u16string& text : untranslated)
    EXPECT_TRUE(text != u"Kohv" && text != u"Tee") << Vexilo::ToUtf8(text);
  int32_t written = 0;
  for (const auto& [row, text] : translated)
    if (row != 5 && row != 6) ++written;
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[2], u"Tõlgiti " + Vexilo::IntToString(written) + u" rea sisu");

  const auto saved = CellsOf(temp_.Path() / "exp/Tõlked/Näidis.xlsx");
  ASSERT_TRUE(saved.count("Hinnakiri!A5")) << "the array's first cell is gone";
  EXPECT_NE(saved.at("Hinnakiri!A5")[0].find("Kohv"), std::string::npos) << saved.at("Hinnakiri!A5")[0];
  EXPECT_EQ(saved.at("Hinnakiri!A2")[0], "Bread");  // the rest of the column is translated
}

// A data table evaluates the formulas at its edge for every input: the wizard leaves those formula
// cells as it leaves the table's own cells (shown as they stay, counted as not translated), so the
// copy's table still gives what the preview shows. Here the formula =H1 ("Piim") in B11 heads a table
// over B12:B13 whose inputs "Leib" and "Kohv" stand in A12:A13; column B is translated.
TEST_F(TranslateDemoTest, ADataTablesFormulaRowStaysWithTheTableAndCountsAsNotTranslated) {
  const std::filesystem::path book = temp_.Path() / "data/Näidis.xlsx";
  {
    Vexilo::TXlsFile file(true);
    file.Open(Vexilo::FromUtf8(book.string()));
    file.SetCellValue(1, 8, Vexilo::TCellValue::CreateString(u"Piim"), -1);
    file.SetCellValue(11, 2, Vexilo::TCellValue::CreateFormula(Vexilo::TFormula::CreateFromText(u"=H1")), -1);
    file.SetCellValue(12, 1, Vexilo::TCellValue::CreateString(u"Leib"), -1);
    file.SetCellValue(13, 1, Vexilo::TCellValue::CreateString(u"Kohv"), -1);
    file.SetDataTable(Vexilo::TXlsCellRange::Create(12, 2, 13, 2), {}, Vexilo::TOneCellRef::Create(1, 8));
    file.Recalc(true);
    std::filesystem::remove(book);
    file.Save(Vexilo::FromUtf8(book.string()));
  }
  TColumnRun run = TranslateColumn(1);
  std::map<int32_t, TVastavusRecord>& rows = run.rows;
  const std::vector<std::u16string>& results = run.results;
  // The dictionary knows all three texts; the formula and the table's cells show as they stay.
  const struct {
    int32_t row;
    const char16_t* shown;
  } kept[] = {{11, u"Piim"}, {12, u"Leib"}, {13, u"Kohv"}};
  for (const auto& k : kept) {
    ASSERT_TRUE(rows.count(k.row)) << k.row;
    EXPECT_TRUE(rows[k.row].Muutumatu) << k.row;
    EXPECT_EQ(rows[k.row].Voorkeeles, k.shown) << k.row;
  }
  EXPECT_EQ(rows[1].Voorkeeles, u"Category");
  EXPECT_FALSE(rows[1].Muutumatu);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[2], u"Tõlgiti 1 rea sisu");

  // The copy keeps the formula, and its table gives what the preview showed.
  const auto values = PythonLines(R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True)["Hinnakiri"]
for ref in ("B1", "B11", "B12", "B13"):
    print("%s\t%s" % (ref, ws[ref].value))
)", "'" + (temp_.Path() / "exp/Tõlked/Näidis.xlsx").string() + "'");
  EXPECT_EQ(values, (std::vector<std::string>{"B1\tCategory", "B11\tPiim", "B12\tLeib", "B13\tKohv"}));
  const auto formulas = CellsOf(temp_.Path() / "exp/Tõlked/Näidis.xlsx");
  ASSERT_TRUE(formulas.count("Hinnakiri!B11"));
  EXPECT_EQ(formulas.at("Hinnakiri!B11")[0], "=H1");
}

// The viewer's own workbook sets the engine up, so that the wizard driven through its steps (as here, no
// window) and the window compute one copy: a one-variable data table whose formula chooses a text by its
// input (B8, inputs 1, 2, 3 in A9:A11) keeps its results in the translated column. Nothing here sets the
// engine up before the viewer opens the workbook; the set-up saves the formulas with no results.
TEST_F(TranslateDemoTest, ADataTableOfTextsComputesTheSameCopyWithoutTheWindow) {
  const std::filesystem::path book = temp_.Path() / "data/Näidis.xlsx";
  {
    Vexilo::TXlsFile file(true);
    file.Open(Vexilo::FromUtf8(book.string()));
    file.SetCellValue(1, 8, Vexilo::TCellValue::CreateNumber(1), -1);
    file.SetCellValue(8, 2,
                      Vexilo::TCellValue::CreateFormula(
                          Vexilo::TFormula::CreateFromText(u"=IF(H1=1,\"Leib\",IF(H1=2,\"Piim\",\"Kohv\"))")),
                      -1);
    for (int32_t input = 1; input <= 3; ++input)
      file.SetCellValue(8 + input, 1, Vexilo::TCellValue::CreateNumber(input), -1);
    file.SetDataTable(Vexilo::TXlsCellRange::Create(9, 2, 11, 2), {}, Vexilo::TOneCellRef::Create(1, 8));
    std::filesystem::remove(book);
    file.Save(Vexilo::FromUtf8(book.string()));
  }
  TranslateColumn(1);
  const auto values = PythonLines(R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True)["Hinnakiri"]
for ref in ("B8", "B9", "B10", "B11"):
    print("%s\t%s" % (ref, ws[ref].value))
)", "'" + (temp_.Path() / "exp/Tõlked/Näidis.xlsx").string() + "'");
  EXPECT_EQ(values, (std::vector<std::string>{"B8\tLeib", "B9\tLeib", "B10\tPiim", "B11\tKohv"}));
}

// The formula cells of a data table by its orientation: inputs down a column put them in the row
// above the table, inputs along a row in the column left of it, two inputs in the corner; the cells
// around them take a text.
TEST(DataTableFormulaCells, AreFoundByTheTablesOrientation) {
  Vexilo::TXlsFile file(true);
  file.NewFile(1, 0);
  file.SetDataTable(Vexilo::TXlsCellRange::Create(3, 3, 4, 4), {}, Vexilo::TOneCellRef::Create(1, 1));    // C3:D4
  file.SetDataTable(Vexilo::TXlsCellRange::Create(8, 3, 9, 4), Vexilo::TOneCellRef::Create(1, 1), {});    // C8:D9
  file.SetDataTable(Vexilo::TXlsCellRange::Create(13, 3, 14, 4), Vexilo::TOneCellRef::Create(1, 1),
                    Vexilo::TOneCellRef::Create(1, 2));  // C13:D14
  TTempFolder folder;
  const std::string path = (folder.Path() / "tables.xlsx").string();
  file.Save(Vexilo::FromUtf8(path));
  TXlsWorkbook book;
  book.Open(Vexilo::FromUtf8(path));
  const struct {
    int32_t row, col;
    bool canSet;
  } cells[] = {
      {2, 3, false}, {2, 4, false}, {2, 2, true},  {2, 5, true},  {3, 2, true},  {3, 3, false},  // column inputs
      {8, 2, false}, {9, 2, false}, {7, 3, true},  {7, 2, true},  {10, 2, true},                // row inputs
      {12, 2, false}, {12, 3, true}, {13, 2, true}, {14, 4, false},                              // two inputs
  };
  for (const auto& c : cells) EXPECT_EQ(book.CanSetCellValue(c.row, c.col), c.canSet) << c.row << "," << c.col;
}

// A table's header translated into the name another column of its table has: the copy's header cell and the
// table's column take the name with a number after it, as the engine names a column whose header is typed, and the
// preview shows that name, asked of the engine, rather than the dictionary's. The result step lists what the copy
// leaves out of its file, with its sheet, as the viewer's log says it once the copy is saved. deaths.xlsx of
// tests/data/real (Excel for Mac 15): sheet "other", the active one, holds Table13 over A5:F15 with the headers
// Name, Profession, Age, ...; the dictionary translates "Name" as "Profession". Its other sheet is renamed "arts?"
// in the package's workbook part (by Python's zipfile), a name no file may hold: each save writes another name.
TEST_F(TranslateDemoTest, AHeaderTakingAnotherColumnsNameShowsTheNameTheCopyHoldsAndTheResultWhatItLeavesOut) {
  const std::filesystem::path book = temp_.Path() / "data/Näidis.xlsx";
  std::filesystem::remove(book);
  ASSERT_EQ(PythonLines(R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as source, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as target:
    for entry in source.infolist():
        data = source.read(entry.filename)
        if entry.filename == "xl/workbook.xml":
            data = data.replace(b'<sheet name="arts"', b'<sheet name="arts?"')
        target.writestr(entry, data)
)", "'" + RealFixture("readxl/deaths.xlsx") + "' '" + book.string() + "'"),
            std::vector<std::string>{});
  {
    Vexilo::TXlsFile dictionary(true);
    dictionary.NewFile(2, 0);
    const struct {
      int32_t sheet;
      const char16_t* name;
      std::vector<std::vector<const char16_t*>> rows;
    } sheets[] = {{1, u"Kategooriad", {{u"Kategooria", u"Eesti", u"Inglise"}}},
                  {2, u"Kategoriseerimata", {{u"Eesti", u"Inglise"}, {u"Name", u"Profession"}}}};
    for (const auto& sheet : sheets) {
      dictionary.SetActiveSheet(sheet.sheet);
      dictionary.SetActiveSheetName(sheet.name);
      for (size_t r = 0; r < sheet.rows.size(); ++r)
        for (size_t c = 0; c < sheet.rows[r].size(); ++c)
          dictionary.SetCellValueKeepFormat(int32_t(r + 1), int32_t(c + 1),
                                            Vexilo::TCellValue::CreateString(sheet.rows[r][c]));
    }
    std::filesystem::remove(temp_.Path() / "options/Sõnastik.xlsx");
    dictionary.Save(Vexilo::FromUtf8((temp_.Path() / "options/Sõnastik.xlsx").string()));
  }
  const TColumnRun run = TranslateColumn(0);
  ASSERT_TRUE(run.rows.count(5));
  EXPECT_EQ(run.rows.at(5).Eestikeeles, u"Name");
  EXPECT_EQ(run.rows.at(5).Voorkeeles, u"Profession2");

  const std::filesystem::path copy = temp_.Path() / "exp/Tõlked/Näidis.xlsx";
  EXPECT_EQ(PythonLines(R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["other"]
print(ws["A5"].value)
print(",".join(c.name for c in ws.tables["Table13"].tableColumns))
)", "'" + copy.string() + "'"),
            (std::vector<std::string>{"Profession2", "Profession2,Profession,Age,Has kids,Date of birth,Date of death"}));

  // What the result step listed after its four lines is what the log says the saved copy left out.
  std::ifstream in(temp_.Path() / "errors" / "xls_vead.txt", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(run.results.size(), 5u) << "the copy leaves nothing out";
  EXPECT_EQ(run.results[4], u"Koopiast jääb välja:");
  EXPECT_TRUE(run.results[5].starts_with(u"  Leht \"arts?\": ")) << Vexilo::ToUtf8(run.results[5]);
  std::string listed = "Koopiast " + copy.string() + " jäi välja:\n";
  for (size_t i = 5; i < run.results.size(); ++i) listed += Vexilo::ToUtf8(run.results[i]) + "\n";
  EXPECT_EQ(log, listed);
}
