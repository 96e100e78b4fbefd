// The results snapshot: a net under every result the engine shows. Each run records
//   - for every workbook under tests/data (the real ones and the ones the tests generated and keep
//     there), one test each: each cell's value, display text and formula text as opened, the value and
//     display text again after a full recalculation where they differ, each defined name's text, and
//     the display and formula texts that a save as .xls and as .xlsx changes;
//   - a grid of number-format codes (format_codes.txt) crossed with a fixed set of values;
//   - the result of every formula the formula and function tests evaluate (formulas.txt);
// (the build gathers both lists from the tests' sources) and compares them with the committed files
// under tests/snapshot/results/. Any changed line fails the test and prints the changed lines. When
// every change is an intended mend, rewrite the files with
//     VEXILO_UPDATE_SNAPSHOTS=1 build/test/test_snapshot
// (refused on CI; a rewrite also deletes the files of workbooks that are gone) and commit them with
// the change that moved them, naming the changed results in the commit message. README.md says more.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "Core/colors/UIColor.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/graphics/GraphicsTestSupport.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/streams/MemoryStream.h"
#include "Core/text/FormatSettings.h"
#include "Core/functions/FunctionCases.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "snapshot/SnapshotFiles.h"

namespace Vexilo::Testing {
namespace {

namespace fs = std::filesystem;

// Loaders measure the default font when a sheet states no column width: the same fonts on every machine.
[[maybe_unused]] ::testing::Environment* const kFonts =
    ::testing::AddGlobalTestEnvironment(new TProjectFontsEnvironment);

std::string NumberText(double x) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

// A value as "kind:content": n number, d date-time, s text, b boolean, e error, - nothing. A formula
// gives its cached result.
std::string ValueText(const TCellValue& cell) {
  const TCellValue value = cell.IsFormula() ? TCellValue::FromSingleFormulaValue(cell.Result) : cell;
  switch (value.Kind) {
    case TCellValueKind::Number: return "n:" + NumberText(value.Number);
    case TCellValueKind::DateTime: return "d:" + NumberText(value.Number);
    case TCellValueKind::StringValue: return "s:" + EscapeText(value.Text.Value);
    case TCellValueKind::Boolean: return value.Number != 0 ? "b:TRUE" : "b:FALSE";
    case TCellValueKind::Error: return "e:" + ToUtf8(ErrorCodeText(int32_t(value.Number)));
    default: return "-";
  }
}

// " #AARRGGBB" for the colour a number format chose, nothing when it chose none.
std::string ColorText(const TUIColor& color) {
  if (color.IsEmpty()) return "";
  char argb[16];
  std::snprintf(argb, sizeof argb, " #%08X", unsigned(color.Argb));
  return argb;
}

// Absolute paths of this checkout are left out of messages, which name the files.
std::string WithoutCheckout(std::string text) {
  const std::string root = std::string(VEXILO_SOURCE_DIR) + "/";
  for (size_t at; (at = text.find(root)) != std::string::npos;) text.erase(at, root.size());
  return EscapeText(FromUtf8(text));
}

std::string RaisedText(const std::exception& e) { return std::string("raises ") + WithoutCheckout(e.what()); }

// A formula whose result depends on the clock, chance or the machine, which would make the snapshot
// differ by itself.
bool ChangesByItself(const std::string& formula) {
  static const std::regex kVolatileCall(R"(\b(NOW|TODAY|RAND|RANDBETWEEN|RANDARRAY|INFO)\s*\()", std::regex::icase);
  return std::regex_search(formula, kVolatileCall);
}

// ---- workbooks ---------------------------------------------------------------------------------------

// The passwords of the encrypted real workbooks (tests/data/real/README.md).
std::u16string OpenPasswordOf(const std::string& fileName) {
  if (fileName == "example_password.xlsx" || fileName == "rc4cryptoapi_password.xls") return u"Password1234_";
  if (fileName == "xor_password_123456789012345.xls") return u"123456789012345";
  return u"";
}

// Every workbook file under tests/data, as paths relative to it, sorted.
std::vector<std::string> WorkbookFiles() {
  static const std::set<std::string> kExtensions = {".xls", ".xlsx", ".xlsm", ".xlt", ".xltx", ".xltm"};
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(VEXILO_TEST_DATA_DIR)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (entry.is_regular_file() && kExtensions.count(extension) != 0)
      files.push_back(fs::relative(entry.path(), VEXILO_TEST_DATA_DIR).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct TShownCell {
  std::string Value, Display;
};

using TCellKey = std::tuple<int32_t, int32_t, int32_t>;  // sheet, row, column

// The cells of every sheet as the viewer walks them: stored cells per row, each with its value and
// the display text the grid shows (the number format's text, with the index of the fill character and
// the format's colour where there is one). Blank cells without a display text are left out.
std::map<TCellKey, TShownCell> ShownCells(TXlsFile& book, std::map<TCellKey, std::string>* formulas) {
  std::map<TCellKey, TShownCell> cells;
  for (int32_t sheet = 1; sheet <= book.GetSheetCount(); ++sheet) {
    book.SetActiveSheet(sheet);
    for (int32_t row = 1; row <= book.GetRowCount(); ++row) {
      for (int32_t index = 1; index <= book.GetColCountInRow(row); ++index) {
        const int32_t col = book.GetColFromIndex(row, index);
        int32_t xf = -1;
        const TCellValue value = book.GetCellValue(row, col, xf);
        TUIColor color = TUIColor::Empty();
        int32_t fillAt = -1;
        const std::u16string display = book.GetCellString(row, col, color, fillAt).Value;
        if (value.IsEmpty() && display.empty()) continue;
        std::string shown = "|" + EscapeText(display) + "|";
        if (fillAt >= 0) shown += " fill@" + std::to_string(fillAt);
        shown += ColorText(color);
        cells[{sheet, row, col}] = {ValueText(value), shown};
        if (formulas != nullptr && value.IsFormula()) (*formulas)[{sheet, row, col}] = EscapeText(value.Text.Value);
      }
    }
  }
  return cells;
}

std::string CellName(TXlsFile& book, const TCellKey& key) {
  return EscapeText(book.GetSheetName(std::get<0>(key))) + "!" + ToUtf8(ColumnLetters(std::get<2>(key))) +
         std::to_string(std::get<1>(key));
}

// "name <TAB> scope <TAB> definition": a built-in name by its text, the scope a sheet's name or "(book)".
std::vector<std::string> NameLines(TXlsFile& book) {
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= book.GetNamedRangeCount(); ++i) {
    const TXlsNamedRange name = book.GetNamedRange(i);
    const std::string scope = name.NameSheetIndex > 0 ? EscapeText(book.GetSheetName(name.NameSheetIndex)) : "(book)";
    std::string definition = EscapeText(name.RangeFormula);
    if (name.RangeFormula.empty())
      definition = "sheet " + std::to_string(name.SheetIndex) + " rows " + std::to_string(name.Top) + "-" +
                   std::to_string(name.Bottom) + " columns " + std::to_string(name.Left) + "-" +
                   std::to_string(name.Right);
    lines.push_back("name " + EscapeText(BuiltInNameToText(name.Name)) + "\t" + scope + "\t" + definition);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A workbook file of tests/data opened as the viewer opens it, with the password the file needs.
void OpenWorkbook(TXlsFile& book, const std::string& relative) {
  book.GetProtection().OpenPassword = OpenPasswordOf(fs::path(relative).filename().string());
  book.Open(FromUtf8(std::string(VEXILO_TEST_DATA_DIR) + "/" + relative));
}

// What a save in one format changes of what the viewer shows: the workbook is opened again, saved in
// memory in that format (with the same password, where it has one) and the saved file opened; a line
// "Sheet!A1 <TAB> after-<format> <TAB> d=|display| [<TAB> f=formula]" for each cell whose display or
// formula text differs from the opened workbook's ("gone" where the cell is no more), and a sheet line
// where a sheet's name differs. A save or a reopening that raises is one line.
std::vector<std::string> SaveLines(const std::string& relative, TXlsFile& opened,
                                   const std::map<TCellKey, TShownCell>& openedCells,
                                   const std::map<TCellKey, std::string>& openedFormulas, TFileFormats format,
                                   const std::string& label) {
  std::vector<std::string> lines;
  const std::string after = "after-" + label;
  TMemoryStream saved;
  try {
    TXlsFile book;
    OpenWorkbook(book, relative);
    book.SaveStream(saved, format);
  } catch (const std::exception& e) {
    lines.push_back("save " + label + " " + RaisedText(e));
    return lines;
  }
  TXlsFile reopened;
  reopened.GetProtection().OpenPassword = OpenPasswordOf(fs::path(relative).filename().string());
  try {
    saved.Seek(0, TSeekOrigin::Begin);
    reopened.OpenStream(saved, TFileFormats::Automatic);
  } catch (const std::exception& e) {
    lines.push_back("reopen " + label + " " + RaisedText(e));
    return lines;
  }
  const int32_t sheets = std::max(opened.GetSheetCount(), reopened.GetSheetCount());
  for (int32_t sheet = 1; sheet <= sheets; ++sheet) {
    const std::string was = sheet <= opened.GetSheetCount() ? EscapeText(opened.GetSheetName(sheet)) : "(none)";
    const std::string now = sheet <= reopened.GetSheetCount() ? EscapeText(reopened.GetSheetName(sheet)) : "(none)";
    if (was != now) lines.push_back("sheet " + std::to_string(sheet) + "\t" + after + "\t" + now);
  }
  std::map<TCellKey, std::string> formulas;
  const std::map<TCellKey, TShownCell> cells = ShownCells(reopened, &formulas);
  std::set<TCellKey> keys;
  for (const auto& [key, cell] : openedCells) keys.insert(key);
  for (const auto& [key, cell] : cells) keys.insert(key);
  const auto formulaOf = [](const std::map<TCellKey, std::string>& list, const TCellKey& key) {
    const auto it = list.find(key);
    return it == list.end() ? std::string() : "\tf=" + it->second;
  };
  for (const TCellKey& key : keys) {
    TXlsFile& namer = std::get<0>(key) <= opened.GetSheetCount() ? opened : reopened;
    const auto before = openedCells.find(key);
    const auto now = cells.find(key);
    const std::string line = CellName(namer, key) + "\t" + after + "\t";
    if (now == cells.end()) {
      lines.push_back(line + "gone");
      continue;
    }
    const std::string formula = formulaOf(formulas, key);
    if (before != openedCells.end() && before->second.Display == now->second.Display &&
        formulaOf(openedFormulas, key) == formula)
      continue;
    lines.push_back(line + "d=" + now->second.Display + formula);
  }
  return lines;
}

// The snapshot of one workbook: its sheets, names and cells in sheet, row and column order. A cell line
// is "Sheet!A1 <TAB> v=value <TAB> d=|display|", then "f=formula" for a formula, then "r=value" and
// "rd=|display|" where a full recalculation changes them ("r=(changes by itself)" for a formula that
// reads the clock or chance). Then what a save as .xls and as .xlsx changes (SaveLines). A file that
// does not open is one line with the error, which is a result too.
std::vector<std::string> WorkbookLines(const std::string& relative) {
  std::vector<std::string> lines;
  TXlsFile book;
  try {
    OpenWorkbook(book, relative);
  } catch (const std::exception& e) {
    lines.push_back("open " + RaisedText(e));
    return lines;
  }
  lines.push_back(std::string("dates ") + (book.GetOptions1904Dates() ? "1904" : "1900"));
  for (int32_t sheet = 1; sheet <= book.GetSheetCount(); ++sheet)
    lines.push_back("sheet " + std::to_string(sheet) + "\t" + EscapeText(book.GetSheetName(sheet)));
  for (std::string& line : NameLines(book)) lines.push_back(std::move(line));

  std::map<TCellKey, std::string> formulas;
  const std::map<TCellKey, TShownCell> opened = ShownCells(book, &formulas);
  std::vector<std::string> saveLines;
  for (const auto& [format, label] : {std::pair{TFileFormats::Xls, "xls"}, std::pair{TFileFormats::Xlsx, "xlsx"}})
    for (std::string& line : SaveLines(relative, book, opened, formulas, format, label))
      saveLines.push_back(std::move(line));
  std::map<TCellKey, TShownCell> recalculated;
  try {
    book.Recalc(true);
    recalculated = ShownCells(book, nullptr);
  } catch (const std::exception& e) {
    lines.push_back("recalculation " + RaisedText(e));
    recalculated = opened;
  }
  std::set<TCellKey> keys;
  for (const auto& [key, cell] : opened) keys.insert(key);
  for (const auto& [key, cell] : recalculated) keys.insert(key);
  for (const TCellKey& key : keys) {
    const auto before = opened.find(key);
    const auto after = recalculated.find(key);
    const TShownCell none{"-", "||"};
    const TShownCell& was = before != opened.end() ? before->second : none;
    const TShownCell& now = after != recalculated.end() ? after->second : none;
    std::string line = CellName(book, key) + "\tv=" + was.Value + "\td=" + was.Display;
    const auto formula = formulas.find(key);
    if (formula != formulas.end()) line += "\tf=" + formula->second;
    if (formula != formulas.end() && ChangesByItself(formula->second)) {
      line += "\tr=(changes by itself)";
    } else {
      if (now.Value != was.Value) line += "\tr=" + now.Value;
      if (now.Display != was.Display) line += "\trd=" + now.Display;
    }
    lines.push_back(std::move(line));
  }
  for (std::string& line : saveLines) lines.push_back(std::move(line));
  return lines;
}

// A GoogleTest name for a workbook's path: its letters and digits, anything else as "_".
std::string TestNameOf(const std::string& relative) {
  std::string name = relative;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// One test per workbook, so that a workbook that raises hides no other and one can be run alone
// (--gtest_filter=Workbooks/SnapshotOfWorkbook.*/real_xlrd_profiles_xls).
class SnapshotOfWorkbook : public ::testing::TestWithParam<std::string> {};

TEST_P(SnapshotOfWorkbook, ShowsTheSameCellsNamesRecalculatedResultsAndSavedTexts) {
  InitializeEngine();
  TScopedSystemFormatSettings english("en-US");
  CheckSnapshot("workbooks/" + GetParam() + ".txt", WorkbookLines(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Workbooks, SnapshotOfWorkbook, ::testing::ValuesIn(WorkbookFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return TestNameOf(info.param); });

TEST(Snapshot, EveryWorkbookOfTheSnapshotIsStillThere) {
  const std::vector<std::string> files = WorkbookFiles();
  ASSERT_FALSE(files.empty());
  std::set<std::string> names;
  for (const std::string& relative : files)
    EXPECT_TRUE(names.insert(TestNameOf(relative)).second) << relative << " has the test name of another workbook";
  std::set<fs::path> kept;
  for (const std::string& relative : files)
    kept.insert(fs::weakly_canonical(ResultsFolder() / ("workbooks/" + relative + ".txt")));
  // The snapshot of a workbook that is gone is deleted by a rewrite, and fails the test until then.
  if (!fs::exists(ResultsFolder() / "workbooks")) return;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(ResultsFolder() / "workbooks")) {
    if (!entry.is_regular_file() || kept.count(fs::weakly_canonical(entry.path())) != 0) continue;
    if (RewritingSnapshots())
      fs::remove(entry.path());
    else
      ADD_FAILURE() << entry.path().lexically_relative(VEXILO_SOURCE_DIR).string()
                    << " is the snapshot of a workbook that is gone: rewrite with VEXILO_UPDATE_SNAPSHOTS=1";
  }
}

// A rewrite is asked for by VEXILO_UPDATE_SNAPSHOTS=1 and refused on CI.
TEST(Snapshot, ARewriteIsRefusedWhereTheEnvironmentSaysCi) {
  struct TCase {
    const char* Update;
    const char* Ci;
    TSnapshotMode Expected;
  };
  const TCase cases[] = {
      {nullptr, nullptr, TSnapshotMode::Compare},  {nullptr, "true", TSnapshotMode::Compare},
      {"0", nullptr, TSnapshotMode::Compare},      {"1", nullptr, TSnapshotMode::Rewrite},
      {"1", "", TSnapshotMode::Rewrite},           {"1", "false", TSnapshotMode::Rewrite},
      {"1", "0", TSnapshotMode::Rewrite},          {"1", "true", TSnapshotMode::RewriteRefused},
      {"1", "1", TSnapshotMode::RewriteRefused},   {"1", "yes", TSnapshotMode::RewriteRefused},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SnapshotModeOf(c.Update, c.Ci), c.Expected)
        << "VEXILO_UPDATE_SNAPSHOTS=" << (c.Update ? c.Update : "(unset)") << " CI=" << (c.Ci ? c.Ci : "(unset)");
}

// ---- number formats ------------------------------------------------------------------------------------

struct TGridValue {
  const char* Label;
  TCellValue Value;
};

// The values every code formats: signs, fractions, large and tiny magnitudes, the date serials around
// the 29 February 1900 the 1900 system counts (59, 60, 61; 0 is the day before 1 January 1900), a time
// of day (13:30), and a text.
std::vector<TGridValue> GridValues() {
  std::vector<TGridValue> values;
  for (const char* number : {"0", "0.75", "-0.75", "23.75", "-23.75", "1234567", "0.00001", "1E-9", "1E+15", "59",
                             "60", "61", "0.5625"})
    values.push_back({number, TCellValue::CreateNumber(std::strtod(number, nullptr))});
  values.push_back({"\"abc\"", TCellValue::CreateString(u"abc")});
  return values;
}

TEST(Snapshot, EveryFormatCodeShowsTheGridOfValuesAsBefore) {
  TScopedSystemFormatSettings english("en-US");
  const std::vector<std::u16string> codes = ReadListFile("format_codes.txt");
  ASSERT_FALSE(codes.empty());
  const std::vector<TGridValue> values = GridValues();
  std::vector<std::string> lines;
  for (const std::u16string& code : codes) {
    for (const TGridValue& value : values) {
      std::string line = EscapeText(code) + "\t" + value.Label + "\t";
      try {
        TUIColor color = TUIColor::Empty();
        TRichString text;
        bool hasTime = false, hasDate = false;
        TVxlNumberFormat::FormatValueEx(value.Value, code, color, text, hasTime, hasDate);
        line += "|" + EscapeText(text.Value) + "|" + ColorText(color);
      } catch (const std::exception& e) {
        line += RaisedText(e);
      }
      lines.push_back(std::move(line));
    }
  }
  CheckSnapshot("numfmt_grid.txt", lines);
}

// ---- functions ----------------------------------------------------------------------------------------

// The cells the formulas see, on the sheets of the function tests' workbook ("Sheet1" and "Data"):
//   Sheet1!A1:A5  1, 2, 3, 4, 5        Sheet1!B1:B5  "a", "b", "", "10", "x y"
//   Sheet1!C1:C5  TRUE, FALSE, #N/A, 0.5, -2.25     Sheet1!D1  45322 (31 January 2024)
//   Data!A1:A3    10, 20, 30           Data!B1:B3    "ten", "twenty", "thirty"
// A formula is evaluated as if it stood in Sheet1!A1, an "{=...}" formula as an array formula.
void FillFunctionBook(TFakeWorkbook& book) {
  const TCellValue sheet1[5][3] = {
      {TCellValue::CreateNumber(1), TCellValue::CreateString(u"a"), TCellValue::CreateBoolean(true)},
      {TCellValue::CreateNumber(2), TCellValue::CreateString(u"b"), TCellValue::CreateBoolean(false)},
      {TCellValue::CreateNumber(3), TCellValue::CreateString(u""), TCellValue::CreateError(kErrorNA)},
      {TCellValue::CreateNumber(4), TCellValue::CreateString(u"10"), TCellValue::CreateNumber(0.5)},
      {TCellValue::CreateNumber(5), TCellValue::CreateString(u"x y"), TCellValue::CreateNumber(-2.25)},
  };
  // The workbook's cells are 1-based, as the function tests fill them (Sheet1!A1 is row 1, column 1).
  for (int32_t row = 1; row <= 5; ++row)
    for (int32_t col = 1; col <= 3; ++col) book.SetValue(1, row, col, sheet1[row - 1][col - 1]);
  book.SetValue(1, 1, 4, TCellValue::CreateNumber(45322));
  const char16_t* const words[3] = {u"ten", u"twenty", u"thirty"};
  for (int32_t row = 1; row <= 3; ++row) {
    book.SetValue(2, row, 1, TCellValue::CreateNumber(10.0 * row));
    book.SetValue(2, row, 2, TCellValue::CreateString(words[row - 1]));
  }
}

// A result as the function tables write it, with texts escaped to one line.
std::string FunctionResultText(const TFormulaValue& value) {
  const auto single = [](const TSingleFormulaValue& item) {
    if (item.Kind == TFormulaValueKind::StringValue) return "\"" + EscapeText(item.Text) + "\"";
    return SingleText(item);
  };
  if (!value.IsArray()) return single(value.ToSingle());
  std::string text = "{";
  for (int32_t r = 0; r < value.GetLength(0); ++r) {
    if (r > 0) text += ";";
    for (int32_t c = 0; c < value.GetLength(1); ++c) text += (c > 0 ? "," : "") + single(value.GetItem(r, c));
  }
  return text + "}";
}

TEST(Snapshot, EveryFormulaTheTestsEvaluateGivesTheSameResult) {
  SetUpFormulaText();
  TScopedSystemFormatSettings english("en-US");
  const std::vector<std::u16string> formulas = ReadListFile("formulas.txt");
  ASSERT_FALSE(formulas.empty());
  std::vector<std::string> lines;
  for (const std::u16string& formula : formulas) {
    const std::string text = EscapeText(formula);
    if (ChangesByItself(text)) {
      ADD_FAILURE() << "formulas.txt holds a formula whose result changes by itself: " << text;
      continue;
    }
    TFakeWorkbook book({u"Sheet1", u"Data"});
    FillFunctionBook(book);
    std::string result;
    try {
      result = FunctionResultText(EvaluateFormulaText(book, formula));
    } catch (const std::exception& e) {
      result = RaisedText(e);
    }
    lines.push_back(text + "\t" + result);
  }
  CheckSnapshot("functions.txt", lines);
}

}  // namespace
}  // namespace Vexilo::Testing
