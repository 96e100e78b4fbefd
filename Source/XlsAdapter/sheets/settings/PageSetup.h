#pragma once
// The print settings of a sheet or custom view: the SETUP and PLS records as read, the header and
// footer texts, centring, margins and the print size. The page-setup records of a file store their
// values here; the page setup writes them again in a fixed order.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/sheets/settings/HeaderAndFooter.h"
#include "XlsAdapter/sheets/settings/PlsRecord.h"
#include "XlsAdapter/sheets/settings/SetupRecord.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"

namespace Vexilo {

class IDataStream;
class TSaveData;
class TSheetInfo;

class TPageSetup {
 public:
  TPageSetup();

  std::unique_ptr<TSetupRecord> Setup;
  THeaderAndFooter HeaderAndFooter;
  bool HCenter = false;
  bool VCenter = false;
  double LeftMargin = -1;  // inches; a negative margin is not set and writes no record
  double RightMargin = -1;
  double TopMargin = -1;
  double BottomMargin = -1;
  std::unique_ptr<TPlsRecord> Pls;
  int32_t PrintSize = -1;  // -1: not set

  std::unique_ptr<TPageSetup> CopyForSheet(const TSheetInfo* sheetInfo) const;
  // Everything of the other page setup, its records copied for the target sheet.
  void CopyFrom(const TPageSetup& source, const TSheetInfo* sheetInfo);
  // HEADER, FOOTER, HCENTER, VCENTER, the margins that are set, PLS, SETUP, PRINTSIZE when set and
  // HEADERFOOTER when its texts or flags differ from the defaults, with the GUID of the view written.
  // XlsErr 62 for a text of 256 characters or more.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, const TViewGuid& viewGuid) const;
  int64_t TotalSize() const;
  // A default SETUP when there is none; with the flag an unset print size becomes 3.
  void PrepareForSave(bool fixPrintSize);
  bool WritesHeaderFooterExt() const;
};

// A PLS record with the printer settings: 8224 bytes in the record, the rest in CONTINUE records.
std::unique_ptr<TPlsRecord> CreatePlsRecord(const TBytes& settings);

}  // namespace Vexilo
