#pragma once
// The RC4 stream cipher: a key schedule over a 256-byte permutation and an output step. Binary
// workbooks key it anew for every 1024 bytes of their record stream (StandardEncryption.h).

#include <array>
#include <cstdint>
#include <span>

namespace Vexilo {

class TRc4 {
 public:
  // The key schedule; i and j start at 0 afterwards. The key must not be empty.
  void SetKey(std::span<const uint8_t> key);
  // The next key-stream byte.
  uint8_t Next();
  // Runs the output step n times without using the bytes (nothing for n <= 0).
  void Skip(int64_t n);
  // XORs the bytes with the next key-stream bytes.
  void Apply(std::span<uint8_t> bytes);

 private:
  std::array<uint8_t, 256> s_{};
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};

}  // namespace Vexilo
