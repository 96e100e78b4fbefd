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

namespace Vexilo {

class TXmlReader;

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
};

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

// Events one after another in one byte array: a kind byte, then its fields (bytes, and texts as a
// 32-bit length and the bytes). An attribute the reader could not decode is kept as its error
// (kFailedText and the error's index), raised where the builder reads it.
struct TSheetDataChunk {
  static constexpr uint32_t kFailedText = UINT32_MAX;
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
    PutInt(uint32_t(text.size()));
    Bytes.append(text.data(), text.size());
  }
  void PutText(std::u16string_view text) {
    PutInt(uint32_t(text.size()));
    Bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  }
  void PutFailure(std::exception_ptr failure) {
    PutInt(kFailedText);
    PutInt(uint32_t(Failures.size()));
    Failures.push_back(std::move(failure));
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
  uint32_t Int() {
    uint32_t n;
    std::memcpy(&n, p_, sizeof n);
    p_ += sizeof n;
    return n;
  }
  // An attribute's text; the reader's error where it could not decode it.
  std::string_view Text() {
    const uint32_t n = Int();
    if (n == TSheetDataChunk::kFailedText) [[unlikely]] RaiseFailure();
    const std::string_view text(p_, n);
    p_ += n;
    return text;
  }
  // Past an attribute's text that is not read (its error too).
  void SkipText() {
    const uint32_t n = Int();
    if (n == TSheetDataChunk::kFailedText) Int();
    else p_ += n;
  }
  void WideText(std::u16string& text) {
    const uint32_t n = Int();
    text.resize(n);
    std::memcpy(text.data(), p_, size_t(n) * sizeof(char16_t));
    p_ += size_t(n) * sizeof(char16_t);
  }
  // The Error event's failure (written as a text that failed); a text's, its count read.
  [[noreturn, gnu::noinline, gnu::cold]] void RaiseFailure() {
    std::rethrow_exception(chunk_.Failures[Int()]);
  }

 private:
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
  std::string_view PutAttributes(std::span<const std::string_view> names);
  void ScanRowStart();
  void ScanCell();
  // The reader stands on the end of a cell whose events lack only CellEnd: the next cell, when it
  // is written plainly, is read from the buffer; else the walk goes on with the next tag.
  void FinishCell();
  // A cell written plainly at the reading position, read from the buffered input: its events (after
  // the CellEnd of the cell before when closing), the reader left on its end tag. False when anything
  // in it needs the XML reader (nothing is read then).
  bool TakePlainCell(bool closing);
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
  size_t complete_ = 0;
  // Shared formula groups an f element with text was read for: only those can have a master.
  std::unordered_set<int32_t> groupsWithText_;
  std::string ascii_;
  std::u16string text_;
};

}  // namespace Vexilo
