// Excel 95 streams built byte by byte, for what gnumeric's export does not write: code pages other
// than 1252, a cell font's character set, the caller's encoding, encryption and damaged records,
// pictures (OBJ and IMDATA records), column-width flags, notes and COUNTRY records in sheets,
// sections whose BOF names a kind the engine keeps as records, and a WINDOW1 with continuations.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/graphics/UIImage.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"
#include "support/XlsRecordsScript.h"

namespace Vexilo {
namespace {

using testing::AsGnumericSeesIt;
using testing::EngineErrorOf;
using testing::GnumericRecalculated;
using testing::RunPython;
using testing::TTempFolder;
using Bytes = std::vector<uint8_t>;

Bytes Word(uint16_t value) { return {uint8_t(value & 0xFF), uint8_t(value >> 8)}; }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes TextBytes(const std::string& bytes) { return Bytes(bytes.begin(), bytes.end()); }

// Records of an Excel 95 stream.
Bytes Record(uint16_t id, const Bytes& body) { return Join({Word(id), Word(uint16_t(body.size())), body}); }
Bytes Bof(uint16_t type) { return Record(0x0809, Join({Word(0x0500), Word(type), Word(0x096C), Word(0x07C9)})); }
Bytes Eof() { return Record(0x000A, {}); }
// 10 points, plain, automatic colour, Arial in the given character set.
Bytes Font(uint8_t charset) {
  Bytes body = Join({Word(200), Word(0), Word(0x7FFF), Word(400), Word(0), Bytes{0, 0, charset, 0, 5}, TextBytes("Arial")});
  return Record(0x0031, body);
}
// A cell XF (parent style 0) or the style XF 0, with its font.
Bytes Xf(uint16_t font, bool style) {
  Bytes body = Join({Word(font), Word(0), Word(style ? 0xFFF5 : 0x0001), Word(0x0020), Bytes(8, 0)});
  return Record(0x00E0, body);
}
Bytes Label(uint16_t col, uint16_t xf, const std::string& bytes) {
  return Record(0x0204, Join({Word(0), Word(col), Word(xf), Word(uint16_t(bytes.size())), TextBytes(bytes)}));
}

struct TBook {
  Bytes Globals;  // the records between the globals' BOF and the BOUNDSHEET
  std::string SheetName;
  Bytes Cells;    // the sheet's records between its BOF and EOF
};

// A sheet of an Excel 95 stream: its BOUNDSHEET's visibility and kind, its BOF's type, its records.
struct TSheetStream {
  std::string Name;
  uint8_t Visibility = 0;  // 0 visible, 1 hidden, 2 very hidden
  uint8_t Kind = 0;        // 0 worksheet, 2 chart, 6 VBA module
  uint16_t BofType = 0x0010;
  Bytes Records;
};

// The compound file with the "Book" stream: globals (BOF, extra records, two fonts, the second of
// character set 204, XF 0 style, XF 1 over font 0, XF 2 over font 1, the BOUNDSHEETs, EOF), then
// the sheets.
Bytes Workbook(const Bytes& globals, const std::vector<TSheetStream>& sheets) {
  const Bytes head = Join({Bof(0x0005), globals, Font(0), Font(204), Xf(0, true), Xf(0, false), Xf(1, false)});
  Bytes stream = head;
  for (const TSheetStream& sheet : sheets)
    stream = Join({stream, Record(0x0085, Join({Bytes(4, 0), Bytes{sheet.Visibility, sheet.Kind},
                                                Bytes{uint8_t(sheet.Name.size())}, TextBytes(sheet.Name)}))});
  stream = Join({stream, Eof()});
  size_t boundSheet = head.size();
  for (const TSheetStream& sheet : sheets) {
    PutUInt32At(stream, boundSheet + 4, uint32_t(stream.size()));
    boundSheet += 4 + 4 + 2 + 1 + sheet.Name.size();
    stream = Join({stream, Bof(sheet.BofType), sheet.Records, Eof()});
  }
  TMemoryStream file;
  WriteNewOle2File(file, {{u"Book", false, stream}});
  return file.Bytes();
}

// One worksheet.
Bytes Workbook(const TBook& book) { return Workbook(book.Globals, {{book.SheetName, 0, 0, 0x0010, book.Cells}}); }

struct TOpened {
  std::string SheetName, Label1, Label2;
};

void OpenInto(TXlsFile& workbook, const Bytes& file, std::string_view encoding = {}) {
  TMemoryStream stream(file);
  workbook.OpenStreamWithEncoding(stream, TFileFormats::Automatic, u'\t', 1, 1, {}, encoding, true);
}

TOpened Open(const Bytes& file, std::string_view encoding = {}) {
  TXlsFile workbook;
  OpenInto(workbook, file, encoding);
  int32_t xf = 0;
  return {ToUtf8(workbook.GetSheetName(1)), ToUtf8(workbook.GetCellValue(1, 1, xf).ToString().ToString()),
          ToUtf8(workbook.GetCellValue(1, 2, xf).ToString().ToString())};
}

TEST(Excel95Streams, TextsAreReadInTheCodePageOfTheBookOfTheCellFontOrOfTheCaller) {
  struct TCase {
    const char* Name;
    Bytes Globals;
    std::string Bytes1, Bytes2;  // the sheet name and first label; the second label (font charset 204)
    const char* Encoding;
    TOpened Expected;
  } cases[] = {
      // Without CODEPAGE the book's texts are Windows-1252; the font of charset 204 reads 1251.
      {"no code page", {}, "\xCB\xE8\xF1\xF2", "\xCB\xE8\xF1\xF2", "", {"\xC3\x8B\xC3\xA8\xC3\xB1\xC3\xB2", "\xC3\x8B\xC3\xA8\xC3\xB1\xC3\xB2", "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82"}},
      {"1251", Record(0x0042, Word(1251)), "\xCB\xE8\xF1\xF2", "\xCB\xE8\xF1\xF2", "", {"\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82", "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82", "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82"}},
      // 1200: the byte count covers two bytes a character.
      {"1200", Record(0x0042, Word(1200)), std::string("\xA9\x03\x41\x00", 4), "\xC4\xE0", "", {"\xCE\xA9" "A", "\xCE\xA9" "A", "\xD0\x94\xD0\xB0"}},
      // The caller's encoding wins over CODEPAGE; the font's character set still wins for its cells.
      {"caller", Record(0x0042, Word(1251)), "\xC4\xE0", "\xC4\xE0", "windows-1253", {"\xCE\x94\xCE\xB0", "\xCE\x94\xCE\xB0", "\xD0\x94\xD0\xB0"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBook book{c.Globals, c.Bytes1, Join({Label(0, 1, c.Bytes1), Label(1, 2, c.Bytes2)})};
    const TOpened opened = Open(Workbook(book), c.Encoding);
    EXPECT_EQ(opened.SheetName, c.Expected.SheetName);
    EXPECT_EQ(opened.Label1, c.Expected.Label1);
    EXPECT_EQ(opened.Label2, c.Expected.Label2);
  }
}

// A LABEL whose text runs on into CONTINUE records, as gnumeric's Excel 95 writer makes it: the
// count says 32,767 characters, the LABEL holds 2,072 of them and CONTINUE records the rest. The text
// is read as far as the records go, and the cell after it is read as usual; a count past a LABEL
// without CONTINUE records keeps what the LABEL holds. xlrd opens the file and reads the LABEL's own
// characters.
TEST(Excel95Streams, ALabelTextRunsOnIntoItsContinueRecords) {
  std::string text;
  for (int32_t i = 0; i < 2072 + 2080 + 500; ++i) text += char('A' + i % 26);
  const Bytes label = Join({Word(0), Word(0), Word(1), Word(32767), TextBytes(text.substr(0, 2072))});
  const Bytes cells = Join({Record(0x0204, label), Record(0x003C, TextBytes(text.substr(2072, 2080))),
                            Record(0x003C, TextBytes(text.substr(4152))), Label(1, 1, "after")});
  const Bytes file = Workbook(TBook{{}, "Long", cells});
  const TOpened opened = Open(file);
  EXPECT_EQ(opened.SheetName, "Long");
  EXPECT_EQ(opened.Label1.size(), text.size());
  EXPECT_EQ(opened.Label1, text);
  EXPECT_EQ(opened.Label2, "after");
  TTempFolder folder;
  std::ofstream(folder.File("long.xls"), std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  EXPECT_EQ(RunPython(folder.File("long.xls"), "sheet = xlrd.open_workbook(sys.argv[1], logfile=open('/dev/null', 'w')).sheet_by_index(0)\n"
                                               "print(sheet.name, len(sheet.cell_value(0, 0)), sheet.cell_value(0, 0)[:5], sheet.cell_value(0, 1))"),
            "Long 2072 ABCDE after\n");
  const Bytes cut = Record(0x0204, Join({Word(0), Word(0), Word(1), Word(40), TextBytes("abc")}));
  EXPECT_EQ(Open(Workbook(TBook{{}, "Cut", Join({cut, Label(1, 1, "after")})})).Label1, "abc");
}

TEST(Excel95Streams, EncryptedAndDamagedStreamsFailWithTheEngineErrors) {
  const Bytes formulaHead = Join({Word(0), Word(2), Word(1), Bytes(8, 0), Word(0), Bytes(4, 0)});
  struct TCase {
    const char* Name;
    Bytes Globals, Cells;
    std::string Expected;
  } cases[] = {
      {"FILEPASS", Record(0x002F, Bytes(6, 0)), {}, "Xls 54"},
      {"NAME under 14 bytes", Record(0x0018, Bytes(10, 0)), {}, "Xls 4"},
      {"NAME longer than its record", Record(0x0018, Join({Bytes{0, 0, 0, 20}, Bytes(10, 0), TextBytes("Ab")})), {}, "Xls 4"},
      {"NAME formula past its record", Record(0x0018, Join({Bytes{0, 0, 0, 1}, Word(9), Bytes(8, 0), TextBytes("A"), Bytes{0x1E, 1}})), {}, "Xls 4"},
      {"NAME with token 0x18", Record(0x0018, Join({Bytes{0, 0, 0, 1}, Word(1), Bytes(8, 0), TextBytes("A"), Bytes{0x18}})), {}, "Xls 10"},
      {"FORMULA with token 0x18", {}, Record(0x0006, Join({formulaHead, Word(1), Bytes{0x18}})), "Xls 10"},
      {"FORMULA with a cut reference", {}, Record(0x0006, Join({formulaHead, Word(2), Bytes{0x24, 0}})), "Xls 10"},
      {"array constant without its values", {}, Record(0x0006, Join({formulaHead, Word(8), Bytes{0x60}, Bytes(7, 0), Bytes{2, 1}})), "Xls 10"},
      {"array constant of an unknown value type", {}, Record(0x0006, Join({formulaHead, Word(8), Bytes{0x60}, Bytes(7, 0), Bytes{1, 1, 0, 7}, Bytes(8, 0)})), "Xls 10"},
      {"CHOOSE table past the formula", {}, Record(0x0006, Join({formulaHead, Word(4), Bytes{0x19, 0x04, 0x40, 0}})), "Xls 10"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Bytes file = Workbook({c.Globals, "Sheet1", c.Cells});
    EXPECT_EQ(EngineErrorOf([&] { Open(file); }), c.Expected);
  }
}

// An OBJ record of the type whose corners are (column, offset, row, offset) twice; flags 0x06 moves
// and sizes with the cells.
Bytes Obj(uint16_t type, uint16_t flags, std::initializer_list<uint16_t> corners) {
  Bytes body = Join({Word(1), Word(0), Word(type), Word(1), Word(flags)});
  for (const uint16_t value : corners) body = Join({body, Word(value)});
  return Record(0x005D, Join({body, Bytes(6, 0)}));
}
// IMDATA of the format and environment whose data is cut into the record and CONTINUE records at
// the given sizes (the last piece takes the rest).
Bytes ImData(uint16_t format, uint16_t environment, const Bytes& data, std::initializer_list<size_t> cuts = {}) {
  Bytes head = Join({Word(format), Word(environment), Word(uint16_t(data.size())), Word(0)});
  size_t at = 0;
  Bytes records;
  bool first = true;
  const auto piece = [&](size_t size) {
    const Bytes bytes(data.begin() + int64_t(at), data.begin() + int64_t(at + size));
    records = Join({records, first ? Record(0x007F, Join({head, bytes})) : Record(0x003C, bytes)});
    first = false;
    at += size;
  };
  for (const size_t cut : cuts) piece(cut);
  piece(data.size() - at);
  return records;
}
Bytes DWord(uint32_t value) { return Join({Word(uint16_t(value)), Word(uint16_t(value >> 16))}); }

// 3 x 2 pixels of 24 bits under a 12-byte core header, rows bottom up, each padded to 4 bytes:
// red, green, blue over white, black, (10, 20, 30).
Bytes CoreBitmap() {
  return Join({DWord(12), Word(3), Word(2), Word(1), Word(24),
               Bytes{0xFF, 0xFF, 0xFF, 0, 0, 0, 30, 20, 10, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0}});
}
// 2 x 2 pixels of 8 bits through a colour table of two entries, (192, 128, 64) and (51, 34, 17):
// the pixels start behind the 40-byte header and the table.
Bytes PaletteBitmap() {
  return Join({DWord(40), DWord(2), DWord(2), Word(1), Word(8), DWord(0), DWord(0), DWord(0), DWord(0), DWord(2),
               DWord(0), Bytes{64, 128, 192, 0, 17, 34, 51, 0}, Bytes{1, 0, 0, 0, 0, 1, 0, 0}});
}
// A metafile as IMDATA holds it: mapping mode and extents, then a metafile header and its end record.
Bytes Metafile() {
  return Join({Word(8), Word(1000), Word(500), Word(0), Bytes{1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
               Bytes{3, 0, 0, 0, 0, 0}});
}

const char* const kPicturePixels = R"(import openpyxl, warnings, io
from PIL import Image
warnings.simplefilter('ignore')
book = openpyxl.load_workbook(sys.argv[1])
for image in sorted(book.worksheets[0]._images, key=lambda i: (i.anchor._from.row, i.anchor._from.col)):
    f, t = image.anchor._from, getattr(image.anchor, 'to', None)
    pixels = Image.open(io.BytesIO(image._data())).convert('RGB')
    print(f.row, f.col, f'{t.row} {t.col}' if t else type(image.anchor).__name__, pixels.size, list(pixels.getdata()))
)";

TEST(Excel95Streams, PicturesOfImDataRecordsStandAtTheCornersOfTheirObjRecords) {
  const Bytes number = Record(0x0203, Join({Word(0), Word(0), Word(1), Bytes(8, 0)}));
  const Bytes cells = Join({
      // Kept: a bitmap cut over a CONTINUE record, a bitmap with a colour table, a metafile.
      Obj(8, 0x06, {1, 100, 2, 50, 3, 200, 6, 10}), ImData(9, 1, CoreBitmap(), {20}),
      Obj(8, 0x04, {5, 100, 10, 50, 6, 0, 12, 0}), ImData(9, 1, PaletteBitmap()),
      Obj(8, 0x02, {8, 0, 1, 0, 9, 0, 2, 0}), ImData(2, 1, Metafile(), {10}),
      // Not: a record between OBJ and IMDATA, an OBJ of a line, a Macintosh picture, a bitmap that
      // cannot be read, IMDATA without OBJ.
      Obj(8, 0x06, {0, 0, 20, 0, 1, 0, 21, 0}), number, ImData(9, 1, CoreBitmap()),
      Obj(1, 0x06, {0, 0, 22, 0, 1, 0, 23, 0}), ImData(9, 1, CoreBitmap()),
      Obj(8, 0x06, {0, 0, 24, 0, 1, 0, 25, 0}), ImData(2, 2, Metafile()),
      Obj(8, 0x06, {0, 0, 26, 0, 1, 0, 27, 0}), ImData(9, 1, Bytes(30, 7)),
      ImData(9, 1, CoreBitmap())});
  TXlsFile book(true);
  OpenInto(book, Workbook({{}, "Pildid", cells}));
  ASSERT_EQ(book.GetImageCount(), 3);
  struct TExpected {
    TXlsImgType Type;
    int32_t AnchorType, Row1, Dy1, Col1, Dx1, Row2, Dy2, Col2, Dx2;
  } expected[] = {{TXlsImgType::Png, 0, 3, 50, 2, 100, 7, 10, 4, 200},
                  {TXlsImgType::Png, 2, 11, 50, 6, 100, 13, 0, 7, 0},
                  {TXlsImgType::Wmf, 3, 2, 0, 9, 0, 3, 0, 10, 0}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TExpected& e = expected[i];
    const TClientAnchor anchor = book.GetImageProperties(i + 1)->GetAnchor();
    EXPECT_EQ((std::vector<int32_t>{anchor.AnchorType, anchor.Row1, anchor.Dy1, anchor.Col1, anchor.Dx1, anchor.Row2,
                                    anchor.Dy2, anchor.Col2, anchor.Dx2}),
              (std::vector<int32_t>{e.AnchorType, e.Row1, e.Dy1, e.Col1, e.Dx1, e.Row2, e.Dy2, e.Col2, e.Dx2}));
    TMemoryStream image;
    EXPECT_EQ(book.GetImage(i + 1, image), e.Type);
  }
  // The metafile keeps its bytes past the mapping mode and extents.
  TMemoryStream metafile;
  book.GetImage(3, metafile);
  const Bytes stored = Metafile(), records(stored.begin() + 8, stored.end());
  ASSERT_GE(metafile.Bytes().size(), records.size());
  EXPECT_EQ(Bytes(metafile.Bytes().end() - int64_t(records.size()), metafile.Bytes().end()), records);

  // Gnumeric finds both bitmaps at their corners with their pixels; the one that moves without
  // sizing has only its first corner there.
  TTempFolder folder;
  const std::string saved = folder.File("pildid.xls"), converted = folder.File("pildid.xlsx");
  book.Save(FromUtf8(saved));
  ASSERT_EQ(std::system(("ssconvert '" + saved + "' '" + converted + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(RunPython(converted, kPicturePixels),
            "2 1 6 3 (3, 2) [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0), (10, 20, 30)]\n"
            "10 5 OneCellAnchor (2, 2) [(192, 128, 64), (51, 34, 17), (51, 34, 17), (192, 128, 64)]\n");
}

// A NOTE of an Excel 95 sheet: the row, the column, the count of the whole text's characters and
// as much of the text as the record holds (2048 characters at most), the rest in NOTE records of
// row 0xFFFF that count their own pieces. Each note becomes a comment of its cell, in the book's
// code page, with its whole text; a piece with no note before it on its sheet, and a note in a
// chart sheet, make none. Saved as .xls and as .xlsx the comments are where xlrd and openpyxl read them.
TEST(Excel95Streams, NotesBecomeCommentsOfTheirCellsWithTheirWholeText) {
  const auto note = [](uint16_t row, uint16_t col, uint16_t count, const std::string& piece) {
    return Record(0x001C, Join({Word(row), Word(col), Word(count), TextBytes(piece)}));
  };
  std::string longText;
  for (int32_t i = 0; i < 2048 + 2048 + 300; ++i) longText += char('a' + i % 26);
  const Bytes cells = Join({note(0xFFFF, 0, 5, "stray"), Label(0, 1, "x"), note(0, 0, 6, "M\xE4rkus"),
                            note(4, 2, uint16_t(longText.size()), longText.substr(0, 2048)),
                            note(0xFFFF, 0, 2048, longText.substr(2048, 2048)), note(0xFFFF, 0, 300, longText.substr(4096))});
  const Bytes chart = Join({Record(0x1001, Word(0)), Record(0x1002, Bytes(16, 0)), note(1, 1, 4, "none")});
  TXlsFile book(true);
  OpenInto(book, Workbook(Record(0x0042, Word(1252)), {{"Notes", 0, 0, 0x0010, cells}, {"Chart", 0, 2, 0x0020, chart}}));
  book.SetActiveSheet(1);
  EXPECT_EQ((std::vector<int32_t>{book.GetCommentCountInRow(1), book.GetCommentCountInRow(2), book.GetCommentCountInRow(5)}),
            (std::vector<int32_t>{1, 0, 1}));
  EXPECT_EQ(ToUtf8(book.GetCellComment(1, 1).Value), "M\xC3\xA4rkus");
  EXPECT_EQ(ToUtf8(book.GetCellComment(5, 3).Value), longText);
  EXPECT_EQ(ToUtf8(book.GetCellComment(1, 2).Value), "");
  TTempFolder folder;
  const std::string xls = folder.File("notes.xls"), xlsx = folder.File("notes.xlsx");
  // Nothing of the notes is lost; a package has no form for the chart of the chart sheet's records.
  const auto losses = [&] {
    std::vector<std::string> kinds;
    for (const auto& loss : book.LastSaveLosses()) kinds.push_back(std::to_string(int32_t(loss->ErrorKind())));
    return kinds;
  };
  book.Save(FromUtf8(xls));
  EXPECT_EQ(losses(), std::vector<std::string>{});
  book.Save(FromUtf8(xlsx));
  EXPECT_EQ(losses(), std::vector<std::string>{std::to_string(int32_t(VexiloError::ChartsLeftOut))});
  const std::string expected = "(0, 0, 'M\xC3\xA4rkus') (4, 2, " + std::to_string(longText.size()) + ", 'abcde', '" +
                               longText.substr(longText.size() - 5) + "')\n";
  EXPECT_EQ(RunPython(xls, "notes = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_note_map\n"
                           "a, c = notes[(0, 0)].text, notes[(4, 2)].text\n"
                           "print((0, 0, a), (4, 2, len(c), c[:5], c[-5:]))"),
            expected);
  EXPECT_EQ(RunPython(xlsx, "import openpyxl\nws = openpyxl.load_workbook(sys.argv[1])['Notes']\n"
                            "a, c = ws['A1'].comment.text, ws['C5'].comment.text\n"
                            "print((0, 0, a), (4, 2, len(c), c[:5], c[-5:]))"),
            expected);
}

TEST(Excel95Streams, ShortObjAndImDataRecordsFailTheLoad) {
  struct TCase {
    const char* Name;
    Bytes Cells;
  } cases[] = {
      {"OBJ of 24 bytes", Record(0x005D, Join({Word(1), Word(0), Word(8), Bytes(18, 0)}))},
      {"IMDATA of 6 bytes", Record(0x007F, Join({Word(9), Word(1), Word(0)}))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Bytes file = Workbook({{}, "Sheet1", c.Cells});
    EXPECT_EQ(EngineErrorOf([&] { Open(file); }), "Xls 4");
  }
}

TEST(Excel95Streams, CountryRecordsOfSheetsBecomeTheOneCountryOfTheGlobals) {
  // Excel 95 writers repeat COUNTRY in every sheet (gnumeric writes it only there); a BIFF8 file
  // holds one, in the globals, and xlrd refuses sheets whose COUNTRY differs from it.
  const auto country = [](uint16_t user, uint16_t system) { return Record(0x008C, Join({Word(user), Word(system)})); };
  struct TCase {
    const char* Name;
    Bytes Globals, Sheet;
    const char* Expected;  // xlrd's countries, then the COUNTRY records of the globals and of the sheet
  } cases[] = {
      {"only in the sheet", {}, country(1, 372), "(1, 372) 1 0"},
      {"in the globals and the sheet", country(1, 49), country(1, 372), "(1, 49) 1 0"},
      {"twice in the sheet", {}, Join({country(7, 7), country(1, 372)}), "(7, 7) 1 0"},
      {"nowhere", {}, {}, "(1, 1) 1 0"},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    OpenInto(book, Workbook({c.Globals, "Sheet1", Join({c.Sheet, Label(0, 1, "x")})}));
    const std::string saved = folder.File("country.xls");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, testing::kXlsRecordsImport +
                                   "book = xlrd.open_workbook(sys.argv[1])\n"
                                   "recs = xls.records(sys.argv[1])\n"
                                   "print(book.countries, *(sum(r.id == 0x8C for r in recs if r.sheet == s) for s in (0, 1)))"),
              std::string(c.Expected) + "\n");
  }
}

// Saves the package and lists what openpyxl finds in it (each sheet's title, state and kind), then the
// sheets the save reported as shown, left out, or kept as an empty chart sheet without their records.
std::string SavedPackageSheets(TXlsFile& book, const std::string& package) {
  const std::vector<std::string> reports = testing::ReportsDuring(
      [&] { book.Save(FromUtf8(package)); },
      [](const TVexiloErrorInfo& info) {
        if (const auto* shown = dynamic_cast<const TSheetShownOnSave*>(&info))
          return "shown " + ToUtf8(shown->SheetName) + "\n";
        const auto* left = dynamic_cast<const TSheetLeftOut*>(&info);
        if (!left) return std::string();
        const bool kept = ToUtf8(info.ErrorMessage()).find("empty chart sheet") != std::string::npos;
        return (kept ? "kept as empty chart sheet " : "left out ") + ToUtf8(left->SheetName) + "\n";
      });
  std::string printed = RunPython(package, "import openpyxl\n"
                                           "book = openpyxl.load_workbook(sys.argv[1])\n"
                                           "for s in book.worksheets + book.chartsheets:\n"
                                           "    print(s.title, s.sheet_state, 'chart' if s in book.chartsheets else 'sheet')");
  for (const std::string& report : reports) printed += report;
  return printed;
}

TEST(Excel95Streams, AWorkbookShowingOnlyAChartSheetSavesAsAPackageShowingThatChartSheet) {
  // An Excel 95 chart sheet is a chart sheet of the package too (its chart, chart records, is left
  // out): the package shows it, as the workbook does, and the hidden sheets stay hidden there and in
  // the binary save. (A sheet the package has no place for makes it show the first hidden sheet it
  // keeps: XlsxSaveParts shows that.)
  const Bytes chart = Join({Record(0x1001, Word(0)), Record(0x1002, Bytes(16, 0))});
  struct TCase {
    const char* Name;
    std::vector<TSheetStream> Sheets;
    const char* Package;  // openpyxl's sheets and states, then the reports
    const char* Binary;   // xlrd's visibility of the worksheets of the .xls save
  } cases[] = {
      {"hidden worksheet",
       {{"Andmed", 1, 0, 0x0010, Label(0, 1, "x")}, {"Diagramm", 0, 2, 0x0020, chart}},
       "Andmed hidden sheet\nDiagramm visible chart\n", "[1]\n"},
      {"very hidden before hidden",
       {{"Peidus", 2, 0, 0x0010, Label(0, 1, "x")}, {"Diagramm", 0, 2, 0x0020, chart},
        {"Andmed", 1, 0, 0x0010, Label(0, 1, "y")}},
       "Peidus veryHidden sheet\nAndmed hidden sheet\nDiagramm visible chart\n", "[2, 1]\n"},
      {"visible worksheet", {{"Diagramm", 0, 2, 0x0020, chart}, {"Andmed", 0, 0, 0x0010, Label(0, 1, "x")}},
       "Andmed visible sheet\nDiagramm visible chart\n", "[0]\n"},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    OpenInto(book, Workbook({}, c.Sheets));
    std::vector<TXlsSheetVisible> before;
    for (int32_t sheet = 1; sheet <= book.GetSheetCount(); ++sheet) before.push_back(book.GetSheetVisible(sheet));
    EXPECT_EQ(SavedPackageSheets(book, folder.File("chart.xlsx")), c.Package);
    for (int32_t sheet = 1; sheet <= book.GetSheetCount(); ++sheet)
      EXPECT_EQ(book.GetSheetVisible(sheet), before[size_t(sheet - 1)]) << sheet;
    const std::string binary = folder.File("chart.xls");
    book.Save(FromUtf8(binary));
    EXPECT_EQ(RunPython(binary, "print([s.visibility for s in xlrd.open_workbook(sys.argv[1]).sheets()])"), c.Binary);
  }
}

TEST(Excel95Streams, SheetNamesTheTargetCannotHoldAreMendedForTheSave) {
  // An Excel 95 chart sheet may have an empty name, and an Excel 95 stream any name: a save gives
  // each name a file cannot hold (empty, too long, with a character a sheet name cannot have) a
  // valid one no other sheet has, and reports it; the workbook keeps its names.
  const Bytes chart = Join({Record(0x1001, Word(0)), Record(0x1002, Bytes(16, 0))});
  struct TCase {
    const char* Name;
    std::vector<TSheetStream> Sheets;
    const char* Saved;    // the names in the saved files, as openpyxl and the engine read them
    const char* Reports;  // the mended names
  } cases[] = {
      {"a lone chart sheet without a name", {{"", 0, 2, 0x0020, chart}}, "Chart1 |", "'' -> Chart1|"},
      {"names too long, with a slash, taken",
       {{"", 0, 2, 0x0020, chart},
        {"Chart1", 0, 0, 0x0010, Label(0, 1, "x")},
        {"Kuu/aasta", 0, 0, 0x0010, Label(0, 1, "y")},
        {"Kuu_aasta", 0, 0, 0x0010, Label(0, 1, "z")},
        {"Aruanne kuude kaupa koos kommentaaridega", 0, 0, 0x0010, Label(0, 1, "w")}},
       "Chart1 (2) Chart1 Kuu_aasta (2) Kuu_aasta Aruanne kuude kaupa koos kommen |",
       "'' -> Chart1 (2)|'Kuu/aasta' -> Kuu_aasta (2)|'Aruanne kuude kaupa koos kommentaaridega' -> "
       "Aruanne kuude kaupa koos kommen|"},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    OpenInto(book, Workbook({}, c.Sheets));
    for (const char* file : {"names.xlsx", "names.xls"}) {
      SCOPED_TRACE(file);
      const std::string saved = folder.File(file);
      const std::vector<std::string> reports = testing::ReportsDuring(
          [&] { book.Save(FromUtf8(saved)); },
          [](const TVexiloErrorInfo& info) {
            const auto* mended = dynamic_cast<const TFileValueMended*>(&info);
            if (!mended) return std::string();
            const std::string message = ToUtf8(info.ErrorMessage());
            const size_t as = message.rfind("saved as \"");
            return "'" + ToUtf8(mended->Stored) + "' -> " + message.substr(as + 10, message.size() - as - 12) + "|";
          });
      std::string reported;
      for (const std::string& report : reports) reported += report;
      EXPECT_EQ(reported, c.Reports);
      std::string names;
      TXlsFile reopened(true);
      reopened.Open(FromUtf8(saved));
      for (int32_t sheet = 1; sheet <= reopened.GetSheetCount(); ++sheet) names += ToUtf8(reopened.GetSheetName(sheet)) + " ";
      EXPECT_EQ(names + "|", c.Saved);
      if (std::string(file).ends_with(".xlsx")) {
        EXPECT_EQ(Testing::PackageProblems(saved), "");
        EXPECT_EQ(RunPython(saved, "import openpyxl\n"
                                   "print(' '.join(openpyxl.load_workbook(sys.argv[1]).sheetnames) + ' |')"),
                  std::string(c.Saved) + "\n");
      } else {
        // xlrd lists the worksheets.
        std::string worksheets = "[";
        for (int32_t sheet = 1; sheet <= reopened.GetSheetCount(); ++sheet)
          if (c.Sheets[size_t(sheet - 1)].Kind == 0)
            worksheets += std::string(worksheets.size() > 1 ? ", " : "") + "'" + ToUtf8(reopened.GetSheetName(sheet)) + "'";
        EXPECT_EQ(RunPython(saved, "print([s.name for s in xlrd.open_workbook(sys.argv[1]).sheets()])"), worksheets + "]\n");
      }
    }
    // The workbook keeps the names it was read with.
    EXPECT_EQ(ToUtf8(book.GetSheetName(1)), c.Sheets[0].Name);
  }
}

TEST(Excel95Streams, APackageSaveHoldsASheetWhenTheSectionsAreKeptAsRecords) {
  // Sections whose BOF names a kind the engine keeps as records. One the sheet list calls a chart
  // sheet is the package's empty chart sheet, as a chart section is; when the package would hold no
  // sheet at all, the first one (a visible one first) stands in as an empty chart sheet. Each keeps
  // its name and state; the records that no part holds are reported.
  const Bytes chart = Join({Record(0x1001, Word(0)), Record(0x1002, Bytes(16, 0))});
  struct TCase {
    const char* Name;
    std::vector<TSheetStream> Sheets;
    const char* Package;  // openpyxl's sheets, states and kinds, then the reports
    const char* Binary;   // xlrd's worksheets of the .xls save
    const char* Reopened;  // the sheets the engine reads from the package
  } cases[] = {
      {"lone chart with a module's BOF", {{"Diagramm", 0, 2, 0x0006, chart}},
       "Diagramm visible chart\nkept as empty chart sheet Diagramm\n", "[]\n", "Diagramm "},
      {"chart with a workspace BOF beside a hidden worksheet",
       {{"Andmed", 1, 0, 0x0010, Label(0, 1, "x")}, {"Diagramm", 0, 2, 0x0100, chart}},
       "Andmed hidden sheet\nDiagramm visible chart\nkept as empty chart sheet Diagramm\n", "['Andmed']\n",
       "Andmed Diagramm "},
      {"hidden module and a chart with a module's BOF",
       {{"Moodul", 1, 6, 0x0006, {}}, {"Diagramm", 0, 2, 0x0006, chart}},
       "Diagramm visible chart\nleft out Moodul\nkept as empty chart sheet Diagramm\n", "[]\n", "Diagramm "},
      {"modules alone: the visible one stands in",
       {{"Moodul1", 1, 6, 0x0006, {}}, {"Moodul2", 0, 6, 0x0006, {}}},
       "Moodul2 visible chart\nleft out Moodul1\nkept as empty chart sheet Moodul2\n", "[]\n", "Moodul2 "},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    OpenInto(book, Workbook({}, c.Sheets));
    const std::string package = folder.File("kept.xlsx");
    EXPECT_EQ(SavedPackageSheets(book, package), c.Package);
    EXPECT_EQ(Testing::PackageProblems(package), "");
    // The engine reads the package back: the sheets it holds, with their names.
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(package));
    std::string names;
    for (int32_t sheet = 1; sheet <= reopened.GetSheetCount(); ++sheet)
      names += ToUtf8(reopened.GetSheetName(sheet)) + " ";
    EXPECT_EQ(names, c.Reopened);
    // The binary save keeps every section as read.
    const std::string binary = folder.File("kept.xls");
    book.Save(FromUtf8(binary));
    EXPECT_EQ(RunPython(binary, "print([s.name for s in xlrd.open_workbook(sys.argv[1]).sheets()])"), c.Binary);
    TXlsFile binaryBack(true);
    binaryBack.Open(FromUtf8(binary));
    EXPECT_EQ(binaryBack.GetSheetCount(), int32_t(c.Sheets.size()));
  }
}

TEST(Excel95Streams, ColumnWidthFlagsMakeTheRunsStartingAtAFlaggedColumnStandard) {
  // COLINFO of columns first..last (0-based), 12 characters wide; GCW with the bit of column 3.
  const auto colInfo = [](uint16_t first, uint16_t last) {
    return Record(0x007D, Join({Word(first), Word(last), Word(3072), Word(15), Word(0), Word(0)}));
  };
  Bytes flags(32, 0);
  flags[0] = 0x08;
  const Bytes gcw = Record(0x00AB, Join({Word(32), flags}));
  const Bytes shortGcw = Record(0x00AB, Join({Word(32), Bytes(flags.begin(), flags.end() - 1)}));
  struct TCase {
    const char* Name;
    Bytes Cells;
    const char* Expected;  // xlrd's "set by the user" bit of column 3
  } cases[] = {
      {"run 3-5 before the flags", Join({colInfo(3, 5), gcw}), "0"},
      {"run 2-4 covers the flagged column", Join({colInfo(2, 4), gcw}), "1"},
      {"run 3-5 after the flags", Join({gcw, colInfo(3, 5)}), "1"},
      {"flags of 33 bytes", Join({colInfo(3, 5), shortGcw}), "1"},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    OpenInto(book, Workbook({{}, "Sheet1", c.Cells}));
    const std::string saved = folder.File("widths.xls");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, "book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                               "print(book.sheet_by_index(0).colinfo_map[3].bit1_flag)"),
              std::string(c.Expected) + "\n");
  }
}

// RSTRING records keep their text, and the runs the record holds, also when the record ends before
// its run count or inside its runs (as files do whose double-byte text is not in the code page they
// declare); a run's byte position in a double-byte text becomes its character's. xlrd reads the
// text and runs of the saved file.
TEST(Excel95Streams, RichStringsKeepTheirTextAndTheRunsTheRecordHolds) {
  const auto rstring = [](const std::string& text, const Bytes& rest) {
    return Record(0x00D6, Join({Word(0), Word(0), Word(1), Word(uint16_t(text.size())), TextBytes(text), rest}));
  };
  struct TCase {
    const char* Name;
    Bytes Cell;
    const char* Encoding;
    const char* Expected;  // xlrd: the text and the runs of the saved file
  } cases[] = {
      {"runs as stored", rstring("abcd", {2, 1, 1, 3, 0}), "", "'abcd' [(1, 1), (3, 0)]"},
      {"no run count", rstring("abcd", {}), "", "'abcd' []"},
      {"fewer runs than counted", rstring("abcd", {5, 2, 1, 3}), "", "'abcd' [(2, 1)]"},
      {"a run past the text", rstring("abcd", {2, 1, 1, 9, 0}), "", "'abcd' [(1, 1)]"},
      {"double-byte text", rstring("\x82\xa0\x82\xa2x", {2, 2, 1, 4, 0}), "shift_jis",
       "'\\u3042\\u3044x' [(1, 1), (2, 0)]"},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    OpenInto(book, Workbook({{}, "Sheet1", c.Cell}), c.Encoding);
    const std::string saved = folder.File("rich.xls");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, "book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                               "s = book.sheet_by_index(0)\n"
                               "print(ascii(s.cell_value(0, 0)), s.rich_text_runlist_map.get((0, 0), []))"),
              std::string(c.Expected) + "\n");
  }
}

// A FORMULA record at (row, col) with XF 1, a cached number and the options (8: shared).
Bytes Formula(uint16_t row, uint16_t col, double cached, uint16_t options, const Bytes& tokens) {
  Bytes value(8);
  std::memcpy(value.data(), &cached, 8);
  return Record(0x0006, Join({Word(row), Word(col), Word(1), value, Word(options), Bytes(4, 0),
                              Word(uint16_t(tokens.size())), tokens}));
}

// The formulas openpyxl reads from a package, one "cell formula" line each.
const char* const kPackageFormulas = R"(import openpyxl, warnings
warnings.simplefilter('ignore')
for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows():
    for cell in row:
        if isinstance(cell.value, str) and cell.value.startswith('='):
            print(cell.coordinate, cell.value))";

// Excel 95 keeps a formula filled down once, with offsets from the cell that uses it (ptgRefN, a
// row offset of 14 bits with its sign): the formulas and their values are those gnumeric reads from
// the same file.
TEST(Excel95Streams, SharedFormulasReadAsGnumericReadsThem) {
  // CODE of the cell one row up and one column left: row offset -1 under both relative flags.
  const Bytes code = {0x4C, 0xFF, 0xFF, 0xFF, 0x41, 121, 0};
  const Bytes exp = {0x01, 1, 0, 1, 0};  // the shared formula whose first cell is B2
  const Bytes shared = Record(0x04BC, Join({Word(1), Word(3), Bytes{1, 1}, Bytes{0, 3}, Word(uint16_t(code.size())), code}));
  const auto label = [](uint16_t row, const char* text) {
    return Record(0x0204, Join({Word(row), Word(0), Word(1), Word(1), TextBytes(text)}));
  };
  const Bytes cells = Join({label(0, "A"), label(1, "B"), label(2, "C"), Formula(1, 1, 65, 8, exp), shared,
                            Formula(2, 1, 66, 8, exp), Formula(3, 1, 67, 8, exp)});
  TTempFolder folder;
  const std::string file = folder.File("excel95.xls");
  const Bytes bytes = Workbook({{}, "Sheet1", cells});
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  const std::string gnumeric = AsGnumericSeesIt(file, folder.File("gnumeric.xlsx"), kPackageFormulas);
  ASSERT_NE(gnumeric.find("B4 =CODE(A3)"), std::string::npos) << gnumeric;
  TXlsFile workbook;
  workbook.Open(FromUtf8(file));
  workbook.Recalc(true);
  std::string formulas, values;
  for (int32_t row = 1; row <= 4; ++row) {
    for (int32_t col = 1; col <= 2; ++col) {
      int32_t xf = 0;
      const TCellValue value = workbook.GetCellValue(row, col, xf);
      if (value.IsFormula())
        formulas += std::string(1, char('A' + col - 1)) + std::to_string(row) + " " + ToUtf8(value.AsFormula().Text) + "\n";
      values += (col > 1 ? "," : "") + ToUtf8(workbook.GetCellDisplayText(row, col).ToString());
    }
    values += "\n";
  }
  EXPECT_EQ(formulas, gnumeric);
  EXPECT_EQ(values, GnumericRecalculated(file));
}

// A WINDOW1 followed by a continuation (CONTINUE, or an empty record of the kind that continues
// future records) takes it along: the save writes it after the window as read, and the sheet's
// BOUNDSHEET points at the sheet's BOF, so that the save passes its read-back check, reopens, and
// xlrd reads the sheet.
TEST(Excel95Streams, AContinuationAfterTheWindowKeepsTheSheetOffsetsOfTheSave) {
  const Bytes window = Record(0x003D, Join({Word(0), Word(0), Word(0x3800), Word(0x2000), Word(0x0038), Word(0),
                                            Word(0), Word(1), Word(600)}));
  struct TCase {
    const char* Name;
    Bytes After;  // what follows the WINDOW1 in the globals
  } cases[] = {
      {"nothing", {}},
      {"an empty future-record continuation", Record(0x0875, {})},
      {"a CONTINUE with bytes", Record(0x003C, Bytes{1, 2, 3, 4, 5, 6})},
      {"two continuations", Join({Record(0x003C, Bytes{1, 2}), Record(0x0875, {})})},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsFile book(true);
    OpenInto(book, Workbook(TBook{Join({window, c.After}), "Windowed", Join({Label(0, 1, "first"), Label(1, 1, "second")})}));
    const std::string saved = folder.File("window.xls");
    book.Save(FromUtf8(saved));
    TXlsFile again(true);
    again.Open(FromUtf8(saved));
    ASSERT_EQ(again.GetSheetCount(), 1);
    int32_t xf = 0;
    EXPECT_EQ(ToUtf8(again.GetSheetName(1)), "Windowed");
    EXPECT_EQ(ToUtf8(again.GetCellValue(1, 2, xf).ToString().ToString()), "second");
    EXPECT_EQ(RunPython(saved, "book = xlrd.open_workbook(sys.argv[1], logfile=open('/dev/null', 'w'))\n"
                               "sheet = book.sheet_by_index(0)\n"
                               "print(book.nsheets, sheet.name, sheet.cell_value(0, 0), sheet.cell_value(0, 1))"),
              "1 Windowed first second\n");
  }
}

}  // namespace
}  // namespace Vexilo
