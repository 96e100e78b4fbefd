/*
 * Converts between the bytes of workbook records and UTF-16 text, for the flagged Unicode form as
 * well as the code-page form. The reading and sizing of a Unicode string share the same steps:
 * ReadCount moves the position past the count, ReadFlagsAndSizes fills a THeader and notes where
 * the characters begin, and TotalOf adds up the parts. Reading then checks the characters against
 * the data before copying them, while sizing stops at the header. Text that spans CONTINUE records
 * has a loop of its own, which expects the header to be read already. Code-page bytes go through
 * ICU converters, tried in turn.
 */
#include "XlsAdapter/records/Biff8Strings.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/records/ContinueRecord.h"

namespace Vexilo {

namespace {

// Sizes left at 0 mean the part is absent, so TotalOf can add them without looking at the flags
// again. They are 64-bit because a phonetic size near the 32-bit limit plus the other parts would
// overflow 32 bits.
struct THeader {
  int64_t Count = 0;
  uint8_t Flags = 0;
  int64_t RunCount = 0;
  int64_t ExtSize = 0;
  int64_t CharsAt = 0;  // position of the first character
};

// Leaves position just after the count field, or where it was when the count is given. A
// lengthSize other than 2 reads one byte.
int64_t ReadCount(int32_t lengthSize, std::span<const uint8_t> data, int64_t& position, int32_t givenCount,
                  bool countGiven) {
  if (countGiven) {
    if (givenCount < 0) RaiseRecordValueError(u"a text's length of " + IntToString(givenCount) +
                                              u" characters is negative");
    return givenCount;
  }
  if (lengthSize == 2) {
    position += 2;
    return GetUInt16At(data, position - 2);
  }
  // The position is raised to 0 for the message, since a negative one would turn into a huge
  // unsigned offset.
  if (position < 0 || position >= int64_t(data.size())) RaiseEndOfData(size_t(std::max<int64_t>(position, 0)), 1, data.size());
  return data[position++];
}

// The phonetic size is a 32-bit field of the file; a negative one would step the reader backwards.
int64_t CheckedExtSize(int32_t value) {
  if (value < 0) RaiseRecordValueError(u"a text's phonetic size of " + IntToString(value) + u" bytes is negative");
  return value;
}

// Reads the flags and the optional run count and phonetic size. lenient: a field that does not fit
// the data counts as 0 (reading text) and the result is false; otherwise it is read wherever the
// flags say (sizing).
bool ReadFlagsAndSizes(std::span<const uint8_t> data, int64_t& position, THeader& h, bool lenient) {
  if (position < 0 || position >= int64_t(data.size())) RaiseEndOfData(size_t(std::max<int64_t>(position, 0)), 1, data.size());
  h.Flags = data[position++];
  bool complete = true;
  if (h.Flags & Biff8StringFlags::RichSt) {
    // With flags 0x08 and one byte left, a lenient read keeps RunCount at 0 and returns false; a
    // strict one goes on to read the field.
    if (!lenient || int64_t(data.size()) - position >= 2) {
      h.RunCount = GetUInt16At(data, position);
      position += 2;
    } else {
      complete = false;
    }
  }
  if (h.Flags & Biff8StringFlags::ExtSt) {
    if (!lenient || int64_t(data.size()) - position >= 4) {
      h.ExtSize = CheckedExtSize(GetInt32At(data, position));
      position += 4;
    } else {
      complete = false;
    }
  }
  // The position has passed whichever optional fields were read, so the characters begin here.
  h.CharsAt = position;
  return complete;
}

// HighByte is bit 0, so masking the flags gives a shift of 0 or 1 that doubles the count for
// 16-bit text. Five 16-bit characters with two runs after a 2-byte count: header 2 + 1 + 2 = 5,
// characters 10, runs 8, total 23.
int64_t TotalOf(const THeader& h, int64_t start) {
  return (h.CharsAt - start) + (h.Count << (h.Flags & Biff8StringFlags::HighByte)) + 4 * h.RunCount + h.ExtSize;
}

std::u16string WideChars(std::span<const uint8_t> data, int64_t position, int64_t count) {
  CheckByteRange(data.size(), position, 0);
  // Checked before the string is allocated, so a count larger than the data is refused without
  // reserving memory for it.
  if (count * 2 > int64_t(data.size()) - position)
    RaiseEndOfData(size_t(position), size_t(count * 2), data.size());
  std::u16string text(size_t(count), u'\0');
  for (int64_t i = 0; i < count; ++i) text[i] = GetUInt16At(data, position + 2 * i);
  return text;
}

}  // namespace

// Both numbers are characters, not bytes. They are capped at INT32_MAX because the message formats
// 32-bit numbers.
void RaiseTextPastItsRecord(int64_t count, int64_t held) {
  RaiseRecordValueError(u"a text of " + IntToString(int32_t(std::min<int64_t>(count, INT32_MAX))) +
                        u" characters runs past its record, which holds " +
                        IntToString(int32_t(std::min<int64_t>(held, INT32_MAX))) + u" of them");
}

void ReadBiff8String(int32_t lengthSize, std::span<const uint8_t> data, int64_t position, int64_t& totalSize,
                     std::u16string& text, int32_t givenCount, bool countGiven) {
  const int64_t start = position;
  THeader h;
  h.Count = ReadCount(lengthSize, data, position, givenCount, countGiven);
  // Cleared after the count is read, so a failure from here up to the copying of the characters
  // leaves an empty text rather than the caller's old one.
  text.clear();
  if (position >= int64_t(data.size())) {
    // An empty text may end at its count; one with characters needs its flags and characters.
    if (h.Count > 0) RaiseTextPastItsRecord(h.Count, 0);
    totalSize = position - start;
    return;
  }
  // The run count and phonetic size of an empty text may be missing; a text with characters has them
  // before its characters.
  const bool complete = ReadFlagsAndSizes(data, position, h, true);
  // Computed from the header alone: the runs and the phonetic block are counted but not compared
  // with the data, so the total can reach past its end.
  totalSize = TotalOf(h, start);
  const int64_t charSize = (h.Flags & Biff8StringFlags::HighByte) ? 2 : 1;
  // Room is in whole characters. A 2-byte count of 5 with 16-bit characters in 13 bytes has (13 -
  // 3) / 2 = 5 and passes; in 12 bytes it has 9 / 2 = 4 and is refused. An incomplete header
  // leaves no room, so it is accepted for an empty text alone.
  const int64_t room = complete ? std::max<int64_t>(int64_t(data.size()) - h.CharsAt, 0) / charSize : 0;
  if (h.Count > room) RaiseTextPastItsRecord(h.Count, room);
  if (charSize == 2) text = WideChars(data, h.CharsAt, h.Count);
  else text = CompressedBytesToString(data, h.CharsAt, h.Count);
}

int64_t Biff8StringSize(int32_t lengthSize, std::span<const uint8_t> data, int64_t position, int32_t givenCount,
                        bool countGiven) {
  const int64_t start = position;
  THeader h;
  h.Count = ReadCount(lengthSize, data, position, givenCount, countGiven);
  // The strict reading needs a flags byte even for a count of 0, so data that ends right after the
  // count raises here, where ReadBiff8String accepts it.
  ReadFlagsAndSizes(data, position, h, false);
  return TotalOf(h, start);
}

void ReadBiffString(int32_t lengthSize, std::span<const uint8_t> data, int64_t position, std::u16string& text,
                    int32_t codePage) {
  if (codePage == 0) {
    int64_t total = 0;
    ReadBiff8String(lengthSize, data, position, total, text);
    return;
  }
  // This count is in bytes, not characters, and is at most 65535, so the cast below loses nothing.
  // ReadCount has moved position to the first byte.
  const int64_t count = ReadCount(lengthSize, data, position, 0, false);
  ReadBiffStringOfLength(lengthSize, data, position, text, codePage, int32_t(count));
}

// lengthSize has no effect here: the count is given, so no count field is read on either path.
void ReadBiffStringOfLength(int32_t lengthSize, std::span<const uint8_t> data, int64_t position,
                            std::u16string& text, int32_t codePage, int32_t count) {
  if (codePage == 0) {
    int64_t total = 0;
    ReadBiff8String(lengthSize, data, position, total, text, count, true);
    return;
  }
  // The code-page form reads exactly the counted bytes.
  if (count < 0 || position < 0 || count > int64_t(data.size()) - position)
    RaiseEndOfData(size_t(std::max<int64_t>(position, 0)), size_t(std::max(count, 0)), data.size());
  text = DecodeCodePage(data.subspan(size_t(position), size_t(count)), codePage);
}

// totalCount includes the characters already in text, so a caller may pass a partly filled one.
// record and position are updated as the loop goes and end just after the last character, ready
// for the runs. currentFlags gives the width of the piece being read, while stringFlags gathers
// the width of the whole string.
void ReadContinuedBiff8Chars(const TxBaseRecord*& record, int64_t& position, std::u16string& text,
                             int64_t totalCount, uint8_t& stringFlags, uint8_t currentFlags) {
  while (true) {
    const int64_t size = int64_t(record->Data.size());
    if (position > size || position < 0) RaiseRecordValueError(u"a text starts past the end of its record");
    const int64_t charsLeft = totalCount - int64_t(text.size());
    if (charsLeft <= 0) return;
    // Reached with characters still to read. A text that ends exactly with its record returns
    // above and leaves position at the record's end, without entering the CONTINUE.
    if (position == size) {
      if (!record->Continue || record->Continue->Data.empty())
        RaiseRecordValueError(u"a text of " + IntToString(int32_t(std::min<int64_t>(totalCount, INT32_MAX))) +
                              u" characters runs past its record, with no CONTINUE to go on in");
      record = record->Continue.get();
      currentFlags = record->Data[0];
      // Byte 0 was the continuation's flags, so its characters start at 1. For 10 characters with
      // 6 single bytes in the first record and flags 0x01 in the next, the last 4 take 8 bytes and
      // position ends at 9.
      position = 1;
      if ((currentFlags & Biff8StringFlags::HighByte) && !(stringFlags & Biff8StringFlags::HighByte))
        stringFlags |= Biff8StringFlags::HighByte;
      continue;
    }
    const int64_t charSize = (currentFlags & Biff8StringFlags::HighByte) ? 2 : 1;
    // Whole characters only: a character split between two records cannot be read.
    const int64_t chars = std::min(charsLeft, (size - position) / charSize);
    // Zero means a 16-bit piece with one byte left, 1 / 2 = 0; without this check the loop would
    // spin without advancing.
    if (chars == 0) RaiseRecordValueError(u"a character of a text is split between a record and its CONTINUE");
    const std::span<const uint8_t> data = record->Data;
    if (charSize == 2) text += WideChars(data, position, chars);
    else text += CompressedBytesToString(data, position, chars);
    position += chars * charSize;
  }
}

// Each byte becomes the code unit of the same value, with no code page involved. ReadBiff8String
// and the CONTINUE loop check the room first, so the cut at the end does not shorten their texts.
std::u16string CompressedBytesToString(std::span<const uint8_t> bytes, int64_t first, int64_t count) {
  if (first < 0 || first >= int64_t(bytes.size()) || count <= 0) return {};
  count = std::min(count, int64_t(bytes.size()) - first);
  return std::u16string(bytes.begin() + first, bytes.begin() + first + count);
}

// The count field has 16 bits, so the text must have at most 65535 code units. One character above
// 255 widens them all: two characters take 3 + 2 = 5 bytes when narrow and 3 + 4 = 7 when wide.
std::vector<uint8_t> Biff8StringBytes(std::u16string_view text) {
  const bool wide = IsWideString(text);
  std::vector<uint8_t> bytes(3 + text.size() * (wide ? 2 : 1));
  PutUInt16At(bytes, 0, uint16_t(text.size()));
  bytes[2] = wide ? Biff8StringFlags::HighByte : 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (wide) PutUInt16At(bytes, 3 + 2 * i, uint16_t(text[i]));
    else bytes[3 + i] = uint8_t(text[i]);
  }
  return bytes;
}

bool IsWideString(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

bool TryCompressString(std::u16string_view text, std::span<uint8_t> bytes, int64_t offset) {
  CheckByteRange(bytes.size(), offset, int64_t(text.size()));
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] > 0xFF) return false;
    bytes[offset + i] = static_cast<uint8_t>(text[i]);
  }
  return true;
}

// Works by code unit, so a character stored as a surrogate pair becomes two question marks and the
// byte count still equals text.size().
bool CompressStringLossy(std::u16string_view text, std::span<uint8_t> bytes, int64_t offset) {
  CheckByteRange(bytes.size(), offset, int64_t(text.size()));
  bool all = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool fits = text[i] <= 0xFF;
    all = all && fits;
    bytes[offset + i] = fits ? static_cast<uint8_t>(text[i]) : uint8_t('?');
  }
  return all;
}

// On failure text may hold the zero-filled buffer, so it has meaning only when the result is true.
bool TryDecodeBytes(std::span<const uint8_t> bytes, const std::string& converterName, std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(converterName.c_str(), &status);
  if (U_FAILURE(status) || !converter) return false;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> guard(converter, ucnv_close);
  // Two code units per byte plus spare room for the terminator ICU adds; a result that did not fit
  // would come back as a failure status.
  text.assign(bytes.size() * 2 + 2, u'\0');
  status = U_ZERO_ERROR;
  const int32_t length = ucnv_toUChars(converter, text.data(), int32_t(text.size()),
                                       reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), &status);
  if (U_FAILURE(status)) return false;
  text.resize(size_t(length));
  return true;
}

// For 1251 the converters tried are windows-1251, cp1251 and then windows-1252. A name that exists
// but fails on these bytes also passes on to the next, and if none works the bytes are taken as
// code units of the same value.
std::u16string DecodeCodePage(std::span<const uint8_t> bytes, int32_t codePage) {
  if (bytes.empty()) return {};
  std::u16string text;
  for (const std::string& name : {"windows-" + std::to_string(codePage), "cp" + std::to_string(codePage),
                                  std::string("windows-1252")})
    if (TryDecodeBytes(bytes, name, text)) return text;
  return CompressedBytesToString(bytes, 0, int64_t(bytes.size()));
}

}  // namespace Vexilo
