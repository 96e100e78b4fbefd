/*
 * Works out which encryption a FILEPASS body describes and builds the matching engine.
 * EncryptionKind reads the type and version words, and CreateEngine compares the body with the
 * size that form needs before it takes any field, so the fixed offsets used afterwards stay inside
 * the body.
 */
#include "XlsAdapter/biff/FilePassRecord.h"

#include <algorithm>

#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/biff/StandardEncryption.h"
#include "XlsAdapter/crypto/XorEncryption.h"

namespace Vexilo {

namespace {

constexpr size_t kXorBodySize = 6;    // type, key, verifier
constexpr size_t kRc4BodySize = 54;   // type, major, minor and three 16-byte blocks
constexpr size_t kBiff5BodySize = 4;  // key, verifier

TStandardEncryption::TBlock16 Block(const TBytes& data, size_t offset) {
  // The caller must have checked that offset + 16 fits, since copy_n does not look at the end of
  // data. With the 54 bytes of the RC4 form, the last block covers bytes 38 to 53.
  TStandardEncryption::TBlock16 block{};
  std::copy_n(data.begin() + ptrdiff_t(offset), 16, block.begin());
  return block;
}

}  // namespace

TFilePassRecord::TFilePassRecord(int32_t id, TBytes data, bool biff5Form)
    : TxBaseRecord(id, std::move(data)), biff5Form_(biff5Form) {}

TFilePassRecord::TKind TFilePassRecord::EncryptionKind() const {
  // This test has to come first: a BIFF5 body starts with the key, which would otherwise be read
  // as the type word.
  if (biff5Form_) return Xor;
  if (Data.size() < 2) RaiseShortBody(u"FILEPASS", Data.size(), 2);
  if (GetUInt16At(Data, 0) == 0) return Xor;
  if (Data.size() < 6) RaiseShortBody(u"FILEPASS", Data.size(), 6);
  return GetUInt16At(Data, 4) == 2 ? Rc4CryptoApi : Rc4;
}

std::unique_ptr<TEncryptionEngine> TFilePassRecord::CreateEngine(std::u16string_view password) const {
  // A FILEPASS that claims a form whose fields it does not hold is a damaged file.
  const auto need = [&](size_t size) {
    if (Data.size() < size) RaiseShortBody(u"FILEPASS", Data.size(), size);
  };
  if (biff5Form_) {
    need(kBiff5BodySize);
    return TXorEncryption::CreateFromData(GetUInt16At(Data, 0), password, GetUInt16At(Data, 2));
  }
  switch (EncryptionKind()) {
    case Xor:
      need(kXorBodySize);
      return TXorEncryption::CreateFromData(GetUInt16At(Data, 2), password, GetUInt16At(Data, 4));
    case Rc4:
      need(kRc4BodySize);
      return TStandardEncryption::CreateFromFilePass(Block(Data, 6), Block(Data, 22), Block(Data, 38));
    case Rc4CryptoApi: break;
  }
  // Only the CryptoAPI form leaves the switch and gets here.
  RaiseXlsError(XlsErr::EncryptionNotSupported);
}

}  // namespace Vexilo
