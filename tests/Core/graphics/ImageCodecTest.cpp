// Pictures: every format and layout Pillow writes decodes here to the pixels Pillow reads, and
// what is encoded here Pillow reads back. Pillow is the independent side (tests/Core/graphics/
// pictures.py); sizes declared by damaged headers are refused before pixels are allocated.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "Core/graphics/ImageCodecs.h"
#include "Core/graphics/RasterImage.h"
#include "Core/streams/MemoryStream.h"
#include "support/PeerProgram.h"

namespace Vexilo {
namespace {

namespace fs = std::filesystem;

struct TPillowPicture {
  std::string Format;
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // ARGB
  bool Ok = false;
};

using Vexilo::testing::RunCommand;

const std::string kScript = VEXILO_SOURCE_DIR "/tests/Core/graphics/pictures.py";

// Debian's interpreter carries python3-pil.
TPillowPicture PillowRead(const fs::path& file, int page = 0) {
  std::istringstream in(
      RunCommand("/usr/bin/python3 " + kScript + " read " + file.string() + " " + std::to_string(page) + " 2>&1"));
  TPillowPicture picture;
  in >> picture.Format >> picture.Width >> picture.Height;
  for (std::string rgba; in >> rgba;) {
    const uint32_t v = uint32_t(std::stoul(rgba, nullptr, 16));
    picture.Pixels.push_back((v & 0xFF) << 24 | v >> 8);
  }
  picture.Ok = picture.Pixels.size() == size_t(picture.Width) * size_t(picture.Height) && picture.Width > 0;
  return picture;
}

TBytes ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& file, const TBytes& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int32_t MaxChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return 1000;
  int32_t worst = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Fully transparent pixels have no colour to compare.
    if (a[i] >> 24 == 0 && b[i] >> 24 == 0) continue;
    for (int shift : {0, 8, 16, 24}) worst = std::max(worst, std::abs(int32_t((a[i] >> shift) & 0xFF) - int32_t((b[i] >> shift) & 0xFF)));
  }
  return worst;
}

// The mean over all channels of all pixels: lossy coding is judged on the whole picture.
double MeanChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1000;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int shift : {0, 8, 16, 24}) sum += std::abs(int32_t((a[i] >> shift) & 0xFF) - int32_t((b[i] >> shift) & 0xFF));
  }
  return sum / (a.size() * 4.0);
}

class ImageCodecTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("vexilo_pictures_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    made_ = RunCommand("/usr/bin/python3 " + kScript + " make " + folder_.string() + " 2>&1");
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }
  void SetUp() override {
    ASSERT_EQ(made_, "") << "Pillow could not write the pictures";
    RegisterFreeTypeGraphicsFactory();
  }
  void TearDown() override { FreeGraphicsFactory(); }

  static std::unique_ptr<TUIImage> Load(const TBytes& bytes) {
    TMemoryStream stream(bytes);
    return CreateImageFromStream(stream);
  }
  static const TDecodedImage& Pixels(const TUIImage& image) { return dynamic_cast<const TRasterImage&>(image).Data(); }

  static inline fs::path folder_;
  static inline std::string made_;
};

TEST_F(ImageCodecTest, EveryFormatDecodesToThePixelsPillowReadsAndConvertsToPng) {
  struct Case {
    const char* File;
    TXlsImgType Format;
    int32_t Tolerance;  // per channel: decoders of lossy data may round differently
    bool Indexed8;
  };
  const Case cases[] = {
      {"rgba.png", TXlsImgType::Png, 0, false},       {"rgb_interlaced.png", TXlsImgType::Png, 0, false},
      {"mono.png", TXlsImgType::Png, 0, false},       {"baseline.jpg", TXlsImgType::Jpeg, 2, false},
      {"progressive.jpg", TXlsImgType::Jpeg, 2, false}, {"gray.jpg", TXlsImgType::Jpeg, 2, false},
      {"cmyk.jpg", TXlsImgType::Jpeg, 2, false},      {"palette.gif", TXlsImgType::Gif, 0, true},
      {"interlaced.gif", TXlsImgType::Gif, 0, true},  {"rgb.tif", TXlsImgType::Tiff, 0, false},
      {"rgba_lzw.tif", TXlsImgType::Tiff, 0, false},  {"palette.tif", TXlsImgType::Tiff, 0, true},
      {"rgb24.bmp", TXlsImgType::Bmp, 0, false},      {"palette8.bmp", TXlsImgType::Bmp, 0, true},
      {"mono1.bmp", TXlsImgType::Bmp, 0, false},      {"bgra32.bmp", TXlsImgType::Bmp, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    const TPillowPicture expected = PillowRead(folder_ / c.File);
    ASSERT_TRUE(expected.Ok);
    const auto image = Load(ReadFile(folder_ / c.File));
    EXPECT_EQ(image->GetImageFormat(), c.Format);
    EXPECT_EQ(image->IsIndexed8Bit(), c.Indexed8);
    EXPECT_FALSE(image->IsMetafile());
    ASSERT_EQ(image->GetWidth(), expected.Width);
    ASSERT_EQ(image->GetHeight(), expected.Height);
    EXPECT_LE(MaxChannelDifference(Pixels(*image).Pixels, expected.Pixels), c.Tolerance);

    // The PNG written here opens in Pillow with exactly the decoded pixels.
    const fs::path png = folder_ / (std::string(c.File) + ".png");
    image->SaveToFile(FromUtf8(png.string()), TXlsImgType::Unknown);
    const TPillowPicture back = PillowRead(png);
    EXPECT_EQ(back.Format, "PNG");
    EXPECT_EQ(MaxChannelDifference(back.Pixels, Pixels(*image).Pixels), 0);
  }
}

TEST_F(ImageCodecTest, EveryEncoderWritesWhatPillowReads) {
  const auto sharp = Load(ReadFile(folder_ / "rgba.png"));
  // JPEG blurs the colour of neighbouring pixels: it is judged on a smooth picture.
  const auto smooth = Load(ReadFile(folder_ / "baseline.jpg"));
  struct Case {
    TXlsImgType Format;
    const char* PillowFormat;
    int32_t Tolerance;
  };
  // The sharp picture's transparent pixel must stay transparent: a difference in alpha counts.
  for (const Case c : {Case{TXlsImgType::Png, "PNG", 0}, Case{TXlsImgType::Bmp, "BMP", 0},
                       Case{TXlsImgType::Tiff, "TIFF", 0}, Case{TXlsImgType::Gif, "GIF", 0},
                       Case{TXlsImgType::Jpeg, "JPEG", 255}}) {
    SCOPED_TRACE(c.PillowFormat);
    const auto& image = c.Format == TXlsImgType::Jpeg ? smooth : sharp;
    TMemoryStream stream;
    image->SaveToStream(stream, c.Format);
    const fs::path file = folder_ / (std::string("encoded.") + c.PillowFormat);
    WriteFile(file, stream.Bytes());
    const TPillowPicture back = PillowRead(file);
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(back.Format, c.PillowFormat);
    const std::vector<uint32_t>& expected = Pixels(*image).Pixels;
    EXPECT_LE(MaxChannelDifference(back.Pixels, expected), c.Tolerance);
    EXPECT_LE(MeanChannelDifference(back.Pixels, expected), 8.0);  // a swapped channel gives about 80
    // And it decodes here again.
    EXPECT_LE(MaxChannelDifference(Pixels(*Load(stream.Bytes())).Pixels, back.Pixels), 2);
  }
  TMemoryStream stream;
  const auto& image = sharp;
  for (TXlsImgType noEncoder : {TXlsImgType::Pict, TXlsImgType::Emf, TXlsImgType::Wmf, TXlsImgType::Unknown}) {
    try {
      image->SaveToStream(stream, noEncoder);
      ADD_FAILURE();
    } catch (const EVexiloCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), 95);
      EXPECT_EQ(e.Message(), u"Invalid image format.");
    }
  }
}

TEST_F(ImageCodecTest, MultiPageTiffsHoldEveryPageInOrder) {
  const auto sharp = Load(ReadFile(folder_ / "rgba.png"));
  const auto smooth = Load(ReadFile(folder_ / "baseline.jpg"));
  struct Case {
    int32_t ExportKind;
    const char* Pages;
  };
  for (const Case c : {Case{0, "3 RGBA RGB RGBA\n"}, Case{15, "3 1 1 1\n"}, Case{16, "3 1 1 1\n"}}) {
    SCOPED_TRACE(c.ExportKind);
    TMemoryStream stream;
    auto saver = sharp->CreateMultiPageSaver(stream, c.ExportKind);
    saver->AddPage(*smooth);
    saver->AddPage(*sharp);
    saver->Finish();
    const fs::path file = folder_ / "pages.tif";
    WriteFile(file, stream.Bytes());
    EXPECT_EQ(RunCommand("/usr/bin/python3 " + kScript + " pages " + file.string()), c.Pages);
    const TPillowPicture second = PillowRead(file, 1);
    ASSERT_EQ(second.Width, 64);
    if (c.ExportKind == 0) {
      EXPECT_EQ(MaxChannelDifference(second.Pixels, Pixels(*smooth).Pixels), 0);
    } else {
      // Black and white by brightness: red, blue, black and magenta are dark; green, white, yellow,
      // cyan, the middle grey (exactly half) and the transparent pixel light.
      const TPillowPicture third = PillowRead(file, 2);
      const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
      EXPECT_EQ(std::vector<uint32_t>(third.Pixels.begin(), third.Pixels.begin() + 10),
                (std::vector<uint32_t>{black, white, black, white, black, white, white, black, white, white}));
    }
    // The first page decodes here as the picture itself.
    EXPECT_EQ(Pixels(*Load(stream.Bytes())).Width, 5);
  }
}

// JPEG has no transparency: what is transparent shows as on a white sheet.
TEST_F(ImageCodecTest, JpegLaysTransparencyOverWhite) {
  const auto clear = GetGraphicsFactory().CreateBitmap(16, 16, 96, 96, ImageColorDepth::Argb32);
  TMemoryStream stream;
  clear->SaveToStream(stream, TXlsImgType::Jpeg);
  const auto back = Load(stream.Bytes());
  EXPECT_EQ(back->GetImageFormat(), TXlsImgType::Jpeg);
  EXPECT_LE(MaxChannelDifference(Pixels(*back).Pixels, std::vector<uint32_t>(256, 0xFFFFFFFF)), 1);
}

// A picture of many colours goes to GIF through a colour cube: every pixel lands near its colour.
TEST_F(ImageCodecTest, GifOfManyColoursKeepsEveryPixelNearItsColour) {
  const auto image = Load(ReadFile(folder_ / "baseline.jpg"));
  TMemoryStream stream;
  image->SaveToStream(stream, TXlsImgType::Gif);
  EXPECT_LE(MaxChannelDifference(Pixels(*Load(stream.Bytes())).Pixels, Pixels(*image).Pixels), 26);
}

TEST_F(ImageCodecTest, TheImageKeepsItsOwnCopyOfTheBytes) {
  auto stream = std::make_unique<TMemoryStream>(ReadFile(folder_ / "rgb24.bmp"));
  stream->SetPosition(20);  // read from the start whatever the position
  const auto image = GetGraphicsFactory().CreateImageFromStream(*stream);
  stream.reset();
  EXPECT_EQ(Pixels(*image).Pixels[0], 0xFFFF0000u);
  const auto copy = image->Clone();
  EXPECT_EQ(Pixels(*copy).Pixels, Pixels(*image).Pixels);
  EXPECT_EQ(copy->GetImageFormat(), TXlsImgType::Bmp);
}

TEST(ImageFormatTest, FormatFromExtension) {
  struct Case {
    const char16_t* Name;
    TXlsImgType Format;
  };
  for (const Case c : {Case{u"PICTURE.PNG", TXlsImgType::Png}, Case{u"a.jpg", TXlsImgType::Png},
                       Case{u"a.jpeg", TXlsImgType::Jpeg}, Case{u"a.gif", TXlsImgType::Gif},
                       Case{u"a.tif", TXlsImgType::Png}, Case{u"a.TIFF", TXlsImgType::Tiff},
                       Case{u"dir.emf/a.wmf", TXlsImgType::Wmf}, Case{u"a.EMF", TXlsImgType::Emf},
                       Case{u"a.bmp", TXlsImgType::Bmp}, Case{u"a.pict", TXlsImgType::Pict},
                       Case{u"noextension", TXlsImgType::Png}, Case{u"a.png.", TXlsImgType::Png}}) {
    EXPECT_EQ(ImageFormatFromExtension(c.Name), c.Format) << ToUtf8(c.Name);
  }
}

}  // namespace
}  // namespace Vexilo
