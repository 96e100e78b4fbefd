// Pictures and drawing objects of the active sheet through the workbook object: pictures added of
// every kind (those a workbook cannot hold as PNG), read, replaced, cleared and deleted by their
// 1-based index or an object path; objects' anchors, names, shape options and texts; what ties a
// form control to cells; the pictures of its headers and footers by section and the pages they
// show on. Other programs find them in the saved files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/graphics/UIImage.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/drawing/EscherBStoreRecord.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using testing::RunCommand;
using testing::RunPython;
using testing::TTempFolder;

using Bytes = std::vector<uint8_t>;

// Binary mode and stream-buffer iterators keep the bytes exactly as stored, with no whitespace
// skipped and no line ends translated, which the later comparisons of picture bytes rely on. A
// file that cannot be opened gives an empty vector and no error of its own.
Bytes ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 6x4 picture of the colour in the format PIL writes under the name's extension.
Bytes Picture(const TTempFolder& folder, const std::string& name, const char* color) {
  // The extension in the name picks the encoder, so "a.jpg" gives JPEG data and "a.tif" TIFF data.
  // A name used twice in one folder overwrites the earlier file.
  const std::string file = folder.File(name);
  // The colour and the path stand in single quotes inside a double-quoted shell argument, so
  // neither may contain a quote of either kind.
  RunCommand("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (6, 4), '" + std::string(color) +
             "').save('" + file + "')\"");
  return ReadBytes(file);
}

// A placeable WMF: key, bounds 0, 0, 100, 50, then a header and an end record.
Bytes Wmf() {
  // The placeable header takes the first 22 bytes, the same 22 that the comparison of read
  // pictures skips for a WMF.
  Bytes wmf(22, 0);
  const uint8_t key[] = {0xD7, 0xCD, 0xC6, 0x9A};
  std::copy(key, key + 4, wmf.begin());
  // Numbers are little-endian 16-bit words. The bounds fit in their low bytes, while the units per
  // inch need two: 0x03E8 is 1000.
  wmf[10] = 100, wmf[12] = 50, wmf[14] = 0xE8, wmf[15] = 0x03;
  // The body is 24 bytes, or 12 words, and says so in its size field: a header of 9 words, then an
  // end record of 3 words with function 0. The largest record is given as 3 words. Adding a record
  // means raising the total, and the largest size if the new record is longer.
  const Bytes body = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
  wmf.insert(wmf.end(), body.begin(), body.end());
  return wmf;
}

// An EMF of a header (frame 0, 0, 2100, 2970) and an end record.
Bytes Emf() {
  // The vector starts with the 108 zeroed bytes of the header, so only fields that are not zero
  // are written below.
  Bytes emf(108, 0);
  // Writes a 32-bit value lowest byte first, whatever the byte order of the machine: 2100, which
  // is 0x834, becomes 34 08 00 00.
  const auto put = [&](size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) emf[at + i] = uint8_t(value >> (8 * i));
  };
  // The sizes must agree with what follows: the header record is 108 bytes, the whole file 128
  // (108 and an end record of 20), and the record count is 2. The value at 40 is the format's
  // signature, the characters " EMF" read as a little-endian number.
  put(0, 1), put(4, 108), put(32, 2100), put(36, 2970), put(40, 0x464D4520), put(44, 0x10000), put(48, 128), put(52, 2);
  // The end record has type 14 and size 20, no palette entries, and repeats its own size in its
  // last four bytes, as the format requires.
  const Bytes end = {14, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0};
  emf.insert(emf.end(), end.begin(), end.end());
  return emf;
}

// Gives a picture whose top left corner is in the given cell, both numbers 1-based, and whose
// bottom right corner is two rows down and one column right. AnchorAt(1, 1) therefore covers
// A1:B3. Pictures placed three rows apart do not share a row.
IImageProperties AnchorAt(int32_t row, int32_t col) {
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.Row1 = row, anchor.Col1 = col, anchor.Row2 = row + 2, anchor.Col2 = col + 1;
  return CreateImageProperties(anchor, u"");
}

// Hashes bytes with the same algorithm kPackagePictures applies to the pictures of a saved
// package, so the two texts can be compared directly.
std::string Md5(const TTempFolder& folder, const Bytes& bytes) {
  const std::string file = folder.File("md5.bin");
  // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
  // the file before md5sum reads it. Kept in a named variable, it could leave md5sum an incomplete
  // file.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // md5sum prints the digest followed by the file name; the first 32 characters are the digest in
  // hexadecimal.
  return RunCommand("md5sum '" + file + "'").substr(0, 32);
}

// Prints one line for each picture of the first sheet: row, column and MD5 of its bytes. openpyxl
// counts anchors from 0, so 1 is added to match the 1-based anchors used here. Sorting by row and
// then column makes the output independent of the order in the file. The script uses sys without
// importing it and so depends on RunPython to provide it.
const char* const kPackagePictures = R"(import openpyxl, warnings, hashlib
warnings.simplefilter('ignore')
book = openpyxl.load_workbook(sys.argv[1])
for image in sorted(book.worksheets[0]._images, key=lambda i: (i.anchor._from.row, i.anchor._from.col)):
    print('picture', image.anchor._from.row + 1, image.anchor._from.col + 1, hashlib.md5(image._data()).hexdigest())
)";

// Adds one picture after another to the same sheet and reads each back at once, then lets a second
// program open the saved workbook and compares what it finds at the anchors.
TEST(XlsFileObjects, PicturesOfEachKindAreAddedReadAndFoundAtTheirAnchors) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  const Bytes png = Picture(folder, "a.png", "red"), jpeg = Picture(folder, "a.jpg", "green"),
              bmp = Picture(folder, "a.bmp", "blue"), gif = Picture(folder, "a.gif", "yellow"),
              tiff = Picture(folder, "a.tif", "white");
  // The type passed to AddImage and the type GetImage must report are held apart, because GIF and
  // TIFF data come back as PNG.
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
    book.AddImage(c.data, c.given, AnchorAt(c.row, 2));
    // The loop variable is a reference into the vector, so its distance from the start is the
    // case's 0-based position: for the third case it is 2 and the count must be 3. Looping by
    // value would break this arithmetic. The count is also the index of the picture just added.
    ASSERT_EQ(book.GetImageCount(), int32_t(&c - cases.data()) + 1);
    TMemoryStream read;
    EXPECT_EQ(book.GetImage(book.GetImageCount(), read), c.stored);
    // A WMF is kept without its placeable header, which reading makes anew; a bitmap gets its
    // file header back.
    const size_t header = c.given == TXlsImgType::Wmf ? 22 : 0;
    // Bytes can be compared only where the picture was not converted, which leaves out GIF and
    // TIFF; bitmaps are left out too. For a WMF both sides are compared from byte 22 on, past the
    // header that is made anew.
    if (c.stored == c.given && c.given != TXlsImgType::Bmp) {
      EXPECT_EQ(Bytes(read.Bytes().begin() + header, read.Bytes().end()), Bytes(c.data.begin() + header, c.data.end()));
    }
  }
  EXPECT_EQ(book.GetObjectCount(), 7);
  const std::string saved = folder.File("pictures.xls"), converted = folder.File("pictures.xlsx");
  book.Save(FromUtf8(saved));
  // openpyxl does not read binary workbooks, so Gnumeric's ssconvert turns the file into a package
  // first. A failed conversion ends the test here, since there would be no package to examine.
  ASSERT_EQ(std::system(("ssconvert '" + saved + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  const std::string pictures = RunPython(converted, kPackagePictures);
  // Gnumeric places each raster picture at its anchor; PNG and JPEG keep our bytes.
  for (const std::string& line : {"picture 1 2 " + Md5(folder, png), "picture 4 2 " + Md5(folder, jpeg),
                                  std::string("picture 7 2 "), std::string("picture 10 2 "), std::string("picture 13 2 ")})
    EXPECT_NE(pictures.find(line), std::string::npos) << line << "\n" << pictures;
}

// Follows two equal pictures through replacing, clearing and deleting. The order matters, because
// each step starts from the state the previous one left, and deleting the first picture renumbers
// the second.
TEST(XlsFileObjects, PicturesAreReplacedClearedAndDeletedAndShareTheirStoreEntry) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  const Bytes red = Picture(folder, "red.png", "red"), blue = Picture(folder, "blue.png", "blue");
  book.AddImage(red, TXlsImgType::Png, AnchorAt(1, 1));
  book.AddImage(red, TXlsImgType::Png, AnchorAt(5, 1));
  // A reference to the workbook's own store rather than a copy. The store belongs to the workbook
  // globals and not to a sheet, and it counts distinct pictures: two additions of the red one
  // leave a single entry.
  const TEscherBStoreRecord& store = *book.Workbook().Globals().DrawingGroup.GetBlipStore();
  EXPECT_EQ(store.Children.GetCount(), 1) << "equal pictures share one entry";
  // The entry is shared at this point, so the second picture has to move to another entry instead
  // of having the shared bytes overwritten.
  book.SetImage(2, blue, TXlsImgType::Png);
  TMemoryStream read;
  EXPECT_EQ(book.GetImage(2, read), TXlsImgType::Png);
  EXPECT_EQ(read.Bytes(), blue);
  book.ClearImage(1);
  TMemoryStream cleared;
  EXPECT_EQ(book.GetImage(1, cleared), TXlsImgType::Bmp);
  // The white 1x1 bitmap, read with a file header.
  ASSERT_EQ(cleared.Bytes().size(), 14u + 44u);
  // The 58 bytes are a file header of 14, an info header of 40 and one row of 4. The row holds
  // three colour bytes of 255 for the single white pixel and one zero byte of padding, since
  // bitmap rows end on a 4-byte boundary.
  EXPECT_EQ(Bytes(cleared.Bytes().end() - 4, cleared.Bytes().end()), (Bytes{0xFF, 0xFF, 0xFF, 0}));
  EXPECT_EQ(book.GetObjectCount(), 2) << "a cleared picture keeps its object";
  // Deleting takes the object away as well, unlike clearing, so both counts drop to 1 and the blue
  // picture, formerly number 2, becomes number 1.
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
  // The book has one picture left here, so 2 is the first index past the end. A sheet with no
  // pictures at all reports a different error from an index that is out of range.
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
  // Nearly every property set here differs from the others in value, so a field stored in
  // another's place would show when the properties are read back.
  IImageProperties properties = AnchorAt(3, 2);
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
  IImageProperties moved = AnchorAt(8, 4);
  moved->SetShapeName(u"Uus").SetAltText(u"");
  // The stored brightness is 10. Passing 0 lets the check below tell an ignored value from one
  // that was written.
  moved->SetBrightness(0);
  book.SetImageProperties(1, moved);
  EXPECT_EQ(book.GetImageName(1), u"Uus");
  // An empty alternative text replaces the old one; it is not taken to mean that the text should
  // stay.
  EXPECT_EQ(book.GetImageProperties(1)->GetAltText(), u"");
  EXPECT_EQ(book.GetImageProperties(1)->GetBrightness(), 10);
  const std::string saved = folder.File("moved.xls"), converted = folder.File("moved.xlsx");
  book.Save(FromUtf8(saved));
  ASSERT_EQ(std::system(("ssconvert '" + saved + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  // The first 12 characters are the row and column without the digest, because only the new
  // position matters here.
  EXPECT_EQ(RunPython(converted, kPackagePictures).substr(0, 12), "picture 8 4 ");
}

// The drawing of the first sheet as a reader of the records finds it: for each shape its id, name,
// cell anchor (row1 col1 row2 col2, 0-based) and the numeric options asked for in OPTIONS; then the
// text of each text box with its runs (first character, font name, weight) in the file's fonts.
// The records of the first sheet, (id, body) each, and its drawing: the MSODRAWING records with
// the CONTINUE records that carry them on.
const std::string kSheetRecords = testing::kXlsRecordsImport + R"(every = xls.records(sys.argv[1])
records, drawing = [(r.id, r.body) for r in every if r.sheet == 1], xls.drawing(every, 1)
)";

// The anchor is read as eight 16-bit words after two leading bytes, hence the minimum of 18 bytes;
// every second word is an offset within a cell and is dropped. A text box's text and its runs are
// in the two records after it, and are absent when the length is 0. The loop stops 8 bytes before
// the end of the runs because the last entry only closes the list: with 24 bytes it reads the
// entries at 0 and 8. This string must stay below kSheetRecords, which has to be initialised
// first.
const std::string kDrawing = std::string(kSheetRecords) + R"(OPTIONS = (0x4, 0x108, 0x3BF)
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for _, children in xls.shapes(drawing):
    spid, opt, anchor = 0, {}, None
    for cpre, cid, body in children:
        if cid == 0xF00A: spid = struct.unpack_from('<I', body, 0)[0]
        if cid == 0xF010 and len(body) >= 18:
            c1, _, r1, _, c2, _, r2, _ = struct.unpack_from('<8H', body, 2)
            anchor = (r1, c1, r2, c2)
        if cid == 0xF00B:
            opt.update((k, xls.text(v) if isinstance(v, bytes) else v) for k, v in xls.options(body, cpre >> 4).items())
    print('shape', spid, repr(opt.get(0x380, '')), 'anchor', anchor, 'alt', repr(opt.get(0x381, '')),
          ' '.join('%x=%x' % (k, opt[k]) for k in OPTIONS if k in opt))
for i, (rid, body) in enumerate(records):
    if rid != 0x1B6: continue
    length, runsize = struct.unpack_from('<HH', body, 10)
    if length == 0:
        print('text box', repr(''))
        continue
    text = xls.piece_text(records[i + 1][1])
    runs = records[i + 2][1]
    out = []
    for at in range(0, runsize - 8, 8):
        first, font = struct.unpack_from('<HH', runs, at)
        out.append((first, book.font_list[font].name, book.font_list[font].weight))
    print('text box', repr(text), out)
)";

const std::string kPicturesBook = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/pictures.xls";
// Has no pictures. Its objects include two comment boxes, the first of them object 1, and a text
// box as object 6; the tests below depend on those positions.
const std::string kObjectsBook = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/objects.xls";

// The fixture's four objects are all pictures, so picture and object indexes coincide there. The
// second workbook, which has objects but no pictures, shows where the two kinds of index part.
TEST(XlsFileObjects, PicturesAndTheirObjectsAreFoundByIndexAndByPath) {
  TTempFolder folder;
  TXlsFile book(true);
  book.Open(FromUtf8(kPicturesBook));
  ASSERT_EQ(book.GetImageCount(), 4);
  ASSERT_EQ(book.GetObjectCount(), 4);
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(book.GetObjectIndexOfImage(i), i);
    EXPECT_EQ(book.GetImageIndexOfObject(i), i);
  }
  // By path the index is an object's, and a path that names its object needs none.
  const std::u16string third = u"@" + book.GetObjectName(3);
  TMemoryStream byIndex, byName, byPosition;
  // Without a path the number is a picture index; with the path it is 0, which is no valid index,
  // so the name alone must have found the object.
  EXPECT_EQ(book.GetImage(3, byIndex), book.GetImage(0, third, byName, true));
  EXPECT_EQ(byIndex.Bytes(), byName.Bytes());
  EXPECT_EQ(book.GetImage(3, u"", byPosition, true), book.GetImage(3, byIndex));
  const Bytes red = Picture(folder, "red.png", "red");
  // The path is a backslash and a number, written with an escaped backslash here, and names the
  // second object by position. The index 0 is again not used.
  book.SetImage(0, red, TXlsImgType::Png, true, u"\\2");
  TMemoryStream replaced;
  EXPECT_EQ(book.GetImage(2, replaced), TXlsImgType::Png);
  EXPECT_EQ(replaced.Bytes(), red);

  TXlsFile objects(true);
  objects.Open(FromUtf8(kObjectsBook));
  EXPECT_EQ(objects.GetImageCount(), 0);
  EXPECT_EQ(objects.GetImageIndexOfObject(6), 0) << "a text box shows no picture";
  TMemoryStream none;
  // An object without a picture is not an error: the type is Unknown. An index past the objects,
  // tested below, does raise one.
  EXPECT_EQ(objects.GetImage(6, u"", none, true), TXlsImgType::Unknown);
  objects.SetImage(6, red, TXlsImgType::Png, true, u"");
  EXPECT_EQ(objects.GetImageCount(), 0) << "an object without picture gets none";

  TXlsFile closed(true);
  struct Check {
    const char* what;
    std::function<void()> action;
    const char* error;
  };
  // The book has four pictures and four objects, so 5 is the first index out of range for both. An
  // index is rejected with a Vxl error, a path that finds nothing with an Xls one.
  const Check checks[] = {
      {"no open file", [&] { closed.GetObjectName(1); }, "Vxl 2"},
      {"an object past the objects", [&] { book.GetObjectAnchor(5); }, "Vxl 5"},
      {"a picture past the pictures", [&] { book.GetObjectIndexOfImage(5); }, "Vxl 5"},
      {"by path the index is checked against the objects", [&] { book.GetImage(5, u"", none, true); }, "Vxl 5"},
      {"a path that names an object not there", [&] { book.GetImage(0, u"@nothing", none, true); }, "Xls 56"},
  };
  for (const Check& c : checks) EXPECT_EQ(EngineErrorOf(c.action), c.error) << c.what;

  const std::string saved = folder.File("replaced.xls"), converted = folder.File("replaced.xlsx");
  book.Save(FromUtf8(saved));
  ASSERT_EQ(std::system(("ssconvert '" + saved + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  const std::string pictures = RunPython(converted, kPackagePictures);
  // The fixture's anchors are not restated here, so the digest alone is looked for, at whatever
  // position it appears.
  EXPECT_NE(pictures.find(Md5(folder, red)), std::string::npos) << pictures;
}

TEST(XlsFileObjects, AnchorsNamesAndShapeOptionsOfObjectsReachTheFile) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  book.AddImage(Picture(folder, "a.png", "red"), TXlsImgType::Png, AnchorAt(1, 1));
  book.AddImage(Picture(folder, "b.png", "blue"), TXlsImgType::Png, AnchorAt(5, 1));
  TClientAnchor moved = TClientAnchor::InitDefault();
  moved.Row1 = 10, moved.Col1 = 5, moved.Row2 = 12, moved.Col2 = 7;
  book.SetObjectAnchor(2, u"", moved);
  EXPECT_TRUE(book.GetObjectAnchor(2).Equals(moved));
  book.SetObjectName(1, u"", u"Logo");
  // "@" finds the object by its new name, whatever the index says.
  book.SetObjectStringProperty(0, u"@logo", 0x381, u"Ettevõtte logo");
  // The option holds a fixed-point number with 16 fraction bits: 30.5 times 65536 is 1998848, or
  // 0x1E8000, which is the value expected in the saved file.
  book.SetObjectFixedProperty(1, u"", 0x4, 30.5);        // rotation, 16.16
  book.SetObjectIntProperty(2, u"", 0x108, 0x20000);     // contrast
  // Flag 1 is bit 1, value 0x2, and its use bit lies 16 bits higher, value 0x20000. The file shows
  // a0002: these two bits and 0x80000, which does not come from this flag.
  book.SetObjectFlagProperty(2, u"", 0x3BF, 1, true);    // hidden, with its use bit
  THyperLink link;
  link.Text = u"https://example.com/";
  book.SetObjectHyperLinkProperty(1, u"", 0x382, link);

  const IShapeProperties logo = book.GetObjectProperties(1, true);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->GetShapeName(), u"Logo");
  EXPECT_EQ(logo->GetShapeOptions()->GetOptionValue(0x4).GetNumber(), 30.5 * 65536);
  EXPECT_TRUE(logo->GetShapeOptions()->GetOptionValue(0x382).IsBytes()) << "the link's record bytes";
  // The id is looked up from the index just before use, since the two are different numbers. An id
  // that no shape has gives a null pointer below, not an error.
  const IShapeProperties byId = book.GetObjectPropertiesByShapeId(false, book.GetObjectShapeId(2));
  ASSERT_NE(byId, nullptr);
  EXPECT_FALSE(byId->GetVisible());
  EXPECT_TRUE(byId->GetAnchor().Equals(moved));
  EXPECT_EQ(book.GetObjectPropertiesByShapeId(false, 4711), nullptr);

  const std::string saved = folder.File("options.xls"), converted = folder.File("options.xlsx");
  book.Save(FromUtf8(saved));
  // The script prints anchors as stored, counted from 0: AnchorAt(1, 1) shows as (0, 0, 2, 1), and
  // the moved anchor from row 10, column 5 to row 12, column 7 as (9, 4, 11, 6). The package
  // script further down adds 1 again and prints 10 5.
  const std::string shapes = RunPython(saved, kDrawing);
  EXPECT_NE(shapes.find("'Logo' anchor (0, 0, 2, 1) alt 'Ettevõtte logo' 4=1e8000"), std::string::npos) << shapes;
  EXPECT_NE(shapes.find("anchor (9, 4, 11, 6) alt '' 108=20000 3bf=a0002"), std::string::npos) << shapes;
  ASSERT_EQ(std::system(("ssconvert '" + saved + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(RunPython(converted, kPackagePictures).find("picture 10 5 "), std::string::npos);
}

// The 1-based object indexes of a list, in its order.
std::vector<int32_t> Indexes(const TExcelObjectList& objects) {
  std::vector<int32_t> indexes;
  for (int32_t i = 0; i < objects.Count(); ++i) indexes.push_back(objects[i].ObjectIndex);
  return indexes;
}

// Three pictures on two rows of anchors serve for the lookups first and are then deleted from, so
// the table of blocks has to run before the deletion changes the indexes.
TEST(XlsFileObjects, ObjectsAreFoundByShapeIdAndByTheBlockTheyLieInAndDeletedByIndex) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(1, 0);
  const Bytes red = Picture(folder, "r.png", "red"), green = Picture(folder, "g.png", "green"),
              blue = Picture(folder, "b.png", "blue");
  book.AddImage(red, TXlsImgType::Png, AnchorAt(1, 1));    // A1:B3
  book.AddImage(green, TXlsImgType::Png, AnchorAt(5, 1));  // A5:B7
  book.AddImage(blue, TXlsImgType::Png, AnchorAt(5, 4));   // D5:E7
  ASSERT_EQ(book.GetObjectCount(), 3);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(book.GetObjectIndexByShapeId(book.GetObjectShapeId(i)), i);
  // An unknown id answers -1, which cannot be mistaken for an object because indexes start at 1.
  EXPECT_EQ(book.GetObjectIndexByShapeId(4711), -1);

  struct TCase {
    TXlsCellRange Block;
    std::vector<int32_t> Expected;
    const char* What;
  } cases[] = {
      {TXlsCellRange::Create(1, 1, 3, 2), {1}, "exactly the first picture's cells"},
      {TXlsCellRange::Create(1, 1, 7, 2), {1, 2}, "the first two, in their order"},
      {TXlsCellRange::Create(4, 1, 8, 6), {2, 3}, "the lower two"},
      {TXlsCellRange::Create(1, 1, 2, 2), {}, "a block that holds only part of a picture"},
      {TXlsCellRange::Create(1, 1, 1048576, 16384), {1, 2, 3}, "the whole sheet"},
  };
  // An object counts only if its whole anchor lies in the block. Rows 4 to 8 and columns 1 to 6
  // hold A5:B7 and D5:E7, whereas A1:B2 misses the last row of A1:B3 and finds nothing.
  for (const TCase& c : cases) {
    const TExcelObjectList found = book.GetObjectsInRange(c.Block);
    EXPECT_EQ(Indexes(found), c.Expected) << c.What;
    for (int32_t i = 0; i < found.Count(); ++i) EXPECT_EQ(found[i].ShapeId, book.GetObjectShapeId(found[i].ObjectIndex));
  }

  // The shape id is taken before the deletion because it stays with the object, while the object's
  // index falls from 3 to 2.
  const int64_t blueId = book.GetObjectShapeId(3);
  // Now two objects show the same green picture. Deleting one of them must leave the picture's
  // bytes for the other, which the digest in the saved package confirms.
  book.SetImageData(3, green, TXlsImgType::Png);  // the last picture shows green too
  book.DeleteObjectByIndex(2);
  ASSERT_EQ(book.GetObjectCount(), 2);
  EXPECT_EQ(book.GetObjectIndexByShapeId(blueId), 2) << "the objects after it move up";
  EXPECT_EQ(Indexes(book.GetObjectsInRange(TXlsCellRange::Create(4, 1, 8, 6))), std::vector<int32_t>{2});

  TXlsFile closed(true);
  const struct {
    const char* What;
    std::function<void()> Action;
    const char* Error;
  } checks[] = {
      {"shape id without a file", [&] { closed.GetObjectIndexByShapeId(1); }, "Vxl 2"},
      {"block without a file", [&] { closed.GetObjectsInRange(TXlsCellRange::Create(1, 1, 2, 2)); }, "Vxl 2"},
      {"delete past the objects", [&] { book.DeleteObjectByIndex(3); }, "Vxl 5"},
      {"delete by a path that names nothing", [&] { book.DeleteObject(0, u"@nothing"); }, "Xls 56"},
  };
  for (const auto& c : checks) EXPECT_EQ(EngineErrorOf(c.Action), c.Error) << c.What;
  // The failed deletions above must have left the objects as they were.
  EXPECT_EQ(book.GetObjectCount(), 2);

  const std::string saved = folder.File("deleted.xlsx");
  book.Save(FromUtf8(saved));
  EXPECT_EQ(RunPython(saved, kPackagePictures),
            "picture 1 1 " + Md5(folder, red) + "\npicture 5 4 " + Md5(folder, green) + "\n");

  // Comment boxes are objects of the sheet like any other; deleting one deletes its comment.
  TXlsFile objects(true);
  objects.Open(FromUtf8(kObjectsBook));
  constexpr int32_t kFirstComment = 1;
  const int32_t count = objects.GetObjectCount();
  // A block as large as the sheet finds every object, the comment boxes included.
  EXPECT_EQ(objects.GetObjectsInRange(TXlsCellRange::Create(1, 1, 1048576, 16384)).Count(), count);
  objects.DeleteObjectByIndex(kFirstComment);
  EXPECT_EQ(objects.GetObjectCount(), count - 1);
  const std::string notes = folder.File("notes.xls");
  objects.Save(FromUtf8(notes));
  // xlrd counts rows and columns from 0, so the remaining line is the comment of cell B3; the one
  // deleted with its box is gone.
  EXPECT_EQ(RunPython(notes, R"(book = xlrd.open_workbook(sys.argv[1])
for (row, col), note in sorted(book.sheet_by_index(0).cell_note_map.items()): print(row, col, note.text)
)"),
            "2 1 second, longer comment text\n");
}

// Changes the texts in memory, checks them there, and then has xlrd and the record script read
// them from the saved file, before a reopened copy has its text box emptied.
TEST(XlsFileObjects, TextsOfTextBoxesAndCommentBoxesAreSetWithTheirFonts) {
  TTempFolder folder;
  TXlsFile book(true);
  book.Open(FromUtf8(kObjectsBook));
  constexpr int32_t kFirstComment = 1, kTextBox = 6;
  book.SetObjectText(kFirstComment, u"", u"muudetud märkus");
  // A rich text keeps its fonts: a bold start in Arial, the rest in the text box's own font.
  TVxlFont bold = TVxlFont::InitArial();
  bold.Style = TVxlFontStyles::Bold;
  TVxlFont plain = TVxlFont::InitArial();
  plain.Name = u"Times New Roman";
  // Runs start at 0-based character positions: "Tähtis:" is 7 characters long, so the second font
  // begins at the space after the colon. The positions count characters and not UTF-8 bytes, of
  // which the ä takes two.
  book.SetObjectRichText(kTextBox, u"", TRichString::CreateWithRuns(u"Tähtis: kast", {{0, bold}, {7, plain}}));
  const IShapeProperties box = book.GetObjectProperties(kTextBox, false);
  EXPECT_EQ(box->GetText().GetText(), u"Tähtis: kast");
  const TRichString read = box->GetRichText(&book.DrawingWorkbook());
  ASSERT_EQ(read.RunCount(), 2);
  EXPECT_EQ(read.GetRun(0).Font.Style, TVxlFontStyles::Bold);
  EXPECT_EQ(read.GetRun(1).Font.Name, u"Times New Roman");

  const std::string saved = folder.File("texts.xls");
  book.Save(FromUtf8(saved));
  const std::string notes = RunPython(saved, R"(book = xlrd.open_workbook(sys.argv[1])
for (row, col), note in sorted(book.sheet_by_index(0).cell_note_map.items()): print(row, col, note.text)
)");
  EXPECT_EQ(notes, "1 0 muudetud märkus\n2 1 second, longer comment text\n");
  const std::string shapes = RunPython(saved, kDrawing);
  // In the file a font's style shows as a weight, 700 for bold and 400 for regular.
  EXPECT_NE(shapes.find("text box 'Tähtis: kast' [(0, 'Arial', 700), (7, 'Times New Roman', 400)]"), std::string::npos)
      << shapes;

  // An empty text takes the text box away.
  TXlsFile again(true);
  again.Open(FromUtf8(saved));
  again.SetObjectText(kTextBox, u"", u"");
  EXPECT_TRUE(again.GetObjectProperties(kTextBox, false)->GetText().IsEmpty());
  const std::string emptied = folder.File("emptied.xls");
  again.Save(FromUtf8(emptied));
  // Searches the whole output for the word, so a remnant of the old text in any text box of the
  // sheet would be found.
  EXPECT_EQ(RunPython(emptied, kDrawing).find("Tähtis"), std::string::npos);
  EXPECT_EQ(RunPython(emptied, R"(book = xlrd.open_workbook(sys.argv[1])
print(len(book.sheet_by_index(0).cell_note_map)))"), "2\n") << "the comments keep their boxes";
}

// The controls of the first sheet as a reader of the OBJ records finds them: object type, then the
// linked cell (ftCblsFmla or ftSbsFmla), the input range (ftLbsData), the macro (ftMacro) as their
// tokens (a 3-D reference with the sheet of its EXTERNSHEET entry), and ftSbs's minimum, maximum,
// increment, page and width.
const std::string kControls = std::string(kSheetRecords) + R"(book = xlrd.open_workbook(sys.argv[1])
def col(c): return chr(65 + (c & 0x3FFF))
def token(f):
    if not f: return '-'
    t = f[0] & 0x1F | 0x20
    if t == 0x24: r, c = struct.unpack_from('<HH', f, 1); return '%s%d' % (col(c), r + 1)
    if t == 0x3A:
        x, r, c = struct.unpack_from('<HHH', f, 1)
        return '%s!%s%d' % (book.sheet_names()[book._externsheet_info[x][1]], col(c), r + 1)
    if t == 0x25: r1, r2, c1, c2 = struct.unpack_from('<HHHH', f, 1); return '%s%d:%s%d' % (col(c1), r1 + 1, col(c2), r2 + 1)
    if t == 0x39: x, n = struct.unpack_from('<HH', f, 1); return 'name %s' % book.name_obj_list[n - 1].name
    return f.hex()
def formula(body, at):
    size = struct.unpack_from('<H', body, at)[0]
    if size == 0: return None
    cce = struct.unpack_from('<H', body, at + 2)[0]
    return body[at + 8:at + 8 + cce]
for rid, body in records:
    if rid == 0x5D:
        out = {}
        for ft, cb, at in xls.obj_parts(body):
            if ft == 0x15: out['type'] = struct.unpack_from('<H', body, at + 4)[0]
            # A formula's own size stands where other sub-records have theirs; a list's follows cbFContinued.
            if ft in (0x14, 0x0E): out['link'] = token(formula(body, at + 2))
            if ft == 0x04: out['macro'] = token(formula(body, at + 2))
            if ft == 0x0C: out['scroll'] = struct.unpack_from('<hhHH', body, at + 10) + struct.unpack_from('<H', body, at + 20)
            if ft == 0x13: out['range'] = token(formula(body, at + 4))
        print(out.get('type'), out.get('link', '-'), out.get('range', '-'), out.get('macro', '-'), out.get('scroll', '-'))
)";

TEST(XlsFileObjects, ControlsAreTiedToCellsRangesAndMacros) {
  TTempFolder folder;
  TXlsFile book(true);
  book.NewFile(2, 0);
  book.SetActiveSheet(1);
  // Sheets is 0-based while SetActiveSheet counts from 1. Both must mean the same sheet, because
  // the controls are added to this drawing directly and the calls on the workbook object then look
  // for them on the active sheet.
  TDrawing& drawing = book.Workbook().Sheets[0]->Drawing;
  TDrawing::TNewObjectContext context;
  context.Group = &book.Workbook().Globals().DrawingGroup;
  // The order fixes the object indexes used below. The two option buttons stand next to each other
  // and form one group.
  const TObjTemplate kinds[] = {TObjTemplate::CheckBox, TObjTemplate::ListBox,     TObjTemplate::Spinner,
                                TObjTemplate::RadioButton, TObjTemplate::RadioButton, TObjTemplate::Button};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    TClientAnchor anchor = TClientAnchor::InitDefault();
    anchor.Row1 = int32_t(i) * 3 + 1, anchor.Col1 = 2, anchor.Row2 = int32_t(i) * 3 + 2, anchor.Col2 = 3;
    drawing.AddFormControl(context, kinds[i], anchor, u"", nullptr, 0);
  }
  // Must follow the order of the kinds above and start at 1, since object indexes do. A control
  // inserted in one list and not in the other would shift the settings onto the wrong objects.
  enum { kCheckBox = 1, kListBox, kSpinner, kFirstOption, kSecondOption, kButton };
  const TCellAddress onOther = TCellAddress::CreateFull(u"Sheet2", 3, 2, true, true);
  book.SetObjectLinkedCell(kCheckBox, u"", onOther);
  book.SetObjectLinkedCell(kListBox, u"", TCellAddress::CreateAbs(1, 5, false, false));
  TCellAddressRange items;
  items.SetBoth(TCellAddress::CreateAbs(1, 1, true, true), TCellAddress::CreateAbs(5, 1, true, true));
  book.SetObjectInputRange(kListBox, u"", items);
  book.SetObjectSpinProperties(kSpinner, u"", CreateSpinProperties(5, 50, 5, 10, 20));
  // The minimum 5 and maximum 50 are not kept for a list; they are given so that the zeros
  // expected below show they were ignored.
  book.SetObjectSpinProperties(kListBox, u"", CreateSpinProperties(5, 50, 2, 3, 20));
  // Option buttons share their group's link, which the group's first button keeps.
  book.SetObjectLinkedCell(kSecondOption, u"", TCellAddress::CreateAbs(9, 4, true, false));
  book.SetObjectMacro(kButton, u"", u"Arvuta");
  // Kinds without the setting ignore it.
  book.SetObjectInputRange(kCheckBox, u"", items);
  book.SetObjectLinkedCell(kButton, u"", onOther);

  // Run once on the workbook in memory and once on the reopened file, so that a tie which is set
  // but not saved, or saved but not read, is caught by the second call.
  const auto expectTies = [&](TXlsFile& file) {
    EXPECT_EQ(file.GetObjectLinkedCell(kCheckBox, u""), onOther);
    EXPECT_EQ(file.GetObjectLinkedCell(kListBox, u"").GetA1Text(), u"E1");
    EXPECT_EQ(file.GetObjectInputRange(kListBox, u"").BottomRight, TCellAddress::CreateAbs(5, 1, true, true));
    EXPECT_TRUE(file.GetObjectInputRange(kCheckBox, u"").IsEmpty());
    EXPECT_EQ(file.GetObjectSpinProperties(kSpinner, u""), CreateSpinProperties(5, 50, 5, 10, 20));
    // A list's minimum and maximum are its items': they stay.
    EXPECT_EQ(file.GetObjectSpinProperties(kListBox, u""), CreateSpinProperties(0, 0, 2, 3, 20));
    EXPECT_EQ(file.GetObjectSpinProperties(kButton, u""), TSpinProperties()) << "zeros for a control without";
    // The address was set with an absolute row and a relative column, hence D$9. It was set on the
    // second button only, yet both must report it.
    EXPECT_EQ(file.GetObjectLinkedCell(kFirstOption, u"").GetA1Text(), u"D$9");
    EXPECT_EQ(file.GetObjectLinkedCell(kSecondOption, u"").GetA1Text(), u"D$9");
    EXPECT_TRUE(file.GetObjectLinkedCell(kButton, u"").IsEmpty());
    EXPECT_EQ(file.GetObjectMacro(kButton, u""), u"Arvuta");
  };
  expectTies(book);
  const std::string saved = folder.File("controls.xls");
  book.Save(FromUtf8(saved));
  TXlsFile reopened(true);
  reopened.Open(FromUtf8(saved));
  expectTies(reopened);
  // One line for each control in the order of the kinds: type, linked cell, input range, macro and
  // scroll values. The script drops the $ signs, so D$9 shows as D9. The second option button has
  // no link of its own, because its group's link is stored with the first.
  EXPECT_EQ(RunPython(saved, kControls),
            "11 Sheet2!B3 - - -\n"
            "18 E1 A1:A5 - (0, 0, 2, 3, 20)\n"
            "16 - - - (5, 50, 5, 10, 20)\n"
            "12 D9 - - -\n"
            "12 - - - -\n"
            "7 - - name Arvuta -\n");

  // Removing: empty values take the formulas away; the macro's name stays in the workbook.
  book.SetObjectLinkedCell(kCheckBox, u"", TCellAddress());
  book.SetObjectMacro(kButton, u"", u"");
  EXPECT_TRUE(book.GetObjectLinkedCell(kCheckBox, u"").IsEmpty());
  EXPECT_EQ(book.GetObjectMacro(kButton, u""), u"");
  // An input range has to lie on one sheet; corners on Sheet1 and Sheet2 are refused. Index 7 is
  // the first past the six controls.
  TCellAddressRange twoSheets;
  twoSheets.SetBoth(TCellAddress::CreateFull(u"Sheet1", 1, 1, false, false),
                    TCellAddress::CreateFull(u"Sheet2", 2, 1, false, false));
  EXPECT_EQ(EngineErrorOf([&] { book.SetObjectInputRange(kListBox, u"", twoSheets); }), "Xls 82");
  EXPECT_EQ(EngineErrorOf([&] { book.SetObjectLinkedCell(7, u"", onOther); }), "Vxl 5");
}

// The header and footer pictures of a binary file (olefile): the place names of the pictures in
// each sheet's header drawing, and the colour of each picture in the workbook's store (the records
// before the first sheet's BOF).
const std::string kHeaderPictures = testing::kXlsRecordsImport + R"(import io
from PIL import Image
every = xls.records(sys.argv[1])
for sheet in sorted({r.sheet for r in every if r.id == xls.HFPICTURE}):
    drawing = xls.header_drawing(every, sheet)
    if sheet == 0:
        starts = [i for i in range(len(drawing)) if drawing.startswith(b'\x89PNG', i)]
        print('store', [Image.open(io.BytesIO(drawing[i:])).convert('RGB').getpixel((0, 0)) for i in starts])
    else:
        names = ['LH', 'RHEVEN', 'CFFIRST', 'LF']
        print('sheet', sheet, [n for n in names if (n + '\0').encode('utf-16-le') in drawing])
)";

TEST(XlsFileObjects, HeaderAndFooterPicturesBySectionAndPages) {
  TTempFolder folder;
  const Bytes red = Picture(folder, "red.png", "red"), blue = Picture(folder, "blue.png", "blue");
  // Header and footer pictures have no cell to be anchored to, so their anchor is just a width and
  // a height.
  const auto sized = [](int64_t width, int64_t height) {
    IHeaderOrFooterImageProperties properties = CreateHeaderOrFooterImageProperties();
    properties->SetAnchor(InitObjectExtent(width, height));
    return properties;
  };
  using K = THeaderAndFooterKind;
  using P = THeaderAndFooterPos;
  TXlsFile book(true);
  EXPECT_EQ(
      EngineErrorOf([&] { book.SetHeaderFooterImage(K::Default, P::HeaderLeft, red, TXlsImgType::Png, nullptr); }),
      "Vxl 2");
  book.NewFile(2, 0);
  book.SetHeaderFooterImage(K::Default, P::HeaderLeft, red, TXlsImgType::Png, sized(100, 50));
  book.SetHeaderFooterImage(K::FirstPage, P::FooterCenter, blue, TXlsImgType::Png, sized(200, 80));
  // This picture is added only to be removed again below, which must leave neither its place name
  // nor its bytes in the saved file.
  book.SetHeaderFooterImage(K::EvenPages, P::HeaderRight, red, TXlsImgType::Png, sized(10, 10));
  // Replaced: picture and size; no bytes: removed (and removing what is not there changes nothing).
  book.SetHeaderFooterImage(K::Default, P::HeaderLeft, blue, TXlsImgType::Png, sized(120, 60));
  book.SetHeaderFooterImage(K::EvenPages, P::HeaderRight, {}, TXlsImgType::Png, nullptr);
  book.SetHeaderFooterImage(K::Default, P::FooterLeft, {}, TXlsImgType::Png, nullptr);

  // The state after all the calls above, with the last one for each place deciding: the left
  // header is the blue picture at 120 by 60, not the red one at 100 by 50.
  const struct {
    K Kind;
    P Section;
    const Bytes* Picture;  // nullptr: none
    int64_t Width, Height;
  } places[] = {
      {K::Default, P::HeaderLeft, &blue, 120, 60},
      {K::FirstPage, P::FooterCenter, &blue, 200, 80},
      {K::EvenPages, P::HeaderRight, nullptr, 0, 0},
      {K::Default, P::FooterCenter, nullptr, 0, 0},  // the first page's picture is no other page's
      {K::FirstPage, P::HeaderLeft, nullptr, 0, 0},
  };
  // An empty place must answer in three ways at once: type Unknown, nothing written to the stream
  // and null properties. The loop then goes on to the next place, as there is no size to compare.
  const auto expectPlaces = [&](TXlsFile& file, const char* where) {
    for (const auto& place : places) {
      TMemoryStream stream;
      const TXlsImgType type = file.GetHeaderFooterImage(place.Kind, place.Section, stream);
      const IHeaderOrFooterImageProperties properties = file.GetHeaderFooterImageProperties(place.Kind, place.Section);
      const std::string at = std::string(where) + ", kind " + std::to_string(int(place.Kind)) + " section " +
                             std::to_string(int(place.Section));
      if (place.Picture == nullptr) {
        EXPECT_EQ(type, TXlsImgType::Unknown) << at;
        EXPECT_EQ(stream.Bytes().size(), 0u) << at;
        EXPECT_EQ(properties, nullptr) << at;
        continue;
      }
      EXPECT_EQ(type, TXlsImgType::Png) << at;
      EXPECT_EQ(stream.Bytes(), *place.Picture) << at;
      // Inside a lambda a failed assertion leaves only the lambda. That is enough to keep the null
      // pointer from being used, and the rest of the test still runs.
      ASSERT_NE(properties, nullptr) << at;
      EXPECT_EQ(properties->GetAnchor().Width, place.Width) << at;
      EXPECT_EQ(properties->GetAnchor().Height, place.Height) << at;
    }
  };
  expectPlaces(book, "set");
  // Header pictures belong to a sheet, so the same place on the second sheet is empty. The second
  // sheet stays active from here on and is saved that way.
  book.SetActiveSheet(2);
  TMemoryStream none;
  EXPECT_EQ(book.GetHeaderFooterImage(K::Default, P::HeaderLeft, none), TXlsImgType::Unknown) << "another sheet";

  const std::string saved = folder.File("header.xls");
  book.Save(FromUtf8(saved));
  // The red picture went with the pictures that showed it.
  EXPECT_EQ(RunPython(saved, kHeaderPictures), "store [(0, 0, 255)]\nsheet 1 ['LH', 'CFFIRST']\n");
  TXlsFile again;
  again.OpenFile(FromUtf8(saved), TFileFormats::Automatic);
  again.SetActiveSheet(1);  // the file was saved with the second sheet active
  expectPlaces(again, "reopened");
}

}  // namespace
}  // namespace Vexilo
