#pragma once
// Sheet names a file format cannot hold, mended for one save. A workbook may carry a name no
// format takes (an Excel 95 chart sheet's empty name, one too long or with a character a sheet name
// cannot have, read from a file that allowed it): for the save each such sheet takes a valid name
// that no other sheet has, and the save reports it; afterwards the sheets have their names back.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Core/base/VexiloErrorInfo.h"

namespace Vexilo {

class TWorkbook;

// The report of a sheet name the file format cannot hold (too long, empty, with a character no name
// may have): the save wrote the sheet under a valid name, and the workbook keeps its own. It is in
// the save's report, naming both: SheetName (and Stored) the sheet's own name.
class TSheetRenamedOnSave : public TFileValueMended {
 public:
  TSheetRenamedOnSave(std::u16string message, std::u16string sheetName, std::u16string savedName)
      : TFileValueMended(std::move(message), sheetName), SavedName(std::move(savedName)) {
    SheetName = std::move(sheetName);
  }
  std::u16string SavedName;  // the name the file holds
};

class TSheetNamesForSave {
 public:
  explicit TSheetNamesForSave(TWorkbook& workbook);
  ~TSheetNamesForSave();
  TSheetNamesForSave(const TSheetNamesForSave&) = delete;
  TSheetNamesForSave& operator=(const TSheetNamesForSave&) = delete;

  // Whether the name can be a sheet's name in a file: 1 to 31 characters, none of : \ / ? * [ ],
  // no apostrophe first or last.
  static bool IsValidSheetName(std::u16string_view name);

 private:
  void Restore() noexcept;

  TWorkbook& workbook_;
  std::vector<std::pair<int32_t, std::u16string>> renamed_;  // each sheet (0-based) with its own name
};

}  // namespace Vexilo
