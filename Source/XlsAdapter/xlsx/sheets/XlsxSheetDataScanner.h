#pragma once
// The XML side of reading a worksheet's sheetData: the element walk over rows and cells, with what
// each element says copied into a chunk of cell events (attribute texts as written, value and
// formula texts), so that the cells can be built from the chunk on another thread while the next
// chunk is scanned. The scanner never touches the workbook. An error of the XML reader ends the
// events with an Error event carrying the exception, where the walk met it, so that the builder
// raises it after building everything before it, as reading on one thread would.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"

namespace Vexilo {

class TXmlReader;
namespace SheetDataScan {
class TPlainMarkup;  // markup written plainly, read from the buffer
}

enum class TSheetDataEvent : uint8_t {
  RowStart,      // the row attributes (kRowAttributes), then whether the row is empty
  RowChild,      // an element of a row that is no cell, as written (UTF-16)
  CellStart,     // the cell attributes (kCellAttributes), then whether the cell is empty
  Value,         // a v element: whether its text is ASCII bytes (else UTF-16), whether it was cut, the text
  InlineText,    // an is element: whether its text was cut, the text (UTF-16)
  InlineUtf8,    // an is element of one plain run: its text's UTF-8 bytes
  FormulaStart,  // the f attributes (kFormulaAttributes, and kDataTableAttributes for a data table)
  FormulaBody,   // what the f element held (TFormulaBody), and its text for Text
  CellEnd,       // the walk is past the cell's end tag
  SheetEnd,      // the walk stands on sheetData's end tag
  Done,          // the walk is past sheetData: no more events
  Error,         // the reader failed here: its exception, as a text that failed
  SharedGroup,   // the scanner waits for whether a shared formula group has its master (the group)
  StrayFilter,   // a filter element among the rows, as written (UTF-16)
  // What the scanner read itself of a cell written plainly, where it could (the texts go as they are
  // otherwise, and the builder reads them and raises what they hold wrong):
  PlainCellStart,  // the column (16 bits, kNoColumn for no reference), the format index as written
                   // (32 bits), the type (TXlsxCellType of XlsxCellValues.h), whether the cell is empty
  NumberValue,     // the v element of a number cell, its number read (a double)
  IndexValue,      // the v element of a shared-string cell, its index read (32 bits)
};

// The column of a PlainCellStart event whose cell has no reference (it follows the cell before).
inline constexpr uint16_t kNoColumn = 0xFFFF;

enum class TFormulaBody : uint8_t { Empty, Text, Child, Skipped };

inline constexpr std::string_view kRowAttributes[] = {"r", "s", "customFormat", "ht", "customHeight", "collapsed",
                                                  "hidden", "outlineLevel", "ph", "thickTop", "thickBot"};
inline constexpr std::string_view kCellAttributes[] = {"r", "s", "vm", "t"};
inline constexpr std::string_view kFormulaAttributes[] = {"t", "si", "ca", "aca", "ref"};
inline constexpr std::string_view kDataTableAttributes[] = {"dtr", "dt2D", "del1", "del2", "r1", "r2"};

// The bytes of a chunk: a plain growing array, its appends short enough to be inlined.
class TEventBytes {
 public:
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }
  void clear() { size_ = 0; }
  // Only ever shrinks: drops what was written after size.
  void resize(size_t size) {
    if (size < size_) size_ = size;
  }
  void push_back(char c) {
    if (size_ == capacity_) [[unlikely]] Grow(1);
    data_[size_++] = c;
  }
  void append(const char* bytes, size_t count) {
    if (capacity_ - size_ < count) [[unlikely]] Grow(count);
    if (count != 0) std::memcpy(data_.get() + size_, bytes, count);
    size_ += count;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  // Room for count more bytes at the end, for a writer that puts many small fields at once: it
  // writes through the pointer and keeps what it wrote with Advance.
  char* Room(size_t count) {
    if (capacity_ - size_ < count) [[unlikely]] Grow(count);
    return data_.get() + size_;
  }
  void Advance(size_t count) { size_ += count; }

 private:
  [[gnu::noinline]] void Grow(size_t more) {
    const size_t capacity = std::max(capacity_ * 2, std::max<size_t>(size_ + more, 4096));
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A text's length as events hold it: one byte below kLongText, else kLongText and 32 bits; a text
// the reader could not decode is kFailedText and its error's index (32 bits). Most texts of cells
// are a few bytes long: their lengths take one byte. A UTF-16 text is held as its ASCII bytes when
// it is all ASCII (its length code then odd), else as its code units (even).
namespace SheetDataLength {
inline constexpr uint8_t kLongText = 0xFE;
inline constexpr uint8_t kFailedText = 0xFF;
// Bytes a length code takes at most.
inline constexpr size_t kMost = 5;
inline char* Put(char* at, uint32_t code) {
  if (code < kLongText) [[likely]] {
    *at = char(code);
    return at + 1;
  }
  *at = char(kLongText);
  std::memcpy(at + 1, &code, sizeof code);
  return at + 1 + sizeof code;
}
// The code of a UTF-16 text of count units: ASCII bytes (narrow) or code units.
inline uint32_t WideCode(size_t count, bool narrow) { return uint32_t(count) * 2 + (narrow ? 1 : 0); }
}  // namespace SheetDataLength

// Events one after another in one byte array: a kind byte, then its fields (bytes, 32-bit numbers,
// and texts as a length code and the bytes). An attribute the reader could not decode is kept as
// its error (kFailedText and the error's index), raised where the builder reads it.
struct TSheetDataChunk {
  TEventBytes Bytes;
  std::vector<std::exception_ptr> Failures;

  void Clear() {
    Bytes.clear();
    Failures.clear();
  }
  void Put(TSheetDataEvent kind) { Bytes.push_back(char(kind)); }
  void PutByte(uint8_t value) { Bytes.push_back(char(value)); }
  void PutInt(uint32_t value) { Bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void PutText(std::string_view text) {
    PutLength(uint32_t(text.size()));
    Bytes.append(text.data(), text.size());
  }
  void PutText(std::u16string_view text) {
    const bool narrow = std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
    PutLength(SheetDataLength::WideCode(text.size(), narrow));
    if (!narrow) {
      Bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
      return;
    }
    char* at = Bytes.Room(text.size());
    for (const char16_t unit : text) *at++ = char(unit);
    Bytes.Advance(text.size());
  }
  void PutFailure(std::exception_ptr failure) {
    PutByte(SheetDataLength::kFailedText);
    PutInt(uint32_t(Failures.size()));
    Failures.push_back(std::move(failure));
  }

 private:
  void PutLength(uint32_t code) {
    char* at = Bytes.Room(SheetDataLength::kMost);
    Bytes.Advance(size_t(SheetDataLength::Put(at, code) - at));
  }
};

// Reads a chunk's events in order.
class TSheetDataCursor {
 public:
  explicit TSheetDataCursor(const TSheetDataChunk& chunk)
      : chunk_(chunk), p_(chunk.Bytes.data()), end_(p_ + chunk.Bytes.size()) {}
  bool AtEnd() const { return p_ == end_; }
  TSheetDataEvent Kind() { return TSheetDataEvent(Byte()); }
  uint8_t Byte() { return uint8_t(*p_++); }
  uint32_t Int() { return Fixed<uint32_t>(); }
  // A number of the size of T, as the scanner copied it.
  template <class T>
  T Fixed() {
    T n;
    std::memcpy(&n, p_, sizeof n);
    p_ += sizeof n;
    return n;
  }
  // An attribute's text; the reader's error where it could not decode it.
  std::string_view Text() {
    const uint32_t n = Length();
    const std::string_view text(p_, n);
    p_ += n;
    return text;
  }
  // Past an attribute's text that is not read (its error too).
  void SkipText() {
    const uint8_t code = uint8_t(*p_);
    if (code == SheetDataLength::kFailedText) p_ += 1 + sizeof(uint32_t);
    else p_ += Length();
  }
  void WideText(std::u16string& text) {
    const uint32_t code = Length();
    const size_t n = code / 2;
    text.resize(n);
    if (code % 2 != 0) {
      for (size_t i = 0; i < n; ++i) text[i] = char16_t(uint8_t(p_[i]));
      p_ += n;
    } else {
      std::memcpy(text.data(), p_, n * sizeof(char16_t));
      p_ += n * sizeof(char16_t);
    }
  }
  // The Error event's failure (written as a text that failed, its mark read); a text's.
  [[noreturn, gnu::noinline, gnu::cold]] void RaiseFailure() {
    std::rethrow_exception(chunk_.Failures[Int()]);
  }

 private:
  uint32_t Length() {
    const uint8_t code = Byte();
    if (code < SheetDataLength::kLongText) [[likely]] return code;
    if (code == SheetDataLength::kFailedText) [[unlikely]] RaiseFailure();
    return Int();
  }

  const TSheetDataChunk& chunk_;
  const char* p_;
  const char* end_;
};

class TXlsxSheetDataScanner {
 public:
  // What the scanner must learn from the builder: a shared formula's f element that holds text
  // is skipped when its group already has a master, which only the builder knows (the master's
  // text may have failed to parse). Given the chunk filled so far, which ends with a SharedGroup
  // event, it answers whether the group has one and hands back an empty chunk to go on filling
    // (also when it raises).
  class ISharedGroups {
   public:
    virtual ~ISharedGroups() = default;
    virtual bool HasMaster(int32_t group, TSheetDataChunk*& chunk) = 0;
  };

  TXlsxSheetDataScanner(TXmlReader& xml, ISharedGroups& groups) : xml_(xml), groups_(groups) {}

  // Scans on into chunk until it holds limit bytes or more, or the walk is done (true), which an
  // error ends too. Starts on the sheetData start tag (not empty); leaves the reader after its end.
  bool Scan(TSheetDataChunk*& chunk, size_t limit);

 private:
  void Next();
  bool AtEndOf(std::string_view localName) const;
  // The texts of the attributes named; the last one's is returned (valid until the reader moves).
  // Each decoded text is copied to copies[i] too when copies is given.
  std::string_view PutAttributes(std::span<const std::string_view> names, std::string* copies = nullptr);
  void ScanRowStart();
  void ScanCell();
  // The reader stands on the end of a cell whose events lack only CellEnd: the cells and rows
  // after it, as far as they are written plainly, are read from the buffer; else the walk goes on
  // with the next tag.
  void FinishCell();
  // Rows and cells written plainly from the reading position on (the reader on a cell's end tag, a
  // row's start tag or a row's end tag, as inRow_ and cellOpen_ say), read from the buffered
  // input: their events, up to the last end tag of a cell or row (or empty cell) that the chunk's
  // limit or the buffer's end lets in, the reader left on that tag. False when nothing was taken (no
  // event written then).
  bool TakePlainRows();
  // A cell written plainly at in (on its "<c"): its events (after the CellEnd of the cell before
  // when closing), in left on its end tag, or after it when it is empty. False when anything in it
  // needs the XML reader (nothing written then).
  bool TakePlainCell(SheetDataScan::TPlainMarkup& in, bool closing, bool& empty);
  // A row's start tag written plainly at in (on its "<row"): its RowStart event. False when it
  // needs the reader (nothing written then).
  bool TakePlainRowStart(SheetDataScan::TPlainMarkup& in, bool& empty);
  std::string_view Attribute(std::string_view name);
  void ScanValue(bool parsed);
  // A Value event of ascii_ or text_.
  void PutValue(bool ascii, bool cut);
  void ScanFormula();
  void ScanInlineString();
  // The event written so far is whole: an error after it leaves nothing half written.
  void EndEvent() { complete_ = out_->Bytes.size(); }

  TXmlReader& xml_;
  ISharedGroups& groups_;
  TSheetDataChunk* out_ = nullptr;
  bool started_ = false;
  bool inRow_ = false;
  bool cellOpen_ = false;  // the reader stands on the end of a cell that FinishCell is still to end
  bool done_ = false;
  size_t limit_ = 0;  // the chunk's limit of this Scan
  // Where the reading position stood when the plain reading last refused what follows it.
  uint64_t refusedAt_ = UINT64_MAX;
  size_t complete_ = 0;
  // Shared formula groups an f element with text was read for: only those can have a master.
  std::unordered_set<int32_t> groupsWithText_;
  std::string ascii_;
  std::u16string text_;
  // The cell the reader's walk is in: its attributes' texts, and its type.
  std::string cellTexts_[std::size(kCellAttributes)];
  TXlsxCellType cellType_ = TXlsxCellType::Number;
};

}  // namespace Vexilo
