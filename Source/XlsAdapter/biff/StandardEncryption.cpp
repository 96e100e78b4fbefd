#include "XlsAdapter/biff/StandardEncryption.h"

#include <algorithm>
#include <cstring>

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/crypto/EncryptionFactory.h"
#include "XlsAdapter/crypto/XorEncryption.h"

namespace Vexilo {

namespace {

constexpr int64_t kBlockSize = 1024;
constexpr size_t kMaxPasswordLength = 15;

std::vector<uint8_t> Md5(THashAlgorithm& md5, std::span<const uint8_t> data) { return md5.ComputeHash(data); }

TStandardEncryption::TBlock16 ToBlock(const std::vector<uint8_t>& bytes) {
  TStandardEncryption::TBlock16 block{};
  std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), 16), block.begin());
  return block;
}

}  // namespace

TStandardEncryption::TStandardEncryption() : md5_(EncryptionFactory().CreateMd5()) {}
TStandardEncryption::~TStandardEncryption() = default;

TStandardEncryption::TStandardEncryption(std::u16string_view password) : TStandardEncryption() {
  salt_ = ToBlock(EncryptionFactory().GetRandomBytes(16));
  encryptedVerifier_ = ToBlock(EncryptionFactory().GetRandomBytes(16));
  baseKey_ = DeriveBaseKey(password, salt_);
  // The stored verifier is the random block itself: decrypting it gives V, and the stored hash is
  // MD5(V) under the next 16 key-stream bytes, so CheckPassword succeeds for this password.
  TRc4 rc4;
  KeyBlock(rc4, 0);
  TBlock16 verifier = encryptedVerifier_;
  rc4.Apply(verifier);
  encryptedVerifierHash_ = ToBlock(Md5(*md5_, verifier));
  rc4.Apply(encryptedVerifierHash_);
}

std::unique_ptr<TStandardEncryption> TStandardEncryption::CreateFromFilePass(const TBlock16& salt,
                                                                             const TBlock16& encryptedVerifier,
                                                                             const TBlock16& encryptedVerifierHash) {
  std::unique_ptr<TStandardEncryption> engine(new TStandardEncryption());
  engine->salt_ = salt;
  engine->encryptedVerifier_ = encryptedVerifier;
  engine->encryptedVerifierHash_ = encryptedVerifierHash;
  return engine;
}

TStandardEncryption::TBlock16 TStandardEncryption::DeriveBaseKey(std::u16string_view password, const TBlock16& salt) {
  if (password.size() > kMaxPasswordLength) RaiseXlsError(XlsErr::PasswordTooLong);
  std::vector<uint8_t> utf16;
  for (char16_t c : password) {
    utf16.push_back(uint8_t(c));
    utf16.push_back(uint8_t(c >> 8));
  }
  std::unique_ptr<THashAlgorithm> md5 = EncryptionFactory().CreateMd5();
  const std::vector<uint8_t> h0 = Md5(*md5, utf16);
  // 16 repetitions of the first 5 bytes of H0 and the salt.
  std::vector<uint8_t> buffer;
  buffer.reserve(16 * 21);
  for (int n = 0; n < 16; ++n) {
    buffer.insert(buffer.end(), h0.begin(), h0.begin() + 5);
    buffer.insert(buffer.end(), salt.begin(), salt.end());
  }
  return ToBlock(Md5(*md5, buffer));
}

void TStandardEncryption::KeyBlock(TRc4& rc4, uint32_t block) const {
  uint8_t input[9];
  std::memcpy(input, baseKey_.data(), 5);
  for (int n = 0; n < 4; ++n) input[5 + n] = uint8_t(block >> (8 * n));
  const std::vector<uint8_t> key = Md5(*md5_, input);
  rc4.SetKey(key);
}

bool TStandardEncryption::CheckPassword(std::u16string_view password) {
  baseKey_ = DeriveBaseKey(password.empty() ? kDefaultOpenPassword : password, salt_);
  // A state of its own: the key stream of the records is not disturbed by the check.
  TRc4 rc4;
  KeyBlock(rc4, 0);
  TBlock16 verifier = encryptedVerifier_;
  rc4.Apply(verifier);
  TBlock16 hash = encryptedVerifierHash_;
  rc4.Apply(hash);
  return ToBlock(Md5(*md5_, verifier)) == hash;
}

void TStandardEncryption::Process(std::span<uint8_t> bytes, int64_t position) {
  if (bytes.empty()) return;
  // Within the keyed block the key stream goes on from where it stopped; anywhere else (another
  // block, or back inside this one) the block is keyed again and the stream wound to the offset.
  if (position / kBlockSize == block_ && position >= end_) {
    rc4_.Skip(position - end_);
  } else {
    block_ = position / kBlockSize;
    KeyBlock(rc4_, uint32_t(block_));
    rc4_.Skip(position % kBlockSize);
  }
  int64_t at = position;
  size_t done = 0;
  while (done < bytes.size()) {
    const int64_t blockEnd = (block_ + 1) * kBlockSize;
    const size_t take = size_t(std::min<int64_t>(blockEnd - at, int64_t(bytes.size() - done)));
    rc4_.Apply(bytes.subspan(done, take));
    done += take;
    at += int64_t(take);
    // A range that ends on a boundary leaves the engine keyed for the next block.
    if (at == blockEnd) KeyBlock(rc4_, uint32_t(++block_));
  }
  end_ = at;
}

std::vector<uint8_t> TStandardEncryption::Decode(std::span<const uint8_t> data, int64_t position, int32_t) {
  std::vector<uint8_t> result(data.begin(), data.end());
  Process(result, position);
  return result;
}

std::vector<uint8_t> TStandardEncryption::Encode(std::span<const uint8_t> data, int64_t position, int32_t size) {
  return Decode(data, position, size);
}

uint16_t TStandardEncryption::EncodeWord(uint16_t value, int64_t position, int32_t) {
  uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  Process(bytes, position);
  return uint16_t(bytes[0] | bytes[1] << 8);
}

uint32_t TStandardEncryption::EncodeCardinal(uint32_t value, int64_t position, int32_t) {
  uint8_t bytes[4];
  for (int n = 0; n < 4; ++n) bytes[n] = uint8_t(value >> (8 * n));
  Process(bytes, position);
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void TStandardEncryption::EncodeBuffer(std::span<uint8_t> buffer, int64_t position, int32_t) {
  Process(buffer, position);
}

std::vector<uint8_t> TStandardEncryption::GetFilePassRecord() {
  std::vector<uint8_t> record = {0x2F, 0x00, 54, 0x00, 1, 0, 1, 0, 1, 0};
  record.insert(record.end(), salt_.begin(), salt_.end());
  record.insert(record.end(), encryptedVerifier_.begin(), encryptedVerifier_.end());
  record.insert(record.end(), encryptedVerifierHash_.begin(), encryptedVerifierHash_.end());
  return record;
}

}  // namespace Vexilo
