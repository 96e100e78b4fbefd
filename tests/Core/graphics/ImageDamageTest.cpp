// Damaged and hostile pictures: sizes in headers are checked against a cap and against the data
// before pixels are allocated, and cut files fail with the engine's error, never a crash.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "Core/base/VexiloException.h"
#include "Core/graphics/ImageCodecs.h"

namespace Vexilo {
namespace {

// Small picture files are assembled byte by byte, with headers that can promise more than the data
// holds, and are fed to the decoder. The byte writers append to a growing buffer: high byte first
// for PNG, low byte first for BMP, GIF and TIFF. ErrorOf turns each decode into a number, so the
// tests compare plain error codes, with -1 for success. The later tests decode encoder output cut
// at each length and a run-length bitmap whose runs overshoot.
void Put32BE(TBytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }
void Put32LE(TBytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
void Put16LE(TBytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }

// The length field counts the body alone, not the type or the checksum. Exactly four characters of
// the type are copied, so it must have at least that many.
void PngChunk(TBytes& b, const char* type, const TBytes& body) {
  Put32BE(b, uint32_t(body.size()));
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), body.begin(), body.end());
  Put32BE(b, 0);  // the size check comes before any checksum is read
}

// The zero bytes in IDAT are not a valid zlib stream, and the checksums are zero too, so these
// files suit only cases that must be refused.
TBytes Png(uint32_t width, uint32_t height, size_t dataBytes) {
  TBytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  TBytes header;
  Put32BE(header, width);
  Put32BE(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  PngChunk(b, "IHDR", header);
  PngChunk(b, "IDAT", TBytes(dataBytes, 0));
  PngChunk(b, "IEND", {});
  return b;
}

TBytes Bmp(int32_t width, int32_t height, uint16_t bits, size_t dataBytes) {
  TBytes b = {'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header. The same number is written below
  // as the offset of the pixels.
  Put32LE(b, uint32_t(54 + dataBytes));
  Put32LE(b, 0);
  Put32LE(b, 54);
  Put32LE(b, 40);
  // A negative size is stored as its two's complement bits, which the decoder must read back as
  // signed.
  Put32LE(b, uint32_t(width));
  Put32LE(b, uint32_t(height));
  Put16LE(b, 1);
  Put16LE(b, bits);
  // Six info header fields stay zero, among them the compression at offset 30 and the palette size
  // at offset 46, which some tests patch afterwards.
  for (int i = 0; i < 6; ++i) Put32LE(b, 0);
  b.resize(b.size() + dataBytes, 0x55);
  return b;
}

TBytes Gif(uint16_t screenWidth, uint16_t screenHeight, uint16_t frameWidth, uint16_t frameHeight) {
  TBytes b = {'G', 'I', 'F', '8', '9', 'a'};
  Put16LE(b, screenWidth);
  Put16LE(b, screenHeight);
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});  // a global table of two colours
  b.push_back(0x2C);
  Put16LE(b, 0);
  Put16LE(b, 0);
  Put16LE(b, frameWidth);
  Put16LE(b, frameHeight);
  // The compressed data is two bytes whatever the frame size, so a 4000 x 4000 frame asks for
  // 16,000,000 pixels that cannot be there.
  b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B});
  return b;
}

// A start of frame and a start of scan: enough for the header to be read.
TBytes Jpeg(uint16_t width, uint16_t height) {
  // A JPEG frame header gives the height before the width, each with its high byte first.
  return {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width),
          1, 1, 0x11, 0, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0, 0, 0xFF, 0xD9};
}

TBytes Tiff(uint32_t width, uint32_t height) {
  TBytes b = {'I', 'I', 42, 0};
  // The directory starts at offset 8, directly after this header.
  Put32LE(b, 8);
  // Each entry is tag, type and value, in ascending tag order as TIFF requires. Type 3 is a 16-bit
  // and type 4 a 32-bit number.
  const std::initializer_list<std::array<uint32_t, 3>> entries = {
      {256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, 8}, {277, 3, 1}, {278, 4, height}, {279, 4, 1}};
  Put16LE(b, uint16_t(entries.size()));
  for (const auto& e : entries) {
    Put16LE(b, uint16_t(e[0]));
    Put16LE(b, uint16_t(e[1]));
    Put32LE(b, 1);
    // In little-endian order a 16-bit value sits in the first two bytes of this field, so one
    // 32-bit write serves both types.
    Put32LE(b, e[2]);
  }
  Put32LE(b, 0);
  return b;
}

// Only the engine's own exception is turned into a code. An exception of an unrelated type passes
// through and fails the calling test.
int32_t ErrorOf(const TBytes& bytes) {
  try {
    DecodeImage(bytes);
  } catch (const EVexiloCoreException& e) {
    return e.ErrorCode();
  }
  return -1;
}

TEST(ImageDamageTest, SignaturesNameTheFormat) {
  struct Case {
    std::string_view Bytes;
    TXlsImgType Format;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps zero bytes inside the text: "II*\0" counts four bytes, where a plain C
  // string would end after three. Signatures that are one byte short or wrong must give Unknown.
  const Case cases[] = {
      {"\x89PNG\r\n\x1A\n"sv, TXlsImgType::Png}, {"\x89PNG\r\n\x1A"sv, TXlsImgType::Unknown},
      {"\xFF\xD8\xFF\xE0"sv, TXlsImgType::Jpeg},  {"\xFF\xD8"sv, TXlsImgType::Unknown},
      {"GIF87a"sv, TXlsImgType::Gif},              {"GIF89a"sv, TXlsImgType::Gif},
      {"GIF88a"sv, TXlsImgType::Unknown},          {"II*\0"sv, TXlsImgType::Tiff},
      {"MM\0*"sv, TXlsImgType::Tiff},              {"MM*\0"sv, TXlsImgType::Unknown},
      {"BM"sv, TXlsImgType::Bmp},                  {"\xD7\xCD\xC6\x9A"sv, TXlsImgType::Wmf},
      {"\x01\0\0\0____________________________________ EMF"sv, TXlsImgType::Emf},
      {"\x01\0\0\0____________________________________ EMX"sv, TXlsImgType::Unknown},
      {""sv, TXlsImgType::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImageTypeFromSignature({reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size()}), c.Format)
        << c.Bytes.size();
  }
}

TEST(ImageDamageTest, SizesBeyondTheCapOrTheDataAreRefusedFirst) {
  struct Case {
    const char* What;
    TBytes Bytes;
    int32_t Error;
  };
  // 42 reports a size refused for itself, and 41 data that is missing, damaged or unsupported. A
  // 4000 x 4000 PNG passes the cap, but needs 64,000,000 bytes of RGBA from 100 compressed ones.
  // In the mask case, compression 3 calls for colour masks after the headers, at offset 54,
  // exactly where the file ends.
  const Case cases[] = {
      {"PNG beyond the cap", Png(100000, 100000, 100), 42},
      {"PNG without the data for its size", Png(4000, 4000, 100), 41},
      {"PNG of zero width", Png(0, 10, 100), 42},
      {"BMP beyond the cap", Bmp(1000000, 1000000, 24, 100), 42},
      {"BMP without the data for its size", Bmp(5000, 5000, 24, 100), 41},
      {"BMP of zero height", Bmp(10, 0, 24, 100), 41},
      {"BMP with a negative width", Bmp(-10, 10, 24, 1000), 41},
      {"BMP of an unknown bit count", Bmp(2, 2, 7, 100), 41},
      {"BMP whose masks lie beyond the file", [] { TBytes b = Bmp(2, 2, 16, 0); b[30] = 3; return b; }(), 41},
      {"GIF screen beyond the cap", Gif(65535, 65535, 1, 1), 42},
      {"GIF frame without the data for its size", Gif(10, 10, 4000, 4000), 41},
      {"JPEG beyond the cap", Jpeg(65000, 65000), 42},
      {"TIFF beyond the cap", Tiff(100000, 100000), 42},
      {"EMF", [] { TBytes b(48, 0); b[0] = 1; b[40] = ' ', b[41] = 'E', b[42] = 'M', b[43] = 'F'; return b; }(), 41},
      {"WMF", TBytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0}, 41},
      {"no picture", TBytes{'h', 'e', 'l', 'l', 'o'}, 41},
      {"nothing", TBytes{}, 41},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.Bytes), c.Error) << c.What;
}

TEST(ImageDamageTest, CutAndFlippedFilesFailCleanly) {
  TDecodedImage small;
  small.Width = 3;
  small.Height = 2;
  small.Pixels = {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0, 0xFF123456, 0xFFFFFFFF};
  // 24 data bytes fill the 3 x 2 bitmap exactly: a row of three 3-byte pixels takes 9 bytes,
  // padded to 12, times two rows.
  const TBytes valid[] = {Bmp(3, 2, 24, 24), EncodeBmp(small), EncodeGif(small), EncodePng(small), EncodeTiff(small),
                          EncodeJpeg(small)};
  for (const TBytes& file : valid) {
    // The whole file must decode first, or failures of its cut copies would prove nothing.
    ASSERT_EQ(ErrorOf(file), -1);
    for (size_t length = 0; length < file.size(); ++length) {
      const TBytes cut(file.begin(), file.begin() + std::ptrdiff_t(length));
      const int32_t error = ErrorOf(cut);
      // A cut may still decode, for instance when only trailing bytes are lost. Otherwise the sole
      // accepted code is 41.
      EXPECT_TRUE(error == -1 || error == 41) << length;
    }
  }
}

TEST(ImageDamageTest, RunLengthBitmapsStayInsideTheirPixels) {
  // 4 x 2, two colours: the bottom row one run of colour 1; the top row moved one pixel right,
  // then a literal of colours 0, 1, 1 (padded to an even length); then runs that would write
  // beyond the row and the image.
  TBytes b = Bmp(4, 2, 8, 0);
  b[30] = 1;    // run-length coded, 8 bits
  b[46] = 2;    // two palette entries
  // 54 bytes of headers plus two palette entries of 4 bytes each.
  b[10] = 62;   // pixels after the palette
  // Palette entries are stored as blue, green, red and an unused byte.
  b.insert(b.end(), {0, 0, 255, 0, 255, 0, 0, 0});  // red, blue
  // 4,1 fills the bottom row and 0,0 ends it. 0,2,1,0 moves one pixel right, and 0,3 starts the
  // literal 0,1,1 with one padding byte, which fills columns 1 to 3. The run 200,1 then starts
  // past the row's end, and after another 0,0 the run 200,0 lies above the image. 0,1 ends the
  // bitmap.
  b.insert(b.end(), {4, 1, 0, 0, 0, 2, 1, 0, 0, 3, 0, 1, 1, 0, 200, 1, 0, 0, 200, 0, 0, 1});
  const TDecodedImage image = DecodeImage(b);
  ASSERT_EQ(image.Pixels.size(), 8u);
  // Rows come out top first although the file stores the bottom row first. The pixel skipped by
  // the move stays clear.
  EXPECT_EQ(image.Pixels, (std::vector<uint32_t>{0, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}));
}

}  // namespace
}  // namespace Vexilo
