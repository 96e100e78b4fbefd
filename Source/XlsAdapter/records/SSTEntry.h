#pragma once
// One string of the workbook's shared string table. Every text cell that shows it refers to it and
// holds one reference; the table drops entries without references before a save.
//
// A workbook holds one entry per distinct text, a million of them in a sheet of names, so an entry
// is small (24 bytes): its characters, one byte each when none is above 255, and its runs and
// phonetic data lie in the table's arena (TSST), and the entry only points at them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "XlsAdapter/records/ExcelString.h"

namespace Vexilo {

class TSSTEntry {
 public:
  int32_t Refs = 0;
  // Set while a save runs: the entry's place in the written table, which cells write.
  uint32_t Index = 0;

  void AddRef() { ++Refs; }
  void DecRef() { --Refs; }

  // The option byte as the table stores it: bit 0 16-bit characters, bit 2 phonetic data, bit 3
  // rich-text runs.
  uint8_t Options() const { return options_; }
  bool HasRichText() const { return (options_ & 0x08) != 0; }
  bool HasFarInfo() const { return (options_ & 0x04) != 0; }
  size_t Length() const { return length_; }
  char16_t CharAt(size_t index) const;
  std::u16string Text() const;
  bool TextEquals(std::u16string_view text) const;
  // The texts compared code unit by code unit, a shorter prefix first: <0, 0 or >0.
  int CompareText(const TSSTEntry& other) const;
  // Runs (4 bytes each: first character, font index) and phonetic data, in file form.
  std::span<const uint8_t> RichRuns() const;
  std::span<const uint8_t> FarEastData() const;
  // The string as records hold strings (a count field of 2 bytes).
  TExcelString ToExcelString() const;
  // Same options, text, runs and phonetic data.
  bool SameString(const TExcelString& value) const;

 private:
  friend class TSST;
  enum : uint8_t { kNarrow = 1, kExtras = 2, kPlain = 4 };
  const uint8_t* Chars() const { return (flags_ & kExtras) != 0 ? data_ + 8 : data_; }
  size_t CharBytes() const { return (flags_ & kNarrow) != 0 ? length_ : 2 * size_t(length_); }
  uint32_t ExtraSize(size_t field) const;

  // In the arena: the sizes of the runs and of the phonetic data (4 bytes each) when either is
  // there, the characters, then the runs and the phonetic data.
  const uint8_t* data_ = nullptr;
  uint32_t hash_ = 0;
  uint16_t length_ = 0;
  uint8_t options_ = 0;
  uint8_t flags_ = 0;
};

}  // namespace Vexilo
