/*
 * Recognises the kind of a picture from its leading bytes or from its package content type and
 * part name, and re-encodes kinds that are not to be stored as they are. Signature tests all go
 * through one bounds-checked comparison. The package lookups share one table, read by kind, by
 * content type or by extension. Preparing a picture decodes and encodes it through the image
 * codecs and updates bytes and kind together.
 */
#include "Core/graphics/PictureData.h"

#include <algorithm>
#include <string>

#include "Core/graphics/ImageCodecs.h"

namespace Vexilo {

bool BytesMatchAt(std::span<const uint8_t> bytes, std::span<const uint8_t> signature, size_t offset) {
  // The offset is tested first because the unsigned subtraction would otherwise wrap round. A
  // 3-byte signature at offset 0 fails on 3 bytes of data and can match from 4 bytes on.
  if (offset > bytes.size() || bytes.size() - offset <= signature.size()) return false;
  return std::equal(signature.begin(), signature.end(), bytes.begin() + std::ptrdiff_t(offset));
}

TXlsImgType GetImageType(std::span<const uint8_t> bytes, size_t offset) {
  static constexpr uint8_t kEmf[] = {0x20, 0x45, 0x4D, 0x46};
  static constexpr uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  static constexpr uint8_t kJfif[] = {0x4A, 0x46, 0x49, 0x46, 0x00};
  static constexpr uint8_t kExif[] = {0x45, 0x78, 0x69, 0x66, 0x00};
  static constexpr uint8_t kSpiff[] = {0x53, 0x50, 0x49, 0x46, 0x46, 0x00};
  static constexpr uint8_t kWmf[] = {0xD7, 0xCD, 0xC6, 0x9A};
  static constexpr uint8_t kBmp[] = {'B', 'M'};
  static constexpr uint8_t kTiffMotorola[] = {'M', 'M', 0x00, 0x2A};
  static constexpr uint8_t kTiffIntel[] = {'I', 'I', 0x2A, 0x00};
  static constexpr uint8_t kGif[] = {'G', 'I', 'F'};
  // This signature lies 40 bytes into the data, not at its start. Data too short to reach it
  // simply fails the test and goes on to the next kinds.
  if (BytesMatchAt(bytes, kEmf, offset + 40)) return TXlsImgType::Emf;
  if (BytesMatchAt(bytes, kPng, offset)) return TXlsImgType::Png;
  // A JPEG start without one of the application markers goes on to the other kinds.
  if (BytesMatchAt(bytes, kJpeg, offset) &&
      (BytesMatchAt(bytes, kJfif, offset + 6) || BytesMatchAt(bytes, kExif, offset + 6) ||
       BytesMatchAt(bytes, kSpiff, offset + 6)))
    return TXlsImgType::Jpeg;
  if (BytesMatchAt(bytes, kWmf, offset)) return TXlsImgType::Wmf;
  if (BytesMatchAt(bytes, kBmp, offset)) return TXlsImgType::Bmp;
  if (BytesMatchAt(bytes, kTiffMotorola, offset) || BytesMatchAt(bytes, kTiffIntel, offset)) return TXlsImgType::Tiff;
  if (BytesMatchAt(bytes, kGif, offset)) return TXlsImgType::Gif;
  return TXlsImgType::Unknown;
}

bool IsDeepBitmap(std::span<const uint8_t> bytes) {
  // With the "BM" file header the bitmap header starts at byte 14; without it the bytes are taken
  // to begin with the bitmap header itself.
  const size_t header = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M' ? 14 : 0;
  // Reads 16 bits, low byte first. A position past the end reads as 0, so truncated data counts as
  // not deep.
  const auto word = [&](size_t at) -> int32_t {
    return at + 2 <= bytes.size() ? bytes[at] | (bytes[at + 1] << 8) : 0;
  };
  // An information header is longer than the 12 bytes of a core header.
  const size_t bitCount = word(header) > 12 ? header + 14 : header + 10;
  // With a file header and a 40-byte information header the bit count is read at 14 + 14 = 28;
  // with a 12-byte core header at 14 + 10 = 24. A count of 24 gives false, 32 gives true.
  return word(bitCount) > 24;
}

bool ImageNeedsPreparing(std::span<const uint8_t> bytes, TXlsImgType type, bool convertDeepBitmaps) {
  // The bytes are looked at only for a BMP with the flag set; in other cases the kind alone
  // decides.
  const bool convertBitmap = type == TXlsImgType::Bmp && (!convertDeepBitmaps || IsDeepBitmap(bytes));
  return type == TXlsImgType::Unknown || type == TXlsImgType::Gif || type == TXlsImgType::Tiff || convertBitmap;
}

void PrepareImageData(std::vector<uint8_t>& bytes, TXlsImgType& type, bool convertDeepBitmaps) {
  if (!ImageNeedsPreparing(bytes, type, convertDeepBitmaps)) return;
  // Both arguments are assigned only after decoding and encoding have succeeded, so an exception
  // from either leaves them as they were. Afterwards the kind is PNG, and a second call changes
  // nothing.
  bytes = EncodeImage(DecodeImage(bytes), TXlsImgType::Png);
  type = TXlsImgType::Png;
}

namespace {
struct TPackagePictureKind {
  TXlsImgType Type;
  std::u16string_view ContentType, Extension;
};
// Extensions must be lower case with their dot, because part names are lowered before they are
// compared. Unknown has no row, which is what makes its lookups come back empty.
constexpr TPackagePictureKind kPackagePictureKinds[] = {
    {TXlsImgType::Emf, u"image/x-emf", u".emf"}, {TXlsImgType::Wmf, u"image/x-wmf", u".wmf"},
    {TXlsImgType::Jpeg, u"image/jpeg", u".jpeg"}, {TXlsImgType::Png, u"image/png", u".png"},
    {TXlsImgType::Bmp, u"image/bmp", u".bmp"},   {TXlsImgType::Pict, u"image/pict", u".pic"},
    {TXlsImgType::Tiff, u"image/tiff", u".tiff"}, {TXlsImgType::Gif, u"image/gif", u".gif"}};

const TPackagePictureKind* FindPictureKind(TXlsImgType type) {
  for (const TPackagePictureKind& kind : kPackagePictureKinds)
    if (kind.Type == type) return &kind;
  return nullptr;
}
}  // namespace

// The comparison is exact, including case; a differently written content type gives Unknown, and
// ImageTypeOfPart then tries the extension.
TXlsImgType ImageTypeFromContentType(std::u16string_view contentType) {
  for (const TPackagePictureKind& kind : kPackagePictureKinds)
    if (kind.ContentType == contentType) return kind.Type;
  return TXlsImgType::Unknown;
}

TXlsImgType ImageTypeOfPart(std::u16string_view contentType, std::u16string_view partName) {
  if (const TXlsImgType type = ImageTypeFromContentType(contentType); type != TXlsImgType::Unknown) return type;
  const size_t dot = partName.rfind(u'.');
  // A slash after the last dot means that the dot belongs to a folder: "a.b/image" has no
  // extension, while "media/image1.PNG" yields ".PNG".
  if (dot == std::u16string_view::npos || partName.find(u'/', dot) != std::u16string_view::npos) return TXlsImgType::Unknown;
  std::u16string extension(partName.substr(dot));
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  // The table holds only ".pic" for this kind, so the second spelling is matched here.
  if (extension == u".pict") return TXlsImgType::Pict;
  for (const TPackagePictureKind& kind : kPackagePictureKinds)
    if (kind.Extension == extension) return kind.Type;
  return TXlsImgType::Unknown;
}

// The view refers to a string literal in the table, so callers may keep it.
std::u16string_view ImageContentType(TXlsImgType type) {
  const TPackagePictureKind* kind = FindPictureKind(type);
  return kind ? kind->ContentType : std::u16string_view();
}

std::u16string_view ImageFileExtension(TXlsImgType type) {
  const TPackagePictureKind* kind = FindPictureKind(type);
  return kind ? kind->Extension : std::u16string_view();
}

}  // namespace Vexilo
