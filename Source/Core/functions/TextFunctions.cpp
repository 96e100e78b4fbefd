/*
 * Computes each function along one of two paths. Element-wise functions only declare argument
 * kinds and defaults in Evaluate, and their CalcFromValues then turns one set of converted values
 * into one result, in some classes through a smaller virtual such as CalcString or CalcCount. The
 * others pull operands from the token list themselves, last argument first, through the ReadSingle
 * helpers, which return false once result holds an error. The list position is shared with the
 * enclosing formula, so an early exit there first skips the operands it has not read; IF moves the
 * position by hand and puts it back at the start of its condition.
 */
#include "Core/functions/TextFunctions.h"

#include <algorithm>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/Wildcards.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

// Codes 0x80..0x9F of Windows-1252; the five it leaves unassigned keep their own code.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Signed on purpose: positions and counts are int32_t, and comparing them or subtracting from them
// in unsigned arithmetic would wrap below zero.
int32_t Length(std::u16string_view text) { return int32_t(text.size()); }

// An argument of an element-wise function as its kind converted it.
std::u16string TextOf(const std::vector<TFormulaValue>& values, size_t i) { return values[i].ToText(); }
// Relies on the argument having been declared UInt, since the number is cast straight to int32_t
// with no range check here.
int32_t CountOf(const std::vector<TFormulaValue>& values, size_t i) { return int32_t(values[i].AsNumber()); }

// For results whose length is checked once the text exists; a text of exactly the limit is
// accepted.
void SetBoundedText(TFormulaValue& result, std::u16string text) {
  if (int64_t(text.size()) > MaxCellTextLength()) return result.SetError(kErrorValue);
  result.SetString(std::move(text));
}

// Reads the arguments by their kinds (defaults for the ones left out) and computes per element.
void EvaluateByKinds(TBaseParsedToken& token, TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                     uint8_t options, TFormulaValue& result, std::vector<TArgType> kinds,
                     std::vector<TFormulaValue> defaults) {
  // Moves the work to the token's own CalcFromValues; kinds and defaults are matched to the
  // arguments by position, so both lists need an entry for each argument the function can take.
  token.EvaluateArrayArgs(list, info, result, false, kinds, defaults, token.ArgCount, options, calcState);
}

TFormulaValue Text(std::u16string text) { return TFormulaValue::FromString(std::move(text)); }
TFormulaValue Count(int32_t count) { return TFormulaValue::FromNumber(count); }

}  // namespace

// Codes outside 0x80..0x9F are their own character, so only that block needs the table: 0x80 gives
// entry 0, U+20AC. The caller keeps code within 0..255, as a larger one would merely be cut to 16
// bits.
char16_t Windows1252Char(int32_t code) {
  if (code >= 0x80 && code <= 0x9F) return kWindows1252High[code - 0x80];
  return char16_t(code);
}

// The inverse of Windows1252Char. Characters U+0080..U+009F are not returned directly but looked
// up: U+0081 is found at index 1 and gives 0x81, while U+0080 is not in the table and gives -1.
// U+0178 is at index 31 and gives 0x9F.
int32_t Windows1252Code(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int32_t i = 0; i < 32; ++i)
    if (kWindows1252High[i] == c) return 0x80 + i;
  return -1;
}

bool ReadSingleValue(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                     TFormulaValue& value, TFormulaValue& result) {
  TFormulaArrayPtr array;
  if (!EvaluateValueArg(list, info, calcState, options, value, array, result)) return false;
  // Reducing the array comes before the error test, so an error in the first element also ends the
  // read. An array with no rows, or with an empty first row, becomes a default value instead of
  // being indexed.
  if (array != nullptr) value.SetSingle(array->empty() || (*array)[0].empty() ? TSingleFormulaValue() : (*array)[0][0]);
  if (!value.IsError()) return true;
  result = value;
  return false;
}

bool ReadSingleBoolean(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       bool& flag, TFormulaValue& result) {
  TFormulaValue value;
  if (!ReadSingleValue(list, info, calcState, options, value, result)) return false;
  // An empty value returns before flag is written, so the caller must set flag to its default
  // beforehand.
  if (value.IsEmpty() || TryGetBoolean(value, flag)) return true;
  result.SetError(kErrorValue);
  return false;
}

bool ReadSingleText(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                    std::u16string& text, TFormulaValue& result) {
  TFormulaValue value;
  if (!ReadSingleValue(list, info, calcState, options, value, result)) return false;
  // Assigned only after a successful read; on failure text keeps what the caller had in it.
  text = value.ToText();
  return true;
}

// ---- functions of one text ------------------------------------------------------------------

void TOneStringArgToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                  uint8_t options, TFormulaValue& result) {
  // One kind and one default serve the whole family; the derived classes supply only CalcString.
  EvaluateByKinds(*this, list, info, calcState, options, result, {TArgType::String}, {Text(u"")});
}

void TOneStringArgToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values,
                                        TFormulaValue& result) {
  CalcString(TextOf(values, 0), result);
}

// Counts code units, so a character outside the basic plane, stored as a surrogate pair, counts as
// 2.
void TLengthToken::CalcString(const std::u16string& text, TFormulaValue& result) const {
  result.SetNumber(Length(text));
}
void TLowerToken::CalcString(const std::u16string& text, TFormulaValue& result) const {
  result.SetString(LowerCaseMode(text, true));
}
void TUpperToken::CalcString(const std::u16string& text, TFormulaValue& result) const {
  result.SetString(UpperCaseMode(text, true));
}
void TAscToken::CalcString(const std::u16string& text, TFormulaValue& result) const { result.SetString(text); }

void TTrimToken::CalcString(const std::u16string& text, TFormulaValue& result) const {
  // Space and control characters go at both ends; inside, a run of spaces becomes one space.
  size_t first = 0, last = text.size();
  while (first < last && text[first] < 33) ++first;
  while (last > first && text[last - 1] < 33) --last;
  std::u16string trimmed;
  trimmed.reserve(last - first);
  // Comparing with the last character kept, not the last one read, collapses a run of any length:
  // "  a   b " becomes "a b". Only the space itself is collapsed, so a tab between words stays,
  // and so does a no-break space even at the ends.
  for (size_t i = first; i < last; ++i) {
    if (text[i] == u' ' && !trimmed.empty() && trimmed.back() == u' ') continue;
    trimmed += text[i];
  }
  result.SetString(std::move(trimmed));
}

// A letter is upper-cased unless the character before it is a letter, so an apostrophe starts a
// new word: "don't" becomes "Don'T".
void TProperToken::CalcString(const std::u16string& text, TFormulaValue& result) const {
  std::u16string proper(text);
  bool afterLetter = false;
  for (char16_t& c : proper) {
    // Tested on the original character, before the next line overwrites it, so the word boundaries
    // come from the input and not from the converted text.
    const bool letter = IsLetterChar(c);
    c = afterLetter ? ToLowerChar(c) : ToUpperChar(c);
    afterLetter = letter;
  }
  result.SetString(std::move(proper));
}

void TCleanToken::CalcString(const std::u16string& text, TFormulaValue& result) const {
  std::u16string clean;
  clean.reserve(text.size());
  // Drops tabs and line breaks along with the other codes below 32; code 127 and above are kept.
  for (char16_t c : text)
    if (c >= 32) clean += c;
  result.SetString(std::move(clean));
}

// ---- element-wise functions -----------------------------------------------------------------

void TMidToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         uint8_t options, TFormulaValue& result) {
  // The default start of 0 is below the first valid position, so leaving it out ends in #VALUE! in
  // CalcFromValues.
  EvaluateByKinds(*this, list, info, calcState, options, result, {TArgType::String, TArgType::UInt, TArgType::UInt},
                  {Text(u""), Count(0), Count(0)});
}

void TMidToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values, TFormulaValue& result) {
  const std::u16string text = TextOf(values, 0);
  const int32_t start = CountOf(values, 1), count = CountOf(values, 2);
  if (start < 1) return result.SetError(kErrorValue);
  // A start beyond the end is an empty text, not an error. Returning here also keeps the remaining
  // length in the next line above zero.
  if (start - 1 >= Length(text)) return result.SetString(u"");
  // The count is limited against what remains instead of adding start and count, which could
  // overflow int32_t. For "abc" with start 2 and count 100, min(100, 3 - 1) gives 2 units, "bc".
  result.SetString(text.substr(size_t(start - 1), size_t(std::min(count, Length(text) - (start - 1)))));
}

void TLeftRightToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                               uint8_t options, TFormulaValue& result) {
  // With the count left out, one code unit is taken: LEFT("abc") is "a".
  EvaluateByKinds(*this, list, info, calcState, options, result, {TArgType::String, TArgType::UInt},
                  {Text(u""), Count(1)});
}

void TLeftRightToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values,
                                     TFormulaValue& result) {
  CalcCount(TextOf(values, 0), CountOf(values, 1), result);
}

// A count above the length gives the whole text, and a count of 0 an empty one.
void TLeftToken::CalcCount(const std::u16string& text, int32_t count, TFormulaValue& result) const {
  result.SetString(text.substr(0, size_t(std::min(count, Length(text)))));
}

void TRightToken::CalcCount(const std::u16string& text, int32_t count, TFormulaValue& result) const {
  // Limiting the count first keeps the start of the substring from going negative: for "abc" and 5
  // the count becomes 3 and the copy starts at 0. A count of 0 starts at the very end, which
  // substr accepts and returns as empty.
  count = std::min(count, Length(text));
  result.SetString(text.substr(size_t(Length(text) - count)));
}

void TReplaceToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                             uint8_t options, TFormulaValue& result) {
  EvaluateByKinds(*this, list, info, calcState, options, result,
                  {TArgType::String, TArgType::UInt, TArgType::UInt, TArgType::String},
                  {Text(u""), Count(0), Count(0), Text(u"")});
}

void TReplaceToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values, TFormulaValue& result) {
  const std::u16string old = TextOf(values, 0);
  const int32_t start = CountOf(values, 1), count = CountOf(values, 2);
  if (start < 1) return result.SetError(kErrorValue);
  // 64-bit, because start and count can each be near the int32_t limit and their sum is needed
  // below.
  const int64_t from = int64_t(start) - 1;
  const int64_t rest = from + count;
  // Keeps the part before the replaced range. A start beyond the end keeps the whole text, so the
  // new text is appended: "abc" with start 10 and "x" gives "abcx".
  std::u16string replaced = old.substr(0, size_t(std::min<int64_t>(from, Length(old))));
  replaced += TextOf(values, 3);
  // Guards substr, which throws when its position is past the end. "abcdef" with start 2, count 3
  // and "X" has from 1 and rest 4, giving "a" + "X" + "ef". A count of 0 makes rest equal from, a
  // pure insertion.
  if (rest < Length(old)) replaced += old.substr(size_t(rest));
  SetBoundedText(result, std::move(replaced));
}

void TSearchToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                            uint8_t options, TFormulaValue& result) {
  EvaluateByKinds(*this, list, info, calcState, options, result, {TArgType::String, TArgType::String, TArgType::UInt},
                  {Text(u""), Text(u""), Count(1)});
}

void TSearchToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values, TFormulaValue& result) {
  // Both texts upper-cased by the locale's rules: the search ignores case; wildcards apply.
  const std::u16string pattern = StrUpperMode(TextOf(values, 0), 1);
  const std::u16string text = StrUpperMode(TextOf(values, 1), 1);
  const int32_t start = CountOf(values, 2);
  // The position just after the last character is still valid, so a text of length 3 accepts
  // starts 1 to 4.
  if (start < 1 || start - 1 > Length(text)) return result.SetError(kErrorValue);
  // An empty pattern matches right where the search starts, even at that last position, and never
  // reaches the wildcard matcher.
  if (pattern.empty()) return result.SetNumber(start);
  // The matcher works with 0-based offsets, hence the minus 1 going in and the plus 1 on the way
  // out: "b" in "abc" is found at 1 and reported as 2.
  const int32_t found = WildcardFirstMatch(pattern, text, start - 1);
  if (found < 0) return result.SetError(kErrorValue);
  result.SetNumber(found + 1);
}

void TConcatenateToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                 uint8_t options, TFormulaValue& result) {
  // With no arguments there is nothing to run per element, so the empty text is set directly.
  if (ArgCount == 0) return result.SetString(u"");
  EvaluateByKinds(*this, list, info, calcState, options, result, std::vector<TArgType>(size_t(ArgCount), TArgType::String),
                  std::vector<TFormulaValue>(size_t(ArgCount), Text(u"")));
}

void TConcatenateToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values,
                                       TFormulaValue& result) {
  // Each value is converted once and kept, so the total can be checked before the joined text is
  // allocated.
  std::vector<std::u16string> texts;
  texts.reserve(values.size());
  int64_t length = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    texts.push_back(TextOf(values, i));
    length += int64_t(texts.back().size());
  }
  if (length > MaxCellTextLength()) return result.SetError(kErrorValue);
  std::u16string joined;
  joined.reserve(size_t(length));
  for (const std::u16string& text : texts) joined += text;
  result.SetString(std::move(joined));
}

// ---- functions that read single values --------------------------------------------------------

void TIFToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                        uint8_t options, TFormulaValue& result) {
  // Operands lie in the list as [condition][when true][when false]: pass over the branches, read
  // the condition, then evaluate only the branch it chooses from where that branch ends.
  const bool hasFalse = ArgCount >= 3;
  // The list is read backwards, so the position now is the end of the last operand. Each skip
  // moves over one branch without evaluating it, leaving the position at the end of the operand
  // before.
  const int32_t falseEnd = list.GetPosition();
  if (hasFalse) list.SkipNext();
  const int32_t trueEnd = list.GetPosition();
  list.SkipNext();
  TFormulaValue operand, condition;
  list.EvaluateNext(info, calcState, options, operand);
  // The position right after reading the condition is where the whole IF must leave the list, so
  // that the enclosing function finds its next operand. The jumps to the branches below move away
  // from it, and each path that jumps restores it.
  const int32_t conditionStart = list.GetPosition();
  // A one-by-one array condition is treated as a single value, so that just one branch is
  // evaluated for it.
  UnwrapOneByOneArray(operand, condition);
  if (condition.IsError()) return void(result = condition);

  // Different elements may choose different branches, so here both are evaluated in full, unlike
  // the single-value path below.
  if (condition.IsArray()) {
    TFormulaValue whenTrue, whenFalse;
    list.SetPosition(trueEnd);
    list.EvaluateNext(info, calcState, options, whenTrue);
    if (hasFalse) {
      list.SetPosition(falseEnd);
      list.EvaluateNext(info, calcState, options, whenFalse);
    } else {
      whenFalse.SetBoolean(false);
    }
    list.SetPosition(conditionStart);
    int32_t rows = 1, cols = 1;
    // The result takes the largest shape among the condition and both branches, so a single
    // condition row can still pick from taller branches.
    for (const TFormulaValue* v : {&condition, &whenTrue, &whenFalse}) WidenArrayShape(*v, rows, cols);
    TFormulaArrayPtr out = CreateBroadcastArray(rows, cols);
    TFormulaValue element, chosen;
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < cols; ++c) {
        // Errors and values that are no boolean spoil only their own element; the loop goes on
        // with the rest. An empty element keeps flag false and takes the false branch.
        GetBroadcastElement(condition, r, c, element);
        bool flag = false;
        if (element.IsError()) {
          (*out)[size_t(r)][size_t(c)] = element.ToSingle();
          continue;
        }
        if (!element.IsEmpty() && !TryGetBoolean(element, flag)) {
          (*out)[size_t(r)][size_t(c)] = TSingleFormulaValue::CreateError(kErrorValue);
          continue;
        }
        GetBroadcastElement(flag ? whenTrue : whenFalse, r, c, chosen);
        (*out)[size_t(r)][size_t(c)] = chosen.IsArray() ? chosen.GetItem(0, 0) : chosen.ToSingle();
      }
    }
    return result.SetArray(std::move(out));
  }

  bool flag = false;  // an empty condition is FALSE
  if (!condition.IsEmpty() && !TryGetBoolean(condition, flag)) return result.SetError(kErrorValue);
  // Without a third argument falseEnd equals trueEnd, so evaluating from it would return the true
  // branch; this test gives FALSE instead.
  if (!flag && !hasFalse) {
    result.SetBoolean(false);
  } else {
    list.SetPosition(flag ? trueEnd : falseEnd);
    // The chosen branch receives the caller's aggregate, whereas the condition and the array path
    // are evaluated without it.
    list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, result);
  }
  list.SetPosition(conditionStart);
}

void TFindToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                          uint8_t options, TFormulaValue& result) {
  // Stands when the third argument is absent or is written but left blank.
  int32_t start = 1;
  if (ArgCount >= 3) {
    TFormulaValue value;
    int32_t code = 0;
    // The start is the last argument and so is read first; the text and the sought text are still
    // in the list and must be skipped on failure.
    if (!ReadSingleValue(list, info, calcState, options, value, result)) return list.SkipOperands(2);
    if (!value.IsMissingArg() && !TryGetNonNegativeInt(value, start, code)) {
      list.SkipOperands(2);
      return result.SetError(code);
    }
  }
  std::u16string text, sought;
  // Within the reads the order is text, then sought text, the reverse of how they are written in
  // the formula, so only one operand is left to skip here and none after the next read.
  if (!ReadSingleText(list, info, calcState, options, text, result)) return list.SkipNext();
  if (!ReadSingleText(list, info, calcState, options, sought, result)) return;
  if (start < 1 || start - 1 > Length(text)) return result.SetError(kErrorValue);
  if (sought.empty()) return result.SetNumber(start);
  // An exact comparison: unlike SEARCH it respects case and gives wildcards no meaning. "b" in
  // "abcb" from start 3 searches from offset 2, finds 3 and returns 4.
  const size_t found = text.find(sought, size_t(start - 1));
  if (found == std::u16string::npos) return result.SetError(kErrorValue);
  result.SetNumber(double(found + 1));
}

void TExactToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  std::u16string second, first;
  // The second text comes first; of two errors the first text's is the result.
  TFormulaValue secondError;
  // The error goes to a separate value and does not end the function, because the first text must
  // still be read, both to consume its operand and to let its error win.
  const bool secondRead = ReadSingleText(list, info, calcState, options, second, secondError);
  if (!ReadSingleText(list, info, calcState, options, first, result)) return;
  if (!secondRead) return void(result = secondError);
  // Compares code unit by code unit, so case counts and differently composed forms of the same
  // character are unequal.
  result.SetBoolean(first == second);
}

void TReptToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                          uint8_t options, TFormulaValue& result) {
  TFormulaValue value;
  int32_t count = 0, code = 0;
  // The count is read before the text, so both failure exits for it skip the text's operand.
  if (!ReadSingleValue(list, info, calcState, options, value, result)) return list.SkipNext();
  if (!TryGetNonNegativeInt(value, count, code)) {
    list.SkipNext();
    return result.SetError(code);
  }
  std::u16string text;
  if (!ReadSingleText(list, info, calcState, options, text, result)) return;
  // The product is taken in 64 bits and checked before any memory is reserved. With a limit of
  // 32,767, "ab" repeated 16,384 times would be 32,768 units and gives #VALUE!. A count of 0
  // passes and gives an empty text.
  if (int64_t(text.size()) * count > MaxCellTextLength()) return result.SetError(kErrorValue);
  std::u16string repeated;
  repeated.reserve(text.size() * size_t(count));
  for (int32_t i = 0; i < count; ++i) repeated += text;
  result.SetString(std::move(repeated));
}

void TSubstituteToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                uint8_t options, TFormulaValue& result) {
  int32_t instance = 0;  // 0: every occurrence
  if (ArgCount >= 4) {
    TFormulaValue value;
    int32_t code = 0;
    if (!ReadSingleValue(list, info, calcState, options, value, result)) return list.SkipOperands(3);
    // An instance given as 0 is refused, so 0 in this variable can keep meaning that none was
    // given.
    if (!TryGetNonNegativeInt(value, instance, code) || instance == 0) {
      list.SkipOperands(3);
      // Tells the two failures apart: a conversion that failed brings its own code, while a
      // converted 0 left code at 0 and becomes #VALUE!.
      return result.SetError(instance == 0 && code == 0 ? kErrorValue : code);
    }
  }
  std::u16string newText, oldText, text;
  if (!ReadSingleText(list, info, calcState, options, newText, result)) return list.SkipOperands(2);
  if (!ReadSingleText(list, info, calcState, options, oldText, result)) return list.SkipNext();
  if (!ReadSingleText(list, info, calcState, options, text, result)) return;
  // Besides leaving the text as it is, this protects the loops below: an empty text is found at
  // every position, and stepping by its size of 0 would never advance.
  if (oldText.empty()) return result.SetString(std::move(text));

  if (instance > 0) {
    // The n-th occurrence, each search starting one after the previous match's first character,
    // so occurrences may overlap: SUBSTITUTE("aaa", "aa", "x", 2) is "ax".
    size_t found = std::u16string::npos, from = 0;
    for (int32_t n = 0; n < instance; ++n) {
      found = text.find(oldText, from);
      // Fewer occurrences than asked for is not an error; the text comes back unchanged.
      if (found == std::u16string::npos) return result.SetString(std::move(text));
      from = found + 1;
    }
    std::u16string replaced = text.substr(0, found) + newText + text.substr(found + oldText.size());
    return SetBoundedText(result, std::move(replaced));
  }
  // Every occurrence from left to right without overlapping; the length is known before building.
  int64_t occurrences = 0;
  for (size_t at = text.find(oldText); at != std::u16string::npos; at = text.find(oldText, at + oldText.size()))
    ++occurrences;
  // Signed, since the new text may be shorter than the old. Replacing "an" with "o" in "banana"
  // has 2 occurrences: 6 + 2 * (1 - 2) = 4, the length of "booa".
  const int64_t length = int64_t(text.size()) + occurrences * (int64_t(newText.size()) - int64_t(oldText.size()));
  if (length > MaxCellTextLength()) return result.SetError(kErrorValue);
  std::u16string replaced;
  replaced.reserve(size_t(length));
  size_t from = 0;
  // Must step exactly as the counting loop does, past the whole match, or the built text would no
  // longer have the length that was checked and reserved.
  for (size_t at = text.find(oldText); at != std::u16string::npos; at = text.find(oldText, from)) {
    replaced.append(text, from, at - from);
    replaced += newText;
    from = at + oldText.size();
  }
  // Adds what follows the last match; with no match from is still 0 and this copies the whole
  // text.
  replaced.append(text, from);
  result.SetString(std::move(replaced));
}

void TCharToken::CalcNumber(TFormulaValue& result, double number) const {
  if (number < 0) return result.SetError(kErrorValue);
  // The range test has to come before the cast, because converting a double that does not fit in
  // int32_t is undefined. Codes from 256 up to the int32_t limit give #VALUE!, larger ones #NUM!.
  if (number > 2147483647.0) return result.SetError(kErrorNum);
  // The cast drops the fraction, so 65.9 gives "A" and 255.9 is still accepted as 255; a negative
  // fraction such as -0.5 was already refused above.
  const int32_t code = int32_t(number);
  if (code >= 256) return result.SetError(kErrorValue);
  result.SetString(std::u16string(1, Windows1252Char(code)));
}

}  // namespace Vexilo
