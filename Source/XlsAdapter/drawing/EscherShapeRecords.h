#pragma once
// The records of shapes inside a sheet drawing: the shape container (0xF004) with links to its
// shape record, property table, anchors; groups (0xF003, whose first child is the group's own shape;
// the first group of a drawing is its patriarch) with their coordinate space (0xF009); a member's
// anchor in its group (0xF00F); the solver container (0xF005) with the rules that tie connectors,
// arcs and callouts to shapes; and the drawing group's split-menu colours (0xF11E).

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/drawing/EscherRecord.h"

namespace Vexilo {

struct TClientAnchor;

class TEscherChildAnchorRecord;
class TEscherOPTRecord;
class TEscherSpRecord;

// A shape's anchor on the sheet (0xF010): flags, then first column, its offset, first row, its
// offset, last column, offset, last row, offset (16 bits each, 0-based). Registered in the
// drawing's anchor cache, in z-order.
class TEscherBaseClientAnchorRecord : public TEscherDataRecord {
 public:
  TEscherBaseClientAnchorRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache);
  ~TEscherBaseClientAnchorRecord() override;
  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;
  virtual int32_t GetRow1() const;  // 0 when the anchor is too short to hold it
  // The cell anchor the 18 bytes hold (rows and columns 1-based); false when they are fewer.
  virtual bool GetAnchor(TClientAnchor& anchor) const;

 protected:
  TEscherBaseClientAnchorRecord(const TEscherBaseClientAnchorRecord& other) = default;

 private:
  void Register();
};

class TEscherSpContainerRecord final : public TEscherContainerRecord {
 public:
  using TEscherContainerRecord::TEscherContainerRecord;

  // Set and cleared by the children themselves.
  TEscherSpRecord* SP = nullptr;
  TEscherOPTRecord* OPT = nullptr;
  TEscherBaseClientAnchorRecord* ClientAnchor = nullptr;
  TEscherChildAnchorRecord* ChildAnchor = nullptr;

  std::unique_ptr<TEscherRecord> Clone() const override;
  // The shape of an object whose client data only a package holds.
  bool LeftOutOfBinary() const override;
  // The top row of the shape's anchor, 0 without one.
  int32_t GetAnchorRow() const;
  // How reports and errors name the shape: its name ("Picture 1"), else its id ("shape 1025"), else
  // "a shape".
  std::u16string Label() const;

 private:
  TEscherSpContainerRecord(const TEscherSpContainerRecord& other);
};

class TEscherSpgrContainerRecord final : public TEscherContainerRecord {
 public:
  // The first group of a drawing becomes its patriarch.
  TEscherSpgrContainerRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                             TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache);
  ~TEscherSpgrContainerRecord() override;
  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;

 private:
  TEscherSpgrContainerRecord(const TEscherSpgrContainerRecord& other) : TEscherContainerRecord(other) {}
};

// Flags of a shape record.
constexpr uint32_t kShapeGroup = 0x1, kShapeChild = 0x2, kShapePatriarch = 0x4, kShapeDeleted = 0x8,
                   kShapeFlipV = 0x80, kShapeHaveAnchor = 0x200, kShapeHaveShapeType = 0x800;

class TEscherSpRecord final : public TEscherDataRecord {
 public:
  // Registers in the shape cache and as its container's shape.
  TEscherSpRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
                  TEscherDwgGroupCache* groupCache);
  ~TEscherSpRecord() override;
  // A detached record holding only the id: the search key of the shape cache.
  static std::unique_ptr<TEscherSpRecord> CreateKey(int32_t shapeId);

  // A copy registers and takes a new id from the destination drawing.
  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;
  // The engine's own types (1000 and above) are written as the nearest type the file format has.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const override;

  int32_t GetShapeId() const;
  void SetShapeId(int32_t id);
  uint32_t GetFlags() const;
  void SetFlags(uint32_t flags);
  int32_t GetShapeType() const { return GetInstance(); }

 private:
  TEscherSpRecord(const TEscherSpRecord& other) : TEscherDataRecord(other) {}
  void Register();
};

class TEscherSpgrRecord final : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  std::unique_ptr<TEscherRecord> Clone() const override;
  // Left, top, right, bottom of the group's coordinate space.
  std::array<int32_t, 4> GetBounds() const;

 private:
  TEscherSpgrRecord(const TEscherSpgrRecord& other) = default;
};

class TEscherChildAnchorRecord final : public TEscherDataRecord {
 public:
  TEscherChildAnchorRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
                           TEscherDwgGroupCache* groupCache);
  ~TEscherChildAnchorRecord() override;
  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;
  int32_t GetLeft() const { return Field(0); }
  int32_t GetTop() const { return Field(1); }
  int32_t GetRight() const { return Field(2); }
  int32_t GetBottom() const { return Field(3); }
  void SetLeft(int32_t v) { SetField(0, v); }
  void SetTop(int32_t v) { SetField(1, v); }
  void SetRight(int32_t v) { SetField(2, v); }
  void SetBottom(int32_t v) { SetField(3, v); }

 private:
  TEscherChildAnchorRecord(const TEscherChildAnchorRecord& other) = default;
  int32_t Field(int32_t i) const;
  void SetField(int32_t i, int32_t value);
};

class TRuleRecord;

class TEscherSolverContainerRecord final : public TEscherContainerRecord {
 public:
  // Registers as the drawing's solver: XlsErr 24 when it has one.
  TEscherSolverContainerRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                               TEscherDwgCache* dwgCache, TEscherDwgGroupCache* groupCache);
  ~TEscherSolverContainerRecord() override;
  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;
  // Written with version 15 and the number of rules as instance.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const override;

  int64_t MaxRuleId = 0;
  int64_t NewRuleId();
  void UpdateMaxRuleId(int64_t ruleId) { MaxRuleId = std::max(MaxRuleId, ruleId); }
  // Deletes the rules that cannot live without the shape (walking from the last).
  void RemoveRulesOfShape(const TEscherSpRecord* shape);
  // After loading: every rule finds its shapes by id.
  void ResolveAllRules();
  // Copies the rules whose shapes were copied in the operation.
  void CopyRules(const TEscherCopyTarget& target);

 private:
  TEscherSolverContainerRecord(const TEscherSolverContainerRecord& other) : TEscherContainerRecord(other) {}
};

// A rule: rule id, then the ids of the shapes it ties (4 bytes each).
class TRuleRecord : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  // Clears the links to the shape; true when the rule cannot live without it.
  virtual bool RemoveShapeRef(const TEscherSpRecord* shape);
  virtual void ResolveShapes();
  virtual void CopyWithShapes(const TEscherCopyTarget& target) const;
  int64_t RuleId() const { return Data.size() >= 4 ? GetUInt32At(Data, 0) : 0; }

 protected:
  TRuleRecord(const TRuleRecord& other) = default;
  // Where the shape ids sit in the body, and which of them the rule cannot live without.
  virtual std::vector<size_t> ShapeOffsets() const = 0;
  virtual size_t VitalShape() const = 0;  // index into ShapeOffsets
  TEscherSpRecord* Shape(size_t index) const { return index < shapes_.size() ? shapes_[index] : nullptr; }

  std::vector<TEscherSpRecord*> shapes_;
};

class TEscherConnectorRuleRecord final : public TRuleRecord {
 public:
  using TRuleRecord::TRuleRecord;
  std::unique_ptr<TEscherRecord> Clone() const override;

 protected:
  std::vector<size_t> ShapeOffsets() const override { return {4, 8, 12}; }  // start A, end B, connector C
  size_t VitalShape() const override { return 2; }

 private:
  TEscherConnectorRuleRecord(const TEscherConnectorRuleRecord& other) = default;
};

// The arc (0xF014) and callout (0xF017) rules: a rule id and the one shape they belong to.
template <int32_t RuleId>
class TOneShapeRuleRecord final : public TRuleRecord {
 public:
  using TRuleRecord::TRuleRecord;
  std::unique_ptr<TEscherRecord> Clone() const override {
    return std::unique_ptr<TEscherRecord>(new TOneShapeRuleRecord(*this));
  }

 protected:
  std::vector<size_t> ShapeOffsets() const override { return {4}; }
  size_t VitalShape() const override { return 0; }

 private:
  TOneShapeRuleRecord(const TOneShapeRuleRecord& other) = default;
};

using TEscherArcRuleRecord = TOneShapeRuleRecord<0xF014>;
using TEscherCallOutRuleRecord = TOneShapeRuleRecord<0xF017>;

class TEscherSplitMenuRecord final : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  // Instance 4 and the four default colours.
  static std::unique_ptr<TEscherSplitMenuRecord> CreateDefault(TEscherDwgGroupCache* groupCache,
                                                               TEscherContainerRecord* parent, TEscherDwgCache* dwgCache);
  std::unique_ptr<TEscherRecord> Clone() const override;

 private:
  TEscherSplitMenuRecord(const TEscherSplitMenuRecord& other) = default;
};

}  // namespace Vexilo
