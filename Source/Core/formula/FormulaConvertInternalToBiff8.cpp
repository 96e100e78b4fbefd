/*
 * Writes a token list as BIFF8 formula bytes and words the report on what a .xls file could not
 * hold. TBiff8Writer goes through the tokens once and fills two buffers, one for tokens and one
 * for extra data, leaving zero words where distances belong. The names of newer functions are
 * inserted next, which moves the bytes behind them, and only then are the distances filled in. The
 * extra data is joined on last. Tokens that the kind of record may not hold become #N/A and are
 * counted, and ReportReplacedTokens tells the user from that count and the first such token.
 */
#include "Core/formula/FormulaConvertInternalToBiff8.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloException.h"
#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/cells/Biff8Limits.h"
#include "Core/cells/FormulaValue.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/tokens/BinaryTokens.h"
#include "Core/formula/CellFunctionData.h"
#include "Core/formula/tokens/DataToken.h"
#include "Core/formula/FormulaParser.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/formula/tokens/FunctionToken.h"
#include "Core/formula/tokens/KeptTextToken.h"
#include "Core/formula/tokens/LabelToken.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "Core/formula/tokens/TableRefToken.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

constexpr int32_t kMaxArrayColumns = 256;
// Both limits count from 0: 65536 rows and 256 columns.
constexpr int32_t kBiff8LastRow = 65535;
constexpr int32_t kBiff8LastCol = 255;

// Appends little-endian values to a growing byte buffer.
class TByteBuffer {
 public:
  TBytes Bytes;
  size_t Size() const { return Bytes.size(); }
  // Keeps the low eight bits, so the range of the value is the caller's concern.
  void Byte(int32_t value) { Bytes.push_back(uint8_t(value)); }
  // A negative value goes out in two's complement: -2 gives the bytes FE FF.
  void Word(int32_t value) {
    Byte(value & 0xFF);
    Byte((value >> 8) & 0xFF);
  }
  // Works on the value's bits rather than its memory, so the bytes are little-endian on any
  // machine.
  void Double(double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) Byte(int32_t((bits >> (8 * i)) & 0xFF));
  }
  void Zeros(size_t count) { Bytes.insert(Bytes.end(), count, 0); }
  // Option byte (bit 0: 16-bit characters, used when any character is above 255) and characters.
  void Characters(std::u16string_view text) {
    // One character above 255 makes the whole string 16-bit: "a" takes two bytes with its option
    // byte, but next to a wide character it takes two bytes of its own.
    bool wide = false;
    for (char16_t c : text) wide = wide || c > 0xFF;
    Byte(wide ? 1 : 0);
    for (char16_t c : text) {
      if (wide) Word(c);
      else Byte(c);
    }
  }
};

// Writes one formula and is then spent, as the buffers and counters are not reset. The list is not
// const because InsertFutureNames moves its position.
class TBiff8Writer {
 public:
  TBiff8Writer(const INameRecordList* names, TParsedTokenList& tokens, TFormulaKind kind)
      : names_(names), list_(tokens), kind_(kind) {}
  TBiff8FormulaBytes Write();
  const IBiff8ListIds* Lists = nullptr;  // set: table references are written as ptgList

 private:
  void WriteToken(int32_t index, TBaseParsedToken& token);
  void WriteList(const TTableRefToken& token);
  void WriteAttribute(int32_t index, TBaseParsedToken& token);
  void WriteReference(const TBaseRefToken& token, int32_t baseId);
  void WriteFunction(int32_t index, const TBaseFunctionToken& token, bool variable);
  void WriteArray(const TArrayDataToken& token);
  void WriteMemAreas(const TMemAreaToken& token);
  // Reserves a word at the end of the tokens and remembers where it is and which token it belongs
  // to; FixJumps fills it in.
  void Placeholder(int32_t index) {
    placeholders_.Add(int32_t(tokens_.Size()), index);
    tokens_.Word(0);
  }
  void InsertFutureNames();
  int32_t FindFunctionName(std::u16string_view name) const;
  void FixJumps();
  // Overwrites two bytes that are already there, low byte first; the buffer does not grow.
  void PutWord(size_t position, int32_t value) {
    tokens_.Bytes[position] = uint8_t(value & 0xFF);
    tokens_.Bytes[position + 1] = uint8_t((value >> 8) & 0xFF);
  }

  const INameRecordList* names_;
  TParsedTokenList& list_;
  TFormulaKind kind_;
  TByteBuffer tokens_;
  TByteBuffer extra_;
  std::vector<int32_t> offsets_;  // token index -> byte position; one more for the end
  // Byte position in tokens_ with the index of the owning token; has to move together with
  // offsets_ when names are inserted.
  TTokenOffset placeholders_;
  // Indexes in the list of the calls written as function 255, which still lack their name
  // argument.
  std::vector<int32_t> futureCalls_;
  // Counts all replaced tokens, while the fields below describe the first one.
  int32_t replaced_ = 0;
  int32_t firstReplaced_ = 0;
  std::u16string firstReplacedText_;
  std::u16string firstReplacedUnreadable_;
};

TBiff8FormulaBytes TBiff8Writer::Write() {
  const int32_t count = list_.Count();
  offsets_.reserve(size_t(count) + 1);
  for (int32_t i = 0; i < count; ++i) {
    // Recorded for replaced tokens and table references as well, so offsets_ has one entry for
    // each token and a jump to any of them resolves.
    offsets_.push_back(int32_t(tokens_.Size()));
    TBaseParsedToken& token = list_.GetToken(i);
    // With Lists set, a table reference is written here and never gets to the replacement below.
    if (const auto* table = Lists != nullptr ? dynamic_cast<const TTableRefToken*>(&token) : nullptr) {
      WriteList(*table);
      continue;
    }
    // The type is tested besides the id, because the static casts below rely on it.
    const bool keptText = token.GetBaseTokenId() == TKeptTextToken::kTokenId &&
                          dynamic_cast<const TKeptTextToken*>(&token) != nullptr;
    // A table reference with no list to name its table (a cell's formula) has no BIFF8 token.
    const bool tableReference = AsTableRefToken(token) != nullptr;
    if (!IsTokenAllowedInKind(token.GetBaseTokenId(), kind_) || keptText || tableReference) {
      // What this kind of record cannot store, and a formula kept as its text, becomes #N/A; the
      // caller reports the formula.
      tokens_.Byte(0x1C);
      tokens_.Byte(0x2A);
      // The count goes up for each token, but only the first one leaves its id and text.
      if (replaced_++ == 0) {
        firstReplaced_ = token.GetTokenId();
        if (keptText) {
          firstReplacedText_ = static_cast<const TKeptTextToken&>(token).Text();
          firstReplacedUnreadable_ = static_cast<const TKeptTextToken&>(token).Unreadable();
        } else if (tableReference) {
          firstReplacedText_ = TableReferenceText(static_cast<const TTableRefToken&>(token).Reference());
        }
      }
      continue;
    }
    WriteToken(i, token);
  }
  // The entry for the end lets a jump behind the last token resolve.
  offsets_.push_back(int32_t(tokens_.Size()));
  // Has to come before FixJumps: each inserted name moves the bytes behind it by five, which would
  // make distances already written wrong.
  if (!futureCalls_.empty()) InsertFutureNames();
  FixJumps();
  TBiff8FormulaBytes result;
  // Taken before the buffer is moved into the result, and without the extra data joined on below.
  result.TokenLength = int32_t(tokens_.Size());
  result.ReplacedTokens = replaced_;
  result.FirstReplacedTokenId = firstReplaced_;
  result.FirstReplacedText = std::move(firstReplacedText_);
  result.FirstReplacedUnreadable = std::move(firstReplacedUnreadable_);
  result.Kind = kind_;
  result.Data = std::move(tokens_.Bytes);
  result.Data.insert(result.Data.end(), extra_.Bytes.begin(), extra_.Bytes.end());
  return result;
}

// ptgList: the extended token's kind, the sheet reference (none: the list id names the table), the
// flags (which columns, which rows, the token's class), the list id and the first and last column
// (0-based in the table). A table or column the lists do not know is #REF!, as Excel writes a
// reference whose table went.
void TBiff8Writer::WriteList(const TTableRefToken& token) {
  const TTableReference& reference = token.Reference();
  uint32_t listId = 0;
  std::vector<std::u16string> columns;
  // Looks in columns, which FindListId fills, so it gives a useful answer only after that call.
  const auto columnIndex = [&](std::u16string_view name) -> int32_t {
    for (size_t i = 0; i < columns.size(); ++i)
      if (SameTableName(columns[i], name)) return int32_t(i);
    return -1;
  };
  // Stays -1 for a combination of rows that has no number here; the reference is then written as
  // #REF!.
  int32_t rows = -1;
  switch (reference.Rows) {
    case kTableRowsNone: rows = 0x00; break;
    case kTableRowsAll: rows = 0x01; break;
    case kTableRowsHeaders: rows = 0x02; break;
    case kTableRowsData: rows = 0x04; break;
    case kTableRowsHeaders | kTableRowsData: rows = 0x06; break;
    case kTableRowsTotals: rows = 0x08; break;
    case kTableRowsData | kTableRowsTotals: rows = 0x0C; break;
    case kTableRowsThisRow: rows = 0x10; break;
    default: break;
  }
  int32_t first = -1, last = -1;
  bool known = rows >= 0 && Lists->FindListId(reference.Table, listId, columns);
  if (known && !reference.FirstColumn.empty()) {
    first = columnIndex(reference.FirstColumn);
    // A reference with a first column alone means that one column.
    last = columnIndex(reference.LastColumn.empty() ? reference.FirstColumn : reference.LastColumn);
    // Puts columns named in reverse into order. It also brings the -1 of an unknown column into
    // first, so the one test below covers both columns.
    if (first > last) std::swap(first, last);
    known = first >= 0;
  }
  if (!known) {
    tokens_.Byte(0x1C);
    return tokens_.Byte(0x17);
  }
  // first is still -1 when the reference names no column, which means all columns (0); equal
  // indexes mean one column, different ones a range.
  const int32_t columnKind = first < 0 ? 0 : first == last ? 1 : 2;
  // The class stands in the id's upper bits: 0x38, 0x58 and 0x78 shifted by five give 1, 2 and 3,
  // and so the classes 0, 1 and 2.
  const int32_t tokenClass = std::clamp((token.GetTokenId() >> 5) - 1, 0, 2);
  tokens_.Byte(0x18);
  tokens_.Byte(0x19);
  tokens_.Word(0);
  // One column, the data rows and the value class give 1 | 0x10 | 0x400 = 0x411. The bits for
  // spaces inside the brackets stay 0.
  tokens_.Word(columnKind | rows << 2 | tokenClass << 10);
  tokens_.Word(int32_t(listId & 0xFFFF));
  tokens_.Word(int32_t(listId >> 16));
  // Without columns both indexes are -1 and go out as 0.
  tokens_.Word(std::max(first, 0));
  tokens_.Word(std::max(last, 0));
}

// Writes the id with its class and then the bytes its base id calls for, the reverse of the
// reader's ReadToken. Attributes branch off first, because WriteAttribute writes the id itself.
// The casts are static, so a token's base id has to agree with its type. A base id without a
// layout here raises an internal error.
void TBiff8Writer::WriteToken(int32_t index, TBaseParsedToken& token) {
  const int32_t baseId = token.GetBaseTokenId();
  if (baseId == 0x19) return WriteAttribute(index, token);
  tokens_.Byte(token.GetTokenId());
  switch (baseId) {
    case 0x01:
    case 0x02: {
      const auto& pointer = static_cast<const TCellPointerToken&>(token);
      // A drawing object's pointer goes out without the check against the sheet's limits.
      if (AsTableObjToken(&token) == nullptr) {
        CheckBiff8Row(pointer.Row);
        CheckBiff8Col(pointer.Col);
      }
      tokens_.Word(pointer.Row);
      tokens_.Word(pointer.Col);
      return;
    }
    case TLabelToken::kTokenId: {
      // A label token as read (a formula kept as its text never gets here).
      const auto& label = static_cast<const TLabelToken&>(token);
      tokens_.Byte(label.Kind());
      for (uint8_t b : label.Data()) tokens_.Byte(b);
      return;
    }
    case 0x17: {
      const std::u16string text = static_cast<const TDataToken&>(token).Value().AsString();
      // The count is a single byte, so the length has to be checked before it is written.
      if (int32_t(text.size()) > MaxFormulaStringLength())
        RaiseCoreError(VxlErr::FormulaStringTooLong, {text, std::u16string()});
      tokens_.Byte(int32_t(text.size()));
      tokens_.Characters(text);
      return;
    }
    case 0x1C:
      return tokens_.Byte(static_cast<const TDataToken&>(token).Value().AsError());
    case 0x1D:
      return tokens_.Byte(static_cast<const TDataToken&>(token).Value().AsBoolean() ? 1 : 0);
    case 0x1E:
      // Rounded to the nearest whole number rather than cut off.
      return tokens_.Word(int32_t(std::lround(static_cast<const TDataToken&>(token).Value().AsNumber())));
    case 0x1F:
      return tokens_.Double(static_cast<const TDataToken&>(token).Value().AsNumber());
    case 0x20:
      // The tokens hold seven zero bytes after the id; the size and the values go to the extra
      // data.
      tokens_.Zeros(7);
      return WriteArray(static_cast<const TArrayDataToken&>(token));
    case 0x21:
    case 0x22:
      return WriteFunction(index, static_cast<const TBaseFunctionToken&>(token), baseId == 0x22);
    case 0x23:
      tokens_.Word(static_cast<const TNameToken&>(token).NameIndex);
      // Two zero bytes fill the four that the reader expects after the id.
      return tokens_.Word(0);
    case 0x39: {
      const auto& name = static_cast<const TNameXToken&>(token);
      tokens_.Word(name.ExternSheet);
      tokens_.Word(name.NameIndex);
      return tokens_.Word(0);
    }
    case 0x24: case 0x25: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x3A: case 0x3B: case 0x3C: case 0x3D:
      return WriteReference(static_cast<const TBaseRefToken&>(token), baseId);
    case 0x26: {
      // The reader skips these four bytes before the length word. The areas go to the extra data
      // at once, because arrays and areas share one buffer and are read back in the order of their
      // tokens.
      tokens_.Zeros(4);
      Placeholder(index);
      return WriteMemAreas(static_cast<const TMemAreaToken&>(token));
    }
    case 0x27:
      // The error code is the first of the four bytes before the length word, where the reader
      // looks for it.
      tokens_.Byte(static_cast<const TMemErrToken&>(token).ErrorCode);
      tokens_.Zeros(3);
      return Placeholder(index);
    case 0x28:
      tokens_.Zeros(4);
      return Placeholder(index);
    case 0x29: case 0x2E: case 0x2F:
      return Placeholder(index);
    default:
      if (baseId >= 0x03 && baseId <= 0x16) return;  // operators, parentheses, missing argument
      RaiseXlsError(XlsErr::InternalError);
  }
}

void TBiff8Writer::WriteAttribute(int32_t index, TBaseParsedToken& token) {
  tokens_.Byte(0x19);
  // Recognized by its address, as AttrVolatileToken returns one shared object.
  if (&token == &AttrVolatileToken()) {
    tokens_.Byte(0x01);
    return tokens_.Word(0);
  }
  if (IsAttrSumToken(token)) {
    tokens_.Byte(0x10);
    return tokens_.Word(0);
  }
  if (const auto* space = dynamic_cast<const TAttrSpaceToken*>(&token)) {
    // The space bit is 0x40; a volatile space adds bit 0.
    tokens_.Byte(space->Volatile ? 0x41 : 0x40);
    tokens_.Byte(space->Kind);
    return tokens_.Byte(space->Count);
  }
  // Tested before the goto, because an IF attribute passes for a goto as well: FixJumps gets its
  // target through AsAttrGotoToken.
  if (AsAttrOptIfToken(&token) != nullptr) {
    tokens_.Byte(0x02);
    return Placeholder(index);
  }
  if (const TAttrOptChooseToken* choose = AsAttrOptChooseToken(&token)) {
    // An empty list would give a case count of -1.
    if (choose->TargetPositions.empty()) RaiseXlsError(XlsErr::InternalError);
    tokens_.Byte(0x04);
    // Stores the number of cases, one less than the entries: four targets give 3.
    tokens_.Word(int32_t(choose->TargetPositions.size()) - 1);
    // One entry for the whole table: FixJumps finds the other words from its start.
    placeholders_.Add(int32_t(tokens_.Size()), index);
    return tokens_.Zeros(choose->TargetPositions.size() * 2);
  }
  if (AsAttrGotoToken(&token) != nullptr) {
    tokens_.Byte(0x08);
    return Placeholder(index);
  }
  RaiseXlsError(XlsErr::InternalError);
}

// The reverse of the reader's ReadReference: an optional sheet word, then rows before columns. The
// row's relative flag lives in the column word, so col needs to know about both.
void TBiff8Writer::WriteReference(const TBaseRefToken& token, int32_t baseId) {
  if (baseId >= 0x3A) tokens_.Word(token.GetExternSheet());
  const bool invalid = token.IsInvalid();
  const bool offsets = token.IsRelative();
  // In a NAME record a coordinate without "$" is an offset from the cell that uses the name. A
  // name read from a package holds it as a cell counted from A1 of the larger sheet, where the
  // rows (columns) just above the last one are the small negative offsets (A1048561 is 16 rows up).
  const bool nameOffsets = kind_ == TFormulaKind::Name && !offsets;
  auto row = [&](int32_t value, bool absolute) {
    // The coordinates of an invalid reference are capped at the last .xls row before they are
    // converted.
    if (invalid) value = std::min(value, kBiff8LastRow);
    // An offset goes out as 16 bits in two's complement: -3 becomes 0xFFFD.
    if (offsets && !absolute) return int32_t(uint16_t(CheckBiff8RowOffset(value)));
    // With a last row index of 1048575, index 1048560 (A1048561) gives 1048560 - 1048575 - 1 =
    // -16, written as 0xFFF0. The last row itself is left to the ordinary conversion below.
    if (nameOffsets && !absolute && value > kBiff8LastRow && value != MaxRowIndex())
      return int32_t(uint16_t(CheckBiff8RowOffset(value - MaxRowIndex() - 1)));
    return ShrinkMaxRowToBiff8(value);
  };
  auto col = [&](int32_t value, bool rowAbsolute, bool colAbsolute) {
    if (invalid) value = std::min(value, kBiff8LastCol);
    // The same for columns, in one byte: with a last column index of 16383, index 16382 gives -2,
    // which is 0xFE. The result is at most 255 and goes on through the conversion below.
    if (nameOffsets && !colAbsolute && value > kBiff8LastCol && value != MaxColumnIndex())
      value = int32_t(uint8_t(CheckBiff8ColOffset(value - MaxColumnIndex() - 1)));
    int32_t word = offsets && !colAbsolute ? int32_t(uint8_t(CheckBiff8ColOffset(value))) : ShrinkMaxColToBiff8(value);
    // A set flag means relative: column 3 with both parts relative becomes 0xC003.
    if (!rowAbsolute) word |= 0x8000;
    if (!colAbsolute) word |= 0x4000;
    return word;
  };
  if (const auto* ref = dynamic_cast<const TRefToken*>(&token)) {
    tokens_.Word(row(ref->Row, ref->RowAbsolute));
    return tokens_.Word(col(ref->Col, ref->RowAbsolute, ref->ColAbsolute));
  }
  // The ids that lead here are cells and areas, so what is not a TRefToken is taken as an area.
  const auto& area = static_cast<const TAreaToken&>(token);
  tokens_.Word(row(area.FirstRow, area.FirstRowAbsolute));
  tokens_.Word(row(area.LastRow, area.LastRowAbsolute));
  // Each column word carries the row flag of its own corner.
  tokens_.Word(col(area.FirstCol, area.FirstRowAbsolute, area.FirstColAbsolute));
  tokens_.Word(col(area.LastCol, area.LastRowAbsolute, area.LastColAbsolute));
}

// A fixed call is just the function's number; a variable one has a count byte in front. A newer
// function becomes function 255 (0x00FF) with its name as one more argument, so two arguments are
// written as 3 and at most 126 fit. The name itself is not in the bytes yet: InsertFutureNames
// adds it for the calls noted here.
void TBiff8Writer::WriteFunction(int32_t index, const TBaseFunctionToken& token, bool variable) {
  const TCellFunctionData& data = token.GetFunctionData();
  if (!variable) return tokens_.Word(data.Id);
  // The count byte holds 7 bits (the name of a newer function counts as an argument).
  if (token.ArgCount + (data.IsFuture ? 1 : 0) > 0x7F)
    RaiseXlsError(XlsErr::FormulaTokenNotSupported, {token.GetTokenId()});
  if (data.IsFuture) {
    tokens_.Byte(token.ArgCount + 1);
    tokens_.Word(0x00FF);
    futureCalls_.push_back(index);
    return;
  }
  tokens_.Byte(token.ArgCount);
  tokens_.Word(data.Id);
}

// Writes an array constant to the extra data in the form the reader's ReadArray takes: both sizes
// less one, then the values row by row with a type byte before each. A problem found here raises
// an error; no #N/A takes the array's place.
void TBiff8Writer::WriteArray(const TArrayDataToken& token) {
  const TFormulaValueArray2& values = token.Data();
  const int32_t rows = int32_t(values.size());
  // The first row sets the width. An array without rows gets 0 columns and so fails the column
  // check below.
  const int32_t cols = rows == 0 ? 0 : int32_t(values[0].size());
  if (cols < 1 || cols > kMaxArrayColumns) RaiseCoreError(VxlErr::InvalidArrayColumnCount, {cols, kMaxArrayColumns});
  if (rows < 1 || rows > MaxRowIndex() + 1) RaiseCoreError(VxlErr::InvalidArrayRowCount, {rows, MaxRowIndex() + 1});
  // Less one, so that 256 columns fit into the byte as 255.
  extra_.Byte(cols - 1);
  extra_.Word(rows - 1);
  for (const auto& row : values) {
    // A row of another width would shift all values behind it when the array is read back.
    if (int32_t(row.size()) != cols) RaiseCoreError(VxlErr::InvalidArrayColumnCount, {int32_t(row.size()), cols});
    for (const TSingleFormulaValue& value : row) {
      switch (value.Kind) {
        case TFormulaValueKind::Empty:
          // Type 0 and eight unused bytes. Apart from strings, each value takes nine bytes.
          extra_.Zeros(9);
          break;
        case TFormulaValueKind::Number:
          extra_.Byte(0x01);
          extra_.Double(value.Number);
          break;
        case TFormulaValueKind::StringValue: {
          if (int32_t(value.Text.size()) > MaxFormulaStringLength())
            RaiseCoreError(VxlErr::FormulaStringTooLong, {value.Text, std::u16string()});
          extra_.Byte(0x02);
          extra_.Word(int32_t(value.Text.size()));
          extra_.Characters(value.Text);
          break;
        }
        case TFormulaValueKind::Boolean:
          extra_.Byte(0x04);
          extra_.Byte(value.Number != 0 ? 1 : 0);
          // Fills up the eight bytes that a number would take.
          extra_.Zeros(7);
          break;
        case TFormulaValueKind::Error:
          extra_.Byte(0x10);
          extra_.Byte(int32_t(value.Number));
          extra_.Zeros(7);
          break;
        default:
          RaiseXlsError(XlsErr::FormulaTokenNotSupported, {int32_t(value.Kind)});
      }
    }
  }
}

// Writes a count word and eight bytes for each area, both rows before both columns, as
// ReadMemAreas reads them.
void TBiff8Writer::WriteMemAreas(const TMemAreaToken& token) {
  extra_.Word(int32_t(token.Areas.size()));
  for (const TRefRange& area : token.Areas) {
    extra_.Word(ShrinkMaxRowToBiff8(area.FirstRow));
    extra_.Word(ShrinkMaxRowToBiff8(area.LastRow));
    extra_.Word(ShrinkMaxColToBiff8(area.FirstCol));
    extra_.Word(ShrinkMaxColToBiff8(area.LastCol));
  }
}

// Returns the name's index counted from 1, as name tokens hold it. The comparison ignores case and
// looks only at names marked as VBA functions, so another name with the same text is passed over.
// Without a name list the result is 0; with a list, a missing name is an error, so it has to be
// defined before the formula is written.
int32_t TBiff8Writer::FindFunctionName(std::u16string_view name) const {
  if (names_ == nullptr) return 0;
  const std::u16string wanted = UpperCaseMode(name, true);
  for (int32_t i = 0; i < names_->Count(); ++i)
    if (names_->IsVbaFunction(i) && UpperCaseMode(names_->GetName(i), true) == wanted) return i + 1;
  RaiseCoreError(VxlErr::NamedRangeNotFound, {std::u16string(name)});
}

// Gives each call of a newer function its name, in front of its first argument. Only the bytes
// change, not the list, so the token indexes in futureCalls_ and placeholders_ stay valid. The
// byte positions behind an insertion do not, and are moved by five before the next call is
// handled.
void TBiff8Writer::InsertFutureNames() {
  for (int32_t call : futureCalls_) {
    auto& function = static_cast<const TBaseFunctionToken&>(list_.GetToken(call));
    const int32_t nameIndex = FindFunctionName(function.GetFunctionData().FuturePrefixName());
    // Back from the call over its arguments to the first token of the first one; ignored tokens
    // that are no attributes (parentheses, memory tokens) before it stay inside the call.
    list_.SetPosition(call);
    list_.SkipOperands(function.ArgCount);
    int32_t first = list_.GetPosition();
    // Stops at the first attribute or ordinary token, so the name does not slip in front of a jump
    // or a space that stands before the call.
    while (first > 0) {
      TBaseParsedToken& before = list_.GetToken(first - 1);
      if (dynamic_cast<TIgnoreInCalcToken*>(&before) == nullptr || dynamic_cast<TAttrToken*>(&before) != nullptr)
        break;
      --first;
    }
    const int32_t at = offsets_[size_t(first)];
    // A name token as WriteToken writes it: the id, the index with its low byte first (0x0102
    // gives 02 01) and two zero bytes.
    const uint8_t name[5] = {0x23, uint8_t(nameIndex & 0xFF), uint8_t((nameIndex >> 8) & 0xFF), 0, 0};
    tokens_.Bytes.insert(tokens_.Bytes.begin() + at, name, name + 5);
    // The entry of first itself stays: a jump to the first argument now lands on the name, which
    // belongs to the same call.
    for (size_t i = size_t(first) + 1; i < offsets_.size(); ++i) offsets_[i] += 5;
    TTokenOffset moved;
    // A placeholder at or behind the insertion moves along: with a name put in at 10, the one at
    // 12 goes to 17 and one at 8 stays.
    for (const auto& [position, owner] : placeholders_.Entries()) moved.Add(position >= at ? position + 5 : position, owner);
    placeholders_ = std::move(moved);
  }
}

// Turns token indexes into byte distances, the reverse of the reader's FixJumps. No bytes may be
// inserted after this. The distances have different starting points: the table for CHOOSE, the
// byte behind the word for IF and memory tokens, and one byte further for a goto. The tokens
// themselves are not changed.
void TBiff8Writer::FixJumps() {
  const int32_t count = list_.Count();
  auto offsetOf = [&](int32_t index) {
    // An index equal to count is allowed and means the end of the formula.
    if (index < 0 || index > count) RaiseXlsError(XlsErr::InternalError);
    return offsets_[size_t(index)];
  };
  for (const auto& [position, owner] : placeholders_.Entries()) {
    TBaseParsedToken* token = &list_.GetToken(owner);
    if (TAttrOptChooseToken* choose = AsAttrOptChooseToken(token)) {
      // Measured from the start of the table: a table at 20 and a target at 28 give 8.
      for (size_t i = 0; i < choose->TargetPositions.size(); ++i)
        PutWord(size_t(position) + 2 * i, offsetOf(choose->TargetPositions[i]) - position);
    } else if (AsAttrOptIfToken(token) != nullptr) {
      // An IF attribute at byte 5 has its word at 7; a target at 15 gives 15 - 9 = 6.
      PutWord(size_t(position), offsetOf(AsAttrGotoToken(token)->TargetPosition) - (position + 2));
    } else if (TAttrGotoToken* jump = AsAttrGotoToken(token)) {
      // One less than the real distance, which the reader adds back: a word at 22 and a target at
      // 28 give 28 - 24 - 1 = 3.
      PutWord(size_t(position), offsetOf(jump->TargetPosition) - (position + 2) - 1);
    } else if (TSimpleMemToken* memory = AsSimpleMemToken(token)) {
      // With the length word at 10 and the end at 21, the length is 21 - 12 = 9.
      PutWord(size_t(position), offsetOf(memory->EndPosition) - (position + 2));
    }
  }
}

}  // namespace

// Expects the base id, without class bits. Names, validation and conditional formats list what
// they refuse, so a token id not mentioned here is allowed in them; charts list what they accept,
// so there it is refused.
bool IsTokenAllowedInKind(int32_t baseId, TFormulaKind kind) {
  switch (kind) {
    case TFormulaKind::Cell:
      return true;
    case TFormulaKind::Name:
      // Refuses references without a sheet, in their plain, deleted and relative forms, and the
      // pointers to array, shared and data table formulas.
      return !(baseId == 0x01 || baseId == 0x02 || baseId == 0x24 || baseId == 0x25 ||
               (baseId >= 0x2A && baseId <= 0x2D));
    case TFormulaKind::Validation:
    case TFormulaKind::ConditionalFormat:
      if (baseId == 0x01 || baseId == 0x02 || baseId == 0x0F || baseId == 0x10 || baseId == 0x20 ||
          baseId == 0x26 || baseId == 0x28 || baseId == 0x39 || baseId == 0x3A || baseId == 0x3C)
        return false;
      // Conditional formats may hold 3-D areas, validation neither 3-D form.
      return kind == TFormulaKind::ConditionalFormat || (baseId != 0x3B && baseId != 0x3D);
    case TFormulaKind::Chart:
      // Leaves unions, parentheses, MemFunc tokens, external names and 3-D references.
      return baseId == 0x10 || baseId == 0x15 || baseId == 0x29 || (baseId >= 0x39 && baseId <= 0x3D);
  }
  return false;
}

// A text that is too long raises an error, while tokens the kind may not hold are replaced and
// counted in the result, which the caller has to look at. Writing can move the position of tokens.
TBiff8FormulaBytes ConvertTokensToBiff8(const INameRecordList* names, TParsedTokenList& tokens, TFormulaKind kind) {
  // Binary files hold formulas of at most 1024 characters; one parsed from a longer text (an Open
  // XML file allows 8192) cannot be stored.
  if (tokens.TextLength > MaxFormulaLengthXls()) {
    TFormulaTextOptions options;
    options.WithoutEquals = true;
    std::u16string text;
    // The text is for the message alone. If it cannot be written, the length error still goes out,
    // with an empty text.
    try {
      text = TokensToFormulaText(tokens, 0, 0, options);
    } catch (const EVexiloException&) {
    }
    RaiseCoreError(VxlErr::FormulaTooLong, {text});
  }
  TBiff8Writer writer(names, tokens, kind);
  return writer.Write();
}

namespace {

// What a token a kind of formula may not hold stands for, as a user wrote it (by its base id).
std::u16string ConstructOfToken(int32_t tokenId) {
  // Ids from 0x20 on carry their class in the bits above the low five: 0x44 and 0x64 both become
  // 0x24.
  const int32_t baseId = tokenId < 0x20 ? tokenId : (tokenId & 0x1F) | 0x20;  // without the class bits
  switch (baseId) {
    case 0x01: return u"a part of an array or shared formula";
    case 0x02: return u"a data table's reference";
    case 0x0F: return u"an intersection of ranges";
    case 0x10: return u"a union of ranges";
    case 0x20: return u"an array constant";
    case 0x24: case 0x25: return u"a reference without its sheet";
    case 0x26: case 0x27: case 0x28: case 0x29: return u"a reference computed as the formula runs";
    case 0x2A: case 0x2B: return u"a reference to deleted cells";
    case 0x2C: case 0x2D: return u"a reference relative to a shared formula's cell";
    case 0x39: return u"a function newer than the file format or of an add-in, or a name of another workbook";
    case 0x3A: case 0x3B: return u"a reference to another sheet";
    case 0x3C: case 0x3D: return u"a reference to deleted cells of another sheet";
    default: return u"a part (token " + RecordIdText(baseId) + u")";
  }
}

// The formula's place as a report says what it cannot hold.
std::u16string_view KindOfFormula(TFormulaKind kind) {
  switch (kind) {
    case TFormulaKind::Cell: return u"a cell's formula";
    case TFormulaKind::Name: return u"a defined name";
    case TFormulaKind::Validation: return u"a validation rule";
    case TFormulaKind::ConditionalFormat: return u"a conditional format";
    case TFormulaKind::Chart: return u"a chart's series";
  }
  return u"a formula";
}

}  // namespace

// With lists set, table references are written as ptgList, or as #REF! when the table is unknown;
// neither counts as a replaced token. The cell kind lets all token ids through, so a kept text is
// what can still become #N/A here. The length of the formula's text is not checked.
TBiff8FormulaBytes ConvertTableFormulaToBiff8(const INameRecordList* names, TParsedTokenList& tokens,
                                             const IBiff8ListIds& lists) {
  TBiff8Writer writer(names, tokens, TFormulaKind::Cell);
  writer.Lists = &lists;
  return writer.Write();
}

// Does nothing when no token was replaced. Otherwise it reports once for the formula, with a
// message about the first replaced token and the number of all of them.
void ReportReplacedTokens(const TBiff8FormulaBytes& written, std::u16string_view where, std::u16string_view range) {
  if (written.ReplacedTokens == 0) return;
  // A token the kind of record may not hold is said as what the user wrote. A formula kept as its
  // text holds a reference whose cells were deleted written in a form the parser does not read
  // (Sheet1!#REF!, #REF!$A$1), something else the parser refused (a function called with an argument
  // count it does not take), or a table reference no range was found for: a binary file has no
  // token for any of them.
  std::u16string message;
  // The order of the tests decides the message: a kept text that holds #REF!, in any case of
  // letters, is reported as deleted cells even when the parser left a reason of its own.
  if (written.FirstReplacedTokenId != TKeptTextToken::kTokenId)
    message = u"The formula holds " + ConstructOfToken(written.FirstReplacedTokenId) + u", which " +
              std::u16string(KindOfFormula(written.Kind)) + u" in a .xls file cannot hold: #N/A stands in its place.";
  else if (UpperCaseAscii(written.FirstReplacedText).find(u"#REF!") != std::u16string::npos)
    message = u"The formula \"" + written.FirstReplacedText +
              u"\" refers to cells that were deleted, in a form a .xls file cannot hold: #N/A stands in its place.";
  else if (!written.FirstReplacedUnreadable.empty())
    message = u"The formula \"" + written.FirstReplacedText + u"\" " + written.FirstReplacedUnreadable +
              u", which a .xls file cannot hold: #N/A stands in its place.";
  else
    message = u"A table reference with no range a .xls file can hold could not be written: #N/A stands in its place.";
  ReportLeftOut(std::make_unique<TXlsFormulaTokensReplaced>(std::move(message), std::u16string(where),
                                                            written.ReplacedTokens, SavingSheetName(),
                                                            std::u16string(range)));
}

}  // namespace Vexilo
