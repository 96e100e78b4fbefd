#include "XlsAdapter/drawing/EscherHeaderAnchorRecord.h"

#include <algorithm>

namespace Vexilo {

namespace {
constexpr int32_t kHeaderAnchorId = 0xF010;
constexpr size_t kHeaderAnchorSize = 8;

// A length of the anchor: a negative one (as a file may hold) is no size, read as 0, never as the
// unsigned number its bits would make.
int64_t Field32(const TBytes& data, size_t at) {
  return data.size() >= at + 4 ? std::max<int64_t>(GetInt32At(data, at), 0) : 0;
}
}  // namespace

std::unique_ptr<TEscherHeaderAnchorRecord> TEscherHeaderAnchorRecord::CreateFromExtent(
    const THeaderOrFooterAnchor& extent, TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
    TEscherDwgGroupCache* groupCache) {
  auto anchor = std::make_unique<TEscherHeaderAnchorRecord>(
      TEscherRecordHeader::Init(0, kHeaderAnchorId, int64_t(kHeaderAnchorSize)), parent, dwgCache, groupCache);
  anchor->SetData(TBytes(kHeaderAnchorSize, 0));
  anchor->SetExtent(extent);
  return anchor;
}

std::unique_ptr<TEscherRecord> TEscherHeaderAnchorRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherHeaderAnchorRecord(*this));
}

int TEscherHeaderAnchorRecord::CompareRec(const TEscherRecord& other) const {
  const auto* anchor = dynamic_cast<const TEscherHeaderAnchorRecord*>(&other);
  if (!anchor) return -1;
  if (int c = TEscherRecord::CompareRec(other)) return c;
  if (GetWidth() != anchor->GetWidth()) return GetWidth() < anchor->GetWidth() ? -1 : 1;
  if (GetHeight() != anchor->GetHeight()) return GetHeight() < anchor->GetHeight() ? -1 : 1;
  return 0;
}

int64_t TEscherHeaderAnchorRecord::GetWidth() const { return Field32(Data, 0); }
int64_t TEscherHeaderAnchorRecord::GetHeight() const { return Field32(Data, 4); }

void TEscherHeaderAnchorRecord::SetExtent(const THeaderOrFooterAnchor& extent) {
  if (Data.size() < kHeaderAnchorSize) {
    // A short anchor grows to hold both values.
    Data.resize(kHeaderAnchorSize, 0);
    TotalSize = LoadedSize = int32_t(kHeaderAnchorSize);
  }
  PutUInt32At(Data, 0, uint32_t(extent.Width));
  PutUInt32At(Data, 4, uint32_t(extent.Height));
}

}  // namespace Vexilo
