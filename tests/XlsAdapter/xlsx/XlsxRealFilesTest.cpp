// Every .xlsx and .xlsm of the real fixtures opened into the workbook container and compared with
// what openpyxl reads of it: sheets, every cell's value and formula text, row heights and hidden rows.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/CellPointerToken.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

namespace Vexilo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> RealPackages() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(VEXILO_FIXTURES_DIR) + "/real")) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".xlsx" || ext == ".xlsm")) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Run(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (pclose(pipe) != 0) output = "ERROR " + output;
  }
  return output;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, '\t')) parts.push_back(part);
  if (!line.empty() && line.back() == '\t') parts.emplace_back();
  return parts;
}

// The escapes of the script's text fields undone.
std::string Unescape(const std::string& text) {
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

struct TExpected {
  std::vector<std::u16string> Sheets;
  // (sheet, row, col) -> kind and text
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::pair<char, std::string>> Cells;
  std::map<std::pair<int32_t, int32_t>, std::pair<std::string, bool>> Rows;
};

TExpected ReadExpected(const std::string& file) {
  const std::string output =
      Run("/usr/bin/python3 " + std::string(VEXILO_TEST_DATA_DIR) + "/xlsx/openpyxl_cells.py '" + file + "' 2>&1");
  TExpected expected;
  EXPECT_EQ(output.rfind("ERROR", 0), std::string::npos) << output;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> p = Split(line);
    if (p[0] == "S") expected.Sheets.push_back(FromUtf8(Unescape(p[1])));
    else if (p[0] == "C")
      expected.Cells[{std::stoi(p[1]), std::stoi(p[2]), std::stoi(p[3])}] = {p[4][0], Unescape(p.size() > 5 ? p[5] : "")};
    else if (p[0] == "R")
      expected.Rows[{std::stoi(p[1]), std::stoi(p[2])}] = {p[3], p[4] == "1"};
  }
  return expected;
}

TBytes ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::pair<char, std::string> CachedResult(const TSingleFormulaValue& result) {
  char buffer[40];
  switch (result.Kind) {
    case TFormulaValueKind::Number:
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
      if (formula == nullptr || formula->Tokens() == nullptr) return {'?', ""};
      const TParsedTokenList& tokens = *formula->Tokens();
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
  if (expected.first == 'n') return std::strtod(expected.second.c_str(), nullptr) == std::strtod(actual.second.c_str(), nullptr);
  return expected.second == actual.second;
}

class XlsxRealFilesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(XlsxRealFilesTest, CellsAndRowsAsOpenpyxlReadsThem) {
  const std::string file = GetParam();
  const TBytes bytes = ReadFile(file);
  if (bytes.size() >= 4 && bytes[0] == 0xD0 && bytes[1] == 0xCF) {
    // An encrypted package (a compound file): not a package to this loader, refused cleanly.
    TMemoryStream stream(bytes);
    TWorkbook workbook;
    EXPECT_THROW(LoadXlsxWorkbook(stream, workbook, nullptr), EVexiloException);
    return;
  }
  const TExpected expected = ReadExpected(file);
  TFakeWorkbook book(expected.Sheets);
  TMemoryStream stream(bytes);
  TWorkbook workbook;
  ASSERT_NO_THROW(LoadXlsxWorkbook(stream, workbook, &book));
  ASSERT_EQ(workbook.SheetCount(), int32_t(expected.Sheets.size()));
  for (int32_t s = 0; s < workbook.SheetCount(); ++s)
    EXPECT_EQ(ToUtf8(workbook.Globals().GetSheetName(s)), ToUtf8(expected.Sheets[size_t(s)]));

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
          if (!found->second.first.empty() && !row->IsAutoHeight())
            EXPECT_EQ(row->GetHeight(), int32_t(std::strtod(found->second.first.c_str(), nullptr) * 20 + 0.5))
                << "sheet " << s << " row " << r;
        }
      }
    }
  }
  // Every cell openpyxl reports was found above.
  EXPECT_EQ(compared, int32_t(expected.Cells.size())) << file;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsxRealFilesTest, ::testing::ValuesIn(RealPackages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = fs::path(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace Vexilo
