// Fuzzes the reading of password-protected packages: the input is a descriptor ("EncryptionInfo",
// standard or agile, after a 16-bit length) followed by the "EncryptedPackage" stream; both go into
// a compound file, which is opened with the password "pw" (the default password is tried first) and
// read through the decrypting stream in pieces, forward and back. Bad descriptors, keys and packages
// must fail with the engine's or the platform's own errors, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/XlsxCryptoStreamReader.h"
#include "XlsAdapter/biff/XlsxCryptoStreamWriter.h"
#include "XlsAdapter/crypto/EncryptionData.h"

namespace {

void ReadPackage(Vexilo::TStream& reader) {
  std::vector<uint8_t> buffer(1500);
  const int64_t size = reader.GetSize();
  int64_t total = 0;
  for (int64_t got; (got = reader.Read(buffer.data(), int64_t(buffer.size()))) > 0;) total += got;
  if (total != size) std::abort();
  reader.Seek(-(size / 2), Vexilo::TSeekOrigin::End);
  if (reader.Read(buffer.data(), 100) != std::min<int64_t>(100, size / 2)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Vexilo;
  if (size < 2) return 0;
  const size_t infoSize = std::min<size_t>(size - 2, size_t(data[0] | data[1] << 8));
  TMemoryStream info(TBytes(data + 2, data + 2 + infoSize));
  TMemoryStream package(TBytes(data + 2 + infoSize, data + size));
  TMemoryStream file;
  WriteEncryptedPackageFile(file, info, package);
  file.SetPosition(0);
  RanOrRefused([&] {
    TEncryptionData encryption(u"pw");
    auto reader = OpenEncryptedOoxml(file, encryption);
    ReadPackage(*reader);
  });
  return 0;
}
