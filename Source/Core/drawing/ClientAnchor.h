#pragma once
// Where a drawing object sits on a sheet: two cell corners, each with an offset inside its cell
// (1/1024 of the column's width, 1/255 of the row's height), and where a shape sits inside its
// group. Rows and columns are 1-based here and 0-based in the binary drawing records.

#include <cstdint>

namespace Vexilo {

class IRowColSize;

// The shape's edges as fractions of its group's rectangle.
struct TChildAnchor {
  bool Set = false;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;

  static TChildAnchor Create(double left, double top, double right, double bottom) {
    return {true, left, top, right, bottom};
  }
  bool IsNull() const { return !Set; }
  bool HasValue() const { return Set; }
  bool operator==(const TChildAnchor&) const = default;
};

// Both corners of an object by cell: 1-based row and column, and the offset inside the cell (1/255
// of the row's height, 1/1024 of the column's width). Written with designated initialisers.
struct TCellCorners {
  int32_t Row1 = 0, Dy1 = 0, Col1 = 0, Dx1 = 0;
  int32_t Row2 = 0, Dy2 = 0, Col2 = 0, Dx2 = 0;
};

// Both corners of an object by cell with offsets in pixels into their cells.
struct TPixelCorners {
  int32_t Row1 = 0;
  double RowOffset1 = 0;
  int32_t Col1 = 0;
  double ColOffset1 = 0;
  int32_t Row2 = 0;
  double RowOffset2 = 0;
  int32_t Col2 = 0;
  double ColOffset2 = 0;
};

struct TClientAnchor {
  bool ChartCoords = false;  // corners in a chart's own units: not checked, never moved
  int32_t AnchorType = 0;    // 0 moves and sizes with its cells, 2 moves only, 3 neither
  int32_t Col1 = 0, Dx1 = 0, Row1 = 0, Dy1 = 0;
  int32_t Col2 = 0, Dx2 = 0, Row2 = 0, Dy2 = 0;
  bool Set = false;  // a zero-filled anchor is null
  int32_t DrawingAnchorKind = 2;  // DrawingML: 0 absolute, 1 one-cell, 2 two-cell
  TChildAnchor ChildAnchor;

  // Every field 0, set, two-cell; Clear makes the corners -1.
  static TClientAnchor InitDefault();
  static TClientAnchor Clear();
  bool IsNull() const { return !Set; }
  bool HasValue() const { return Set; }

  // Offsets read and written clamped: Dx to 0..1024, Dy to 0..255.
  int32_t GetDx1() const;
  int32_t GetDy1() const;
  int32_t GetDx2() const;
  int32_t GetDy2() const;
  void SetDx1(int32_t value);
  void SetDy1(int32_t value);
  void SetDx2(int32_t value);
  void SetDy2(int32_t value);

  // Unless chart coordinates, rows and columns outside 0..limit + 1 raise VxlErr 3 or 4.
  static TClientAnchor InitFromCells(bool chartCoords, int32_t anchorType, const TCellCorners& corners);
  static TClientAnchor FromCells(int32_t anchorType, int32_t row1, int32_t dy1, int32_t col1, int32_t dx1,
                                 int32_t row2, int32_t dy2, int32_t col2, int32_t dx2) {
    return InitFromCells(false, anchorType,
                         {.Row1 = row1, .Dy1 = dy1, .Col1 = col1, .Dx1 = dx1, .Row2 = row2, .Dy2 = dy2, .Col2 = col2,
                          .Dx2 = dx2});
  }
  // An object of height x width pixels whose top-left corner lies rowOffset pixels into the row
  // and colOffset pixels into the column (offsets past the cell move into the following ones); an
  // object that would end beyond the sheet is moved up or left to end in its last row or column.
  // VxlErr 2 without a provider.
  static TClientAnchor FromPixels(int32_t anchorType, int32_t row, int32_t rowOffset, int32_t col, int32_t colOffset,
                                  int32_t height, int32_t width, IRowColSize* sizes);
  // Both corners from offsets in pixels into their cells. With normalize an offset past its cell
  // moves the corner into the following cells (a negative one into the cells before); without, it
  // is cut to its cell. A first corner before row or column 1 starts there; a second corner beyond
  // the sheet ends in its last row (Dy2 254) or column (Dx2 1023). VxlErr 2 without a provider; an
  // offset that is no finite number a range error.
  static TClientAnchor FromPixelsScaled(int32_t anchorType, const TPixelCorners& corners, IRowColSize* sizes,
                                        bool normalize);
  static TClientAnchor FromPixelsWithFile(int32_t anchorType, const TPixelCorners& corners, IRowColSize* sizes) {
    return FromPixelsScaled(anchorType, corners, sizes, true);
  }
  // Pixels: the position of the top-left corner, and the size.
  void CalcPosition(IRowColSize& sizes, double& top, double& left, double& width, double& height) const;
  void CalcObjectSize(IRowColSize& sizes, double& height, double& width) const;
  // The offsets of the top-left corner inside its column and row, in whole pixels.
  int32_t CalcDx1Pixels(IRowColSize& sizes) const;
  int32_t CalcDy1Pixels(IRowColSize& sizes) const;
  // The same for the bottom-right corner.
  int32_t CalcDx2Pixels(IRowColSize& sizes) const;
  int32_t CalcDy2Pixels(IRowColSize& sizes) const;

  // The corners as stored, the type, the chart flag and the child anchor; not the DrawingML kind.
  bool Equals(const TClientAnchor& other) const;
  // The other anchor's rectangle lies inside this one's (edges may touch), corners and offsets
  // compared as they are stored.
  bool Contains(const TClientAnchor& other) const;
  // 0-based to 1-based and back; the offsets stay.
  TClientAnchor ShiftDown() const;
  TClientAnchor ShiftUp() const;
  static constexpr int32_t BiffSize() { return 18; }
};

}  // namespace Vexilo
