#pragma once
// The engine's owning list of records, in file order. Lists that are kept sorted (styles,
// hyperlinks, shared strings) sort lazily: Add only clears Sorted and the next Find sorts.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Core/base/VexiloException.h"
#include "Core/collections/SortedFind.h"
#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

template <class T>
class TBaseRecordList {
 public:
  // Orders two records; a nil record sorts after every record.
  using TComparer = std::function<int(const T*, const T*)>;

  // Without a comparer the list orders its records by their own CompareTo (deterministic, unlike
  // an order by address).
  TBaseRecordList() : comparer_(CompareToComparer) {}
  explicit TBaseRecordList(TComparer comparer) : comparer_(std::move(comparer)) {}
  virtual ~TBaseRecordList() = default;
  TBaseRecordList(const TBaseRecordList&) = delete;
  TBaseRecordList& operator=(const TBaseRecordList&) = delete;

  bool Sorted = true;

  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  T* GetItem(int32_t index) const { return records_[CheckIndex(index)].get(); }
  T* operator[](int32_t index) const { return GetItem(index); }

  void Add(std::unique_ptr<T> record) {
    records_.push_back(std::move(record));
    OnAdd(records_.back().get(), Count() - 1);
    Sorted = false;
  }
  // Inserting at the position Find gave keeps the order, so Sorted stays as it is.
  void Insert(int32_t index, std::unique_ptr<T> record) {
    if (index < 0 || index > Count()) throw ERangeError(u"Range check error");
    records_.insert(records_.begin() + index, std::move(record));
    OnAdd(records_[index].get(), index);
  }
  void SetItem(int32_t index, std::unique_ptr<T> record) {
    auto& slot = records_[CheckIndex(index)];
    if (slot) OnDelete(slot.get(), index);
    slot = std::move(record);
    Sorted = false;
    if (slot) OnAdd(slot.get(), index);
  }
  // Takes the record out of its slot without freeing it; the slot becomes nil.
  std::unique_ptr<T> DetachItem(int32_t index) { return std::move(records_[CheckIndex(index)]); }

  // Removes the record at the index from the list without freeing it.
  std::unique_ptr<T> TakeItem(int32_t index) {
    CheckIndex(index);
    OnDelete(records_[index].get(), index);
    std::unique_ptr<T> record = std::move(records_[index]);
    records_.erase(records_.begin() + index);
    return record;
  }
  virtual void Delete(int32_t index) { TakeItem(index); }
  virtual void Clear() {
    for (int32_t i = Count() - 1; i >= 0; --i) OnDelete(records_[i].get(), i);
    records_.clear();
  }
  virtual void Sort() {
    std::stable_sort(records_.begin(), records_.end(), [this](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
      return comparer_(a.get(), b.get()) < 0;
    });
    Sorted = true;
  }
  void EnsureSorted() {
    if (!Sorted) Sort();
  }
  // True with the index of an equal record; else false with the index where it would be inserted.
  bool Find(const T* record, int32_t& index) {
    EnsureSorted();
    return FindSorted(
        Count(), [&](int32_t at) { return comparer_(records_[size_t(at)].get(), record); }, index);
  }

  // Appends a copy of every record of the source (each through CopyRecord).
  virtual void CopyFrom(const TBaseRecordList* source, const TSheetInfo* sheetInfo) {
    if (source == this) RaiseXlsError(XlsErr::InternalError);
    if (!source) return;
    records_.reserve(records_.size() + source->records_.size());
    for (const auto& record : source->records_) {
      records_.push_back(CopyRecord(record.get(), sheetInfo));
      OnAdd(records_.back().get(), Count() - 1);
    }
  }

  // Sums added up in 32 bits: a sum beyond that range is an overflow error.
  virtual int64_t TotalSize() const {
    int64_t size = 0;
    for (const auto& r : records_)
      if (r) size = AddSize32(size, r->TotalSize());
    return size;
  }
  virtual int64_t TotalSizeNoHeaders() const {
    int64_t size = 0;
    for (const auto& r : records_)
      if (r) size = AddSize32(size, r->TotalSizeNoHeaders());
    return size;
  }
  virtual void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const {
    for (const auto& r : records_)
      if (r) r->SaveToStream(stream, saveData, arg);
  }
  virtual void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData, int32_t) const {
    for (const auto& r : records_)
      if (r) r->SaveToPxl(stream, saveData);
  }

 protected:
  virtual std::unique_ptr<T> CopyRecord(const T* record, const TSheetInfo* sheetInfo) const {
    std::unique_ptr<TBaseRecord> copy = TBaseRecord::CopyTo(record, sheetInfo);
    return std::unique_ptr<T>(static_cast<T*>(copy.release()));
  }
  // Hooks after a record entered the list and before one leaves it (lookup tables of subclasses).
  virtual void OnAdd(T* record, int32_t index) { (void)record, (void)index; }
  virtual void OnDelete(T* record, int32_t index) { (void)record, (void)index; }

 private:
  static int CompareToComparer(const T* a, const T* b) {
    if (!a) return b ? 1 : 0;
    if (!b) return -1;
    return a->CompareTo(*b);
  }
  // Every read of a record by index passes here (a cell's XF for each text shown): the check is made
  // where it is used, the error raised out of line.
  size_t CheckIndex(int32_t index) const {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(Count())) [[unlikely]] RaiseRangeCheck();
    return static_cast<size_t>(index);
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void RaiseRangeCheck() { throw ERangeError(u"Range check error"); }

  std::vector<std::unique_ptr<T>> records_;
  TComparer comparer_;
};

// The plain owning list of heterogeneous records that sections keep in file order.
class TMiscRecordList : public TBaseRecordList<TBaseRecord> {};

}  // namespace Vexilo
