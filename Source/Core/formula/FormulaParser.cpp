/*
 * Parses formula text by recursive descent and hands its pieces to the Add methods in postfix
 * order: =1+2*3 gives 1, 2, 3, *, +. ParseFormula starts a chain that runs from expression through
 * binary, unary, union and intersection down to one operand; parentheses and arguments re-enter at
 * the top. The methods share position_ and a stack of white-space records, pushed as white space
 * is skipped and popped when the token it belongs to is added, so the two must balance. An
 * operand's class has to be fixed while it is still the last token.
 */
#include "Core/formula/FormulaParser.h"

#include <charconv>
#include <string>
#include <vector>

#include "Core/cells/CellAddress.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/CellFunctionData.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/NumberText.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/FormulaParsingWorkbook.h"

namespace Vexilo {

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// Letters (any script), "_" and "\" may stand in names.
bool IsNameChar(char16_t c) {
  if (c < 0x80) return IsAsciiLetter(c) || c == u'_' || c == u'\\';
  return IsLetterChar(c);
}
bool IsDigit(char16_t c) { return c < 0x80 ? IsAsciiDigit(c) : IsDigitChar(c); }
// A sheet name written without quotes may also hold characters beyond ASCII that a name may not
// (U+30FB KATAKANA MIDDLE DOT, ...), but no kind of space.
bool IsUnquotedSheetChar(char16_t c) {
  if (c < 0x80) return IsAsciiLetter(c) || IsAsciiDigit(c) || c == u'_' || c == u'\\' || c == u'.';
  return c != 0x00A0 && c != 0x1680 && !(c >= 0x2000 && c <= 0x200B) && c != 0x2028 && c != 0x2029 && c != 0x202F &&
         c != 0x205F && c != 0x3000 && c != 0xFEFF;
}
bool IsLineBreak(char16_t c) { return c == kCR || c == kLF; }
bool IsWhiteSpace(char16_t c) { return c == u' ' || IsLineBreak(c); }
// What may follow a space for the space to be an intersection.
bool CanStartOperand(char16_t c) { return IsNameChar(c) || IsDigit(c) || c == u'#' || c == u'\'' || c == u'('; }

// Offers the next character of an identifier to the scan of a number: whether what was read so far
// still reads as one. Digits only once it does not; else a leading "." or digit, then digits, one
// ".", one exponent letter, and a sign right after the exponent letter.
bool OfferToNumber(TParseNumState& state, char16_t c) {
  // WasNumber keeps the verdict from before this character. The scan in ParseIdentifier also
  // offers the character that ends the identifier, so for "12+" the refused "+" clears IsNumber
  // while WasNumber still says that "12" was a number.
  state.WasNumber = state.IsNumber;
  // Digits must go on being accepted here, because IsNameChar does not know them: this is what
  // lets the "1" of "A1" through.
  if (!state.IsNumber) return IsAsciiDigit(c);
  auto refuse = [&] {
    state.IsNumber = 0;
    return false;
  };
  if (state.AtStart) {
    if (c == u'.') ++state.DotCount;
    else if (!IsAsciiDigit(c)) return refuse();
    state.AtStart = 0;
    state.SignAllowed = 0;
    return true;
  }
  if (c == u'+' || c == u'-') {
    // A sign belongs to the number only right after the exponent letter: "1E+5" is read as one
    // number, while in "1+5" the sign is refused and is left to be the operator.
    if (!state.SignAllowed) return refuse();
  } else if (c == u'.') {
    if (state.DotCount > 0 || state.ExponentCount > 0) return refuse();
    ++state.DotCount;
  } else if (c == u'E' || c == u'e') {
    if (state.ExponentCount > 0) return refuse();
    ++state.ExponentCount;
    state.SignAllowed = 1;
    return true;
  } else if (!IsAsciiDigit(c)) {
    return refuse();
  }
  state.SignAllowed = 0;
  return true;
}

// The number an identifier spells, when it spells one (invariant: "." decimals, an exponent).
bool IdentifierToNumber(std::u16string_view text, double& value) {
  char ascii[64];
  if (text.size() < sizeof(ascii)) {
    for (size_t i = 0; i < text.size(); ++i) ascii[i] = char(text[i]);  // the scanner let only ASCII through
    const auto [end, error] = std::from_chars(ascii, ascii + text.size(), value);
    // The whole text has to be used up. For "1E" from_chars stops after the "1", so the shortcut
    // is not taken and TryParseNumber decides, as it does for texts of 64 characters or more.
    if (error == std::errc() && end == ascii + text.size()) return true;
  }
  return TryParseNumber(text, 0, value);
}

constexpr int32_t kLevelCount = 5;  // comparison, concatenation, additive, multiplicative, power

}  // namespace

// The result has the same length as the text, so a position in one is valid in the other.
// Characters beyond ASCII are left as they are.
void AsciiUpperInto(std::u16string_view text, std::u16string& buffer) {
  buffer.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) buffer[i] = AsciiUpper(text[i]);
}

TBaseFormulaParser::TBaseFormulaParser(IFormulaParsingWorkbook* workbook, std::u16string_view formulaText,
                                       int32_t resultClass, bool fileMode, int32_t localSheet)
    : FileMode(fileMode),
      Workbook(workbook),
      LocalSheet(localSheet),
      ResultClass(resultClass),
      text_(formulaText),
      length_(int32_t(formulaText.size())),
      names_(workbook != nullptr ? workbook->GetNameRecordList() : nullptr) {
  // Without a workbook the text is read in A1 style, and names_ stays null, so FindName finds
  // nothing.
  IsR1C1 = workbook != nullptr && workbook->GetFormulaReferenceStyle() == 1;
}

std::u16string_view TBaseFormulaParser::RemainingText() const {
  // position_ is not held to the text's length by AdvanceTo, so it is cut back here; substr would
  // throw on a start beyond the end.
  return std::u16string_view(text_).substr(size_t(std::min(position_, length_)));
}

// ---- characters and white space -------------------------------------------------------------------

int32_t TBaseFormulaParser::NonSpacePosition() const {
  // Looks ahead without moving position_ or pushing a record, so a caller can decide whether the
  // next character concerns it before it commits with SkipWhiteSpace.
  int32_t p = position_;
  while (p < length_ && IsWhiteSpace(text_[size_t(p)])) ++p;
  return p;
}

void TBaseFormulaParser::AdvanceTo(int32_t p) {
  // The length limit is enforced as the parser moves forward, not at the start: the error comes
  // once the position reaches kMaxFormulaLength.
  if (p >= kMaxFormulaLength) RaiseCoreError(VxlErr::FormulaTooLong, {text_});
  position_ = p;
}

// Pushes one record, even where there is no white space at all, because the token that follows
// pops one. Only the spaces after the last line break are counted: a space, CR LF and two spaces
// before "(" give 1 line break of kind 3 and 2 spaces of kind 2.
void TBaseFormulaParser::SkipWhiteSpace() {
  TWhiteSpace space;
  int32_t lineBreaks = 0;
  int32_t p = position_;
  while (true) {
    int32_t spaces = 0;
    while (p < length_ && IsLineBreak(text_[size_t(p)])) {
      // CR LF is one line break.
      if (!(text_[size_t(p)] == kLF && p > 0 && text_[size_t(p - 1)] == kCR)) lineBreaks = std::min(lineBreaks + 1, 255);
      AdvanceTo(++p);
    }
    while (p < length_ && text_[size_t(p)] == u' ') {
      spaces = std::min(spaces + 1, 255);
      AdvanceTo(++p);
    }
    space.SpaceCount = uint8_t(spaces);
    if (!(p < length_ && IsLineBreak(text_[size_t(p)]))) break;
  }
  space.LineBreakCount = uint8_t(lineBreaks);
  // At the end of the text no record is pushed, as no token can follow to take it. Callers
  // therefore test for the end before they rely on one.
  if (p >= length_) return;
  const char16_t next = text_[size_t(p)];
  // The kind tells what the white space stands before: 2 an opening parenthesis, 4 a closing one,
  // 0 anything else. The line-break kind is one higher, giving 3, 5 and 1.
  space.SpaceKind = next == u'(' ? 2 : next == u')' ? 4 : 0;
  space.LineBreakKind = space.SpaceKind + 1;
  whiteSpace_.Push(space);
}

// Undoes one SkipWhiteSpace: its record is removed together with the move, or a later token would
// take white space that is going to be read again. p must be the position from before that call.
void TBaseFormulaParser::RestorePosition(int32_t p) {
  whiteSpace_.Pop();
  position_ = p;
}

// Takes the top record, which belongs to the token about to be added. Line breaks go out before
// spaces, the order in which SkipWhiteSpace keeps them.
void TBaseFormulaParser::EmitPendingSpace() {
  const TWhiteSpace space = whiteSpace_.Pop();
  if (space.LineBreakCount != 0) AddSpace(space.LineBreakCount, space.LineBreakKind);
  if (space.SpaceCount != 0) AddSpace(space.SpaceCount, space.SpaceKind);
}

// Only the white space that stands before a parenthesis is kept; before a comma it is dropped.
void TBaseFormulaParser::EmitParenSpace() {
  // The record is popped even when nothing of it is kept, so the stack stays balanced.
  const TWhiteSpace space = whiteSpace_.Pop();
  if (space.LineBreakCount != 0 && space.LineBreakKind != 1) AddSpace(space.LineBreakCount, space.LineBreakKind);
  if (space.SpaceCount != 0 && space.SpaceKind != 0) AddSpace(space.SpaceCount, space.SpaceKind);
}

// ---- errors -------------------------------------------------------------------------------------

void TBaseFormulaParser::RaiseUnexpectedChar(int32_t p) const {
  RaiseCoreError(VxlErr::FormulaUnexpectedCharacter, {std::u16string(1, CharAt(p)), p, text_});
}

void TBaseFormulaParser::RaiseUnexpectedIdentifier(std::u16string_view identifier) const {
  RaiseCoreError(VxlErr::FormulaUnexpectedIdentifier, {identifier, text_});
}

void TBaseFormulaParser::RaiseUnexpectedEnd() const { RaiseCoreError(VxlErr::FormulaUnexpectedEnd, {text_}); }

// ---- the formula and its operators --------------------------------------------------------------

void TBaseFormulaParser::ParseFormula() {
  position_ = 0;
  if (Peek() == u'{') {
    IsArrayFormula = true;
    Advance();
  }
  if (Peek() != u'=') RaiseCoreError(VxlErr::FormulaMustStartWithEquals, {text_});
  Advance();
  TParseState state;
  // The outer braces put the whole formula in array mode; the state carries this down into its
  // operands and arguments.
  state.ForceArray = IsArrayFormula;
  ParseExpression(state);
  // The root token is the last one added at this point, so this sets the class of the formula's
  // result.
  FixLastTokenClass(ResultClass, TParseState(), false);
  if (IsArrayFormula) {
    if (Peek() != u'}') RaiseUnexpectedEnd();
    Advance();
  }
  // The expression stops at the first character it cannot use, so leftovers show up here: in "=1)"
  // the ")" at position 2 is reported.
  if (!AtEnd()) RaiseUnexpectedChar(position_);
  // By now the tokens must have taken the records pushed for them. One left over means that some
  // path skipped white space without adding its token.
  if (whiteSpace_.Count() != 0) RaiseCoreError(VxlErr::InternalError);
}

// Every parenthesis and function argument enters here: nesting deeper than evaluation allows is
// refused, so that no text can exhaust the machine stack.
void TBaseFormulaParser::ParseExpression(TParseState state) {
  if (++depth_ > kMaxEvaluationDepth) RaiseUnexpectedChar(position_);
  ParseBinary(0, state);
  --depth_;
}

// The binary operators from the loosest level (0 comparison) to the tightest (4 power), each level
// left-associative: a right operand takes only operators of tighter levels.
void TBaseFormulaParser::ParseBinary(int32_t minLevel, const TParseState& state) {
  // Level 5 is reached only for the right operand of "^", which is then a unary operand alone. So
  // 2^3^2 is read as (2^3)^2, which is 64.
  if (minLevel >= kLevelCount) return ParseUnary(state);
  ParseUnary(state);
  while (true) {
    const int32_t p = NonSpacePosition();
    const char16_t c = CharAt(p);
    const char16_t next = CharAt(p + 1);
    int32_t level = -1, ptg = 0, length = 1;
    switch (c) {
      case u'=': level = 0, ptg = 11; break;
      case u'<':
        level = 0;
        // The longer operators have to be tested first, or "<=" and "<>" would be read as "<" with
        // a stray character after it.
        ptg = next == u'=' ? 10 : next == u'>' ? 14 : 9;
        length = ptg == 9 ? 1 : 2;
        break;
      case u'>':
        level = 0;
        ptg = next == u'=' ? 12 : 13;
        length = ptg == 12 ? 2 : 1;
        break;
      case u'&': level = 1, ptg = 8; break;
      case u'+': level = 2, ptg = 3; break;
      case u'-': level = 2, ptg = 4; break;
      case u'*': level = 3, ptg = 5; break;
      case u'/': level = 3, ptg = 6; break;
      case u'^': level = 4, ptg = 7; break;
      default: break;
    }
    // level is still -1 when no operator stands here, which is below every minLevel. Nothing has
    // been consumed yet, so the caller sees the same character: in 1*2+3 the right side of "*"
    // asks for level 4, returns at "+" of level 2, and the outer loop takes it.
    if (level < minLevel) return;
    // The left operand gets its value class now, because once the right operand is parsed it is no
    // longer the last token.
    FixLastTokenClass(0, state, false);
    // The operator's white space is pushed before the right operand is parsed and popped after it,
    // when the operator is added. The operand's own records lie above it and are gone by then,
    // which is why a stack is needed.
    SkipWhiteSpace();
    AdvanceTo(position_ + length);
    ParseBinary(level + 1, state);
    FixLastTokenClass(0, state, false);
    AddOperator(ptg);
  }
}

// Leading signs (each with its white space), the operand, then postfix percent signs: -2^2 is (-2)^2
// and -5% is (-5)%.
void TBaseFormulaParser::ParseUnary(const TParseState& state) {
  std::u16string signs;
  for (char16_t c = PeekNonSpace(); c == u'+' || c == u'-'; c = PeekNonSpace()) {
    SkipWhiteSpace();
    signs += c;
    Advance();
    // A sign needs an operand after it, so the permission for an empty argument ends here:
    // "SUM(-)" is an error.
    emptyOperandAllowed_ = false;
  }
  ParseUnion(state);
  if (!signs.empty()) {
    FixLastTokenClass(0, state, false);
    // The sign nearest the operand applies first, so the signs are added from last to first: "-+5"
    // gives 5, then 18, then 19. This is also the order in which their white-space records come
    // off the stack.
    for (size_t i = signs.size(); i-- > 0;) AddOperator(signs[i] == u'-' ? 19 : 18);
  }
  while (PeekNonSpace() == u'%') {
    FixLastTokenClass(0, state, false);
    SkipWhiteSpace();
    Advance();
    AddOperator(20);
  }
}

void TBaseFormulaParser::ParseUnion(const TParseState& state) {
  ParseIntersection(state);
  while (true) {
    const char16_t c = PeekNonSpace();
    // Inside a function call the comma separates arguments; elsewhere it is the union.
    // ParseParentheses clears InArguments, so SUM((A1,B1)) passes one argument. A colon gets here
    // only when ParseReference did not take it as part of an area, as in A1:INDEX(B1:B3,2).
    if (c != u':' && (c != u',' || state.InArguments)) return;
    FixLastTokenClass(1, state, false);
    SkipWhiteSpace();
    Advance();
    ParseIntersection(state);
    FixLastTokenClass(1, state, false);
    AddRefOperator(c == u',' ? 16 : 17);
  }
}

// A single space between two references is the intersection; a space before "$" is not.
void TBaseFormulaParser::ParseIntersection(const TParseState& state) {
  ParsePrimary(state);
  // A space alone is no proof of an operator: the token before it must be a reference and an
  // operand must follow, otherwise it is plain white space for whatever comes next.
  while (Peek() == u' ' && LastTokenIsReference() && CanStartOperand(PeekNonSpace())) {
    FixLastTokenClass(1, state, false);
    // One space is the operator itself. Any others are recorded for the operator token, as
    // ParsePrimary pushes a separate record for the operand. "A1  B2" thus leaves one space to go
    // with token 15.
    Advance();
    SkipWhiteSpace();
    ParsePrimary(state);
    FixLastTokenClass(1, state, false);
    AddRefOperator(15);
  }
}

void TBaseFormulaParser::ParsePrimary(const TParseState& state) {
  // The permission holds for one operand only, so it is taken and cleared before anything nested
  // is parsed.
  const bool emptyAllowed = emptyOperandAllowed_;
  emptyOperandAllowed_ = false;
  // The branches below are chosen by looking ahead, with position_ still before the white space;
  // the method called skips it and pushes the record for its own token.
  const int32_t p = NonSpacePosition();
  if (p >= length_) RaiseUnexpectedEnd();
  const char16_t c = text_[size_t(p)];
  if (c == u'(') return ParseParentheses(state);
  if (c == u'"') return ParseString();
  if (c == u'{') return ParseArray();
  if (c == u'#') return ParseErrorLiteral();
  if (IsNameChar(c) || IsDigit(c) || c == u'.' || (c == u'!' && FileMode && AllowBangStart))
    return ParseIdentifier(state);
  if (c == u'$') return ParseDollarReference();
  if (c == u'\'') return ParseQuotedSheet(state);
  if (c == u'[') return ParseBookPrefix(state);
  if (IsBuiltInNameCode(c)) {
    const int32_t start = position_;
    SkipWhiteSpace();
    const int32_t index = FindName(std::u16string_view(&text_[size_t(p)], 1), LocalSheet, true);
    if (index >= 0) {
      AddName(index);
      return Advance();
    }
    // No such name: position and stack go back to where they were, so the character can be handled
    // as an unknown one.
    RestorePosition(start);
  }
  HandleUnknownChar(c);
  // Only a function argument may be empty (a comma or the closing parenthesis follows at once);
  // anywhere else an operand is missing here.
  if (!emptyAllowed || (c != u',' && c != u')')) RaiseUnexpectedChar(p);
}

void TBaseFormulaParser::ParseParentheses(const TParseState& state) {
  SkipWhiteSpace();
  Advance();
  TParseState inner = state;
  // Within these parentheses a comma is the union again, even when they stand inside a function
  // call.
  inner.InArguments = 0;
  ParseExpression(inner);
  if (PeekNonSpace() != u')') RaiseCoreError(VxlErr::FormulaMissingParenthesis, {text_});
  SkipWhiteSpace();
  Advance();
  // Two records are waiting, the one before ")" on top of the one before "(". The closing one goes
  // out here, and the opening one is left for the parenthesis token.
  EmitPendingSpace();
  AddParen();
}

void TBaseFormulaParser::ParseString() {
  SkipWhiteSpace();
  Advance();
  const int32_t start = position_;
  std::u16string doubled;  // used only when the text holds doubled quotes
  bool hasDoubled = false;
  while (true) {
    if (AtEnd()) RaiseCoreError(VxlErr::FormulaUnterminatedString, {text_});
    if (Peek() == u'"') {
      if (CharAt(position_ + 1) != u'"') break;
      // The first doubled quote copies what was read so far; from then on characters are appended
      // one by one. A text without doubled quotes is passed on as a view of the formula with no
      // copy.
      if (!hasDoubled) doubled.assign(text_, size_t(start), size_t(position_ - start));
      hasDoubled = true;
      doubled += u'"';
      AdvanceTo(position_ + 2);
      continue;
    }
    if (hasDoubled) doubled += Peek();
    Advance();
  }
  const int32_t end = position_;
  Advance();
  if (hasDoubled) return AddString(doubled);
  AddString(std::u16string_view(text_).substr(size_t(start), size_t(end - start)));
}

// "#" and then characters one by one until the text read is an error text, or the beginning of none.
void TBaseFormulaParser::ParseErrorLiteral() {
  static constexpr int32_t Codes[] = {kErrorNull, kErrorDiv0, kErrorValue, kErrorRef, kErrorName, kErrorNum, kErrorNA};
  SkipWhiteSpace();
  std::u16string read;
  while (true) {
    if (AtEnd()) RaiseUnexpectedIdentifier(read);
    // Upper-casing lets "#n/a" match. After "#N" several error texts are still possible, so
    // reading goes on until one matches in full or none begins that way.
    read += AsciiUpper(Peek());
    Advance();
    bool isPrefix = false;
    for (int32_t code : Codes) {
      const std::u16string text = ErrorCodeText(code);
      // "#REF!" becomes a reference token, not an error value, so that it can stand where a
      // reference is wanted.
      if (read == text) return code == kErrorRef ? AddRefErr() : AddError(code);
      if (text.compare(0, read.size(), read) == 0) isPrefix = true;
    }
    if (!isPrefix) RaiseUnexpectedIdentifier(read);
  }
}

// {1,2;3,4}: items up to ",", ";" or "}" taken as written; every row as long as the first. Those
// characters inside a text in quotes belong to the text ({"a,b";"c}"}), a doubled quote included.
void TBaseFormulaParser::ParseArray() {
  SkipWhiteSpace();
  Advance();
  std::vector<TSingleFormulaValue> items;
  int32_t columns = -1;  // of the rows finished so far
  int32_t inRow = 0;
  int32_t rows = 0;
  int32_t itemStart = position_;
  bool inText = false;
  auto takeItem = [&] {
    items.push_back(ParseArrayItem(std::u16string_view(text_).substr(size_t(itemStart), size_t(position_ - itemStart))));
    ++inRow;
  };
  auto endRow = [&] {
    if (columns >= 0 && inRow != columns) RaiseCoreError(VxlErr::FormulaArrayColumnsDiffer, {text_});
    columns = inRow;
    inRow = 0;
    ++rows;
  };
  while (true) {
    if (AtEnd()) {
      // The unfinished item and row are checked first, so a bad item or an uneven row is reported
      // ahead of the missing brace.
      takeItem();
      endRow();
      RaiseCoreError(VxlErr::FormulaMissingParenthesis, {text_});
    }
    const char16_t c = Peek();
    // A doubled quote flips the flag twice, so the text simply goes on.
    if (c == u'"') inText = !inText;
    if (!inText && (c == u',' || c == u';' || c == u'}')) {
      takeItem();
      // The closing brace ends a row just as ";" does. "{}" therefore holds one row with one empty
      // item.
      if (c != u',') endRow();
      Advance();
      itemStart = position_;
      if (c == u'}') break;
      continue;
    }
    Advance();
  }
  if (int64_t(rows) * columns != int64_t(items.size())) RaiseCoreError(VxlErr::FormulaArrayColumnsDiffer, {text_});
  // The items lie row after row: for {1,2;3,4} row 1, column 0 is item 1 * 2 + 0, the value 3.
  TFormulaArrayPtr values = CreateFormulaArray(rows, columns);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t col = 0; col < columns; ++col) (*values)[size_t(r)][size_t(col)] = std::move(items[size_t(r * columns + col)]);
  AddArray(std::move(values));
}

TSingleFormulaValue TBaseFormulaParser::ParseArrayItem(std::u16string_view item) const {
  // Nothing between two separators is an element of its own, so {1,,3} still has three columns.
  if (item.empty()) return TSingleFormulaValue();
  if (item[0] == u'"') {
    if (item.size() < 2 || item.back() != u'"') RaiseCoreError(VxlErr::FormulaUnterminatedString, {item});
    std::u16string text;
    const std::u16string_view inner = item.substr(1, item.size() - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] == u'"') {
        // Inside the text a quote must come as a pair, which yields one quote; a single one, as in
        // "a"b", is refused.
        if (i + 1 >= inner.size() || inner[i + 1] != u'"') RaiseCoreError(VxlErr::FormulaUnterminatedString, {item});
        ++i;
      }
      text += inner[i];
    }
    return TSingleFormulaValue::CreateString(std::move(text));
  }
  if (StrEquals(item, u"TRUE", 1)) return TSingleFormulaValue::CreateBoolean(true);
  if (StrEquals(item, u"FALSE", 1)) return TSingleFormulaValue::CreateBoolean(false);
  if (item[0] == u'#') return TSingleFormulaValue::CreateError(ErrorCodeFromText(item, true));
  // A text that is no number is refused as an identifier would be, not as a platform conversion error.
  double value = 0;
  if (!TryStrToFloatMode(item, 0, value)) RaiseUnexpectedIdentifier(item);
  return TSingleFormulaValue::CreateNumber(value);
}

// ---- identifiers ----------------------------------------------------------------------------------

void TBaseFormulaParser::ParseIdentifier(const TParseState& state) {
  // Scans one run of characters that may turn out to be a number, cell, area, function, sheet or
  // name, and then tries these in a fixed order. position_ stays at the start until one reading is
  // accepted.
  SkipWhiteSpace();
  const int32_t start = position_;
  TParseNumState number;
  int32_t colon = -1;
  int32_t end = start;
  for (; end < length_; ++end) {
    const char16_t c = text_[size_t(end)];
    // This test comes first because the number state must see each character, including those that
    // names also allow.
    if (OfferToNumber(number, c)) continue;
    if (IsNameChar(c) || c == u'$' || c == u'.' || c == u'?' || c == 0x061F) continue;
    // One colon is let in, so that "A1:B2" or "1:3" is seen whole. A second one ends the run: of
    // "A1:B2:C3" the area A1:B2 is taken and ParseUnion applies the next colon.
    if (c == u':' && colon < 0) {
      colon = end;
      continue;
    }
    break;
  }
  const std::u16string_view raw = std::u16string_view(text_).substr(size_t(start), size_t(end - start));
  AsciiUpperInto(raw, upper_);
  const char16_t next = CharAt(end);

  if (colon < 0 && next == u'(') {
    AdvanceTo(end);
    const std::u16string name = upper_;  // ParseFunction reads further identifiers into upper_
    return ParseFunction(nullptr, name, state);
  }
  if (next == u'!') {
    std::u16string sheet = upper_;
    AdvanceTo(end + 1);
    return ParseAfterSheet(std::move(sheet), state);
  }
  if (colon < 0 && next >= 0x80) {
    // An identifier that goes on with such characters up to a "!" is a sheet name written bare.
    int32_t p = end;
    while (p < length_ && IsUnquotedSheetChar(text_[size_t(p)])) ++p;
    if (p > end && CharAt(p) == u'!') {
      AsciiUpperInto(std::u16string_view(text_).substr(size_t(start), size_t(p - start)), upper_);
      std::u16string sheet = upper_;
      AdvanceTo(p + 1);
      return ParseAfterSheet(std::move(sheet), state);
    }
  }
  // Brackets after a table's name make a reference to it even where the name reads as a cell
  // ("T2[Qty]": a package may hold a table named so, though Excel names none that way); alone it is
  // the cell.
  const bool tableNamedAsCell = next == u'[' && ReadTableReferences && colon < 0 && Workbook != nullptr &&
                                Workbook->HasTable(raw);
  // References are tried before numbers and names, so "1:3" becomes rows, not the number 1. A lone
  // "12" is refused there, since it has a row but no column, and is read as a number below.
  if (!tableNamedAsCell && ParseReference(end)) return;
  if (next == u'[') {
    if (ReadTableReferences && colon < 0) {
      if (std::optional<TTableReference> reference = ReadTableReference(text_, start, end)) {
        AdvanceTo(reference->End);
        MetTableReference = true;
        return AddTableReference(std::move(*reference));
      }
    }
    // Brackets that could not be read as a table reference are skipped up to the matching "]",
    // counting nested ones, and the whole becomes a reference error.
    int32_t p = end;
    int32_t open = 0;
    do {
      if (p >= length_) RaiseUnexpectedChar(p);
      if (text_[size_t(p)] == u'[') ++open;
      if (text_[size_t(p)] == u']') --open;
      ++p;
    } while (open > 0);
    AdvanceTo(p);
    MetTableReference = true;
    return AddRefErr();
  }
  double value = 0;
  // WasNumber does not cover the last character when the text ends with the identifier: "1A"
  // passes this test. The first-character test and the full read in IdentifierToNumber refuse what
  // is no number.
  if (number.WasNumber && !upper_.empty() && (IsAsciiDigit(upper_[0]) || upper_[0] == u'.') &&
      IdentifierToNumber(upper_, value)) {
    AdvanceTo(end);
    return AddNumber(value);
  }
  if (upper_ == u"TRUE" || upper_ == u"FALSE") {
    AdvanceTo(end);
    return AddBoolean(upper_[0] == u'T');
  }
  // The run was no reference as a whole, so only the part before the colon is the name. For
  // "First:Last" the colon is left to ParseUnion, which makes it the range operator and reads
  // "Last" as the second operand.
  if (colon >= 0) {
    AdvanceTo(colon);
    const std::u16string name(raw.substr(0, size_t(colon - start)));
    AsciiUpperInto(name, upper_);
    return ParseName(name, upper_);
  }
  AdvanceTo(end);
  ParseName(raw, upper_);
}

void TBaseFormulaParser::ParseName(std::u16string_view name, std::u16string_view upperName) {
  // A table's name alone is its data rows. No defined name may take a table's name: one that has it
  // is the name a formula read before the tables were known added for it.
  if (ReadTableReferences && Workbook != nullptr && Workbook->HasTable(name)) {
    MetTableReference = true;
    TTableReference reference;
    reference.Table = std::u16string(name);
    reference.NameAlone = true;
    return AddTableReference(std::move(reference));
  }
  bool isBuiltIn = false;
  const std::u16string mapped = BuiltInNameFromText(name, isBuiltIn);
  const int32_t index = FindName(mapped, LocalSheet, true);
  if (index >= 0) return AddName(index);
  bool upperIsBuiltIn = false;
  // Only a text that is valid as a range name is added; anything else, or a refusal by the
  // workbook, ends in the error below.
  if (FileMode && Workbook != nullptr && IsValidRangeName(upperName, upperIsBuiltIn)) {
    // Names in a file may be used before they are defined.
    const int32_t added = Workbook->AddEmptyNamedRange(mapped, 0, 0);
    if (added >= 0) return AddName(added);
  }
  RaiseUnexpectedIdentifier(upperName);
}

int32_t TBaseFormulaParser::FindName(std::u16string_view name, int32_t sheet, bool allowWorkbook) const {
  if (names_ == nullptr) return -1;
  int32_t workbookLevel = -1;
  const int32_t count = names_->Count();
  for (int32_t i = 0; i < count; ++i) {
    const std::u16string_view candidate = names_->GetName(i);
    if (candidate.size() != name.size() || !StrEquals(candidate, name, 3)) continue;
    const int32_t scope = names_->GetNameSheet(i);
    // The caller's sheet counts from 1, the list's scope from 0 with -1 for the workbook: sheet 2
    // matches scope 1. Without scope >= 0 a sheet of 0 would match workbook names. A local name
    // wins at once, wherever it stands in the list.
    if (scope + 1 == sheet && scope >= 0) return i;
    // A workbook name is only remembered, because a local one may still follow.
    if (scope == -1) workbookLevel = i;
  }
  return allowWorkbook ? workbookLevel : -1;
}

// ---- references ---------------------------------------------------------------------------------

bool TBaseFormulaParser::ReadCellPart(int32_t& p, TCorner& corner) const {
  corner = TCorner();
  // With ForceAbsolute both halves start out absolute and a "$" changes nothing; otherwise the
  // readers set the flag where they meet a "$".
  corner.RowAbsolute = corner.ColAbsolute = ForceAbsolute;
  if (CharAt(p) == u'#') {
    if (std::u16string_view(text_).substr(size_t(p), 5) != u"#REF!") return false;
    corner.IsRefError = true;
    p += 5;
    return true;
  }
  return IsR1C1 ? ReadR1C1Cell(p, corner) : ReadA1Cell(p, corner);
}

bool TBaseFormulaParser::ReadA1Cell(int32_t& p, TCorner& corner) const {
  int32_t q = p;
  bool dollar = false;
  if (CharAt(q) == u'$') {
    dollar = true;
    ++q;
  }
  int32_t col = 0;
  int32_t letters = 0;
  // Letters are read as base-26 digits from 1 to 26: "AB" is 1 * 26 + 2 = 28. Stopping once the
  // value passes the last column keeps a long word from overflowing, and the range checks that
  // follow refuse the result.
  for (; IsAsciiLetter(CharAt(q)) && col <= kSheetColCount; ++q, ++letters) col = col * 26 + (AsciiUpper(CharAt(q)) - u'A' + 1);
  if (letters > 0) {
    corner.ColAbsolute = corner.ColAbsolute || dollar;
    // After the letters a "$" belongs to the row, so "A$5" has a relative column and an absolute
    // row.
    if (CharAt(q) == u'$') {
      corner.RowAbsolute = true;
      ++q;
    }
  } else if (dollar) {
    corner.RowAbsolute = true;  // "$5": the dollar belongs to the row
  }
  int32_t row = 0;
  int32_t digits = 0;
  const int32_t rowAt = q;
  for (; IsAsciiDigit(CharAt(q)) && row <= kSheetRowCount; ++q, ++digits) row = row * 10 + (CharAt(q) - u'0');
  if (letters == 0 && digits == 0) return false;
  // Where the row number stands in the text is kept for RowDigits, which lets AddRef and AddArea
  // know the digits they came from.
  if (digits > 0) {
    corner.RowAt = rowAt;
    corner.RowDigits = digits;
  }
  corner.HasCol = letters > 0;
  corner.HasRow = digits > 0;
  corner.Col = col;
  corner.Row = row;
  // A missing half counts as absolute: whole columns such as "A:C" span fixed rows, and those must
  // not shift with the formula.
  if (!corner.HasRow) corner.RowAbsolute = true;
  if (!corner.HasCol) corner.ColAbsolute = true;
  p = q;
  return true;
}

bool TBaseFormulaParser::ReadR1C1Cell(int32_t& p, TCorner& corner) const {
  TR1C1Corner read;
  if (!ReadR1C1Corner(text_, p, BaseRow, BaseCol, ForceAbsolute, read)) return false;
  corner.HasRow = read.HasRow();
  corner.HasCol = read.HasCol();
  // The same convention as in ReadA1Cell: a missing half is 0 and absolute, so the code that
  // builds areas need not know the style.
  corner.Row = corner.HasRow ? read.Row : 0;
  corner.Col = corner.HasCol ? read.Col : 0;
  corner.RowAbsolute = corner.HasRow ? read.RowAbsolute : true;
  corner.ColAbsolute = corner.HasCol ? read.ColAbsolute : true;
  return true;
}

namespace {

// Takes coordinates counted from 1, so the 0 of a missing half is outside the sheet.
bool InSheet(int32_t row, int32_t col) { return row >= 1 && row <= kSheetRowCount && col >= 1 && col <= kSheetColCount; }

// A whole row or column of one R1C1 part, as an area (0-based).
TAreaBounds WholeLineArea(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute, bool hasRow) {
  TAreaBounds area;
  if (hasRow) {
    // Row 3 gives rows 2 to 2 and the full width. The side that spans the sheet is absolute
    // whatever the text says.
    area = {row - 1, 0, row - 1, kSheetColCount - 1, rowAbsolute, true, rowAbsolute, true};
  } else {
    area = {0, col - 1, kSheetRowCount - 1, col - 1, true, colAbsolute, true, colAbsolute};
  }
  return area;
}

}  // namespace

bool TBaseFormulaParser::ParseAreaSecondPart(int32_t& p, const TCorner& first, TAreaBounds& area,
                                             TCorner& second) const {
  // p stands on the colon and moves only when the area is complete, so the caller can still read
  // the first corner as a cell by itself.
  int32_t q = p + 1;
  if (!ReadCellPart(q, second) || second.IsRefError || first.IsRefError) return false;
  TCorner a = first;
  // When both corners lack the same half, the area runs across the whole sheet: "A:C" gets rows 1
  // to the last one, "2:5" columns 1 to the last one.
  if (!a.HasCol && !second.HasCol) {
    a.Col = 1;
    second.Col = kSheetColCount;
  }
  if (!a.HasRow && !second.HasRow) {
    a.Row = 1;
    second.Row = kSheetRowCount;
  }
  // Both corners must be complete: "A:B5" or "1:B5" is no area (it would have a negative bound).
  if (!InSheet(second.Row, second.Col) || !InSheet(a.Row, a.Col)) return false;
  // From here on rows and columns count from 0: "B2:C4" becomes 1, 1, 3, 2. The corners keep the
  // order in which they were written.
  area = {a.Row - 1,     a.Col - 1,       second.Row - 1,        second.Col - 1,
          a.RowAbsolute, a.ColAbsolute,   second.RowAbsolute,    second.ColAbsolute};
  p = q;
  return true;
}

bool TBaseFormulaParser::IsReferenceEnd(int32_t p, int32_t limit) const {
  // limit is the end of the scanned identifier, or -1 for none. Stopping short of it is right only
  // at a colon, so "A1.5" is not taken as A1. In R1C1 style the cell may reach past it, as the
  // scan stops at "[" in "R[1]C[1]".
  if (limit >= 0 && p < limit) return CharAt(p) == u':';
  if (p >= length_) return true;
  const char16_t c = text_[size_t(p)];
  return !IsNameChar(c) && !IsDigit(c);
}

// Tries to read a cell or area at position_. On false nothing has been added and position_ has not
// moved, so the caller can go on to other readings.
bool TBaseFormulaParser::ParseReference(int32_t limit) {
  int32_t p = position_;
  TCorner corner;
  if (!ReadCellPart(p, corner) || corner.IsRefError) return false;
  if (corner.HasRow && corner.HasCol && !InSheet(corner.Row, corner.Col)) return false;
  const bool onePart = corner.HasRow != corner.HasCol;
  // A lone R1C1 row or column is complete by itself, so "R1:R3" is not read as one area: R1 is
  // added first and the colon becomes the range operator in ParseUnion.
  if ((!IsR1C1 || !onePart) && CharAt(p) == u':') {
    int32_t q = p;
    TAreaBounds area;
    TCorner second;
    if (ParseAreaSecondPart(q, corner, area, second)) {
      if (!IsReferenceEnd(q, limit)) return false;
      AdvanceTo(q);
      // RowDigits is valid only during the Add call. It is cleared right after, or a later token
      // added by another path would seem to have these digits.
      RowDigits[0] = {corner.RowAt, corner.RowDigits};
      RowDigits[1] = {second.RowAt, second.RowDigits};
      AddArea(area);
      RowDigits[0] = RowDigits[1] = TRowDigits();
      return true;
    }
  }
  if (IsR1C1 && onePart) {
    if (!IsReferenceEnd(p, limit)) return false;
    AdvanceTo(p);
    AddArea(WholeLineArea(corner.Row, corner.Col, corner.RowAbsolute, corner.ColAbsolute, corner.HasRow));
    return true;
  }
  // What is left must be a full cell: a column or row alone is no reference in A1 style and may be
  // a name or a number.
  if (!corner.HasRow || !corner.HasCol || !IsReferenceEnd(p, limit)) return false;
  AdvanceTo(p);
  RowDigits[0] = {corner.RowAt, corner.RowDigits};
  AddRef(corner.Row - 1, corner.Col - 1, corner.RowAbsolute, corner.ColAbsolute);
  RowDigits[0] = TRowDigits();
  return true;
}

void TBaseFormulaParser::ParseDollarReference() {
  SkipWhiteSpace();
  // No identifier was scanned here, so there is no limit to reach; -1 leaves only the test of the
  // next character.
  if (ParseReference(-1)) return;
  int32_t p = position_;
  while (p < length_ && (text_[size_t(p)] == u'$' || IsAsciiLetter(text_[size_t(p)]) || IsAsciiDigit(text_[size_t(p)]))) ++p;
  // Only the wording of the error depends on this run: it shows the whole word, not just its "$".
  AsciiUpperInto(std::u16string_view(text_).substr(size_t(position_), size_t(p - position_)), upper_);
  RaiseUnexpectedIdentifier(upper_);
}

// ---- sheet and book prefixes --------------------------------------------------------------------

void TBaseFormulaParser::ParseQuotedSheet(const TParseState& state) {
  SkipWhiteSpace();
  Advance();
  std::u16string sheet;
  while (true) {
    if (AtEnd()) RaiseCoreError(VxlErr::FormulaUnterminatedString, {text_});
    const char16_t c = Peek();
    Advance();
    if (c == u'\'') {
      // A doubled apostrophe stands for one: 'It''s'!A1 names the sheet It's.
      if (Peek() != u'\'') break;
      Advance();
    }
    sheet += c;
  }
  if (Peek() != u'!') RaiseUnexpectedChar(position_);
  Advance();
  ParseAfterSheet(std::move(sheet), state);
}

// [Book1.xlsx]Sheet1!: the book in brackets and the sheet, kept as written.
void TBaseFormulaParser::ParseBookPrefix(const TParseState& state) {
  SkipWhiteSpace();
  const int32_t start = position_;
  if (ReadTableReferences) {
    // A reference into the table the formula stands in ("[@Amount]", "[[#This Row],[Amount]]").
    std::optional<TTableReference> reference = ReadTableReference(text_, start, start);
    if (reference && !BookIndexFollows(text_, *reference)) {
      AdvanceTo(reference->End);
      MetTableReference = true;
      return AddTableReference(std::move(*reference));
    }
  }
  const size_t close = text_.find(u']', size_t(start));
  if (close == std::u16string::npos) RaiseCoreError(VxlErr::FormulaUnterminatedString, {text_});
  if (close == size_t(start) + 1) RaiseUnexpectedChar(int32_t(close));  // "[]" names no book
  // The search starts at the closing bracket, so a "!" in the book's name does not end the prefix.
  // The sheet text handed on still contains the brackets.
  const size_t bang = text_.find(u'!', close);
  if (bang == std::u16string::npos) RaiseCoreError(VxlErr::FormulaUnterminatedString, {text_});
  std::u16string sheet = text_.substr(size_t(start), bang - size_t(start));
  AdvanceTo(int32_t(bang) + 1);
  ParseAfterSheet(std::move(sheet), state);
}

void TBaseFormulaParser::ParseAfterSheet(std::u16string sheetText, const TParseState& state) {
  const int32_t start = position_;
  int32_t nameEnd = start;
  // Finds how far a name could reach without moving position_, since the same characters are first
  // tried as a function and then as a reference.
  while (nameEnd < length_) {
    const char16_t c = text_[size_t(nameEnd)];
    if (!IsNameChar(c) && !IsDigit(c) && c != u'.' && c != u':') break;
    ++nameEnd;
  }
  if (CharAt(nameEnd) == u'(') {
    AdvanceTo(nameEnd);
    AsciiUpperInto(std::u16string_view(text_).substr(size_t(start), size_t(nameEnd - start)), upper_);
    const std::u16string name = upper_;
    return ParseFunction(&sheetText, name, state);
  }

  int32_t p = start;
  TCorner corner;
  if (ReadCellPart(p, corner)) {
    if (corner.IsRefError) {
      AdvanceTo(p);
      return AddRef3dErr(sheetText);
    }
    const char16_t after = CharAt(p);
    // A missing half passes, because whole rows and columns are still possible; a half that is
    // present must lie within the sheet.
    const bool rowOk = !corner.HasRow || (corner.Row >= 1 && corner.Row <= kSheetRowCount);
    const bool colOk = !corner.HasCol || (corner.Col >= 1 && corner.Col <= kSheetColCount);
    // When the word goes on after the cell it is a name: "Sheet1!A1x" is not cell A1.
    if (rowOk && colOk && !IsNameChar(after) && !IsDigit(after) && after != u'.') {
      TAreaBounds area;
      int32_t q = p;
      TCorner second;
      if (after == u':' && ParseAreaSecondPart(q, corner, area, second)) {
        AdvanceTo(q);
        return AddArea3d(sheetText, area);
      }
      if (corner.HasRow && corner.HasCol) {
        AdvanceTo(p);
        return AddRef3d(sheetText, corner.Row - 1, corner.Col - 1, corner.RowAbsolute, corner.ColAbsolute);
      }
      // "R3" or "C2" alone is a whole line in R1C1 style. In A1 style a lone column or row falls
      // through and is read as a name.
      if (IsR1C1) {
        AdvanceTo(p);
        return AddArea3d(sheetText,
                         WholeLineArea(corner.Row, corner.Col, corner.RowAbsolute, corner.ColAbsolute, corner.HasRow));
      }
    }
  }
  // A name of that sheet or book. An empty one is no operand.
  if (nameEnd == start) {
    if (nameEnd >= length_) RaiseUnexpectedEnd();
    RaiseUnexpectedChar(nameEnd);
  }
  AdvanceTo(nameEnd);
  AddExternalName(sheetText, std::u16string_view(text_).substr(size_t(start), size_t(nameEnd - start)));
}

// ---- functions ----------------------------------------------------------------------------------

void TBaseFormulaParser::ParseFunction(const std::u16string* sheet, std::u16string_view upperName,
                                       const TParseState& state) {
  std::u16string_view name = upperName;
  const bool futurePrefix = FileMode && name.substr(0, 6) == u"_XLFN.";
  if (futurePrefix) name.remove_prefix(6);
  const TCellFunctionData* function = FindFunction(name);
  int32_t extra = 0;
  if (function == nullptr && !name.empty() && Workbook != nullptr) {
    int32_t location = 0;
    std::u16string internalName;
    const bool registered = Workbook->GetUserFunction(name, location, internalName);
    if (registered || FileMode) {
      // Function 255 whose first argument names the function.
      function = &GetFunctionById(255);
      // The name is added as an operand before the arguments and has to be counted with them: a
      // registered function called with (1,2) gives the name, 1, 2 and function 255 with 3
      // arguments.
      extra = 1;
      // A newer function the engine does not know keeps its prefix, so that the file it is written
      // to still names that function (without it, a name another program reads as unknown).
      const std::u16string functionName = registered      ? internalName
                                          : futurePrefix ? u"_xlfn." + std::u16string(name)
                                                         : std::u16string(name);
      if (registered && location == 1) {
        const int32_t index = Workbook->FindOrAddFunctionName(functionName, 0);
        if (index < 0) RaiseCoreError(VxlErr::FunctionNotFound, {name, text_});
        AddName(index);
      } else if (sheet != nullptr) {
        AddExternalName(*sheet, functionName);
      } else {
        int32_t externSheet = 0, nameIndex = 0;
        if (!Workbook->AddAddInFunction(functionName, externSheet, nameIndex))
          RaiseCoreError(VxlErr::FunctionNotFound, {name, text_});
        AddNameX(externSheet, nameIndex);
      }
      whiteSpace_.Push(TWhiteSpace());  // the name took the white space before the call
    }
  }
  if (function == nullptr) RaiseCoreError(VxlErr::FunctionNotFound, {name, text_});
  // The workbook is given the prefixed name of such a function as soon as a formula uses it.
  if (function->IsFuture && Workbook != nullptr) Workbook->FindOrAddFunctionName(function->FuturePrefixName(), 1);
  TParseState inArguments = state;
  inArguments.InArguments = 1;
  const int32_t count = ParseFunctionArgs(*function, inArguments);
  AddFunction(*function, count + extra);
}

int32_t TBaseFormulaParser::ParseFunctionArgs(const TCellFunctionData& function, const TParseState& state) {
  Advance();  // "("
  TParseState argument = state.NextLevel();
  int32_t count = 0;
  for (int32_t k = 0;; ++k) {
    if (!argument.ForceArray && function.GetParamClass(k) == TCellFunctionData::kArrayClass) argument.ForceArray = 1;
    const int32_t before = position_;
    // Set again for each argument, as ParsePrimary clears it with the first operand it reads.
    emptyOperandAllowed_ = true;
    ParseExpression(argument);
    if (position_ == before) {
      SkipWhiteSpace();
      if (AtEnd()) RaiseUnexpectedEnd();
      // An empty place counts as an argument when a comma stands before or after it: "f(,1)" and
      // "f(1,)" both have 2 arguments, while "f()" has none.
      if (k > 0 || Peek() == u',') {
        whiteSpace_.TrimTop();
        AddMissingArg();
        ++count;
      } else {
        EmitPendingSpace();  // "f( )": the call has no arguments
      }
    } else {
      // The argument's outermost token is still the last one here, so it takes the class this
      // parameter asks for.
      FixLastTokenClass(function.GetParamClass(k), argument, function.KeepArrayArgs);
      SkipWhiteSpace();
      EmitParenSpace();
      ++count;
    }
    if (AtEnd()) RaiseUnexpectedEnd();
    if (Peek() == u')') break;
    if (Peek() != u',') RaiseUnexpectedChar(position_);
    Advance();
    if (AtEnd()) RaiseUnexpectedEnd();
  }
  if (Peek() != u')') RaiseCoreError(VxlErr::FormulaMissingParenthesis, {text_});
  Advance();
  // count leaves out the name operand of function 255, which ParseFunction adds afterwards. The
  // check comes before AddFunction, so no call token is added with a wrong count.
  if (count < function.MinArgs || count > function.MaxArgCount()) {
    const std::u16string takes = function.MinArgs == function.MaxArgCount()
                                     ? IntToString(function.MinArgs)
                                     : IntToString(function.MinArgs) + u" to " + IntToString(function.MaxArgCount());
    // The sentence is stored before the error is raised, so it can be read after the failure:
    // "calls ROUND with 1 argument, where ROUND takes 2".
    WrongArgumentCount = u"calls " + function.Name + u" with " + IntToString(count) +
                         (count == 1 ? u" argument" : u" arguments") + u", where " + function.Name + u" takes " + takes;
    RaiseCoreError(VxlErr::FormulaWrongParameterCount, {function.Name, function.MinArgs, function.MaxArgCount(), count});
  }
  return count;
}

}  // namespace Vexilo
