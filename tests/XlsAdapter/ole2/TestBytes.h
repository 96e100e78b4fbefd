#pragma once
// Small helpers shared by the tests of this folder: hex texts and byte arrays.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/crypto/EncryptionFactory.h"

namespace Vexilo::Testing {

inline std::vector<uint8_t> Hex(std::string_view text) {
  std::vector<uint8_t> bytes;
  int high = -1;
  for (char c : text) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return bytes;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// The SHA-1 digest of the bytes in hexadecimal digits.
inline std::string Sha1Hex(const std::vector<uint8_t>& bytes) {
  return ToHex(EncryptionFactory().CreateHash(160)->ComputeHash(bytes));
}

inline std::vector<uint8_t> Ascii(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<uint8_t> Repeat(uint8_t value, size_t count) { return std::vector<uint8_t>(count, value); }

}  // namespace Vexilo::Testing
