// Client anchors from pixels and back, sheet picture and object properties, and the box of a new
// comment.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/base/VexiloException.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/UniformSheet.h"
#include "Core/graphics/RowColSize.h"
#include "support/CoreErrorCode.h"

namespace Vexilo {
namespace {
using testing::CoreErrorOf;

using testing::UniformSheet;

// Checks the conversions between pixel positions and client anchors, then the objects that carry
// such an anchor: sheet pictures, drawing objects and comment boxes. An anchor corner is a cell
// plus an offset, counted in 255ths of the row height (Dy) and 1024ths of the column width (Dx).
// The conversions read cell sizes from a UniformSheet with rows of 20 pixels and columns of 56, so
// the expected numbers can be worked out by hand. The later tests build on the same anchors to
// check clamping, shifting by one cell, copying and equality.
TEST(ClientAnchor, FromPixelsFindsBothCorners) {
  UniformSheet sheet;
  // In the first case 8 of 20 pixels is 102/255 and 14 of 56 is 256/1024. The bottom lies 8 + 75 =
  // 83 pixels below the top of row 2, that is four rows and 3 pixels: row 6, 3 * 255 / 20 = 38.
  // The right edge lies 14 + 130 = 144 pixels into column 5, that is two columns and 32 pixels:
  // column 7, offset 585.
  struct Case {
    const char* name;
    int32_t row, rowOffset, col, colOffset, height, width;
    // An edge that falls on a cell border stays in the cell as a full offset, 255 or 1024, instead
    // of becoming 0 in the next cell. In the last row and column the end offsets are one less, 254
    // and 1023.
    int32_t row1, dy1, col1, dx1, row2, dy2, col2, dx2;
  } cases[] = {
      {"inside cells", 2, 8, 5, 14, 75, 130, 2, 102, 5, 256, 6, 38, 7, 585},
      {"row offset past its row", 1, 45, 1, 0, 10, 10, 3, 64, 1, 0, 3, 191, 1, 183},
      {"row before the first", 0, 8, 1, 0, 20, 56, 1, 0, 1, 0, 1, 255, 1, 1024},
      // Would end below the last row: ends there, starting 10 pixels into the third row from the end.
      {"pushed up from the end", 1048575, 0, 1, 0, 50, 56, 1048574, 128, 1, 0, 1048576, 254, 1, 1024},
      {"pushed left from the end", 1, 0, 16384, 0, 20, 100, 1, 0, 16383, 219, 1, 255, 16384, 1023},
  };
  for (const Case& c : cases) {
    const TClientAnchor a = TClientAnchor::FromPixels(2, c.row, c.rowOffset, c.col, c.colOffset, c.height, c.width, &sheet);
    EXPECT_EQ(std::vector<int32_t>({a.Row1, a.Dy1, a.Col1, a.Dx1, a.Row2, a.Dy2, a.Col2, a.Dx2}),
              std::vector<int32_t>({c.row1, c.dy1, c.col1, c.dx1, c.row2, c.dy2, c.col2, c.dx2}))
        << c.name;
    EXPECT_EQ(a.AnchorType, 2);
    EXPECT_TRUE(a.HasValue());
  }
  EXPECT_EQ(CoreErrorOf([] { TClientAnchor::FromPixels(2, 1, 0, 1, 0, 1, 1, nullptr); }), 2);
}

TEST(ClientAnchor, FromPixelsScaledPlacesEachCornerByItsOffset) {
  UniformSheet sheet;  // rows of 20 pixels, columns of 56
  struct Case {
    const char* name;
    // When true, an offset larger than its cell or below zero moves the corner to the cell it
    // really falls in: column 3 with -10 pixels is column 2 with 46, or 841/1024. When false,
    // offsets of 45 and 41 pixels in a 20 pixel row become 255 in the same row.
    bool normalize;
    TPixelCorners corners;  // row, its offset, column, its offset; twice
    int32_t expected[8];    // Row1, Dy1, Col1, Dx1, Row2, Dy2, Col2, Dx2
  } cases[] = {
      // 127.5 and 63.75 rounded; an offset of a whole cell stays in its cell.
      {"inside cells", true, {2, 10, 3, 28, 4, 5, 5, 56}, {2, 128, 3, 512, 4, 64, 5, 1024}},
      {"offsets moved across cells", true, {1, 45, 3, -10, 2, 41, 6, 120}, {3, 64, 2, 841, 4, 13, 8, 146}},
      {"offsets cut to their cells", false, {1, 45, 3, -10, 2, 41, 6, 120}, {1, 255, 1, 0, 2, 255, 6, 1024}},
      {"before the first row", true, {0, 5, -2, 5, 1, 0, 1, 0}, {1, 0, 1, 0, 1, 0, 1, 0}},
      {"past the last row and column", true, {1, 0, 1, 0, 1048576, 30, 16384, 60},
       {1, 0, 1, 0, 1048576, 254, 16384, 1023}},
  };
  for (const Case& c : cases) {
    const TClientAnchor a = TClientAnchor::FromPixelsScaled(3, c.corners, &sheet, c.normalize);
    EXPECT_EQ(std::vector<int32_t>({a.Row1, a.Dy1, a.Col1, a.Dx1, a.Row2, a.Dy2, a.Col2, a.Dx2}),
              std::vector<int32_t>(std::begin(c.expected), std::end(c.expected)))
        << c.name;
    EXPECT_EQ(a.AnchorType, 3);
    // FromPixelsWithFile takes no normalize argument and matches only the normalized form, so the
    // cut case is left out.
    if (c.normalize) {
      EXPECT_TRUE(a.Equals(TClientAnchor::FromPixelsWithFile(3, c.corners, &sheet))) << c.name;
    }
  }
  const TPixelCorners firstCell{.Row1 = 1, .Col1 = 1, .Row2 = 1, .Col2 = 1};
  EXPECT_EQ(CoreErrorOf([&] { TClientAnchor::FromPixelsScaled(2, firstCell, nullptr, true); }), 2);
  // A NaN offset cannot be rounded to an integer anchor offset, so it has to raise ERangeError and
  // not yield an arbitrary cell.
  TPixelCorners noNumber = firstCell;
  noNumber.RowOffset1 = std::nan("");
  EXPECT_THROW(TClientAnchor::FromPixelsScaled(2, noNumber, &sheet, true), ERangeError);
}

TEST(ClientAnchor, CornerOffsetsInWholePixels) {
  UniformSheet sheet;
  // The arguments are the anchor type, then row, Dy, column and Dx for each corner. Going back,
  // 128 * 20 / 255 and 100 * 56 / 1024 are rounded to whole pixels.
  const TClientAnchor a = TClientAnchor::FromCells(0, 1, 128, 2, 100, 3, 51, 4, 512);
  EXPECT_EQ(a.CalcDy1Pixels(sheet), 10);  // 10.04
  EXPECT_EQ(a.CalcDx1Pixels(sheet), 5);   // 5.47
  EXPECT_EQ(a.CalcDy2Pixels(sheet), 4);
  EXPECT_EQ(a.CalcDx2Pixels(sheet), 28);
  TClientAnchor stored = a;
  stored.Dy2 = 400;  // read through the clamping getter: 255
  EXPECT_EQ(stored.CalcDy2Pixels(sheet), 20);
}

TEST(ClientAnchor, SizesAndPositionsComeBackInPixels) {
  UniformSheet sheet;
  // Stored offsets are whole numbers, so the way back is not exact: the bottom offset 38 stands
  // for 2.98 pixels instead of 3, which makes the height 74.98. The tolerance of 0.05 covers that.
  const TClientAnchor a = TClientAnchor::FromPixels(2, 2, 8, 5, 14, 75, 130, &sheet);
  double top = 0, left = 0, width = 0, height = 0;
  a.CalcPosition(sheet, top, left, width, height);
  EXPECT_NEAR(top, 20 + 8, 0.05);
  EXPECT_NEAR(left, 4 * 56 + 14, 0.05);
  EXPECT_NEAR(height, 75, 0.05);
  EXPECT_NEAR(width, 130, 0.05);

  const TClientAnchor sameRow = TClientAnchor::FromCells(0, 3, 51, 1, 0, 3, 204, 2, 0);
  // CalcObjectSize fills height before width, while CalcPosition above takes width before height.
  // All are doubles, so swapped arguments would still compile.
  sameRow.CalcObjectSize(sheet, height, width);
  EXPECT_DOUBLE_EQ(height, (204 - 51) * 20.0 / 255);
  EXPECT_DOUBLE_EQ(width, 56);
}

TEST(ClientAnchor, CellsAreCheckedAndOffsetsClamped) {
  // FromCells refuses a row or column beyond the sheet, with a separate error code for each,
  // whereas InitFromCells called with true accepts the same row 1048577.
  EXPECT_EQ(CoreErrorOf([] { TClientAnchor::FromCells(0, 1048577, 0, 1, 0, 1, 0, 1, 0); }), 3);
  EXPECT_EQ(CoreErrorOf([] { TClientAnchor::FromCells(0, 1, 0, 16386, 0, 1, 0, 1, 0); }), 4);
  EXPECT_NO_THROW(TClientAnchor::InitFromCells(true, 0, {.Row1 = 1048577, .Col1 = 1, .Row2 = 1, .Col2 = 1}));
  TClientAnchor a = TClientAnchor::FromCells(0, 1, -5, 1, 2000, 2, 300, 2, 10);
  EXPECT_EQ(a.Dy1, 0);
  EXPECT_EQ(a.Dx1, 1024);
  EXPECT_EQ(a.Dy2, 255);
  // The fields are public and a direct write is not clamped, so readers that need a valid offset
  // must use the getter.
  a.Dx1 = 2000;
  EXPECT_EQ(a.GetDx1(), 1024);

  const TClientAnchor shifted = a.ShiftUp();
  EXPECT_EQ(shifted.Row1, 0);
  EXPECT_TRUE(shifted.ShiftDown().Equals(a));
  TClientAnchor kind = a;
  kind.DrawingAnchorKind = 0;
  EXPECT_TRUE(kind.Equals(a)) << "the DrawingML anchor kind is not compared";
  EXPECT_FALSE(TClientAnchor().HasValue());
  EXPECT_EQ(TClientAnchor::Clear().Row2, -1);
  // FromCells would refuse such a row, so it is written to the field directly. Adding one to
  // INT32_MAX must throw and not wrap round to a negative row.
  TClientAnchor last = TClientAnchor::FromCells(0, 1, 0, 1, 0, 1, 0, 1, 0);
  last.Row2 = INT32_MAX;
  EXPECT_THROW(last.ShiftDown(), EIntOverflow);
}

TEST(ImageProperties, SheetPicturesStartWithPictureDefaultsAndShiftCopies) {
  const IImageProperties p = CreateImageProperties(TClientAnchor::FromCells(0, 1, 0, 1, 0, 3, 0, 2, 0), u"a.png");
  EXPECT_TRUE(p->IsPicture());
  EXPECT_EQ(p->GetContrast(), 65536);
  EXPECT_EQ(p->GetTransparentColor(), -1);
  EXPECT_TRUE(p->GetLocked() && p->GetPrint() && p->GetPreferRelativeResize() && p->GetLockAspectRatio());
  EXPECT_EQ(p->GetCropArea(), ClearCropAreaZero());

  // The shift is made on a new object. Going back to one-based must give something equal to the
  // start, so nothing but the anchor's base may change.
  const IImageProperties zeroBased = p->ToZeroBased();
  EXPECT_EQ(zeroBased->GetAnchor().Row1, 0);
  EXPECT_EQ(zeroBased->GetAnchor().Col1, 0);
  EXPECT_EQ(p->GetAnchor().Row1, 1) << "the original is unchanged";
  EXPECT_TRUE(zeroBased->ToOneBased()->IsEqual(p.get()));
  EXPECT_FALSE(CreateImagePropertiesNamed(p->GetAnchor(), u"Picture 1", u"a.png")->IsEqual(p.get()));
}

TEST(ObjectProperties, CopiesShareOrOwnTheirParts) {
  const IObjectProperties p = CreateObjectProperties();
  EXPECT_FALSE(p->IsPicture());
  EXPECT_FALSE(p->GetLockAspectRatio());
  ASSERT_NE(p->TextProperties, nullptr);
  p->Fill = CreateShapeFill(true, CreateSolidFill(TDrawingColor::FromRgb(1, 2, 3)));
  p->Children->push_back(CreateObjectPropertiesAt(TClientAnchor::FromCells(0, 1, 0, 1, 0, 1, 0, 1, 0), u"child"));
  p->Text = TDrawingRichString::FromString(u"note");

  // Clone copies the pointers, so a change to the children or text properties through one object
  // shows in the other. CloneIntf copies the parts as well, down to the objects in the child list,
  // and still compares equal because IsEqual looks at content.
  const auto shallow = std::static_pointer_cast<TObjectProperties>(p->Clone());
  const auto deep = std::static_pointer_cast<TObjectProperties>(p->CloneIntf());
  EXPECT_EQ(shallow->TextProperties, p->TextProperties);
  EXPECT_EQ(shallow->Children, p->Children);
  EXPECT_NE(deep->TextProperties, p->TextProperties);
  EXPECT_NE(deep->Fill, p->Fill);
  EXPECT_NE(deep->Children, p->Children);
  ASSERT_EQ(deep->Children->size(), 1u);
  EXPECT_NE((*deep->Children)[0], (*p->Children)[0]);
  EXPECT_TRUE(deep->IsEqual(p.get()));
  deep->Hidden = true;
  EXPECT_FALSE(deep->IsEqual(p.get()));
  EXPECT_EQ(p->GetRichText(nullptr).GetText(), u"note");

  // Until ChildOffset is set, GetChildOffset falls back to the object's own Position.
  p->Position = TDrawingPoint::Create(TDrawingCoordinate::Create(10), TDrawingCoordinate::Create(20));
  EXPECT_EQ(p->GetChildOffset(), p->Position);
  p->ChildOffset = TDrawingPoint::Create(TDrawingCoordinate::Create(1), TDrawingCoordinate::Create(2));
  EXPECT_EQ(p->GetChildOffset().Y.Emu, 2);
}

TEST(CommentProperties, NewCommentBoxSitsBesideTheCellOrItsMergedBlock) {
  UniformSheet sheet;
  // For the cell in row 3, column 2 the box starts 8 pixels into row 2 (8 * 255 / 20 = 102) and 14
  // pixels into column 3 (14 * 1024 / 56 = 256), and measures 75 by 130 pixels.
  const ICommentProperties box = DefaultCommentProperties(3, 2, &sheet, nullptr);
  EXPECT_TRUE(box->Hidden);
  EXPECT_EQ(box->GetAnchor().AnchorType, 3);
  EXPECT_EQ(box->GetAnchor().Row1, 2);
  EXPECT_EQ(box->GetAnchor().Dy1, 102) << "8 pixels into the row above";
  EXPECT_EQ(box->GetAnchor().Col1, 3);
  EXPECT_EQ(box->GetAnchor().Dx1, 256) << "14 pixels into the column after";
  double height = 0, width = 0;
  box->GetAnchor().CalcObjectSize(sheet, height, width);
  EXPECT_NEAR(height, 75, 0.1);
  EXPECT_NEAR(width, 130, 0.1);
  EXPECT_TRUE(box->GetShapeFill()->GetHasFill());
  // The box is marked as filled but carries no fill of its own, so callers must expect null here
  // even when GetHasFill is true.
  EXPECT_EQ(box->GetShapeFill()->GetFill(), nullptr);
  EXPECT_TRUE(box->GetShapeLine()->GetHasLine());
  EXPECT_TRUE(box->GetLocked() && box->GetPrint() && box->GetAutoLine());
  EXPECT_FALSE(box->GetAutoFill() || box->GetLockAspectRatio() || box->AutoSize);

  // With a merged block the box goes beside the block's last column, 4, and so starts in column 5
  // instead of 3.
  const TXlsCellRange block = TXlsCellRange::Create(3, 2, 4, 4);  // B3:D4
  EXPECT_EQ(DefaultCommentProperties(3, 2, &sheet, &block)->GetAnchor().Col1, 5);
  const ICommentProperties firstRow = DefaultCommentProperties(1, 1, &sheet, nullptr);
  EXPECT_EQ(firstRow->GetAnchor().Row1, 1);
  EXPECT_EQ(firstRow->GetAnchor().Dy1, 0) << "no row above the first";
  // Passing null must not leave the object without text properties, since callers may dereference
  // them.
  firstRow->SetTextProperties(nullptr);
  EXPECT_NE(firstRow->TextProperties, nullptr);
}

}  // namespace
}  // namespace Vexilo
