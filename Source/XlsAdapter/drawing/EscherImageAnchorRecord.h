#pragma once
// The client anchor (0xF010) of an object on a sheet: the cells of its top-left and bottom-right
// corners (0-based) with the offsets inside them (1/1024 of the column's width, 1/255 of the row's
// height), and flags: bit 0 the object does not move with its cells, bit 1 it does not size with
// them. Read into fields, the offsets limited to their cells; written as the 18 bytes of the binary
// grid, any stored bytes after them kept (and a shorter stored anchor written at its own length).
// In the drawing of a chart the corners are positions in 1/4000 of the chart's area instead
// (Absolute): written within 0..4000, never moved with cells.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "XlsAdapter/drawing/EscherShapeRecords.h"

namespace Vexilo {

class IRowColSize;
struct TSheetMeasure;
struct TXlsCellRange;

// An object's place in sheet units, remembered while row heights and column widths change: a
// column of width w (1/256 of a character) spans w * 1024 and an offset dx inside it w * dx; a row
// of height h (twips) spans h * 255 and an offset dy inside it h * dy. Hidden rows and columns
// measure 0.
struct TAbsoluteAnchorRect {
  int32_t Kind = 0;  // the anchor's move kind
  int64_t Left = 0, Right = 0, Top = 0, Bottom = 0;
};

class TEscherImageAnchorRecord final : public TEscherBaseClientAnchorRecord {
 public:
  using TEscherBaseClientAnchorRecord::TEscherBaseClientAnchorRecord;
  // A new anchor (loaded, 18 bytes) placed as the anchor says (1-based rows and columns).
  static std::unique_ptr<TEscherImageAnchorRecord> CreateFromAnchor(const TClientAnchor& anchor,
                                                                    TEscherContainerRecord* parent,
                                                                    TEscherDwgCache* dwgCache,
                                                                    TEscherDwgGroupCache* groupCache);

  std::unique_ptr<TEscherRecord> Clone() const override;
  // The copy stands rows and columns of the target's offsets further (a copy in a chart where the
  // original stood), as large as the original or, for an object that neither moves nor sizes copied
  // in place, where it stood on the sheet (measured with the target's sizes).
  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  void Load(TEscherLoadState& state) override;
  // The bytes of AnchorData.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const override;
  int32_t GetRow1() const override { return Row1; }
  bool GetAnchor(TClientAnchor& anchor) const override;
  // Takes the anchor's corners (1-based), type and offsets (limited to their cells).
  void SetAnchor(const TClientAnchor& anchor);
  // 0: moves and sizes with its cells; 2: moves only; 3: neither.
  int32_t GetMoveKind() const;

  // Remembers the object's place as its move kind needs it: kind 2 its corners measured from the
  // start of its top-left cell, kind 3 from the sheet's first cell; kind 0, which follows its
  // cells, nothing. Nothing without sizes or in a chart.
  void SaveObjectCoords(const IRowColSize* sizes);
  void SaveObjectCoords(TSheetMeasure& measure);
  // Lays the object out again from the place remembered, the rows and columns measured anew: kind
  // 2 keeps its top-left cell (its offsets where the cell has a size) and its size, kind 3 its
  // place on the sheet. Nothing without a place remembered.
  void RestoreObjectCoords(const IRowColSize* sizes);
  void RestoreObjectCoords(TSheetMeasure& measure);
  // Rows or columns of the range (0-based) inserted rowCopies or colCopies times, or deleted for
  // negative counts: the corners follow as the flags say, an object that moves without sizing
  // keeps its size (forcedMove: it moves whatever its flags say). Nothing for a corner above or
  // left of the range, or in a chart.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies, bool forcedMove,
                          const IRowColSize* sizes);
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies, bool forcedMove,
                          TSheetMeasure& measure);
  // Whether the object goes with a copy (or a move) of the range (0-based): it lies wholly inside
  // (inside says so) and follows its cells, or neither moves nor sizes and copyFixed asks for those
  // too; flags 1 only, a comment's box (its comment copies it) and an object in a chart never do.
  bool AllowCopy(bool copyFixed, const TXlsCellRange& range, bool& inside) const;
  // Cells moved or copied on the same sheet: an object that follows its cells moves by the
  // offsets, kept on the sheet; one that neither moves nor sizes stays.
  void ArrangeCopyRowsAndCols(int32_t rowOffset, int32_t colOffset);
  // Whether deleting the rows top..bottom and columns left..right takes the object with them: it
  // lies wholly inside, follows its cells and is neither a comment's box nor in a chart.
  bool AllowDelete(int32_t top, int32_t bottom, int32_t right, int32_t left) const;

  // The body written: the 18 bytes of the grid (then the stored tail). A top-left corner outside the
  // grid is XlsErr 49 (rows) or 50 (columns), but a first column of 256 is written; an object that
  // ends beyond the grid is pulled up or left to end in its last row or column, keeping its height
  // or width as sizes measure it (each row and column the same without sizes).
  TBytes AnchorData(const IRowColSize* sizes) const;

  // The eight numbers of the VML anchor ("x:Anchor": column, offset in pixels, row, offset of each
  // corner) the object was read from, kept with the corners they gave: while the corners stay so,
  // a package save writes the numbers as read, where measuring the corners back in pixels could
  // move the object. A copy is another object and does not keep them.
  void SetVmlPlace(const int32_t (&pixels)[8]);
  // The numbers as read; false when there are none or the corners changed since.
  bool VmlPlaceAsRead(int32_t (&pixels)[8]) const;
  // The corners just set were cut to the binary grid (a comment box reaching past its last column
  // or row): while they stay so, a binary save writes the box cut and reports it. A copy is placed
  // anew and is not cut.
  void MarkCutToGrid() { cutFields_ = Fields(); }
  bool CutToGrid() const { return cutFields_ && *cutFields_ == Fields(); }

  int32_t Flags = 0, Col1 = 0, Dx1 = 0, Row1 = 0, Dy1 = 0, Col2 = 0, Dx2 = 0, Row2 = 0, Dy2 = 0;
  bool Absolute = false;  // loaded in the drawing of a chart
  bool NoteOwned = false;  // the box of a comment: range operations leave it to its comment
  // How an Open XML drawing anchors the object (0 absolute, 1 one-cell, 2 two-cell); the binary
  // records have no place for it.
  int32_t DrawingAnchorKind = 2;
  std::optional<TAbsoluteAnchorRect> SavedCoords;

 private:
  TEscherImageAnchorRecord(const TEscherImageAnchorRecord& other) = default;
  std::array<int32_t, 9> Fields() const { return {Flags & 3, Col1, Dx1, Row1, Dy1, Col2, Dx2, Row2, Dy2}; }
  struct TVmlPlace {
    std::array<int32_t, 8> Pixels;
    std::array<int32_t, 9> Fields;
  };
  std::optional<TVmlPlace> vmlPlace_;
  std::optional<std::array<int32_t, 9>> cutFields_;
  // The corners as read when an offset lay past the end of its cell: while they stay so, a binary
  // save writes the corner at the cell's end and reports it.
  std::optional<std::array<int32_t, 9>> offsetsPastCell_;
  // The stored bytes with the fields (flags, then the corners in the file's order) in their place.
  TBytes WithFields(const std::array<int32_t, 9>& fields) const;
  static TSheetMeasure MeasureOf(const IRowColSize* sizes);
  void ReportPlaceChanged(const TSaveData* saveData, std::u16string message) const;
  // The second corner placed the width and height away from the first.
  void KeepSizeFromTopLeft(TSheetMeasure& measure, int64_t width, int64_t height);
};

}  // namespace Vexilo
