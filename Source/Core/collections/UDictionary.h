#pragma once
// The engine's chained hash dictionary. Entries live in one array in the order they were added
// (freed slots are reused first), so enumeration is deterministic; buckets chain entry indexes.
// TFVDictionary owns its values and frees them when they are replaced or removed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/text/Hashing.h"

namespace Vexilo {

// Raises "Duplicated key in uDictionary".
[[noreturn]] void RaiseDuplicatedKey();
// Raises "Key not found in uDictionary".
[[noreturn]] void RaiseKeyNotFound();

class TuBaseDictionary {
 public:
  int32_t Count() const { return count_; }
  // The slots ever used: live entries plus freed ones.
  int32_t SlotCount() const { return count_ + freeCount_; }
  int32_t BucketCount() const { return int32_t(buckets_.size()); }
  // capacity x 1.5 + 1, rounded half to even, at least 17.
  static int32_t BucketCountFor(int32_t capacity);

 protected:
  void InitBuckets(int32_t capacity);

  int32_t count_ = 0;
  std::vector<int32_t> buckets_;  // entry index, -1 = empty bucket
  int32_t freeList_ = -1;
  int32_t freeCount_ = 0;
};

template <class K, class V, class C = TDefaultEqualityComparer<K>>
class TuDictionary : public TuBaseDictionary {
 public:
  struct Entry {
    int32_t Hash;  // -1 marks a free entry
    int32_t Next;
    K Key;
    V Value;
  };

  explicit TuDictionary(int32_t capacity = 0, C comparer = C()) : comparer_(std::move(comparer)) {
    InitEntries(capacity);
  }
  TuDictionary(const TuDictionary&) = delete;
  TuDictionary& operator=(const TuDictionary&) = delete;
  virtual ~TuDictionary() = default;

  // The room of the entry array: a new key past it grows the dictionary.
  int32_t EntryCapacity() const { return entryCapacity_; }

  // Adds; an existing key raises "Duplicated key in uDictionary" and changes nothing.
  void Add(const K& key, V value) { Insert(key, std::move(value), true); }
  // Adds, or replaces the key and value of an existing entry (the old value let go first).
  void SetItem(const K& key, V value) { Insert(key, std::move(value), false); }
  // The value of a key; a missing key raises "Key not found in uDictionary".
  V& GetItem(const K& key) {
    const int32_t index = IndexOfKey(key);
    if (index < 0) RaiseKeyNotFound();
    return entries_[size_t(index)].Value;
  }
  const V& GetItem(const K& key) const { return const_cast<TuDictionary*>(this)->GetItem(key); }
  // True and a copy of the value, or false and the default value.
  bool TryGetValue(const K& key, V& value) const {
    const int32_t index = IndexOfKey(key);
    value = index < 0 ? V() : entries_[size_t(index)].Value;
    return index >= 0;
  }
  // The stored value of a key, or null.
  V* Find(const K& key) {
    const int32_t index = IndexOfKey(key);
    return index < 0 ? nullptr : &entries_[size_t(index)].Value;
  }
  const V* Find(const K& key) const { return const_cast<TuDictionary*>(this)->Find(key); }
  bool ContainsKey(const K& key) const { return IndexOfKey(key) >= 0; }
  // The entry index of a key, or -1.
  int32_t IndexOfKey(const K& key) const {
    const int32_t hash = HashOfKey(key);
    for (int32_t i = buckets_[size_t(hash) % buckets_.size()]; i >= 0; i = entries_[size_t(i)].Next) {
      const Entry& e = entries_[size_t(i)];
      if (e.Hash == hash && comparer_.Equals(e.Key, key)) return i;
    }
    return -1;
  }
  // Removes a key when present, letting its value go; true when it was there.
  bool Remove(const K& key) {
    const int32_t hash = HashOfKey(key);
    int32_t* link = &buckets_[size_t(hash) % buckets_.size()];
    for (int32_t i = *link; i >= 0; link = &entries_[size_t(i)].Next, i = *link) {
      Entry& e = entries_[size_t(i)];
      if (e.Hash != hash || !comparer_.Equals(e.Key, key)) continue;
      *link = e.Next;
      e.Hash = -1;
      e.Next = freeList_;
      e.Key = K();
      LetGoValue(e.Value);
      freeList_ = i;
      ++freeCount_;
      --count_;
      return true;
    }
    return false;
  }
  // Lets every value go and empties the dictionary.
  virtual void Clear() {
    LetGoValues();
    entries_.clear();
    count_ = 0;
    freeList_ = -1;
    freeCount_ = 0;
    InitEntries(0);
  }

  // Enumerates the live entries in slot order.
  class Iterator {
   public:
    Iterator(Entry* at, Entry* end) : at_(at), end_(end) { SkipFree(); }
    Entry& operator*() const { return *at_; }
    Entry* operator->() const { return at_; }
    Iterator& operator++() { ++at_; SkipFree(); return *this; }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    void SkipFree() { while (at_ != end_ && at_->Hash == -1) ++at_; }
    Entry* at_;
    Entry* end_;
  };
  Iterator begin() { return Iterator(entries_.data(), entries_.data() + entries_.size()); }
  Iterator end() { return Iterator(entries_.data() + entries_.size(), entries_.data() + entries_.size()); }

 protected:
  // Lets go of a value that leaves the dictionary; an owning dictionary frees it.
  virtual void LetGoValue(V& value) { value = V(); }
  void LetGoValues() {
    for (Entry& e : entries_)
      if (e.Hash != -1) LetGoValue(e.Value);
  }

 private:
  int32_t HashOfKey(const K& key) const { return comparer_.GetHashCode(key) & 0x7FFFFFFF; }

  void InitEntries(int32_t capacity) {
    InitBuckets(capacity);
    // An entry array already longer than 16 and at least as long is kept.
    if (!(entryCapacity_ > 16 && entryCapacity_ >= BucketCount())) entryCapacity_ = BucketCount();
    entries_.reserve(size_t(entryCapacity_));
  }

  // Re-initialises for a capacity of the current bucket count and links every entry again.
  void Grow() {
    InitEntries(BucketCount());
    for (int32_t i = 0; i < int32_t(entries_.size()); ++i) {
      Entry& e = entries_[size_t(i)];
      int32_t& bucket = buckets_[size_t(e.Hash) % buckets_.size()];
      e.Next = bucket;
      bucket = i;
    }
  }

  void Insert(const K& key, V value, bool failIfExists) {
    const int32_t existing = IndexOfKey(key);
    if (existing >= 0) {
      if (failIfExists) RaiseDuplicatedKey();
      Entry& e = entries_[size_t(existing)];
      LetGoValue(e.Value);
      e.Key = key;
      e.Value = std::move(value);
      return;
    }
    const int32_t hash = HashOfKey(key);
    int32_t index;
    if (freeList_ >= 0) {
      index = freeList_;
      Entry& e = entries_[size_t(index)];
      freeList_ = e.Next;
      --freeCount_;
      e.Key = key;
      e.Value = std::move(value);
    } else {
      if (count_ == entryCapacity_) Grow();
      index = int32_t(entries_.size());
      entries_.push_back(Entry{hash, -1, key, std::move(value)});
    }
    Entry& e = entries_[size_t(index)];
    int32_t& bucket = buckets_[size_t(hash) % buckets_.size()];
    e.Hash = hash;
    e.Next = bucket;
    bucket = index;
    ++count_;
  }

  std::vector<Entry> entries_;
  int32_t entryCapacity_ = 0;
  C comparer_;
};

template <class K, class V, class C = TDefaultEqualityComparer<K>>
using TFDictionary = TuDictionary<K, V, C>;

// A dictionary that owns its values (unless told otherwise): a replaced or removed value is freed.
template <class K, class V, class C = TDefaultEqualityComparer<K>>
class TFVDictionary : public TuDictionary<K, std::unique_ptr<V>, C> {
  using Base = TuDictionary<K, std::unique_ptr<V>, C>;

 public:
  explicit TFVDictionary(int32_t capacity = 0, C comparer = C(), bool ownsValues = true)
      : Base(capacity, std::move(comparer)), ownsValues_(ownsValues) {}
  ~TFVDictionary() override { this->LetGoValues(); }

  bool OwnsValues() const { return ownsValues_; }
  void Add(const K& key, std::unique_ptr<V> value) { Base::Add(key, std::move(value)); }
  void Add(const K& key, V* value) { Base::Add(key, std::unique_ptr<V>(value)); }
  void SetItem(const K& key, std::unique_ptr<V> value) { Base::SetItem(key, std::move(value)); }
  void SetItem(const K& key, V* value) { Base::SetItem(key, std::unique_ptr<V>(value)); }
  // The value of a key; a missing key raises "Key not found in uDictionary".
  V* GetItem(const K& key) const { return Base::GetItem(key).get(); }
  // True and the value, or false and null.
  bool TryGetValue(const K& key, V*& value) const {
    const std::unique_ptr<V>* stored = Base::Find(key);
    value = stored == nullptr ? nullptr : stored->get();
    return stored != nullptr;
  }

 protected:
  void LetGoValue(std::unique_ptr<V>& value) override {
    if (ownsValues_) value.reset();
    else (void)value.release();
  }

 private:
  bool ownsValues_;
};

}  // namespace Vexilo
