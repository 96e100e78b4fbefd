/*
 * Keeps one cryptography factory for the whole process behind a mutex and installs the OpenSSL one
 * on the first request, unless a factory or null was set before. Two helpers push whole byte
 * arrays through a crypto stream laid over a memory stream: decryption reads from it, encryption
 * writes to it.
 */
#include "XlsAdapter/crypto/EncryptionFactory.h"

#include <mutex>

#include "Core/streams/MemoryStream.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/crypto/CryptoStream.h"
#include "XlsAdapter/crypto/OpenSslEncryptionFactory.h"

namespace Vexilo {

namespace {

struct TInstalledFactory {
  std::mutex lock;
  bool initialised = false;
  std::unique_ptr<TEncryptionFactory> factory;
};

TInstalledFactory& Installed() {
  static TInstalledFactory installed;
  return installed;
}

}  // namespace

TEncryptionFactory& EncryptionFactory() {
  TInstalledFactory& installed = Installed();
  std::lock_guard guard(installed.lock);
  // The flag decides, not the pointer, so a null that was set on purpose is kept and reaches the
  // throw below.
  if (!installed.initialised) {
    installed.initialised = true;
    installed.factory = std::make_unique<TOpenSslEncryptionFactory>();
  }
  if (!installed.factory)
    throw EVexiloException(u"No encryption factory is assigned. Without it, Vexilo can't read encrypted files.");
  return *installed.factory;
}

// The lock covers only the exchange and the lookup. References handed out earlier point to the old
// factory, which is destroyed here, so no caller may still be using one.
void SetEncryptionFactory(std::unique_ptr<TEncryptionFactory> factory) {
  TInstalledFactory& installed = Installed();
  std::lock_guard guard(installed.lock);
  installed.initialised = true;
  installed.factory = std::move(factory);
}

std::vector<uint8_t> DecryptBytes(std::span<const uint8_t> data, std::shared_ptr<ICryptoTransform> transform, int64_t count) {
  TMemoryStream source(TBytes(data.begin(), data.end()));
  TCryptoStream decryptor(source, std::move(transform), TCryptoStreamMode::Read);
  std::vector<uint8_t> result(data.size());
  size_t have = 0;
  // A read may deliver less than asked, so it is repeated until the buffer is full or nothing more
  // comes.
  while (have < result.size()) {
    const int64_t got = decryptor.Read(result.data() + have, static_cast<int64_t>(result.size() - have));
    if (got <= 0) break;
    have += static_cast<size_t>(got);
  }
  result.resize(have);
  if (count > 0 && static_cast<uint64_t>(count) < result.size()) result.resize(static_cast<size_t>(count));
  return result;
}

std::vector<uint8_t> EncryptBytes(std::span<const uint8_t> data, std::shared_ptr<ICryptoTransform> transform) {
  TMemoryStream target;
  TCryptoStream encryptor(target, std::move(transform), TCryptoStreamMode::Write);
  encryptor.Write(data.data(), static_cast<int64_t>(data.size()));
  encryptor.Finish();
  return target.Bytes();
}

}  // namespace Vexilo
