// Comments: NOTE records both ways with their authors, the author list, comments following the
// cells, linked to their boxes, and their properties read from the boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Core/colors/DrawingColor.h"
#include "Core/colors/SystemColors.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeOptionFill.h"
#include "Core/drawing/ShapeOptionList.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/RangeSheetSupport.h"

namespace Vexilo {
namespace {

using testing::A1;
using testing::Block;
using testing::Bytes;
using testing::TRangeSheet;

// Exercises cell comments from their NOTE records to the boxes that show them. Hand-built NOTE
// bodies are loaded into a sheet and compared with what it saves, while other tests fill a
// TNoteList directly, edit it and read the positions back. A fake box and a fake drawing replace
// the drawing layer, so a test can see what a list did to a box: moved, marked or removed it. A
// note holds a plain pointer to its box, set by FixDwgIds or by the test, and reads its text
// through it. Rows and columns are zero-based: row 4, column 2 is C5.
Bytes NoteBody(uint16_t row, uint16_t col, uint16_t options, uint16_t objectId, const std::u16string& author) {
  Bytes body;
  // The fields go out as two bytes, low byte first: row 4 becomes 04 00.
  for (uint16_t v : {row, col, options, objectId}) body.insert(body.end(), {uint8_t(v), uint8_t(v >> 8)});
  const std::vector<uint8_t> text = Biff8StringBytes(author);
  body.insert(body.end(), text.begin(), text.end());
  // One zero byte closes the record after the author. Saved bodies are compared byte for byte, so
  // it has to be here as well.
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
    // The note keeps the author as read, all 60 characters or none. The cut to 54 and the
    // replacement "a" show up only in the saved bytes below.
    EXPECT_EQ(note->Author, c.Author);
    EXPECT_EQ(note->Options, 2);
    EXPECT_EQ(note->ObjectId, 7);
    EXPECT_EQ(sheet.SavedBodies(kNoteRecordId), std::vector<Bytes>{NoteBody(4, 2, 2, 7, c.Written)});
  }
}

TEST(Note, TheAuthorListHoldsEachAuthorOnceInOrderOfAppearance) {
  // The notes are added out of order on purpose. The list is read by row and then column, so the
  // empty author at row 0 comes first and is listed as "a", Ott at row 2 follows, and the two Kati
  // notes of row 5 share index 2.
  TNoteList notes;
  notes.Add(5, 1, std::make_unique<TNoteRecord>(u"Kati"));
  notes.Add(0, 3, std::make_unique<TNoteRecord>(u""));
  notes.Add(5, 0, std::make_unique<TNoteRecord>(u"Kati"));
  notes.Add(2, 2, std::make_unique<TNoteRecord>(u"Ott"));
  const TNoteAuthorList authors = notes.CollectAuthors();
  EXPECT_EQ(authors.Authors(), (std::vector<std::u16string>{u"a", u"Ott", u"Kati"}));
  EXPECT_EQ(authors.IndexOfAuthor(u"Kati"), 2);
  // An author that was not collected is an error, not an index of -1.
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
  // Walks the saved records in stream order. The flag must already be set by the number cell when
  // the first NOTE arrives, which is why the sheet is given one cell.
  for (const auto& [id, body] : sheet.Saved()) {
    if (id == 0x0203 || id == 0x027E) afterCells = true;  // NUMBER or RK
    if (id == kNoteRecordId) {
      EXPECT_TRUE(afterCells);
      // A NOTE body starts with the row at byte 0 and the column at byte 2. Row 9, column 1 reads
      // back as B10, which was added first but is written last.
      written.push_back(A1(TXlsCellRange::Create(GetUInt16At(body, 0), GetUInt16At(body, 2), GetUInt16At(body, 0),
                                                 GetUInt16At(body, 2))));
    }
  }
  EXPECT_EQ(written, (std::vector<std::string>{"D3", "H3", "B10"}));
}

// A comment box as the drawing layer would hand it out: its settings are fields the test sets.
class TFakeBox final : public ICommentShape {
 public:
  explicit TFakeBox(int32_t id = 7) : Id(id) {}
  TRichString GetText() const override { return Text; }
  void SetText(const TRichString& text) override { Text = text; }
  int32_t ObjectId() const override { return Id; }
  IShapeOptionList ShapeOptions() const override { return Options; }
  // The settings are copied out in either case; the return value tells the caller whether the box
  // has a text box at all.
  bool GetTextBox(TCommentTextBox& textBox) const override {
    textBox = TextBox;
    return HasTextBox;
  }
  TCommentObjectFlags ObjectFlags() const override { return Flags; }
  bool GetCellAnchor(TClientAnchor& anchor) const override {
    anchor = Anchor;
    return Anchor.HasValue();
  }
  void SetCellAnchor(const TClientAnchor& anchor) override { Anchor = anchor; }
  void MarkAsComment() override { Comment = true; }
  void RemoveFromDrawing() override { Removed = true; }

  int32_t Id;
  TRichString Text;
  IShapeOptionList Options;
  bool HasTextBox = false;
  TCommentTextBox TextBox;
  TCommentObjectFlags Flags;
  TClientAnchor Anchor;  // unset: the box is not placed by cells
  bool Comment = false, Removed = false;
};

// The drawing's boxes by object id, and the copies a sheet copy made of some of them.
class TFakeDrawing final : public ICommentShapeSource {
 public:
  // Returns null when no box has the id, the case of a comment whose box is absent from the
  // drawing.
  ICommentShape* FindByObjectId(int32_t id) override {
    for (TFakeBox* box : Boxes)
      if (box->Id == id) return box;
    return nullptr;
  }
  // Copies are matched by the address of the original box, not by its object id, since a copy has
  // an id of its own.
  ICommentShape* CopyOf(const ICommentShape* original) override {
    for (const auto& [from, to] : Copies)
      if (from == original) return to;
    return nullptr;
  }
  // The comments of these tests come with their boxes: none is made here.
  ICommentShape* NewBox(TDrawingGroup*, const TClientAnchor&) override { return nullptr; }
  ICommentShape* CopyBox(const ICommentShape*, int32_t, int32_t, TSheetInfo&) override { return nullptr; }
  std::vector<TFakeBox*> Boxes;
  std::vector<std::pair<const ICommentShape*, TFakeBox*>> Copies;
};

// A box two rows above and one column right of the cell it belongs to.
TClientAnchor AnchorNear(int32_t row, int32_t col) {
  // For the cell at row 4, column 2 the box runs from row 3, column 3 to row 7, column 5. The 15
  // is the offset inside the left column (Dx1), which has to survive a move. Row 0 would give a
  // top row of -1, so the tests use cells further down.
  return TClientAnchor::FromCells(0, row - 1, 10, col + 1, 15, row + 3, 0, col + 3, 0);
}

TEST(Note, TheTextIsTheBoxesAndEmptyWithoutOne) {
  TNoteRecord note(u"Kati");
  // A note has no text of its own: without a box the text is dropped and reads back empty. With a
  // box, setting and getting both go straight to the box.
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
  // The original had id 7. The copy starts at 0 so that two notes do not claim one object id.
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
  // The last two arguments of InsertRange count the copies down and across: a one-row range with 2
  // and 0 opens two rows, so B4 becomes B6. Shifting down from B2 moves column B alone, B4 to B5,
  // and leaves D5 and C10 where they are. Moving B4:D5 to A9 takes D5 to C10 and replaces the
  // comment that was there, so three are left of four.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TNoteList notes;
    for (const char* cell : {"A1", "B4", "D5", "C10"}) {
      const TXlsCellRange b = Block(cell);
      notes.Add(b.Top, b.Left, std::make_unique<TNoteRecord>(std::u16string(cell, cell + strlen(cell))));
    }
    c.Change(notes);
    std::vector<std::string> cells;
    // Twenty rows are enough, as the lowest comment expected in these cases is in row 12.
    for (int32_t row = 0; row < 20; ++row)
      for (TNoteRecord* note : notes.GetRow(row)) cells.push_back(A1(TXlsCellRange::Create(row, note->Col, row, note->Col)));
    std::vector<std::string> expected(c.Expected.begin(), c.Expected.end());
    // The cells were collected by row and then column, so the expected names are put in that order
    // too. Sorting them as text would place C10 before D5, and one case lists D5 ahead of B5 in
    // the same row.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
      const TXlsCellRange x = Block(a.c_str()), y = Block(b.c_str());
      return std::pair(x.Top, x.Left) < std::pair(y.Top, y.Left);
    });
    EXPECT_EQ(cells, expected);
  }
}

TEST(Note, CommentsFindTheirBoxesAfterLoadingAndAfterACopy) {
  // The boxes are declared before the lists that point at them, so they are destroyed after those
  // lists.
  TFakeBox seven(7), nine(9), copyOfSeven(12);
  seven.Anchor = AnchorNear(4, 2);
  TFakeDrawing drawing;
  drawing.Boxes = {&seven};
  TNoteList notes;
  notes.Add(4, 2, std::make_unique<TNoteRecord>(u"Kati", 0, 7));
  notes.Add(6, 0, std::make_unique<TNoteRecord>(u"Mari", 0, 9));  // no box with its id
  // With true the boxes are looked up by the object id the note was read with: 7 finds its box, 9
  // finds none and leaves the pointer null.
  notes.FixDwgIds(drawing, true);
  TNoteRecord& linked = *notes.Find(4, 2);
  EXPECT_EQ(linked.Shape, &seven);
  EXPECT_TRUE(seven.Comment) << "marked as a comment's box";
  EXPECT_EQ(notes.Find(6, 0)->Shape, nullptr);
  EXPECT_EQ(notes.Find(6, 0)->GetText().Value, u"") << "no box: no text";
  // The box's place is kept relative to the cell: once the comment moves, the box follows.
  notes.InsertRange(TXlsCellRange::Create(0, 0, 0, 16383), 0, 0, 2, 3, 0);
  // Three rows go in above, so the comment moves from row 4 to row 7. FixRows then carries this
  // over to the box: its top row goes from 3 to 6 and its bottom row from 7 to 10, while the
  // columns stay.
  notes.FixRows();
  EXPECT_EQ(seven.Anchor.Row1, 6);
  EXPECT_EQ(seven.Anchor.Row2, 10);
  EXPECT_EQ(seven.Anchor.Col1, 3);
  EXPECT_EQ(seven.Anchor.Dx1, 15) << "offsets inside the cells stay";

  // A copied sheet's comments point at the copies of their boxes, with their object ids.
  TNoteList copied;
  copied.CopyFrom(notes, nullptr);
  copyOfSeven.Anchor = seven.Anchor;
  drawing.Copies = {{&seven, &copyOfSeven}};
  // With false the note's present box, still the original's, is exchanged for its copy through
  // CopyOf. Box 12 is not among the drawing's Boxes, so a lookup by id could not have found it.
  copied.FixDwgIds(drawing, false);
  EXPECT_EQ(copied.Find(7, 2)->Shape, &copyOfSeven);
  EXPECT_EQ(copied.Find(7, 2)->ObjectId, 12);
  EXPECT_EQ(copied.Find(9, 0)->Shape, nullptr);
  // The comment without a box, moved from row 6 to row 9, does not carry over the id 9 it was read
  // with.
  EXPECT_EQ(copied.Find(9, 0)->ObjectId, 0);
}

TEST(Note, ACommentThatGoesTakesItsBoxOutOfTheDrawing) {
  const struct {
    const char* name;
    std::function<void(TNoteList&)> change;
    bool removed;
  } cases[] = {
      {"deleted", [](TNoteList& n) { n.Delete(1, 1); }, true},
      {"replaced by another comment", [](TNoteList& n) { n.Add(1, 1, std::make_unique<TNoteRecord>(u"Uus")); }, true},
      {"its row deleted", [](TNoteList& n) { n.DeleteRange(TXlsCellRange::Create(1, 0, 1, 16383), 1, 0); }, true},
      {"its cell cleared", [](TNoteList& n) { n.ClearRange(Block("A1:C3")); }, true},
      {"a block moved over it", [](TNoteList& n) { n.MoveRange(Block("E5"), 1, 1); }, true},
      {"moved with its cell", [](TNoteList& n) { n.MoveRange(Block("B2"), 4, 4); }, false},
      {"another row deleted", [](TNoteList& n) { n.DeleteRange(TXlsCellRange::Create(0, 0, 0, 16383), 1, 0); }, false},
  };
  // What decides is whether the comment itself goes. Moving the empty cell E5 onto B2 overwrites
  // the comment there and removes its box, while moving B2 to E5, or deleting the row above it,
  // keeps the comment and so the box.
  for (const auto& c : cases) {
    TFakeBox box;
    TNoteList notes;
    // Add returns the note now held by the list, so the box is attached to that one and not to a
    // temporary.
    notes.Add(1, 1, std::make_unique<TNoteRecord>(u"Kati")).Shape = &box;
    c.change(notes);
    EXPECT_EQ(box.Removed, c.removed) << c.name;
  }
}

TEST(Note, PropertiesComeFromTheBox) {
  TRangeSheet sheet;
  sheet.Sheet.Notes.Add(2, 1, std::make_unique<TNoteRecord>(u"Kati"));
  // The second argument is the index of the comment within its row, not a column: the note in
  // column 1 is asked for with 0.
  EXPECT_EQ(sheet.Sheet.GetCommentProperties(2, 0), nullptr) << "a comment without a box";
  EXPECT_EQ(sheet.Sheet.GetCommentProperties(2, 1), nullptr) << "no second comment in the row";
  EXPECT_EQ(sheet.Sheet.GetCommentProperties(3, 0), nullptr) << "no comment in the row";

  TFakeBox box;
  box.Anchor = AnchorNear(2, 1);
  box.Options = CreateShapeOptionList();
  // In these flag options the upper 16 bits say which of the lower 16 are in use. 0x00020002 is
  // bit 1 used and set; 0x00020000 is the same bit used and clear, which differs from an option
  // that is absent.
  box.Options->SetInt64(0x1BF, 0x00100000, -1);        // "filled" used and clear
  box.Options->SetInt64(0x0BF, 0x00020002, -1);        // fit to text
  box.Options->SetInt64(0x07F, 0x00800080, -1);        // aspect ratio locked
  box.Options->SetInt64(0x3BF, 0x00020000, -1);        // "hidden" used and clear: shown
  box.Options->SetInt64(0x1C0, 0x000000FF, -1);        // a red line
  // The alternative text is stored as two-byte characters, low byte first, with a closing zero
  // character that must not appear in the string read back.
  box.Options->SetOptionValue(0x381, TShapeOptionValue::CreateBytes(std::make_shared<const TBytes>(
                                         TBytes{'K', 0, 'a', 0, 't', 0, 'i', 0, 0, 0})));
  box.HasTextBox = true;
  // In order: rotation, text lock, horizontal and vertical alignment, as the expectations below
  // read them back.
  box.TextBox = {90, false, 2, 3};
  box.Flags.Print = false;
  box.Flags.AutoFill = false;
  sheet.Sheet.Notes.Find(2, 1)->Shape = &box;
  const ICommentProperties properties = sheet.Sheet.GetCommentProperties(2, 0);
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->GetAnchor().Row1, 1);
  EXPECT_EQ(properties->GetAnchor().Col2, 4);
  EXPECT_FALSE(properties->Hidden);
  EXPECT_FALSE(properties->Fill->GetHasFill());
  EXPECT_TRUE(properties->AutoSize);
  EXPECT_TRUE(properties->GetLockAspectRatio());
  EXPECT_EQ(properties->GetAltText(), u"Kati");
  ASSERT_NE(properties->Line->GetLineStyle(), nullptr);
  EXPECT_EQ(dynamic_cast<const TSolidFill&>(*properties->Line->GetLineStyle()->Fill).GetColor(),
            TDrawingColor::FromRgb(255, 0, 0));
  ASSERT_NE(properties->TextProperties, nullptr);
  EXPECT_EQ(properties->TextProperties->TextRotation, 90);
  EXPECT_FALSE(properties->TextProperties->LockText);
  EXPECT_EQ(properties->TextProperties->HorizontalAlignment, 2);
  EXPECT_EQ(properties->TextProperties->VerticalAlignment, 3);
  EXPECT_FALSE(properties->GetPrint());
  EXPECT_FALSE(properties->GetAutoFill());
  // Locked was not touched above, so this checks the default of the object flags, next to the two
  // that were cleared.
  EXPECT_TRUE(properties->GetLocked());
}

TEST(Note, AFillColourOptionNamesAColourOrASystemColour) {
  const struct {
    int64_t value;  // -2: the option absent
    TDrawingColor expected;
  } cases[] = {
      {-2, TDrawingColor::FromRgb(255, 255, 225)},                      // a comment's pale yellow
      {0x00336699, TDrawingColor::FromRgb(0x99, 0x66, 0x33)},           // red in the low byte
      {0x08000050, TDrawingColor::FromSystem(SystemColorFromWinIndex(24))},  // system colour 80 - 56
      {0x08000048, TDrawingColor::FromSystem(SystemColorFromWinIndex(16))},
      {0x080000F0, TDrawingColor::FromSystem(SystemColorFromWinIndex(24))},  // unknown: the fallback
  };
  for (const auto& c : cases) {
    const IShapeOptionList options = CreateShapeOptionList();
    if (c.value != -2) options->SetInt64(0x181, c.value, -1);
    // The arguments after the option id are the system colour used when the value names an unknown
    // one, and the colour used when the option is absent. 0xE1FFFF has red in its low byte, so it
    // gives 255, 255, 225. The value 0x08000048 gives 72 - 56 = 16, which differs from the
    // fallback 24 and so shows that the index was really read.
    const IFillStyle fill = ShapeOptionToSolidFill(*options, 0x181, SystemColorFromWinIndex(24), 0xE1FFFF);
    ASSERT_NE(fill, nullptr) << c.value;
    EXPECT_EQ(dynamic_cast<const TSolidFill&>(*fill).GetColor(), c.expected) << c.value;
  }
  const IShapeOptionList options = CreateShapeOptionList();
  EXPECT_EQ(ShapeOptionToSolidFill(*options, 0x181, 0, -1), nullptr) << "absent without a default";
  options->SetInt64(0x181, 0x080000F0, -1);
  // The default 0 does not help here, as it serves an absent option; this one is present, but 240
  // - 56 = 184 is no known system colour and fallback 0 means none.
  EXPECT_EQ(ShapeOptionToSolidFill(*options, 0x181, 0, 0), nullptr) << "unknown without a fallback";
}

}  // namespace
}  // namespace Vexilo
