#include "XlsAdapter/drawing/BlipFromImage.h"

#include <algorithm>
#include <limits>

#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/crypto/EncryptionFactory.h"
#include "XlsAdapter/drawing/Compressor.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"

namespace Vexilo {

namespace {

constexpr size_t kBseEntryFields = 36, kBseDigestAt = 2, kBseDigestSize = 16;
constexpr int32_t kBseRecordId = 0xF007;

// The blip record of each picture kind: its instance and record type.
struct TBseBlipRecordKind {
  TXlsImgType Kind;
  int32_t Instance;
  int32_t RecordType;
};
constexpr TBseBlipRecordKind kBseBlipRecordKinds[] = {
    {TXlsImgType::Emf, 0x3D4, 0xF01A}, {TXlsImgType::Wmf, 0x216, 0xF01B}, {TXlsImgType::Jpeg, 0x46A, 0xF01D},
    {TXlsImgType::Png, 0x6E0, 0xF01E}, {TXlsImgType::Bmp, 0x7A8, 0xF01F}, {TXlsImgType::Pict, 0x542, 0xF01C},
};

TBseBlipRecordKind BseBlipRecordKindOf(TXlsImgType kind) {
  for (const TBseBlipRecordKind& k : kBseBlipRecordKinds)
    if (k.Kind == kind) return k;
  return {kind, 0, 0xF019};
}

// The Windows blip type; 1 (an error blip) for a kind the store has no type for. Excel keeps a
// Macintosh picture (PICT) under the type Windows draws it as, a metafile (WMF); its blip record
// says what it is.
uint8_t BseWinBlipType(TXlsImgType kind) {
  if (kind == TXlsImgType::Pict) return uint8_t(BlipTypeOf(TXlsImgType::Wmf));
  const int32_t type = BlipTypeOf(kind);
  return type == 8 ? 1 : uint8_t(type);
}

void BsePut(TStream& stream, std::span<const uint8_t> bytes) { WriteStreamBuffer(stream, bytes.data(), int64_t(bytes.size())); }

void BsePut32(TStream& stream, uint32_t value) {
  uint8_t bytes[4];
  PutUInt32At(bytes, 0, value);
  BsePut(stream, bytes);
}

uint32_t BseGet32Or0(std::span<const uint8_t> image, size_t at) { return at + 4 <= image.size() ? GetUInt32At(image, at) : 0; }

// JPEG and PNG: the tag byte and the file as it is.
void WriteBlipRaw(std::span<const uint8_t> image, TStream& stream) {
  const uint8_t tag = 0xFF;
  BsePut(stream, {&tag, 1});
  BsePut(stream, image);
}

// A DIB: a bitmap file is stored without its file header.
void WriteBlipDib(std::span<const uint8_t> image, TStream& stream) {
  const bool file = image.size() >= 14 && image[0] == 'B' && image[1] == 'M';
  WriteBlipRaw(file ? image.subspan(14) : image, stream);
}

// A metafile: the metafile header (size as given, bounds, size in EMUs, compressed size,
// compression 0, no filter), then the deflated data.
void WriteBlipMetafile(std::span<const uint8_t> image, TXlsImgType kind, TMemoryStream& stream) {
  if (image.size() > std::numeric_limits<uint32_t>::max()) throw ERangeError(u"Image too large");
  BsePut32(stream, uint32_t(image.size()));
  if (kind == TXlsImgType::Wmf) {
    for (const size_t at : {6, 8, 10, 12})
      BsePut32(stream, at + 2 <= image.size() ? uint32_t(int32_t(int16_t(GetUInt16At(image, at)))) : 0);
    const uint8_t size[8] = {0x18, 0xF0, 0xFF, 0x00, 0x18, 0xF0, 0xFF, 0x00};
    BsePut(stream, size);
  } else if (kind == TXlsImgType::Pict) {
    // The picture's frame (top, left, bottom, right, big-endian, in points) after its size word.
    int32_t frame[4] = {};
    for (int i = 0; i < 4 && size_t(4 + 2 * i) <= image.size(); ++i)
      frame[i] = int16_t(uint16_t(image[2 + 2 * i] << 8 | image[3 + 2 * i]));
    for (const int i : {1, 0, 3, 2}) BsePut32(stream, uint32_t(frame[i]));
    constexpr int64_t kEmuPerPoint = 12700;
    BsePut32(stream, uint32_t((int64_t(frame[3]) - frame[1]) * kEmuPerPoint));
    BsePut32(stream, uint32_t((int64_t(frame[2]) - frame[0]) * kEmuPerPoint));
  } else {
    for (const size_t at : {8, 12, 16, 20}) BsePut32(stream, BseGet32Or0(image, at));
    // The frame is in hundredths of a millimetre; 360 EMUs each.
    BsePut32(stream, uint32_t((int64_t(int32_t(BseGet32Or0(image, 32))) - int32_t(BseGet32Or0(image, 24))) * 360));
    BsePut32(stream, uint32_t((int64_t(int32_t(BseGet32Or0(image, 36))) - int32_t(BseGet32Or0(image, 28))) * 360));
  }
  const int64_t sizeAt = stream.GetPosition();
  const uint8_t placeholder[6] = {0, 0, 0, 0, 0, 0xFE};
  BsePut(stream, placeholder);
  TCompressor::CompressMetafile(image, stream, kind == TXlsImgType::Emf);
  const int64_t end = stream.GetPosition();
  stream.SetPosition(sizeAt);
  BsePut32(stream, uint32_t(end - sizeAt - 6));
  stream.SetPosition(end);
}

}  // namespace

TBytes ImageMD5(std::span<const uint8_t> image, size_t length, size_t offset) {
  if (image.empty()) throw ERangeError(u"Image data is empty");
  if (offset + kBseDigestSize > length) throw ERangeError(u"Digest offset out of range");
  const std::vector<uint8_t> digest = EncryptionFactory().CreateMd5()->ComputeHash(image);
  TBytes bytes(length, 0);
  std::copy(digest.begin(), digest.begin() + kBseDigestSize, bytes.begin() + int64_t(offset));
  return bytes;
}

// The entry's data is made in one array: its fields and the blip header are filled in once the blip
// after them is written, so that a picture is copied once, into the store.
std::unique_ptr<TEscherBSERecord> CreateBSEFromImage(std::span<const uint8_t> image, TXlsImgType kind,
                                                     TEscherBStoreRecord& store, TEscherDwgCache* dwgCache) {
  const TBytes fields = ImageMD5(image, kBseEntryFields, kBseDigestAt);
  constexpr size_t kBlipStart = kBseEntryFields + 8;
  TBytes room;
  // A JPEG, PNG or bitmap is stored as it is, in room made for it at once; a metafile is deflated.
  const bool raw = kind == TXlsImgType::Jpeg || kind == TXlsImgType::Png || kind == TXlsImgType::Bmp;
  room.reserve(kBlipStart + kBseDigestSize + 1 + (raw ? image.size() : 0));
  room.resize(kBlipStart);
  TMemoryStream blip(std::move(room));
  blip.SetPosition(kBlipStart);
  BsePut(blip, std::span<const uint8_t>(fields).subspan(kBseDigestAt, kBseDigestSize));
  switch (kind) {
    case TXlsImgType::Jpeg: case TXlsImgType::Png: WriteBlipRaw(image, blip); break;
    case TXlsImgType::Bmp: WriteBlipDib(image, blip); break;
    default: WriteBlipMetafile(image, kind, blip); break;
  }
  TBytes data = blip.TakeBytes();
  const size_t bodySize = data.size() - kBlipStart;
  if (data.size() > size_t(std::numeric_limits<int32_t>::max())) throw ERangeError(u"Image too large");
  const TBseBlipRecordKind blipKind = BseBlipRecordKindOf(kind);
  std::copy(fields.begin(), fields.end(), data.begin());
  data[0] = BseWinBlipType(kind);
  data[1] = 4;  // the Macintosh type: always PICT
  PutUInt16At(data, 18, 0x00FF);
  PutUInt32At(data, 20, uint32_t(bodySize + 8));
  PutUInt16At(data, kBseEntryFields, uint16_t(blipKind.Instance << 4));
  PutUInt16At(data, kBseEntryFields + 2, uint16_t(blipKind.RecordType));
  PutUInt32At(data, kBseEntryFields + 4, uint32_t(bodySize));
  const auto header = TEscherRecordHeader::Init(data[0] << 4 | 2, kBseRecordId, int64_t(data.size()));
  auto entry = std::make_unique<TEscherBSERecord>(header, &store, dwgCache, store.DwgGroupCache);
  entry->AdoptBlipData(std::move(data));
  return entry;
}

}  // namespace Vexilo
