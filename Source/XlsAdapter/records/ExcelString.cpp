/*
 * Turns the bytes of a BIFF8 string into a TExcelString and back. Loading moves the caller's
 * record and position forward through the fields, so their order in the code is the order on file.
 * Writing repeats that order, with TotalSize giving the space needed. The option bits decide which
 * optional fields are counted, read and written, so they must agree with the run and phonetic
 * blocks.
 */
#include "XlsAdapter/records/ExcelString.h"

#include "Core/errors/XlsErrors.h"
#include "Core/text/Hashing.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/records/ContinueRecord.h"

namespace Vexilo {

namespace {

// Bytes of the record chain from position to its end.
int64_t BytesLeft(const TxBaseRecord* record, int64_t position) {
  // Position counts within the record passed in: at 10 in a 30-byte record with a 20-byte
  // continuation, -10 + 30 + 20 leaves 40.
  int64_t left = -position;
  for (; record; record = record->Continue.get()) left += int64_t(record->Data.size());
  return left;
}

TBytes ReadCheckedBlock(const TxBaseRecord*& record, int64_t& position, int64_t size) {
  if (size < 0 || size > BytesLeft(record, position))
    RaiseRecordValueError(u"a block of " + IntToString(int32_t(std::clamp<int64_t>(size, INT32_MIN, INT32_MAX))) +
                          u" bytes runs past the record and its CONTINUE records");
  TBytes block(static_cast<size_t>(size));
  ReadRecordBytes(record, position, block);
  return block;
}

// Bytes beyond width stay zero, so one expression serves widths 1, 2 and 4: 2C 01 read with width
// 2 gives 300.
uint32_t ReadLittleEndian(const TxBaseRecord*& record, int64_t& position, int32_t width) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  ReadRecordBytes(record, position, std::span<uint8_t>(bytes, size_t(width)));
  return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

}  // namespace

TExcelString TExcelString::LoadFromRecord(int32_t lengthSize, const TxBaseRecord*& record, int64_t& position) {
  TExcelString s;
  s.LengthSize = lengthSize;
  const int64_t count = ReadLittleEndian(record, position, lengthSize == 2 ? 2 : 1);
  s.Options = static_cast<uint8_t>(ReadLittleEndian(record, position, 1));
  int64_t runCount = 0, extSize = 0;
  if (s.HasRichText()) runCount = ReadLittleEndian(record, position, 2);
  // The signed cast turns a stored FFFFFFFF into -1, which ReadCheckedBlock refuses.
  if (s.HasFarInfo()) extSize = static_cast<int32_t>(ReadLittleEndian(record, position, 4));
  ReadContinuedBiff8Chars(record, position, s.Text, count, s.Options, s.Options);
  // Both sizes stand before the characters but their blocks after them, so they are held until the
  // text is read.
  if (s.HasRichText()) s.RichRuns = ReadCheckedBlock(record, position, 4 * runCount);
  if (s.HasFarInfo()) s.FarEastData = ReadCheckedBlock(record, position, extSize);
  s.Hash = HashString(s.Text);
  return s;
}

TExcelString TExcelString::Create(int32_t lengthSize, std::u16string_view text, bool forceWide, TBytes richRuns) {
  const size_t maxLength = lengthSize == 1 ? 255 : 0xFFFF;
  if (text.size() > maxLength) RaiseXlsError(XlsErr::InvalidString);
  TExcelString s;
  s.LengthSize = lengthSize;
  s.Text = std::u16string(text);
  if (forceWide || IsWideString(text)) s.Options |= Biff8StringFlags::HighByte;
  if (!richRuns.empty()) {
    s.Options |= Biff8StringFlags::RichSt;
    s.RichRuns = std::move(richRuns);
  }
  s.Hash = HashString(s.Text);
  return s;
}

bool TExcelString::Equals(const TExcelString& other) const {
  // Hash is left out because it follows from Text. LengthSize is ignored too, but the same text
  // held in 8 and 16 bits differs through Options.
  return Options == other.Options && Text == other.Text && RichRuns == other.RichRuns &&
         FarEastData == other.FarEastData;
}

int64_t TExcelString::TotalSize() const {
  // With a 2-byte count, "abc" in 8 bits and one run take 2 + 1 + 3, then 2 + 4: 12 bytes.
  int64_t size = LengthSize + 1 + int64_t(Text.size()) * GetCharSize();
  if (HasRichText()) size += 2 + int64_t(RichRuns.size());
  if (HasFarInfo()) size += 4 + int64_t(FarEastData.size());
  return size;
}

void TExcelString::CopyToPtrEx(std::span<uint8_t> buffer, int64_t position, bool withLength) const {
  CheckByteRange(buffer.size(), position, TotalSize() - (withLength ? 0 : LengthSize));
  if (withLength) {
    if (LengthSize == 2) PutUInt16At(buffer, position, uint32_t(Text.size()));
    else buffer[position] = static_cast<uint8_t>(Text.size());
    position += LengthSize;
  }
  buffer[position++] = Options;
  if (HasRichText()) {
    // The field counts runs, not bytes: 8 bytes are written as 2.
    PutUInt16At(buffer, position, uint32_t(RichRuns.size() / 4));
    position += 2;
  }
  if (HasFarInfo()) {
    PutUInt32At(buffer, position, uint32_t(FarEastData.size()));
    position += 4;
  }
  if (GetCharSize() == 2) {
    for (char16_t c : Text) {
      PutUInt16At(buffer, position, c);
      position += 2;
    }
  } else {
    // When this raises, the fields before the characters are already in the buffer.
    if (!TryCompressString(Text, buffer, position)) RaiseXlsError(XlsErr::InvalidString);
    position += int64_t(Text.size());
  }
  // Neither copy tests its option bit: a block held without its bit would be written although
  // TotalSize did not count it.
  std::copy(RichRuns.begin(), RichRuns.end(), buffer.begin() + position);
  position += int64_t(RichRuns.size());
  std::copy(FarEastData.begin(), FarEastData.end(), buffer.begin() + position);
}

}  // namespace Vexilo
