/*
 * Turns the token bytes of a BIFF8 formula into a token list. Convert stores the options and runs
 * one TBiff8Reader, which goes over the token bytes front to back, while a second position moves
 * through the extra data behind them as array constants and memory areas ask for it. Jumps are
 * first kept as byte positions and become token indexes in a last pass, when the position of each
 * token is known. Bytes that cannot be read throw a private exception, which Convert turns into an
 * Excel error or, in recovery mode, into an empty result marked unreadable.
 */
#include "Core/formula/FormulaConvertBiff8ToInternal.h"

#include <memory>
#include <string>

#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/Biff8Limits.h"
#include "Core/cells/FormulaValue.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/BinaryTokens.h"
#include "Core/formula/CellFunctionData.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FormulaParser.h"
#include "Core/formula/FunctionCache.h"
#include "Core/formula/FunctionTable.h"
#include "Core/formula/tokens/FunctionToken.h"
#include "Core/formula/tokens/FunctionTokenFactory.h"
#include "Core/formula/tokens/LabelToken.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/OperatorTokens.h"
#include "Core/formula/tokens/Ref3dNToken.h"
#include "Core/formula/tokens/RefOperatorTokens.h"
#include "Core/formula/tokens/TableRefToken.h"
#include "Core/formula/RepeatedFormulas.h"
#include "Core/formula/tokens/TokenListBuilder.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

constexpr int32_t kRelativeMode = 2;  // offsets arrive sign-extended: no further wrapping
constexpr int32_t kSubtotalId = 344;
constexpr int32_t kAggregateId = 515;
constexpr int32_t kAddInId = 255;
constexpr std::u16string_view kFuturePrefix = u"_xlfn.";
// The kind byte of ptgList among the extended tokens.
constexpr uint8_t kListTokenKind = 0x19;

// The bytes cannot be read as a formula: an unknown token, a truncated token or extra data.
struct TUnreadableFormula {};

// Reads inside [0, limit) of the bytes; going past it makes the formula unreadable.
class TBoundedBytes {
 public:
  // A limit beyond the data is cut to the data's size, so Read can tell that a formula is cut
  // short by comparing Size() with its length.
  TBoundedBytes(std::span<const uint8_t> data, size_t limit) : data_(data.first(std::min(limit, data.size()))) {}
  void Need(size_t position, size_t count) const {
    // The position is compared first so that the subtraction cannot wrap below zero; position +
    // count could overflow for a huge count.
    if (position > data_.size() || data_.size() - position < count) throw TUnreadableFormula{};
  }
  uint8_t Byte(size_t position) const {
    Need(position, 1);
    return data_[position];
  }
  uint16_t Word(size_t position) const {
    Need(position, 2);
    return GetUInt16At(data_, position);
  }
  double Double(size_t position) const {
    Need(position, 8);
    return GetDoubleAt(data_, position);
  }
  // A unicode string: option byte at position (bit 0: 16-bit characters), then count characters.
  std::u16string Text(size_t position, size_t count, size_t& end) const {
    // The option byte is read even for zero characters, so an empty string still takes one byte.
    const bool wide = (Byte(position) & 1) != 0;
    ++position;
    const size_t bytes = wide ? count * 2 : count;
    // Checked as one block before the string is allocated, because the loop below reads data_
    // directly.
    Need(position, bytes);
    std::u16string text(count, u'\0');
    // An 8-bit character becomes the UTF-16 unit of the same number: the byte 0xE9 gives U+00E9.
    for (size_t i = 0; i < count; ++i)
      text[i] = wide ? char16_t(GetUInt16At(data_, position + 2 * i)) : char16_t(data_[position + i]);
    end = position + bytes;
    return text;
  }
  size_t Size() const { return data_.size(); }

 private:
  std::span<const uint8_t> data_;
};

// Row and column of a column word: the relative flags and the column in the low byte.
struct TCoordinate {
  int32_t Row;
  int32_t Col;
  bool RowAbsolute;
  bool ColAbsolute;
};

// A set flag in the column word means relative: bit 15 for the row, bit 14 for the column. With
// offsets, a relative part is a signed distance, so the row word 0xFFFE is -2 and the column byte
// 0xFF is -1. Absolute parts, and both parts without offsets, go through the Biff8 expansion
// instead. The word 0x4003 means column byte 3, relative, with an absolute row.
TCoordinate ReadCoordinate(uint16_t rowWord, uint16_t colWord, bool offsets) {
  TCoordinate c;
  c.RowAbsolute = (colWord & 0x8000) == 0;
  c.ColAbsolute = (colWord & 0x4000) == 0;
  c.Row = offsets && !c.RowAbsolute ? int32_t(int16_t(rowWord)) : ExpandBiff8MaxRow(rowWord);
  c.Col = offsets && !c.ColAbsolute ? int32_t(int8_t(colWord & 0xFF)) : ExpandBiff8MaxCol(colWord & 0xFF);
  return c;
}

// One object reads one formula: the positions, the builder and the two function flags are not
// reset afterwards.
class TBiff8Reader {
 public:
  // Both views begin at start, so a position means the same byte in each. tokens_ ends after
  // length bytes, which makes a token that runs over the formula's end unreadable even when more
  // data follows. A negative length turns into a huge limit here and is cut to the data; Read
  // refuses it before the first token.
  TBiff8Reader(TFormulaConvertBiff8ToInternal& state, const INameRecordList* names, std::span<const uint8_t> data,
               int32_t start, int32_t length)
      : state_(state),
        names_(names),
        tokens_(data.subspan(std::min(size_t(start), data.size())), size_t(length)),
        extra_(data.subspan(std::min(size_t(start), data.size())), data.size()),
        length_(length),
        origin_(uint32_t(start)) {}

  TBiff8FormulaTokens Read();

 private:
  void ReadToken();
  void ReadAttribute();
  void ReadList();
  void ReadReference(int32_t id, int32_t baseId);
  void ReadFunction(int32_t id, bool variable);
  void ReadArray(int32_t id);
  std::vector<TRefRange> ReadMemAreas();
  // Function 255 whose first argument is a "_xlfn." name: the call of that function, without the name.
  const TCellFunctionData* ResolveFutureCall(int32_t& argCount);
  void FixJumps();
  void Add(TTokenPtr token) { builder_.Add(std::move(token)); }
  // The row word at position (of the tokens) goes into a field of the token added next.
  void NoteRowWord(size_t position, TRowNumberAt::TField field);
  void NoteNotRepeatable() {
    if (state_.RowNumbers != nullptr) state_.RowNumbers->Repeatable = false;
  }

  TFormulaConvertBiff8ToInternal& state_;
  // Null when neither the workbook nor the converter gives names; a call of function 255 then
  // stays as it was read.
  const INameRecordList* names_;
  TBoundedBytes tokens_;  // positions from the first token byte
  TBoundedBytes extra_;   // the same origin, up to the end of the bytes
  int32_t length_;
  uint32_t origin_;  // of the tokens in the data
  // The next token byte. A token's case has to move it past all of its bytes, also when it adds
  // nothing to the builder.
  size_t position_ = 0;
  // The next byte of extra data; after the last token it is also the consumed length.
  size_t extraPosition_ = 0;
  TParsedTokenListBuilder builder_;
  // Maps the byte position where a token starts to its index in the builder.
  TTokenOffset offsets_;
  bool aggregate_ = false;
  bool subtotal_ = false;
};

// ptgList: after its kind, the sheet reference, the flags, the list id and the first and last column
// (0-based in the table). The flags: which columns (bits 0-1: all, one, a range), which rows (bits
// 2-6), the spaces Excel shows inside the brackets (bits 7-8), the token's class (bits 10-11), and
// that the reference is invalid or names another workbook's table (bits 12, 13).
void TBiff8Reader::ReadList() {
  // Thirteen bytes: 1 for the kind, 2 for the sheet reference (not used), 2 for the flags, 4 for
  // the list id and 2 for each column.
  tokens_.Need(position_, 13);
  const uint16_t flags = tokens_.Word(position_ + 3);
  // The low word comes first: the words 0x0005 and 0x0001 give the id 0x00010005.
  const uint32_t listId = uint32_t(tokens_.Word(position_ + 5)) | (uint32_t(tokens_.Word(position_ + 7)) << 16);
  const uint16_t firstColumn = tokens_.Word(position_ + 9), lastColumn = tokens_.Word(position_ + 11);
  position_ += 13;
  // Flags of 0x0411 give column kind 1 (one column), row kind 4 (the data rows) and class 1
  // (value).
  const uint32_t columnKind = flags & 0x3, rowKind = (flags >> 2) & 0x1F, tokenClass = (flags >> 10) & 0x3;
  // Class 3 has to be refused here, as it would index past the three entries of kClassIds.
  if ((flags & 0x3000) != 0 || columnKind == 3 || tokenClass == 3) throw TUnreadableFormula{};
  TTableReference reference;
  std::vector<std::u16string> columns;
  // TableLists is set here, because ReadToken takes this path only when it is.
  if (!state_.TableLists->FindList(listId, reference.Table, columns)) throw TUnreadableFormula{};
  // The record's row kinds by their number, as the references name them.
  switch (rowKind) {
    case 0x00: reference.Rows = kTableRowsNone; break;
    case 0x01: reference.Rows = kTableRowsAll; break;
    case 0x02: reference.Rows = kTableRowsHeaders; break;
    case 0x04: reference.Rows = kTableRowsData; break;
    case 0x06: reference.Rows = kTableRowsHeaders | kTableRowsData; break;
    case 0x08: reference.Rows = kTableRowsTotals; break;
    case 0x0C: reference.Rows = kTableRowsData | kTableRowsTotals; break;
    case 0x10: reference.Rows = kTableRowsThisRow; break;
    default: throw TUnreadableFormula{};
  }
  if (columnKind != 0) {
    // For a single column the last index in the bytes is ignored.
    const uint16_t last = columnKind == 1 ? firstColumn : lastColumn;
    // Testing last against the size covers firstColumn too, which is not above it at that point.
    if (firstColumn > last || last >= columns.size()) throw TUnreadableFormula{};
    reference.FirstColumn = columns[firstColumn];
    reference.LastColumn = columns[last];
  }
  constexpr int32_t kClassIds[] = {0x38, 0x58, 0x78};  // reference, value, array
  Add(TTokenPtr(new TTableRefToken(kClassIds[tokenClass], std::move(reference), true)));
}

// Reads tokens until the formula's length is used up, then resolves the jumps. A token cut off by
// the length throws while it is read, so the loop ends exactly at the length and never beyond it.
TBiff8FormulaTokens TBiff8Reader::Read() {
  // The second test catches a length that reaches past the data, since tokens_ was cut to what is
  // there.
  if (length_ < 0 || size_t(length_) > tokens_.Size()) throw TUnreadableFormula{};
  // Has to be set before the loop, because arrays and memory areas take their extra data while
  // their tokens are read.
  extraPosition_ = size_t(length_);
  // One position per token and one for the end: at most a byte's worth each, seldom more than 64.
  offsets_.Reserve(std::min<size_t>(size_t(length_) + 1, 64));
  while (position_ < size_t(length_)) {
    // Recorded before the token is read, as reading moves both numbers. An attribute that adds no
    // token still gets an entry, with the index of the token added next, so a jump to it resolves.
    offsets_.Add(int32_t(position_), builder_.Count());
    ReadToken();
  }
  // The end is a valid target as well: a jump to the byte behind the last token gives the index
  // one past it.
  offsets_.Add(int32_t(position_), builder_.Count());
  // Needs all positions, the end included, and must run while the tokens are still in the builder.
  FixJumps();
  TBiff8FormulaTokens result;
  result.Tokens = builder_.ToTokenList();
  result.HasAggregate = aggregate_;
  result.HasSubtotal = subtotal_;
  // Ten token bytes and one memory area in the extra data (a count word and 8 bytes) give 20;
  // without extra data it is just the length.
  result.ConsumedLength = int32_t(extraPosition_);
  return result;
}

// The id byte also carries the token's class, so the switch goes by the base id while tokens that
// have a class are built with the full id. When a case begins, position_ stands behind the id
// byte. An id without a case makes the whole formula unreadable.
void TBiff8Reader::ReadToken() {
  const size_t at = position_;
  const int32_t id = tokens_.Byte(at);
  const int32_t baseId = BaseTokenIdOf(id);
  position_ = at + 1;
  switch (baseId) {
    // Row and column are kept as read, without the expansion that references get.
    case 0x01:
    case 0x02: {
      const int32_t row = tokens_.Word(position_);
      const int32_t col = tokens_.Word(position_ + 2);
      position_ += 4;
      if (baseId == 0x01) return Add(TTokenPtr(new TExp_Token(row, col)));
      if (state_.TableInObject) return Add(TTokenPtr(new TTableObjToken(row, col)));
      return Add(TTokenPtr(new TTableToken(row, col)));
    }
    // The ids from here to 0x16 are one byte long, so position_ needs no further move.
    case 0x0F: case 0x10: case 0x11:
      return Add(TTokenPtr(SharedRefOperatorToken(baseId)));
    case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B:
    case 0x0C: case 0x0D: case 0x0E: case 0x12: case 0x13: case 0x14:
      return Add(GetStaticOperatorToken(baseId));
    case 0x15:
      return Add(TTokenPtr(&ParenToken()));
    case 0x16:
      return Add(TTokenPtr(&MissingArgToken()));
    case 0x17: {
      // The count is one byte and counts characters, not bytes; Text reports where the string
      // ends, since its option byte decides the width.
      const size_t count = tokens_.Byte(position_);
      size_t end = 0;
      std::u16string text = tokens_.Text(position_ + 1, count, end);
      position_ = end;
      return Add(TTokenPtr(new TStrDataToken(std::move(text), false, u"")));
    }
    case 0x18: {
      // An extended token: the label tokens of natural-language formulas and, where the tables are
      // known, ptgList are read, others are not.
      const uint8_t kind = tokens_.Byte(position_);
      if (kind == kListTokenKind && state_.TableLists != nullptr) return ReadList();
      if (!TLabelToken::IsLabelKind(kind)) throw TUnreadableFormula{};
      // The kind and four data bytes, kept raw so that the writer can put the token out as it was
      // read.
      tokens_.Need(position_, 5);
      const std::array<uint8_t, 4> data{tokens_.Byte(position_ + 1), tokens_.Byte(position_ + 2),
                                        tokens_.Byte(position_ + 3), tokens_.Byte(position_ + 4)};
      position_ += 5;
      return Add(TTokenPtr(new TLabelToken(kind, data)));
    }
    case 0x19:
      return ReadAttribute();
    case 0x1C:
      position_ += 1;
      return Add(TTokenPtr(new TErrDataToken(tokens_.Byte(at + 1))));
    case 0x1D:
      position_ += 1;
      // The byte 1 alone is true here; other values read as false.
      return Add(TTokenPtr(new TBoolDataToken(tokens_.Byte(at + 1) == 1)));
    case 0x1E:
      position_ += 2;
      return Add(TIntDataToken::Make(tokens_.Word(at + 1)));
    case 0x1F:
      position_ += 8;
      return Add(TTokenPtr(new TNumDataToken(tokens_.Double(at + 1))));
    case 0x20:
      // These seven bytes are skipped: the array's size and values come from the extra data.
      tokens_.Need(position_, 7);
      position_ += 7;
      return ReadArray(id);
    case 0x21:
    case 0x22:
      return ReadFunction(id, baseId == 0x22);
    case 0x23: {
      const int32_t index = tokens_.Word(position_);
      // The index is followed by two bytes that are checked to be there and skipped.
      tokens_.Need(position_, 4);
      position_ += 4;
      return Add(TTokenPtr(new TNameToken(id, index)));
    }
    case 0x39: {
      // The bytes hold the sheet reference before the name index; the constructor takes them the
      // other way round.
      const int32_t externSheet = tokens_.Word(position_);
      const int32_t index = tokens_.Word(position_ + 2);
      tokens_.Need(position_, 6);
      position_ += 6;
      return Add(TTokenPtr(new TNameXToken(id, index, externSheet)));
    }
    case 0x24: case 0x25: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x3A: case 0x3B: case 0x3C: case 0x3D:
      return ReadReference(id, baseId);
    case 0x26: case 0x27: case 0x28: case 0x29: case 0x2E: case 0x2F: {
      // MemArea, MemErr and MemNoMem carry four bytes before the length word.
      const bool wide = baseId == 0x26 || baseId == 0x27 || baseId == 0x28;
      // Read before position_ moves, and used for MemErr alone. For the kinds without the four
      // bytes it is the low half of the length word, so reading it does no harm.
      const uint8_t errorCode = tokens_.Byte(position_);
      if (wide) position_ += 4;
      // The length counts from behind its own word: with the word at byte 10 and a length of 9,
      // the end is 10 + 2 + 9 = 21. FixJumps later turns this byte position into a token index.
      const int32_t end = int32_t(position_ + 2 + tokens_.Word(position_));
      position_ += 2;
      // The areas have to be taken now, as the extra data stands in the order of the tokens.
      if (baseId == 0x26) return Add(TTokenPtr(new TMemAreaToken(id, end, ReadMemAreas())));
      if (baseId == 0x27) return Add(TTokenPtr(new TMemErrToken(id, end, errorCode)));
      if (baseId == 0x28) return Add(TTokenPtr(new TMemNoMemToken(id, end)));
      if (baseId == 0x29) return Add(TTokenPtr(new TMemFuncToken(id, end)));
      if (baseId == 0x2E) return Add(TTokenPtr(new TMemAreaNToken(id, end)));
      return Add(TTokenPtr(new TMemNoMemNToken(id, end)));
    }
    default:
      throw TUnreadableFormula{};
  }
}

// Apart from CHOOSE an attribute takes four bytes: id, option and a word. The options are bits
// that can be combined, so the order of the tests matters: a volatile space (0x41) has to be seen
// as a space before the plain volatile test.
void TBiff8Reader::ReadAttribute() {
  const size_t at = position_ - 1;
  const uint8_t option = tokens_.Byte(position_);
  const uint16_t word = tokens_.Word(position_ + 1);
  const size_t after = at + 4;
  if ((option & 0x04) != 0 && (option & 0x53) == 0) {
    // CHOOSE: word cases, a jump table of word + 1 entries measured from the table's start.
    const size_t table = after;
    // The word has 16 bits, so this holds at most 65536 entries even before the check that the
    // bytes are there.
    std::vector<int32_t> targets(size_t(word) + 1);
    tokens_.Need(table, targets.size() * 2);
    // With the table at byte 20, an entry of 8 leads to byte 28.
    for (size_t i = 0; i < targets.size(); ++i) targets[i] = int32_t(table + tokens_.Word(table + 2 * i));
    position_ = table + targets.size() * 2;
    return Add(TTokenPtr(new TAttrOptChooseToken(std::move(targets))));
  }
  position_ = after;
  if ((option & 0x10) != 0) return Add(CreateAttrSumToken(state_.Cache));
  if ((option & 0x40) != 0) {
    // The low byte is the kind and the high byte the count: 0x0300 is kind 0 with a count of 3.
    const int32_t kind = word & 0xFF;
    const int32_t count = word >> 8;
    const bool isVolatile = (option & 0x01) != 0;
    if (state_.Cache != nullptr) return Add(TTokenPtr(&state_.Cache->GetSpaceToken(kind, count, isVolatile)));
    return Add(TTokenPtr(new TAttrSpaceToken(kind, count, isVolatile)));
  }
  if ((option & 0x01) != 0) return Add(TTokenPtr(&AttrVolatileToken()));
  // The distance counts from behind the attribute: at byte 5 with a word of 6, the target is 5 + 4
  // + 6 = 15.
  if ((option & 0x02) != 0) return Add(TTokenPtr(new TAttrOptIfToken(int32_t(after + word))));
  // The stored distance is one less than the real one: an attribute at byte 20 with a word of 3
  // leads to 20 + 4 + 3 + 1 = 28. An option byte of 0 is read as a goto too.
  if ((option & 0x08) != 0 || option == 0) return Add(TTokenPtr(new TAttrGotoToken(int32_t(after + word + 1))));
  // Other options carry nothing the engine keeps.
}

// Three questions pick both the layout and the token's type: whether there is a sheet, whether
// relative parts are offsets, and whether it is an area. A cell is a row word and a column word;
// an area is first row, last row, first column, last column. The 3-D forms put a sheet word in
// front.
void TBiff8Reader::ReadReference(int32_t id, int32_t baseId) {
  const bool is3d = baseId >= 0x3A;
  // The 3-D ids do not say whether their relative parts are offsets, so the caller decides through
  // Relative3d.
  const bool relative = baseId == 0x2C || baseId == 0x2D || (is3d && state_.Relative3d);
  const bool area = baseId == 0x25 || baseId == 0x2B || baseId == 0x2D || baseId == 0x3B || baseId == 0x3D;
  int32_t externSheet = 0;
  if (is3d) {
    externSheet = tokens_.Word(position_);
    position_ += 2;
  }
  const bool plain = !is3d && !relative;
  if (!area) {
    const TCoordinate c = ReadCoordinate(tokens_.Word(position_), tokens_.Word(position_ + 2), relative);
    if (plain) NoteRowWord(position_, TRowNumberAt::CellRow);
    position_ += 4;
    if (is3d && relative)
      return Add(TTokenPtr(new TRef3dNToken(id, kRelativeMode, externSheet, c.Row, c.Col, c.RowAbsolute, c.ColAbsolute)));
    if (is3d) return Add(TTokenPtr(new TRef3dToken(id, externSheet, c.Row, c.Col, c.RowAbsolute, c.ColAbsolute)));
    if (relative) return Add(TTokenPtr(new TRefNToken(id, kRelativeMode, c.Row, c.Col, c.RowAbsolute, c.ColAbsolute)));
    return Add(TTokenPtr(new TRefToken(id, c.Row, c.Col, c.RowAbsolute, c.ColAbsolute)));
  }
  const uint16_t firstRow = tokens_.Word(position_);
  const uint16_t lastRow = tokens_.Word(position_ + 2);
  // Each corner takes its row flag from its own column word, so the first row can be absolute
  // while the last one is relative.
  const TCoordinate f = ReadCoordinate(firstRow, tokens_.Word(position_ + 4), relative);
  const TCoordinate l = ReadCoordinate(lastRow, tokens_.Word(position_ + 6), relative);
  if (plain) {
    NoteRowWord(position_, TRowNumberAt::AreaFirstRow);
    NoteRowWord(position_ + 2, TRowNumberAt::AreaLastRow);
  }
  position_ += 8;
  const TAreaBounds bounds{.FirstRow = f.Row, .FirstCol = f.Col, .LastRow = l.Row, .LastCol = l.Col,
                           .FirstRowAbsolute = f.RowAbsolute, .FirstColAbsolute = f.ColAbsolute,
                           .LastRowAbsolute = l.RowAbsolute, .LastColAbsolute = l.ColAbsolute};
  if (is3d && relative) return Add(TTokenPtr(new TArea3dNToken(id, kRelativeMode, externSheet, bounds)));
  if (is3d) return Add(TTokenPtr(new TArea3dToken(id, externSheet, bounds)));
  if (relative) return Add(TTokenPtr(new TAreaNToken(id, kRelativeMode, bounds)));
  return Add(TTokenPtr(new TAreaToken(id, bounds)));
}

void TBiff8Reader::NoteRowWord(size_t position, TRowNumberAt::TField field) {
  if (state_.RowNumbers == nullptr) return;
  TRowNumberAt row;
  // Reader positions start at the formula; adding the origin makes them positions in the whole
  // data, so start 22 and position 1 give 23.
  row.At = origin_ + uint32_t(position);
  row.Length = 2;
  // The token is not added yet, so the count is the index it will get. Noted after Add, it would
  // point one token too far.
  row.Token = builder_.Count();
  row.Field = field;
  state_.RowNumbers->Rows.push_back(row);
}

// A variable call brings its argument count in the bytes, a fixed one takes it from the function
// table.
void TBiff8Reader::ReadFunction(int32_t id, bool variable) {
  int32_t argCount = 0;
  if (variable) {
    // The top bit is not part of the count: 0x83 means three arguments.
    argCount = tokens_.Byte(position_) & 0x7F;
    ++position_;
  }
  const int32_t functionId = tokens_.Word(position_);
  position_ += 2;
  const TCellFunctionData* data = nullptr;
  const bool known = TryGetFunctionById(functionId, data);
  if (!variable) {
    // A fixed call of an unknown function, or of one whose argument count is not fixed, has no
    // count the engine could take.
    if (!known || data->MinArgs != data->MaxArgs) throw TUnreadableFormula{};
    argCount = data->MinArgs;
  } else if (!known) {
    NoteNotRepeatable();  // the shared function table learns the number
    data = &GetFunctionDataLocked(functionId);
  } else {
    if (functionId == kSubtotalId) subtotal_ = true;
    if (functionId == kAddInId) {
      NoteNotRepeatable();  // the call may be resolved through the names
      // When nothing is resolved, the call stays function 255 with all its arguments, the name
      // among them.
      if (const TCellFunctionData* future = ResolveFutureCall(argCount)) data = future;
    }
  }
  // Tested on the entry, not on the number read, because a call read as function 255 may have been
  // resolved to another function just above.
  if (data->Id == kAggregateId) aggregate_ = true;
  Add(GetFunctionToken(id, *data, argCount, state_.Cache));
}

// The name, if there is one, is the first token of the first argument. On success it is deleted
// and argCount drops by one, so function 255 with a name, 1 and 2 becomes a two-argument call of
// the named function. Where this returns null, the tokens, the offsets and argCount are unchanged.
const TCellFunctionData* TBiff8Reader::ResolveFutureCall(int32_t& argCount) {
  if (argCount < 1 || names_ == nullptr) return nullptr;
  // Back over the arguments to the first token of the first one, as the list's skip does.
  int32_t index = builder_.Count();
  int64_t pending = argCount;
  // pending is the number of operands still to pass: each token settles one and adds those it
  // takes itself. Going back over the name and 1 + 2 with two arguments, the plus makes it 2 - 1 +
  // 2 = 3, and the 2, the 1 and the name bring it to 0.
  while (pending > 0 && index > 0) {
    --index;
    --pending;
    pending += builder_.GetToken(index).SkipOperandCount();
  }
  // The tokens ran out before the arguments did, so the call is left as it is.
  if (pending > 0 || index >= builder_.Count()) return nullptr;
  auto* name = dynamic_cast<TNameToken*>(&builder_.GetToken(index));
  if (name == nullptr) return nullptr;
  // A defined name (Excel's way) or an external name (other programs write one of an add-in book).
  auto* external = dynamic_cast<TNameXToken*>(name);
  std::u16string text;
  // A name token counts from 1, the list from 0. An index outside the list leaves the text empty,
  // which the length test below turns down.
  if (external != nullptr) text = names_->GetExternalName(external->ExternSheet, external->NameIndex);
  else if (name->NameIndex >= 1 && name->NameIndex <= names_->Count()) text = names_->GetName(name->NameIndex - 1);
  if (text.size() <= kFuturePrefix.size() ||
      UpperCaseAscii(std::u16string_view(text).substr(0, kFuturePrefix.size())) != UpperCaseAscii(kFuturePrefix))
    return nullptr;
  const TCellFunctionData* function =
      FindFunctionByName(UpperCaseAscii(std::u16string_view(text).substr(kFuturePrefix.size())));
  if (function == nullptr) return nullptr;
  const std::u16string definedName = function->FuturePrefixName();
  if (external != nullptr && state_.NewFunctionNames != nullptr && !definedName.empty())
    state_.NewFunctionNames->AddFunctionName(definedName);
  builder_.Delete(index);
  // Tokens behind the deleted name moved down by one, so the indexes recorded for them must
  // follow, or jumps would land one token late.
  offsets_.DecrementIndexesAbove(index);
  --argCount;
  return function;
}

// Both sizes are stored less one, so the bytes 02 01 00 mean 3 columns and 2 rows. The values
// follow row by row.
void TBiff8Reader::ReadArray(int32_t id) {
  const int32_t cols = extra_.Byte(extraPosition_) + 1;
  const int32_t rows = extra_.Word(extraPosition_ + 1) + 1;
  extraPosition_ += 3;
  // Every element takes at least 4 bytes (an empty string); a count the bytes cannot hold is
  // refused before anything is allocated.
  extra_.Need(extraPosition_, size_t(rows) * size_t(cols) * 4);
  auto values = std::make_shared<TFormulaValueArray2>(size_t(rows), std::vector<TSingleFormulaValue>(size_t(cols)));
  for (auto& row : *values) {
    for (auto& value : row) {
      const uint8_t type = extra_.Byte(extraPosition_);
      const size_t at = extraPosition_ + 1;
      switch (type) {
        case 0x00:
          // An empty element keeps its default value, but its eight bytes still have to be
          // skipped.
          extra_.Need(at, 8);
          extraPosition_ = at + 8;
          break;
        case 0x01:
          value = TSingleFormulaValue::CreateNumber(extra_.Double(at));
          extraPosition_ = at + 8;
          break;
        case 0x02:
          // A string has no fixed size, so Text moves extraPosition_ itself, past the length word,
          // the option byte and the characters.
          value = TSingleFormulaValue::CreateString(extra_.Text(at + 2, extra_.Word(at), extraPosition_));
          break;
        case 0x04:
          extra_.Need(at, 8);
          value = TSingleFormulaValue::CreateBoolean(extra_.Byte(at) != 0);
          extraPosition_ = at + 8;
          break;
        case 0x10:
          extra_.Need(at, 8);
          value = TSingleFormulaValue::CreateError(extra_.Byte(at));
          extraPosition_ = at + 8;
          break;
        default:
          // Raised as an Excel error that names the type, which Convert passes on unchanged
          // outside recovery mode.
          RaiseXlsError(XlsErr::FormulaTokenNotSupported, {int32_t(type)});
      }
    }
  }
  Add(TTokenPtr(new TArrayDataToken(id, std::move(values))));
}

// Reads a count word and then eight bytes for each area; a count of 0 gives an empty list.
std::vector<TRefRange> TBiff8Reader::ReadMemAreas() {
  const size_t count = extra_.Word(extraPosition_);
  extraPosition_ += 2;
  // Checked before the list is allocated, so a count the data cannot hold is refused first.
  extra_.Need(extraPosition_, count * 8);
  std::vector<TRefRange> areas(count);
  for (TRefRange& area : areas) {
    area.FirstRow = extra_.Word(extraPosition_);
    area.LastRow = extra_.Word(extraPosition_ + 2);
    area.FirstCol = extra_.Word(extraPosition_ + 4);
    area.LastCol = extra_.Word(extraPosition_ + 6);
    extraPosition_ += 8;
  }
  return areas;
}

// Up to here jumps and memory tokens hold byte positions; this replaces them with token indexes. A
// position where no token starts is an error, which Convert handles.
void TBiff8Reader::FixJumps() {
  for (int32_t i = 0; i < builder_.Count(); ++i) {
    TBaseParsedToken* token = &builder_.GetToken(i);
    // A shared token can stand in other formulas as well, so it is not written to.
    if (token->IsShared()) continue;
    // IF attributes are handled here too, as their target is kept in the same field.
    if (TAttrGotoToken* jump = AsAttrGotoToken(token)) {
      jump->TargetPosition = offsets_.Get(jump->TargetPosition);
    } else if (TAttrOptChooseToken* choose = AsAttrOptChooseToken(token)) {
      for (int32_t& target : choose->TargetPositions) target = offsets_.Get(target);
    } else if (TSimpleMemToken* memory = AsSimpleMemToken(token)) {
      memory->EndPosition = offsets_.Get(memory->EndPosition);
    }
  }
}

}  // namespace

// The row notes, the list for new function names and the table lists stay as the caller set them.
void TFormulaConvertBiff8ToInternal::Init() {
  TableInObject = false;
  Relative3d = false;
  Cache = nullptr;
  Names = nullptr;
}

TBiff8FormulaTokens TFormulaConvertBiff8ToInternal::Convert(IEvaluationWorkbook* workbook, int32_t row, int32_t col,
                                                            TFunctionCache* cache, bool tableInObject,
                                                            bool relative3d, std::span<const uint8_t> data,
                                                            int32_t start, int32_t length) {
  TableInObject = tableInObject;
  Relative3d = relative3d;
  Cache = cache;
  const bool recovery = workbook != nullptr && workbook->GetRecoveryMode();
  const INameRecordList* names = workbook != nullptr ? workbook->GetNameRecordList() : nullptr;
  // The workbook's own names win; Names stands in when there is no workbook or it gives none.
  if (names == nullptr) names = Names;
  try {
    // A start right at the end of the data is allowed: with a length of 0 it is an empty formula.
    if (start < 0 || size_t(start) > data.size()) throw TUnreadableFormula{};
    TBiff8Reader reader(*this, names, data, start, length);
    return reader.Read();
  } catch (const TUnreadableFormula&) {
    // The message counts from 1, so a formula without a cell (-1) shows 0.
    if (!recovery) RaiseXlsError(XlsErr::FormulaNotSupported, {int64_t(row) + 1, int64_t(col) + 1});
  } catch (const EVexiloException&) {
    // A jump into a token or an unknown array element: fatal unless the workbook recovers.
    if (!recovery) throw;
  }
  // Reached in recovery mode only, which needs a workbook, so workbook is not null here.
  if (TraceHandlerActive()) {
    ReportAndFree(std::make_unique<TRecoveryInvalidFormulaTokens>(GetXlsErrorMessage(XlsErr::InvalidFormula),
                                                                  workbook->GetActiveFileName()));
  }
  // A new result, so that tokens read before the failure are dropped.
  TBiff8FormulaTokens result;
  result.Unreadable = true;
  return result;
}

// Takes length before start, unlike Convert. The converter made here has no table lists and no
// names besides the workbook's, so ptgList tokens are unreadable. In recovery mode an unreadable
// formula comes back as an empty list with nothing to mark it.
TParsedTokenList ConvertBiff8ToTokens(IEvaluationWorkbook* workbook, int32_t row, int32_t col, TFunctionCache* cache,
                                      bool relative3d, int32_t length, int32_t start, std::span<const uint8_t> data) {
  TFormulaConvertBiff8ToInternal converter;
  return converter.Convert(workbook, row, col, cache, false, relative3d, data, start, length).Tokens;
}

}  // namespace Vexilo
