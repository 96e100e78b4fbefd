#pragma once
// An Excel 95 OBJ record (0x5D). An Excel 95 sheet stores a picture as an OBJ record that places
// it followed by the IMDATA record with its bytes; the OBJ is kept only until that record comes
// (the loader drops every other object). Its words: the object type at 4, the flags at 8 (placement
// bits 0x02 and 0x04), then the corners: left column and the offset inside it, top row and offset,
// right column and offset, bottom row and offset (0-based cells; offsets in 1/1024 of the column's
// width and 1/256 of the row's height, as client anchors have them).

#include <cstdint>
#include <memory>

#include "Core/drawing/ClientAnchor.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

inline constexpr int32_t kMsObj95RecordId = 0x005D;

class TMsObj95 final : public TxBaseRecord {
 public:
  static constexpr int32_t kPicture = 8;

  // XlsErr 4 for a body too short for the bottom corner's offset (26 bytes).
  explicit TMsObj95(TBytes body);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TMsObj95>(*this); }

  // The object type when it is one of Excel 95's (0..9, 11..20), else -1.
  int32_t GetKind() const;
  // The corners as a 1-based anchor: both placement bits move and size with the cells (0), 0x04
  // alone moves only (2), 0x02 alone or neither bit neither moves nor sizes (3).
  TClientAnchor GetAnchor() const;
};

}  // namespace Vexilo
