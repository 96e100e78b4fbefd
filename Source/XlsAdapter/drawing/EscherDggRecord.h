#pragma once
// The drawing group's record (0xF006) hands out shape ids in clusters of 1024 and counts drawings
// and shapes; each sheet drawing's record (0xF008) knows its drawing id and its last shape id.
// Body of the group's record: spidMax, cidcl (clusters + 1), cspSaved, cdgSaved, then per cluster
// its drawing id (0 = free) and the ids used in it. Cluster k owns the ids (k + 1) * 1024 ... + 1023.

#include <cstdint>
#include <span>
#include <vector>

#include "XlsAdapter/drawing/EscherRecord.h"

namespace Vexilo {

class TEscherDggRecord final : public TEscherDataRecord {
 public:
  // Registers as the group's record: XlsErr 23 when it has one.
  TEscherDggRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
                   TEscherDwgGroupCache* groupCache);
  ~TEscherDggRecord() override;
  // The record of a new workbook: no drawing, no cluster, spidMax 2.
  static std::unique_ptr<TEscherDggRecord> CreateNew(TEscherDwgGroupCache* groupCache, TEscherContainerRecord* parent,
                                                     TEscherDwgCache* dwgCache);

  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;

  // A drawing id one above the highest in use, and the first id of the cluster it gets.
  void NewDrawing(int32_t& drawingId, int32_t& firstShapeId);
  // One more cluster for the drawing: a free one after its last cluster, else a new one.
  void AddClusterForDrawing(int32_t drawingId, int32_t& firstShapeId, int32_t cspidCur);
  void RemoveDrawing(int32_t drawingId);
  // A drawing read without this record knowing it (a file without drawing group): it counts as a
  // drawing and its shapes' ids hold their clusters for it (ids beyond 64 Mi are not kept).
  void AddLoadedDrawing(int32_t drawingId, const std::vector<int64_t>& shapeIds);
  // The id after shapeId in the drawing's cluster, or the first of a new cluster when it is full.
  int32_t NewShapeId(int32_t drawingId, int32_t shapeId);
  void ShapeRemoved();
  bool IsEmpty() const { return GetDrawingCount() == 0; }
  int32_t GetDrawingCount() const;
  void SetDrawingCount(int32_t count);

  int32_t ClusterCount() const;
  int32_t ClusterDrawing(int32_t cluster) const;
  int32_t ClusterUsed(int32_t cluster) const;
  uint32_t MaxShapeId() const;  // spidMax
  int32_t ShapeCount() const;   // cspSaved

 private:
  TEscherDggRecord(const TEscherDggRecord& other) = default;
  int32_t AddCluster(int32_t drawingId, bool newDrawing, int32_t cspidCur);
  void SetField(size_t offset, uint32_t value);
};

class TEscherDgRecord final : public TEscherDataRecord {
 public:
  // Registers as the drawing's record: XlsErr 22 when it has one.
  TEscherDgRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
                  TEscherDwgGroupCache* groupCache);
  ~TEscherDgRecord() override;
  // csp = shapeCount, spidCur = firstShapeId + 1.
  static std::unique_ptr<TEscherDgRecord> CreateNew(int32_t drawingId, TEscherContainerRecord* parent,
                                                    TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache,
                                                    int32_t firstShapeId, int32_t shapeCount);

  // A copy is a new drawing of the destination group.
  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;

  int32_t DrawingId() const { return GetInstance(); }
  int32_t ShapeCount() const;  // csp
  int32_t LastShapeId() const; // spidCur
  // One more shape: its id, from the group's clusters.
  int32_t NewShapeId();
  void ShapeDeleted();

 private:
  TEscherDgRecord(const TEscherDgRecord& other) = default;
  // csp as a binary file holds it: the shapes left out of the file (package frames) not counted.
  std::span<const uint8_t> BodyToWrite() const override;

  mutable TBytes written_;  // the body of the last write that left shapes out
};

}  // namespace Vexilo
