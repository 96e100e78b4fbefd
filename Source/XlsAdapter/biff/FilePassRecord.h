#pragma once
// FILEPASS (0x002F): the record after the globals' BOF that says how the rest of the stream is
// encrypted. It is never kept: reading it makes the engine that decrypts what follows.
// BIFF8 bodies: type word (0 XOR obfuscation, else RC4); XOR: key, verifier; RC4: major and minor
// version (minor 2 is the CryptoAPI form, which is refused), salt, encrypted verifier and its hash.
// The BIFF5 form holds only key and verifier.

#include <cstdint>
#include <memory>
#include <string_view>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

class TEncryptionEngine;

constexpr int32_t kFilePassRecordId = 0x002F;

class TFilePassRecord final : public TxBaseRecord {
 public:
  enum TKind : int32_t { Xor = 0, Rc4 = 1, Rc4CryptoApi = 2 };

  TFilePassRecord(int32_t id, TBytes data, bool biff5Form = false);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TFilePassRecord>(*this); }

  bool Biff5Form() const { return biff5Form_; }
  // XlsErr 4 when the body is too short to say.
  TKind EncryptionKind() const;
  // The engine for the password (not yet checked against the file): XlsErr 54 for the CryptoAPI form,
  // XlsErr 4 for a body shorter than its form needs.
  std::unique_ptr<TEncryptionEngine> CreateEngine(std::u16string_view password) const;

 private:
  bool biff5Form_;
};

}  // namespace Vexilo
