#pragma once
// The Unicode strings of binary workbook records: a character count (1 or 2 bytes, or given by the
// record), an option byte (bit 0: 16-bit characters, bit 2: phonetic block, bit 3: rich-text runs),
// the run count and phonetic size when flagged, the characters (single bytes, the low byte of each
// UTF-16 code unit, or UTF-16LE), then the runs (4 bytes each) and the phonetic block.
// BIFF5 records store a byte count and bytes in the workbook's code page instead.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

class TxBaseRecord;

namespace Biff8StringFlags {
constexpr uint8_t HighByte = 0x01;  // characters are 16-bit
constexpr uint8_t ExtSt = 0x04;     // phonetic block present
constexpr uint8_t RichSt = 0x08;    // formatting runs present
}  // namespace Biff8StringFlags

// Reads a string at position. lengthSize is the width of the count field (1 or 2); with countGiven
// the count is givenCount and the string starts at its flags byte. totalSize is the whole string's
// size, so the caller can step over runs and phonetic data. A text whose header or characters run
// past the data is damage (XlsErr 14 saying so, RaiseTextPastItsRecord): it is never read shortened,
// for a shortened name ("This" for "ThisWorkbook") would pass for a real one. Only an empty text may
// end after its count. A negative phonetic size is XlsErr 14. A text that goes on in CONTINUE
// records is read by TExcelString::LoadFromRecord, not here.
void ReadBiff8String(int32_t lengthSize, std::span<const uint8_t> data, int64_t position, int64_t& totalSize,
                     std::u16string& text, int32_t givenCount = 0, bool countGiven = false);
// XlsErr 14 for a text of count characters of which its record holds only `held`.
[[noreturn]] void RaiseTextPastItsRecord(int64_t count, int64_t held);
// The total size of the string at position without building its text.
int64_t Biff8StringSize(int32_t lengthSize, std::span<const uint8_t> data, int64_t position, int32_t givenCount = 0,
                        bool countGiven = false);
// With a code page (BIFF5): a byte count of lengthSize bytes, then the bytes in that code page.
// With code page 0: a BIFF8 string.
void ReadBiffString(int32_t lengthSize, std::span<const uint8_t> data, int64_t position, std::u16string& text,
                    int32_t codePage);
// The same with the count given.
void ReadBiffStringOfLength(int32_t lengthSize, std::span<const uint8_t> data, int64_t position,
                            std::u16string& text, int32_t codePage, int32_t count);
// Appends the characters of a string whose header was read already and whose characters may go on
// in the CONTINUE records attached to the record. Each continuation restarts with its own flags
// byte; 16-bit characters there make the whole string 16-bit (bit 0 of stringFlags). Data that ends
// early, or a character split between two records, is XlsErr 14.
void ReadContinuedBiff8Chars(const TxBaseRecord*& record, int64_t& position, std::u16string& text,
                             int64_t totalCount, uint8_t& stringFlags, uint8_t currentFlags);

// count single-byte characters from first, cut at the end of the bytes.
std::u16string CompressedBytesToString(std::span<const uint8_t> bytes, int64_t first, int64_t count);
// Any character above 255: the text must be stored 16-bit.
bool IsWideString(std::u16string_view text);
// Writes each character as one byte from offset; false at the first character above 255 (those
// before it are written). The whole text must fit the array (range error).
bool TryCompressString(std::u16string_view text, std::span<uint8_t> bytes, int64_t offset);
// The same, writing "?" for a character above 255; false when any was replaced.
bool CompressStringLossy(std::u16string_view text, std::span<uint8_t> bytes, int64_t offset);
// A string with a 16-bit count: count, flags (bit 0: 16-bit characters), characters.
std::vector<uint8_t> Biff8StringBytes(std::u16string_view text);
// Text of bytes through the ICU converter of that name; false when there is no such converter or
// the bytes cannot be converted.
bool TryDecodeBytes(std::span<const uint8_t> bytes, const std::string& converterName, std::u16string& text);
// Text of bytes in a Windows code page (1252 when the code page is unknown).
std::u16string DecodeCodePage(std::span<const uint8_t> bytes, int32_t codePage);

}  // namespace Vexilo
