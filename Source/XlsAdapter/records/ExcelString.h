#pragma once
// A Unicode string of a BIFF8 record as the record stores it: options, rich-text runs and phonetic
// data are kept as read, so an unchanged string is written back byte for byte. New strings take the
// smallest character width that holds them.
// Layout: count (LengthSize bytes, omitted where the record holds the count elsewhere), options,
// run count (bit 3), phonetic size (bit 2), characters, runs, phonetic data.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class TxBaseRecord;

struct TExcelString {
  int32_t LengthSize = 0;  // 1 or 2: width of the count field
  uint8_t Options = 0;     // bit 0 16-bit characters, bit 2 phonetic data, bit 3 rich-text runs
  std::u16string Text;
  TBytes RichRuns;     // 4 bytes per run: first character, font index
  TBytes FarEastData;  // phonetic data, uninterpreted
  int32_t Hash = 0;    // of Text, computed whenever it is set

  void Clear() { *this = TExcelString(); }
  // Reads a string at position, following the continuations attached to the record. The run and
  // phonetic sizes come from the file: they are checked against the bytes that are there before
  // anything is allocated (XlsErr 14 when they do not fit or are negative).
  static TExcelString LoadFromRecord(int32_t lengthSize, const TxBaseRecord*& record, int64_t& position);
  // A new string: 16-bit when forceWide or any character is above 255. richRuns are the runs in
  // file form (4 bytes each, as the workbook's run conversion gives them); when not empty the
  // rich-text bit is set. A text too long for the count field is XlsErr 15.
  static TExcelString Create(int32_t lengthSize, std::u16string_view text, bool forceWide = false,
                             TBytes richRuns = {});

  const std::u16string& GetValue() const { return Text; }
  bool IsEmpty() const { return Text.empty(); }
  bool IsAssigned() const { return !Text.empty(); }
  // Same options, same text (exact), same runs and same phonetic data.
  bool Equals(const TExcelString& other) const;
  bool operator==(const TExcelString& other) const { return Equals(other); }

  int64_t TotalSize() const;
  void CopyToPtr(std::span<uint8_t> buffer, int64_t position) const { CopyToPtrEx(buffer, position, true); }
  // Writes the layout into buffer from position, the count only when withLength. An 8-bit string
  // with a character above 255 is XlsErr 15.
  void CopyToPtrEx(std::span<uint8_t> buffer, int64_t position, bool withLength) const;

  bool HasFarInfo() const { return Options & 0x04; }
  bool HasRichText() const { return Options & 0x08; }
  int32_t GetCharSize() const { return (Options & 0x01) ? 2 : 1; }
};

}  // namespace Vexilo
