#pragma once
// The per-sheet settings written right after the calculation settings: print headings and
// gridlines, GRIDSET, the outline gutters (GUTS), the default row height, the eleven WSBOOL options,
// the synchronised scroll position (SYNC), LPR, both page-break lists and the protected ranges.

#include <array>
#include <cstdint>
#include <memory>

#include "XlsAdapter/sheets/settings/DefaultRowHeightRecord.h"
#include "XlsAdapter/sheets/settings/GutsRecord.h"
#include "XlsAdapter/sheets/settings/LprRecord.h"
#include "XlsAdapter/sheets/settings/PageBreakList.h"
#include "XlsAdapter/sheets/settings/ProtectedRangeList.h"
#include "XlsAdapter/sheets/settings/SyncRecord.h"

namespace Vexilo {

class TColInfoList;
class TPxlSaveData;
class TPxlStream;

// The WSBOOL options in the order the holder keeps them.
enum class TWsBoolOption : int32_t {
  ShowAutoBreaks = 0,
  Dialog = 1,
  ApplyStyles = 2,
  RowSumsBelow = 3,
  ColSumsRight = 4,
  FitToPage = 5,
  DisplayGuts = 6,
  SyncHoriz = 7,
  SyncVert = 8,
  AltExprEval = 9,
  AltFormulaEntry = 10,
};
using TWsBoolOptions = std::array<bool, 11>;
// The WSBOOL word and the options: bit 11 reads as outline symbols shown too but is written as bit 10.
TWsBoolOptions WsBoolOptionsFromWord(uint16_t word);
uint16_t WsBoolOptionsToWord(const TWsBoolOptions& options);

class TSheetGlobals {
 public:
  TSheetGlobals();

  bool PrintHeaders = false;
  bool PrintGridLines = false;
  bool GridSet = true;
  std::unique_ptr<TGutsRecord> Guts;
  std::unique_ptr<TDefaultRowHeightRecord> DefaultRowHeight;
  TWsBoolOptions WsBoolOptions;  // a new sheet: automatic breaks, sums below and right, outline symbols
  std::unique_ptr<TSyncRecord> Sync;
  std::unique_ptr<TLprRecord> Lpr;
  THPageBreakList HPageBreaks;
  TVPageBreakList VPageBreaks;
  std::unique_ptr<TProtectedRangeList> ProtectedRanges = std::make_unique<TProtectedRangeList>();
  // The sheet's CODENAME could not be read and was left out: no save makes one up for it (from its
  // sheet name), which would part it from the code the workbook's project keeps under the lost one.
  bool CodeNameLeftOut = false;

  bool GetWsBoolOption(TWsBoolOption option) const { return WsBoolOptions[static_cast<size_t>(option)]; }
  void SetWsBoolOption(TWsBoolOption option, bool value) { WsBoolOptions[static_cast<size_t>(option)] = value; }

  // GUTS and DEFAULTROWHEIGHT when missing (a new sheet).
  void EnsureRecords();
  std::unique_ptr<TSheetGlobals> CopyForSheet(const TSheetInfo* sheetInfo) const;
  // When GUTS is marked for it, the highest row level (from the sheet's rows) and column level go into
  // it. The sheet calls this before it sizes and writes the sheet.
  void ApplyGuts(int32_t maxRowOutlineLevel, const TColInfoList& columns);
  // PRINTHEADERS, PRINTGRIDLINES, GRIDSET, GUTS, DEFAULTROWHEIGHT, WSBOOL, SYNC, LPR and the page
  // breaks inside the range (all without one). GUTS and DEFAULTROWHEIGHT must exist.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const;
  int64_t TotalSize(const TXlsCellRange* range) const;
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const;
  // The other holder's DEFAULTROWHEIGHT moves here; the other keeps none.
  void TakeDefaultRowHeight(TSheetGlobals& other) { DefaultRowHeight = std::move(other.DefaultRowHeight); }
};

}  // namespace Vexilo
