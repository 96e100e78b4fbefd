/*
 * RpnOf and ParseErrorOf both go through ParseText: the first joins one word per token in list
 * order, the second drops the tokens and keeps only the error code. The function tables live
 * outside these helpers, so SetUpFormulaText has to run before a text with functions is parsed.
 */
#pragma once
// Helpers of the formula text tests: parse a text in a workbook, describe the tokens in a compact
// reverse-Polish notation, and catch the engine error a text raises.

#include <memory>
#include <string>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/tokens/AttrTokens.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/AddInFunctions.h"
#include "Core/formula/tokens/FunctionToken.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "Core/functions/FunctionTokenTable.h"
#include "Core/text/NumberText.h"
#include "FakeWorkbook.h"

namespace Vexilo::Testing {

// The parser fixture calls this before each test, so all three steps have to bear being repeated
// in one process.
inline void SetUpFormulaText() {
  BuildFunctionTables();
  InstallFunctionTokenClasses();
  CreateAddinFunctionList();
}

struct TParseOptions {
  bool FileMode = false;
  // Counted from 0: with row 4 and column 2, "=R[-1]C" gives ref:3,2.
  int32_t BaseRow = 0, BaseCol = 0;
  // Stores relative parts as distances from the base cell: from row 4 and column 2, "=A1" gives
  // ref:-4,-2.
  bool Relative = false;
  std::u16string SheetMode;
};

// The formula always stands on sheet 1, so names local to that sheet win over global ones. The
// book may be null. The tokens pass to the caller and outlive the parser.
inline std::unique_ptr<TParsedTokenList> ParseText(IEvaluationWorkbook* book, std::u16string_view text,
                                                  const TParseOptions& options = {}) {
  TFormulaConvertTextToInternal parser(book, 1, text);
  if (options.FileMode) {
    parser.SetExternalNameMode();
    parser.SetAllowBangStart(true);
  }
  // The modes and the base cell must be set before Parse, which works with them.
  parser.SetBaseCell(options.BaseRow, options.BaseCol);
  parser.SetRelativeMode(options.Relative);
  if (!options.SheetMode.empty()) parser.SetSheetMode(options.SheetMode);
  parser.Parse();
  return parser.GetParsedTokens();
}

// The engine error code a parse raises; -1 when it parses.
inline int32_t ParseErrorOf(IEvaluationWorkbook* book, std::u16string_view text, const TParseOptions& options = {}) {
  try {
    // Only engine exceptions become a code; any other exception passes through and fails the test.
    ParseText(book, text, options);
  } catch (const EVexiloCoreException& e) {
    return e.ErrorCode();
  }
  return -1;
}

// Writes the row first, unlike A1 notation: B$2 becomes "$1,1".
inline std::string CornerText(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) {
  return (rowAbsolute ? "$" : "") + std::to_string(row) + "," + (colAbsolute ? "$" : "") + std::to_string(col);
}

// One word per token: numbers, "text", TRUE, #N/A, operators (+ neg % isect union range), () for
// parentheses, _ for a missing argument, sp<kind>x<count>, ref:row,col (0-based, $ absolute),
// area:r,c:r,c, ref3d[e]:..., name:i, namex[e]:i, FUNC/argc, {RxC} arrays, #REF! for invalid refs.
inline std::string TokenWord(const TBaseParsedToken& token) {
  static const char* const Operators[] = {"+", "-", "*", "/", "^", "&", "<", "<=", "=", ">=", ">", "<>",
                                          "isect", "union", "range", "u+", "neg", "%"};
  const int32_t id = token.GetBaseTokenId();
  // The table follows the ids from 0x03 to 0x14 without a gap, so 0x0F picks entry 12, "isect". A
  // word moved or left out would shift all those after it.
  if (id >= 0x03 && id <= 0x14) return Operators[id - 3];
  if (const auto* space = dynamic_cast<const TAttrSpaceToken*>(&token))
    return "sp" + std::to_string(space->Kind) + "x" + std::to_string(space->Count);
  if (const auto* function = dynamic_cast<const TBaseFunctionToken*>(&token))
    return ToUtf8(function->GetFunctionData().Name) + "/" + std::to_string(function->ArgCount);
  // The first row gives the column count; the empty check keeps it from being read when there is
  // none.
  if (const auto* array = dynamic_cast<const TArrayDataToken*>(&token))
    return "{" + std::to_string(array->Data().size()) + "x" + std::to_string(array->Data().empty() ? 0 : array->Data()[0].size()) + "}";
  if (const auto* nameX = dynamic_cast<const TNameXToken*>(&token))
    return "namex[" + std::to_string(nameX->ExternSheet) + "]:" + std::to_string(nameX->NameIndex);
  if (const auto* name = dynamic_cast<const TNameToken*>(&token)) return "name:" + std::to_string(name->NameIndex);
  switch (id) {
    case 0x15: return "()";
    case 0x16: return "_";
    // Quotes inside the text are not doubled again, so "a""b" reads "a"b".
    case 0x17: return "\"" + ToUtf8(static_cast<const TDataToken&>(token).Value().AsString()) + "\"";
    case 0x1C: return ToUtf8(ErrorCodeText(static_cast<const TDataToken&>(token).Value().AsError()));
    case 0x1D: return static_cast<const TDataToken&>(token).Value().AsBoolean() ? "TRUE" : "FALSE";
    // Both number ids print alike, so a word does not show which of the two the parser chose.
    case 0x1E: case 0x1F: return ToUtf8(FloatToStrInvariant(static_cast<const TDataToken&>(token).Value().AsNumber()));
    case 0x2A: case 0x2B: return "#REF!";
    default: break;
  }
  // A negative index means no sheet. Otherwise the number is the workbook's sheet reference index,
  // not the sheet's position.
  const std::string sheet = token.GetExternSheet() >= 0 ? "3d[" + std::to_string(token.GetExternSheet()) + "]" : "";
  if (id == 0x3C || id == 0x3D) return "#REF!" + sheet;
  if (const auto* cell = dynamic_cast<const TRefToken*>(&token))
    return "ref" + sheet + ":" + CornerText(cell->Row, cell->Col, cell->RowAbsolute, cell->ColAbsolute);
  // Corners come out as the token holds them, unsorted: "=B2:A1" gives area:1,1:0,0.
  if (const auto* area = dynamic_cast<const TAreaToken*>(&token))
    return "area" + sheet + ":" + CornerText(area->FirstRow, area->FirstCol, area->FirstRowAbsolute, area->FirstColAbsolute) +
           ":" + CornerText(area->LastRow, area->LastCol, area->LastRowAbsolute, area->LastColAbsolute);
  // An unhandled token shows its full id in decimal, so a mismatch names it.
  return "?" + std::to_string(token.GetTokenId());
}

inline std::string Rpn(const TParsedTokenList& tokens) {
  std::string text;
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    if (i > 0) text += ' ';
    text += TokenWord(tokens.GetToken(i));
  }
  return text;
}

inline std::string RpnOf(IEvaluationWorkbook* book, std::u16string_view text, const TParseOptions& options = {}) {
  // The temporary token list lives until the end of this statement, long enough for Rpn to read
  // it.
  return Rpn(*ParseText(book, text, options));
}

}  // namespace Vexilo::Testing
