// Pictures of the active sheet through the workbook object: added of every kind (those a workbook
// cannot hold as PNG), read, replaced, cleared and deleted by their 1-based index, and found by
// another program where their anchors put them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/graphics/UIImage.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunCommand;
using testing::RunPython;
using testing::TTempFolder;

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 6x4 picture of the colour in the format PIL writes under the name's extension.
Bytes Picture(const TTempFolder& folder, const std::string& name, const char* color) {
  const std::string file = folder.File(name);
  RunCommand("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (6, 4), '" + std::string(color) +
             "').save('" + file + "')\"");
  return ReadBytes(file);
}

// A placeable WMF: key, bounds 0, 0, 100, 50, then a header and an end record.
Bytes Wmf() {
  Bytes wmf(22, 0);
  const uint8_t key[] = {0xD7, 0xCD, 0xC6, 0x9A};
  std::copy(key, key + 4, wmf.begin());
  wmf[10] = 100, wmf[12] = 50, wmf[14] = 0xE8, wmf[15] = 0x03;
  const Bytes body = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
  wmf.insert(wmf.end(), body.begin(), body.end());
  return wmf;
}

// An EMF of a header (frame 0, 0, 2100, 2970) and an end record.
Bytes Emf() {
  Bytes emf(108, 0);
  const auto put = [&](size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) emf[at + i] = uint8_t(value >> (8 * i));
  };
  put(0, 1), put(4, 108), put(32, 2100), put(36, 2970), put(40, 0x464D4520), put(44, 0x10000), put(48, 128), put(52, 2);
  const Bytes end = {14, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0};
  emf.insert(emf.end(), end.begin(), end.end());
  return emf;
}

IImageProperties At(int32_t row, int32_t col) {
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.Row1 = row, anchor.Col1 = col, anchor.Row2 = row + 2, anchor.Col2 = col + 1;
  return CreateImageProperties(anchor, u"");
}

std::string Md5(const TTempFolder& folder, const Bytes& bytes) {
  const std::string file = folder.File("md5.bin");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return RunCommand("md5sum '" + file + "'").substr(0, 32);
}

const char* const kPackagePictures = R"(import openpyxl, warnings, hashlib
warnings.simplefilter('ignore')
book = openpyxl.load_workbook(sys.argv[1])
for image in sorted(book.worksheets[0]._images, key=lambda i: (i.anchor._from.row, i.anchor._from.col)):
    print('picture', image.anchor._from.row + 1, image.anchor._from.col + 1, hashlib.md5(image._data()).hexdigest())
)";

TEST(XlsFileObjects, PicturesOfEachKindAreAddedReadAndFoundAtTheirAnchors) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  const Bytes png = Picture(folder, "a.png", "red"), jpeg = Picture(folder, "a.jpg", "green"),
              bmp = Picture(folder, "a.bmp", "blue"), gif = Picture(folder, "a.gif", "yellow"),
              tiff = Picture(folder, "a.tif", "white");
  struct Case {
    const char* what;
    Bytes data;
    TXlsImgType given, stored;
    int32_t row;
  };
  const std::vector<Case> cases = {
      {"PNG", png, TXlsImgType::Png, TXlsImgType::Png, 1},
      {"JPEG", jpeg, TXlsImgType::Jpeg, TXlsImgType::Jpeg, 4},
      {"BMP of 24 bits stays a bitmap", bmp, TXlsImgType::Bmp, TXlsImgType::Bmp, 7},
      {"GIF becomes PNG", gif, TXlsImgType::Gif, TXlsImgType::Png, 10},
      {"TIFF becomes PNG", tiff, TXlsImgType::Tiff, TXlsImgType::Png, 13},
      {"WMF", Wmf(), TXlsImgType::Wmf, TXlsImgType::Wmf, 16},
      {"EMF", Emf(), TXlsImgType::Emf, TXlsImgType::Emf, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    book.AddImage(c.data, c.given, At(c.row, 2));
    ASSERT_EQ(book.GetImageCount(), int32_t(&c - cases.data()) + 1);
    TMemoryStream read;
    EXPECT_EQ(book.GetImage(book.GetImageCount(), read), c.stored);
    // A WMF is kept without its placeable header, which reading makes anew; a bitmap gets its
    // file header back.
    const size_t header = c.given == TXlsImgType::Wmf ? 22 : 0;
    if (c.stored == c.given && c.given != TXlsImgType::Bmp) {
      EXPECT_EQ(Bytes(read.Bytes().begin() + header, read.Bytes().end()), Bytes(c.data.begin() + header, c.data.end()));
    }
  }
  EXPECT_EQ(book.GetObjectCount(), 7);
  const std::string saved = folder.File("pictures.xls"), converted = folder.File("pictures.xlsx");
  book.Save(FromUtf8(saved));
  ASSERT_EQ(std::system(("ssconvert '" + saved + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  const std::string pictures = RunPython(converted, kPackagePictures);
  // Gnumeric places each raster picture at its anchor; PNG and JPEG keep our bytes.
  for (const std::string& line : {"picture 1 2 " + Md5(folder, png), "picture 4 2 " + Md5(folder, jpeg),
                                  std::string("picture 7 2 "), std::string("picture 10 2 "), std::string("picture 13 2 ")})
    EXPECT_NE(pictures.find(line), std::string::npos) << line << "\n" << pictures;
}

TEST(XlsFileObjects, PicturesAreReplacedClearedAndDeletedAndShareTheirStoreEntry) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  const Bytes red = Picture(folder, "red.png", "red"), blue = Picture(folder, "blue.png", "blue");
  book.AddImage(red, TXlsImgType::Png, At(1, 1));
  book.AddImage(red, TXlsImgType::Png, At(5, 1));
  const TEscherBStoreRecord& store = *book.Workbook().Globals().DrawingGroup.GetBlipStore();
  EXPECT_EQ(store.Children.GetCount(), 1) << "equal pictures share one entry";
  book.SetImage(2, blue, TXlsImgType::Png);
  TMemoryStream read;
  EXPECT_EQ(book.GetImage(2, read), TXlsImgType::Png);
  EXPECT_EQ(read.Bytes(), blue);
  book.ClearImage(1);
  TMemoryStream cleared;
  EXPECT_EQ(book.GetImage(1, cleared), TXlsImgType::Bmp);
  // The white 1x1 bitmap, read with a file header.
  ASSERT_EQ(cleared.Bytes().size(), 14u + 44u);
  EXPECT_EQ(Bytes(cleared.Bytes().end() - 4, cleared.Bytes().end()), (Bytes{0xFF, 0xFF, 0xFF, 0}));
  EXPECT_EQ(book.GetObjectCount(), 2) << "a cleared picture keeps its object";
  book.DeleteImage(1);
  EXPECT_EQ(book.GetImageCount(), 1);
  EXPECT_EQ(book.GetObjectCount(), 1);
  const std::string saved = folder.File("replaced.xls"), converted = folder.File("replaced.xlsx");
  book.Save(FromUtf8(saved));
  ASSERT_EQ(std::system(("ssconvert '" + saved + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(RunPython(converted, kPackagePictures), "picture 5 1 " + Md5(folder, blue) + "\n");

  struct Check {
    const char* what;
    std::function<void()> action;
    const char* error;
  };
  TXlsFile closed(true);
  TXlsFile empty(true);
  empty.NewFile(1, 0);
  const Check checks[] = {
      {"no open file", [&] { closed.GetImageCount(); }, "Vxl 2"},
      {"an index past the pictures", [&] { book.ClearImage(2); }, "Vxl 5"},
      {"an index of 0", [&] { book.DeleteImage(0); }, "Vxl 5"},
      {"a sheet without pictures", [&] { empty.GetImageName(1); }, "Vxl 6"},
  };
  for (const Check& c : checks) EXPECT_EQ(EngineErrorOf(c.action), c.error) << c.what;
}

TEST(XlsFileObjects, PicturePropertiesAreReadAndTheirAnchorNameAndTextSet) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  IImageProperties properties = At(3, 2);
  properties->SetShapeName(u"Logo").SetAltText(u"Ettevõtte logo");
  properties->SetFileName(u"logo.png").SetBrightness(10).SetGamma(3).SetLocked(false).SetPrint(false);
  properties->SetCropArea(InitCropArea(100, 200, 300, 400));
  book.AddImage(Picture(folder, "logo.png", "red"), TXlsImgType::Png, properties);
  const IImageProperties read = book.GetImageProperties(1);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->GetAnchor().Equals(properties->GetAnchor()));
  EXPECT_EQ(read->GetShapeName(), u"Logo");
  EXPECT_EQ(read->GetAltText(), u"Ettevõtte logo");
  EXPECT_EQ(read->GetFileName(), u"logo.png");
  EXPECT_EQ(read->GetBrightness(), 10);
  EXPECT_EQ(read->GetGamma(), 3);
  EXPECT_FALSE(read->GetLocked());
  EXPECT_FALSE(read->GetPrint());
  EXPECT_EQ(read->GetCropArea(), InitCropArea(100, 200, 300, 400));
  // Setting moves the picture and renames it; nothing else changes.
  IImageProperties moved = At(8, 4);
  moved->SetShapeName(u"Uus").SetAltText(u"");
  moved->SetBrightness(0);
  book.SetImageProperties(1, moved);
  EXPECT_EQ(book.GetImageName(1), u"Uus");
  EXPECT_EQ(book.GetImageProperties(1)->GetAltText(), u"");
  EXPECT_EQ(book.GetImageProperties(1)->GetBrightness(), 10);
  const std::string saved = folder.File("moved.xls"), converted = folder.File("moved.xlsx");
  book.Save(FromUtf8(saved));
  ASSERT_EQ(std::system(("ssconvert '" + saved + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(RunPython(converted, kPackagePictures).substr(0, 12), "picture 8 4 ");
}

}  // namespace
}  // namespace Vexilo
