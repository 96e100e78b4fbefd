#include "Core/formula/FormulaTextWriter.h"

#include <vector>

#include "Core/cells/CellAddress.h"
#include "Core/collections/UList.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/errors/FormulaTokenTexts.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/AttrTokens.h"
#include "Core/formula/CellPointerToken.h"
#include "Core/formula/DataToken.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/NameToken.h"
#include "Core/formula/ParsedTokenList.h"
#include "Core/formula/Ref3dToken.h"
#include "Core/formula/UserDefinedToken.h"
#include "Core/text/NumberText.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kRefPlaceholder = u" <Ref> ";
constexpr std::u16string_view kNamePlaceholder = u" <Name> ";
constexpr std::u16string_view kTablePlaceholder = u" <Table> ";
constexpr int32_t kDeletedSheetEntry = 0xFFFF;
// An array formula's master cell is printed once; a pointer found inside it again is not followed.
constexpr int32_t kMaxPointerDepth = 1;

// The operator texts of the binary operators 0x03..0x11 (intersection is one blank).
constexpr std::u16string_view BinaryOperatorText[] = {u"+",  u"-", u"*",  u"/", u"^", u"&", u"<", u"<=",
                                                      u"=",  u">=", u">", u"<>", u" ", u",", u":"};

class TFormulaTextWriter {
 public:
  TFormulaTextWriter(int32_t baseRow, int32_t baseCol, const TFormulaTextOptions& options, int32_t depth)
      : baseRow_(baseRow), baseCol_(baseCol), options_(options), depth_(depth) {
    r1c1_ = options.Cells != nullptr && !options.FileMode && options.ReferenceStyle == 1;
  }

  std::u16string Write(const TParsedTokenList& tokens) {
    const int32_t count = tokens.Count();
    for (int32_t i = 0; i < count; ++i) WriteToken(tokens.GetToken(i));
    if (stack_.empty()) return {};
    std::u16string text;
    if (!options_.WithoutEquals && !options_.FileMode) text = FormulaTokenText(3);
    text += stack_.back();
    return text;
  }

 private:
  void Push(std::u16string text) {
    stack_.push_back(std::move(text));
    spaces_.clear();
    preSpaces_.clear();
    postSpaces_.clear();
  }
  std::u16string Pop() {
    if (stack_.empty()) RaiseIndexOutOfBounds();
    std::u16string text = std::move(stack_.back());
    stack_.pop_back();
    return text;
  }
  // S followed by a text.
  void PushSpaced(std::u16string_view text) {
    std::u16string pushed = spaces_;
    pushed += text;
    Push(std::move(pushed));
  }

  void WriteToken(const TBaseParsedToken& token);
  void WriteBinary(int32_t baseId);
  void WriteUnary(std::u16string_view sign);
  void WriteSpace(const TAttrSpaceToken& space);
  void WriteFunction(const TBaseParsedToken& token);
  void WriteReference(const TBaseParsedToken& token, int32_t baseId);
  void WriteArrayFormula(const TCellPointerToken& pointer);
  void WriteDataTable(const TCellPointerToken& pointer);
  std::u16string QuotedString(std::u16string_view text) const;
  std::u16string ArrayText(const TFormulaValueArray2& values) const;
  std::u16string CellText(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) const;
  std::u16string AreaText(const TAreaToken& area) const;

  int32_t baseRow_;
  int32_t baseCol_;
  const TFormulaTextOptions& options_;
  int32_t depth_;
  bool r1c1_ = false;
  std::vector<std::u16string> stack_;
  std::u16string spaces_;      // before the next operand or operator
  std::u16string preSpaces_;   // before an opening parenthesis
  std::u16string postSpaces_;  // before a closing parenthesis
};

void TFormulaTextWriter::WriteToken(const TBaseParsedToken& token) {
  const int32_t baseId = token.GetBaseTokenId();
  if (baseId >= 0x03 && baseId <= 0x11) return WriteBinary(baseId);
  switch (baseId) {
    case 0x01:
      return WriteArrayFormula(static_cast<const TCellPointerToken&>(token));
    case 0x02:
      return WriteDataTable(static_cast<const TCellPointerToken&>(token));
    case 0x12:
      return WriteUnary(u"+");
    case 0x13:
      return WriteUnary(u"-");
    case 0x14: {
      std::u16string text = Pop();
      text += spaces_;
      text += u'%';
      return Push(std::move(text));
    }
    case 0x15: {
      std::u16string text = preSpaces_;
      text += u'(';
      text += Pop();
      text += postSpaces_;
      text += u')';
      return Push(std::move(text));
    }
    case 0x16:
      return Push(spaces_);
    case 0x17:
      return PushSpaced(QuotedString(static_cast<const TDataToken&>(token).Value().AsString()));
    case 0x19:
      if (const auto* space = dynamic_cast<const TAttrSpaceToken*>(&token)) WriteSpace(*space);
      return;
    case 0x1A: case 0x1B: case 0x26: case 0x27: case 0x28: case 0x29: case 0x2E: case 0x2F:
      return;
    case 0x1C:
      return PushSpaced(ErrorCodeText(static_cast<const TDataToken&>(token).Value().AsError()));
    case 0x1D:
      return PushSpaced(FormulaTokenText(static_cast<const TDataToken&>(token).Value().AsBoolean() ? 1 : 2));
    case 0x1E:
    case 0x1F:
      return PushSpaced(FloatToStrInvariant(static_cast<const TDataToken&>(token).Value().AsNumber()));
    case 0x20:
      return PushSpaced(ArrayText(static_cast<const TArrayDataToken&>(token).Data()));
    case 0x21:
    case 0x22:
      return WriteFunction(token);
    case 0x23: {
      if (options_.Globals == nullptr) return PushSpaced(kNamePlaceholder);
      const auto& name = static_cast<const TNameToken&>(token);
      return PushSpaced(options_.Globals->NameText(-1, name.NameIndex - 1, options_.FileMode));
    }
    case 0x39: {
      if (options_.Globals == nullptr) return PushSpaced(kNamePlaceholder);
      const auto& name = static_cast<const TNameXToken&>(token);
      std::u16string text = options_.Globals->NamePrefix(name.ExternSheet, name.NameIndex - 1, options_.FileMode);
      text += options_.Globals->NameText(name.ExternSheet, name.NameIndex - 1, options_.FileMode);
      return PushSpaced(text);
    }
    case 0x24: case 0x25: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x3A: case 0x3B: case 0x3C: case 0x3D:
      return WriteReference(token, baseId);
    default:
      RaiseXlsError(XlsErr::FormulaTokenNotSupported, {token.GetTokenId()});
  }
}

void TFormulaTextWriter::WriteBinary(int32_t baseId) {
  std::u16string right = Pop();
  std::u16string text = Pop();
  text += spaces_;
  text += BinaryOperatorText[baseId - 0x03];
  text += right;
  Push(std::move(text));
}

void TFormulaTextWriter::WriteUnary(std::u16string_view sign) {
  std::u16string operand = Pop();
  std::u16string text = spaces_;
  text += sign;
  text += operand;
  Push(std::move(text));
}

void TFormulaTextWriter::WriteSpace(const TAttrSpaceToken& space) {
  std::u16string* target = space.Kind <= 1 ? &spaces_ : space.Kind <= 3 ? &preSpaces_ : space.Kind <= 5 ? &postSpaces_ : nullptr;
  if (target == nullptr) return;  // the space kinds at the start of a formula are not written
  target->append(size_t(space.Count), space.Kind % 2 == 0 ? u' ' : u'\n');
}

void TFormulaTextWriter::WriteFunction(const TBaseParsedToken& token) {
  const auto& function = static_cast<const TBaseFunctionToken&>(token);
  const TCellFunctionData& data = function.GetFunctionData();
  const bool userDefined = dynamic_cast<const TUserDefinedToken*>(&token) != nullptr;
  int32_t argCount = function.ArgCount;
  if (userDefined) --argCount;
  std::u16string name;
  if (!userDefined) name = options_.FileMode && data.IsFutureInXlsx ? data.FuturePrefixName() : data.Name;
  if (argCount < 0 || size_t(argCount) > stack_.size()) RaiseIndexOutOfBounds();
  std::u16string arguments;
  const size_t first = stack_.size() - size_t(argCount);
  for (size_t i = first; i < stack_.size(); ++i) {
    if (i > first) arguments += FormulaTokenText(6);
    arguments += stack_[i];
  }
  stack_.resize(stack_.size() - size_t(argCount));
  if (userDefined) {
    name = Pop();
    std::u16string shown;
    if (options_.Globals != nullptr && options_.Globals->UserFunctionName(name, shown)) name = shown;
  }
  std::u16string text = spaces_;
  text += name;
  text += u'(';
  text += preSpaces_;
  text += arguments;
  text += postSpaces_;
  text += u')';
  Push(std::move(text));
}

std::u16string TFormulaTextWriter::QuotedString(std::u16string_view text) const {
  std::u16string quoted(1, u'"');
  for (char16_t c : text) {
    quoted += c;
    if (c == u'"') quoted += c;
  }
  quoted += u'"';
  if (options_.MaxStringLength > 0 && int32_t(text.size()) > options_.MaxStringLength)
    RaiseCoreError(VxlErr::FormulaStringTooLong, {quoted, u""});
  return quoted;
}

std::u16string TFormulaTextWriter::ArrayText(const TFormulaValueArray2& values) const {
  std::u16string text(1, u'{');
  for (size_t r = 0; r < values.size(); ++r) {
    if (r > 0) text += u';';
    for (size_t c = 0; c < values[r].size(); ++c) {
      if (c > 0) text += u',';
      const TSingleFormulaValue& item = values[r][c];
      if (item.IsNumber()) text += FloatToStrInvariant(item.AsNumber());
      else if (item.IsString()) text += QuotedString(item.AsString());
      else if (item.IsBoolean()) text += FormulaTokenText(item.AsBoolean() ? 1 : 2);
      else if (item.IsError()) text += ErrorCodeText(item.AsError());
      else RaiseXlsError(XlsErr::FormulaTokenNotSupported, {item.AsString()});
    }
  }
  text += u'}';
  return text;
}

std::u16string TFormulaTextWriter::CellText(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) const {
  if (row < 1 || col < 1 || row > kSheetRowCount || col > kSheetColCount) return ErrorCodeText(kErrorRef);
  if (r1c1_) return R1C1Text(row, col, baseRow_, baseCol_, rowAbsolute, colAbsolute);
  std::u16string text;
  if (colAbsolute) text += u'$';
  text += ColumnLetters(col);
  if (rowAbsolute) text += u'$';
  text += IntToString(row);
  return text;
}

std::u16string TFormulaTextWriter::AreaText(const TAreaToken& area) const {
  const int32_t firstRow = area.FirstRowForCell(baseRow_) + 1, lastRow = area.LastRowForCell(baseRow_) + 1;
  const int32_t firstCol = area.FirstColForCell(baseCol_) + 1, lastCol = area.LastColForCell(baseCol_) + 1;
  std::u16string text;
  // Whole rows (every column) and whole columns (every row) print without the other coordinate.
  auto line = [&](int32_t first, int32_t last, bool firstAbsolute, bool lastAbsolute, bool rows) {
    const char16_t letter = rows ? u'R' : u'C';
    const int32_t base = rows ? baseRow_ : baseCol_;
    auto part = [&](int32_t value, bool absolute) {
      if (r1c1_) {
        text += letter;
        text += R1C1Part(value, base, absolute);
        return;
      }
      if (absolute) text += u'$';
      text += rows ? IntToString(value) : ColumnLetters(value);
    };
    part(first, firstAbsolute);
    if (r1c1_ && first == last && firstAbsolute == lastAbsolute) return;
    text += u':';
    part(last, lastAbsolute);
  };
  if (firstCol == 1 && lastCol == kSheetColCount) {
    line(firstRow, lastRow, area.FirstRowAbsolute, area.LastRowAbsolute, true);
  } else if (firstRow == 1 && lastRow == kSheetRowCount) {
    line(firstCol, lastCol, area.FirstColAbsolute, area.LastColAbsolute, false);
  } else {
    text = CellText(firstRow, firstCol, area.FirstRowAbsolute, area.FirstColAbsolute);
    text += u':';
    text += CellText(lastRow, lastCol, area.LastRowAbsolute, area.LastColAbsolute);
  }
  return text;
}

void TFormulaTextWriter::WriteReference(const TBaseParsedToken& token, int32_t baseId) {
  const bool is3d = baseId >= 0x3A;
  const bool invalid = baseId == 0x2A || baseId == 0x2B || baseId == 0x3C || baseId == 0x3D;
  const bool isCell = baseId == 0x24 || baseId == 0x2A || baseId == 0x2C || baseId == 0x3A || baseId == 0x3C;
  std::u16string text;
  if (is3d) {
    if (options_.Globals == nullptr) return PushSpaced(kRefPlaceholder);
    const int32_t externSheet = token.GetExternSheet();
    if (externSheet == kDeletedSheetEntry) {
      text = ErrorCodeText(kErrorRef);
      if (isCell) return PushSpaced(text);
    } else if (options_.FileMode && externSheet >= options_.Globals->ExternSheetCount()) {
      return PushSpaced(ErrorCodeText(kErrorNA));
    } else if (options_.FileMode && baseId == 0x3C && !options_.Globals->ExternSheetHasSheet(externSheet)) {
      return PushSpaced(ErrorCodeText(kErrorRef));
    } else {
      text = options_.Globals->SheetRefText(externSheet, options_.MacroSheet, options_.FileMode);
    }
  }
  if (invalid) {
    text += ErrorCodeText(kErrorRef);
  } else if (isCell) {
    const auto& cell = static_cast<const TRefToken&>(token);
    text += CellText(cell.RowForCell(baseRow_) + 1, cell.ColForCell(baseCol_) + 1, cell.RowAbsolute, cell.ColAbsolute);
  } else {
    text += AreaText(static_cast<const TAreaToken&>(token));
  }
  PushSpaced(text);
}

void TFormulaTextWriter::WriteArrayFormula(const TCellPointerToken& pointer) {
  const TParsedTokenList* master =
      options_.Cells != nullptr && depth_ < kMaxPointerDepth ? options_.Cells->ArrayFormulaAt(pointer.Row, pointer.Col)
                                                             : nullptr;
  if (master == nullptr) return PushSpaced(kRefPlaceholder);
  TFormulaTextOptions inner = options_;
  inner.WithoutEquals = false;
  std::u16string formula = TFormulaTextWriter(baseRow_, baseCol_, inner, depth_ + 1).Write(*master);
  if (options_.FileMode) return Push(std::move(formula));
  std::u16string text(1, u'{');
  text += formula;
  text += u'}';
  Push(std::move(text));
}

void TFormulaTextWriter::WriteDataTable(const TCellPointerToken& pointer) {
  TDataTableInputs table;
  if (options_.Cells == nullptr || !options_.Cells->DataTableAt(pointer.Row, pointer.Col, table))
    return PushSpaced(kTablePlaceholder);
  // Input cells: absolute in R1C1 output, relative in A1 output.
  auto input = [&](int32_t row, int32_t col) { return CellText(row + 1, col + 1, r1c1_, r1c1_); };
  std::u16string text = u"{=TABLE(";
  if ((table.Flags & 0x0C) != 0) {
    text += input(table.Row1, table.Col1);
    text += u',';
  } else {
    text += u',';
    text += input(table.Row1, table.Col1);
  }
  if ((table.Flags & 0x08) != 0) text += input(table.Row2, table.Col2);
  text += u")}";
  Push(std::move(text));
}

}  // namespace

std::u16string TokensToFormulaText(const TParsedTokenList& tokens, int32_t baseRow, int32_t baseCol,
                                   const TFormulaTextOptions& options) {
  return TFormulaTextWriter(baseRow, baseCol, options, 0).Write(tokens);
}

std::u16string GetFormulaTextEx(const TParsedTokenList& tokens, int32_t baseRow, int32_t baseCol,
                                int32_t referenceStyle, bool fileMode, int32_t maxStringLength,
                                const IFormulaTextGlobals* globals, const IFormulaTextCells* cells) {
  TFormulaTextOptions options;
  options.Cells = cells;
  options.Globals = globals;
  options.MaxStringLength = maxStringLength;
  options.FileMode = fileMode;
  options.ReferenceStyle = referenceStyle;
  return TokensToFormulaText(tokens, baseRow, baseCol, options);
}

std::u16string GetFormulaTextOfCell(const TParsedTokenList& tokens, int32_t baseRow, int32_t baseCol,
                                    int32_t referenceStyle, const IFormulaTextCells* cells,
                                    const IFormulaTextGlobals* globals) {
  return GetFormulaTextEx(tokens, baseRow, baseCol, referenceStyle, false, 0, globals, cells);
}

}  // namespace Vexilo
