// The stream an encrypted package is saved through: it hides its reserved size bytes from the
// package writer, and the descriptor stream keeps its fixed length while the XML fits.

#include <gtest/gtest.h>

#include <string>

#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "Core/workbook/Protection.h"
#include "XlsAdapter/biff/EncryptedPackageSupport.h"
#include "XlsAdapter/biff/XlsxCryptoStreamReader.h"
#include "XlsAdapter/biff/XlsxCryptoStreamWriter.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/ole2/Ole2File.h"

namespace Vexilo {
namespace {

TEST(EncryptedPackageWriter, TheDescriptorIsPaddedTo4106BytesOnlyWhileItsXmlFits) {
  struct TCase {
    size_t XmlSize;
    size_t StreamSize;
  };
  const TCase cases[] = {{100, 4106}, {4097, 4106}, {4098, 4106}, {4099, 4107}, {5000, 5008}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.XmlSize);
    const TBytes info = AgileEncryptionInfoStream(TBytes(c.XmlSize, 'x'));
    EXPECT_EQ(info.size(), c.StreamSize);
    EXPECT_EQ(TBytes(info.begin(), info.begin() + 8), (TBytes{4, 0, 4, 0, 0x40, 0, 0, 0}));
    EXPECT_EQ(info.back(), c.XmlSize < 4098 ? 0x20 : 'x');
  }
}

// The package writer sees only its own bytes; the output gets nothing before Finish, and then a
// package of whole segments with no padding segment, which the reader opens with the password.
TEST(EncryptedPackageWriter, ThePackageWriterSeesOnlyItsBytesAndFinishEncryptsThem) {
  TXlsFile owner;
  TProtection& protection = owner.GetProtection();
  protection.OpenPassword = u"pw";
  protection.EncryptionAlgorithm = TEncryptionAlgorithm::AES_256;
  TBytes plain(2 * 4096);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i % 251);
  TMemoryStream output;
  TXlsxCryptoStreamWriter writer(output, protection);
  EXPECT_EQ(writer.Write(plain.data(), 100), 100);
  EXPECT_EQ(writer.Seek(0, TSeekOrigin::Begin), 0);
  TBytes back(100);
  EXPECT_EQ(writer.Read(back.data(), 100), 100);
  EXPECT_EQ(back, TBytes(plain.begin(), plain.begin() + 100));
  // Never into the hidden size bytes.
  EXPECT_THROW(writer.Seek(-101, TSeekOrigin::Current), ERangeError);
  EXPECT_EQ(writer.Seek(-100, TSeekOrigin::Current), 0);
  writer.Seek(0, TSeekOrigin::End);
  writer.Write(plain.data() + 100, int64_t(plain.size()) - 100);
  EXPECT_EQ(writer.GetSize(), int64_t(plain.size()));
  EXPECT_EQ(output.GetSize(), 0);
  writer.Finish();

  output.SetPosition(0);
  TOle2File ole(output);
  ole.SelectStream(u"EncryptedPackage");
  EXPECT_EQ(ole.StreamSize(), 8 + int64_t(plain.size()));
  output.SetPosition(0);
  TEncryptionData data(u"pw");
  auto reader = OpenEncryptedOoxml(output, data);
  TBytes decrypted(plain.size());
  EXPECT_EQ(reader->Read(decrypted.data(), int64_t(decrypted.size())), int64_t(plain.size()));
  EXPECT_EQ(decrypted, plain);
}

}  // namespace
}  // namespace Vexilo
