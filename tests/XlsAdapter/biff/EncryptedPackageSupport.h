#pragma once
// Encrypted packages of every form, built for tests with the engine's own primitives and compound
// file writer, and msoffcrypto-tool as the independent decrypter that proves each form right.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/XlsxCryptoStreamWriter.h"
#include "XlsAdapter/crypto/EncryptionKey.h"
#include "support/PeerProgram.h"
#include "support/FileBytes.h"

namespace Vexilo::testing {

inline std::string RealFixturePath(const std::string& name) { return std::string(VEXILO_FIXTURES_DIR) + "/real/" + name; }

inline void AppendLE(TBytes& out, uint32_t value, int size = 4) {
  for (int i = 0; i < size; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

inline TBytes CompoundFile(const TBytes& info, const TBytes& package) {
  TMemoryStream infoStream(info), packageStream(package), out;
  WriteEncryptedPackageFile(out, infoStream, packageStream);
  return out.Bytes();
}

// The "EncryptedPackage" stream of a standard package and its "EncryptionInfo" (version major.2).
struct TStandardForm {
  TBytes Info;
  TBytes Package;
};

inline TStandardForm EncryptStandard(const TBytes& plain, uint16_t major, int32_t keySizeCode, std::u16string_view password) {
  TEncryptionFactory& factory = EncryptionFactory();
  TStandardEncryptionKey key(factory.GetRandomBytes(16), 16 + 8 * keySizeCode);
  key.Password = PasswordBytes(password);
  key.DerivePasswordHash();
  const uint8_t blockZero[4] = {0, 0, 0, 0};
  key.DeriveKey(blockZero, nullptr);
  const auto engine = CreateAesEngine(StandardEncryptionParameters(keySizeCode));
  const TBytes verifier = factory.GetRandomBytes(16);

  TBytes header;
  AppendLE(header, 0x24);  // CryptoAPI and AES
  AppendLE(header, 0);
  AppendLE(header, 0x660E + uint32_t(keySizeCode));
  AppendLE(header, 0x8004);  // SHA-1
  AppendLE(header, uint32_t(128 + 64 * keySizeCode));
  AppendLE(header, 0x18);  // the AES provider type
  AppendLE(header, 0);
  AppendLE(header, 0);
  for (char c : std::string("Microsoft Enhanced RSA and AES Cryptographic Provider")) AppendLE(header, uint8_t(c), 2);
  AppendLE(header, 0, 2);

  TStandardForm form;
  AppendLE(form.Info, major, 2);
  AppendLE(form.Info, 2, 2);
  AppendLE(form.Info, 0x24);
  AppendLE(form.Info, uint32_t(header.size()));
  form.Info.insert(form.Info.end(), header.begin(), header.end());
  AppendLE(form.Info, 16);
  form.Info.insert(form.Info.end(), key.Salt.begin(), key.Salt.end());
  const TBytes encryptedVerifier = EncryptBytes(verifier, engine->CreateEncryptor(key.Key, key.IV));
  form.Info.insert(form.Info.end(), encryptedVerifier.begin(), encryptedVerifier.end());
  AppendLE(form.Info, 20);
  const TBytes encryptedHash = EncryptBytes(FixSize(key.Hash(verifier), 32, 0), engine->CreateEncryptor(key.Key, key.IV));
  form.Info.insert(form.Info.end(), encryptedHash.begin(), encryptedHash.end());

  form.Package = Int64ToBytes(int64_t(plain.size()));
  const TBytes encrypted = EncryptBytes(plain, engine->CreateEncryptor(key.Key, key.IV));
  form.Package.insert(form.Package.end(), encrypted.begin(), encrypted.end());
  return form;
}

// An agile package: "EncryptionInfo" and "EncryptedPackage" as the engine's writer makes them, with
// the hash and chaining asked for; the password key has the package key's size unless another
// size code is given.
inline TStandardForm EncryptAgile(const TBytes& plain, int32_t keySizeCode, std::u16string_view hash,
                                  TCipherMode chaining, std::u16string_view password,
                                  int32_t passwordKeySizeCode = -1) {
  if (passwordKeySizeCode < 0) passwordKeySizeCode = keySizeCode;
  const TEncryptionParameters parameters{keySizeCode, TPaddingMode::Zeros, chaining};
  const TEncryptionParameters passwordParameters{passwordKeySizeCode, TPaddingMode::Zeros, chaining};
  const auto engine = CreateAesEngine(parameters);
  const int32_t keySize = 16 + 8 * keySizeCode;
  auto dataKey = NewAgileKey(keySize, {}, hash);
  dataKey->Key = EncryptionFactory().GetRandomBytes(keySize);
  auto passwordKey = NewAgileKey(16 + 8 * passwordKeySizeCode, password, hash);
  TMemoryStream package(Int64ToBytes(0));
  package.SetPosition(8);
  WriteStreamBuffer(package, plain.data(), int64_t(plain.size()));
  TStandardForm form;
  form.Info = EncryptAgilePackage(package, *engine, parameters, *dataKey, *passwordKey, passwordParameters);
  form.Package = package.Bytes();
  return form;
}

// msoffcrypto-tool's decryption of a package. Debian's version 5.0.0 keeps the zero padding of the
// values it decrypts (an agile AES-192 package key comes out 32 bytes long, a SHA-1 integrity code 32
// bytes long) and does not extend a SHA-1 hash with 0x36 bytes to an AES-192 or AES-256 key, so it
// opens none of those packages nor checks a SHA-1 integrity code. The script therefore unlocks agile
// keys and checks the integrity code with the tool's own primitives (iterated password hash, AES),
// each value fitted to its declared size; `native` uses the tool's own steps (verify_integrity too).
inline const char* kPeerDecryption = R"(import sys, io, re, hmac, msoffcrypto
from msoffcrypto.method.ecma376_agile import ECMA376Agile, _decrypt_aes_cbc, _get_hash_func
def peer_decrypt(path, password, native):
    f = msoffcrypto.OfficeFile(open(path, 'rb'))
    out = io.BytesIO()
    if f.type != 'agile' or native:
        f.load_key(password=password)
        if f.type == 'agile': f.decrypt(out, verify_integrity=True)
        else: f.decrypt(out)
        print(f.type)
        return out.getvalue()
    i = f.info
    size = i['passwordKeyBits'] // 8
    ph = _get_hash_func(i['passwordHashAlgorithm'])
    h = ECMA376Agile._derive_iterated_hash_from_password(password, i['passwordSalt'], i['passwordHashAlgorithm'], i['spinValue'])
    unlock = ph(h.digest() + bytes([0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6])).digest()[:size].ljust(size, b'\x36')
    # The package key has the size keyData declares, which may differ from the password key's.
    data_bits = re.search(rb'<keyData [^>]*keyBits=.([0-9]+)', f.file.openstream('EncryptionInfo').read())
    key = _decrypt_aes_cbc(i['encryptedKeyValue'], unlock, i['passwordSalt'])[:int(data_bits.group(1)) // 8]
    h = _get_hash_func(i['keyDataHashAlgorithm'])
    n = h().digest_size
    iv = lambda block: h(i['keyDataSalt'] + bytes(block)).digest()[:i['keyDataBlockSize']]
    hkey = _decrypt_aes_cbc(i['encryptedHmacKey'], key, iv([0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6]))[:n]
    hvalue = _decrypt_aes_cbc(i['encryptedHmacValue'], key, iv([0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33]))[:n]
    data = f.file.openstream('EncryptedPackage').read()
    print('agile integrity', hmac.new(hkey, data, h).digest() == hvalue)
    f.load_key(secret_key=key)
    f.decrypt(out)
    return out.getvalue()
)";

// The peer's decryption of the file into `plain` and what it printed ("ERROR ..." when it refused).
inline std::string DecryptWithMsoffcrypto(const TBytes& file, const std::string& password, bool native, TBytes& plain) {
  const std::string path = ProcessTempName("vexilo_package_");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  std::ofstream(path + ".py") << kPeerDecryption
                              << "open(sys.argv[1] + '.out', 'wb').write(peer_decrypt(sys.argv[1], sys.argv[2], "
                              << (native ? "True" : "False") << "))\n";
  const std::string output = RunCommand("/usr/bin/python3 " + path + ".py " + path + " '" + password + "' 2>&1");
  plain = ReadFileBytes(path + ".out");
  for (const std::string& name : {path, path + ".py", path + ".out"}) std::remove(name.c_str());
  return output;
}

}  // namespace Vexilo::testing
