#pragma once
// The context of a copy, insertion, deletion or move that touches several sheets or two workbooks.

#include <cstdint>

namespace Vexilo {

class TSheet;
class TWorkbookGlobals;

class TCoreSheetInfo {
 public:
  virtual ~TCoreSheetInfo() = default;
};

class TSheetInfo : public TCoreSheetInfo {
 public:
  int32_t SheetIndex = -1;   // where the operation happens (for a sheet copy, the new sheet)
  int32_t SourceIndex = -1;  // the source sheet; while the other sheets adapt, the sheet adapting
  int32_t DestIndex = -1;    // the destination sheet; while the other sheets adapt, the sheet adapting
  TSheet* SourceSheet = nullptr;
  TSheet* DestSheet = nullptr;
  TWorkbookGlobals* SourceGlobals = nullptr;
  TWorkbookGlobals* DestGlobals = nullptr;
  uint8_t CopyOptions = 0;
  const void* CopySource = nullptr;  // the interface's description of copied cells, nil otherwise
};

}  // namespace Vexilo
