// The boxes of a sheet's comments: each NOTE finds the shape its object id names, reads and
// replaces its text in the shape's TXO, and moves its box with its cell before a save.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/RichString.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/TXO.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::RunPython;
using testing::TTempFolder;
using testing::WrittenTxo;

const std::string kObjects = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/objects.xls";

TEST(CommentBoxes, ReplacedTextsAreWrittenInPiecesWithOneRun) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<size_t> pieces;  // sizes of the text's CONTINUE records
    uint8_t option;              // 1: two bytes a character
  };
  const std::vector<Case> cases = {
      {"a short text", u"abc", {4}, 0},
      {"a character above 255 makes the text 16-bit", u"a\u0101c", {7}, 1},
      {"an empty text has no CONTINUE", u"", {}, 0},
      {"8223 one-byte characters fill one record", std::u16string(8223, u'x'), {8224}, 0},
      {"one more starts another, with its own option byte", std::u16string(8224, u'x'), {8224, 2}, 0},
      {"16-bit characters go 4111 a record", std::u16string(5000, u'\u0400'), {8223, 1779}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTXO txo;
    txo.SetText(c.text);
    EXPECT_EQ(txo.GetText(), c.text);
    EXPECT_EQ(txo.TextLength(), int32_t(c.text.size()));
    const auto records = WrittenTxo(txo);
    ASSERT_EQ(records.size(), 1 + c.pieces.size() + (c.text.empty() ? 0 : 1));
    EXPECT_EQ(records[0].first, 0x01B6);
    EXPECT_EQ(GetUInt16At(records[0].second, 10), c.text.size());
    EXPECT_EQ(GetUInt16At(records[0].second, 12), c.text.empty() ? 0 : 16) << "two run entries: start and end";
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(records[1 + i].first, 0x003C);
      EXPECT_EQ(records[1 + i].second.size(), c.pieces[i]);
      EXPECT_EQ(records[1 + i].second[0], c.option);
    }
    if (c.text.empty()) continue;
    const Bytes& runs = records.back().second;
    ASSERT_EQ(runs.size(), 16u);
    EXPECT_EQ(GetUInt16At(runs, 0), 0);
    EXPECT_EQ(GetUInt16At(runs, 8), c.text.size());
  }
  TTXO tooLong;
  EXPECT_THROW(tooLong.SetText(std::u16string(65536, u'x')), ERangeError) << "refused, not wrapped";
}

TEST(CommentBoxes, CommentsReadTheirTextsFromTheirBoxesAndWriteNewOnes) {
  TTempFolder folder;
  TXlsFile book(true);
  book.Open(FromUtf8(kObjects));
  TSheet& sheet = *book.Workbook().Sheets[0];
  TNoteRecord* first = sheet.Notes.Find(1, 0);
  TNoteRecord* second = sheet.Notes.Find(2, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetText().Value, u"first comment");
  EXPECT_EQ(second->GetText().Value, u"second, longer comment text");
  // A comment of 10,000 characters, 16-bit for one of them: xlrd reads it whole.
  std::u16string longText(10000, u'k');
  longText[5000] = u'\u0416';
  first->SetText(longText);
  second->SetText(u"changed");
  const std::string saved = folder.File("texts.xls");
  book.Save(FromUtf8(saved));
  const std::string printed = RunPython(saved, R"(book = xlrd.open_workbook(sys.argv[1])
for (row, col), note in sorted(book.sheet_by_index(0).cell_note_map.items()):
    print(row, col, len(note.text), note.text[4998:5002] if len(note.text) > 5000 else note.text)
)");
  EXPECT_EQ(printed, "1 0 10000 kk\xd0\x96k\n2 1 7 changed\n");
}

TVxlFont FontOf(std::u16string name, int32_t size20, TVxlFontStyles style) {
  TVxlFont font = TVxlFont::InitArial();
  font.Name = std::move(name), font.Size20 = size20, font.Style = style;
  return font;
}

// A text with three runs, of fonts a new workbook does not have.
TRichString ThreeRuns(std::u16string text) {
  return TRichString::CreateWithRuns(std::move(text), {{0, FontOf(u"Arial", 200, TVxlFontStyles::None)},
                                                       {9, FontOf(u"Courier New", 280, TVxlFontStyles::Bold)},
                                                       {14, FontOf(u"Times New Roman", 240, TVxlFontStyles::Italic)}});
}

// The runs of the comments as xlrd reads them, and of every TXO as a walk of the records finds them
// (the closing run left out), each font by what xlrd reads at its index.
const std::string kTextRuns = testing::kXlsRecordsImport + R"(
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
def font(index):
    f = book.font_list[index]
    return '%s %d%s%s' % (f.name, f.height, ' bold' if f.weight >= 700 else '', ' italic' if f.italic else '')
for sheet in book.sheets():
    for (row, col), note in sorted(sheet.cell_note_map.items()):
        print('note', sheet.number, row, col, repr(note.text), [(start, font(fx)) for start, fx in note.rich_text_runlist])
every = xls.records(sys.argv[1])
for i, r in enumerate(every):
    if r.id == xls.TXO and struct.unpack_from('<H', r.body, 10)[0] > 0:
        runs = every[i + 2].body
        text = xls.piece_text(every[i + 1].body)
        entries = struct.unpack_from('<H', r.body, 12)[0] // 8 - 1
        print('txo', repr(text), [(struct.unpack_from('<H', runs, 8 * k)[0], font(struct.unpack_from('<H', runs, 8 * k + 2)[0])) for k in range(entries)])
)";

std::string RunsText(const TRichString& text) {
  std::string out = "'" + ToUtf8(text.Value) + "' [";
  for (int32_t i = 0; i < text.RunCount(); ++i) {
    const TVxlFont& font = text.GetRun(i).Font;
    out += (i ? ", (" : "(") + std::to_string(text.GetRun(i).FirstChar) + ", '" + ToUtf8(font.Name) + " " +
           std::to_string(font.Size20) + (font.Style == TVxlFontStyles::Bold ? " bold" : "") +
           (font.Style == TVxlFontStyles::Italic ? " italic" : "") + "')";
  }
  return out + "]";
}

// A comment's text keeps its runs in its box's TXO, each naming a font of the workbook's list: the
// runs a file gives read as xlrd reads them, and runs set with fonts the workbook lacks are written
// with fonts of their own, read back by xlrd and by a second open.
TEST(CommentBoxes, CommentTextsKeepTheirRunsInTheWorkbooksFonts) {
  TTempFolder folder;
  TXlsFile book(true);
  book.Open(FromUtf8(kObjects));
  const std::string original = RunPython(kObjects, kTextRuns);
  const TRichString first = book.GetCellComment(2, 1);
  ASSERT_GE(first.RunCount(), 1) << "the run of the box's font";
  EXPECT_NE(original.find("note 0 1 0 " + RunsText(first) + "\n"), std::string::npos) << original;

  book.SetCellComment(2, 1, ThreeRuns(u"tavaline paks kaldkiri"), u"", nullptr);
  book.SetCellComment(9, 3, ThreeRuns(u"uus märkus, kolm jooksu"), u"Autor", nullptr);
  const std::string saved = folder.File("runs.xls");
  book.Save(FromUtf8(saved));
  const std::string printed = RunPython(saved, kTextRuns);
  const std::string runs = " [(0, 'Arial 200'), (9, 'Courier New 280 bold'), (14, 'Times New Roman 240 italic')]\n";
  for (const std::string& line : {"note 0 1 0 'tavaline paks kaldkiri'" + runs, "note 0 8 2 'uus märkus, kolm jooksu'" + runs,
                                  "txo 'tavaline paks kaldkiri'" + runs})
    EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
  EXPECT_NE(printed.find("note 0 2 1 'second, longer comment text'"), std::string::npos) << "the other stays";

  TXlsFile reopened(true);
  reopened.Open(FromUtf8(saved));
  EXPECT_EQ(RunsText(reopened.GetCellComment(2, 1)) + "\n", "'tavaline paks kaldkiri'" + runs);
  EXPECT_EQ(RunsText(reopened.GetCellComment(9, 3)) + "\n", "'uus märkus, kolm jooksu'" + runs);
}

// A sheet copied into another workbook, and a block of cells copied there with its objects: the
// runs of comment boxes and text boxes name the fonts of the workbook they are in now.
TEST(CommentBoxes, CopiesIntoAnotherWorkbookNameThatWorkbooksFonts) {
  TTempFolder folder;
  TXlsFile source(true);
  source.Open(FromUtf8(kObjects));
  source.SetCellComment(2, 1, ThreeRuns(u"tavaline paks kaldkiri"), u"", nullptr);
  source.SetObjectRichText(6, u"", ThreeRuns(u"tekstikast paks kaldkiri"));
  const std::string runs = " [(0, 'Arial 200'), (9, 'Courier New 280 bold'), (14, 'Times New Roman 240 italic')]\n";

  TXlsFile sheetCopy(true);
  sheetCopy.NewFile(1, 0);
  sheetCopy.InsertAndCopySheets(1, 1, 1, &source);
  TXlsFile blockCopy(true);
  blockCopy.NewFile(1, 0);
  blockCopy.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 40, 20), 1, 1, 1, TVxlInsertMode::NoneDown,
                               TRangeCopyMode::CopyAllWithFixedObjects, &source, 1);
  for (TXlsFile* copy : {&sheetCopy, &blockCopy}) {
    SCOPED_TRACE(copy == &sheetCopy ? "sheet copy" : "block copy");
    const std::string saved = folder.File(copy == &sheetCopy ? "sheet.xls" : "block.xls");
    copy->Save(FromUtf8(saved));
    const std::string printed = RunPython(saved, kTextRuns);
    EXPECT_NE(printed.find("txo 'tekstikast paks kaldkiri'" + runs), std::string::npos) << printed;
    if (copy == &sheetCopy) {
      EXPECT_NE(printed.find("note 0 1 0 'tavaline paks kaldkiri'" + runs), std::string::npos) << printed;
    }
    TXlsFile reopened(true);
    reopened.Open(FromUtf8(saved));
    if (copy == &sheetCopy) {
      EXPECT_EQ(RunsText(reopened.GetCellComment(2, 1)) + "\n", "'tavaline paks kaldkiri'" + runs);
    }
  }
}

// The rows of the comments (NOTE) and of their boxes' anchors, as a reader of the file finds them:
// the anchor before each OBJ of a comment (type 25) is its box's.
const std::string kCommentRows = testing::kXlsRecordsImport + R"(escher, boxes, notes = b'', [], []
for r in xls.records(sys.argv[1]):
    if r.sheet != 1: continue
    if r.of == xls.MSODRAWING: escher += r.body
    if r.id == xls.OBJ and struct.unpack_from('<H', r.body, 4)[0] == 25:
        at = escher.rfind(bytes.fromhex('000010f012000000'))
        boxes.append(struct.unpack_from('<H', escher, at + 8 + 6)[0])
    if r.id == 0x1C: notes.append(struct.unpack_from('<H', r.body, 0)[0])
print('notes', notes, 'boxes', boxes)
)";

TEST(CommentBoxes, BoxesMoveWithTheirCellsWhenRowsAreInserted) {
  TTempFolder folder;
  const std::string before = RunPython(kObjects, kCommentRows);
  TXlsFile book(true);
  book.Open(FromUtf8(kObjects));
  book.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 3, 1), 1, 1, 1, TVxlInsertMode::WholeRowsDown,
                          TRangeCopyMode::CopyNone);
  const std::string saved = folder.File("inserted.xls");
  book.Save(FromUtf8(saved));
  const std::string after = RunPython(saved, kCommentRows);
  // Three rows inserted above both comments: notes and boxes are three rows lower.
  const auto shifted = [](std::string text) {
    std::string result;
    for (size_t at = 0; at < text.size();) {
      if (!isdigit(text[at])) {
        result += text[at++];
        continue;
      }
      size_t end = at;
      while (end < text.size() && isdigit(text[end])) ++end;
      result += std::to_string(std::stoi(text.substr(at, end - at)) + 3);
      at = end;
    }
    return result;
  };
  ASSERT_EQ(before, "notes [1, 2] boxes [0, 1]\n");
  EXPECT_EQ(after, shifted(before));
  EXPECT_EQ(RunPython(saved, "book = xlrd.open_workbook(sys.argv[1])\n"
                             "print(sorted((r, c, n.text) for (r, c), n in book.sheet_by_index(0).cell_note_map.items()))"),
            "[(4, 0, 'first comment'), (5, 1, 'second, longer comment text')]\n");
}

}  // namespace
}  // namespace Vexilo
