// Objects follow the cells of their sheet: a client anchor moves and sizes with inserted and deleted
// rows and columns as its flags say, objects that move without sizing keep their size and those
// that neither move nor size keep their place as row heights change, deleting the cells under an
// object deletes it, and other programs find the pictures of our saves where the cells took them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/UniformSheet.h"
#include "XlsAdapter/drawing/DrawingTestSupport.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/facade/XlsFileTestSupport.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::RunPython;
using testing::TTempFolder;

// Rows of 300 twips unless set (hidden ones 0), columns of 2048.
class TTestSizes final : public testing::UniformSheet {
 public:
  std::map<int32_t, int32_t> Heights;  // 1-based rows

  int32_t GetRowHeightOrZero(int32_t row, bool hidden) const override {
    return Heights.contains(row) ? Heights.at(row) : UniformSheet::GetRowHeightOrZero(row, hidden);
  }
};

// An anchor from (row1, dy1) to (row2, dy2), columns 1 to 3, 0-based, with the flags.
struct TCorners {
  int32_t Row1, Dy1, Row2, Dy2;
  bool operator==(const TCorners&) const = default;
};

std::string Show(const TCorners& c) {
  return std::to_string(c.Row1) + "/" + std::to_string(c.Dy1) + "-" + std::to_string(c.Row2) + "/" + std::to_string(c.Dy2);
}

struct TAnchorHost {
  TEscherDwgGroupCache GroupCache;
  TEscherDwgCache DwgCache;
  std::unique_ptr<TEscherContainerRecord> Shape;
  TEscherImageAnchorRecord* Anchor = nullptr;

  TAnchorHost(int32_t flags, const TCorners& corners) {
    DwgCache.AnchorCache = std::make_unique<TEscherAnchorCache>();
    Shape = std::make_unique<TEscherSpContainerRecord>(TEscherRecordHeader::Init(0xF, 0xF004, 0), nullptr, &DwgCache,
                                                       &GroupCache);
    TClientAnchor anchor = TClientAnchor::InitDefault();
    anchor.Row1 = corners.Row1 + 1, anchor.Dy1 = corners.Dy1, anchor.Row2 = corners.Row2 + 1, anchor.Dy2 = corners.Dy2;
    anchor.Col1 = 2, anchor.Col2 = 4;
    auto record = TEscherImageAnchorRecord::CreateFromAnchor(anchor, Shape.get(), &DwgCache, &GroupCache);
    record->Flags = flags;
    Anchor = record.get();
    Shape->Children.Add(std::move(record));
  }
  ~TAnchorHost() {
    DwgCache.Destroying = true;
    Shape.reset();
  }
  TCorners Corners() const { return {Anchor->Row1, Anchor->Dy1, Anchor->Row2, Anchor->Dy2}; }
};

TEST(AnchorsFollowCells, InsertedAndDeletedRowsMoveAndSizeAnchorsAsTheirFlagsSay) {
  struct Case {
    const char* what;
    int32_t flags;
    TCorners before;
    int32_t top, bottom, copies;  // rows of the range (0-based), inserted (> 0) or deleted (< 0)
    bool wholeRows;
    TCorners after;
  };
  const Case cases[] = {
      {"two rows above, moves and sizes", 0, {4, 10, 7, 20}, 1, 2, 1, true, {6, 10, 9, 20}},
      {"two rows inside, the object grows", 0, {4, 10, 7, 20}, 5, 6, 1, true, {4, 10, 9, 20}},
      {"rows below the object", 0, {4, 10, 7, 20}, 8, 9, 1, true, {4, 10, 7, 20}},
      {"the rows of its top corner deleted", 0, {4, 10, 7, 20}, 3, 4, -1, true, {3, 0, 5, 20}},
      {"rows inside deleted, the object shrinks", 0, {4, 10, 7, 20}, 5, 6, -1, true, {4, 10, 5, 20}},
      // Flags 1 move without sizing here, though they count as kind 0 elsewhere.
      {"flags 1: rows at its top, the object moves on", 1, {4, 10, 7, 20}, 4, 5, 1, true, {6, 10, 9, 20}},
      {"moves only: rows inside keep its size", 2, {4, 10, 7, 20}, 5, 6, 1, true, {4, 10, 7, 20}},
      {"moves only: rows above", 2, {4, 10, 7, 20}, 0, 1, 1, true, {6, 10, 9, 20}},
      {"moves only: a block of cells left of it leaves it", 2, {4, 10, 7, 20}, 0, 1, 1, false, {4, 10, 7, 20}},
      {"neither: rows above leave it in its place", 3, {4, 10, 7, 20}, 0, 1, 1, true, {4, 10, 7, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TAnchorHost host(c.flags, c.before);
    TTestSizes sizes;
    host.Anchor->SaveObjectCoords(&sizes);
    // Columns 1 to 3 (the object's) or only column 0.
    const TXlsCellRange range = TXlsCellRange::Create(c.top, 0, c.bottom, c.wholeRows ? 16383 : 0);
    host.Anchor->ArrangeInsertRange(range, c.copies, 0, false, &sizes);
    EXPECT_EQ(Show(host.Corners()), Show(c.after));
  }
}

TEST(AnchorsFollowCells, ObjectsThatDoNotSizeKeepTheirSizeAndThoseThatDoNotMoveTheirPlace) {
  struct Case {
    int32_t flags;
    TCorners after;  // once row 1 (0-based) is twice as high and row 5 hidden
  };
  // Rows 3-6 (0-based), 10/255 into the first, 20/255 into the last.
  const TCorners before = {3, 10, 6, 20};
  const Case cases[] = {
      {0, {3, 10, 6, 20}},  // follows its cells
      {2, {3, 10, 7, 20}},  // its cells stay, its height is kept over the hidden row
      {3, {2, 10, 6, 20}},  // its place on the sheet stays: row 1 grew, so it lies a row higher
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    TAnchorHost host(c.flags, before);
    TTestSizes sizes;
    host.Anchor->SaveObjectCoords(&sizes);
    sizes.Heights[2] = 600;
    sizes.Heights[6] = 0;
    host.Anchor->RestoreObjectCoords(&sizes);
    EXPECT_EQ(Show(host.Corners()), Show(c.after));
  }
}

// Pictures (by the cell of their top-left corner) of each sheet of a package.
const char* const kPictures = R"(import openpyxl, warnings
warnings.simplefilter('ignore')
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    for image in sorted(sheet._images, key=lambda i: (i.anchor._from.row, i.anchor._from.col)):
        print(sheet.title, 'picture', image.anchor._from.row + 1, image.anchor._from.col + 1)
)";

std::string PicturesAsGnumericSeesThem(const std::string& file, const std::string& converted) {
  if (std::system(("ssconvert '" + file + "' '" + converted + "' >/dev/null 2>&1").c_str()) != 0) return "ERROR";
  return RunPython(converted, kPictures);
}

TEST(AnchorsFollowCells, PicturesGoWithTheirRowsAndWithDeletedCells) {
  const std::string source = std::string(VEXILO_TEST_DATA_DIR) + "/drawing/pictures.xls";
  struct Case {
    const char* what;
    bool insert;
    TXlsCellRange rows;  // 1-based, whole rows
    const char* expected;
  };
  const Case cases[] = {
      {"three rows inserted between the pictures", true, TXlsCellRange::Create(5, 1, 7, 1),
       "Pildid picture 2 2\nPildid picture 2 5\nPildid picture 15 2\nPildid picture 15 5\n"},
      {"the rows of the first two deleted", false, TXlsCellRange::Create(1, 1, 10, 1),
       "Pildid picture 2 2\nPildid picture 2 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(source));
    EXPECT_EQ(PicturesAsGnumericSeesThem(source, folder.File("original.xlsx")),
              "Pildid picture 2 2\nPildid picture 2 5\nPildid picture 12 2\nPildid picture 12 5\n");
    if (c.insert)
      book.InsertAndCopyRange(c.rows, c.rows.Top, 1, 1, TVxlInsertMode::WholeRowsDown, TRangeCopyMode::CopyNone);
    else
      book.DeleteRange(c.rows, TVxlInsertMode::WholeRowsDown);
    const std::string saved = folder.File("saved.xls");
    book.Save(FromUtf8(saved));
    EXPECT_EQ(PicturesAsGnumericSeesThem(saved, folder.File("ours.xlsx")), c.expected);
  }
}

TEST(AnchorsFollowCells, TheSizesOfASheetAreItsRowsAndColumns) {
  TXlsFile book(true);
  book.NewFile(1, 8);
  book.SetRowHeight(3, 600);
  book.SetColWidth(2, 5000);
  book.SetRowHidden(4, true);
  TSheet& sheet = *book.Workbook().Sheets[0];
  RowColSize sizes(sheet);
  const struct {
    int32_t row, height;
  } rows[] = {{3, 600}, {4, 0}, {5, book.GetRowHeight(5)}};
  for (const auto& r : rows) EXPECT_EQ(sizes.GetRowHeightOrZero(r.row, true), r.height) << r.row;
  EXPECT_EQ(sizes.GetColWidthOrZero(2, true), 5000);
  EXPECT_EQ(sizes.GetColWidthOrZero(3, true), book.GetColWidth(3));
  EXPECT_FALSE(sizes.IsEmptyRow(3));
  EXPECT_TRUE(sizes.IsEmptyRow(9));
  TVxlFont font;
  sizes.GetDefaultFont(font);
  EXPECT_EQ(font.Name, book.GetDefaultFont().Name);
}

}  // namespace
}  // namespace Vexilo
