/*
 * Provides hashes, HMAC, AES, random bytes and Base64 decoding on top of OpenSSL's EVP interface.
 * The factory hands out small objects that own their library handles, and a failing library call
 * becomes an exception through Check. For AES, the engine only collects settings; the transform it
 * creates validates them, copies key and IV, and does the work in the caller's buffer.
 */
#include "XlsAdapter/crypto/OpenSslEncryptionFactory.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <string>

#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/crypto/CryptoStream.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

constexpr int32_t kAesBlockSize = 16;
constexpr int64_t kHmacPieceSize = 4096;

// A failing library call is reported with the library's error code, like any other failing
// call into the platform's cryptography.
[[noreturn]] void RaiseCryptoLibraryError(unsigned long code = 0) {
  // Without a code from the caller, the oldest error in OpenSSL's queue is reported. The queue is
  // then emptied so that leftovers are not blamed on a later call.
  if (code == 0) code = ERR_get_error();
  ERR_clear_error();
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text = u"Error in CryptoAPI: $";
  const uint32_t value = static_cast<uint32_t>(code);
  // Eight hex digits are written, highest first, so the code 0xD appears as 0000000D.
  for (int shift = 28; shift >= 0; shift -= 4) text += kHex[(value >> shift) & 0xF];
  throw EVexiloException(text);
}

// OpenSSL signals failure by 0 or by a negative number, depending on the call, so both raise.
void Check(int result) {
  if (result <= 0) RaiseCryptoLibraryError();
}

// These deleters let unique_ptr give each handle back through its matching OpenSSL function, even
// when a constructor throws halfway.
struct TMdDeleter {
  void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct TMdCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct TMacDeleter {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct TMacCtxDeleter {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};
struct TCipherDeleter {
  void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
struct TCipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// ---- hashes ------------------------------------------------------------------------------------

class TOpenSslHash final : public THashAlgorithm {
 public:
  // The algorithm is fetched once here, so the many digests of a password hash skip the provider
  // lookup.
  TOpenSslHash(const char* name, int32_t bits) : md_(EVP_MD_fetch(nullptr, name, nullptr)), bits_(bits) {
    if (!md_) RaiseCryptoLibraryError();
    ctx_.reset(EVP_MD_CTX_new());
    if (!ctx_) RaiseCryptoLibraryError();
  }
  int32_t HashSize() const override { return bits_; }
  // One context serves every digest of this object: password hashes run 100,000 digests in a row.
  std::vector<uint8_t> ComputeHash(std::span<const uint8_t> data) override {
    std::vector<uint8_t> digest(static_cast<size_t>(EVP_MD_get_size(md_.get())));
    unsigned int length = 0;
    static const uint8_t kNothing = 0;
    // Initialising again drops the state of the previous digest, which makes each call independent
    // of the last although the context is shared.
    Check(EVP_DigestInit_ex2(ctx_.get(), md_.get(), nullptr));
    // An empty span may carry a null pointer, so a dummy address stands in for it while the length
    // stays 0.
    Check(EVP_DigestUpdate(ctx_.get(), data.empty() ? &kNothing : data.data(), data.size()));
    Check(EVP_DigestFinal_ex(ctx_.get(), digest.data(), &length));
    digest.resize(length);
    return digest;
  }

 private:
  std::unique_ptr<EVP_MD, TMdDeleter> md_;
  std::unique_ptr<EVP_MD_CTX, TMdCtxDeleter> ctx_;
  int32_t bits_;
};

// ---- HMAC ------------------------------------------------------------------------------------

class TOpenSslHmac final : public THMAC {
 public:
  TOpenSslHmac(const char* digestName, std::span<const uint8_t> key) : digestName_(digestName), key_(key.begin(), key.end()) {}

  std::vector<uint8_t> ComputeHash(TStream& stream) override {
    std::unique_ptr<EVP_MAC, TMacDeleter> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac) RaiseCryptoLibraryError();
    std::unique_ptr<EVP_MAC_CTX, TMacCtxDeleter> ctx(EVP_MAC_CTX_new(mac.get()));
    if (!ctx) RaiseCryptoLibraryError();
    // The parameter points into digestName_, which must outlive the init call; a size of 0 makes
    // OpenSSL measure the string itself.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName_.data(), 0),
                           OSSL_PARAM_construct_end()};
    static const uint8_t kNoKey = 0;
    // EVP_MAC_init takes a null key to mean that no key is being set, so an empty key is passed as
    // a real address with length 0.
    Check(EVP_MAC_init(ctx.get(), key_.empty() ? &kNoKey : key_.data(), key_.size(), params));
    std::vector<uint8_t> piece(kHmacPieceSize);
    // The caller positions the stream beforehand. With full reads, 10,000 bytes arrive as 4,096,
    // 4,096 and 1,808; a stream already at its end gives the HMAC of no data.
    for (;;) {
      const int64_t got = stream.Read(piece.data(), kHmacPieceSize);
      if (got <= 0) break;
      Check(EVP_MAC_update(ctx.get(), piece.data(), static_cast<size_t>(got)));
    }
    // The buffer has room for the largest digest and is then cut to the real one, 20 bytes for
    // SHA-1.
    std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
    size_t length = 0;
    Check(EVP_MAC_final(ctx.get(), digest.data(), &length, digest.size()));
    digest.resize(length);
    return digest;
  }

 private:
  std::string digestName_;
  std::vector<uint8_t> key_;
};

// MD5 has no entry, so a request for 128 bits raises; CreateMd5 names its digest directly instead.
const char* DigestName(int32_t bits) {
  switch (bits) {
    case 160: return "SHA1";
    case 256: return "SHA256";
    case 512: return "SHA512";
    default: RaiseCoreError(VxlErr::InternalError);
  }
}

// ---- AES ---------------------------------------------------------------------------------------

const char* AesCipherName(int32_t keyBits, TCipherMode mode) {
  // Sizes other than 128 and 192 fall through to the 256-bit names, and unlisted modes give null.
  // The transform's constructor therefore checks both before calling this.
  switch (mode) {
    case TCipherMode::ECB:
      return keyBits == 128 ? "AES-128-ECB" : keyBits == 192 ? "AES-192-ECB" : "AES-256-ECB";
    case TCipherMode::CBC:
      return keyBits == 128 ? "AES-128-CBC" : keyBits == 192 ? "AES-192-CBC" : "AES-256-CBC";
    case TCipherMode::CFB:  // 8-bit feedback, as stored encryption descriptors mean by CFB
      return keyBits == 128 ? "AES-128-CFB8" : keyBits == 192 ? "AES-192-CFB8" : "AES-256-CFB8";
    default:
      return nullptr;
  }
}

// With CBC or CFB the chaining runs on from call to call and is never reset, so data that starts
// from a new IV, such as another package segment, needs a new transform.
class TOpenSslAesTransform final : public ICryptoTransform {
 public:
  TOpenSslAesTransform(int32_t keyBits, TCipherMode mode, std::span<const uint8_t> key, std::span<const uint8_t> iv)
      : mode_(mode), key_(key.begin(), key.end()) {
    if (keyBits != 128 && keyBits != 192 && keyBits != 256) RaiseCoreError(VxlErr::InternalError);
    const int32_t modeValue = static_cast<int32_t>(mode);
    if (modeValue < 1 || modeValue > 5) RaiseCoreError(VxlErr::InternalError);
    // Output feedback and cipher-text stealing are named by the descriptors but used by no file.
    if (mode == TCipherMode::OFB || mode == TCipherMode::CTS) RaiseXlsError(XlsErr::EncryptionNotSupported);
    // OpenSSL reads as many key bytes as the cipher needs without knowing the buffer's length, so
    // 256 bits must come with exactly 32 bytes.
    if (key_.size() != static_cast<size_t>(keyBits / 8)) RaiseCoreError(VxlErr::InternalError);
    // ECB has no IV: iv_ stays empty and is later passed as null. Other modes use the first 16
    // bytes of what they get.
    if (mode != TCipherMode::ECB) {
      if (iv.size() < static_cast<size_t>(kAesBlockSize)) RaiseCoreError(VxlErr::InternalError);
      iv_.assign(iv.begin(), iv.begin() + kAesBlockSize);
    }
    cipher_.reset(EVP_CIPHER_fetch(nullptr, AesCipherName(keyBits, mode), nullptr));
    if (!cipher_) RaiseCryptoLibraryError();
  }

  int32_t GetBlockSize() const override { return kAesBlockSize; }

  void Encrypt(uint8_t* buffer, int32_t count, int32_t& done, bool final, int32_t capacity) override {
    done = 0;
    if (count < 0 || count > capacity) throw ERangeError(u"Encrypt: count outside the buffer");
    if (final && count % kAesBlockSize != 0) {
      // A final count of 20 becomes (20 / 16 + 1) * 16 = 32, and bytes 20 to 31 are zeroed. A
      // count of 32 is left alone, so no extra block is added. CFB data is rounded up in the same
      // way.
      const int32_t rounded = (count / kAesBlockSize + 1) * kAesBlockSize;
      if (rounded > capacity) throw ERangeError(u"Encrypt: no room for the final block");
      std::fill(buffer + count, buffer + rounded, uint8_t{0});
      count = rounded;
    }
    // A partial block that is not marked final arrives here unpadded, and Run rejects it unless
    // the mode is CFB.
    Run(Context(encrypt_, 1), buffer, count, done);
  }

  void Decrypt(uint8_t* buffer, int32_t count, int32_t& done, bool final) override {
    (void)final;
    done = 0;
    if (count < 0) throw ERangeError(u"Decrypt: negative count");
    // A block cipher's data comes in whole blocks: a cut block is damaged input, and rounding it up
    // would read past the data the caller has.
    if (mode_ != TCipherMode::CFB && count % kAesBlockSize != 0)
      RaiseFileValueError(u"the encrypted data of " + Int64ToString(count) + u" bytes is cut inside a block of " +
                          Int64ToString(kAesBlockSize));
    Run(Context(decrypt_, 0), buffer, count, done);
  }

 private:
  using TContext = std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxDeleter>;

  // Each direction keeps its own chaining state from call to call.
  EVP_CIPHER_CTX* Context(TContext& slot, int encrypting) {
    // The context is built on the first call in its direction, so a transform used only for
    // decrypting never sets up an encrypting one.
    if (slot) return slot.get();
    TContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) RaiseCryptoLibraryError();
    Check(EVP_CipherInit_ex2(ctx.get(), cipher_.get(), key_.data(), iv_.empty() ? nullptr : iv_.data(), encrypting, nullptr));
    // OpenSSL's own padding has to be off: when decrypting it would hold back the last block until
    // a final call, which Run never makes, and when encrypting it would expect to add padding
    // there.
    Check(EVP_CIPHER_CTX_set_padding(ctx.get(), 0));
    // The slot is filled only after the setup has succeeded, so a failure leaves it empty and the
    // next call starts afresh.
    slot = std::move(ctx);
    return slot.get();
  }

  void Run(EVP_CIPHER_CTX* ctx, uint8_t* buffer, int32_t count, int32_t& done) {
    if (count == 0) return;
    if (mode_ != TCipherMode::CFB && count % kAesBlockSize != 0) RaiseCryptoLibraryError(0x80090005);  // bad data
    int produced = 0;
    // Input and output are the same buffer. With whole blocks or byte-wise CFB, and padding off,
    // the output is as long as the input, so done equals count.
    Check(EVP_CipherUpdate(ctx, buffer, &produced, buffer, count));
    done = produced;
  }

  TCipherMode mode_;
  std::vector<uint8_t> key_;
  std::vector<uint8_t> iv_;
  std::unique_ptr<EVP_CIPHER, TCipherDeleter> cipher_;
  TContext encrypt_;
  TContext decrypt_;
};

// The setters accept any value; a wrong key size or mode raises only when a transform is created.
// The padding is merely remembered, since the transform fills with zeros regardless. Transforms
// already created keep their settings when the engine's change.
class TOpenSslAesEngine final : public TAESEngine {
 public:
  void SetKeySize(int32_t bits) override { keyBits_ = bits; }
  void SetMode(TCipherMode mode) override { mode_ = mode; }
  void SetPadding(TPaddingMode padding) override { padding_ = padding; }
  int32_t GetKeySize() const override { return keyBits_; }
  TPaddingMode GetPadding() const override { return padding_; }
  TCipherMode GetMode() const override { return mode_; }
  std::shared_ptr<ICryptoTransform> CreateEncryptor(std::span<const uint8_t> key, std::span<const uint8_t> iv) override {
    return std::make_shared<TOpenSslAesTransform>(keyBits_, mode_, key, iv);
  }
  std::shared_ptr<ICryptoTransform> CreateDecryptor(std::span<const uint8_t> key, std::span<const uint8_t> iv) override {
    // This is the same class as for encrypting, because the direction is chosen by calling Encrypt
    // or Decrypt.
    return std::make_shared<TOpenSslAesTransform>(keyBits_, mode_, key, iv);
  }

 private:
  int32_t keyBits_ = 128;
  TCipherMode mode_ = TCipherMode::CBC;
  TPaddingMode padding_ = TPaddingMode::Zeros;
};

// The base constructor throws, so no object of this type ever exists; the bodies only satisfy the
// pure virtual methods.
class TUnimplementedCmsSigner final : public TCmsSigner {
 public:
  void Update(std::span<const uint8_t>, int32_t, int32_t) override {}
  std::vector<uint8_t> GetSignature() override { return {}; }
  int32_t GetSignatureSize() override { return 0; }
};

bool IsBase64Space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

TCmsSigner::TCmsSigner() { throw EVexiloException(u"Not implemented yet"); }

std::unique_ptr<THMAC> TOpenSslEncryptionFactory::CreateHmacSha1(std::span<const uint8_t> key) {
  return std::make_unique<TOpenSslHmac>("SHA1", key);
}

std::unique_ptr<THMAC> TOpenSslEncryptionFactory::CreateHmac(int32_t bits, std::span<const uint8_t> key) {
  return std::make_unique<TOpenSslHmac>(DigestName(bits), key);
}

std::unique_ptr<TCryptoStream> TOpenSslEncryptionFactory::CreateCryptoStream(TStream& stream,
                                                                             std::shared_ptr<ICryptoTransform> transform,
                                                                             TCryptoStreamMode mode) {
  return std::make_unique<TCryptoStream>(stream, std::move(transform), mode);
}

std::unique_ptr<TAESEngine> TOpenSslEncryptionFactory::CreateAesEngine() { return std::make_unique<TOpenSslAesEngine>(); }

std::unique_ptr<THashAlgorithm> TOpenSslEncryptionFactory::CreateHash(int32_t bits) {
  return std::make_unique<TOpenSslHash>(DigestName(bits), bits);
}

std::unique_ptr<THashAlgorithm> TOpenSslEncryptionFactory::CreateMd5() { return std::make_unique<TOpenSslHash>("MD5", 128); }

std::vector<uint8_t> TOpenSslEncryptionFactory::GetRandomBytes(int32_t count) {
  if (count < 0) throw ERangeError(u"GetRandomBytes: negative count");
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  // A count of 0 returns an empty vector without calling the library; a failing generator raises
  // instead of returning zeros.
  if (count > 0) Check(RAND_bytes(bytes.data(), count));
  return bytes;
}

std::vector<uint8_t> TOpenSslEncryptionFactory::Base64Decode(std::u16string_view text) {
  constexpr unsigned long kInvalidData = 0x0000000D;
  std::string clean;
  clean.reserve(text.size());
  for (char16_t c : text) {
    // Blanks and line breaks are dropped before the length is tested, so wrapped text decodes like
    // a single line.
    if (IsBase64Space(c)) continue;
    const bool valid = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
                       c == u'/' || c == u'=';
    if (!valid) RaiseCryptoLibraryError(kInvalidData);
    clean += static_cast<char>(c);
  }
  if (clean.empty()) return {};
  if (clean.size() % 4 != 0) RaiseCryptoLibraryError(kInvalidData);
  // At most two closing signs are counted. In "A===" the first sign then lies before the counted
  // ones, and the text is rejected.
  size_t padding = 0;
  while (padding < 2 && clean[clean.size() - 1 - padding] == '=') ++padding;
  // "=" may only close the text.
  if (clean.find('=') < clean.size() - padding) RaiseCryptoLibraryError(kInvalidData);
  // Four characters give three bytes, and EVP_DecodeBlock counts padding as zero bytes, so these
  // are cut off afterwards: "QQ==" decodes to 3 bytes, less 2 for padding, which leaves the single
  // byte 0x41.
  std::vector<uint8_t> bytes(clean.size() / 4 * 3);
  const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                      static_cast<int>(clean.size()));
  if (decoded < 0) RaiseCryptoLibraryError(kInvalidData);
  bytes.resize(static_cast<size_t>(decoded) - padding);
  return bytes;
}

std::unique_ptr<TCmsSigner> TOpenSslEncryptionFactory::CreateCmsSigner() { return std::make_unique<TUnimplementedCmsSigner>(); }

}  // namespace Vexilo
