/*
 * Produces the RC4 key stream from one running state: SetKey resets it and each byte drawn
 * advances it, so Apply both encrypts and decrypts only from the same stream offset.
 */
#include "XlsAdapter/biff/Rc4.h"

#include <utility>

namespace Vexilo {

void TRc4::SetKey(std::span<const uint8_t> key) {
  for (int n = 0; n < 256; ++n) s_[size_t(n)] = uint8_t(n);
  uint8_t j = 0;
  for (size_t n = 0; n < 256; ++n) {
    // The cast wraps j modulo 256; a shorter key repeats.
    j = uint8_t(j + s_[n] + key[n % key.size()]);
    std::swap(s_[n], s_[j]);
  }
  i_ = j_ = 0;
}

uint8_t TRc4::Next() {
  i_ = uint8_t(i_ + 1);
  j_ = uint8_t(j_ + s_[i_]);
  std::swap(s_[i_], s_[j_]);
  return s_[uint8_t(s_[i_] + s_[j_])];
}

void TRc4::Skip(int64_t n) {
  for (; n > 0; --n) Next();
}

void TRc4::Apply(std::span<uint8_t> bytes) {
  for (uint8_t& b : bytes) b ^= Next();
}

}  // namespace Vexilo
