// New comments get boxes of their own in the sheet's drawing (built when the sheet has none), and
// the client anchors of sheet objects are read into cells and offsets and written within the
// binary grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/drawing/ClientAnchor.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherDggRecord.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::RunPython;
using testing::TTempFolder;
using testing::XlsErrorOf;

// The notes are sorted by row and column to give a fixed order, and repr keeps a text with line
// breaks on one output line, which the line by line search below needs.
const char* const kNotes = R"(book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    for (row, col), note in sorted(sheet.cell_note_map.items()):
        print(sheet.name, row, col, repr(note.author), repr(note.text), note.show)
)";

// Row and column are 0-based, as the other reader prints them.
struct TNewComment {
  int32_t Row, Col;
  std::u16string Text, Author;
};

// The comments go to the first sheet. Its own shapes are passed together with the workbook's
// drawing group, because a new box needs an entry in the sheet's drawing and ids counted across
// the workbook.
void AddComments(TXlsFile& book, const std::vector<TNewComment>& comments) {
  TSheet& sheet = *book.Workbook().Sheets[0];
  for (const TNewComment& c : comments)
    sheet.Notes.AddWithBox(c.Row, c.Col, TRichString(c.Text), c.Author, sheet.CommentShapes,
                           &book.Workbook().Globals().DrawingGroup);
}

TEST(NewComments, ReadBackInAnotherReaderWithTheirTextsAuthorsAndHiddenBoxes) {
  const std::vector<TNewComment> comments = {
      {0, 0, u"first", u"Mari"},
      {4, 2, u"a longer text over more than one line of its box", u"Jaan Tamm"},
      {9, 1, u"märkus \u0107", u"Kai"},  // 16-bit characters
  };
  struct Case {
    const char* what;
    std::string source;  // empty: a new workbook
    std::string before;  // the notes the source already has, as the reader prints them
  };
  const std::string objects = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/objects.xls";
  for (const Case& c : std::vector<Case>{{"a sheet without a drawing", "", ""}, {"a sheet with a drawing", objects, ""}}) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    TXlsFile book(true);
    if (c.source.empty()) book.NewFile(1, 0);
    else book.Open(FromUtf8(c.source));
    // The source's notes are read by the other reader from the file itself, before the engine's
    // save can have changed them.
    const std::string before = c.source.empty() ? "" : RunPython(c.source, kNotes);
    AddComments(book, comments);
    const std::string saved = folder.File("comments.xls");
    book.Save(FromUtf8(saved));
    const std::string notes = RunPython(saved, kNotes);
    // The sheet's name is asked from the book, since the two sources need not name their first
    // sheet alike.
    const std::string sheet = ToUtf8(book.Workbook().Globals().GetSheetName(0));
    // The last figure: the box is not shown (xlrd's show flag).
    for (const char* line : {" 0 0 'Mari' 'first' 0\n", " 4 2 'Jaan Tamm' 'a longer text over more than one line of its box' 0\n",
                             " 9 1 'Kai' 'märkus ć' 0\n"})
      EXPECT_NE(notes.find(sheet + line), std::string::npos) << notes;
    // The comments the file had keep theirs.
    for (size_t at = 0; at < before.size();) {
      // The walk relies on the line break that print puts after each note; the text between two
      // breaks must appear in the new output unchanged.
      const size_t end = before.find('\n', at);
      EXPECT_NE(notes.find(before.substr(at, end - at)), std::string::npos) << before.substr(at, end - at);
      at = end + 1;
    }
    // Read again, each box is the one its comment names.
    TXlsFile again(true);
    again.Open(FromUtf8(saved));
    // The note is looked up by its cell, and its text must come from the box it was paired with on
    // loading.
    const TNoteRecord* note = again.Workbook().Sheets[0]->Notes.Find(4, 2);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetText().Value, u"a longer text over more than one line of its box");
  }
}

TEST(NewComments, AFirstBoxBuildsTheDrawingWithANewDrawingIdAndShapeIds) {
  TXlsFile book(true);
  book.NewFile(2, 0);
  AddComments(book, {{1, 1, u"x", u"a"}});
  TDrawingGroup& group = book.Workbook().Globals().DrawingGroup;
  const TDrawing& drawing = book.Workbook().Sheets[0]->Drawing;
  // This must stop the test when it fails, as the next lines read through the pointer.
  ASSERT_NE(drawing.Cache().Dg, nullptr);
  EXPECT_EQ(drawing.Cache().Dg->DrawingId(), 1);
  // The patriarch's group shape is no object: one object is counted here, while the shape cache
  // below holds two shapes.
  EXPECT_EQ(drawing.ObjectCount(), 1);
  // The patriarch's group shape takes the cluster's first id, the box the next.
  EXPECT_EQ(drawing.Cache().ShapeCache->Count(), 2);
  // The first cluster's ids begin at 1024, which the patriarch's shape takes, so the box gets
  // 1025.
  EXPECT_EQ(drawing.Cache().Dg->LastShapeId(), 1025);
  EXPECT_EQ(group.GetDggRecord()->GetDrawingCount(), 1);
  EXPECT_EQ(drawing.Cache().MaxObjId, 1);
  // Object ids are counted apart from shape ids: the box has shape id 1025 and object id 1. Its
  // client data must be a comment's OBJ.
  const auto* obj = dynamic_cast<const TMsObj*>(drawing.Cache().ObjCache->FindByObjId(1)->ClientData());
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetObjType(), kObjTypeComment);
}

// An anchor record read from its 18 bytes (or another stored length).
Bytes AnchorBytes(int32_t flags, int32_t col1, int32_t dx1, int32_t row1, int32_t dy1, int32_t col2, int32_t dx2,
                  int32_t row2, int32_t dy2) {
  // Nine 16-bit values make the 18 bytes. The column comes before the row here, each followed by
  // its offset, which is the opposite of the row-first order in TClientAnchor helpers such as
  // cells below.
  Bytes bytes(18, 0);
  const int32_t values[] = {flags, col1, dx1, row1, dy1, col2, dx2, row2, dy2};
  for (size_t i = 0; i < 9; ++i) PutUInt16At(bytes, 2 * i, uint16_t(values[i]));
  return bytes;
}

std::unique_ptr<TEscherImageAnchorRecord> LoadAnchor(const Bytes& body) {
  // The header takes its size from the body given, so anchors shorter or longer than 18 bytes can
  // be loaded too.
  auto record = std::make_unique<TEscherImageAnchorRecord>(TEscherRecordHeader::Init(0, 0xF010, int64_t(body.size())),
                                                           nullptr, nullptr, nullptr);
  TxBaseRecord biff(0x00EC, body);
  // The record holds the anchor's body alone, so reading starts at 0. It ends with this function
  // while the anchor is returned, so the anchor must have taken over the bytes it needs.
  TEscherLoadState state{&biff, 0, nullptr, false, false};
  record->Load(state);
  return record;
}

TEST(ImageAnchors, CellsAndOffsetsAreReadWithinTheirCellsAndWrittenWithinTheGrid) {
  struct Case {
    const char* what;
    Bytes stored;
    Bytes written;  // empty: as stored
  };
  // In the second case offset 2000 passes the 1024 units of column 1 and becomes column 2, offset
  // 0. Offset 300 passes the 256 units of row 3 and becomes 255 in the same row. In the third, the
  // last column 256 is beyond the grid and becomes 255 with its last offset, 1023.
  const std::vector<Case> cases = {
      {"an anchor as stored", AnchorBytes(2, 1, 100, 3, 20, 4, 512, 9, 255), {}},
      // A column counts 1024 units and a row 256: the column's end is written as the next column's
      // start, the row's as its last offset.
      {"an offset past its cell is written at the cell's end", AnchorBytes(0, 1, 2000, 3, 300, 4, 0, 9, 0),
       AnchorBytes(0, 2, 0, 3, 255, 4, 0, 9, 0)},
      {"a first column of 256 is written, its last column pulled into the grid",
       AnchorBytes(0, 256, 0, 3, 0, 256, 0, 4, 0), AnchorBytes(0, 256, 0, 3, 0, 255, 1023, 4, 0)},
      {"bytes after the 18 are kept", testing::Join({AnchorBytes(3, 1, 0, 1, 0, 2, 0, 2, 0), Bytes{7, 8}}), {}},
      {"a shorter anchor keeps its length", Bytes{2, 0, 5, 0, 0, 0, 9, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto record = LoadAnchor(c.stored);
    // Nothing was set on the record, so these corrections belong to writing and apply to anchors
    // that were just read.
    EXPECT_EQ(record->AnchorData(nullptr), c.written.empty() ? c.stored : c.written);
  }
}

TEST(ImageAnchors, ObjectsEndingBeyondTheGridArePulledInAndCornersOutsideItRefused) {
  struct Case {
    const char* what;
    TClientAnchor anchor;  // 1-based
    Bytes written;
    int32_t error;  // 0: written
  };
  // The arguments go row first with 1-based cells, while the expected bytes go column first with
  // 0-based cells: column 2 here is 1 there.
  const auto cells = [](int32_t row1, int32_t dy1, int32_t col1, int32_t dx1, int32_t row2, int32_t dy2, int32_t col2,
                        int32_t dx2) {
    TClientAnchor anchor = TClientAnchor::InitDefault();
    anchor.Row1 = row1, anchor.Dy1 = dy1, anchor.Col1 = col1, anchor.Dx1 = dx1;
    anchor.Row2 = row2, anchor.Dy2 = dy2, anchor.Col2 = col2, anchor.Dx2 = dx2;
    return anchor;
  };
  // An object that ends too far is moved, not shrunk. Rows 65531 to 70001 are 65530 to 70000 from
  // 0; the end moves up by 4465 to 65535 and the start with it to 61065. Columns 249 to 300 move
  // left by 45 to 204 and 255, and the end offset 1024 becomes 1023.
  const std::vector<Case> cases = {
      {"a bottom row of 70000 ends in the last row, as many rows high",
       cells(65531, 0, 2, 0, 70001, 255, 3, 0), AnchorBytes(0, 1, 0, 61065, 0, 2, 0, 65535, 255), 0},
      {"a last column of 300 ends in column 256, as many columns wide",
       cells(1, 0, 250, 512, 2, 0, 301, 1024), AnchorBytes(0, 204, 512, 0, 0, 255, 1023, 1, 0), 0},
      {"a first row past the grid", cells(70000, 0, 1, 0, 70001, 0, 2, 0), {}, int32_t(XlsErr::TooManyRows)},
      {"a first column past 256", cells(1, 0, 300, 0, 2, 0, 301, 0), {}, int32_t(XlsErr::TooManyColumns)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = LoadAnchor(AnchorBytes(0, 0, 0, 0, 0, 0, 0, 0, 0));
    // Setting an anchor outside the grid does not throw. The refusal comes when the bytes are
    // asked for, so only that call is wrapped below.
    record->SetAnchor(c.anchor);
    if (c.error != 0) {
      EXPECT_EQ(XlsErrorOf([&] { record->AnchorData(nullptr); }), c.error);
      continue;
    }
    EXPECT_EQ(record->AnchorData(nullptr), c.written);
  }
}

}  // namespace
}  // namespace Vexilo
