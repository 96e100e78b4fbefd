#pragma once
// Worksheet functions tested through formula text: a table of (formula, expected) cases evaluated
// in a small workbook. A formula written "{=...}" is evaluated as an array formula. Expected
// results are written as a formula would show them: numbers (compared within 1E-14 relative unless
// written with "=" in front, which asks for the exact double, or "~", which asks for 1E-9 relative,
// 1E-14 absolute near 0, for results of iterations and series), "text" in double quotes, TRUE,
// #N/A, and arrays as {1,2;3,4}.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/functions/FunctionTokenTable.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/NumberText.h"
#include "Core/formula/FakeWorkbook.h"
#include "Core/formula/FormulaTextUtil.h"

namespace Vexilo::Testing {

struct TFormulaCase {
  const char16_t* Formula;
  const char* Expected;
};

inline std::string SingleText(const TSingleFormulaValue& value) {
  TFormulaValue v;
  v.SetSingle(value);
  if (v.IsError()) return ToUtf8(ErrorCodeText(v.AsError()));
  if (v.IsBoolean()) return v.AsBoolean() ? "TRUE" : "FALSE";
  if (v.IsNumber() || v.IsDateTime()) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value.Number).ptr;
    return std::string(buffer, end);
  }
  if (v.IsEmpty()) return "<empty>";
  if (v.IsString()) return "\"" + ToUtf8(v.AsString()) + "\"";
  return "<kind " + std::to_string(int(value.Kind)) + ">";
}

// The result as the tables write it.
inline std::string ResultText(const TFormulaValue& value) {
  if (!value.IsArray()) return SingleText(value.ToSingle());
  std::string text = "{";
  for (int32_t r = 0; r < value.GetLength(0); ++r) {
    if (r > 0) text += ";";
    for (int32_t c = 0; c < value.GetLength(1); ++c) {
      if (c > 0) text += ",";
      text += SingleText(value.GetItem(r, c));
    }
  }
  return text + "}";
}

// Evaluates formula text as if it stood in the 0-based cell (row, col) of sheet 1.
inline TFormulaValue EvaluateFormulaText(TFakeWorkbook& book, std::u16string formula, int32_t row = 0,
                                         int32_t col = 0) {
  bool isArray = false;
  if (formula.size() > 2 && formula[0] == u'{' && formula.back() == u'}') {
    formula = formula.substr(1, formula.size() - 2);
    isArray = true;
  }
  auto tokens = ParseText(&book, formula);
  SetThreadDates1904(book.GetOptions1904Dates());
  TWorkbookInfo info(&book, 1, row, col, 0, 0, 0, 0, isArray);
  TCalcState state;
  TFormulaValue result;
  tokens->Evaluate(info, state, 0, result);
  return result;
}

inline bool SameResult(const std::string& actual, const char* expected) {
  if (expected[0] == '=') return actual == expected + 1;
  if (actual == expected) return true;
  const bool approximate = expected[0] == '~';
  if (approximate) ++expected;
  char* end = nullptr;
  const double want = std::strtod(expected, &end);
  if (end == expected || *end != '\0') return false;
  const double got = std::strtod(actual.c_str(), &end);
  if (end == actual.c_str() || *end != '\0') return false;
  if (approximate) return std::fabs(got - want) <= std::max(std::fabs(want) * 1e-9, 1e-14);
  return std::fabs(got - want) <= std::fabs(want) * 1e-14;
}

inline void ExpectCases(TFakeWorkbook& book, const std::vector<TFormulaCase>& cases) {
  for (const TFormulaCase& c : cases) {
    const std::string actual = ResultText(EvaluateFormulaText(book, c.Formula));
    EXPECT_TRUE(SameResult(actual, c.Expected))
        << ToUtf8(c.Formula) << "\n  gives    " << actual << "\n  expected " << c.Expected;
  }
}

// The fixture of the function tests: English (United States) settings, the function tables, and a
// workbook with a sheet "Data" beside "Sheet1".
class FunctionTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpFormulaText(); }
  TScopedSystemFormatSettings Settings{"en-US"};
  TFakeWorkbook Book{{u"Sheet1", u"Data"}};
};

}  // namespace Vexilo::Testing
