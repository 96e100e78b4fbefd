/*
 * Keeps zip entries in the order they were added, with two indexes that hold positions in that
 * list, and converts between DOS date words and day numbers. Adding fills the list and both
 * indexes together and clearing empties all three, so a stored position always refers to an
 * existing entry.
 */
#include "XlsAdapter/openxml/ZipFileList.h"

#include "Core/text/CalendarDate.h"
#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/openxml/PackageNames.h"

namespace Vexilo {

TZipFileInfo& TZipFileList::Add(TZipFileInfo entry) {
  // Count() is still the new entry's position, so both indexes are filled before the push, and
  // before the name is moved away. SetItem lets a repeated name point to the later entry, whereas
  // emplace keeps the first.
  index_.SetItem(entry.Name, Count());
  folded_.emplace(PartNameKey(entry.Name), Count());
  items_.push_back(std::make_unique<TZipFileInfo>(std::move(entry)));
  return *items_.back();
}

void TZipFileList::Clear() {
  items_.clear();
  index_.Clear();
  folded_.clear();
}

bool TZipFileList::Contains(std::u16string_view name) const { return index_.ContainsKey(std::u16string(name)); }

const TZipFileInfo* TZipFileList::Find(std::u16string_view name) const {
  const int32_t* index = index_.Find(std::u16string(name));
  return index == nullptr ? nullptr : items_[size_t(*index)].get();
}

const TZipFileInfo* TZipFileList::FindPart(std::u16string_view name) const {
  if (const TZipFileInfo* exact = Find(name)) return exact;
  const auto found = folded_.find(PartNameKey(name));
  return found == folded_.end() ? nullptr : items_[size_t(found->second)].get();
}

TZipFileInfo& TZipFileList::GetItem(int32_t index) {
  if (index < 0 || index >= Count()) throw ERangeError(u"List index out of bounds");
  return *items_[size_t(index)];
}

TZipFileInfo& TZipFileList::Last() {
  if (items_.empty()) RaiseCoreError(VxlErr::InvalidIndex);
  return *items_.back();
}

double DosDateTimeToDateTime(uint16_t date, uint16_t time) {
  const int32_t year = (date >> 9) + 1980;
  int32_t month = (date >> 5) & 0x0F;
  if (month == 0) month = 1;
  if (month > 12) month = 12;
  int32_t day = date & 0x1F;
  if (day == 0) day = 1;
  if (day > DaysInMonth(year, month)) day = DaysInMonth(year, month);
  // The top five bits hold the hour, and 0xC000 is 24 shifted left by 11, so any value from there
  // on is out of range.
  const int32_t hour = time >= 0xC000 ? 23 : time >> 11;
  int32_t minute = (time >> 5) & 0x3F;
  if (minute >= 60) minute = 59;
  int32_t second = 2 * (time & 0x1F);
  if (second >= 60) second = 59;
  double days = 0;
  TryEncodeDate(year, month, day, days);  // always a valid date after the clamping above
  return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

void DateTimeToDosDateTime(double dateTime, uint16_t& date, uint16_t& time) {
  date = 0;
  time = 0;
  TDateTimeFields f;
  if (!TryDecodeDateTime(dateTime, f) || f.Year < 1980 || f.Year > 2107) return;
  date = static_cast<uint16_t>((f.Year - 1980) << 9 | f.Month << 5 | f.Day);
  // Seconds are stored in steps of two, so an odd one is rounded down: 59 is stored as 29 and
  // reads back as 58.
  time = static_cast<uint16_t>(f.Hour << 11 | f.Minute << 5 | f.Second / 2);
}

}  // namespace Vexilo
