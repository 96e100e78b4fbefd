#pragma once
// The sheet names of a workbook, unique without regard to letter case, each with the index of its
// sheet. Sheets are found by name here, never by scanning the BOUNDSHEET records.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Vexilo {

class TSheetNameList {
 public:
  // Stores name with index. When shiftFrom >= 0, every sheet at shiftFrom or later first moves up
  // by one (a sheet inserted before them). A name already present (any case) is XlsErr 35.
  void Add(int32_t shiftFrom, int32_t index, std::u16string_view name);
  // The first of baseName + n, n counting up from Count() + 1, that is free; added like Add.
  std::u16string AddUnique(int32_t shiftFrom, int32_t index, std::u16string_view baseName);
  // Removes name; every sheet after index moves down by one.
  void Delete(std::u16string_view name, int32_t index);
  // Nothing when both are equal including case; a newName in use (any case) is XlsErr 35.
  void Rename(std::u16string_view oldName, std::u16string_view newName);
  // VxlErr 9 for a name that is not there.
  int32_t GetSheetIndex(std::u16string_view name) const;
  int32_t IndexOf(std::u16string_view name) const;
  int32_t Count() const { return int32_t(index_.size()); }
  void Clear() { index_.clear(); }

  // At most 31 characters, "_" for / \ ? [ ] *, "." for ":", " " for an empty name, and a final
  // apostrophe becomes "_".
  static std::u16string MakeValidSheetName(std::u16string_view name);

 private:
  static std::u16string Key(std::u16string_view name);
  std::unordered_map<std::u16string, int32_t> index_;  // upper-cased name -> sheet index
};

}  // namespace Vexilo
