#include "Core/formula/FormulaTextWriter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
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
#include "Core/formula/KeptTextToken.h"
#include "Core/formula/LabelToken.h"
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
constexpr int32_t kIntersectionId = 0x0F;
constexpr int32_t kUserDefinedFunction = 255;
// An array formula's master cell is printed once; a pointer found inside it again is not followed.
constexpr int32_t kMaxPointerDepth = 1;

// The operator texts of the binary operators 0x03..0x11 (intersection is one blank).
constexpr std::u16string_view BinaryOperatorText[] = {u"+",  u"-", u"*",  u"/", u"^", u"&", u"<", u"<=",
                                                      u"=",  u">=", u">", u"<>", u" ", u",", u":"};

// The starts of the texts on the stack. A formula holds a few operands at once, so they live in the
// writer itself; only a formula of very many arguments takes them to the heap.
class TOperandStarts {
 public:
  TOperandStarts() = default;
  TOperandStarts(const TOperandStarts&) = delete;
  TOperandStarts& operator=(const TOperandStarts&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int32_t back() const { return data_[size_ - 1]; }
  int32_t operator[](size_t index) const { return data_[index]; }
  void push_back(int32_t start) {
    if (size_ == capacity_) Grow();
    data_[size_++] = start;
  }
  void pop_back() { --size_; }
  // Drops count starts from the top (no more than there are).
  void Drop(size_t count) { size_ -= count; }

 private:
  void Grow() {
    std::vector<int32_t> larger(capacity_ * 2);
    std::copy(data_, data_ + size_, larger.begin());
    heap_.swap(larger);
    data_ = heap_.data();
    capacity_ = heap_.size();
  }

  int32_t local_[32];
  std::vector<int32_t> heap_;
  int32_t* data_ = local_;
  size_t size_ = 0;
  size_t capacity_ = std::size(local_);
};

// The pieces of a reference are a few characters: they are copied one by one, not through memmove.
char16_t* PutText(char16_t* at, std::u16string_view text) {
  for (char16_t c : text) *at++ = c;
  return at;
}

// Writes the digits of a whole number at at; returns the end.
char16_t* PutDigits(char16_t* at, uint32_t value) {
  // Rows have at most seven digits.
  int32_t count = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : value < 10000 ? 4 : value < 100000 ? 5 : 6;
  for (uint32_t rest = value / 1000000; rest != 0; rest /= 10) ++count;
  char16_t* const end = at + count;
  // Two digits a step.
  char16_t* p = end;
  for (; value >= 100; value /= 100) {
    const uint32_t pair = value % 100;
    *--p = char16_t(u'0' + pair % 10);
    *--p = char16_t(u'0' + pair / 10);
  }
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
  int32_t count = col <= 0 ? 0 : col <= 26 ? 1 : col <= 702 ? 2 : col <= 18278 ? 3 : 0;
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

// The texts of the stack live in one buffer, each from its start to the next one's (the top to the
// end): operands append, operators insert their text between their operands, so a formula is built
// without a string per token.
class TFormulaTextWriter {
 public:
  TFormulaTextWriter(int32_t baseRow, int32_t baseCol, const TFormulaTextOptions& options, int32_t depth)
      : baseRow_(baseRow), baseCol_(baseCol), options_(options), depth_(depth) {
    r1c1_ = options.Cells != nullptr && !options.FileMode && options.ReferenceStyle == 1;
  }

  std::u16string Write(const TParsedTokenList& tokens) {
    const bool equals = !options_.WithoutEquals && !options_.FileMode;
    buffer_.reserve(64);
    if (equals) buffer_ = FormulaTokenText(3);  // "=", dropped again when the formula is an array formula
    const int32_t count = tokens.Count();
    for (int32_t i = 0; i < count; ++i) WriteToken(tokens.GetToken(i));
    if (starts_.empty()) return {};
    const size_t top = size_t(starts_.back());
    // An array formula or data table shows as "{=...}" without another "=" before it.
    // Base ids 0x01 and 0x02 are the cell pointers of array formulas and data tables.
    const int32_t lastId = tokens.GetToken(count - 1).GetBaseTokenId();
    const bool pointer = (lastId == 0x01 || lastId == 0x02) && top < buffer_.size() && buffer_[top] == u'{';
    const size_t prefix = equals && !pointer ? 1 : 0;
    if (top == (equals ? 1 : 0)) {
      // The usual case: the whole buffer is the formula.
      if (equals && pointer) buffer_.erase(0, 1);
      return std::move(buffer_);
    }
    std::u16string text = buffer_.substr(0, prefix);
    text += std::u16string_view(buffer_).substr(top);
    return text;
  }

 private:
  // A new text on the stack starts with the white space waiting before it.
  void BeginOperand() {
    starts_.push_back(int32_t(buffer_.size()));
    if (!spaces_.empty()) buffer_ += spaces_;
  }
  // The white space has been placed: the next token starts without it.
  void EndOperand() {
    spaces_.clear();
    preSpaces_.clear();
    postSpaces_.clear();
  }
  void PushSpaced(std::u16string_view text) {
    BeginOperand();
    buffer_ += text;
    EndOperand();
  }
  // The start of the text count places below the top (0 the top); a malformed list has too few.
  size_t OperandStart(size_t fromTop) const {
    if (starts_.size() <= fromTop) RaiseIndexOutOfBounds();
    return size_t(starts_[starts_.size() - 1 - fromTop]);
  }
  void Insert(size_t position, std::u16string_view text) { buffer_.insert(position, text.data(), text.size()); }
  // The pieces one after the other at position: the text after it moves once, and no string is
  // built to join them.
  void Insert(size_t position, std::initializer_list<std::u16string_view> pieces) {
    size_t length = 0;
    for (std::u16string_view piece : pieces) length += piece.size();
    if (length == 0) return;
    buffer_.insert(position, length, u'\0');
    char16_t* at = buffer_.data() + position;
    for (std::u16string_view piece : pieces) at = std::copy(piece.begin(), piece.end(), at);
  }
  // The arguments on top of the stack moved apart in one pass: separator between each two and the
  // head pieces before the first (at the end of the buffer when there are none).
  void SpreadArguments(int32_t argCount, std::initializer_list<std::u16string_view> head, std::u16string_view separator);

  void WriteToken(const TBaseParsedToken& token);
  void WriteBinary(int32_t baseId);
  void WriteUnary(std::u16string_view sign);
  void WriteSpace(const TAttrSpaceToken& space);
  void HoldLabel(const TLabelToken& label);
  void WriteFunction(const TBaseParsedToken& token);
  void WriteUserFunction(int32_t argCount);
  void WriteReference(const TBaseParsedToken& token, int32_t baseId);
  void WriteArrayFormula(const TCellPointerToken& pointer);
  void WriteDataTable(const TCellPointerToken& pointer);
  void AppendQuoted(std::u16string& out, std::u16string_view text) const;
  void AppendNumber(double value);
  void AppendArray(const TFormulaValueArray2& values);
  void AppendCell(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute);
  void AppendArea(const TAreaToken& area);
  void AppendInt(int32_t value);
  void AppendColumn(int32_t col);

  int32_t baseRow_;
  int32_t baseCol_;
  const TFormulaTextOptions& options_;
  int32_t depth_;
  bool r1c1_ = false;
  std::u16string buffer_;
  TOperandStarts starts_;
  std::u16string spaces_;      // before the next operand or operator
  std::u16string preSpaces_;   // before an opening parenthesis
  std::u16string postSpaces_;  // before a closing parenthesis
  std::u16string label_;       // a label's text, shown in place of the reference that follows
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
    case 0x14:
      OperandStart(0);
      buffer_ += spaces_;
      buffer_ += u'%';
      return EndOperand();
    case 0x15:
      Insert(OperandStart(0), {preSpaces_, u"("});
      buffer_ += postSpaces_;
      buffer_ += u')';
      return EndOperand();
    case 0x16:
      return PushSpaced(u"");
    case TKeptTextToken::kTokenId:
      // A formula kept as its text, or a label token (the two tokens of the engine with this id).
      if (const auto* kept = dynamic_cast<const TKeptTextToken*>(&token)) return PushSpaced(kept->Text());
      if (const auto* label = dynamic_cast<const TLabelToken*>(&token)) return HoldLabel(*label);
      RaiseXlsError(XlsErr::FormulaTokenNotSupported, {token.GetTokenId()});
    case 0x17:
      BeginOperand();
      AppendQuoted(buffer_, static_cast<const TDataToken&>(token).Value().AsString());
      return EndOperand();
    case 0x19:
      if (const auto* space = dynamic_cast<const TAttrSpaceToken*>(&token)) WriteSpace(*space);
      // The one-argument SUM of binary files is a function token with the attribute's id.
      if (dynamic_cast<const TBaseFunctionToken*>(&token) != nullptr) WriteFunction(token);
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
      const auto& name = static_cast<const TNameToken&>(token);
      BeginOperand();
      options_.Globals->AppendNameText(buffer_, -1, name.NameIndex - 1, options_.FileMode);
      return EndOperand();
    }
    case 0x39: {
      if (options_.Globals == nullptr) return PushSpaced(kNamePlaceholder);
      const auto& name = static_cast<const TNameXToken&>(token);
      BeginOperand();
      options_.Globals->AppendNamePrefix(buffer_, name.ExternSheet, name.NameIndex - 1, options_.FileMode);
      options_.Globals->AppendNameText(buffer_, name.ExternSheet, name.NameIndex - 1, options_.FileMode);
      return EndOperand();
    }
    case 0x24: case 0x25: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x3A: case 0x3B: case 0x3C: case 0x3D:
      return WriteReference(token, baseId);
    default:
      RaiseXlsError(XlsErr::FormulaTokenNotSupported, {token.GetTokenId()});
  }
}

void TFormulaTextWriter::WriteBinary(int32_t baseId) {
  const size_t right = OperandStart(0);
  OperandStart(1);
  const std::u16string_view op = BinaryOperatorText[baseId - 0x03];
  // The intersection is the one blank right after its left operand; white space read after it
  // follows it, so that the text reads back as an intersection.
  if (baseId == kIntersectionId) Insert(right, {op, spaces_});
  else Insert(right, {spaces_, op});
  starts_.pop_back();
  EndOperand();
}

void TFormulaTextWriter::WriteUnary(std::u16string_view sign) {
  Insert(OperandStart(0), {spaces_, sign});
  EndOperand();
}

void TFormulaTextWriter::WriteSpace(const TAttrSpaceToken& space) {
  std::u16string* target = space.Kind <= 1 ? &spaces_ : space.Kind <= 3 ? &preSpaces_ : space.Kind <= 5 ? &postSpaces_ : nullptr;
  if (target == nullptr) return;  // the space kinds at the start of a formula are not written
  target->append(size_t(space.Count), space.Kind % 2 == 0 ? u' ' : u'\n');
}

void TFormulaTextWriter::WriteFunction(const TBaseParsedToken& token) {
  const auto& function = static_cast<const TBaseFunctionToken&>(token);
  const TCellFunctionData& data = function.GetFunctionData();
  const bool userDefined = data.Id == kUserDefinedFunction;
  const int32_t argCount = userDefined ? function.ArgCount - 1 : function.ArgCount;
  if (argCount < 0) RaiseIndexOutOfBounds();
  if (userDefined) {
    WriteUserFunction(argCount);
  } else {
    const std::u16string_view prefix = options_.FileMode && data.IsFutureInXlsx ? std::u16string_view(u"_xlfn.") : u"";
    const size_t start = argCount > 0 ? OperandStart(size_t(argCount - 1)) : buffer_.size();
    SpreadArguments(argCount, {spaces_, prefix, data.Name, u"(", preSpaces_}, FormulaTokenText(6));
    if (argCount > 0) starts_.Drop(size_t(argCount - 1));
    else starts_.push_back(int32_t(start));
  }
  buffer_ += postSpaces_;
  buffer_ += u')';
  EndOperand();
}

void TFormulaTextWriter::WriteUserFunction(int32_t argCount) {
  // The name operand stands below the arguments and carries the white space written before the call.
  const size_t nameStart = OperandStart(size_t(argCount));
  const size_t open = argCount > 0 ? OperandStart(size_t(argCount - 1)) : buffer_.size();
  SpreadArguments(argCount, {u"(", preSpaces_}, FormulaTokenText(6));
  const std::u16string_view written = std::u16string_view(buffer_).substr(nameStart, open - nameStart);
  const size_t skip = std::min(written.find_first_not_of(u" \n"), written.size());
  std::u16string shown;
  if (options_.Globals != nullptr && options_.Globals->UserFunctionName(written.substr(skip), shown))
    buffer_.replace(nameStart + skip, open - nameStart - skip, shown);
  Insert(nameStart, spaces_);
  starts_.Drop(size_t(argCount));
}

void TFormulaTextWriter::SpreadArguments(int32_t argCount, std::initializer_list<std::u16string_view> head,
                                         std::u16string_view separator) {
  size_t headLength = 0;
  for (std::u16string_view piece : head) headLength += piece.size();
  const size_t first = argCount > 0 ? OperandStart(size_t(argCount - 1)) : buffer_.size();
  size_t end = buffer_.size();
  buffer_.resize(end + headLength + size_t(std::max(argCount - 1, 0)) * separator.size());
  char16_t* const data = buffer_.data();
  // From the last argument down, each moves by the head and the separators before it.
  for (int32_t i = 0; i < argCount; ++i) {
    const size_t start = OperandStart(size_t(i));
    const size_t shift = headLength + size_t(argCount - 1 - i) * separator.size();
    std::copy_backward(data + start, data + end, data + end + shift);
    if (i + 1 < argCount) PutText(data + start + shift - separator.size(), separator);
    end = start;
  }
  char16_t* at = data + first;
  for (std::u16string_view piece : head) at = std::copy(piece.begin(), piece.end(), at);
}

void TFormulaTextWriter::AppendQuoted(std::u16string& out, std::u16string_view text) const {
  const size_t start = out.size();
  out += u'"';
  for (char16_t c : text) {
    out += c;
    if (c == u'"') out += c;
  }
  out += u'"';
  if (options_.MaxStringLength > 0 && int32_t(text.size()) > options_.MaxStringLength)
    RaiseCoreError(VxlErr::FormulaStringTooLong, {std::u16string_view(out).substr(start), u""});
}

void TFormulaTextWriter::AppendInt(int32_t value) { Vexilo::AppendInt(buffer_, value); }

void TFormulaTextWriter::AppendNumber(double value) {
  if (value >= -1e9 && value <= 1e9 && value == double(int32_t(value)) && !(value == 0 && std::signbit(value)))
    return AppendInt(int32_t(value));
  buffer_ += FloatToStrInvariant(value);
}

void TFormulaTextWriter::AppendColumn(int32_t col) {
  char16_t letters[8];
  buffer_.append(letters, size_t(PutColumn(letters, col) - letters));
}

void TFormulaTextWriter::AppendArray(const TFormulaValueArray2& values) {
  buffer_ += u'{';
  for (size_t r = 0; r < values.size(); ++r) {
    if (r > 0) buffer_ += u';';
    for (size_t c = 0; c < values[r].size(); ++c) {
      if (c > 0) buffer_ += u',';
      const TSingleFormulaValue& item = values[r][c];
      if (item.IsNumber()) AppendNumber(item.AsNumber());
      else if (item.IsString()) AppendQuoted(buffer_, item.AsString());
      else if (item.IsBoolean()) buffer_ += FormulaTokenText(item.AsBoolean() ? 1 : 2);
      else if (item.IsError()) buffer_ += ErrorCodeText(item.AsError());
      else RaiseXlsError(XlsErr::FormulaTokenNotSupported, {u""});  // an empty element has no text
    }
  }
  buffer_ += u'}';
}

void TFormulaTextWriter::AppendCell(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) {
  if (!OnSheet(row, col)) {
    buffer_ += ErrorCodeText(kErrorRef);
    return;
  }
  if (r1c1_) {
    buffer_ += R1C1Text(row, col, baseRow_, baseCol_, rowAbsolute, colAbsolute);
    return;
  }
  char16_t text[12];
  buffer_.append(text, size_t(PutCell(text, row, col, rowAbsolute, colAbsolute) - text));
}

void TFormulaTextWriter::AppendArea(const TAreaToken& area) {
  const int32_t firstRow = area.FirstRowForCell(baseRow_) + 1, lastRow = area.LastRowForCell(baseRow_) + 1;
  const int32_t firstCol = area.FirstColForCell(baseCol_) + 1, lastCol = area.LastColForCell(baseCol_) + 1;
  // Whole rows (every column) and whole columns (every row) print without the other coordinate.
  auto line = [&](int32_t first, int32_t last, bool firstAbsolute, bool lastAbsolute, bool rows) {
    auto part = [&](int32_t value, bool absolute) {
      if (r1c1_) {
        buffer_ += rows ? u'R' : u'C';
        buffer_ += R1C1Part(value, rows ? baseRow_ : baseCol_, absolute);
        return;
      }
      if (absolute) buffer_ += u'$';
      if (rows) AppendInt(value);
      else AppendColumn(value);
    };
    part(first, firstAbsolute);
    if (r1c1_ && first == last && firstAbsolute == lastAbsolute) return;
    buffer_ += u':';
    part(last, lastAbsolute);
  };
  if (firstCol == 1 && lastCol == kSheetColCount) {
    line(firstRow, lastRow, area.FirstRowAbsolute, area.LastRowAbsolute, true);
  } else if (firstRow == 1 && lastRow == kSheetRowCount) {
    line(firstCol, lastCol, area.FirstColAbsolute, area.LastColAbsolute, false);
  } else if (!r1c1_ && OnSheet(firstRow, firstCol) && OnSheet(lastRow, lastCol)) {
    // The usual range: both corners written at once.
    char16_t text[25];
    char16_t* at = PutCell(text, firstRow, firstCol, area.FirstRowAbsolute, area.FirstColAbsolute);
    *at++ = u':';
    at = PutCell(at, lastRow, lastCol, area.LastRowAbsolute, area.LastColAbsolute);
    buffer_.append(text, size_t(at - text));
  } else {
    AppendCell(firstRow, firstCol, area.FirstRowAbsolute, area.FirstColAbsolute);
    buffer_ += u':';
    AppendCell(lastRow, lastCol, area.LastRowAbsolute, area.LastColAbsolute);
  }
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

void TFormulaTextWriter::WriteReference(const TBaseParsedToken& token, int32_t baseId) {
  if (!label_.empty()) {
    PushSpaced(label_);
    label_.clear();
    return;
  }
  const bool is3d = baseId >= 0x3A;
  const bool invalid = baseId == 0x2A || baseId == 0x2B || baseId == 0x3C || baseId == 0x3D;
  const bool isCell = baseId == 0x24 || baseId == 0x2A || baseId == 0x2C || baseId == 0x3A || baseId == 0x3C;
  if (is3d) {
    if (options_.Globals == nullptr) return PushSpaced(kRefPlaceholder);
    const int32_t externSheet = token.GetExternSheet();
    if (externSheet == kDeletedSheetEntry) {
      if (isCell) return PushSpaced(ErrorCodeText(kErrorRef));
      BeginOperand();
      buffer_ += ErrorCodeText(kErrorRef);
    } else if (options_.FileMode && externSheet >= options_.Globals->ExternSheetCount()) {
      return PushSpaced(ErrorCodeText(kErrorNA));
    } else if (options_.FileMode && baseId == 0x3C && !options_.Globals->ExternSheetHasSheet(externSheet)) {
      return PushSpaced(ErrorCodeText(kErrorRef));
    } else {
      BeginOperand();
      options_.Globals->AppendSheetRefText(buffer_, externSheet, options_.MacroSheet, options_.FileMode);
    }
  } else {
    BeginOperand();
  }
  if (invalid) {
    buffer_ += ErrorCodeText(kErrorRef);
  } else if (isCell) {
    const auto& cell = static_cast<const TRefToken&>(token);
    AppendCell(cell.RowForCell(baseRow_) + 1, cell.ColForCell(baseCol_) + 1, cell.RowAbsolute, cell.ColAbsolute);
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
  const std::u16string formula = TFormulaTextWriter(baseRow_, baseCol_, inner, depth_ + 1).Write(*master);
  starts_.push_back(int32_t(buffer_.size()));
  if (options_.FileMode) {
    buffer_ += formula;
  } else {
    buffer_ += u'{';
    buffer_ += formula;
    buffer_ += u'}';
  }
  EndOperand();
}

void TFormulaTextWriter::WriteDataTable(const TCellPointerToken& pointer) {
  TDataTableInputs table;
  if (options_.Cells == nullptr || !options_.Cells->DataTableAt(pointer.Row, pointer.Col, table))
    return PushSpaced(kTablePlaceholder);
  // Input cells: absolute in R1C1 output, relative in A1 output.
  starts_.push_back(int32_t(buffer_.size()));
  buffer_ += u"{=TABLE(";
  if ((table.Flags & 0x0C) != 0) {
    AppendCell(table.Row1 + 1, table.Col1 + 1, r1c1_, r1c1_);
    buffer_ += u',';
  } else {
    buffer_ += u',';
    AppendCell(table.Row1 + 1, table.Col1 + 1, r1c1_, r1c1_);
  }
  if ((table.Flags & 0x08) != 0) AppendCell(table.Row2 + 1, table.Col2 + 1, r1c1_, r1c1_);
  buffer_ += u")}";
  EndOperand();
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
