#pragma once
// The output every BIFF8 record writes itself to: the "Workbook" stream of a compound file being
// saved, or a memory buffer (MemOle2). Record headers and raw writes go out as they are; everything
// else is encrypted when an encryption engine is attached to the stream's encryption data.
// An implementation supplies only the raw byte sink, the position and the encryption data; the
// typed writes and the encryption are the same for every stream and live here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Vexilo {

class TEncryptionData;

class IDataStream {
 public:
  virtual ~IDataStream() = default;

  // Bytes written to the stream so far.
  virtual int64_t Position() const = 0;
  // Name of the file behind the stream, empty when there is none.
  virtual std::u16string FileName() const { return {}; }
  virtual TEncryptionData& GetEncryptionData() = 0;

  // The 4-byte record header (16-bit id, 16-bit body size), never encrypted; tells an attached
  // engine the size of the record that follows.
  // Every record must write exactly the body size its header states: a record whose writer wrote
  // more or less than that (a damaged record kept from a file) would shift every record after it,
  // and no reader could open the file. The next header, and CheckLastRecord at the end, find that
  // and raise XlsErr 3 with the faulty record's id.
  void WriteHeader(uint16_t id, uint16_t size);
  void CheckLastRecord() const;
  // A whole record, header and body, written as it is (the FILEPASS of an encrypted save).
  void WriteRawRecord(std::span<const uint8_t> record);
  // A 16-bit row; XlsErr 49 outside 0..65535.
  void WriteRow(int32_t row);
  // A 16-bit column; XlsErr 50 outside 0..255.
  void WriteCol(int32_t col);
  // The same check, written as one byte.
  void WriteColByte(int32_t col);
  void Write16(uint16_t value);
  void Write32(uint32_t value);
  void WriteInt32(int32_t value) { Write32(static_cast<uint32_t>(value)); }
  // count bytes of a memory block; with an encryption engine at most 21 (XlsErr 4 above).
  void Write(const void* block, int64_t count);
  // The first count bytes (count <= 0 writes nothing); a count beyond the array is a range error.
  void WriteMem(std::span<const uint8_t> bytes, int64_t count);
  void WriteMemAt(std::span<const uint8_t> bytes, int64_t offset, int64_t count);
  void WriteRawMem(std::span<const uint8_t> bytes, int64_t count);
  void WriteRawMemAt(std::span<const uint8_t> bytes, int64_t offset, int64_t count);

 protected:
  virtual void WriteBytes(const uint8_t* data, size_t count) = 0;

 private:
  void WriteEncrypted(std::span<const uint8_t> bytes);

  int64_t recordEnd_ = -1;  // where the body of the last header ends; -1 before the first header
  uint16_t recordId_ = 0;
};

}  // namespace Vexilo
