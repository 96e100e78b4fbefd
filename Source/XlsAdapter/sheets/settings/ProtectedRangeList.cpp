/*
 * Keeps protected ranges in insertion order with an index by name that ignores case. The vector
 * owns the ranges and the index holds plain pointers to them, so both have to change together.
 */
#include "XlsAdapter/sheets/settings/ProtectedRangeList.h"

#include "Core/collections/UList.h"
#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

// A letter first, then letters, digits, spaces, "." and "_".
bool IsValidRangeName(std::u16string_view name) {
  // The empty test comes first because name[0] needs a character. "Area 1.b" passes; "1Area" and
  // "_Area" do not.
  if (name.empty() || !IsLetterChar(name[0])) return false;
  for (char16_t c : name)
    if (!IsLetterOrDigitChar(c) && c != u' ' && c != u'.' && c != u'_') return false;
  return true;
}

}  // namespace

void TProtectedRange::SetPassword(std::u16string_view password) {
  password_ = password;
  // The hash belonged to the previous password.
  PasswordHashText.clear();
}

void TProtectedRange::SetRanges(std::span<const TXlsCellRange> ranges) {
  // All ranges are checked before the assignment, so an error leaves the old list whole.
  for (size_t i = 0; i < ranges.size(); ++i)
    if (ranges[i].IsNull()) RaiseCoreError(VxlErr::ParameterNull, {u"aRanges[" + IntToString(int32_t(i)) + u"]"});
  ranges_.assign(ranges.begin(), ranges.end());
}

TProtectedRangeList::TProtectedRangeList() : byName_(0, TComparerRef<TVxlOrdinalStringComparer>(IgnoreCaseComparer())) {}

void TProtectedRangeList::Add(std::unique_ptr<TProtectedRange> range) {
  if (!range) RaiseCoreError(VxlErr::ParameterNull, {u"range"});
  if (range->Name.empty()) RaiseCoreError(VxlErr::ParameterNull, {u"range.Name"});
  if (!IsValidRangeName(range->Name)) RaiseCoreError(VxlErr::RangeNameInvalid, {range->Name});
  if (byName_.ContainsKey(range->Name)) RaiseCoreError(VxlErr::RangeNameExists, {range->Name});
  // The pointer is indexed before the move empties range; it stays valid when the vector grows,
  // because only the owning pointers are relocated.
  byName_.Add(range->Name, range.get());
  items_.push_back(std::move(range));
}

TProtectedRange& TProtectedRangeList::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseIndexOutOfBounds();
  return *items_[size_t(index)];
}

std::unique_ptr<TProtectedRangeList> TProtectedRangeList::Clone() const {
  auto copy = std::make_unique<TProtectedRangeList>();
  // Going through Add builds an index that points at the copies, not at this list's ranges.
  for (const auto& range : items_) copy->Add(std::make_unique<TProtectedRange>(*range));
  return copy;
}

}  // namespace Vexilo
