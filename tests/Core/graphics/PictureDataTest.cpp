/*
 * Checks how picture bytes are recognised and prepared for a workbook, and how paper codes map to
 * names and sizes. The recognition tests use hand-built headers, while the conversion test encodes
 * real pixels, prepares them and decodes the result to compare. Paper sizes are in 1/100 inch. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Core/graphics/ImageCodecs.h"
#include "Core/graphics/PaperSizes.h"
#include "Core/graphics/PictureData.h"

namespace Vexilo {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(PictureData, TheKindOfPictureComesFromItsFirstBytes) {
  Bytes emf(48, 0);
  emf[40] = 0x20, emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
  // A PNG needs at least one byte after its 8-byte signature, and a JPEG needs its JFIF or Exif
  // marker; otherwise the kind is Unknown.
  struct TCase {
    const char* what;
    Bytes bytes;
    TXlsImgType type;
  } cases[] = {
      {"EMF at 40", emf, TXlsImgType::Emf},
      {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, TXlsImgType::Png},
      {"PNG signature and nothing after", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, TXlsImgType::Unknown},
      {"JPEG with JFIF", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 1}, TXlsImgType::Jpeg},
      {"JPEG with Exif", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 'E', 'x', 'i', 'f', 0x00, 1}, TXlsImgType::Jpeg},
      {"JPEG start without a marker", {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0, 0, 0, 0, 0, 0}, TXlsImgType::Unknown},
      {"placeable WMF", {0xD7, 0xCD, 0xC6, 0x9A, 0}, TXlsImgType::Wmf},
      {"BMP", {'B', 'M', 0}, TXlsImgType::Bmp},
      {"TIFF Motorola", {'M', 'M', 0x00, 0x2A, 0}, TXlsImgType::Tiff},
      {"TIFF Intel", {'I', 'I', 0x2A, 0x00, 0}, TXlsImgType::Tiff},
      {"GIF", {'G', 'I', 'F', '8'}, TXlsImgType::Gif},
      {"text", {'h', 'e', 'l', 'l', 'o'}, TXlsImgType::Unknown},
      {"nothing", {}, TXlsImgType::Unknown},
  };
  for (const TCase& c : cases) EXPECT_EQ(GetImageType(c.bytes), c.type) << c.what;
  // At an offset.
  Bytes shifted = {0, 0, 'G', 'I', 'F', '8'};
  EXPECT_EQ(GetImageType(shifted, 2), TXlsImgType::Gif);
}

// A bitmap header with the given bit count: a file header of 14 bytes, then an information header.
Bytes BitmapHeader(uint16_t bits) {
  Bytes bytes(14 + 40, 0);
  bytes[0] = 'B', bytes[1] = 'M';
  bytes[14] = 40;
  // Only the low byte of the bit count is written, so this helper suits counts up to 255.
  bytes[14 + 14] = uint8_t(bits);
  return bytes;
}

TEST(PictureData, PicturesAWorkbookCannotHoldBecomePng) {
  EXPECT_TRUE(IsDeepBitmap(BitmapHeader(32)));
  EXPECT_FALSE(IsDeepBitmap(BitmapHeader(24)));
  // A core header keeps its bit count at offset 10 of the header.
  Bytes core(14 + 12, 0);
  core[0] = 'B', core[1] = 'M', core[14] = 12, core[14 + 10] = 32;
  EXPECT_TRUE(IsDeepBitmap(core));

  TDecodedImage pixels;
  pixels.Width = 2;
  pixels.Height = 2;
  pixels.Pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  Bytes gif = EncodeImage(pixels, TXlsImgType::Gif);
  TXlsImgType type = TXlsImgType::Gif;
  // Both the bytes and the type are changed in place, so they still agree afterwards.
  PrepareImageData(gif, type, true);
  EXPECT_EQ(type, TXlsImgType::Png);
  EXPECT_EQ(GetImageType(gif), TXlsImgType::Png);
  // Four colours fit a GIF palette, so the round trip loses nothing and exact equality can be
  // asked.
  EXPECT_EQ(DecodeImage(gif).Pixels, pixels.Pixels);

  const Bytes png = EncodeImage(pixels, TXlsImgType::Png);
  Bytes kept = png;
  type = TXlsImgType::Png;
  PrepareImageData(kept, type, true);
  // A PNG is passed through byte for byte, not encoded again.
  EXPECT_EQ(kept, png);
}

TEST(PaperSizes, NamesAndSizesByCode) {
  struct TCase {
    int32_t code;
    const char16_t* name;
    double width, height;
  } cases[] = {
      {9, u"A4", 210 * 100 / 25.4, 297 * 100 / 25.4},
      {1, u"Letter", 850, 1100},
      {17, u"s11x17", 1000, 1700},
      {19, u"Envelope9", 387.5, 887.5},
      {90, u"s12x11", 1200, 1100},
      {48, u"Undefined", 0, 0},
      {0, u"Undefined", 0, 0},
      {91, u"Undefined", 0, 0},
  };
  for (const TCase& c : cases) {
    const TPaperDimensions paper = GetPaperDimensions(c.code);
    EXPECT_EQ(paper.PaperName, c.name) << c.code;
    EXPECT_DOUBLE_EQ(paper.Width, c.width) << c.code;
    EXPECT_DOUBLE_EQ(paper.Height, c.height) << c.code;
  }
  // The name alone is empty for an undefined code, whereas the dimensions above carry "Undefined".
  EXPECT_EQ(GetPaperName(48), u"");
  // 210 mm x 100 / 25.4 = 826.7716, checked against a written-out number as well as the formula
  // above.
  EXPECT_NEAR(GetPaperDimensions(9).Width, 826.7716, 1e-4);
}

}  // namespace
}  // namespace Vexilo
