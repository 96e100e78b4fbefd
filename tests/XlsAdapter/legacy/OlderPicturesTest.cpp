// Pictures through the older reading component and its workbook interface: added from bytes or a
// stream at a placement in pixels or in cells, read by position on the sheet or in the row of their
// anchor, replaced, cleared and deleted; saved as .xls, converted by ssconvert and read back by
// openpyxl (bytes and anchors). Comments of a real file read through the component as openpyxl
// reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/legacy/OlderApiTestSupport.h"
#include "XlsAdapter/legacy/VexiloImport.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

using namespace Vexilo;
using Vexilo::testing::PlatformMessage;
using Vexilo::testing::PythonOver;
using Vexilo::testing::RunCommand;
using Vexilo::UVxlMessages::ByteArray;
using Vexilo::UVxlMessages::TVxlAnchorType;
using Vexilo::UVxlMessages::TXlsImgTypes;

namespace {

using OlderPicturesTest = Vexilo::testing::TOlderComponentTest;

// A 6x4 PNG of the colour, as PIL writes it.
ByteArray Png(const Vexilo::testing::TTempFolder& folder, const std::string& color) {
  const std::string file = folder.File(color + ".png");
  RunCommand("/usr/bin/python3 -c \"from PIL import Image; Image.new('RGB', (6, 4), '" + color + "').save('" + file +
             "')\"");
  const std::string bytes = Vexilo::testing::ReadText(file);
  return ByteArray(bytes.begin(), bytes.end());
}

// An EMF of a header (frame 0, 0, 2100, 2970) and an end record.
ByteArray Emf() {
  ByteArray emf(108, 0);
  const auto put = [&](size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) emf[at + i] = uint8_t(value >> (8 * i));
  };
  put(0, 1), put(4, 108), put(32, 2100), put(36, 2970), put(40, 0x464D4520), put(44, 0x10000), put(48, 128), put(52, 2);
  const ByteArray end = {14, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0};
  emf.insert(emf.end(), end.begin(), end.end());
  return emf;
}

UVxlMessages::TImageProperties Cells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  UVxlMessages::TImageProperties properties;
  properties.Row1 = row1, properties.Col1 = col1, properties.Row2 = row2, properties.Col2 = col2;
  properties.dx2 = 512, properties.dy2 = 128;
  return properties;
}

std::string AnchorText(const UVxlMessages::TClientAnchor& a) {
  return std::to_string(a.Flag) + " " + std::to_string(a.Row1) + "/" + std::to_string(a.Dy1) + "," +
         std::to_string(a.Col1) + "/" + std::to_string(a.Dx1) + " " + std::to_string(a.Row2) + "/" +
         std::to_string(a.Dy2) + "," + std::to_string(a.Col2) + "/" + std::to_string(a.Dx2);
}

}  // namespace

TEST_F(OlderPicturesTest, PicturesAreAddedFoundByRowAndReadBackByAnotherProgram) {
  EXPECT_EQ(PlatformMessage([&] { import_.PicturesCount(); }), u"There is no open file");
  import_.NewFile(2);
  const ByteArray red = Png(temp_, "red"), blue = Png(temp_, "blue"), green = Png(temp_, "green");
  import_.AddPicture(red, TXlsImgTypes::xli_Png, Cells(5, 2, 8, 4), TVxlAnchorType::at_MoveAndResize);
  TMemoryStream stream(blue);
  import_.AddPicture(stream, TXlsImgTypes::xli_Png, Cells(2, 6, 4, 7), TVxlAnchorType::at_DontMoveAndDontResize);
  // 25 pixels into row 5 of a sheet of 17-pixel rows and 80-pixel columns: 8 pixels into row 6.
  import_.AddPicture(green, TXlsImgTypes::xli_Png, 5, 1, 25, 0, 40, 64, TVxlAnchorType::at_MoveAndDontResize);
  ASSERT_EQ(import_.PicturesCount(), 3);

  UExcelAdapter::TExcelFile& book = *import_.GetWorkbook();
  EXPECT_EQ(book.GetPicturesCount(5), 0) << "no index of rows before BeginSheet";
  book.BeginSheet();
  const struct {
    int32_t Row, Count;
    std::vector<const ByteArray*> Pictures;
  } rows[] = {{2, 1, {&blue}}, {5, 1, {&red}}, {6, 1, {&green}}, {3, 0, {}}, {0, 3, {&red, &blue, &green}}};
  for (const auto& row : rows) {
    EXPECT_EQ(book.GetPicturesCount(row.Row), row.Count) << "row " << row.Row;
    for (size_t pos = 0; pos < row.Pictures.size(); ++pos) {
      TMemoryStream bytes;
      TXlsImgTypes type = TXlsImgTypes::xli_Unknown;
      UVxlMessages::TClientAnchor anchor;
      book.GetPicture(row.Row, int32_t(pos), &bytes, type, anchor);
      EXPECT_EQ(type, TXlsImgTypes::xli_Png);
      EXPECT_EQ(bytes.Bytes(), *row.Pictures[pos]) << "row " << row.Row << " position " << pos;
    }
  }
  TMemoryStream none;
  TXlsImgTypes type = TXlsImgTypes::xli_Unknown;
  UVxlMessages::TClientAnchor anchor;
  import_.GetPicture(1, nullptr, type, anchor);
  EXPECT_EQ(AnchorText(anchor), "3 2/0,6/0 4/128,7/512");
  import_.GetPicture(2, nullptr, type, anchor);
  EXPECT_EQ(AnchorText(anchor), "2 6/120,1/0 8/210,1/819");

  // Through the other sheet nothing is found.
  import_.SetActiveSheet(2);
  book.BeginSheet();
  EXPECT_EQ(book.GetPicturesCount(2), 0);
  import_.SetActiveSheet(1);

  const std::string xls = temp_.File("pictures.xls"), converted = temp_.File("pictures.xlsx");
  adapter_.SetSaveFormat(1u << uint8_t(TExcelXSaveFormat::snxXLS));
  import_.Save(FromUtf8(xls));
  ASSERT_EQ(RunCommand("ssconvert '" + xls + "' '" + converted + "' >/dev/null 2>&1; echo $?"), "0\n");
  // A picture that neither moves nor sizes with the cells has no first cell in the package.
  EXPECT_EQ(PythonOver(converted, R"(import hashlib, warnings
warnings.simplefilter('ignore')
lines = []
for image in openpyxl.load_workbook(sys.argv[1]).worksheets[0]._images:
    cell = getattr(image.anchor, '_from', None)
    lines.append(('%d %d' % (cell.row + 1, cell.col + 1) if cell else 'absolute') + ' ' +
                 hashlib.md5(image._data()).hexdigest()[:8])
print('\n'.join(sorted(lines))))"),
            PythonOver(temp_.File("blue.png"), R"(import hashlib
def md5(name): return hashlib.md5(open(sys.argv[1].replace('blue', name), 'rb').read()).hexdigest()[:8]
print(5, 2, md5('red'))
print(6, 1, md5('green'))
print('absolute', md5('blue')))"));
}

TEST_F(OlderPicturesTest, PicturesAreReplacedMovedClearedAndDeleted) {
  import_.NewFile(1);
  const ByteArray red = Png(temp_, "red"), blue = Png(temp_, "blue");
  import_.AddPicture(red, TXlsImgTypes::xli_Png, Cells(2, 2, 4, 3), TVxlAnchorType::at_MoveAndResize);
  import_.AddPicture(red, TXlsImgTypes::xli_Png, Cells(10, 2, 12, 3), TVxlAnchorType::at_MoveAndResize);
  import_.AddPicture(Emf(), TXlsImgTypes::xli_Emf, Cells(20, 2, 22, 3), TVxlAnchorType::at_MoveAndResize);

  // Replaced and moved at once (20 x 64 pixels: into row 8, most of column 3); then placed by pixels
  // in column 250, eight 80-pixel columns wide: its last column would be 257, past the sheet's 256,
  // so it moves left by one and ends there.
  import_.AssignPicture(0, blue, TXlsImgTypes::xli_Png, 7, 3, 0, 0, 20, 64, TVxlAnchorType::at_MoveAndResize);
  TMemoryStream bytes;
  TXlsImgTypes type = TXlsImgTypes::xli_Unknown;
  UVxlMessages::TClientAnchor anchor;
  import_.GetPicture(0, &bytes, type, anchor);
  EXPECT_EQ(bytes.Bytes(), blue);
  EXPECT_EQ(AnchorText(anchor), "0 7/0,3/0 8/45,3/819");
  import_.AssignPictureProperties(1, 1, 250, 0, 0, 20, 80 * 8, TVxlAnchorType::at_MoveAndResize);
  import_.GetPicture(1, nullptr, type, anchor);
  EXPECT_EQ(anchor.Col2, 256);
  EXPECT_EQ(anchor.Col1, 249);

  // A metafile goes out in its compressed form: the header says how long the metafile is.
  TMemoryStream compressed;
  import_.GetPicture(2, &compressed, type, anchor);
  EXPECT_EQ(type, TXlsImgTypes::xli_Emf);
  ASSERT_GT(compressed.Bytes().size(), 34u);
  EXPECT_EQ(compressed.Bytes()[0] | (compressed.Bytes()[1] << 8), int(Emf().size()));
  EXPECT_EQ(compressed.Bytes()[33], 0xFE);

  import_.ClearPicture(1);  // by the workbook's number: the first picture
  import_.DeletePicture(3);
  EXPECT_EQ(import_.PicturesCount(), 2);
  bytes.Clear();
  import_.GetPicture(0, &bytes, type, anchor);
  EXPECT_NE(bytes.Bytes(), blue) << "cleared";
  EXPECT_EQ(type, TXlsImgTypes::xli_Bmp);
}

TEST_F(OlderPicturesTest, RealFilesGiveThePicturesAndCommentsOpenpyxlReads) {
  // A picture of a binary file: its bytes and first cell as openpyxl reads ssconvert's package of it.
  const std::string picture = Vexilo::testing::RealFixture("xlrd/picture_in_cell.xls");
  const std::string converted = temp_.File("picture_in_cell.xlsx");
  ASSERT_EQ(RunCommand("ssconvert '" + picture + "' '" + converted + "' >/dev/null 2>&1; echo $?"), "0\n");
  const std::string pictureScript = R"(import hashlib, warnings
warnings.simplefilter('ignore')
for image in openpyxl.load_workbook(sys.argv[1]).worksheets[0]._images:
    print(image.anchor._from.row + 1, image.anchor._from.col + 1, hashlib.md5(image._data()).hexdigest()))";
  import_.OpenFile(FromUtf8(picture));
  ASSERT_EQ(import_.PicturesCount(), 1);
  TMemoryStream bytes;
  TXlsImgTypes type = TXlsImgTypes::xli_Unknown;
  UVxlMessages::TClientAnchor anchor;
  import_.GetPicture(0, &bytes, type, anchor);
  EXPECT_EQ(type, TXlsImgTypes::xli_Png);
  const std::string saved = temp_.File("picture.png");
  std::ofstream(saved, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.Bytes().data()), std::streamsize(bytes.Bytes().size()));
  EXPECT_EQ(PythonOver(converted, pictureScript),
            std::to_string(anchor.Row1) + " " + std::to_string(anchor.Col1) + " " +
                RunCommand("md5sum '" + saved + "'").substr(0, 32) + "\n");

  // The comments of a package, by row and position in the row.
  const std::string file = Vexilo::testing::RealFixture("xlsxwriter/comment01.xlsx");
  const std::string expected = PythonOver(file, R"(for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows():
    for cell in row:
        if cell.comment: print(cell.row, cell.column, cell.comment.text))");
  import_.OpenFile(FromUtf8(file));
  UExcelAdapter::TExcelFile& book = *import_.GetWorkbook();
  std::string read;
  for (int32_t row = 1; row <= 20; ++row)
    for (int32_t pos = 0; pos < book.GetCommentsCount(row); ++pos)
      read += std::to_string(row) + " " + std::to_string(book.GetCommentColumn(row, pos)) + " " +
              ToUtf8(book.GetComments(row, pos)) + "\n";
  EXPECT_EQ(read, expected);
  EXPECT_EQ(import_.GetCellComment(2, 2), u"Some text");
}

TEST_F(OlderPicturesTest, PicturesOfPackagesComeWithTheBytesAndAnchorsOpenpyxlReads) {
  // Each picture as openpyxl reads it, in the older anchor's terms: how it follows the cells (0 moves
  // and sizes, 2 only moves, 3 neither), first and last cell 1-based with their offsets in 1/255 of
  // the row's height and 1/1024 of the column's width (rows of the default height, columns of the
  // default 64 pixels), and the md5 of its bytes.
  const std::string pictureScript = R"(import hashlib, warnings
warnings.simplefilter('ignore')
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
assert not sheet.row_dimensions and not sheet.column_dimensions, 'rows or columns of their own size'
row, col = sheet.sheet_format.defaultRowHeight * 12700, 64 * 9525
flags = {None: 0, 'twoCell': 0, 'oneCell': 2, 'absolute': 3}
for image in sheet._images:
    a = image.anchor
    print(flags[a.editAs], '%d/%d,%d/%d %d/%d,%d/%d' % (
        a._from.row + 1, round(a._from.rowOff / row * 255), a._from.col + 1, round(a._from.colOff / col * 1024),
        a.to.row + 1, round(a.to.rowOff / row * 255), a.to.col + 1, round(a.to.colOff / col * 1024)),
        image.format, hashlib.md5(image._data()).hexdigest()))";
  for (const char* name : {"image01.xlsx", "image_anchor01.xlsx", "object_position01.xlsx"}) {
    SCOPED_TRACE(name);
    const std::string file = Vexilo::testing::RealFixture(std::string("xlsxwriter/") + name);
    const std::string expected = PythonOver(file, pictureScript);
    ASSERT_NE(expected.find("png"), std::string::npos) << expected;
    import_.OpenFile(FromUtf8(file));
    std::string read;
    for (int32_t pos = 0; pos < import_.PicturesCount(); ++pos) {
      TMemoryStream bytes;
      TXlsImgTypes type = TXlsImgTypes::xli_Unknown;
      UVxlMessages::TClientAnchor anchor;
      import_.GetPicture(pos, &bytes, type, anchor);
      const std::string saved = temp_.File("picture.bin");
      std::ofstream(saved, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.Bytes().data()), std::streamsize(bytes.Bytes().size()));
      read += AnchorText(anchor) + " " + (type == TXlsImgTypes::xli_Png ? "png" : "other") + " " +
              RunCommand("md5sum '" + saved + "'").substr(0, 32) + "\n";
    }
    EXPECT_EQ(read, expected);
  }
}
