/*
 * Hands out shape ids and keeps the counts behind them directly in the record bodies. A drawing's
 * record asks the group's record, reached through the shared group cache, for each new id and
 * passes its last id to show which cluster to go on with. The group's record then takes the next
 * id of that cluster or gives the drawing another one. Constructors and DoCopyTo register the
 * records in the caches and destructors take them out, so the group's record must be there before
 * a drawing is copied or asks for an id.
 */
#include "XlsAdapter/drawing/EscherDggRecord.h"

#include <algorithm>

#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/drawing/EscherCaches.h"

namespace Vexilo {

namespace {
constexpr int32_t kDggId = 0xF006, kDgId = 0xF008;
// Byte offsets in the group's body. Cluster k starts at 16 + 8 * k, so cluster 2 is at 32, with
// its drawing id there and its used count at 36.
constexpr size_t kSpidMax = 0, kCidcl = 4, kCspSaved = 8, kCdgSaved = 12, kFirstCluster = 16, kClusterSize = 8;
constexpr int32_t kClusterIds = 1024;

// The shapes under the container that a binary file leaves out (only shape containers are).
int32_t ShapesLeftOut(const TEscherContainerRecord& container, int32_t depth) {
  int32_t count = 0;
  for (int32_t i = 0; i < container.Children.GetCount(); ++i) {
    const TEscherRecord* child = container.Children.GetItem(i);
    // A child that is left out counts as one, and its own children are not looked at. The depth
    // limit keeps deeply nested containers from exhausting the stack.
    if (child->LeftOutOfBinary()) ++count;
    else if (const auto* inner = dynamic_cast<const TEscherContainerRecord*>(child); inner && depth < kMaxEscherNesting)
      count += ShapesLeftOut(*inner, depth + 1);
  }
  return count;
}

}  // namespace

// ---- drawing group ---------------------------------------------------------------------------------

TEscherDggRecord::TEscherDggRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                   TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache)
    : TEscherDataRecord(header, parent, dwgCache, groupCache) {
  if (DwgGroupCache) {
    // Raising before the assignment keeps the record that is already registered in place.
    if (DwgGroupCache->Dgg) RaiseXlsError(XlsErr::EscherDuplicatedDgg);
    DwgGroupCache->Dgg = this;
  }
}

TEscherDggRecord::~TEscherDggRecord() {
  // Only the registered record clears the entry: a clone, or a copy refused as a duplicate, is
  // destroyed without unhooking the real one.
  if (DwgGroupCache && DwgGroupCache->Dgg == this) DwgGroupCache->Dgg = nullptr;
}

std::unique_ptr<TEscherDggRecord> TEscherDggRecord::CreateNew(TEscherDwgGroupCache* groupCache,
                                                             TEscherContainerRecord* parent, TEscherDwgCache* dwgCache) {
  auto record = std::make_unique<TEscherDggRecord>(TEscherRecordHeader::Init(0, kDggId, 16), parent, dwgCache, groupCache);
  TBytes body(16, 0);
  PutUInt32At(body, kSpidMax, 2);
  // The field holds the number of clusters plus one, so 1 means none.
  PutUInt32At(body, kCidcl, 1);
  record->SetData(std::move(body));
  return record;
}

std::unique_ptr<TEscherRecord> TEscherDggRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherDggRecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherDggRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(target);
  // The copy constructor registers nothing, so a copy that lands in a group has to be entered
  // here, under the same rule of one per group.
  if (copy->DwgGroupCache) {
    if (copy->DwgGroupCache->Dgg) RaiseXlsError(XlsErr::EscherDuplicatedDgg);
    copy->DwgGroupCache->Dgg = static_cast<TEscherDggRecord*>(copy.get());
  }
  return copy;
}

void TEscherDggRecord::SetField(size_t offset, uint32_t value) { PutUInt32At(Data, offset, value); }

int32_t TEscherDggRecord::ClusterCount() const {
  // The count comes from the body's size and not from the stored cidcl, so the loops over clusters
  // stay inside the data. A body of 32 bytes has two clusters, and a body shorter than the fixed
  // fields has none.
  return Data.size() < kFirstCluster ? 0 : int32_t((Data.size() - kFirstCluster) / kClusterSize);
}
int32_t TEscherDggRecord::ClusterDrawing(int32_t k) const {
  return GetInt32At(Data, kFirstCluster + size_t(k) * kClusterSize);
}
int32_t TEscherDggRecord::ClusterUsed(int32_t k) const {
  return GetInt32At(Data, kFirstCluster + size_t(k) * kClusterSize + 4);
}
uint32_t TEscherDggRecord::MaxShapeId() const { return GetUInt32At(Data, kSpidMax); }
int32_t TEscherDggRecord::ShapeCount() const { return GetInt32At(Data, kCspSaved); }
int32_t TEscherDggRecord::GetDrawingCount() const { return GetInt32At(Data, kCdgSaved); }
void TEscherDggRecord::SetDrawingCount(int32_t count) { SetField(kCdgSaved, uint32_t(count)); }

int32_t TEscherDggRecord::AddCluster(int32_t drawingId, bool newDrawing, int32_t cspidCur) {
  const int32_t count = ClusterCount();
  int32_t slot = -1;
  if (newDrawing) {
    // A new drawing has no earlier ids to stay above, so it takes the lowest free slot.
    for (int32_t k = 0; k < count; ++k) {
      if (ClusterDrawing(k) == 0 && slot < 0) slot = k;
    }
  } else {
    // Only a free slot after the drawing's last cluster keeps its ids growing.
    for (int32_t k = count - 1; k >= 0 && ClusterDrawing(k) != drawingId; --k)
      if (ClusterDrawing(k) == 0 && slot < 0) slot = k;
  }
  // No slot fits, so the body grows by one cluster. Both sizes have to grow with it, and so does
  // the stored cluster count.
  if (slot < 0) {
    Data.resize(Data.size() + kClusterSize, 0);
    TotalSize += int32_t(kClusterSize);
    LoadedSize += int32_t(kClusterSize);
    SetField(kCidcl, GetUInt32At(Data, kCidcl) + 1);
    slot = count;
  }
  // Both fields are written, so a reused slot loses the used count of its former drawing. With
  // clusters held by 1, 0, 1, 0, 2, one more for drawing 1 goes to slot 3, and its first id is
  // 4096.
  SetField(kFirstCluster + size_t(slot) * kClusterSize, uint32_t(drawingId));
  SetField(kFirstCluster + size_t(slot) * kClusterSize + 4, uint32_t(cspidCur));
  return (slot + 1) * kClusterIds;
}

void TEscherDggRecord::NewDrawing(int32_t& drawingId, int32_t& firstShapeId) {
  int32_t highest = 0;
  // Free clusters hold 0, so they do not raise the maximum; in an empty group the first drawing
  // gets id 1 and first shape id 1024. The used count starts at 0 because no shape has taken an id
  // yet.
  for (int32_t k = 0; k < ClusterCount(); ++k) highest = std::max(highest, ClusterDrawing(k));
  drawingId = highest + 1;
  firstShapeId = AddCluster(drawingId, true, 0);
  SetDrawingCount(GetDrawingCount() + 1);
}

void TEscherDggRecord::AddClusterForDrawing(int32_t drawingId, int32_t& firstShapeId, int32_t cspidCur) {
  firstShapeId = AddCluster(drawingId, false, cspidCur);
}

void TEscherDggRecord::AddLoadedDrawing(int32_t drawingId, const std::vector<int64_t>& shapeIds) {
  constexpr int64_t kMostClusters = 0x10000;
  for (const int64_t id : shapeIds) {
    // Id 2050 falls in cluster 1. Ids below 1024 belong to no cluster and give a negative k, so
    // they are skipped and not counted as shapes.
    const int64_t k = id / kClusterIds - 1;
    if (k < 0 || k >= kMostClusters) continue;
    // Clusters added on the way to k stay at drawing 0, which leaves them free for others.
    while (ClusterCount() <= k) {
      Data.resize(Data.size() + kClusterSize, 0);
      TotalSize += int32_t(kClusterSize);
      LoadedSize += int32_t(kClusterSize);
      SetField(kCidcl, GetUInt32At(Data, kCidcl) + 1);
    }
    const size_t at = kFirstCluster + size_t(k) * kClusterSize;
    // A cluster that already has a drawing keeps it; only its used count may rise. For id 2050 the
    // count becomes at least 3, so the next id handed out there is above it.
    if (ClusterDrawing(int32_t(k)) == 0) SetField(at, uint32_t(drawingId));
    SetField(at + 4, uint32_t(std::max<int64_t>(ClusterUsed(int32_t(k)), id % kClusterIds + 1)));
    if (uint64_t(id) + 1 > MaxShapeId()) SetField(kSpidMax, uint32_t(id + 1));
    SetField(kCspSaved, uint32_t(ShapeCount() + 1));
  }
  SetDrawingCount(GetDrawingCount() + 1);
}

void TEscherDggRecord::RemoveDrawing(int32_t drawingId) {
  // The slots stay in the body, marked free, so the other clusters keep their positions and with
  // them their id ranges.
  for (int32_t k = 0; k < ClusterCount(); ++k)
    if (ClusterDrawing(k) == drawingId) SetField(kFirstCluster + size_t(k) * kClusterSize, 0);
  SetDrawingCount(GetDrawingCount() - 1);
}

int32_t TEscherDggRecord::NewShapeId(int32_t drawingId, int32_t shapeId) {
  const int32_t k = shapeId / kClusterIds - 1;
  int32_t id;
  // The cluster of the last id is used only while it still belongs to this drawing and has room.
  if (k >= 0 && k < ClusterCount() && ClusterDrawing(k) == drawingId && ClusterUsed(k) < kClusterIds) {
    // The new id comes from the used count, not from shapeId + 1. In a fresh drawing with last id
    // 1025 and a count of 0 it is 1024, then 1025, then 1026.
    id = (shapeId / kClusterIds) * kClusterIds + ClusterUsed(k);
    SetField(kFirstCluster + size_t(k) * kClusterSize + 4, uint32_t(ClusterUsed(k) + 1));
  } else {
    // The count starts at 1 because the cluster's first id is given out right here.
    AddClusterForDrawing(drawingId, id, 1);
  }
  SetField(kCspSaved, uint32_t(ShapeCount() + 1));
  // spidMax stays one above the highest id given out, and removing shapes does not lower it.
  if (uint32_t(id) + 1 > MaxShapeId()) SetField(kSpidMax, uint32_t(id) + 1);
  return id;
}

void TEscherDggRecord::ShapeRemoved() {
  if (ShapeCount() > 0) SetField(kCspSaved, uint32_t(ShapeCount() - 1));
}

// ---- drawing ---------------------------------------------------------------------------------------

TEscherDgRecord::TEscherDgRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                 TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache)
    : TEscherDataRecord(header, parent, dwgCache, groupCache) {
  if (DwgCache) {
    if (DwgCache->Dg) RaiseXlsError(XlsErr::EscherDuplicatedDg);
    DwgCache->Dg = this;
  }
}

TEscherDgRecord::~TEscherDgRecord() {
  // A clone or a refused copy is not the registered record and must not free the clusters of the
  // drawing that is.
  if (!DwgCache || DwgCache->Dg != this) return;
  DwgCache->Dg = nullptr;
  // A drawing that goes frees its clusters (a whole workbook being freed skips this).
  if (!DwgCache->Destroying && DwgGroupCache && DwgGroupCache->Dgg) DwgGroupCache->Dgg->RemoveDrawing(DrawingId());
}

std::unique_ptr<TEscherDgRecord> TEscherDgRecord::CreateNew(int32_t drawingId, TEscherContainerRecord* parent,
                                                           TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache,
                                                           int32_t firstShapeId, int32_t shapeCount) {
  auto record =
      std::make_unique<TEscherDgRecord>(TEscherRecordHeader::Init(drawingId << 4, kDgId, 8), parent, dwgCache, groupCache);
  // Nothing here asks the group for a cluster, so drawingId and firstShapeId must already come
  // from it. The drawing id goes into the header's instance, above the four version bits, where
  // DrawingId() reads it.
  TBytes body(8, 0);
  PutUInt32At(body, 0, uint32_t(shapeCount));
  PutUInt32At(body, 4, uint32_t(firstShapeId + 1));
  record->SetData(std::move(body));
  return record;
}

std::unique_ptr<TEscherRecord> TEscherDgRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherDgRecord(*this));
}

std::unique_ptr<TEscherRecord> TEscherDgRecord::DoCopyTo(const TEscherCopyTarget& target) const {
  std::unique_ptr<TEscherRecord> copy = TEscherDataRecord::DoCopyTo(target);
  auto& dg = static_cast<TEscherDgRecord&>(*copy);
  if (dg.DwgCache) {
    if (dg.DwgCache->Dg) RaiseXlsError(XlsErr::EscherDuplicatedDg);
    dg.DwgCache->Dg = &dg;
  }
  // The source's ids belong to its own clusters, so the copy gets a new drawing id and cluster,
  // and its shape count starts again at 0.
  TEscherDggRecord* dgg = dg.DwgGroupCache ? dg.DwgGroupCache->Dgg : nullptr;
  if (!dgg) RaiseValueError(XlsErr::EscherLoadError, u"a drawing stands in a workbook without a drawing group");
  int32_t drawingId = 0, firstShapeId = 0;
  dgg->NewDrawing(drawingId, firstShapeId);
  dg.Pre = drawingId << 4;
  PutUInt32At(dg.Data, 0, 0);
  PutUInt32At(dg.Data, 4, uint32_t(firstShapeId + 1));
  return copy;
}

std::span<const uint8_t> TEscherDgRecord::BodyToWrite() const {
  const int32_t leftOut = Parent ? ShapesLeftOut(*Parent, 0) : 0;
  if (leftOut == 0 || Data.size() < 4) return Data;
  // The count is lowered in a second buffer, so Data keeps the full one: with five shapes and two
  // left out, 3 is written. The buffer is a member because the returned span has to outlive this
  // call.
  written_ = Data;
  PutUInt32At(written_, 0, uint32_t(std::max(ShapeCount() - leftOut, 0)));
  return written_;
}

int32_t TEscherDgRecord::ShapeCount() const { return GetInt32At(Data, 0); }
int32_t TEscherDgRecord::LastShapeId() const { return GetInt32At(Data, 4); }

int32_t TEscherDgRecord::NewShapeId() {
  PutUInt32At(Data, 0, uint32_t(ShapeCount() + 1));
  TEscherDggRecord* dgg = DwgGroupCache ? DwgGroupCache->Dgg : nullptr;
  if (!dgg) RaiseValueError(XlsErr::EscherLoadError, u"a drawing stands in a workbook without a drawing group");
  // The last id only tells the group which cluster to try first; the id that comes back replaces
  // it and so points to the new cluster after a change.
  const int32_t id = dgg->NewShapeId(DrawingId(), LastShapeId());
  PutUInt32At(Data, 4, uint32_t(id));
  return id;
}

void TEscherDgRecord::ShapeDeleted() {
  // The last id stays as it is, and so does the cluster's used count, so the id of a deleted shape
  // is not handed out again by NewShapeId.
  PutUInt32At(Data, 0, uint32_t(ShapeCount() - 1));
  if (DwgGroupCache && DwgGroupCache->Dgg) DwgGroupCache->Dgg->ShapeRemoved();
}

}  // namespace Vexilo
