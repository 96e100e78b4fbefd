/*
 * Runs the same record through two memory outputs, one over a caller's stream and one with a
 * stream of its own, and expects identical plain bytes from both. A second test puts an encrypting
 * stream under the output and expects the request for its bytes to fail.
 */
#include "XlsAdapter/ole2/MemOle2.h"

#include <gtest/gtest.h>

#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/crypto/CryptoStream.h"
#include "XlsAdapter/crypto/EncryptionFactory.h"
#include "XlsAdapter/crypto/XorEncryption.h"

namespace Vexilo {
namespace {

TEST(MemOle2Test, WritesInClearIntoItsOwnOrTheCallersStream) {
  TMemoryStream given(TBytes{0xEE, 0xEE});
  // Writing starts behind the two prefix bytes, so they survive. Position() is that of the
  // caller's stream, not a count of bytes written: 2 + 8 gives the 10 expected below.
  given.SetPosition(2);
  MemOle2 over(given);
  MemOle2 own;
  for (MemOle2* out : {&over, &own}) {
    // An engine attached from elsewhere never encrypts what goes through a memory output.
    out->GetEncryptionData().Engine = std::make_unique<TXorEncryption>(u"secret");
    out->WriteHeader(0x0208, 4);
    out->Write16(0x1234);
    out->WriteRow(65535);
  }
  const TBytes record = {0x08, 0x02, 0x04, 0x00, 0x34, 0x12, 0xFF, 0xFF};
  EXPECT_EQ(own.GetBytes(), record);
  EXPECT_EQ(own.Position(), 8);
  TBytes withPrefix = {0xEE, 0xEE};
  withPrefix.insert(withPrefix.end(), record.begin(), record.end());
  EXPECT_EQ(over.GetBytes(), withPrefix);
  EXPECT_EQ(over.Position(), 10);
}

TEST(MemOle2Test, BytesOnlyOfAMemoryStream) {
  auto engine = EncryptionFactory().CreateAesEngine();
  engine->SetKeySize(128);
  engine->SetMode(TCipherMode::ECB);
  TMemoryStream target;
  TCryptoStream encrypting(target, engine->CreateEncryptor(TBytes(16, 1), {}), TCryptoStreamMode::Write);
  MemOle2 out(encrypting);
  try {
    out.GetBytes();
    ADD_FAILURE();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
  }
}

}  // namespace
}  // namespace Vexilo
