/*
 * Holds, for each shape number, an anchor and up to two links twice over: as read, and as edits
 * have left them. The arranging and moving methods change only the current copies, and MovedAnchor
 * and MovedLink compare the two to tell whether anything changed. SaveObjectCoords has to run
 * before rows or columns change, since it measures the places as they stand before the edit.
 */
#include "XlsAdapter/sheets/KeptObjectPlaces.h"

#include <algorithm>

#include "Core/cells/XlsCellRange.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"

namespace Vexilo {

// Defined here, where the anchor record and the token list are complete types; the header only
// declares them, and unique_ptr needs the full type to destroy one.
TKeptObjectPlaces::TPlace::TPlace() = default;
TKeptObjectPlaces::TPlace::~TPlace() = default;
TKeptObjectPlaces::TPlace::TPlace(TPlace&&) noexcept = default;
TKeptObjectPlaces::TPlace& TKeptObjectPlaces::TPlace::operator=(TPlace&&) noexcept = default;

TKeptObjectPlaces::TKeptObjectPlaces() = default;
TKeptObjectPlaces::~TKeptObjectPlaces() = default;

// Finds the place or appends an empty one. The reference lasts only until the next place is added,
// as the vector may reallocate.
TKeptObjectPlaces::TPlace& TKeptObjectPlaces::PlaceOf(int64_t shapeNumber) {
  for (TPlace& place : places_)
    if (place.ShapeNumber == shapeNumber) return place;
  places_.emplace_back().ShapeNumber = shapeNumber;
  return places_.back();
}

const TKeptObjectPlaces::TPlace* TKeptObjectPlaces::Find(int64_t shapeNumber) const {
  for (const TPlace& place : places_)
    if (place.ShapeNumber == shapeNumber) return &place;
  return nullptr;
}

void TKeptObjectPlaces::Add(int64_t shapeNumber, const TClientAnchor& anchor) {
  if (!anchor.HasValue() || anchor.ChartCoords) return;
  TPlace& place = PlaceOf(shapeNumber);
  if (place.Anchor) return;
  // A record of its own, in no drawing: it moves as the drawing's anchors do.
  place.Anchor = TEscherImageAnchorRecord::CreateFromAnchor(anchor, nullptr, nullptr, nullptr);
  // Taken back from the record, not from the argument, so that anything the record alters in
  // storing an anchor does not later count as a move.
  place.Anchor->GetAnchor(place.Read);
}

// The anchor passed in may be overwritten even when the answer is false, as it is filled before
// the comparison.
bool TKeptObjectPlaces::MovedAnchor(int64_t shapeNumber, TClientAnchor& anchor) const {
  const TPlace* place = Find(shapeNumber);
  return place && place->Anchor && place->Anchor->GetAnchor(anchor) && !anchor.Equals(place->Read);
}

bool TKeptObjectPlaces::Places(int64_t shapeNumber, TClientAnchor& read, TClientAnchor& now) const {
  const TPlace* place = Find(shapeNumber);
  if (!place || !place->Anchor || !place->Anchor->GetAnchor(now)) return false;
  read = place->Read;
  return true;
}

void TKeptObjectPlaces::AddLink(int64_t shapeNumber, TKeptLink kind, std::unique_ptr<TParsedTokenList> tokens) {
  if (!tokens) return;
  TPlace& place = PlaceOf(shapeNumber);
  const size_t k = size_t(kind);
  if (place.Links[k]) return;
  // Cloned before the move below empties tokens. Edits touch only Links, so ReadLinks stays the
  // baseline for MovedLink.
  place.ReadLinks[k] = std::make_unique<TParsedTokenList>(tokens->Clone(false, nullptr));
  place.Links[k] = std::move(tokens);
}

const TParsedTokenList* TKeptObjectPlaces::MovedLink(int64_t shapeNumber, TKeptLink kind) const {
  const TPlace* place = Find(shapeNumber);
  const size_t k = size_t(kind);
  if (!place || !place->Links[k] || place->Links[k]->SameTokens(*place->ReadLinks[k])) return nullptr;
  return place->Links[k].get();
}

void TKeptObjectPlaces::SaveObjectCoords(const IRowColSize* sizes) {
  for (TPlace& place : places_)
    if (place.Anchor) place.Anchor->SaveObjectCoords(sizes);
}

void TKeptObjectPlaces::ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies,
                                           const IRowColSize* sizes) {
  for (TPlace& place : places_)
    if (place.Anchor) place.Anchor->ArrangeInsertRange(range, rowCopies, colCopies, false, sizes);
}

void TKeptObjectPlaces::MoveRange(const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                                  const IRowColSize* sizes) {
  for (TPlace& place : places_) {
    if (!place.Anchor) continue;
    bool inside = false;
    // Moves by the offset between the corners: a range with Top 5 sent to row 8 shifts the anchor
    // 3 rows. An anchor that AllowCopy refuses is not shifted, but still has its coordinates
    // restored below.
    if (place.Anchor->AllowCopy(false, range, inside))
      place.Anchor->ArrangeCopyRowsAndCols(destRow - range.Top, destCol - range.Left);
    place.Anchor->RestoreObjectCoords(sizes);
  }
}

void TKeptObjectPlaces::ForEachLink(const std::function<void(TParsedTokenList&)>& change) {
  for (TPlace& place : places_)
    for (auto& link : place.Links)
      if (link && !link->IsEmpty()) change(*link);
}

void TKeptObjectPlaces::ArrangeLinksInsert(const TXlsCellRange& range, int32_t rowCopies, int32_t colCopies,
                                           bool onOwnSheet, const IChangedSheetTest* sheets) {
  ForEachLink([&](TParsedTokenList& link) {
    // Row and column are given as -1 because a link belongs to a shape, not to a cell.
    InsertRowsColsInTokens(link, range, rowCopies, colCopies, RewriteContextAt(-1, -1, onOwnSheet, sheets));
  });
}

void TKeptObjectPlaces::ArrangeLinksMove(const TXlsCellRange& range, int32_t destRow, int32_t destCol,
                                         bool onOwnSheet, const IChangedSheetTest* sheets) {
  ForEachLink([&](TParsedTokenList& link) {
    MoveRangeInTokens(link, range, destRow, destCol, RewriteContextAt(-1, -1, onOwnSheet, sheets));
  });
}

}  // namespace Vexilo
