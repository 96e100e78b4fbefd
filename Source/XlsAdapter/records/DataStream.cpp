/*
 * Puts typed record writes on top of the raw byte sink an implementation supplies. WriteHeader or
 * WriteRawRecord opens a record and notes where it must end, the other writes fill its body, and
 * the next header checks that the position has arrived there. Body writes other than the raw ones
 * go through the encryption engine when one is attached, which is given the current position and
 * the size from the last WriteHeader.
 */
#include "XlsAdapter/records/DataStream.h"

#include <cstring>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

std::span<const uint8_t> CheckedSlice(std::span<const uint8_t> bytes, int64_t offset, int64_t count) {
  // Both values are known to be non-negative here, so their unsigned 64-bit sum cannot wrap,
  // however large they are.
  if (offset < 0 || count < 0 || static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) > bytes.size())
    throw ERangeError(u"Range check error");
  return bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(count));
}

}  // namespace

void IDataStream::WriteHeader(uint16_t id, uint16_t size) {
  CheckLastRecord();
  const uint8_t header[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(size), uint8_t(size >> 8)};
  WriteBytes(header, 4);
  GetEncryptionData().RecordSize = size;
  // The position already lies past the header: one written at 100 for a body of 8 bytes gives 100
  // + 4 + 8 = 112.
  recordEnd_ = Position() + size;
  recordId_ = id;
}

void IDataStream::WriteRawRecord(std::span<const uint8_t> record) {
  CheckLastRecord();
  if (record.size() < 4) RaiseXlsError(XlsErr::ErrorReadingRecords);
  WriteBytes(record.data(), record.size());
  recordId_ = uint16_t(record[0] | record[1] << 8);
  // The end is where the bytes really stopped, so the size stated inside the raw record is not
  // compared; RecordSize keeps its earlier value.
  recordEnd_ = Position();
}

void IDataStream::CheckLastRecord() const {
  if (recordEnd_ >= 0 && Position() != recordEnd_) RaiseXlsError(XlsErr::InvalidRecordId, {int32_t(recordId_)});
}

void IDataStream::WriteRow(int32_t row) {
  // The message counts rows from 1: row 65536 is reported as 65537 against the limit of 65536.
  if (row < 0 || row > 0xFFFF) RaiseXlsError(XlsErr::TooManyRows, {row + 1, 65536});
  Write16(static_cast<uint16_t>(row));
}

void IDataStream::WriteCol(int32_t col) {
  if (col < 0 || col > 0xFF) RaiseXlsError(XlsErr::TooManyColumns, {col + 1, 256});
  Write16(static_cast<uint16_t>(col));
}

void IDataStream::WriteColByte(int32_t col) {
  if (col < 0 || col > 0xFF) RaiseXlsError(XlsErr::TooManyColumns, {col + 1, 256});
  const uint8_t b = static_cast<uint8_t>(col);
  WriteEncrypted({&b, 1});
}

void IDataStream::Write16(uint16_t value) {
  TEncryptionData& enc = GetEncryptionData();
  // Encoding comes before the write so that Position() is still the offset of the value's first
  // byte.
  if (enc.Engine) value = enc.Engine->EncodeWord(value, Position(), enc.RecordSize);
  // The low byte goes first whatever the machine's byte order: 0x1234 is written as 34 12.
  const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  WriteBytes(bytes, 2);
}

void IDataStream::Write32(uint32_t value) {
  TEncryptionData& enc = GetEncryptionData();
  if (enc.Engine) value = enc.Engine->EncodeCardinal(value, Position(), enc.RecordSize);
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  WriteBytes(bytes, 4);
}

void IDataStream::Write(const void* block, int64_t count) {
  if (count <= 0) return;
  TEncryptionData& enc = GetEncryptionData();
  if (!enc.Engine) {
    WriteBytes(static_cast<const uint8_t*>(block), static_cast<size_t>(count));
    return;
  }
  // The engines encode small fields in place on a copy; longer data goes through WriteMem.
  constexpr int64_t kMaxEncodedBlock = 21;
  if (count > kMaxEncodedBlock) RaiseXlsError(XlsErr::ErrorReadingRecords);
  uint8_t copy[kMaxEncodedBlock];
  std::memcpy(copy, block, static_cast<size_t>(count));
  enc.Engine->EncodeBuffer(std::span<uint8_t>(copy, static_cast<size_t>(count)), Position(), enc.RecordSize);
  WriteBytes(copy, static_cast<size_t>(count));
}

void IDataStream::WriteMem(std::span<const uint8_t> bytes, int64_t count) { WriteMemAt(bytes, 0, count); }

void IDataStream::WriteMemAt(std::span<const uint8_t> bytes, int64_t offset, int64_t count) {
  // This return comes before the slice check, so a negative count writes nothing rather than
  // raising the range error.
  if (count <= 0) return;
  WriteEncrypted(CheckedSlice(bytes, offset, count));
}

void IDataStream::WriteRawMem(std::span<const uint8_t> bytes, int64_t count) { WriteRawMemAt(bytes, 0, count); }

void IDataStream::WriteRawMemAt(std::span<const uint8_t> bytes, int64_t offset, int64_t count) {
  if (count <= 0) return;
  const auto slice = CheckedSlice(bytes, offset, count);
  WriteBytes(slice.data(), slice.size());
}

void IDataStream::WriteEncrypted(std::span<const uint8_t> bytes) {
  TEncryptionData& enc = GetEncryptionData();
  if (!enc.Engine) {
    WriteBytes(bytes.data(), bytes.size());
    return;
  }
  const std::vector<uint8_t> encoded = enc.Engine->Encode(bytes, Position(), enc.RecordSize);
  WriteBytes(encoded.data(), encoded.size());
}

}  // namespace Vexilo
