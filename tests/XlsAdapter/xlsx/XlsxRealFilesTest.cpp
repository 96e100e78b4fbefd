// Every .xlsx and .xlsm of the real fixtures opened into the workbook container and compared with
// what openpyxl reads of it: sheets, every cell's value and formula text, row heights and hidden rows.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/HLinkRecord.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"
#include <cmath>
#include "Core/drawing/DataValidationInfo.h"
#include "Core/graphics/HyperLink.h"
#include "Core/cells/XlsCellRange.h"
#include "support/PeerProgram.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

namespace Vexilo {
namespace {

namespace fs = std::filesystem;

// Listed while the tests are registered, where an exception would abort listing them: a folder that cannot be
// read is given as the only file, so that its test fails naming it.
std::vector<std::string> RealPackages() {
  const std::string folder = std::string(VEXILO_FIXTURES_DIR) + "/real";
  std::vector<std::string> files;
  std::error_code error;
  // Both the constructor and increment take the error_code, so a folder that cannot be opened ends
  // the loop instead of throwing; the error is looked at after the loop.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".xlsx" || ext == ".xlsm")) files.push_back(it->path().string());
  }
  // One unreadable subfolder is enough to drop the files found so far. The folder's own path is
  // returned, which TOpened reports as missing because it is not a regular file.
  if (error) return {folder};
  // Directory iteration has no defined order; sorting gives the tests the same order on every run.
  std::sort(files.begin(), files.end());
  return files;
}


// Cuts a line of the script's output at its tabs, keeping empty fields, because the callers tell
// fields apart by position.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, '\t')) parts.push_back(part);
  // getline reports no last part when the line ends in a tab, so it is added here: "H<tab>A1<tab>"
  // gives "H", "A1" and "" rather than two parts.
  if (!line.empty() && line.back() == '\t') parts.emplace_back();
  return parts;
}

// The escapes of the script's text fields undone.
std::string Unescape(const std::string& text) {
  // One pass from left to right, so an escaped backslash is used up before the character after it
  // is seen: backslash, backslash, t becomes a backslash and a t, not a tab. A character with no
  // special meaning stands for itself, and a lone backslash at the end is kept.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// What the script printed about one file, filled by ParseExpected. Sheet, row and column numbers
// in Cells and Rows are used unchanged as indexes into the loaded workbook, so they count from 0;
// the column numbers in Columns count from 1.
struct TExpected {
  std::vector<std::u16string> Sheets;
  // (sheet, row, col) -> kind and text
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::pair<char, std::string>> Cells;
  // (sheet, row) -> height in points as text, empty when there is none to compare, and whether the
  // row is hidden.
  std::map<std::pair<int32_t, int32_t>, std::pair<std::string, bool>> Rows;
  std::vector<std::vector<std::string>> Names, Merges, Links, Validations, Columns, SheetFormats;  // fields after the tag
  std::string Error;  // what the script said when openpyxl could not read the file
};

// Runs the script once for all the files given. Paths are put in single quotes, so they must not
// contain one. Standard error is joined to the output so that a message from a failed start
// reaches ParseExpected.
std::string ReadOpenpyxlCells(const std::vector<std::string>& files) {
  std::string command = "/usr/bin/python3 " + std::string(VEXILO_TEST_DATA_DIR) + "/xlsx/openpyxl_cells.py";
  for (const std::string& file : files) command += " '" + file + "'";
  return testing::RunCommand(command + " 2>&1");
}

// The facts of one file; with several files, `section` receives each "F" line's path and returns where that
// file's facts go.
void ParseExpected(const std::string& output, TExpected* expected,
                   const std::function<TExpected*(const std::string&)>& section = nullptr) {
  if (output.starts_with("ERROR")) expected->Error = output;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> p = Split(line);
    // An "F" line redirects all the lines after it to another file's facts; what comes before the
    // first one stays with the caller's own object. Without a section function an "F" line matches
    // no branch and is skipped, so the output for a single file is parsed into the one object.
    if (p[0] == "F" && section && p.size() > 1) expected = section(p[1]);
    else if (p[0] == "E") expected->Error += Unescape(p.size() > 1 ? p[1] : "");
    else if (p[0] == "S") expected->Sheets.push_back(FromUtf8(Unescape(p[1])));
    else if (p[0] == "C")
      expected->Cells[{std::stoi(p[1]), std::stoi(p[2]), std::stoi(p[3])}] = {p[4][0], Unescape(p.size() > 5 ? p[5] : "")};
    else if (p[0] == "R")
      expected->Rows[{std::stoi(p[1]), std::stoi(p[2])}] = {p[3], p[4] == "1"};
    else if (p[0] == "N" || p[0] == "M" || p[0] == "H" || p[0] == "V" || p[0] == "W" || p[0] == "D") {
      // The tag is dropped, so field 0 is the first value after it. Short lines are padded to six
      // fields, which lets the tests index up to [5] without checking the size.
      std::vector<std::string> fields;
      for (size_t i = 1; i < p.size(); ++i) fields.push_back(Unescape(p[i]));
      while (fields.size() < 6) fields.emplace_back();
      (p[0] == "N"   ? expected->Names
       : p[0] == "M" ? expected->Merges
       : p[0] == "H" ? expected->Links
       : p[0] == "W" ? expected->Columns
       : p[0] == "D" ? expected->SheetFormats
                     : expected->Validations)
          .push_back(fields);
    }
  }
}

// What openpyxl reads of the fixtures, read by one run of the script over all of them (the interpreter and
// openpyxl take half a second to start) for all the tests in this process.
const TExpected& ReadExpected(const std::string& file) {
  // Filled on the first call and kept for the life of the process. Entries of a std::map stay
  // where they are when others are added, so the pointers handed to ParseExpected and the
  // references returned below stay valid.
  static std::map<std::string, TExpected> read = [] {
    std::map<std::string, TExpected> all;
    const std::vector<std::string> files = RealPackages();
    // The empty map sends every request to the fallback below. This also covers the unreadable
    // folder, which RealPackages gives as a single entry.
    if (files.size() < 2) return all;  // one file is read alone below
    TExpected before;  // what the script said before the first file: a failure to start
    ParseExpected(ReadOpenpyxlCells(files), &before, [&](const std::string& path) { return &all[path]; });
    // A file with no "F" line of its own gets an error that carries the script's early output, so
    // a script that did not start fails the tests with its message. Paths are compared as text, so
    // the script has to print them exactly as it received them.
    for (const std::string& path : files)
      if (!all.contains(path)) all[path].Error = "not read by openpyxl_cells.py: " + before.Error;
    return all;
  }();
  auto found = read.find(file);
  // A file outside the batch is read alone, and its entry is kept so that the script runs once for
  // it, not once per test.
  if (found == read.end()) {
    found = read.emplace(file, TExpected()).first;
    ParseExpected(ReadOpenpyxlCells({file}), &found->second);
  }
  // Checked on every call, not just when the file is read, so each test that asks for a file the
  // script could not read fails. The failure is not fatal and the caller still gets the facts.
  EXPECT_EQ(found->second.Error, "") << file;
  return found->second;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// buffer.
TBytes ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives a formula's stored result the same kind letter and text as a plain cell. Booleans and
// error codes are both held in Number. Any other kind of result gives kind 0, which the cell test
// skips.
std::pair<char, std::string> CachedResult(const TSingleFormulaValue& result) {
  char buffer[40];
  switch (result.Kind) {
    case TFormulaValueKind::Number:
      // 17 significant digits are enough to get the same double back when SameCell parses the
      // text. The longest such text has 24 characters, so it fits the buffer.
      std::snprintf(buffer, sizeof buffer, "%.17g", result.Number);
      return {'n', buffer};
    case TFormulaValueKind::Boolean: return {'b', result.Number != 0 ? "1" : "0"};
    case TFormulaValueKind::Error: return {'e', ToUtf8(ErrorCodeText(int32_t(result.Number)))};
    case TFormulaValueKind::StringValue: return {'s', ToUtf8(result.Text)};
    default: return {0, ""};
  }
}

// The cell as the script writes it; kind 0 for cells openpyxl does not report (blank cells and the
// cells an array formula or data table covers).
std::pair<char, std::string> Actual(const TCellList& cells, int32_t row, const TCell& cell, TFakeWorkbook& book) {
  const TCellValue value = TCellList::ValueOf(cell);
  switch (cell.Kind) {
    case TCellKind::Number: {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.17g", cell.Payload.Number);
      return {'n', buffer};
    }
    case TCellKind::Boolean: return {'b', cell.Small ? "1" : "0"};
    case TCellKind::Error: return {'e', ToUtf8(ErrorCodeText(cell.Small))};
    case TCellKind::String: return {'s', ToUtf8(value.ToString().ToString())};
    case TCellKind::Record: {
      const auto* formula = dynamic_cast<const TFormulaRecord*>(cell.Payload.Record);
      // A record that is not a formula gets a kind of its own instead of 0, so the cell is
      // compared and not skipped.
      if (formula == nullptr || formula->FormulaTokens() == nullptr) return {'?', ""};
      const TParsedTokenList& tokens = *formula->FormulaTokens();
      if (tokens.Count() == 1 && dynamic_cast<const TCellPointerToken*>(&tokens.GetToken(0)) != nullptr)
        return CachedResult(formula->GetResult());  // a cell an array formula covers shows its value
      TFormulaTextOptions options;
      options.Globals = &book;
      options.FileMode = true;
      return {'f', ToUtf8(TokensToFormulaText(tokens, row, cell.Col, options))};
    }
    default: (void)cells; return {0, ""};
  }
}

// Numbers compare by value: the script writes Python's repr.
bool SameCell(const std::pair<char, std::string>& expected, const std::pair<char, std::string>& actual) {
  if (expected.first != actual.first) return false;
  // Equal doubles may be written differently: "0.1" and "0.10000000000000001" parse to the same
  // value. There is no tolerance, so a difference in the last bit fails.
  if (expected.first == 'n') return std::strtod(expected.second.c_str(), nullptr) == std::strtod(actual.second.c_str(), nullptr);
  return expected.second == actual.second;
}

// A1 text of a 0-based range ("B2:D2", "A1" for one cell).
std::string RangeText(const TXlsCellRange& r) {
  auto cell = [](int32_t row, int32_t col) {
    std::string letters;
    // Letters are digits from 1 to 26 with no zero, hence the c - 1 in both places. Column 27
    // starts with c = 28: 27 % 26 = 1 gives B, then c = 27 / 26 = 1 gives A in front, so "AB".
    // Column 25 gives "Z" and stops.
    for (int32_t c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
  };
  const std::string first = cell(r.Top, r.Left);
  return r.Top == r.Bottom && r.Left == r.Right ? first : first + ":" + cell(r.Bottom, r.Right);
}

// Tells a compound file by its first two bytes; a zip package starts with "PK" instead.
bool IsEncryptedPackage(const TBytes& bytes) { return bytes.size() >= 4 && bytes[0] == 0xD0 && bytes[1] == 0xCF; }

// A fixture opened with openpyxl's view of it; Loaded is false for an encrypted package.
struct TOpened {
  TExpected Expected;
  // Null until the constructor gets past its early returns, so Loaded must be checked before it is
  // used. Declared before Workbook, so it is destroyed after the workbook that was loaded with it.
  std::unique_ptr<TFakeWorkbook> Book;
  TWorkbook Workbook;
  bool Loaded = false;

  // Loaded stays false in three cases: the file is missing, which fails the test; the package is
  // encrypted, which passes if loading throws; or the sheet count differs from openpyxl's, which
  // fails. The tests return at once when it is false.
  explicit TOpened(const std::string& file) {
    if (!fs::is_regular_file(file)) {
      ADD_FAILURE() << "Test data missing: " << file << " cannot be read";
      return;
    }
    const TBytes bytes = ReadFile(file);
    TMemoryStream stream(bytes);
    if (IsEncryptedPackage(bytes)) {
      // An encrypted package (a compound file): not a package to this loader, refused cleanly.
      EXPECT_THROW(LoadXlsxWorkbook(stream, Workbook, nullptr), EVexiloException);
      return;
    }
    // Asked for only after the encrypted case has returned, since ReadExpected fails the test on
    // any script error. The book needs the sheet names from here, so this also comes before the
    // load.
    Expected = ReadExpected(file);
    Book = std::make_unique<TFakeWorkbook>(Expected.Sheets);
    EXPECT_NO_THROW(LoadXlsxWorkbook(stream, Workbook, Book.get()));
    Loaded = Workbook.SheetCount() == int32_t(Expected.Sheets.size());
    EXPECT_TRUE(Loaded) << file;
  }
  // Formula text for formulas outside a cell, such as those of defined names; the position then
  // defaults to the first cell.
  std::string Text(const TParsedTokenList& tokens, int32_t row = 0, int32_t col = 0) const {
    TFormulaTextOptions options;
    options.Globals = Book.get();
    options.FileMode = true;
    return ToUtf8(TokensToFormulaText(tokens, row, col, options));
  }
};

class XlsxRealFilesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(XlsxRealFilesTest, CellsAndRowsAsOpenpyxlReadsThem) {
  const std::string file = GetParam();
  TOpened opened(file);
  if (!opened.Loaded) return;
  const TExpected& expected = opened.Expected;
  TWorkbook& workbook = opened.Workbook;
  TFakeWorkbook& book = *opened.Book;
  for (int32_t s = 0; s < workbook.SheetCount(); ++s)
    EXPECT_EQ(ToUtf8(workbook.Globals().GetSheetName(s)), ToUtf8(expected.Sheets[size_t(s)]));
  // Counts the loaded cells that openpyxl also reports, whether or not their values agree. The
  // loop only goes from loaded to expected; the final comparison with the size of expected.Cells
  // covers the other direction. With 10 expected cells and 9 found, it fails.
  int32_t compared = 0;
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    const TCellList& cells = workbook.Sheets[s]->Cells;
    for (int32_t r = 0; r < cells.RowCount(); ++r) {
      for (int32_t i = 0; i < cells.CellCount(r); ++i) {
        const TCell& cell = cells.CellAt(r, i);
        const auto actual = Actual(cells, r, cell, book);
        const auto found = expected.Cells.find({s, r, cell.Col});
        if (actual.first == 0) continue;
        if (found == expected.Cells.end()) {
          ADD_FAILURE() << "sheet " << s << " cell " << r << "," << cell.Col << " not in openpyxl: " << actual.second;
          continue;
        }
        EXPECT_TRUE(SameCell(found->second, actual))
            << "sheet " << s << " cell " << r << "," << cell.Col << ": openpyxl " << found->second.first << " "
            << found->second.second << ", loaded " << actual.first << " " << actual.second;
        ++compared;
      }
      if (const TRowRecord* row = cells.GetRowRecord(r)) {
        const auto found = expected.Rows.find({s, r});
        if (found != expected.Rows.end()) {
          EXPECT_EQ(row->IsHidden(), found->second.second) << "sheet " << s << " row " << r;
          // Heights are compared only where openpyxl gives one and the row does not size itself.
          if (!found->second.first.empty() && !row->IsAutoHeight()) {
            // Points to twentieths of a point, rounded to the nearest: 15.75 * 20 + 0.5 = 315.5,
            // cut to 315.
            EXPECT_EQ(row->GetHeight(), int32_t(std::strtod(found->second.first.c_str(), nullptr) * 20 + 0.5))
                << "sheet " << s << " row " << r;
          }
        }
      }
    }
  }
  // Every cell openpyxl reports was found above.
  EXPECT_EQ(compared, int32_t(expected.Cells.size())) << file;
}

TEST_P(XlsxRealFilesTest, ColumnsDefaultRowsAndPanesAsOpenpyxlReadsThem) {
  TOpened opened(GetParam());
  if (!opened.Loaded) return;
  for (const std::vector<std::string>& w : opened.Expected.Columns) {
    const TSheet& sheet = *opened.Workbook.Sheets[std::stoi(w[0])];
    // The script's first and last column count from 1 and are both included: 2 to 4 checks columns
    // 1 to 3. The cap is the last column a sheet can have, XFD.
    for (int32_t col = std::stoi(w[1]) - 1; col <= std::min(std::stoi(w[2]) - 1, 16383); ++col) {
      if (!w[3].empty()) {
        // Widths are held in 1/256 of a character: 8.43 * 256 = 2158.08, compared as 2158.
        EXPECT_EQ(sheet.GetColWidth(col, false), int32_t(std::nearbyint(std::strtod(w[3].c_str(), nullptr) * 256)))
            << "sheet " << w[0] << " column " << col;
      }
      EXPECT_EQ(sheet.IsColHidden(col), w[4] == "1") << "sheet " << w[0] << " column " << col;
    }
  }
  for (const std::vector<std::string>& d : opened.Expected.SheetFormats) {
    const TSheet& sheet = *opened.Workbook.Sheets[std::stoi(d[0])];
    // Twentieths of a point again, but the fraction is cut off here, not rounded as for single
    // rows: 12.75 gives 255.
    EXPECT_EQ(sheet.GetDefaultRowHeight(), int32_t(std::strtod(d[1].c_str(), nullptr) * 20)) << "sheet " << d[0];
    // openpyxl answers the top-left cell of the lower-right pane, frozen or split.
    const TPaneRecord* pane = sheet.Window().Pane.get();
    // A sheet without a pane must match an empty field. A pane with TopRow 1 and LeftCol 0 gives
    // "A2".
    EXPECT_EQ(pane ? RangeText(TXlsCellRange::Create(pane->TopRow, pane->LeftCol, pane->TopRow, pane->LeftCol)) : "",
              d[2])
        << "sheet " << d[0];
  }
}

TEST_P(XlsxRealFilesTest, NamesMergesLinksAndValidationsAsOpenpyxlReadsThem) {
  TOpened opened(GetParam());
  if (!opened.Loaded) return;
  const TExpected& expected = opened.Expected;
  TWorkbookGlobals& globals = opened.Workbook.Globals();
  for (const std::vector<std::string>& n : expected.Names) {
    // An empty scope field means the name belongs to the whole workbook, which FindName takes as
    // -1; otherwise it is the sheet's index.
    const int32_t scope = n[1].empty() ? -1 : std::stoi(n[1]);
    const TNameRecord* name = globals.Names.FindName(scope, FromUtf8(n[0]));
    // Fatal, because the record is dereferenced on the next line.
    ASSERT_NE(name, nullptr) << n[0];
    EXPECT_EQ(opened.Text(name->Formula()), n[2]) << n[0];
  }
  std::vector<std::string> merges;
  for (int32_t s = 0; s < opened.Workbook.SheetCount(); ++s) {
    const TSheet& sheet = *opened.Workbook.Sheets[s];
    for (int32_t i = 0; i < sheet.MergedCells.Count(); ++i)
      for (int32_t k = 0; k < sheet.MergedCells[i].MergedCount(); ++k)
        merges.push_back(std::to_string(s) + " " + RangeText(sheet.MergedCells[i].MergedCell(k).ToZeroBased()));
  }
  // Both sides are written as "0 B2:D2", sheet index and range, and sorted, so the order in which
  // merges are stored does not matter while a missing, extra or doubled one does.
  std::vector<std::string> expectedMerges;
  for (const auto& m : expected.Merges) expectedMerges.push_back(m[0] + " " + m[1]);
  std::sort(merges.begin(), merges.end());
  std::sort(expectedMerges.begin(), expectedMerges.end());
  EXPECT_EQ(merges, expectedMerges);

  int32_t links = 0;
  for (int32_t s = 0; s < opened.Workbook.SheetCount(); ++s) links += opened.Workbook.Sheets[s]->Hyperlinks.Count();
  // The total catches links openpyxl does not report; the loop below looks up only those it does.
  EXPECT_EQ(links, int32_t(expected.Links.size()));
  for (const std::vector<std::string>& h : expected.Links) {
    const THLinkList& list = opened.Workbook.Sheets[std::stoi(h[0])]->Hyperlinks;
    bool found = false;
    for (int32_t i = 0; i < list.Count() && !found; ++i) {
      // Link ranges already count from 0, unlike the merged cells above, which are converted
      // first. The first link with the same range is the one compared.
      if (RangeText(list[i].GetCellRange()) != h[1]) continue;
      found = true;
      THyperLink link;
      list[i].GetProperties(link);
      // For a UNC link the text lacks the prefix that openpyxl's target has, so it is put in front
      // before comparing.
      const std::string target = (link.LinkType == THyperLinkType::hl_UNC ? "file:///" : "") + ToUtf8(link.Text);
      EXPECT_EQ(target, h[2]) << h[1];
      EXPECT_EQ(ToUtf8(link.TextMark), h[3]) << h[1];
      EXPECT_EQ(ToUtf8(link.Description), h[4]) << h[1];
      EXPECT_EQ(ToUtf8(link.Hint), h[5]) << h[1];
    }
    EXPECT_TRUE(found) << h[1];
  }

  // Indexed by ValidationType, so the order must follow its values. The empty first entry matches
  // the script's "none".
  static const char* const kTypes[] = {"", "whole", "decimal", "list", "date", "time", "textLength", "custom"};
  for (const std::vector<std::string>& v : expected.Validations) {
    const TSheet& sheet = *opened.Workbook.Sheets[std::stoi(v[0])];
    // The validation is looked up by the top-left cell of its range, converted because A1 text is
    // parsed to a range counting from 1.
    const TXlsCellRange cell = TXlsCellRange::CreateFromText(FromUtf8(v[1])).ToZeroBased();
    TFormulaTextOptions options;
    options.Globals = opened.Book.get();
    options.FileMode = true;
    TDataValidationInfo info;
    TXlsCellRange range;
    // Fatal, because info is read right after and is filled by this call.
    ASSERT_TRUE(sheet.DataValidations.GetValidationAt(cell.Top, cell.Left, options, true, info, range)) << v[1];
    EXPECT_EQ(kTypes[info.ValidationType], v[2] == "none" ? std::string() : v[2]) << v[1];
    std::string first = ToUtf8(info.FirstFormula);
    for (char& c : first)
      if (c == 0) c = ',';  // the separator of explicit lists
    // The loaded formula may start with "=", which the script's text does not have: "=$A$1" is
    // compared as "$A$1".
    if (!first.empty() && first[0] == '=') first.erase(0, 1);
    EXPECT_EQ(first, v[4]) << v[1];
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsxRealFilesTest, ::testing::ValuesIn(RealPackages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "a-b.xlsx" becomes "a_b". GoogleTest also needs them to be distinct,
                           // and the folder is not part of the name, so two fixtures must not end
                           // up with the same one.
                           std::string name = fs::path(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace Vexilo
