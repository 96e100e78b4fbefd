#pragma once
// Distinct format parts (borders, fills) that cell formats share by index, each with a use count,
// found by value so that equal definitions share one index. Indexes never move: a definition whose
// count falls to 0 stays where it is.

#include <cstdint>
#include <vector>

#include "Core/collections/UDictionary.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

template <class T, class TComparer>
class TSharedDefinitionList {
 public:
  TSharedDefinitionList() = default;
  TSharedDefinitionList(const TSharedDefinitionList&) = delete;
  TSharedDefinitionList& operator=(const TSharedDefinitionList&) = delete;

  int32_t Count() const { return int32_t(definitions_.size()); }
  uint32_t UseCount(int32_t index) const { return useCounts_[CheckIndex(index)]; }
  // A copy of the definition at the index.
  T Get(int32_t index) const { return definitions_[CheckIndex(index)]; }

  // Appends in file order with use count 1; a later equal definition takes the mapping over.
  int32_t Add(const T& definition) {
    definitions_.push_back(definition);
    useCounts_.push_back(1);
    index_.SetItem(definition, Count() - 1);
    return Count() - 1;
  }

  // The index of an equal definition, whose use count grows; else a copy appended with count 1.
  int32_t AddOrFind(const T& definition) {
    if (int32_t* found = index_.Find(definition)) {
      ++useCounts_[*found];
      return *found;
    }
    return Add(definition);
  }

 protected:
  // The index a format should use after changing its part from the one at index to the given one.
  // A definition used by others is left alone; one used only by this format changes in place
  // unless canChangeInPlace is false.
  int32_t ReplaceAt(int32_t index, const T& definition, bool canChangeInPlace) {
    CheckIndex(index);
    if (useCounts_[index] > 1 || !canChangeInPlace) {
      const int32_t result = AddOrFind(definition);
      if (result == index) {
        --useCounts_[index];  // AddOrFind counted the same use a second time
        return index;
      }
      if (useCounts_[index] > 0) --useCounts_[index];
      return result;
    }
    if (const int32_t* mapped = index_.Find(definitions_[index]); mapped && *mapped == index) {
      index_.Remove(definitions_[index]);
    }
    definitions_[index] = definition;
    index_.SetItem(definition, index);
    useCounts_[index] = 1;
    return index;
  }

 private:
  size_t CheckIndex(int32_t index) const {
    if (index < 0 || index >= Count()) throw ERangeError(u"Range check error");
    return size_t(index);
  }

  std::vector<uint32_t> useCounts_;
  std::vector<T> definitions_;
  TuDictionary<T, int32_t, TComparer> index_;
};

}  // namespace Vexilo
