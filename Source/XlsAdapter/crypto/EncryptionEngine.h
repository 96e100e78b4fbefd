#pragma once
// The interface of the engines that encrypt and decrypt the record bodies of a binary workbook
// (XOR obfuscation, RC4). Callers never know which engine they hold.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Vexilo {

class TEncryptionEngine {
 public:
  virtual ~TEncryptionEngine() = default;

  // True when the password matches the verifier of the FILEPASS record; an empty password stands for
  // the format's documented default password.
  virtual bool CheckPassword(std::u16string_view password) = 0;
  // Bytes of a record body that start at a stream position; recordSize is the body length of the
  // record they belong to.
  virtual std::vector<uint8_t> Decode(std::span<const uint8_t> data, int64_t streamPosition,
                                      int32_t recordSize) = 0;
  virtual std::vector<uint8_t> Encode(std::span<const uint8_t> data, int64_t streamPosition,
                                      int32_t recordSize) = 0;
  virtual uint16_t EncodeWord(uint16_t value, int64_t streamPosition, int32_t recordSize) = 0;
  virtual uint32_t EncodeCardinal(uint32_t value, int64_t streamPosition, int32_t recordSize) = 0;
  virtual void EncodeBuffer(std::span<uint8_t> buffer, int64_t streamPosition, int32_t recordSize) = 0;
  // The FILEPASS (0x002F) record that describes the encryption, header included.
  virtual std::vector<uint8_t> GetFilePassRecord() = 0;
  virtual int32_t GetFilePassRecordLen() = 0;
};

}  // namespace Vexilo
