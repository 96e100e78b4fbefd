#pragma once
// The anchor (0xF010) of a header or footer picture: not cells but the picture's size, a 32-bit
// width and height, in the units of the header picture's extent. Bytes after the two values are
// kept and written back.

#include <cstdint>
#include <memory>

#include "Core/drawing/ObjectRecords.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"

namespace Vexilo {

class TEscherHeaderAnchorRecord final : public TEscherBaseClientAnchorRecord {
 public:
  using TEscherBaseClientAnchorRecord::TEscherBaseClientAnchorRecord;
  // A new anchor of the extent's size (the low 32 bits of each value), loaded.
  static std::unique_ptr<TEscherHeaderAnchorRecord> CreateFromExtent(const THeaderOrFooterAnchor& extent,
                                                                     TEscherContainerRecord* parent,
                                                                     TEscherDwgCache* dwgCache,
                                                                     TEscherDwgGroupCache* groupCache);

  std::unique_ptr<TEscherRecord> Clone() const override;
  // -1 against another kind of record; else by header, width, height.
  int CompareRec(const TEscherRecord& other) const override;

  // 0 for a value the record is too short to hold.
  int64_t GetWidth() const;
  int64_t GetHeight() const;
  THeaderOrFooterAnchor GetExtent() const { return InitObjectExtent(GetWidth(), GetHeight()); }
  void SetExtent(const THeaderOrFooterAnchor& extent);

 private:
  TEscherHeaderAnchorRecord(const TEscherHeaderAnchorRecord& other) = default;
};

}  // namespace Vexilo
