/*
 * Tests a password by deriving a key from it, decrypting a stored value and its stored hash, and
 * comparing that hash with a fresh one. Both checks overwrite the caller's key: the standard one
 * leaves the derived AES key in Key, the agile one ends by putting the package key there. A wrong
 * password returns false, but an empty or overlong one raises.
 */
#include "XlsAdapter/crypto/EncryptionVerifier.h"

#include "Core/errors/XlsErrors.h"

namespace Vexilo {

void TEncryptionVerifier::PreparePassword(std::u16string_view password, TEncryptionKey& key) {
  if (password.empty()) RaiseXlsError(XlsErr::InvalidPassword);
  if (password.size() > size_t(kMaxPasswordChars)) RaiseXlsError(XlsErr::PasswordTooLong);
  key.Password = PasswordBytes(password);
  key.DerivePasswordHash();
}

bool TStandardEncryptionVerifier::CheckPassword(std::u16string_view password, const TEncryptionParameters& parameters,
                                                TEncryptionKey& key) {
  PreparePassword(password, key);
  static const uint8_t kBlockZero[4] = {0, 0, 0, 0};
  key.DeriveKey(kBlockZero, nullptr);
  const auto engine = CreateAesEngine(parameters);
  const auto decryptor = engine->CreateDecryptor(key.Key, key.IV);
  const TBytes verifier = DecryptBytes(EncryptedVerifier, decryptor, 0);
  const TBytes hash = DecryptBytes(EncryptedVerifierHash, decryptor, 0);
  const TBytes expected = key.Hash(verifier);
  // The stored hash fills whole AES blocks, 32 bytes for a 20-byte SHA-1 hash, so only its first
  // 20 bytes are compared.
  if (hash.size() < size_t(VerifierHashSize) || expected.size() != size_t(VerifierHashSize)) return false;
  return std::equal(expected.begin(), expected.end(), hash.begin());
}

bool TAgileEncryptionVerifier::CheckPassword(std::u16string_view password, const TEncryptionParameters& parameters,
                                             TEncryptionKey& key) {
  PreparePassword(password, key);
  const auto engine = CreateAesEngine(parameters);
  const auto decrypt = [&](std::span<const uint8_t> blockKey, const TBytes& value, size_t keep) {
    // Each value has its own key, and a new decryptor restarts the chaining from the salt-based
    // IV.
    key.DeriveKey(blockKey, nullptr);
    return DecryptBytes(value, engine->CreateDecryptor(key.Key, key.IV), int64_t(keep));
  };
  const TBytes input = decrypt(AgileBlockKeys::VerifierHashInput, EncryptedVerifierHashInput, key.Salt.size());
  const TBytes hashedInput = key.Hash(input);
  const TBytes hashValue = decrypt(AgileBlockKeys::VerifierHashValue, EncryptedVerifierHashValue, hashedInput.size());
  if (hashValue != hashedInput) return false;
  const size_t packageKeySize = size_t(PackageKeySize > 0 ? PackageKeySize : key.KeySize);
  // This has to be the last decrypt call, since each one overwrites Key with a derived key.
  key.Key = decrypt(AgileBlockKeys::KeyValue, EncryptedKeyValue, packageKeySize);
  return key.Key.size() == packageKeySize;
}

}  // namespace Vexilo
