// Comments: NOTE records both ways with their authors, the author list, and comments following the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/RangeSheetSupport.h"

namespace Vexilo {
namespace {

using testing::A1;
using testing::Block;
using testing::Bytes;
using testing::TRangeSheet;

Bytes NoteBody(uint16_t row, uint16_t col, uint16_t options, uint16_t objectId, const std::u16string& author) {
  Bytes body;
  for (uint16_t v : {row, col, options, objectId}) body.insert(body.end(), {uint8_t(v), uint8_t(v >> 8)});
  const std::vector<uint8_t> text = Biff8StringBytes(author);
  body.insert(body.end(), text.begin(), text.end());
  body.push_back(0);
  return body;
}

TEST(Note, AuthorsAreWrittenCutTo54CharactersOrAsA) {
  struct Case {
    std::u16string Author, Written;
  } cases[] = {
      {u"Mari Tamm", u"Mari Tamm"},
      {std::u16string(60, u'x'), std::u16string(54, u'x')},
      {u"", u"a"},
      {u"Jüri Õunapuu", u"Jüri Õunapuu"},
      {u"Анна", u"Анна"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Author.begin(), c.Author.end()));
    TRangeSheet sheet;
    sheet.Load({{kNoteRecordId, NoteBody(4, 2, 2, 7, c.Author)}});
    ASSERT_EQ(sheet.Sheet.Notes.Count(), 1);
    const TNoteRecord* note = sheet.Sheet.Notes.Find(4, 2);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Author, c.Author);
    EXPECT_EQ(note->Options, 2);
    EXPECT_EQ(note->ObjectId, 7);
    EXPECT_EQ(sheet.SavedBodies(kNoteRecordId), std::vector<Bytes>{NoteBody(4, 2, 2, 7, c.Written)});
  }
}

TEST(Note, TheAuthorListHoldsEachAuthorOnceInOrderOfAppearance) {
  TNoteList notes;
  notes.Add(5, 1, std::make_unique<TNoteRecord>(u"Kati"));
  notes.Add(0, 3, std::make_unique<TNoteRecord>(u""));
  notes.Add(5, 0, std::make_unique<TNoteRecord>(u"Kati"));
  notes.Add(2, 2, std::make_unique<TNoteRecord>(u"Ott"));
  const TNoteAuthorList authors = notes.CollectAuthors();
  EXPECT_EQ(authors.Authors(), (std::vector<std::u16string>{u"a", u"Ott", u"Kati"}));
  EXPECT_EQ(authors.IndexOfAuthor(u"Kati"), 2);
  EXPECT_THROW(authors.IndexOfAuthor(u"Mari"), EPlatformError);
}

TEST(Note, CommentsAreWrittenInRowAndColumnOrderAfterTheCells) {
  TRangeSheet sheet;
  sheet.Sheet.Notes.Add(9, 1, std::make_unique<TNoteRecord>(u"b"));
  sheet.Sheet.Notes.Add(2, 7, std::make_unique<TNoteRecord>(u"c"));
  sheet.Sheet.Notes.Add(2, 3, std::make_unique<TNoteRecord>(u"d"));
  sheet.Sheet.Cells.SetNumber(0, 0, 1);
  std::vector<std::string> written;
  bool afterCells = false;
  for (const auto& [id, body] : sheet.Saved()) {
    if (id == 0x0203 || id == 0x027E) afterCells = true;  // NUMBER or RK
    if (id == kNoteRecordId) {
      EXPECT_TRUE(afterCells);
      written.push_back(A1(TXlsCellRange::Create(GetUInt16At(body, 0), GetUInt16At(body, 2), GetUInt16At(body, 0),
                                                 GetUInt16At(body, 2))));
    }
  }
  EXPECT_EQ(written, (std::vector<std::string>{"D3", "H3", "B10"}));
}

class TFakeBox final : public ICommentShape {
 public:
  TRichString GetText() const override { return Text; }
  void SetText(const TRichString& text) override { Text = text; }
  int32_t ObjectId() const override { return 7; }
  TRichString Text;
};

TEST(Note, TheTextIsTheBoxesAndEmptyWithoutOne) {
  TNoteRecord note(u"Kati");
  note.SetText(TRichString(u"lost"));
  EXPECT_EQ(note.GetText().Value, u"");
  TFakeBox box;
  note.Shape = &box;
  note.SetText(TRichString(u"kept"));
  EXPECT_EQ(box.Text.Value, u"kept");
  EXPECT_EQ(note.GetText().Value, u"kept");
  // A copy points at the same box until the drawing links it to its own, and has no object id yet.
  note.ObjectId = 7;
  const auto copy = note.DoCopyTo(nullptr);
  EXPECT_EQ(static_cast<TNoteRecord&>(*copy).ObjectId, 0);
  EXPECT_EQ(static_cast<TNoteRecord&>(*copy).Shape, &box);
}

TEST(Note, CommentsFollowTheCells) {
  struct Case {
    const char* Name;
    std::function<void(TNoteList&)> Change;
    std::vector<const char*> Expected;
  } cases[] = {
      {"2 rows inserted at row 3",
       [](TNoteList& n) { n.InsertRange(TXlsCellRange::Create(2, 0, 2, 16383), 2, 0, 2, 2, 0); },
       {"A1", "B6", "D7", "C12"}},
      {"a cell inserted in B2, shifting down", [](TNoteList& n) { n.InsertRange(Block("B2"), 1, 1, 4, 1, 0); },
       {"A1", "D5", "B5", "C10"}},
      {"column A inserted", [](TNoteList& n) { n.InsertRange(Block("A1:A1048576"), 0, 0, 3, 0, 1); },
       {"B1", "C4", "E5", "D10"}},
      {"row 4 deleted", [](TNoteList& n) { n.DeleteRange(TXlsCellRange::Create(3, 0, 3, 16383), 1, 0); },
       {"A1", "D4", "C9"}},
      {"column C deleted", [](TNoteList& n) { n.DeleteRange(Block("C1:C1048576"), 0, 1); }, {"A1", "B4", "C5"}},
      {"B4:D5 moved to A9", [](TNoteList& n) { n.MoveRange(Block("B4:D5"), 8, 0); }, {"A1", "A9", "C10"}},
      {"A1:B10 cleared", [](TNoteList& n) { n.ClearRange(Block("A1:B10")); }, {"D5", "C10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TNoteList notes;
    for (const char* cell : {"A1", "B4", "D5", "C10"}) {
      const TXlsCellRange b = Block(cell);
      notes.Add(b.Top, b.Left, std::make_unique<TNoteRecord>(std::u16string(cell, cell + strlen(cell))));
    }
    c.Change(notes);
    std::vector<std::string> cells;
    for (int32_t row = 0; row < 20; ++row)
      for (TNoteRecord* note : notes.GetRow(row)) cells.push_back(A1(TXlsCellRange::Create(row, note->Col, row, note->Col)));
    std::vector<std::string> expected(c.Expected.begin(), c.Expected.end());
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
      const TXlsCellRange x = Block(a.c_str()), y = Block(b.c_str());
      return std::pair(x.Top, x.Left) < std::pair(y.Top, y.Left);
    });
    EXPECT_EQ(cells, expected);
  }
}

}  // namespace
}  // namespace Vexilo
