/*
 * Turns a password of at most 15 characters into a 16-bit verifier, a 16-bit key and a 16-byte
 * array, and codes record bytes with that array by XOR and bit rotation. The key has to exist
 * before the array, because its two bytes are mixed into it. An object is built either from a
 * password or from a stored key and verifier, in which case CheckPassword later tells whether the
 * password fits them. The encoding methods all go through EncodeInPlace, and Decode undoes it.
 * Both need the same stream position and record size for the same bytes, since these pick the
 * starting array index.
 */
#include "XlsAdapter/crypto/XorEncryption.h"

#include <memory>

#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

// A longer password raises an error instead of being cut. At 15 characters one pad byte still ends
// the 16-byte array.
constexpr size_t kMaxPasswordLength = 15;

// The pad bytes that fill the XOR array after the password's own bytes.
constexpr uint8_t kPadArray[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80, 0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

void CheckPasswordLength(std::u16string_view password) {
  if (password.size() > kMaxPasswordLength) RaiseXlsError(XlsErr::PasswordTooLong);
}

uint8_t RotateLeft(uint8_t value, int bits) { return static_cast<uint8_t>((value << bits) | (value >> (8 - bits))); }
uint8_t RotateRight(uint8_t value, int bits) { return static_cast<uint8_t>((value >> bits) | (value << (8 - bits))); }

// One step of the key registers: rotate left by one bit; a 1 rotated out folds in 0x1020.
uint16_t StepRegister(uint16_t value) {
  // The top bit is saved before the shift drops it. For 0x8000 the carry is 1, the rotation gives
  // 0x0001 and the fold makes it 0x1021.
  const uint16_t carry = value >> 15;
  value = static_cast<uint16_t>((value << 1) | carry);
  return carry ? static_cast<uint16_t>(value ^ 0x1020) : value;
}

std::u16string_view OrDefault(std::u16string_view password) { return password.empty() ? kDefaultOpenPassword : password; }

}  // namespace

uint16_t PasswordVerifier(std::u16string_view password) {
  CheckPasswordLength(password);
  uint32_t result = 0;
  for (size_t i = 0; i < password.size(); ++i) {
    // Rotates the character left by its 1-based position within 15 bits. 0x41 as the tenth
    // character becomes 0x10400, whose low 15 bits 0x0400 and overflow 2 combine to 0x0402.
    const uint32_t shifted = static_cast<uint32_t>(password[i]) << (i + 1);
    result ^= (shifted & 0x7FFF) | (shifted >> 15);
  }
  // Mixing in the length finishes the hash: for "A" it is 0x0082 ^ 1 ^ 0xCE4B = 0xCEC8.
  result ^= static_cast<uint32_t>(password.size()) ^ 0xCE4B;
  return static_cast<uint16_t>(result);
}

// The register form of the published tables: after 8 steps per character register b holds the
// initial code of the password's length, and the successive values of register a are the entries
// of the XOR matrix.
uint16_t XorKey(std::u16string_view password) {
  CheckPasswordLength(password);
  // The same value the loop would leave for no characters: b not yet stepped, XORed with 0.
  if (password.empty()) return 0xFFFF;
  uint16_t a = 0x8000;
  uint16_t b = 0xFFFF;
  uint16_t result = 0;
  // Runs from the last character to the first, so the values of a that a character meets depend on
  // its distance from the end.
  for (auto it = password.rbegin(); it != password.rend(); ++it) {
    // Only seven bits count. The eighth step selects nothing but must still advance both
    // registers.
    const uint16_t c = *it & 0x7F;
    for (int bit = 0; bit < 8; ++bit) {
      a = StepRegister(a);
      b = StepRegister(b);
      if ((c >> bit) & 1) result ^= a;
    }
  }
  return b ^ result;
}

std::array<uint8_t, 16> XorArray(uint16_t key, std::u16string_view password) {
  CheckPasswordLength(password);
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < password.size(); ++i) bytes[i] = static_cast<uint8_t>(password[i]);
  for (size_t i = password.size(); i < 16; ++i) bytes[i] = kPadArray[i - password.size()];
  // Even indexes take the key's low byte, odd ones its high byte. A byte 0x41 at index 0 with low
  // byte 0x12 becomes 0x53, then 0x4D after the rotation.
  for (size_t i = 0; i < 16; ++i) {
    bytes[i] ^= (i % 2 == 0) ? static_cast<uint8_t>(key) : static_cast<uint8_t>(key >> 8);
    bytes[i] = RotateLeft(bytes[i], 2);
  }
  return bytes;
}

TXorEncryption::TXorEncryption(std::u16string_view password)
    : key_(XorKey(password)), verifier_(PasswordVerifier(password)), xorArray_(XorArray(key_, password)) {}

std::unique_ptr<TXorEncryption> TXorEncryption::CreateFromData(uint16_t key, std::u16string_view password, uint16_t verifier) {
  return std::unique_ptr<TXorEncryption>(new TXorEncryption(key, verifier, XorArray(key, OrDefault(password))));
}

// Both hashes must match. A password over 15 characters raises the length error here instead of
// returning false.
bool TXorEncryption::CheckPassword(std::u16string_view password) {
  password = OrDefault(password);
  return PasswordVerifier(password) == verifier_ && XorKey(password) == key_;
}

// Rotates first and XORs second, the reverse of EncodeInPlace. With array byte 0x4D, 0x41 is
// encoded as 0x0C rotated right to 0x81, and decoding turns 0x81 back into 0x0C and then 0x41.
std::vector<uint8_t> TXorEncryption::Decode(std::span<const uint8_t> data, int64_t streamPosition, int32_t recordSize) {
  std::vector<uint8_t> result(data.size());
  size_t index = FirstIndex(streamPosition, recordSize);
  for (size_t i = 0; i < data.size(); ++i, index = (index + 1) & 15u)
    result[i] = static_cast<uint8_t>(RotateLeft(data[i], 3) ^ xorArray_[index]);
  return result;
}

void TXorEncryption::EncodeInPlace(std::span<uint8_t> bytes, int64_t streamPosition, int32_t recordSize) const {
  // Position 20 with record size 10 starts at index 14, then 15, then wraps to 0.
  size_t index = FirstIndex(streamPosition, recordSize);
  for (uint8_t& b : bytes) {
    b = RotateRight(static_cast<uint8_t>(b ^ xorArray_[index]), 3);
    index = (index + 1) & 15u;
  }
}

std::vector<uint8_t> TXorEncryption::Encode(std::span<const uint8_t> data, int64_t streamPosition, int32_t recordSize) {
  std::vector<uint8_t> result(data.begin(), data.end());
  EncodeInPlace(result, streamPosition, recordSize);
  return result;
}

uint16_t TXorEncryption::EncodeWord(uint16_t value, int64_t streamPosition, int32_t recordSize) {
  // Split low byte first, so that each byte meets the array index of its place in a little-endian
  // file.
  uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  EncodeInPlace(bytes, streamPosition, recordSize);
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t TXorEncryption::EncodeCardinal(uint32_t value, int64_t streamPosition, int32_t recordSize) {
  uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                      static_cast<uint8_t>(value >> 24)};
  EncodeInPlace(bytes, streamPosition, recordSize);
  // The top byte is widened to unsigned before the shift, as a shift by 24 could overflow a signed
  // int.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void TXorEncryption::EncodeBuffer(std::span<uint8_t> buffer, int64_t streamPosition, int32_t recordSize) {
  EncodeInPlace(buffer, streamPosition, recordSize);
}

std::vector<uint8_t> TXorEncryption::GetFilePassRecord() {
  // Record id 0x2F and body length 6, then a zero word, the key and the verifier, each low byte
  // first.
  return {0x2F, 0x00, 0x06, 0x00, 0x00, 0x00, static_cast<uint8_t>(key_), static_cast<uint8_t>(key_ >> 8),
          static_cast<uint8_t>(verifier_), static_cast<uint8_t>(verifier_ >> 8)};
}

}  // namespace Vexilo
