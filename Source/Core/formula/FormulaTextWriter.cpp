#include "Core/formula/FormulaTextWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

#include "Core/cells/CellAddress.h"
#include "Core/collections/UList.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/errors/FormulaTokenTexts.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/AttrTokens.h"
#include "Core/formula/tokens/CellPointerToken.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/tokens/KeptTextToken.h"
#include "Core/formula/tokens/LabelToken.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "Core/formula/tokens/TableRefToken.h"
#include "Core/formula/tokens/UserDefinedToken.h"
#include "Core/text/DigitPairs.h"
#include "Core/text/NumberText.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kRefPlaceholder = u" <Ref> ";
constexpr std::u16string_view kNamePlaceholder = u" <Name> ";
constexpr std::u16string_view kTablePlaceholder = u" <Table> ";
constexpr int32_t kDeletedSheetEntry = 0xFFFF;
constexpr char16_t kArgumentSeparator = u',';
constexpr int32_t kIntersectionId = 0x0F;
constexpr int32_t kUserDefinedFunction = 255;
// An array formula's master cell is printed once; a pointer found inside it again is not followed.
constexpr int32_t kMaxPointerDepth = 1;

// The operator texts of the binary operators 0x03..0x11 (intersection is one blank).
constexpr std::u16string_view BinaryOperatorText[] = {u"+",  u"-", u"*",  u"/", u"^", u"&", u"<", u"<=",
                                                      u"=",  u">=", u">", u"<>", u" ", u",", u":"};

// Copies count characters. The pieces of a formula are mostly a few characters: up to eight are
// moved as two words that may overlap, which costs less than a loop or a call.
inline void CopyText(char16_t* to, const char16_t* from, size_t count) {
  if (count - 4 <= 4) {
    uint64_t first, last;
    std::memcpy(&first, from, 8);
    std::memcpy(&last, from + count - 4, 8);
    std::memcpy(to, &first, 8);
    std::memcpy(to + count - 4, &last, 8);
  } else if (count < 4) {
    if (count == 0) return;
    to[0] = from[0];
    if (count == 1) return;
    to[1] = from[1];
    if (count == 3) to[2] = from[2];
  } else {
    std::memcpy(to, from, count * sizeof(char16_t));
  }
}

// A stack of a few plain values that lives in the writer itself; only a formula of very many tokens
// takes it to the heap.
template <typename T, size_t N>
class TSmallStack {
 public:
  TSmallStack() = default;
  TSmallStack(const TSmallStack&) = delete;
  TSmallStack& operator=(const TSmallStack&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* data() const { return data_; }
  T& back() { return data_[size_ - 1]; }
  T& operator[](size_t index) { return data_[index]; }
  void push_back(const T& value) { Add() = value; }
  // A new value on top, to be filled in place.
  T& Add() {
    Room(1);
    return data_[size_++];
  }
  void pop_back() { --size_; }
  // Drops count values from the top (no more than there are).
  void Drop(size_t count) { size_ -= count; }

 protected:
  void Room(size_t count) {
    if (capacity_ - size_ < count) Grow(count);
  }

  T* data_ = local_;
  size_t size_ = 0;

 private:
  [[gnu::noinline]] void Grow(size_t count) {
    std::vector<T> larger(std::max(capacity_ * 2, size_ + count));
    std::copy(data_, data_ + size_, larger.begin());
    heap_.swap(larger);
    data_ = heap_.data();
    capacity_ = heap_.size();
  }

  T local_[N];
  std::vector<T> heap_;
  size_t capacity_ = N;
};

// The pieces of a formula's text in the order its tokens give them.
class TPieceText : public TSmallStack<char16_t, 256> {
 public:
  std::u16string_view From(size_t start) const { return {data_ + start, size_ - start}; }
  // Inlined where they are called: most pieces are one character or empty white space.
  [[gnu::always_inline]] void Append(char16_t c) {
    Room(1);
    data_[size_++] = c;
  }
  [[gnu::always_inline]] void Append(std::u16string_view text) {
    if (text.empty()) return;
    Room(text.size());
    CopyText(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void Append(size_t count, char16_t c) {
    Room(count);
    std::fill_n(data_ + size_, count, c);
    size_ += count;
  }
  // Where up to count characters are written in place; End then says where they end.
  char16_t* Reserve(size_t count) {
    Room(count);
    return data_ + size_;
  }
  void End(const char16_t* end) { size_ = size_t(end - data_); }
};

// An operand or operator of the formula as a node of its text: the head is written before its
// operands, the separator between each two and the tail after the last. The three lie one after the
// other in the piece text; an operand has only a head. The nodes under a node are the ones just
// before it, from FirstNode on, as their tokens are.
// A node waiting on the stack for its operator, with the length of the texts of it and every node
// below it on the stack, so that an operator finds its operands' length at once.
struct TOperand {
  int32_t Node;
  int32_t End;
};

struct TTextNode {
  int32_t Pieces;
  int32_t HeadLength;
  int32_t SeparatorLength;
  int32_t TailLength;
  int32_t OperandCount;
  int32_t Length;     // of the node's text with its operands'
  int32_t FirstNode;
  int32_t Start;      // of an operator's text in the formula, once its own operator has placed it
};

// Writes the digits of a whole number at at; returns the end.
char16_t* PutDigits(char16_t* at, uint32_t value) {
  // Rows have at most seven digits.
  int32_t count = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : value < 10000 ? 4 : value < 100000 ? 5 : 6;
  for (uint32_t rest = value / 1000000; rest != 0; rest /= 10) ++count;
  char16_t* const end = at + count;
  char16_t* p = end;
  for (; value >= 100; value /= 100) p = PutDigitPairBefore(p, value % 100);
  if (value >= 10) {
    *--p = char16_t(u'0' + value % 10);
    value /= 10;
  }
  *--p = char16_t(u'0' + value);
  return end;
}

// Writes the letters of a column (1 = "A"), at most eight; returns the end.
char16_t* PutColumn(char16_t* at, int32_t col) {
  // Columns of a sheet have one to three letters ("XFD" is the last).
  if (col >= 1 && col <= 26) {
    *at = char16_t(u'A' + col - 1);
    return at + 1;
  }
  int32_t count = col <= 0 ? 0 : col <= 702 ? 2 : col <= 18278 ? 3 : 0;
  if (count == 0)
    for (int32_t c = col; c > 0 && count < 8; c = (c - 1) / 26) ++count;
  char16_t* const end = at + count;
  for (char16_t* p = end; p != at; col = (col - 1) / 26) *--p = char16_t(u'A' + (col - 1) % 26);
  return end;
}

// Writes an A1 reference of a cell on the sheet ("$B$7"); returns the end. At most 12 characters.
char16_t* PutCell(char16_t* at, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) {
  if (colAbsolute) *at++ = u'$';
  at = PutColumn(at, col);
  if (rowAbsolute) *at++ = u'$';
  return PutDigits(at, uint32_t(row));
}

bool OnSheet(int32_t row, int32_t col) { return row >= 1 && col >= 1 && row <= kSheetRowCount && col <= kSheetColCount; }

// The tokens are read forward once: each operand writes its text and each operator its pieces to
// the piece text, and becomes a node over the operands waiting on the stack. The formula is then laid
// out from its last node down, each node placing its pieces and giving its operands their places, so
// that no text is moved to make room for another and every error comes at the token that causes it.
class TFormulaTextWriter {
 public:
  TFormulaTextWriter(int32_t baseRow, int32_t baseCol, const TFormulaTextOptions& options, int32_t depth)
      : baseRow_(baseRow), baseCol_(baseCol), options_(options), depth_(depth) {
    r1c1_ = options.Cells != nullptr && !options.FileMode && options.ReferenceStyle == 1;
  }

  std::u16string Write(const TParsedTokenList& tokens) {
    const std::span<const TTokenPtr> list = tokens.Tokens();
    // The tokens lie apart on the heap: ask for all of them at once, so that their cache misses
    // overlap instead of coming one after the other as the loop reaches each token.
    for (const TTokenPtr& token : list) __builtin_prefetch(token.get());
    for (const TTokenPtr& token : list) WriteToken(*token);
    if (operands_.empty()) return {};
    // Operands left below the last (a malformed list) are not shown.
    const int32_t root = operands_.back().Node;
    const std::u16string_view equals =
        options_.WithoutEquals || options_.FileMode ? std::u16string_view() : FormulaTokenText(3);
    std::u16string text(equals.size() + size_t(nodes_[size_t(root)].Length), u'\0');
    CopyText(text.data(), equals.data(), equals.size());
    LayOut(root, text.data() + equals.size());
    // An array formula or data table shows as "{=...}" without another "=" before it.
    // Base ids 0x01 and 0x02 are the cell pointers of array formulas and data tables.
    const int32_t lastId = list.back()->GetBaseTokenId();
    if (!equals.empty() && (lastId == 0x01 || lastId == 0x02) && text.size() > equals.size() &&
        text[equals.size()] == u'{')
      text.erase(0, equals.size());
    return text;
  }

 private:
  // An operand's text starts with the white space waiting before it.
  void BeginOperand() {
    BeginOperandWithoutSpaces();
    if (!spaces_.empty()) pieces_.Append(spaces_);
  }
  void BeginOperandWithoutSpaces() { operandStart_ = pieces_.size(); }
  // The operand's text is what was written since it began.
  void EndOperand() {
    const int32_t index = int32_t(nodes_.size());
    TTextNode& node = nodes_.Add();
    node.Pieces = int32_t(operandStart_);
    node.HeadLength = node.Length = int32_t(pieces_.size() - operandStart_);
    node.SeparatorLength = node.TailLength = node.OperandCount = 0;
    node.FirstNode = index;
    PushOperand(index, node.Length);
    ClearSpaces();
  }
  // The white space has been placed: the next token starts without it.
  void ClearSpaces() {
    if (!spaced_) return;
    spaced_ = false;
    spaces_.clear();
    preSpaces_.clear();
    postSpaces_.clear();
  }
  void PushSpaced(std::u16string_view text) {
    BeginOperand();
    pieces_.Append(text);
    EndOperand();
  }
  void PushOperand(int32_t index, int32_t length) {
    operands_.push_back({index, (operands_.empty() ? 0 : operands_.back().End) + length});
  }
  // A malformed list (tokens damaged in the file they were read from) has fewer operands than its
  // operator takes: refused with the operator and the count, as the file's error.
  void RequireOperands(size_t count, std::u16string_view op, bool call = false) const {
    if (operands_.size() < count) RaiseTooFewOperands(count, op, call);
  }
  [[noreturn]] void RaiseTooFewOperands(size_t count, std::u16string_view op, bool call) const;
  // A node over the operandCount operands on top of the stack (and the below ones under them, which
  // its head has taken in), with the pieces written since pieces: head, separator and the tail.
  void PushNode(size_t operandCount, size_t below, size_t pieces, size_t head, size_t separator);
  // Places the text of node root and the nodes under it at out.
  void LayOut(int32_t root, char16_t* out);
  // The text of node index and the nodes under it, which are laid out no more.
  std::u16string TakeNodeText(int32_t index);

  void WriteToken(const TBaseParsedToken& token);
  void WriteBinary(int32_t baseId);
  void WriteUnary(char16_t sign);
  void WriteSpace(const TAttrSpaceToken& space);
  void HoldLabel(const TLabelToken& label);
  void WriteFunction(const TBaseParsedToken& token);
  void WriteUserFunction(int32_t argCount);
  // Ends a call whose head the piece text holds from pieces on with its parentheses and argument
  // separator, over argCount arguments (and the below operands its head has taken in).
  void EndCall(size_t pieces, size_t argCount, size_t below);
  void WriteReference(const TBaseParsedToken& token, int32_t baseId);
  void WriteArrayFormula(const TCellPointerToken& pointer);
  void WriteDataTable(const TCellPointerToken& pointer);
  void AppendQuoted(std::u16string_view text);
  void AppendNumber(double value);
  void AppendArray(const TFormulaValueArray2& values);
  void AppendCell(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute);
  void AppendArea(const TAreaToken& area);
  void AppendInt(int32_t value);
  void AppendColumn(int32_t col);
  // What the workbook's globals write, added to the piece text.
  void AppendSheetRef(int32_t externSheet);
  void AppendName(int32_t externSheet, int32_t nameIndex, bool withPrefix);

  int32_t baseRow_;
  int32_t baseCol_;
  const TFormulaTextOptions& options_;
  int32_t depth_;
  bool r1c1_ = false;
  TPieceText pieces_;
  size_t operandStart_ = 0;
  TSmallStack<TTextNode, 32> nodes_;
  TSmallStack<TOperand, 32> operands_;
  TSmallStack<int32_t, 32> laidOut_;   // operators placed whose pieces are not written yet
  bool spaced_ = false;        // one of the three below holds white space
  std::u16string spaces_;      // before the next operand or operator
  std::u16string preSpaces_;   // before an opening parenthesis
  std::u16string postSpaces_;  // before a closing parenthesis
  std::u16string label_;       // a label's text, shown in place of the reference that follows
  std::u16string globalsText_;
};

void TFormulaTextWriter::PushNode(size_t operandCount, size_t below, size_t pieces, size_t head, size_t separator) {
  const int32_t index = int32_t(nodes_.size());
  TTextNode& node = nodes_.Add();
  node.Pieces = int32_t(pieces);
  node.HeadLength = int32_t(head);
  node.SeparatorLength = int32_t(separator);
  node.TailLength = int32_t(pieces_.size() - pieces - head - separator);
  node.OperandCount = int32_t(operandCount);
  size_t length = head + node.TailLength;
  node.FirstNode = index;
  const size_t taken = operandCount + below;
  if (taken > 0) {
    const size_t first = operands_.size() - taken;
    node.FirstNode = nodes_[size_t(operands_[first].Node)].FirstNode;
    const size_t firstOperand = first + below;
    length += size_t(operands_.back().End - (firstOperand > 0 ? operands_[firstOperand - 1].End : 0));
    if (operandCount > 1) length += (operandCount - 1) * separator;
    operands_.Drop(taken);
  }
  node.Length = int32_t(length);
  PushOperand(index, node.Length);
}

void TFormulaTextWriter::LayOut(int32_t root, char16_t* out) {
  const char16_t* const pieces = pieces_.data();
  // Each operator places its pieces and its operands' texts and hands the operators among its
  // operands their places; nodes inside a user function's name, which its head holds, are never
  // reached.
  laidOut_.Drop(laidOut_.size());
  nodes_[size_t(root)].Start = 0;
  laidOut_.push_back(root);
  while (!laidOut_.empty()) {
    const int32_t n = laidOut_.back();
    laidOut_.pop_back();
    const TTextNode& node = nodes_[size_t(n)];
    const char16_t* const head = pieces + node.Pieces;
    const char16_t* const separator = head + node.HeadLength;
    char16_t* const at = out + node.Start;
    CopyText(at, head, size_t(node.HeadLength));
    char16_t* end = at + node.Length - node.TailLength;
    CopyText(end, separator + node.SeparatorLength, size_t(node.TailLength));
    // The operands from the last: each ends where the separator after it starts.
    int32_t operand = n - 1;
    for (int32_t i = node.OperandCount - 1; i >= 0; --i) {
      TTextNode& below = nodes_[size_t(operand)];
      end -= below.Length;
      if (below.OperandCount == 0 && below.TailLength == 0) {
        CopyText(end, pieces + below.Pieces, size_t(below.HeadLength));
      } else {
        below.Start = int32_t(end - out);
        laidOut_.push_back(operand);
      }
      if (i == 0) break;
      end -= node.SeparatorLength;
      CopyText(end, separator, size_t(node.SeparatorLength));
      operand = below.FirstNode - 1;
    }
  }
}

std::u16string TFormulaTextWriter::TakeNodeText(int32_t index) {
  std::u16string text(size_t(nodes_[size_t(index)].Length), u'\0');
  LayOut(index, text.data());
  return text;
}

void TFormulaTextWriter::WriteToken(const TBaseParsedToken& token) {
  const int32_t baseId = token.GetBaseTokenId();
  if (baseId >= 0x03 && baseId <= 0x11) return WriteBinary(baseId);
  switch (baseId) {
    case 0x01:
      return WriteArrayFormula(static_cast<const TCellPointerToken&>(token));
    case 0x02:
      return WriteDataTable(static_cast<const TCellPointerToken&>(token));
    case 0x12:
      return WriteUnary(u'+');
    case 0x13:
      return WriteUnary(u'-');
    case 0x14: {
      RequireOperands(1, u"%");
      const size_t pieces = pieces_.size();
      pieces_.Append(spaces_);
      pieces_.Append(u'%');
      PushNode(1, 0, pieces, 0, 0);
      return ClearSpaces();
    }
    case 0x15: {
      RequireOperands(1, u"()");
      const size_t pieces = pieces_.size();
      pieces_.Append(preSpaces_);
      pieces_.Append(u'(');
      const size_t head = pieces_.size() - pieces;
      pieces_.Append(postSpaces_);
      pieces_.Append(u')');
      PushNode(1, 0, pieces, head, 0);
      return ClearSpaces();
    }
    case 0x16:
      return PushSpaced(u"");
    case TKeptTextToken::kTokenId:
      // A formula kept as its text, or a label token (the two tokens of the engine with this id).
      if (const auto* kept = dynamic_cast<const TKeptTextToken*>(&token)) return PushSpaced(kept->Text());
      if (const auto* label = dynamic_cast<const TLabelToken*>(&token)) return HoldLabel(*label);
      RaiseXlsError(XlsErr::FormulaTokenNotSupported, {token.GetTokenId()});
    case TTableRefToken::kTokenId: {
      // Excel shows "Sales[@Amount]" where its file holds "Sales[[#This Row],[Amount]]": the text
      // given keeps the form the formula was written in, a file the long one. A table's name alone
      // stays so in both.
      const TTableReference& reference = static_cast<const TTableRefToken&>(token).Reference();
      return PushSpaced(reference.NameAlone ? reference.Table : TableReferenceText(reference, !options_.FileMode));
    }
    case 0x17:
      BeginOperand();
      AppendQuoted(static_cast<const TStrDataToken&>(token).Text());
      return EndOperand();
    case 0x19:
      if (const auto* space = dynamic_cast<const TAttrSpaceToken*>(&token)) WriteSpace(*space);
      // The one-argument SUM of binary files is a function token with the attribute's id.
      if (token.AsFunction() != nullptr) WriteFunction(token);
      return;
    case 0x1A: case 0x1B: case 0x26: case 0x27: case 0x28: case 0x29: case 0x2E: case 0x2F:
      return;
    case 0x1C:
      return PushSpaced(ErrorCodeText(static_cast<const TDataToken&>(token).Value().AsError()));
    case 0x1D:
      return PushSpaced(FormulaTokenText(static_cast<const TDataToken&>(token).Value().AsBoolean() ? 1 : 2));
    case 0x1E:
    case 0x1F:
      BeginOperand();
      AppendNumber(static_cast<const TDataToken&>(token).Value().AsNumber());
      return EndOperand();
    case 0x20:
      BeginOperand();
      AppendArray(static_cast<const TArrayDataToken&>(token).Data());
      return EndOperand();
    case 0x21:
    case 0x22:
      return WriteFunction(token);
    case 0x23: {
      if (options_.Globals == nullptr) return PushSpaced(kNamePlaceholder);
      BeginOperand();
      AppendName(-1, static_cast<const TNameToken&>(token).NameIndex - 1, false);
      return EndOperand();
    }
    case 0x39: {
      if (options_.Globals == nullptr) return PushSpaced(kNamePlaceholder);
      const auto& name = static_cast<const TNameXToken&>(token);
      BeginOperand();
      AppendName(name.ExternSheet, name.NameIndex - 1, true);
      return EndOperand();
    }
    case 0x24: case 0x25: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x3A: case 0x3B: case 0x3C: case 0x3D:
      return WriteReference(token, baseId);
    default:
      RaiseXlsError(XlsErr::FormulaTokenNotSupported, {token.GetTokenId()});
  }
}

void TFormulaTextWriter::WriteBinary(int32_t baseId) {
  const std::u16string_view op = BinaryOperatorText[baseId - 0x03];
  RequireOperands(2, baseId == kIntersectionId ? std::u16string_view(u"of intersection") : op);
  const size_t pieces = pieces_.size();
  // The intersection is the one blank right after its left operand; white space read after it
  // follows it, so that the text reads back as an intersection.
  if (baseId == kIntersectionId) {
    pieces_.Append(op);
    pieces_.Append(spaces_);
  } else {
    pieces_.Append(spaces_);
    pieces_.Append(op);
  }
  PushNode(2, 0, pieces, 0, pieces_.size() - pieces);
  ClearSpaces();
}

void TFormulaTextWriter::WriteUnary(char16_t sign) {
  RequireOperands(1, std::u16string_view(&sign, 1));
  const size_t pieces = pieces_.size();
  pieces_.Append(spaces_);
  pieces_.Append(sign);
  PushNode(1, 0, pieces, pieces_.size() - pieces, 0);
  ClearSpaces();
}

void TFormulaTextWriter::WriteSpace(const TAttrSpaceToken& space) {
  std::u16string* target = space.Kind <= 1 ? &spaces_ : space.Kind <= 3 ? &preSpaces_ : space.Kind <= 5 ? &postSpaces_ : nullptr;
  if (target == nullptr) return;  // the space kinds at the start of a formula are not written
  target->append(size_t(space.Count), space.Kind % 2 == 0 ? u' ' : u'\n');
  spaced_ = true;
}

void TFormulaTextWriter::WriteFunction(const TBaseParsedToken& token) {
  const auto& function = static_cast<const TBaseFunctionToken&>(token);
  const TCellFunctionData& data = function.GetFunctionData();
  const bool userDefined = data.Id == kUserDefinedFunction;
  const int32_t argCount = userDefined ? function.ArgCount - 1 : function.ArgCount;
  if (argCount < 0) RaiseFileValueError(u"a call of a user-defined function has no operand for its name");
  if (userDefined) return WriteUserFunction(argCount);
  RequireOperands(size_t(argCount), data.Name, true);
  const size_t pieces = pieces_.size();
  pieces_.Append(spaces_);
  if (options_.FileMode && data.IsFutureInXlsx) pieces_.Append(u"_xlfn.");
  pieces_.Append(data.Name);
  EndCall(pieces, size_t(argCount), 0);
}

void TFormulaTextWriter::RaiseTooFewOperands(size_t count, std::u16string_view op, bool call) const {
  RaiseFileValueError((call ? u"a call of " : u"the operator ") + std::u16string(op) + u" takes " +
                      IntToString(int32_t(count)) + (count == 1 ? u" operand" : u" operands") +
                      u" where the formula has " + IntToString(int32_t(operands_.size())) + u" before it");
}

void TFormulaTextWriter::EndCall(size_t pieces, size_t argCount, size_t below) {
  pieces_.Append(u'(');
  pieces_.Append(preSpaces_);
  const size_t head = pieces_.size() - pieces;
  pieces_.Append(kArgumentSeparator);
  pieces_.Append(postSpaces_);
  pieces_.Append(u')');
  PushNode(argCount, below, pieces, head, 1);
  ClearSpaces();
}

void TFormulaTextWriter::WriteUserFunction(int32_t argCount) {
  // The name operand stands below the arguments and carries the white space written before the call;
  // the head takes its text in, with the name to show in place of the internal one.
  RequireOperands(size_t(argCount) + 1, u"a user-defined function", true);
  const std::u16string written = TakeNodeText(operands_[operands_.size() - 1 - size_t(argCount)].Node);
  const size_t skip = std::min(written.find_first_not_of(u" \n"), written.size());
  std::u16string shown;
  const bool named = options_.Globals != nullptr && options_.Globals->UserFunctionName(std::u16string_view(written).substr(skip), shown);
  const size_t pieces = pieces_.size();
  pieces_.Append(spaces_);
  pieces_.Append(std::u16string_view(written).substr(0, named ? skip : written.size()));
  if (named) pieces_.Append(shown);
  EndCall(pieces, size_t(argCount), 1);
}

void TFormulaTextWriter::AppendQuoted(std::u16string_view text) {
  const size_t start = pieces_.size();
  char16_t* at = pieces_.Reserve(2 * text.size() + 2);
  *at++ = u'"';
  for (char16_t c : text) {
    *at++ = c;
    if (c == u'"') *at++ = c;
  }
  *at++ = u'"';
  pieces_.End(at);
  if (options_.MaxStringLength > 0 && int32_t(text.size()) > options_.MaxStringLength)
    RaiseCoreError(VxlErr::FormulaStringTooLong, {pieces_.From(start), u""});
}

void TFormulaTextWriter::AppendInt(int32_t value) {
  char16_t* at = pieces_.Reserve(11);
  if (value < 0) *at++ = u'-';
  pieces_.End(PutDigits(at, value < 0 ? 0u - uint32_t(value) : uint32_t(value)));
}

void TFormulaTextWriter::AppendNumber(double value) {
  if (value >= -1e9 && value <= 1e9 && value == double(int32_t(value)) && !(value == 0 && std::signbit(value)))
    return AppendInt(int32_t(value));
  // An exponent shows as Excel shows it in a formula: signed, of two digits at least (1.001E-05,
  // 1E+300).
  std::u16string text = FloatToStrInvariant(value);
  const size_t e = text.find(u'E');
  if (e != std::u16string::npos) {
    size_t digits = e + 1;
    if (digits < text.size() && text[digits] != u'-' && text[digits] != u'+') text.insert(digits, 1, u'+');
    ++digits;
    if (text.size() - digits == 1) text.insert(digits, 1, u'0');
  }
  pieces_.Append(text);
}

void TFormulaTextWriter::AppendColumn(int32_t col) { pieces_.End(PutColumn(pieces_.Reserve(8), col)); }

void TFormulaTextWriter::AppendArray(const TFormulaValueArray2& values) {
  pieces_.Append(u'{');
  for (size_t r = 0; r < values.size(); ++r) {
    if (r > 0) pieces_.Append(u';');
    for (size_t c = 0; c < values[r].size(); ++c) {
      if (c > 0) pieces_.Append(u',');
      const TSingleFormulaValue& item = values[r][c];
      if (item.IsNumber()) AppendNumber(item.AsNumber());
      else if (item.IsString()) AppendQuoted(item.AsString());
      else if (item.IsBoolean()) pieces_.Append(FormulaTokenText(item.AsBoolean() ? 1 : 2));
      else if (item.IsError()) pieces_.Append(ErrorCodeText(item.AsError()));
      else RaiseXlsError(XlsErr::FormulaTokenNotSupported, {u""});  // an empty element has no text
    }
  }
  pieces_.Append(u'}');
}

void TFormulaTextWriter::AppendCell(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) {
  if (!OnSheet(row, col)) return pieces_.Append(ErrorCodeText(kErrorRef));
  if (r1c1_) return pieces_.Append(R1C1Text(row, col, baseRow_, baseCol_, rowAbsolute, colAbsolute));
  pieces_.End(PutCell(pieces_.Reserve(12), row, col, rowAbsolute, colAbsolute));
}

void TFormulaTextWriter::AppendArea(const TAreaToken& area) {
  const int32_t rowOffset = options_.RowOffset, colOffset = options_.ColOffset;
  const int32_t firstRow = area.GetRowFor(area.FirstRow, area.FirstRowAbsolute, baseRow_, rowOffset) + 1;
  const int32_t lastRow = area.GetRowFor(area.LastRow, area.LastRowAbsolute, baseRow_, rowOffset) + 1;
  const int32_t firstCol = area.GetColFor(area.FirstCol, area.FirstColAbsolute, baseCol_, colOffset) + 1;
  const int32_t lastCol = area.GetColFor(area.LastCol, area.LastColAbsolute, baseCol_, colOffset) + 1;
  // Whole rows (every column) and whole columns (every row) print without the other coordinate.
  auto line = [&](int32_t first, int32_t last, bool firstAbsolute, bool lastAbsolute, bool rows) {
    auto part = [&](int32_t value, bool absolute) {
      if (r1c1_) {
        pieces_.Append(rows ? u'R' : u'C');
        pieces_.Append(R1C1Part(value, rows ? baseRow_ : baseCol_, absolute));
        return;
      }
      if (absolute) pieces_.Append(u'$');
      if (rows) AppendInt(value);
      else AppendColumn(value);
    };
    part(first, firstAbsolute);
    if (r1c1_ && first == last && firstAbsolute == lastAbsolute) return;
    pieces_.Append(u':');
    part(last, lastAbsolute);
  };
  // An area prints as an area even when it holds one cell: Excel keeps SUM(B6:B6) and $I$16:$I$16 as
  // written (a single cell written as such is a reference token of its own).
  if (firstCol == 1 && lastCol == kSheetColCount) {
    line(firstRow, lastRow, area.FirstRowAbsolute, area.LastRowAbsolute, true);
  } else if (firstRow == 1 && lastRow == kSheetRowCount) {
    line(firstCol, lastCol, area.FirstColAbsolute, area.LastColAbsolute, false);
  } else if (!r1c1_ && OnSheet(firstRow, firstCol) && OnSheet(lastRow, lastCol)) {
    // The usual range: both corners written at once.
    char16_t* at = PutCell(pieces_.Reserve(25), firstRow, firstCol, area.FirstRowAbsolute, area.FirstColAbsolute);
    *at++ = u':';
    pieces_.End(PutCell(at, lastRow, lastCol, area.LastRowAbsolute, area.LastColAbsolute));
  } else {
    AppendCell(firstRow, firstCol, area.FirstRowAbsolute, area.FirstColAbsolute);
    pieces_.Append(u':');
    AppendCell(lastRow, lastCol, area.LastRowAbsolute, area.LastColAbsolute);
  }
}

void TFormulaTextWriter::AppendSheetRef(int32_t externSheet) {
  globalsText_.clear();
  options_.Globals->AppendSheetRefText(globalsText_, externSheet, options_.MacroSheet, options_.FileMode);
  pieces_.Append(globalsText_);
}

void TFormulaTextWriter::AppendName(int32_t externSheet, int32_t nameIndex, bool withPrefix) {
  globalsText_.clear();
  if (withPrefix) options_.Globals->AppendNamePrefix(globalsText_, externSheet, nameIndex, options_.FileMode);
  options_.Globals->AppendNameText(globalsText_, externSheet, nameIndex, options_.FileMode);
  pieces_.Append(globalsText_);
}

// A cell's formula shows the label, quoted, where the file has a label token before a reference; the
// stored form (file mode) has the reference, and without the label's text (a virtual read keeps no
// cells) the reference shows too.
void TFormulaTextWriter::HoldLabel(const TLabelToken& label) {
  label_.clear();
  std::u16string text;
  if (options_.FileMode || options_.Cells == nullptr || !options_.Cells->LabelAt(label.LabelRow(), label.LabelCol(), text))
    return;
  label_ += u'\'';
  for (char16_t c : text) {
    label_ += c;
    if (c == u'\'') label_ += c;
  }
  label_ += u'\'';
}

// Bits by base id: the references to one cell, and the ones that stand for a deleted reference.
constexpr uint64_t IdBits(std::initializer_list<int32_t> ids) {
  uint64_t bits = 0;
  for (int32_t id : ids) bits |= uint64_t(1) << id;
  return bits;
}
constexpr uint64_t kCellReferenceIds = IdBits({0x24, 0x2A, 0x2C, 0x3A, 0x3C});
constexpr uint64_t kInvalidReferenceIds = IdBits({0x2A, 0x2B, 0x3C, 0x3D});

void TFormulaTextWriter::WriteReference(const TBaseParsedToken& token, int32_t baseId) {
  if (!label_.empty()) {
    PushSpaced(label_);
    label_.clear();
    return;
  }
  const bool is3d = baseId >= 0x3A;
  const bool invalid = ((kInvalidReferenceIds >> baseId) & 1) != 0;
  const bool isCell = ((kCellReferenceIds >> baseId) & 1) != 0;
  bool sheetGone = false;  // the sheet part printed #REF!
  if (is3d) {
    if (options_.Globals == nullptr) return PushSpaced(kRefPlaceholder);
    const int32_t externSheet = token.GetExternSheet();
    if (externSheet == kDeletedSheetEntry) {
      if (isCell) return PushSpaced(ErrorCodeText(kErrorRef));
      BeginOperand();
      pieces_.Append(ErrorCodeText(kErrorRef));
      sheetGone = true;
    } else if (options_.FileMode && externSheet >= options_.Globals->ExternSheetCount()) {
      return PushSpaced(ErrorCodeText(kErrorNA));
    } else if (options_.FileMode && baseId == 0x3C && !options_.Globals->ExternSheetHasSheet(externSheet)) {
      return PushSpaced(ErrorCodeText(kErrorRef));
    } else {
      BeginOperand();
      AppendSheetRef(externSheet);
      sheetGone = globalsText_ == ErrorCodeText(kErrorRef);
    }
  } else {
    BeginOperand();
  }
  if (invalid) {
    // A deleted reference on a sheet that is gone too shows #REF! once, as Excel shows it.
    if (!sheetGone) pieces_.Append(ErrorCodeText(kErrorRef));
  } else if (isCell) {
    const auto& cell = static_cast<const TRefToken&>(token);
    AppendCell(cell.GetRowFor(cell.Row, cell.RowAbsolute, baseRow_, options_.RowOffset) + 1,
               cell.GetColFor(cell.Col, cell.ColAbsolute, baseCol_, options_.ColOffset) + 1, cell.RowAbsolute,
               cell.ColAbsolute);
  } else {
    AppendArea(static_cast<const TAreaToken&>(token));
  }
  EndOperand();
}

void TFormulaTextWriter::WriteArrayFormula(const TCellPointerToken& pointer) {
  const TParsedTokenList* master =
      options_.Cells != nullptr && depth_ < kMaxPointerDepth ? options_.Cells->ArrayFormulaAt(pointer.Row, pointer.Col)
                                                             : nullptr;
  if (master == nullptr) return PushSpaced(kRefPlaceholder);
  TFormulaTextOptions inner = options_;
  inner.WithoutEquals = false;
  inner.RowOffset = inner.ColOffset = 0;  // the block's own tokens, read for its master
  const std::u16string formula = TFormulaTextWriter(baseRow_, baseCol_, inner, depth_ + 1).Write(*master);
  BeginOperandWithoutSpaces();
  if (options_.FileMode) {
    pieces_.Append(formula);
  } else {
    pieces_.Append(u'{');
    pieces_.Append(formula);
    pieces_.Append(u'}');
  }
  EndOperand();
}

void TFormulaTextWriter::WriteDataTable(const TCellPointerToken& pointer) {
  TDataTableInputs table;
  if (options_.Cells == nullptr || !options_.Cells->DataTableAt(pointer.Row, pointer.Col, table))
    return PushSpaced(kTablePlaceholder);
  // Input cells: absolute in R1C1 output, relative in A1 output.
  BeginOperandWithoutSpaces();
  pieces_.Append(u"{=TABLE(");
  if ((table.Flags & 0x0C) != 0) {
    AppendCell(table.Row1 + 1, table.Col1 + 1, r1c1_, r1c1_);
    pieces_.Append(u',');
  } else {
    pieces_.Append(u',');
    AppendCell(table.Row1 + 1, table.Col1 + 1, r1c1_, r1c1_);
  }
  if ((table.Flags & 0x08) != 0) AppendCell(table.Row2 + 1, table.Col2 + 1, r1c1_, r1c1_);
  pieces_.Append(u")}");
  EndOperand();
}

}  // namespace

std::u16string TokensToFormulaText(const TParsedTokenList& tokens, int32_t baseRow, int32_t baseCol,
                                   const TFormulaTextOptions& options) {
  return TFormulaTextWriter(baseRow, baseCol, options, 0).Write(tokens);
}

namespace {

TFormulaTextOptions TextOptions(int32_t referenceStyle, bool fileMode, int32_t maxStringLength,
                                const IFormulaTextGlobals* globals, const IFormulaTextCells* cells) {
  TFormulaTextOptions options;
  options.Cells = cells;
  options.Globals = globals;
  options.MaxStringLength = maxStringLength;
  options.FileMode = fileMode;
  options.ReferenceStyle = referenceStyle;
  return options;
}

}  // namespace

std::u16string GetFormulaTextEx(const TParsedTokenList& tokens, int32_t baseRow, int32_t baseCol,
                                int32_t referenceStyle, bool fileMode, int32_t maxStringLength,
                                const IFormulaTextGlobals* globals, const IFormulaTextCells* cells) {
  return TokensToFormulaText(tokens, baseRow, baseCol, TextOptions(referenceStyle, fileMode, maxStringLength, globals, cells));
}

std::u16string GetFormulaTextOfCell(const TParsedTokenList& tokens, int32_t baseRow, int32_t baseCol,
                                    int32_t referenceStyle, const IFormulaTextCells* cells,
                                    const IFormulaTextGlobals* globals, int32_t rowOffset, int32_t colOffset) {
  TFormulaTextOptions options = TextOptions(referenceStyle, false, 0, globals, cells);
  options.RowOffset = rowOffset;
  options.ColOffset = colOffset;
  return TokensToFormulaText(tokens, baseRow, baseCol, options);
}

}  // namespace Vexilo
