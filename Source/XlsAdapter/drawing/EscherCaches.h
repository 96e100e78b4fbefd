#pragma once
// The state every record of a drawing (and of the workbook's drawing group) points to: the records
// that exist once per drawing, and the indexes the drawing is searched through (objects in z-order,
// shapes by id, property tables with pictures, client data by object id, tables by shape name and
// id). The records enter and leave these indexes themselves; the indexes own nothing of the tree.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vexilo {

class IChangedSheetTest;
class TDeletedRanges;
class TEscherBaseClientAnchorRecord;
class TEscherBSERecord;
class TEscherBStoreRecord;
class TEscherClientDataRecord;
class TEscherContainerRecord;
class TEscherDgRecord;
class TEscherDggRecord;
class TEscherOPTRecord;
class TEscherSolverContainerRecord;
class TEscherSpRecord;
class TRadioButtonCache;
class TSheetInfo;
struct TXlsCellRange;

// A list of records that does not own them.
template <class T>
class TEscherRecordCache {
 public:
  int32_t Count() const { return int32_t(items_.size()); }
  // Index outside the list: range error.
  T* GetItem(int32_t index) const;
  void Add(T* record) {
    items_.push_back(record);
    Sorted = false;
    Changed = true;
  }
  void Remove(const T* record);
  void Delete(int32_t index);
  void Exchange(int32_t a, int32_t b);
  int32_t IndexOf(const T* record) const;

  bool Sorted = false;
  bool Changed = false;

 protected:
  std::vector<T*> items_;
};

using TEscherAnchorCache = TEscherRecordCache<TEscherBaseClientAnchorRecord>;

// Shape records ordered by shape id on demand.
class TEscherShapeCache : public TEscherRecordCache<TEscherSpRecord> {
 public:
  void Sort();
  // Sorts first when unsorted; whether a shape has the id, and its index or the insertion point.
  bool Find(int32_t& index, int64_t shapeId);
};

// Property tables that show a picture, in creation order; each table's picture number is its
// 1-based position.
class TEscherOPTCache : public TEscherRecordCache<TEscherOPTRecord> {
 public:
  void Renumber();
};

// Client data records in creation order, found by their object id.
class TEscherObjCache {
 public:
  void Add(TEscherClientDataRecord* record) { list_.Add(record); }
  void Remove(TEscherClientDataRecord* record);
  int32_t Count() const { return list_.Count(); }
  TEscherClientDataRecord* GetItem(int32_t index) const { return list_.GetItem(index); }
  // Enters the records added since the last lookup; nil when no record has the id.
  TEscherClientDataRecord* FindByObjId(int32_t objId);
  // Each client data's reference upkeep, in list order.
  void ArrangeInsertRange(const TXlsCellRange& range, int32_t rowCount, int32_t colCount, bool onOwnSheet,
                          const IChangedSheetTest* sheets);
  void ArrangeMoveRange(const TXlsCellRange& range, int32_t rowOffset, int32_t colOffset, bool onOwnSheet,
                        const IChangedSheetTest* sheets);
  void ArrangeCopySheet(const TSheetInfo* sheetInfo);
  void ArrangeDeletedNames(const TDeletedRanges& deleted);

 private:
  TEscherRecordCache<TEscherClientDataRecord> list_;
  std::unordered_map<int32_t, TEscherClientDataRecord*> byId_;
  int32_t entered_ = 0;
  std::mutex lock_;  // the lookup builds its index lazily
};

// Property tables by shape name (letter case ignored) and by shape id.
class TEscherOptByNameCache {
 public:
  void AddById(TEscherOPTRecord* table);
  void AddByName(TEscherOPTRecord* table);
  void RemoveById(int64_t shapeId);
  void RemoveByName(TEscherOPTRecord* table);
  // Forgets a table everywhere (a table being freed).
  void Forget(TEscherOPTRecord* table);
  void ResolvePending();
  // "@" and the name when exactly one table has it, else empty.
  std::u16string FindPathByName(std::u16string_view name);
  TEscherOPTRecord* FindByName(std::u16string_view name);
  TEscherOPTRecord* FindByIdText(std::u16string_view text);
  TEscherOPTRecord* FindById(int64_t shapeId);

 private:
  // Names fold to upper case per code unit (length-preserving), so equal names share a key.
  std::unordered_map<std::u16string, std::vector<TEscherOPTRecord*>> byName_;
  std::unordered_map<int64_t, TEscherOPTRecord*> byId_;
  std::vector<TEscherOPTRecord*> pending_;
};

// One per drawing. The workbook's drawing group has one of its own with every field empty.
class TEscherDwgCache {
 public:
  TEscherDwgCache();
  ~TEscherDwgCache();

  bool Destroying = false;  // the drawing is being torn down: records skip cache upkeep
  int32_t MaxObjId = 0;     // highest object id of the drawing's client data
  TEscherDgRecord* Dg = nullptr;
  TEscherSolverContainerRecord* Solver = nullptr;
  TEscherContainerRecord* Patriarch = nullptr;  // the top shape-group container
  std::unique_ptr<TEscherAnchorCache> AnchorCache;
  std::unique_ptr<TEscherShapeCache> ShapeCache;
  std::unique_ptr<TEscherObjCache> ObjCache;
  std::unique_ptr<TEscherOPTCache> OPTCache;
  std::unique_ptr<TEscherOptByNameCache> OptByNameCache;
  std::unique_ptr<TRadioButtonCache> RadioCache;
};

// One per drawing group: its blip store and its drawing-group record.
class TEscherDwgGroupCache {
 public:
  TEscherBStoreRecord* BStore = nullptr;
  TEscherDggRecord* Dgg = nullptr;
};

}  // namespace Vexilo
