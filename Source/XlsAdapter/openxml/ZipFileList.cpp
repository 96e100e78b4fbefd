#include "XlsAdapter/openxml/ZipFileList.h"

#include <cmath>

#include "Core/base/CoreErrors.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

TZipFileInfo& TZipFileList::Add(TZipFileInfo entry) {
  index_.SetItem(entry.Name, Count());
  items_.push_back(std::make_unique<TZipFileInfo>(std::move(entry)));
  return *items_.back();
}

void TZipFileList::Clear() {
  items_.clear();
  index_.Clear();
}

bool TZipFileList::Contains(std::u16string_view name) const { return index_.ContainsKey(std::u16string(name)); }

const TZipFileInfo* TZipFileList::Find(std::u16string_view name) const {
  const int32_t* index = index_.Find(std::u16string(name));
  return index == nullptr ? nullptr : items_[size_t(*index)].get();
}

TZipFileInfo& TZipFileList::GetItem(int32_t index) {
  if (index < 0 || index >= Count()) throw ERangeError(u"List index out of bounds");
  return *items_[size_t(index)];
}

TZipFileInfo& TZipFileList::Last() {
  if (items_.empty()) RaiseCoreError(VxlErr::InvalidIndex);
  return *items_.back();
}

namespace {

bool IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int32_t>(yoe + era * 400 + (month <= 2));
}

// The date-time serial counts days from 1899-12-30.
const int64_t kSerialEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

double DosDateTimeToDateTime(uint16_t date, uint16_t time) {
  const int32_t year = (date >> 9) + 1980;
  int32_t month = (date >> 5) & 0x0F;
  if (month == 0) month = 1;
  if (month > 12) month = 12;
  int32_t day = date & 0x1F;
  if (day == 0) day = 1;
  if (day > DaysInMonth(year, month)) day = DaysInMonth(year, month);
  const int32_t hour = time >= 0xC000 ? 23 : time >> 11;
  int32_t minute = (time >> 5) & 0x3F;
  if (minute >= 60) minute = 59;
  int32_t second = 2 * (time & 0x1F);
  if (second >= 60) second = 59;
  const double days = static_cast<double>(DaysFromCivil(year, month, day) - kSerialEpoch);
  return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

void DateTimeToDosDateTime(double dateTime, uint16_t& date, uint16_t& time) {
  date = 0;
  time = 0;
  if (!std::isfinite(dateTime)) return;
  const double whole = std::floor(dateTime);
  if (whole < -1e7 || whole > 1e7) return;
  int32_t year, month, day;
  CivilFromDays(static_cast<int64_t>(whole) + kSerialEpoch, year, month, day);
  if (year < 1980 || year > 2107) return;
  int64_t ms = std::llround((dateTime - whole) * 86400000.0);
  if (ms >= 86400000) ms = 86399999;
  const int64_t seconds = ms / 1000;
  date = static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
  time = static_cast<uint16_t>((seconds / 3600) << 11 | ((seconds / 60) % 60) << 5 | (seconds % 60) / 2);
}

}  // namespace Vexilo
