#pragma once
// The "EncryptionInfo" stream of an encrypted Open XML package: the standard form (versions 3.2 and
// 4.2: a binary header and verifier, AES in ECB mode with SHA-1 keys) or the agile form (version 4.4:
// an XML descriptor of the package key, its integrity HMAC and the password key encryptor). Every size
// and count the stream gives is checked before any hashing starts.

#include <cstdint>
#include <memory>
#include <span>

#include "XlsAdapter/crypto/EncryptionKey.h"
#include "XlsAdapter/crypto/EncryptionVerifier.h"

namespace Vexilo {

class TEncryptionData;

struct TEncryptionDescriptor {
  TEncryptionParameters DataParameters;      // how the package is encrypted
  TEncryptionParameters PasswordParameters;  // how the verifier is encrypted (the same for standard)
  std::unique_ptr<TEncryptionKey> DataKey;
  // Agile only: the key derived from the password that unlocks the package key; standard
  // descriptors derive the package key from the password directly.
  std::unique_ptr<TEncryptionKey> PasswordKey;
  std::unique_ptr<TEncryptionVerifier> Verifier;
  // Agile only, empty when the descriptor has no integrity element.
  TBytes EncryptedHmacKey;
  TBytes EncryptedHmacValue;

  // The key the verifier checks passwords with.
  TEncryptionKey& VerifiedKey() const { return PasswordKey ? *PasswordKey : *DataKey; }
  const TEncryptionParameters& VerifiedParameters() const { return PasswordKey ? PasswordParameters : DataParameters; }
};

// The largest "EncryptionInfo" stream read; descriptors are a few kilobytes.
inline constexpr int64_t kMaxEncryptionInfoSize = 1 << 20;

// XlsErr 54 for a version, flag or attribute value that is not supported, 63 for a standard
// algorithm other than AES, 4 for sizes that do not fit the stream.
TEncryptionDescriptor ReadEncryptionInfo(std::span<const uint8_t> info);

// The default password opens without asking; otherwise the password handler (when there is one) is
// asked once and its answer tried, else the password given. A wrong or empty password is XlsErr 52.
// Afterwards the data key holds the package key.
void FindEncryptionPassword(TEncryptionDescriptor& descriptor, TEncryptionData& data);

}  // namespace Vexilo
