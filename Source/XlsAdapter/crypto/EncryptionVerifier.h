#pragma once
// What tells a right password from a wrong one in an encrypted Open XML package. The standard
// verifier holds a random value and its SHA-1 hash, both encrypted with the password's key; the agile
// one holds the same pair encrypted under two block keys, and beside them the package's own secret
// key, encrypted with the password's key, which a right password unlocks.

#include <string_view>

#include "XlsAdapter/crypto/EncryptionKey.h"

namespace Vexilo {

class TEncryptionVerifier {
 public:
  virtual ~TEncryptionVerifier() = default;
  // Empty passwords are XlsErr 52, longer than 255 characters XlsErr 53. Derives the key's password hash.
  virtual bool CheckPassword(std::u16string_view password, const TEncryptionParameters& parameters,
                             TEncryptionKey& key) = 0;

 protected:
  static void PreparePassword(std::u16string_view password, TEncryptionKey& key);
};

class TStandardEncryptionVerifier final : public TEncryptionVerifier {
 public:
  TBytes EncryptedVerifier;      // 16 bytes
  int32_t VerifierHashSize = 20;
  TBytes EncryptedVerifierHash;  // 32 bytes
  bool CheckPassword(std::u16string_view password, const TEncryptionParameters& parameters,
                     TEncryptionKey& key) override;
};

class TAgileEncryptionVerifier final : public TEncryptionVerifier {
 public:
  TBytes EncryptedVerifierHashInput;
  TBytes EncryptedVerifierHashValue;
  TBytes EncryptedKeyValue;
  // The package key's own size in bytes, which need not be the password key's: a package key of
  // AES-128 may be locked with a password key of AES-256. 0 takes the password key's size.
  int32_t PackageKeySize = 0;
  // On success the key's Key holds the package's secret key.
  bool CheckPassword(std::u16string_view password, const TEncryptionParameters& parameters,
                     TEncryptionKey& key) override;
};

}  // namespace Vexilo
