/*
 * Rewrites formula tokens between the one-byte-column layout and BIFF8, and numbers the sheet
 * ranges and add-in functions that the rewritten tokens refer to. A walk steps over the tokens
 * once: bytes that suit both layouts gather in runs, a rewritten token closes the run and adds a
 * block of its own, and the blocks in order, followed by the array data, are the result.
 * Converting to BIFF8 also fills the sheet list, whose indexes the tokens already carry, so its
 * order has to survive until it is registered. A new conversion clears the result of the one
 * before.
 */
#include "XlsAdapter/biff/Biff5FormulaConverter.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/workbook/References.h"

namespace Vexilo {

// Add-in entries are passed over in the search because they hold sheets 0 and 0, which would
// otherwise match a real range 0 to 0. Sharing one entry per range is also what RegisterWith
// relies on, since it refuses a range that the references number as an earlier one.
int32_t TExternSheetList::AddOrFind(int32_t firstSheet, int32_t lastSheet) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].AddIn && entries_[i].FirstSheet == firstSheet && entries_[i].LastSheet == lastSheet)
      return int32_t(i);
  entries_.push_back({firstSheet, lastSheet, false});
  return int32_t(entries_.size()) - 1;
}

void TExternSheetList::AddFileExternName(std::u16string name) {
  if (!fileSheets_.empty()) fileSheets_.back().Names.push_back(std::move(name));
}

// Leaves entry and nameIndex untouched when it returns false. On success the functions share the
// one add-in entry and differ by nameIndex: the first new name gives 1, the next 2, and a name met
// again gives its earlier number.
bool TExternSheetList::FindAddInFunction(int32_t fileExternSheet, int32_t fileNameIndex, int32_t& entry,
                                         int32_t& nameIndex) {
  if (fileExternSheet < 1 || fileExternSheet > int32_t(fileSheets_.size())) return false;
  const TFileSheet& sheet = fileSheets_[size_t(fileExternSheet - 1)];
  if (!sheet.AddIn || fileNameIndex < 1 || fileNameIndex > int32_t(sheet.Names.size())) return false;
  const std::u16string& name = sheet.Names[size_t(fileNameIndex - 1)];
  // Names equal as the reference table compares them share one external name there.
  nameIndex = 0;
  while (nameIndex < int32_t(addInNames_.size()) && !StrEquals(addInNames_[size_t(nameIndex)], name, 3)) ++nameIndex;
  if (nameIndex == int32_t(addInNames_.size())) addInNames_.push_back(name);
  ++nameIndex;
  // When the loop finds nothing, entry ends at the old size of the list, which is the position the
  // appended entry takes.
  for (entry = 0; entry < int32_t(entries_.size()); ++entry)
    if (entries_[size_t(entry)].AddIn) return true;
  entries_.push_back({0, 0, true});
  return true;
}

// The references hand out their own numbers, so each addition is compared with its position here.
// With ranges at 0 and 1 and the add-in entry at 2, each add-in name must come back with entry 2.
void TExternSheetList::RegisterWith(TReferences& references, int32_t sheetCount) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].AddIn) {
      if (references.AddLocalRef(sheetCount, entries_[i].FirstSheet, entries_[i].LastSheet) != int32_t(i))
        RaiseFileValueError(u"the sheet reference " + IntToString(int32_t(i)) + u" repeats an earlier one");
      continue;
    }
    for (size_t k = 0; k < addInNames_.size(); ++k) {
      int32_t entry = -1, nameIndex = -1;
      references.AddAddInFunction(addInNames_[k], entry, nameIndex);
      // The name index is compared with k, which counts from 0, while the tokens carry k + 1.
      if (entry != int32_t(i) || nameIndex != int32_t(k))
        RaiseFileValueError(u"the add-in function \"" + addInNames_[k] + u"\" is named twice");
    }
  }
}

namespace {

enum class TDirection { ToBiff8, ToPxl };

// Thrown inside a conversion to Pocket Excel: the formula has no such form.
struct TNoPxlForm {
  int32_t Token;
};

constexpr uint8_t kAttrJumps = 0x02 | 0x04 | 0x08;  // If, Choose, Goto
constexpr uint8_t kAttrChoose = 0x04;
constexpr int32_t kMaxPxlRow = 0x3FFF;

void AppendWord(TBytes& bytes, uint16_t value) {
  bytes.push_back(uint8_t(value & 0xFF));
  bytes.push_back(uint8_t(value >> 8));
}

void AppendZeros(TBytes& bytes, size_t count) { bytes.insert(bytes.end(), count, 0); }

// A text as BIFF8 stores it after its count: the option byte, then one or two bytes per character.
void AppendBiff8Chars(TBytes& bytes, std::u16string_view text) {
  const bool wide = IsWideString(text);
  bytes.push_back(wide ? 1 : 0);
  for (char16_t c : text) {
    if (wide) AppendWord(bytes, uint16_t(c));
    else bytes.push_back(uint8_t(c));
  }
}

}  // namespace

// One pass over the tokens of one formula.
class TBiff5FormulaConverter::TWalk {
 public:
  TWalk(TBiff5FormulaConverter& owner, std::span<const uint8_t> data, int64_t start, int64_t end, TDirection direction)
      : owner_(owner), data_(data), pos_(start), run_(start), end_(end), direction_(direction) {}

  // The caller sets these before Run. Conversion to BIFF8 needs Encoding, ExternSheets and
  // ExtraIn; conversion to Pocket Excel sets only References and leaves Form at Biff8, so its
  // strings are kept as they are.
  const TTextEncoding* Encoding = nullptr;
  TStringForm Form = TStringForm::Biff8;
  TExternSheetList* ExternSheets = nullptr;
  const TReferences* References = nullptr;
  std::span<const uint8_t> ExtraIn;

  // The last CloseRun saves the kept bytes after the last rewritten token; without it a formula
  // with nothing to rewrite would come out empty.
  void Run() {
    while (pos_ < end_) Token();
    CloseRun(pos_);
  }

 private:
  [[noreturn]] void Fail(int32_t token) const {
    if (direction_ == TDirection::ToPxl) throw TNoPxlForm{token};
    RaiseXlsError(XlsErr::FormulaTokenNotSupported, {token});
  }
  // Counts from the token byte on, so a 3-byte operand is checked with 4. It has to come before
  // the operand is read, as Word does not look at end_.
  void Need(int64_t count) const {
    if (count < 0 || count > end_ - pos_) Fail(token_);
  }
  uint16_t Word(int64_t at) const { return uint16_t(data_[size_t(at)] | (data_[size_t(at) + 1] << 8)); }

  void CloseRun(int64_t at) {
    if (at > run_) owner_.blocks_.emplace_back(data_.begin() + run_, data_.begin() + at);
  }
  // Moves pos_ and leaves run_ behind, so neighbouring kept tokens end up in one block.
  void Keep(int64_t size) {
    Need(size);
    pos_ += size;
  }
  // Skips size bytes from the token on, which the other form does not have.
  void Drop(int64_t size) {
    Need(size);
    CloseRun(pos_);
    pos_ += size;
    run_ = pos_;
  }
  // The token byte and its new operand replace size bytes from the token on.
  void Replace(int64_t size, TBytes replacement) {
    Need(size);
    CloseRun(pos_);
    owner_.blocks_.push_back(std::move(replacement));
    pos_ += size;
    run_ = pos_;
  }

  void Token() {
    token_ = data_[size_t(pos_)];
    const int32_t n = token_;
    const bool toPxl = direction_ == TDirection::ToPxl;
    if (n < 3) {
      if (toPxl || n == 0) Fail(n);
      return Keep(5);  // ptgExp, ptgTbl
    }
    if (n <= 0x16) return Keep(1);
    switch (n) {
      case 0x17: return String();
      case 0x19: return Attr();
      case 0x1C: case 0x1D: return Keep(2);
      case 0x1E: return Keep(3);
      case 0x1F: return Keep(9);
      default: break;
    }
    // What gets here from below 0x20 is 0x18, 0x1A or 0x1B; no length is known for them, so the
    // walk cannot step over them.
    if (n < 0x20 || n > 0x7F) Fail(n);
    // The operand tokens come in three classes that differ in the bits above the low five; folding
    // them lets 0x24, 0x44 and 0x64 take one case. The rewritten token starts from token_, not
    // from the folded number, and so keeps its class.
    switch (0x20 | (n & 0x1F)) {
      case 0x21: return Keep(3);  // ptgFunc
      case 0x22: return Keep(4);  // ptgFuncVar
      case 0x26: case 0x27: case 0x28: return Drop(7);  // ptgMemArea, ptgMemErr, ptgMemNoMem
      case 0x29: return Drop(3);                        // ptgMemFunc
      default: return toPxl ? OperandToPxl(0x20 | (n & 0x1F)) : OperandToBiff8(0x20 | (n & 0x1F));
    }
  }

  void String() {
    if (Form == TStringForm::CodePage && direction_ == TDirection::ToBiff8) {
      Need(2);
      const int64_t count = data_[size_t(pos_) + 1];
      Need(2 + count);
      const std::u16string text = Encoding->Decode(data_.subspan(size_t(pos_) + 2, size_t(count)));
      // Decoding can give another number of characters than there were bytes, so the new count
      // comes from the decoded text, and count and text are both cut at 255, the most the count
      // byte holds. Stored 17 02 61 62 becomes 17 02 00 61 62 when the text is narrow.
      TBytes out{uint8_t(token_), uint8_t(std::min<size_t>(text.size(), 255))};
      AppendBiff8Chars(out, std::u16string_view(text).substr(0, 255));
      return Replace(2 + count, std::move(out));
    }
    // Here an option byte follows the count: 3 characters take 3 + 3 bytes, or 3 + 6 when its low
    // bit is set.
    Need(3);
    const int64_t count = data_[size_t(pos_) + 1];
    Keep(3 + count * ((data_[size_t(pos_) + 2] & 1) ? 2 : 1));
  }

  void Attr() {
    Need(4);
    const uint8_t options = data_[size_t(pos_) + 1];
    if ((options & kAttrJumps) == 0) return Keep(4);
    // A Choose with n cases has a table of n + 1 words after its 4 bytes: for n = 3 that is 8
    // more, so 12 bytes are dropped together.
    const int64_t table = (options & kAttrChoose) ? 2 * (int64_t(Word(pos_ + 2)) + 1) : 0;
    Drop(4 + table);
  }

  // The row of a BIFF5 row word (14 bits of row under two flags). In the forms shared formulas
  // use (ptgRefN, ptgAreaN) a relative row is a signed 14-bit offset, which BIFF8 keeps in all
  // 16 bits: without the sign a reference one row up would point 16,383 rows down.
  static uint16_t Biff8Row(uint16_t row, bool offsets) {
    const uint16_t value = row & 0x3FFF;
    // Offset word 0xBFFF has its relative flag set and the value 0x3FFF; bit 0x2000 marks it
    // negative, and it becomes 0xFFFF, which is -1 in 16 bits.
    if (offsets && (row & 0x8000) != 0 && (value & 0x2000) != 0) return uint16_t(value | 0xC000);
    return value;
  }
  static bool HoldsOffsets(int32_t base) { return base == 0x2C || base == 0x2D; }

  // The row word of a BIFF5 reference without its flags, then the column byte and the flags as
  // BIFF8's high column byte.
  static void AppendBiff8Cell(TBytes& out, uint16_t row, uint8_t column, bool offsets) {
    AppendWord(out, Biff8Row(row, offsets));
    out.push_back(column);
    out.push_back(uint8_t((row >> 8) & 0xC0));
  }

  // A case checks the old size, builds the new bytes and hands both to Replace: a cell grows from
  // 4 to 5 bytes and an area from 7 to 9, while a name shrinks from 15 to 5.
  void OperandToBiff8(int32_t base) {
    const int64_t at = pos_ + 1;
    TBytes out{uint8_t(token_)};
    switch (base) {
      case 0x20:  // ptgArray
        Need(8);
        AppendZeros(out, 7);
        // The values are converted while their token is handled, so the arrays in the extra data
        // stay in the order of their tokens.
        ConvertArray();
        return Replace(8, std::move(out));
      case 0x23:  // ptgName
        Need(15);
        AppendWord(out, Word(at));
        AppendZeros(out, 2);
        return Replace(15, std::move(out));
      case 0x24: case 0x2C:
        Need(4);
        AppendBiff8Cell(out, Word(at), data_[size_t(at) + 2], HoldsOffsets(base));
        return Replace(4, std::move(out));
      case 0x25: case 0x2D: Need(7); AppendArea(out, at, HoldsOffsets(base)); return Replace(7, std::move(out));
      case 0x2A: Need(4); AppendZeros(out, 4); return Replace(4, std::move(out));
      case 0x2B: Need(7); AppendZeros(out, 8); return Replace(7, std::move(out));
      case 0x39: {  // ptgNameX: the file's EXTERNSHEET (1-based), 8 unused bytes, the EXTERNNAME (1-based)
        Need(25);
        // An add-in function (one another program writes for a function Excel 95 lacks, LCM)
        // becomes a name of the workbook's add-in entry; the entry numbers of other books' names
        // are not read.
        int32_t entry = 0, nameIndex = 0;
        // The cast keeps the sign of the file's index, so 0xFFFF becomes -1 and the range check in
        // FindAddInFunction turns it down.
        if (!ExternSheets->FindAddInFunction(int16_t(Word(at)), Word(at + 10), entry, nameIndex)) {
          entry = 0;
          nameIndex = Word(at + 10);
        }
        AppendWord(out, uint16_t(entry));
        AppendWord(out, uint16_t(nameIndex));
        AppendZeros(out, 2);
        return Replace(25, std::move(out));
      }
      case 0x3A: case 0x3B: case 0x3C: case 0x3D: return Reference3dToBiff8(base);
      default: Fail(token_);
    }
  }

  void AppendArea(TBytes& out, int64_t at, bool offsets) const {
    const uint16_t firstRow = Word(at), lastRow = Word(at + 2);
    AppendWord(out, Biff8Row(firstRow, offsets));
    AppendWord(out, Biff8Row(lastRow, offsets));
    out.push_back(data_[size_t(at) + 4]);
    out.push_back(uint8_t((firstRow >> 8) & 0xC0));
    out.push_back(data_[size_t(at) + 5]);
    out.push_back(uint8_t((lastRow >> 8) & 0xC0));
  }

  void Reference3dToBiff8(int32_t base) {
    const bool area = base == 0x3B || base == 0x3D;
    const int64_t size = area ? 21 : 18;
    Need(size);
    const int64_t at = pos_ + 1;
    TBytes out;
    // The top bit of the index word marks sheets of this workbook; the sheet range then stands in
    // the token itself, at offsets 10 and 12 of the operand.
    if ((Word(at) & 0x8000) != 0) {
      out.push_back(uint8_t(token_));
      AppendWord(out, uint16_t(ExternSheets->AddOrFind(Word(at + 10), Word(at + 12))));
    } else {
      // Another workbook: Excel 95 files keep no link table the engine reads, so the reference
      // becomes #REF!.
      out.push_back(uint8_t(base == 0x3A || base == 0x3B ? token_ + 2 : token_));
      // Index 0 only fills the operand. Adding 2 above turned a cell or area into its error token
      // of the same class, as 0x5A into 0x5C.
      AppendWord(out, 0);
    }
    if (area) AppendArea(out, at + 14, false);
    else AppendBiff8Cell(out, Word(at + 14), data_[size_t(at) + 16], false);
    Replace(size, std::move(out));
  }

  // The next array of the array data, counts one smaller and strings as XLUnicodeStrings.
  void ConvertArray() {
    auto need = [&](int64_t count) {
      if (count > int64_t(ExtraIn.size()) - extraPos_) RaiseXlsError(XlsErr::FormulaTokenNotSupported, {token_});
    };
    need(3);
    // A column byte of 0 means 256 columns and goes out as 255. A row count of 0 is refused below,
    // because rows - 1 would wrap to 65535.
    const int32_t columns = ExtraIn[size_t(extraPos_)] == 0 ? 256 : ExtraIn[size_t(extraPos_)];
    const int32_t rows = ExtraIn[size_t(extraPos_) + 1] | (ExtraIn[size_t(extraPos_) + 2] << 8);
    if (rows == 0) RaiseXlsError(XlsErr::FormulaTokenNotSupported, {token_});
    extraPos_ += 3;
    TBytes& out = owner_.extra_;
    out.push_back(uint8_t(columns - 1));
    AppendWord(out, uint16_t(rows - 1));
    for (int64_t i = 0; i < int64_t(columns) * rows; ++i) {
      need(1);
      const uint8_t type = ExtraIn[size_t(extraPos_)];
      if (type == 2) {
        need(2);
        const int64_t count = ExtraIn[size_t(extraPos_) + 1];
        need(2 + count);
        const std::u16string text = Encoding->Decode(ExtraIn.subspan(size_t(extraPos_) + 2, size_t(count)));
        out.push_back(type);
        AppendWord(out, uint16_t(text.size()));
        AppendBiff8Chars(out, text);
        extraPos_ += 2 + count;
        continue;
      }
      if (type != 0 && type != 1 && type != 4 && type != 16) RaiseXlsError(XlsErr::FormulaTokenNotSupported, {type});
      need(9);
      out.insert(out.end(), ExtraIn.begin() + extraPos_, ExtraIn.begin() + extraPos_ + 9);
      extraPos_ += 9;
    }
  }

  // A BIFF8 row and flagged column as Pocket Excel's flagged row word and column byte.
  void AppendPxlCell(TBytes& out, uint16_t row, uint16_t column) const {
    // The two flags of the column word move to the top of the row word: row 4 with column word
    // 0xC002 becomes the word 0xC004 and the byte 02. A higher row would run into those two bits.
    if (row > kMaxPxlRow) Fail(token_);
    AppendWord(out, uint16_t(row | (column & 0xC000)));
    out.push_back(uint8_t(column & 0xFF));
  }
  void AppendPxlArea(TBytes& out, int64_t at) const {
    const uint16_t firstRow = Word(at), lastRow = Word(at + 2), firstCol = Word(at + 4), lastCol = Word(at + 6);
    if (firstRow > kMaxPxlRow || lastRow > kMaxPxlRow) Fail(token_);
    AppendWord(out, uint16_t(firstRow | (firstCol & 0xC000)));
    AppendWord(out, uint16_t(lastRow | (lastCol & 0xC000)));
    out.push_back(uint8_t(firstCol & 0xFF));
    out.push_back(uint8_t(lastCol & 0xFF));
  }

  // The sizes go the other way from OperandToBiff8: a name grows from 5 to 15 bytes and an error
  // cell shrinks from 5 to 4.
  void OperandToPxl(int32_t base) {
    const int64_t at = pos_ + 1;
    TBytes out{uint8_t(token_)};
    switch (base) {
      case 0x23:
        Need(5);
        AppendWord(out, Word(at));
        AppendZeros(out, 12);
        return Replace(5, std::move(out));
      case 0x24: case 0x2C: Need(5); AppendPxlCell(out, Word(at), Word(at + 2)); return Replace(5, std::move(out));
      case 0x25: case 0x2D: Need(9); AppendPxlArea(out, at); return Replace(9, std::move(out));
      case 0x2A: Need(5); AppendZeros(out, 3); return Replace(5, std::move(out));
      case 0x2B: Need(9); AppendZeros(out, 6); return Replace(9, std::move(out));
      case 0x39:
        Need(7);
        AppendWord(out, 0xFFFF);
        AppendZeros(out, 8);
        AppendWord(out, Word(at + 2));
        AppendZeros(out, 12);
        return Replace(7, std::move(out));
      case 0x3A: case 0x3B: case 0x3C: case 0x3D: return Reference3dToPxl(base);
      default: Fail(token_);  // ptgArray among them: array constants are not written
    }
  }

  void Reference3dToPxl(int32_t base) {
    const bool area = base == 0x3B || base == 0x3D;
    Need(area ? 11 : 7);
    const int64_t at = pos_ + 1;
    int32_t first = 0, last = 0;
    std::u16string fileName;
    bool external = false;
    // GetExternSheetInfo has to run before the tests of external, first and last, which it fills
    // in. One sheet number outside 0 to 255 ends the conversion of the whole formula.
    if (!References || !References->GetExternSheetInfo(Word(at), first, fileName, external, last) || external ||
        first < 0 || last < 0 || first > 255 || last > 255)
      Fail(token_);
    TBytes out{uint8_t(token_)};
    // 0xFFFF has the top bit set that Reference3dToBiff8 reads as a sheet of the same workbook,
    // and the range goes to the same offsets, 10 and 12.
    AppendWord(out, 0xFFFF);
    AppendZeros(out, 8);
    AppendWord(out, uint16_t(first));
    AppendWord(out, uint16_t(last));
    if (area) AppendPxlArea(out, at + 2);
    else AppendPxlCell(out, Word(at + 2), Word(at + 4));
    Replace(area ? 11 : 7, std::move(out));
  }

  TBiff5FormulaConverter& owner_;
  std::span<const uint8_t> data_;
  // run_ <= pos_ <= end_ holds throughout; the bytes from run_ to pos_ are accepted as they are
  // but not yet copied into a block.
  int64_t pos_, run_, end_;
  TDirection direction_;
  int32_t token_ = 0;
  // Kept between calls of ConvertArray, so each array token goes on where the last one stopped.
  int64_t extraPos_ = 0;
};

void TBiff5FormulaConverter::ConvertToBiff8(std::span<const uint8_t> data, int64_t start,
                                            const TTextEncoding& encoding, TStringForm form,
                                            TExternSheetList& externSheets, int64_t end) {
  blocks_.clear();
  extra_.clear();
  if (start < 0 || end < start || end > int64_t(data.size()))
    RaiseFileValueError(u"the formula's tokens run past its record");
  TWalk walk(*this, data, start, end, TDirection::ToBiff8);
  walk.Encoding = &encoding;
  walk.Form = form;
  walk.ExternSheets = &externSheets;
  walk.ExtraIn = data.subspan(size_t(end));
  walk.Run();
}

std::optional<int32_t> TBiff5FormulaConverter::ConvertToPxl(std::span<const uint8_t> data, int64_t start,
                                                            const TReferences& references) {
  blocks_.clear();
  extra_.clear();
  // A start outside the data is reported as token 0, which is a failure and not the empty optional
  // of success.
  if (start < 0 || start > int64_t(data.size())) return 0;
  TWalk walk(*this, data, start, int64_t(data.size()), TDirection::ToPxl);
  walk.References = &references;
  try {
    walk.Run();
  } catch (const TNoPxlForm& stop) {
    // Blocks finished before the stop remain in blocks_, so Result holds a whole formula only
    // after nullopt.
    return stop.Token;
  }
  return std::nullopt;
}

int64_t TBiff5FormulaConverter::ResultSize() const {
  int64_t size = ExtraSize();
  for (const TBytes& block : blocks_) size += int64_t(block.size());
  return size;
}

void TBiff5FormulaConverter::CopyResultTo(std::span<uint8_t> target, int64_t position) const {
  // Compared before anything is written, so the copies below cannot overrun the target and a wrong
  // size leaves it untouched.
  if (position < 0 || position > int64_t(target.size()) || int64_t(target.size()) - position != ResultSize())
    throw EAssertionFailed(u"Formula Result has not completely been filled");
  uint8_t* out = target.data() + position;
  for (const TBytes& block : blocks_) out = std::copy(block.begin(), block.end(), out);
  std::copy(extra_.begin(), extra_.end(), out);
}

TBytes TBiff5FormulaConverter::Result() const {
  TBytes result(static_cast<size_t>(ResultSize()));
  CopyResultTo(result, 0);
  return result;
}

}  // namespace Vexilo
