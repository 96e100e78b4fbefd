#pragma once
// The places on a sheet of the objects a package keeps as markup (ActiveX controls, embedded
// objects, controls inside a VML group), by the number of the VML shape that shows each, and the
// cells they link to. Each place is an anchor like those of the drawing's objects, so that rows and
// columns inserted, deleted or moved move it as they move the sheet's own objects; each link is
// parsed as the formulas of the drawing's controls are, and follows the cells as they do. The
// package writer writes a place or link that moved into the object's VML shape, into the entry
// naming it and into its control properties, and leaves the others as read.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Core/drawing/ClientAnchor.h"

namespace Vexilo {

class IChangedSheetTest;
class IRowColSize;
class TEscherImageAnchorRecord;
class TParsedTokenList;
struct TXlsCellRange;

// What a link of a kept object names: the cell its value goes to, or its list's input range.
enum class TKeptLink : int32_t { Cell = 0, Range = 1 };

class TKeptObjectPlaces {
 public:
  TKeptObjectPlaces();
  ~TKeptObjectPlaces();
  TKeptObjectPlaces(const TKeptObjectPlaces&) = delete;
  TKeptObjectPlaces& operator=(const TKeptObjectPlaces&) = delete;

  // The place of the shape with the number (rows and columns 1-based); a second one for a number
  // is ignored.
  void Add(int64_t shapeNumber, const TClientAnchor& anchor);
  bool Empty() const { return places_.empty(); }
  // The shape's place when it moved since it was read; false otherwise.
  bool MovedAnchor(int64_t shapeNumber, TClientAnchor& anchor) const;
  // The shape's place as read and as it stands now; false for a shape without a place.
  bool Places(int64_t shapeNumber, TClientAnchor& read, TClientAnchor& now) const;
  // A link of the shape, as its tokens.
  void AddLink(int64_t shapeNumber, TKeptLink kind, std::unique_ptr<TParsedTokenList> tokens);
  // The link's tokens when they changed since it was read; nullptr otherwise.
  const TParsedTokenList* MovedLink(int64_t shapeNumber, TKeptLink kind) const;

  // As the drawing's objects (TDrawing): the coordinates of the places that keep their size or
  // place measured before rows or columns change; rows or columns of the range inserted (positive
  // copies) or deleted (negative); a range moved. A place is never dropped: what it shows has no
  // other copy the engine could make again, so cells deleted over it leave it in the rows and
  // columns that remain, and cells moved onto it leave it where it stands.
  void SaveObjectCoords(const IRowColSize* sizes);
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies, const IRowColSize* sizes);
  void MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol, const IRowColSize* sizes);
  // The links follow cells inserted, deleted (negative copies) or moved, on this sheet (onOwnSheet)
  // or on another one that sheets names, as the formulas of the drawing's controls do.
  void ArrangeLinksInsert(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies, bool onOwnSheet,
                          const IChangedSheetTest* sheets);
  void ArrangeLinksMove(const TXlsCellRange& range, int32_t destRow, int32_t destCol, bool onOwnSheet,
                        const IChangedSheetTest* sheets);

 private:
  struct TPlace {
    TPlace();
    ~TPlace();
    TPlace(TPlace&&) noexcept;
    TPlace& operator=(TPlace&&) noexcept;
    int64_t ShapeNumber = 0;
    std::unique_ptr<TEscherImageAnchorRecord> Anchor;  // nil for a shape without a place
    TClientAnchor Read;  // as read
    std::unique_ptr<TParsedTokenList> Links[2], ReadLinks[2];  // by TKeptLink
  };
  TPlace& PlaceOf(int64_t shapeNumber);
  void ForEachLink(const std::function<void(TParsedTokenList&)>& change);
  const TPlace* Find(int64_t shapeNumber) const;
  std::vector<TPlace> places_;
};

}  // namespace Vexilo
