#pragma once
// The Office Drawing record tree of binary workbooks. Every record has an 8-byte header (version and
// instance, record type, body length); container records (version 0xF) hold child records, atoms
// hold bytes. A tree travels in BIFF records of at most 8224 data bytes (MSODRAWINGGROUP,
// MSODRAWING, HFPicture), so loading takes bytes piece by piece across record boundaries and saving
// first computes every split point (TBreakList) and then streams each record once.
//
// A record points to the caches of its drawing and of the workbook's drawing group, which the
// records keep up to date themselves as they are created and freed.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/records/SheetInfo.h"

namespace Vexilo {

class IDataStream;
class IRowColSize;
class TBaseClientData;
class TBaseRecordLoader;
class TBreakList;
class TEscherContainerRecord;
class TEscherDwgCache;
class TEscherDwgGroupCache;
class TSaveData;
class TxBaseRecord;

constexpr int32_t kEscherHeaderSize = 8;
// Containers hold children; the tree of a hostile file could nest without end.
constexpr int32_t kMaxEscherNesting = 64;
// A group is a shape-group container inside its parent, with its own shape inside it and its
// members' records one level below that: how many groups deep the 64 levels of a tree hold.
constexpr int32_t kMaxEscherGroupDepth = kMaxEscherNesting - 4;

struct TEscherRecordHeader {
  int32_t Pre = 0;   // bits 0-3 version, bits 4-15 instance
  int32_t Id = 0;    // record type, 0xF000-0xFFFF
  int64_t Size = 0;  // body bytes after the header (the file holds 32 unsigned bits)

  // A word of 0x10000 or more, or a length beyond 32 bits, is a range error.
  static TEscherRecordHeader Init(int32_t pre, int32_t id, int64_t length);
  static TEscherRecordHeader Read(std::span<const uint8_t> bytes);
  void Write(std::span<uint8_t> bytes) const;
};

inline bool IsEscherContainerVersion(int32_t pre) { return (pre & 0xF) == 0xF; }

// Where a load stands: the BIFF record being read (continuations attached behind it), the read
// position inside that piece, the loader that brings further records of the same id, and the two
// flags every record of the tree is loaded with.
struct TEscherLoadState {
  TxBaseRecord* Record = nullptr;
  int64_t Position = 0;
  TBaseRecordLoader* Loader = nullptr;
  bool Chart = false;        // the drawing belongs to a chart sheet
  bool HeaderImage = false;  // a header/footer picture drawing
};

// The running state of the split pass.
struct TEscherSplitState {
  int64_t RecordSize = 0;   // bytes of the BIFF record being filled (its prefix not counted)
  int64_t Total = 0;        // bytes of the whole write, BIFF headers and prefixes included
  int32_t PrefixLength = 0;
  int32_t ContinueId = 0x003C;
  TBreakList* List = nullptr;  // nil: only the total is wanted
  int32_t PendingId = -1;      // > 0: a new BIFF record of this id starts at the next escher record
};

// The copy's destination: offsets of the cells, the operation, the caches the copy belongs to.
struct TEscherCopyTarget {
  int32_t RowOffset = 0;
  int32_t ColOffset = 0;
  const TSheetInfo* SheetInfo = nullptr;
  TEscherDwgGroupCache* GroupCache = nullptr;
  TEscherDwgCache* DwgCache = nullptr;
  // The destination sheet's rows and columns: copies that keep their size measure it; none keeps cells.
  const IRowColSize* Sizes = nullptr;
};

class TEscherRecord {
 public:
  TEscherRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent, TEscherDwgCache* dwgCache,
                TEscherDwgGroupCache* groupCache);
  virtual ~TEscherRecord() = default;
  TEscherRecord& operator=(const TEscherRecord&) = delete;

  mutable TEscherRecord* CopiedTo = nullptr;  // the copy made by the last copy operation (not owned)
  mutable TObjectStamp CopiedStamp;
  TEscherContainerRecord* Parent;
  TEscherDwgCache* DwgCache;
  TEscherDwgGroupCache* DwgGroupCache;
  int32_t Pre;
  int32_t Id;
  int32_t TotalSize;   // body length: an atom's data, a container's children with their headers
  int32_t LoadedSize = 0;

  int32_t GetInstance() const { return (Pre >> 4) & 0xFFF; }
  bool IsContainer() const { return IsEscherContainerVersion(Pre); }

  // A copy for the target; records that register in caches do so in the destination's.
  virtual std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const;
  // A new record of the same class with the same header and caches (a container's children are not
  // taken: DoCopyTo fills them).
  virtual std::unique_ptr<TEscherRecord> Clone() const = 0;
  // Called once the record is completely loaded.
  virtual void AfterCreate() {}
  virtual bool HasExternRefs() const { return false; }
  // A record a binary file has no place for (the shape of a chart that only a package can show):
  // the lists it is in neither measure nor write it.
  virtual bool LeftOutOfBinary() const { return false; }
  virtual void Load(TEscherLoadState& state) = 0;
  // The record (and what it holds) at the stream's position, splitting where the list says.
  virtual void SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const;
  // Size with header, without BIFF splitting.
  virtual int64_t TotalSizeNoSplit() const { return kEscherHeaderSize; }
  bool Loaded() const;
  // Whether a BIFF record with client data must follow now; kind: 2 OBJ, 3 TXO.
  virtual bool WaitingClientData(int32_t& kind) const;
  virtual void AssignClientData(std::unique_ptr<TBaseClientData> data);
  virtual void SplitRecords(TEscherSplitState& split) const;
  // -1, 0, 1: by Id, then Pre, then TotalSize.
  virtual int CompareRec(const TEscherRecord& other) const;

  // nil for a nil record.
  static std::unique_ptr<TEscherRecord> CopyTo(const TEscherRecord* record, const TEscherCopyTarget& target);
  // The copy made in the operation with this stamp; nil (and forgotten) for an older one.
  TEscherRecord* GetCopiedTo(const TObjectStamp& stamp) const;
  int CompareTo(const TEscherRecord& other) const { return CompareRec(other); }
  // The top-level shape holding this record (the child of the patriarch on the way up); the record
  // itself without a drawing cache; nil when the way up never meets the patriarch.
  TEscherRecord* FindRoot();
  TEscherContainerRecord* GetPatriarch() const;
  // Copies the root of this record into its own drawing (appended to the patriarch) and returns the
  // copy of this record. XlsErr 20 without patriarch or root.
  TEscherRecord* CopyDwg(int32_t rowOffset, int32_t colOffset, const TSheetInfo& sheetInfo,
                         const IRowColSize* sizes = nullptr);

 protected:
  TEscherRecord(const TEscherRecord& other) = default;
  // The header with the current size, split over two BIFF records where the room ends.
  void SaveHeader(IDataStream& stream, TBreakList& breaks) const;
  // Copies the record's own state into a clone made for the target and hooks it under the copy of
  // its parent (or its source's parent when the parent was not copied in this operation).
  void FinishCopy(TEscherRecord& copy, const TEscherCopyTarget& target) const;
};

// An atom: its body kept as bytes.
class TEscherDataRecord : public TEscherRecord {
 public:
  using TEscherRecord::TEscherRecord;

  TBytes Data;  // grows as the bytes arrive while loading; TotalSize bytes once loaded

  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;
  void Load(TEscherLoadState& state) override;
  void SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const override;
  int64_t TotalSizeNoSplit() const override { return kEscherHeaderSize + int64_t(TotalSize); }
  void SplitRecords(TEscherSplitState& split) const override;
  int CompareRec(const TEscherRecord& other) const override;
  void ClearData() { std::fill(Data.begin(), Data.end(), uint8_t(0)); }
  // Replaces the body of a record being built: sets the size and marks it loaded.
  void SetData(TBytes data);

 protected:
  TEscherDataRecord(const TEscherDataRecord& other) = default;
  // The bytes written for the body (a table built for the write overrides it).
  virtual std::span<const uint8_t> BodyToWrite() const { return Data; }
};

// The children of a container, owned; optionally sorted with CompareRec for Find.
class TEscherRecordList {
 public:
  int32_t Add(std::unique_ptr<TEscherRecord> record);
  void Insert(int32_t index, std::unique_ptr<TEscherRecord> record);
  void Exchange(int32_t i, int32_t j);
  void Delete(int32_t index);
  void Remove(const TEscherRecord* record);
  std::unique_ptr<TEscherRecord> Extract(int32_t index);
  int32_t IndexOf(const TEscherRecord* record) const;
  int32_t GetCount() const { return int32_t(items_.size()); }
  // A negative index reads item 0.
  TEscherRecord* GetItem(int32_t index) const;
  TEscherRecord* Last() const { return items_.empty() ? nullptr : items_.back().get(); }
  void Sort();
  // Bisection with CompareRec (sorting first when unsorted): whether an equal record exists, and its
  // index or the insertion point.
  bool Find(const TEscherRecord& record, int32_t& index);
  void SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const;
  int64_t TotalSizeNoSplit() const;
  // Appends a copy of each source record; a list copied into itself is XlsErr 0.
  void CopyFrom(const TEscherRecordList& source, const TEscherCopyTarget& target);
  bool Sorted() const { return sorted_; }

 private:
  std::vector<std::unique_ptr<TEscherRecord>> items_;
  bool sorted_ = false;
};

class TEscherContainerRecord : public TEscherRecord {
 public:
  using TEscherRecord::TEscherRecord;

  TEscherRecordList Children;

  std::unique_ptr<TEscherRecord> DoCopyTo(const TEscherCopyTarget& target) const override;
  std::unique_ptr<TEscherRecord> Clone() const override;
  bool HasExternRefs() const override;
  void Load(TEscherLoadState& state) override;
  void SaveToStream(IDataStream& stream, TSaveData* saveData, TBreakList& breaks) const override;
  int64_t TotalSizeNoSplit() const override;
  bool WaitingClientData(int32_t& kind) const override;
  void AssignClientData(std::unique_ptr<TBaseClientData> data) override;
  void SplitRecords(TEscherSplitState& split) const override;

  // The last child; XlsErr 20 when there is none.
  TEscherRecord* LastRecord() const;
  // Follows "\"-separated 0-based child indexes down from this container (in a group, child 0 is
  // the group's own shape); XlsErr 56 with the whole path for a step that leads nowhere.
  TEscherContainerRecord* FindByPath(std::u16string_view path, std::u16string_view wholePath);

 protected:
  // A copy that does not copy Children (the clone owns an empty list).
  TEscherContainerRecord(const TEscherContainerRecord& other);
};

// Builds the record for a header read from a file: the class by the record type (containers by their
// version nibble), the record not yet loaded.
std::unique_ptr<TEscherRecord> CreateEscherRecord(const TEscherRecordHeader& header, TEscherContainerRecord* parent,
                                                  bool headerImage);

// The container of a drawing object: by 0-based index among the top-level objects, or by a path
// ("\n\..." 1-based object then 0-based children, "@name", "|shape id"). XlsErr 56 when it leads nowhere.
TEscherContainerRecord* FindObjectContainer(TEscherDwgCache& cache, int32_t index, std::u16string_view path);

}  // namespace Vexilo
