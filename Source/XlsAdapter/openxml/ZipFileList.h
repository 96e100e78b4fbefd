#pragma once
// The entries of a zip archive: what the central directory says of each, in directory order, with an
// index by exact name and one by name without regard to ASCII case. Also the record signatures and the DOS date and time conversions that the
// zip reader and writer share.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/collections/UDictionary.h"

namespace Vexilo {

inline constexpr uint32_t kZipLocalHeaderSignature = 0x04034B50;
inline constexpr uint32_t kZipCentralHeaderSignature = 0x02014B50;
inline constexpr uint32_t kZipEndRecordSignature = 0x06054B50;
inline constexpr size_t kZipLocalHeaderSize = 30;
inline constexpr size_t kZipCentralHeaderSize = 46;
inline constexpr size_t kZipEndRecordSize = 22;
inline constexpr uint16_t kZipUtf8NameFlag = 0x0800;
inline constexpr int32_t kZipStored = 0;
inline constexpr int32_t kZipDeflated = 8;

struct TZipFileInfo {
  std::u16string Name;  // "/" as separator
  int32_t Method = 0;
  int64_t LocalHeaderOffset = 0;
  double DateTime = 0;  // days since 1899-12-30
  uint32_t Crc32 = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
};

class TZipFileList {
 public:
  // Appends an entry; a name already indexed then finds the later entry (both stay in the list).
  TZipFileInfo& Add(TZipFileInfo entry);
  void Clear();
  bool Contains(std::u16string_view name) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The entry of that exact name, or null.
  const TZipFileInfo* Find(std::u16string_view name) const;
  // The entry of that exact name, else the first whose name differs from it only in ASCII case (a
  // package's part names), or null.
  const TZipFileInfo* FindPart(std::u16string_view name) const;
  // An index outside the list is a range error.
  TZipFileInfo& GetItem(int32_t index);
  const TZipFileInfo& GetItem(int32_t index) const { return const_cast<TZipFileList*>(this)->GetItem(index); }
  // The last entry; "Invalid Index." on an empty list.
  TZipFileInfo& Last();

 private:
  std::vector<std::unique_ptr<TZipFileInfo>> items_;  // stable addresses while entries are added
  TuDictionary<std::u16string, int32_t> index_;
  std::unordered_map<std::u16string, int32_t> folded_;  // by PartNameKey, the first of each key
};

// The date-time of DOS date and time words. Fields out of range are clamped (month to 1..12, day to
// the days of that month, hour to 23, minute and second to 59), so a damaged date never makes an
// archive unreadable.
double DosDateTimeToDateTime(uint16_t date, uint16_t time);
// DOS date and time words of a date-time; years before 1980 or after 2107 give 0 and 0.
void DateTimeToDosDateTime(double dateTime, uint16_t& date, uint16_t& time);

}  // namespace Vexilo
