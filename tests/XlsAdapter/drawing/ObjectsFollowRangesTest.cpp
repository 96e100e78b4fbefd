// Objects follow the block operations of their sheet: rows and columns inserted, deleted, copied
// and moved, and row heights changed, move, size, copy or remove each picture as its anchor's flags
// say; comments copied with their rows get boxes of their own; controls' linked cells and input
// ranges follow the cells, also from another sheet. Every case is read back from our save by other
// programs: the pictures' anchors in the .xlsx that gnumeric's ssconvert makes of it (python3-openpyxl),
// the comments with python3-xlrd, the OBJ records' formulas with python3-olefile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "support/XlsRecordsScript.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {
using testing::AsGnumericSeesIt;

using testing::Bytes;
using testing::EscherAtom;
using testing::EscherContainer;
using testing::Join;
using testing::ObjCmo;
using testing::ObjSub;
using testing::RunPython;
using testing::TTempFolder;
using testing::Word;

using TRange = TXlsCellRange;

// Each picture of the first sheet: the rows of its corners (1-based) and whether its top corner
// lies at the top of its row. Pictures that move with their cells come as two-cell anchors, those
// that only move as one cell and a size, those that neither move nor size as a place on the sheet:
// the rows are found from the row heights (points; 12700 EMU each).
const char* const kPictureRows = R"(import openpyxl, warnings
warnings.simplefilter('ignore')
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
default = sheet.sheet_format.defaultRowHeight or 12.75
def height(row): # 0-based
    d = sheet.row_dimensions.get(row + 1)
    return 0 if d is not None and d.hidden else (d.height if d is not None and d.height else default) * 12700
def top(row): return sum(height(r) for r in range(row))
def locate(y):
    row = 0
    while top(row + 1) <= y: row += 1
    return row, y - top(row)
def rows(a):
    kind = type(a).__name__
    if kind == 'AbsoluteAnchor':
        y1, y2 = a.pos.y, a.pos.y + a.ext.height
    else:
        y1 = top(a._from.row) + a._from.rowOff
        y2 = top(a.to.row) + a.to.rowOff if kind == 'TwoCellAnchor' else y1 + a.ext.height
    (r1, off), (r2, _) = locate(y1), locate(y2)
    return r1, off, r2
for r1, off, r2 in sorted(rows(image.anchor) for image in sheet._images):
    print('%d%s-%d' % (r1 + 1, '' if off else '+0', r2 + 1), end=' ')
print('|', ' '.join(c.coordinate for row in sheet.iter_rows() for c in row if c.comment))
)";

// The pictures workbook with only its first picture left, placed on rows 5-8 (a half row into row 5)
// and columns B-C with the flags; a comment on A20.
void OnePicture(TXlsFile& book, int32_t flags) {
  book.Open(FromUtf8(std::string(VEXILO_TEST_DATA_DIR) + "/drawing/pictures.xls"));
  TSheet& sheet = *book.Workbook().Sheets[0];
  for (int32_t i = sheet.Drawing.ObjectCount() - 1; i > 0; --i) sheet.Drawing.DeleteObject(i, u"");
  auto& anchor = dynamic_cast<TEscherImageAnchorRecord&>(*sheet.Drawing.Cache().AnchorCache->GetItem(0));
  anchor.Flags = flags;
  anchor.Row1 = 4, anchor.Dy1 = 128, anchor.Row2 = 7, anchor.Dy2 = 100;
  anchor.Col1 = 1, anchor.Dx1 = 0, anchor.Col2 = 2, anchor.Dx2 = 500;
  book.SetCellComment(20, 1, TRichString(u"stays"), u"Mari", nullptr);
}

void InsertRows(TXlsFile& book, int32_t first, int32_t last, int32_t at, int32_t copies, TRangeCopyMode mode) {
  book.InsertAndCopyRange(TRange::Create(first, 1, last, 1), at, 1, copies, TVxlInsertMode::WholeRowsDown, mode);
}

TEST(ObjectsFollowRanges, PicturesMoveSizeCopyOrGoAsTheirFlagsSay) {
  struct Case {
    const char* what;
    int32_t flags;
    std::function<void(TXlsFile&)> change;
    const char* expected;  // pictures as rows 'top-bottom' (+0: at the top of its row), then the comments
  };
  const auto none = TRangeCopyMode::CopyNone;
  const Case cases[] = {
      {"as loaded", 0, [](TXlsFile&) {}, "5-8 | A20"},
      {"2 rows inserted above", 0, [&](TXlsFile& b) { InsertRows(b, 3, 4, 3, 1, none); }, "7-10 | A22"},
      {"2 rows inserted inside: it grows", 0, [&](TXlsFile& b) { InsertRows(b, 6, 7, 6, 1, none); }, "5-10 | A22"},
      {"the rows of its top corner deleted", 0,
       [](TXlsFile& b) { b.DeleteRange(TRange::Create(4, 1, 5, 1), TVxlInsertMode::WholeRowsDown); }, "4+0-6 | A18"},
      {"its rows deleted: it goes", 0,
       [](TXlsFile& b) { b.DeleteRange(TRange::Create(4, 1, 9, 1), TVxlInsertMode::WholeRowsDown); }, "| A14"},
      {"flags 1: rows inserted inside leave its size", 1, [&](TXlsFile& b) { InsertRows(b, 6, 7, 6, 1, none); },
       "5-8 | A22"},
      {"two copies of its rows: one copy in each", 0,
       [&](TXlsFile& b) { InsertRows(b, 5, 8, 9, 2, TRangeCopyMode::CopyAll); }, "5-8 9-12 13-16 | A28"},
      {"flags 1: never copied", 1, [&](TXlsFile& b) { InsertRows(b, 5, 8, 9, 2, TRangeCopyMode::CopyAll); },
       "5-8 | A28"},
      {"copies without objects", 0,
       [&](TXlsFile& b) { InsertRows(b, 5, 8, 9, 1, TRangeCopyMode::CopyFormulasNoObjects); }, "5-8 | A24"},
      {"neither moves nor sizes: rows inserted above", 3, [&](TXlsFile& b) { InsertRows(b, 3, 4, 3, 1, none); },
       "5-8 | A22"},
      {"neither moves nor sizes: a row above twice as high", 3, [](TXlsFile& b) { b.SetRowHeight(2, 2 * b.GetRowHeight(2)); },
       "4-7 | A20"},
      {"neither moves nor sizes: its rows deleted", 3,
       [](TXlsFile& b) { b.DeleteRange(TRange::Create(4, 1, 9, 1), TVxlInsertMode::WholeRowsDown); }, "5-8 | A14"},
      {"moves only: a row inside twice as high", 2, [](TXlsFile& b) { b.SetRowHeight(6, 2 * b.GetRowHeight(6)); },
       "5-7 | A20"},
      {"a block moved over it", 0,
       [](TXlsFile& b) { b.MoveRange(TRange::Create(12, 1, 15, 4), 5, 1, TVxlInsertMode::NoneDown); }, "| A20"},
      {"neither moves nor sizes: a block moved over it", 3,
       [](TXlsFile& b) { b.MoveRange(TRange::Create(12, 1, 15, 4), 5, 1, TVxlInsertMode::NoneDown); }, "5-8 | A20"},
      {"a comment's box under a moved block stays", 0,
       [](TXlsFile& b) { b.MoveRange(TRange::Create(30, 2, 40, 11), 17, 2, TVxlInsertMode::NoneDown); }, "5-8 | A20"},
      {"the block it lies in moved", 0,
       [](TXlsFile& b) { b.MoveRange(TRange::Create(4, 1, 9, 4), 20, 6, TVxlInsertMode::NoneDown); }, "21-24 | A20"},
      {"the block copied elsewhere", 0,
       [](TXlsFile& b) {
         b.InsertAndCopyRange(TRange::Create(4, 1, 9, 4), 30, 2, 1, TVxlInsertMode::NoneDown, TRangeCopyMode::CopyAll);
       },
       "5-8 31-34 | A20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    TXlsFile book(true);
    OnePicture(book, c.flags);
    c.change(book);
    const std::string saved = folder.File("saved.xls");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(AsGnumericSeesIt(saved, folder.File("saved.xlsx"), kPictureRows), std::string(c.expected) + "\n");
  }
}

// Comments with their cell (row and column 0-based) and text, as python3-xlrd reads them.
const char* const kNoteTextsByCell = R"(import xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sheet in book.sheets():
    for (row, col), note in sorted(sheet.cell_note_map.items()):
        print(row, col, note.text)
)";

TEST(ObjectsFollowRanges, CommentsCopiedWithTheirRowsGetBoxesOfTheirOwn) {
  struct Case {
    const char* what;
    TRangeCopyMode mode;
    int32_t copies;
    const char* expected;
    int32_t boxes;  // objects in the drawing: one box per comment
  };
  const Case cases[] = {
      {"one copy", TRangeCopyMode::CopyAll, 1, "1 1 one\n2 2 two\n3 1 one\n4 2 two\n", 4},
      {"two copies", TRangeCopyMode::CopyAll, 2, "1 1 one\n2 2 two\n3 1 one\n4 2 two\n5 1 one\n6 2 two\n", 6},
      {"formats only take comments along", TRangeCopyMode::CopyFormatsOnly, 1,
       "1 1 one\n2 2 two\n3 1 one\n4 2 two\n", 4},
      {"no copy", TRangeCopyMode::CopyNone, 1, "1 1 one\n2 2 two\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    TXlsFile book(true);
    book.NewFile(1, 8);
    book.SetCellComment(2, 2, TRichString(u"one"), u"Mari", nullptr);
    book.SetCellComment(3, 3, TRichString(u"two"), u"Jaan", nullptr);
    InsertRows(book, 2, 3, 4, c.copies, c.mode);
    const std::string saved = folder.File("notes.xls");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(RunPython(saved, kNoteTextsByCell), c.expected);
    EXPECT_EQ(book.Workbook().Sheets[0]->Drawing.ObjectCount(), c.boxes);
  }
}

// A drawing with a check box linked to B5 (a reference of its own sheet, or a 3-D one through the
// EXTERNSHEET entry) and a list box whose input range is A10:A12.
Bytes ControlsDrawing(int32_t externSheet) {
  const auto shape = [](uint32_t id, uint32_t type, uint16_t row) {
    Bytes sp(8, 0), anchor(18, 0);
    PutUInt32At(sp, 0, id);
    PutUInt32At(sp, 4, 0xA00);
    PutUInt16At(anchor, 2, 3), PutUInt16At(anchor, 6, row), PutUInt16At(anchor, 10, 4), PutUInt16At(anchor, 14, row + 1);
    return EscherContainer(0xF004, 0, {EscherAtom(0xF00A, type, sp), EscherAtom(0xF010, 0, anchor), EscherAtom(0xF011, 0, {})});
  };
  Bytes patriarch(8, 0);
  PutUInt32At(patriarch, 0, 1024);
  PutUInt32At(patriarch, 4, 5);
  const Bytes dg = Join({Word(3), Bytes(2, 0), Word(1026), Bytes(2, 0)});
  // The tree, whose second shape comes in an MSODRAWING record of its own after the first OBJ.
  const Bytes second = shape(1026, 201, 3);
  const Bytes tree = EscherContainer(
      0xF002, 0,
      {EscherAtom(0xF008, 1, dg),
       EscherContainer(0xF003, 0,
                       {EscherContainer(0xF004, 0, {EscherAtom(0xF009, 0, Bytes(16, 0)), EscherAtom(0xF00A, 0, patriarch)}),
                        shape(1025, 201, 1), second})});
  Bytes stream;
  testing::AppendRecord(stream, 0x00EC, Bytes(tree.begin(), tree.end() - std::ptrdiff_t(second.size())));
  // ftCblsFmla: cbFmla, cce, four unused bytes, the reference to B5 (row 4, column 1, relative), a pad byte.
  const Bytes ref = externSheet < 0 ? Join({Bytes{0x24}, Word(4), Word(0xC001)})
                                    : Join({Bytes{0x3A}, Word(uint16_t(externSheet)), Word(4), Word(0xC001)});
  const Bytes link = Join({Word(0x14), Word(uint16_t(6 + ref.size() + (ref.size() % 2))), Word(uint16_t(ref.size())),
                           Bytes(4, 0), ref, Bytes(ref.size() % 2, 0)});
  testing::AppendRecord(stream, 0x005D,
                        Join({ObjCmo(11, 1, 0x11), ObjSub(0x0A, Bytes(12, 0)), link,
                              ObjSub(0x12, Join({Word(0), Bytes(4, 0), Word(3)})), Bytes(4, 0)}));
  testing::AppendRecord(stream, 0x00EC, second);
  // ftLbsData: cbFContinued, then cbFmla, cce, unused, A10:A12 (rows 9-11, column 0), a pad byte, then
  // lines, selection, options and edit id.
  const Bytes area = Join({Bytes{0x25}, Word(9), Word(11), Word(0xC000), Word(0xC000)});
  const Bytes list = Join({Word(0x13), Word(0x1FEE), Word(16), Word(9), Bytes(4, 0), area, Bytes{0},
                           Word(0), Word(0), Word(8), Word(0)});
  const Bytes sbs = ObjSub(0x0C, Join({Bytes(4, 0), Word(0), Word(0), Word(0), Word(1), Word(1), Word(0), Word(16), Word(1)}));
  testing::AppendRecord(stream, 0x005D, Join({ObjCmo(18, 2, 0x11), sbs, list}));
  testing::AppendRecord(stream, 0x000A, {});
  return stream;
}

void LoadLinkedControls(TXlsFile& book, int32_t sheetIndex, int32_t externSheet) {
  TWorkbookGlobals& globals = book.Workbook().Globals();
  TSheet& sheet = *book.Workbook().Sheets[sheetIndex];
  testing::LoadDrawingStream(sheet.Drawing, ControlsDrawing(externSheet), &globals.DrawingGroup, &sheet);
  ASSERT_EQ(sheet.Drawing.ObjectCount(), 2);
}

// Per sheet (1-based), the linked cell of each check box and the input range of each list box.
const std::string kControlLinks = testing::kXlsRecordsImport + R"(def cell(row, col): return chr(65 + (col & 0x3FFF)) + str(row + 1)
for r in xls.records(sys.argv[1]):
    if r.id == xls.OBJ:
        for ft, cb, at in xls.obj_parts(r.body):
            if ft == 0x14:
                ptg = r.body[at + 10]
                row, col = struct.unpack_from('<HH', r.body, at + (13 if ptg == 0x3A else 11))
                print('sheet', r.sheet, 'check box', cell(row, col))
            if ft == 0x13:
                r1, r2, c1, c2 = struct.unpack_from('<HHHH', r.body, at + 13)
                print('sheet', r.sheet, 'list box', cell(r1, c1) + ':' + cell(r2, c2))
)";

TEST(ObjectsFollowRanges, ControlsLinkedCellsAndInputRangesFollowTheCells) {
  struct Case {
    const char* what;
    bool otherSheet;  // the controls stand on sheet 2 and point at sheet 1
    std::function<void(TXlsFile&)> change;  // on sheet 1
    const char* expected;
  };
  const Case cases[] = {
      {"as loaded", false, [](TXlsFile&) {}, "check box B5\nlist box A10:A12\n"},
      {"2 rows inserted above", false,
       [](TXlsFile& b) { InsertRows(b, 2, 3, 2, 1, TRangeCopyMode::CopyNone); }, "check box B7\nlist box A12:A14\n"},
      {"a row deleted above", false,
       [](TXlsFile& b) { b.DeleteRange(TRange::Create(1, 1, 1, 1), TVxlInsertMode::WholeRowsDown); },
       "check box B4\nlist box A9:A11\n"},
      {"the linked cell moved", false,
       [](TXlsFile& b) { b.MoveRange(TRange::Create(5, 2, 5, 2), 5, 4, TVxlInsertMode::NoneDown); },
       "check box D5\nlist box A10:A12\n"},
      {"another sheet's controls: rows inserted", true,
       [](TXlsFile& b) { InsertRows(b, 2, 3, 2, 1, TRangeCopyMode::CopyNone); }, "check box B7\n"},
      {"another sheet's controls: the linked cell moved", true,
       [](TXlsFile& b) { b.MoveRange(TRange::Create(5, 2, 5, 2), 5, 4, TVxlInsertMode::NoneDown); }, "check box D5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    TXlsFile book(true);
    book.NewFile(2, 8);
    TWorkbookGlobals& globals = book.Workbook().Globals();
    LoadLinkedControls(book, c.otherSheet ? 1 : 0,
                       c.otherSheet ? globals.References.GetLocalRef(globals.SheetCount(), 0) : -1);
    book.SetActiveSheet(1);
    c.change(book);
    const std::string saved = folder.File("controls.xls");
    book.Save(FromUtf8(saved));
    std::string expected;
    for (size_t at = 0; c.expected[at];) {
      const size_t end = std::string(c.expected).find('\n', at);
      expected += std::string("sheet ") + (c.otherSheet ? "2 " : "1 ") + std::string(c.expected).substr(at, end + 1 - at);
      at = end + 1;
    }
    // A list box on another sheet keeps its input range of its own sheet.
    if (c.otherSheet) expected += "sheet 2 list box A10:A12\n";
    EXPECT_EQ(RunPython(saved, kControlLinks), expected);
  }
}

}  // namespace
}  // namespace Vexilo
