/*
 * Opens an encrypted package with a password and serves its plain bytes on demand.
 * OpenEncryptedOoxml parses the descriptor, finds the password, checks the integrity code over the
 * stored bytes and then hands the compound file, key and cipher engine to the stream class. From
 * there Read splits a request at segment borders, and LoadSegment decrypts the segment needed into
 * a one-segment cache. The checks and the reader share one TOle2File, whose selected stream and
 * position are common state, so each step selects or positions it anew before reading.
 */
#include "XlsAdapter/biff/XlsxCryptoStreamReader.h"

#include <algorithm>
#include <cstring>

#include "Core/base/Utf.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/biff/EncryptionInfo.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"

namespace Vexilo {

namespace {

constexpr int64_t kSizeBytes = 8;  // the plain package size before the encrypted segments

// The selected stream of a compound file as a forward stream from its start, for hashing.
class TOle2StreamView final : public TStream {
 public:
  explicit TOle2StreamView(TOle2File& ole) : ole_(ole) { ole_.SetPosition(0); }
  // Clamps the request to what is left of the stream, so a caller that reads until 0 stops at its
  // end.
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t take = std::min(count, ole_.StreamSize() - ole_.Position());
    if (take <= 0) return 0;
    ole_.Read(buffer, take);
    return take;
  }
  int64_t Write(const void*, int64_t) override { RaiseXlsError(XlsErr::InternalError); }
  // Only a query for the current position is answered; a real move is an internal error, since the
  // view is meant for one forward pass.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (origin != TSeekOrigin::Current || offset != 0) RaiseXlsError(XlsErr::InternalError);
    return ole_.Position();
  }
  int64_t GetSize() override { return ole_.StreamSize(); }
  void SetSize(int64_t) override { RaiseXlsError(XlsErr::InternalError); }

 private:
  TOle2File& ole_;
};

TBytes ReadEncryptionInfoStream(TOle2File& ole) {
  ole.SelectStream(u"EncryptionInfo");
  const int64_t size = ole.StreamSize();
  // The limit is tested before the buffer is allocated, so an oversized stream is refused without
  // claiming memory for it.
  if (size > kMaxEncryptionInfoSize)
    RaiseFileValueError(u"its " + Int64ToString(int64_t(size)) + u" bytes are more than a descriptor may hold (" +
                        Int64ToString(int64_t(kMaxEncryptionInfoSize)) + u")");
  TBytes info(static_cast<size_t>(size));
  ole.Read(info.data(), size);
  return info;
}

// The integrity code: an HMAC of the whole "EncryptedPackage" stream under a key that, like the
// code itself, is stored encrypted with the package key.
void VerifyIntegrity(const TEncryptionDescriptor& descriptor, TAESEngine& engine, TOle2File& ole) {
  if (descriptor.EncryptedHmacKey.empty() && descriptor.EncryptedHmacValue.empty()) return;
  TEncryptionKey& key = *descriptor.DataKey;
  const size_t hashSize = size_t(key.HashSizeBytes());
  // Both values are encrypted with the package key and differ only in the IV, which is made from
  // the block key. A 20-byte hash fills 32 bytes once padded to 16-byte blocks, so the wanted
  // length is passed along.
  const auto decrypt = [&](std::span<const uint8_t> blockKey, const TBytes& value) {
    const TBytes block(blockKey.begin(), blockKey.end());
    auto aes = engine.CreateDecryptor(key.Key, key.MakeIV(&block));
    return DecryptBytes(value, aes, int64_t(hashSize));
  };
  const TBytes hmacKey = decrypt(AgileBlockKeys::IntegrityKey, descriptor.EncryptedHmacKey);
  const TBytes expected = decrypt(AgileBlockKeys::IntegrityValue, descriptor.EncryptedHmacValue);
  if (hmacKey.size() != hashSize || expected.size() != hashSize)
    RaiseFileValueError(u"the integrity key or code of its descriptor is no hash of " +
                        Int64ToString(int64_t(hashSize)) + u" bytes");
  // Hashes the stream as stored, its 8 size bytes included, so a change to the recorded size fails
  // the comparison as well as one in the segments. The caller must have selected
  // "EncryptedPackage" before.
  TOle2StreamView package(ole);
  const TBytes actual = EncryptionFactory().CreateHmac(key.HashBits(), hmacKey)->ComputeHash(package);
  if (actual != expected) RaiseFileValueError(u"its bytes do not match the integrity code of its descriptor");
}

}  // namespace

// Takes ownership of all three objects; the body uses the members because the parameters are null
// after the moves. The size in the first 8 bytes may be smaller than the encrypted data: a
// 100-byte package can be stored in 4,096 encrypted bytes, and size_ then ends reading at 100.
TXlsxCryptoStreamReader::TXlsxCryptoStreamReader(std::unique_ptr<TOle2File> ole, std::unique_ptr<TEncryptionKey> key,
                                                 std::unique_ptr<TAESEngine> engine)
    : ole_(std::move(ole)), key_(std::move(key)), engine_(std::move(engine)) {
  ole_->SelectStream(u"EncryptedPackage");
  const int64_t streamSize = ole_->StreamSize();
  if (streamSize < kSizeBytes)
    RaiseFileValueError(u"it ends before the size of the package (" + Int64ToString(int64_t(streamSize)) + u" bytes)");
  TBytes sizeBytes(kSizeBytes);
  ole_->SetPosition(0);
  ole_->Read(sizeBytes.data(), kSizeBytes);
  size_ = GetInt64At(sizeBytes, 0);
  // A size beyond the encrypted bytes would read stale segment bytes as the package's.
  if (size_ < 0 || size_ > streamSize - kSizeBytes)
    RaiseFileValueError(u"the package size " + Int64ToString(int64_t(size_)) + u" is outside the " +
                        Int64ToString(int64_t(streamSize - kSizeBytes)) + u" bytes it holds");
  // An agile key needs a new IV for each segment, so fixedTransform_ stays null for it and
  // LoadSegment takes that as the sign to build a transform.
  if (!key_->Agile()) fixedTransform_ = engine_->CreateDecryptor(key_->Key, key_->IV);
}

// Defined here because the header only declares TOle2File, and unique_ptr needs the complete type
// to delete it.
TXlsxCryptoStreamReader::~TXlsxCryptoStreamReader() = default;

// Brings one decrypted segment into segment_. With a package of 5,000 bytes, segment 1 starts at
// 4,096 and has 904 plain bytes, so 912 are read and decrypted; the 8 bytes of padding stay out of
// reach because Read stops at size_.
void TXlsxCryptoStreamReader::LoadSegment(int64_t segment) {
  if (segment == loadedSegment_) return;
  // The cache is marked empty before its bytes are overwritten, so an exception below cannot leave
  // a half-loaded segment that a later call would take as valid.
  loadedSegment_ = -1;
  const int64_t start = segment * kSegmentSize;
  const int64_t plain = std::min(kSegmentSize, size_ - start);
  // Whole cipher blocks; the stream was checked to hold the plain bytes at least.
  const int64_t available = ole_->StreamSize() - kSizeBytes - start;
  const int64_t count = std::min(available, (plain + 15) / 16 * 16);
  ole_->SetPosition(kSizeBytes + start);
  ole_->Read(segment_.data(), count);
  std::shared_ptr<ICryptoTransform> transform = fixedTransform_;
  if (!transform) {
    // The IV depends on the segment number, so SetSegment has to run before key_->IV is used.
    key_->SetSegment(segment);
    transform = engine_->CreateDecryptor(key_->Key, key_->IV);
  }
  int32_t done = 0;
  transform->Decrypt(segment_.data(), int32_t(count), done, true);
  loadedSegment_ = segment;
}

// Returns the requested count cut to the end of the package, and 0 at the end. A read of 200 bytes
// at position 4,000 takes 96 from segment 0 and 104 from segment 1.
int64_t TXlsxCryptoStreamReader::Read(void* buffer, int64_t count) {
  if (buffer == nullptr || count <= 0) return 0;
  count = std::min(count, size_ - position_);
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t left = count;
  while (left > 0) {
    const int64_t segment = position_ / kSegmentSize;
    const int64_t offset = position_ % kSegmentSize;
    LoadSegment(segment);
    const int64_t take = std::min(left, kSegmentSize - offset);
    std::memcpy(out, segment_.data() + offset, size_t(take));
    out += take;
    position_ += take;
    left -= take;
  }
  return count;
}

// The end itself is a valid position, where Read returns 0. position_ changes only after both
// checks, so a refused seek leaves it alone.
int64_t TXlsxCryptoStreamReader::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset;
  if (origin == TSeekOrigin::Current) target += position_;
  else if (origin == TSeekOrigin::End) target += size_;
  if (target < 0) RaiseFileValueError(u"a place before the start of the package is asked for");
  if (target > size_) RaiseXlsError(XlsErr::EndOfStream, {target - size_});
  position_ = target;
  return position_;
}

int64_t TXlsxCryptoStreamReader::Write(const void*, int64_t) { RaiseXlsError(XlsErr::InternalError); }

void TXlsxCryptoStreamReader::SetSize(int64_t) { RaiseXlsError(XlsErr::InternalError); }

// A zip package fails the first test, being no compound file. The two stream names show an
// encrypted package, not that a workbook is inside it.
bool IsEncryptedOoxml(TStream& stream) {
  TOle2File ole(stream, true);
  if (ole.IsNotCompoundFile()) return false;
  return ole.SelectStreamEx(u"EncryptionInfo", true) && ole.SelectStreamEx(u"EncryptedPackage", true);
}

std::unique_ptr<TXlsxCryptoStreamReader> OpenEncryptedOoxml(TStream& stream, TEncryptionData& data) {
  auto ole = std::make_unique<TOle2File>(stream);
  // A refusal names the stream it reads; a password that does not open the package is told alone.
  TEncryptionDescriptor descriptor =
      ReadingPart(u"EncryptionInfo", [&] { return ReadEncryptionInfo(ReadEncryptionInfoStream(*ole)); });
  FindEncryptionPassword(descriptor, data);
  return ReadingPart(u"EncryptedPackage", [&] {
    auto engine = CreateAesEngine(descriptor.DataParameters);
    // "EncryptionInfo" is still selected from the descriptor, and VerifyIntegrity hashes whichever
    // stream is selected.
    ole->SelectStream(u"EncryptedPackage");
    VerifyIntegrity(descriptor, *engine, *ole);
    return std::make_unique<TXlsxCryptoStreamReader>(std::move(ole), std::move(descriptor.DataKey), std::move(engine));
  });
}

}  // namespace Vexilo
