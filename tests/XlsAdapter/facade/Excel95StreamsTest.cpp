// Excel 95 streams built byte by byte, for what gnumeric's export does not write: code pages other
// than 1252, a cell font's character set, the caller's encoding, encryption and damaged records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"

namespace Vexilo {
namespace {

using testing::EngineErrorOf;
using Bytes = std::vector<uint8_t>;

Bytes Word(uint16_t value) { return {uint8_t(value & 0xFF), uint8_t(value >> 8)}; }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Text(const std::string& bytes) { return Bytes(bytes.begin(), bytes.end()); }

// Records of an Excel 95 stream.
Bytes Record(uint16_t id, const Bytes& body) { return Join({Word(id), Word(uint16_t(body.size())), body}); }
Bytes Bof(uint16_t type) { return Record(0x0809, Join({Word(0x0500), Word(type), Word(0x096C), Word(0x07C9)})); }
Bytes Eof() { return Record(0x000A, {}); }
// 10 points, plain, automatic colour, Arial in the given character set.
Bytes Font(uint8_t charset) {
  Bytes body = Join({Word(200), Word(0), Word(0x7FFF), Word(400), Word(0), Bytes{0, 0, charset, 0, 5}, Text("Arial")});
  return Record(0x0031, body);
}
// A cell XF (parent style 0) or the style XF 0, with its font.
Bytes Xf(uint16_t font, bool style) {
  Bytes body = Join({Word(font), Word(0), Word(style ? 0xFFF5 : 0x0001), Word(0x0020), Bytes(8, 0)});
  return Record(0x00E0, body);
}
Bytes Label(uint16_t col, uint16_t xf, const std::string& bytes) {
  return Record(0x0204, Join({Word(0), Word(col), Word(xf), Word(uint16_t(bytes.size())), Text(bytes)}));
}

struct TBook {
  Bytes Globals;  // the records between the globals' BOF and the BOUNDSHEET
  std::string SheetName;
  Bytes Cells;    // the sheet's records between its BOF and EOF
};

// The compound file with the "Book" stream: globals (BOF, extra records, two fonts, the second of
// character set 204, XF 0 style, XF 1 over font 0, XF 2 over font 1, BOUNDSHEET, EOF), then one sheet.
Bytes Workbook(const TBook& book) {
  const Bytes head = Join({Bof(0x0005), book.Globals, Font(0), Font(204), Xf(0, true), Xf(0, false), Xf(1, false)});
  const Bytes boundSheetBody = Join({Bytes(4, 0), Word(0), Bytes{uint8_t(book.SheetName.size())}, Text(book.SheetName)});
  Bytes stream = Join({head, Record(0x0085, boundSheetBody), Eof()});
  PutUInt32At(stream, head.size() + 4, uint32_t(stream.size()));
  stream = Join({stream, Bof(0x0010), book.Cells, Eof()});
  TMemoryStream file;
  WriteNewOle2File(file, {{u"Book", false, stream}});
  return file.Bytes();
}

struct TOpened {
  std::string SheetName, Label1, Label2;
};

TOpened Open(const Bytes& file, std::string_view encoding = {}) {
  TMemoryStream stream(file);
  TXlsFile workbook;
  workbook.OpenStreamWithEncoding(stream, TFileFormats::Automatic, u'\t', 1, 1, {}, encoding, true);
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

TEST(Excel95Streams, EncryptedAndDamagedStreamsFailWithTheEngineErrors) {
  const Bytes formulaHead = Join({Word(0), Word(2), Word(1), Bytes(8, 0), Word(0), Bytes(4, 0)});
  struct TCase {
    const char* Name;
    Bytes Globals, Cells;
    std::string Expected;
  } cases[] = {
      {"FILEPASS", Record(0x002F, Bytes(6, 0)), {}, "Xls 54"},
      {"NAME under 14 bytes", Record(0x0018, Bytes(10, 0)), {}, "Xls 4"},
      {"NAME longer than its record", Record(0x0018, Join({Bytes{0, 0, 0, 20}, Bytes(10, 0), Text("Ab")})), {}, "Xls 4"},
      {"NAME formula past its record", Record(0x0018, Join({Bytes{0, 0, 0, 1}, Word(9), Bytes(8, 0), Text("A"), Bytes{0x1E, 1}})), {}, "Xls 4"},
      {"NAME with token 0x18", Record(0x0018, Join({Bytes{0, 0, 0, 1}, Word(1), Bytes(8, 0), Text("A"), Bytes{0x18}})), {}, "Xls 10"},
      {"LABEL count past its record", {}, Record(0x0204, Join({Word(0), Word(0), Word(1), Word(40), Text("abc")})), "Xls 4"},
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

}  // namespace
}  // namespace Vexilo
