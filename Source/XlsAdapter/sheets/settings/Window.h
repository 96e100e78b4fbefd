#pragma once
// A sheet's window: WINDOW2 with its display options, the page layout view (PLV), the zoom (SCL),
// split or frozen panes (PANE) and the selections of the panes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/settings/PlvRecord.h"
#include "XlsAdapter/sheets/settings/SCLRecord.h"
#include "XlsAdapter/sheets/settings/SheetSelection.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"

namespace Vexilo {

class TCoreWindow {
 public:
  virtual ~TCoreWindow() = default;
};

class TWindow : public TCoreWindow {
 public:
  std::unique_ptr<TWindow2Record> Window2;
  std::unique_ptr<TPlvRecord> Plv;
  std::unique_ptr<TSCLRecord> Scl;
  std::unique_ptr<TPaneRecord> Pane;
  TSheetSelection Selection;
  bool ZoomToFit = false;                   // the Open XML zoomToFit of a chart sheet's view
  std::vector<std::u16string> FutureStorage;  // sheetView children of Open XML kept as their XML text

  std::unique_ptr<TWindow> CopyForSheet(const TSheetInfo* sheetInfo) const;
  // WINDOW2; PLV and SCL unless the sheet is a dialog; PANE; the selections.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, bool isDialog) const;
  int64_t TotalSize(const TSaveData* saveData, bool isDialog) const;
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const;
  void EnsureWindow2(bool isChart);
  // WINDOW2 and PANE move here from the other window, which keeps none.
  void TakeWindowRecords(TWindow& other);
  void AddFutureStorage(std::u16string element) { FutureStorage.push_back(std::move(element)); }
};

}  // namespace Vexilo
