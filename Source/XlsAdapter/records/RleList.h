#pragma once
// Values that belong to ranges of indexes (columns of a sheet), kept as a sorted list of disjoint
// runs. Two neighbouring runs with the same value are joined whenever an operation lets them touch.
// Every run stays inside 0..limit: items and shifted runs are clipped to it.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/records/RleItem.h"

namespace Vexilo {

template <class T>
class TRleList {
 public:
  // Creates the item for an uncovered stretch, or none to leave it uncovered.
  using TCreator = std::function<std::unique_ptr<T>(int32_t first, int32_t last)>;
  using TUpdater = std::function<void(T& item)>;

  explicit TRleList(int32_t limit) : limit_(limit) {}

  int32_t Limit() const { return limit_; }
  int32_t Count() const { return static_cast<int32_t>(runs_.size()); }
  T* GetItem(int32_t position) const {
    if (position < 0 || position >= Count()) throw ERangeError(u"Range check error");
    return runs_[position].get();
  }
  void Clear() { runs_.clear(); }

  // Position of the run that starts at index, else the complement of where it would be inserted.
  int32_t Search(int32_t index) const {
    const auto it = std::lower_bound(runs_.begin(), runs_.end(), index,
                                     [](const std::unique_ptr<T>& run, int32_t i) { return run->First < i; });
    const int32_t position = static_cast<int32_t>(it - runs_.begin());
    return (it != runs_.end() && (*it)->First == index) ? position : ~position;
  }
  // The run that covers index, or none; position is that run's, or the last run that starts before
  // index (-1 when none).
  T* Find(int32_t index, int32_t& position) const {
    position = 0;
    if (index < 0 || index > limit_) return nullptr;
    const int32_t found = Search(index);
    if (found >= 0) {
      position = found;
      return runs_[found].get();
    }
    position = ~found - 1;
    if (position < 0 || index > runs_[position]->Last) return nullptr;
    return runs_[position].get();
  }
  T* GetItemAt(int32_t index) const {
    int32_t position;
    return Find(index, position);
  }

  // Gives the item's range the item's value; the list takes the item.
  void Add(std::unique_ptr<T> item) {
    item->First = std::max(item->First, 0);
    item->Last = std::min(item->Last, limit_);
    if (item->First > item->Last) return;  // nothing of it lies inside the list's range
    int32_t p;
    T* current = Find(item->First, p);
    if (p >= 0 && p < Count() && runs_[p]->Last == item->First - 1 && item->SameValue(runs_[p].get()))
      current = runs_[p].get();
    if (p > 0 && runs_[p - 1]->Last == item->First - 1 && item->SameValue(runs_[p - 1].get())) {
      --p;
      current = runs_[p].get();
    }
    int32_t at;
    if (current && item->SameValue(current)) {
      current->Last = std::max(current->Last, item->Last);
      at = p;
    } else {
      if (current) CutItem(current, p, item->First, item->Last);
      at = p + 1;
      runs_.insert(runs_.begin() + at, std::move(item));
      current = runs_[at].get();
    }
    AbsorbFollowing(at);
  }

  // Changes the values of [first, last]: stretches inside a run get a copy of the run changed by the
  // updater, uncovered stretches the creator's item changed by the updater.
  void ApplyRange(int32_t first, int32_t last, const TCreator& creator, const TUpdater& updater) {
    first = std::max(first, 0);
    last = std::min(last, limit_);
    int32_t p;
    T* current = Find(first, p);
    while (first <= last) {
      int32_t end;
      std::unique_ptr<T> piece;
      if (current) {
        end = std::min(current->Last, last);
        piece = CloneRun(*current, first, end);
      } else {
        end = (p + 1 < Count()) ? runs_[p + 1]->First - 1 : last;
        end = std::min(end, last);
        piece = creator(first, end);
      }
      if (piece) {
        updater(*piece);
        Add(std::move(piece));
        p = std::min(p, Count() - 1);
        while (p > 0 && first < runs_[p]->First) --p;
      }
      first = end + 1;
      if (p + 1 < Count() && runs_[p + 1]->First <= first) {
        ++p;
        current = runs_[p].get();
      } else {
        current = nullptr;
      }
    }
  }

  void ClearRange(int32_t first, int32_t last) {
    first = std::max(first, 0);
    if (first > last) return;
    int32_t p;
    if (T* current = Find(first, p)) CutItem(current, p, first, last);
    ++p;
    while (p < Count() && runs_[p]->Last <= last) runs_.erase(runs_.begin() + p);
    if (p < Count() && runs_[p]->First <= last) runs_[p]->First = last + 1;
  }

  // Opens a gap of count indexes at `at`: the later runs move right (and are clipped to the limit).
  void InsertIndexes(int32_t at, int32_t count) {
    if (count <= 0 || at < 0 || at > limit_) return;
    int32_t p;
    T* current = Find(at, p);
    if (current && current->First < at) {
      runs_.insert(runs_.begin() + p + 1, CloneRun(*current, at, current->Last));
      current->Last = at - 1;
    } else if (current) {
      --p;
    }
    for (int32_t i = Count() - 1; i > p; --i) {
      T& run = *runs_[i];
      const int64_t newFirst = int64_t(run.First) + count;
      if (newFirst > limit_) {
        runs_.erase(runs_.begin() + i);
        continue;
      }
      run.First = static_cast<int32_t>(newFirst);
      run.Last = static_cast<int32_t>(std::min<int64_t>(int64_t(run.Last) + count, limit_));
    }
  }

  // Closes the gap [first, first + count - 1]: the later runs move left; a run that reaches the
  // last index keeps reaching it.
  void RemoveIndexes(int32_t first, int32_t count) {
    if (count <= 0 || first < 0 || first > limit_) return;
    const int32_t end = first + count - 1;
    int32_t p;
    if (T* current = Find(first, p)) CutItem(current, p, first, end);
    for (int32_t i = p + 1; i < Count();) {
      T& run = *runs_[i];
      if (run.Last <= end) {
        runs_.erase(runs_.begin() + i);
        continue;
      }
      if (run.First <= limit_) run.First = std::max(run.First - count, first);
      if (run.Last < limit_ - 1) run.Last -= count;
      ++i;
    }
    if (p >= 0 && p + 1 < Count() && runs_[p]->Last + 1 == runs_[p + 1]->First &&
        runs_[p]->SameValue(runs_[p + 1].get())) {
      runs_[p]->Last = runs_[p + 1]->Last;
      runs_.erase(runs_.begin() + p + 1);
    }
  }

  void MoveIndex(int32_t from, int32_t to) {
    if (const T* run = GetItemAt(from)) Add(CloneRun(*run, to, to));
    else ClearRange(to, to);
    ClearRange(from, from);
  }

  void CopyIndex(int32_t from, int32_t to) {
    if (to < 0 || to > limit_) return;
    if (const T* run = GetItemAt(from)) Add(CloneRun(*run, to, to));
    else ClearRange(to, to);
  }

  // Appends a clone of every run of the other list, in order, without clearing or joining.
  void AppendCopies(const TRleList& other) {
    for (const auto& run : other.runs_) runs_.push_back(CloneRun(*run, run->First, run->Last));
  }

  // Removes [first, last] from the run at position (which overlaps it); position becomes the run
  // before the removed range.
  void CutItem(T* run, int32_t& position, int32_t first, int32_t last) {
    if (run->First < first) {
      if (run->Last > last) runs_.insert(runs_.begin() + position + 1, CloneRun(*run, last + 1, run->Last));
      run->Last = first - 1;
      return;
    }
    if (run->Last > last) run->First = last + 1;
    else runs_.erase(runs_.begin() + position);
    --position;
  }

 private:
  static std::unique_ptr<T> CloneRun(const T& run, int32_t first, int32_t last) {
    std::unique_ptr<T> copy(static_cast<T*>(run.Clone().release()));
    copy->First = first;
    copy->Last = last;
    return copy;
  }

  // Lets the run at `at` take over what its range now covers, joining an equal neighbour.
  void AbsorbFollowing(int32_t at) {
    T& current = *runs_[at];
    const int32_t next = at + 1;
    while (next < Count()) {
      T& run = *runs_[next];
      if (run.Last <= current.Last) {
        runs_.erase(runs_.begin() + next);
        continue;
      }
      if (run.First > current.Last + 1) return;
      if (current.SameValue(&run)) {
        current.Last = run.Last;
        runs_.erase(runs_.begin() + next);
        return;
      }
      run.First = current.Last + 1;
      return;
    }
  }

  std::vector<std::unique_ptr<T>> runs_;
  int32_t limit_;
};

}  // namespace Vexilo
