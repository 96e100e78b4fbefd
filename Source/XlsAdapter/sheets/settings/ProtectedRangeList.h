#pragma once
// The protected (allow-edit) ranges of a sheet: areas that may be edited under a password of their
// own while the sheet is protected. Open XML files keep them in "protectedRanges"; binary files keep
// them in feature records, which stay with the sheet's other features as read.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "Core/collections/UDictionary.h"
#include "Core/text/OrdinalStringComparer.h"

namespace Vexilo {

class TProtectedRange {
 public:
  std::u16string Name;
  // The hash written as the range's password attribute.
  std::u16string PasswordHashText;

  const std::u16string& Password() const { return password_; }
  // Stores the password and empties the hash text.
  void SetPassword(std::u16string_view password);
  const std::vector<TXlsCellRange>& Ranges() const { return ranges_; }
  // Copies the ranges; a range without value at position i is VxlErr 155 naming "aRanges[i]", and
  // nothing changes.
  void SetRanges(std::span<const TXlsCellRange> ranges);

 private:
  std::u16string password_;
  std::vector<TXlsCellRange> ranges_;
};

class TProtectedRangeList {
 public:
  TProtectedRangeList();
  TProtectedRangeList(const TProtectedRangeList&) = delete;
  TProtectedRangeList& operator=(const TProtectedRangeList&) = delete;

  // Checks the range (VxlErr 155 for none or an empty name, 158 for a name that is not a letter
  // followed by letters, digits, spaces, "." or "_", 157 for a name in use, compared ignoring case);
  // a range that fails is freed and the list is unchanged.
  void Add(std::unique_ptr<TProtectedRange> range);
  int32_t Count() const { return int32_t(items_.size()); }
  // "Index out of bounds" outside 0..Count-1.
  TProtectedRange& GetItem(int32_t index) const;
  // A list of copies, added again in order.
  std::unique_ptr<TProtectedRangeList> Clone() const;

 private:
  std::vector<std::unique_ptr<TProtectedRange>> items_;
  TuDictionary<std::u16string, TProtectedRange*, TComparerRef<TVxlOrdinalStringComparer>> byName_;
};

}  // namespace Vexilo
