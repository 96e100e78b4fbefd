#pragma once
// What a sheet section offers the setting records loaded into it: its window, settings holder,
// columns, page setup, custom views, sort and filter holders and the workbook's calculation options.
// A sheet section implements this interface; records loaded into a section that does not keep them
// with the section's other records (kept records) or drop their value (value records).

#include <array>
#include <cstdint>
#include <memory>

#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/BaseRecordList.h"

namespace Vexilo {

class TBaseSection;
class TAutoFilter;
class TCalcOptions;
class TColInfoList;
class TCustomView;
class TCustomViewList;
class TDConn;
class TPageSetup;
class TQueryTableList;
class TScenarios;
class TSheetExtRecord;
class TSheetGlobals;
class TSortAndFilter;
class TWindow;
struct TSheetLoadState;

// A custom view's identifier; all zero names the sheet itself.
using TViewGuid = std::array<uint8_t, 16>;

class ISheetSettingsHost {
 public:
  virtual ~ISheetSettingsHost() = default;

  // The host behind a section being loaded, or nullptr.
  static ISheetSettingsHost* Of(TBaseSection& section);

  virtual TWindow& Window() = 0;
  virtual TSheetGlobals& SheetGlobals() = 0;
  virtual TColInfoList& Columns() = 0;
  virtual TPageSetup& PageSetup() = 0;
  virtual TCustomViewList& CustomViews() = 0;
  virtual TSortAndFilter& SortAndFilter() = 0;
  virtual TQueryTableList& QueryTables() = 0;
  virtual TScenarios& Scenarios() = 0;
  virtual TDConn& DConn() = 0;
  // Table features (FEAT11, FEAT12, FEATHDR11, LIST12, the sheet's AUTOFILTER12 and SORTDATA of tables).
  virtual TMiscRecordList& TableFeatureRecords() = 0;
  // The workbook's calculation options, or nullptr when the sheet is loaded without a workbook.
  virtual TCalcOptions* CalcOptions() = 0;
  virtual bool IsChartSheet() const = 0;
  // Replaces (and frees) the sheet's SHEETEXT record.
  virtual void SetSheetExt(std::unique_ptr<TSheetExtRecord> record) = 0;

  // The page setup and auto filter of the custom view with the GUID; the all-zero GUID means the
  // sheet itself; nullptr when no view has it.
  TPageSetup* GetPageSetupForView(const TViewGuid& guid);
  TAutoFilter* GetAutoFilterForView(const TViewGuid& guid);
  // Where page-setup records go: the custom view being read, else the sheet.
  TPageSetup& PageSetupFor(const TSheetLoadState& loadState);
};

// Places a loaded record of class T through place(host, record, loadState) when the section is a
// host; in any other section it stays with the section's other records.
template <class T, class TPlace>
void LoadIntoHost(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                  TSheetLoadState& loadState, TPlace place) {
  ISheetSettingsHost* host = ISheetSettingsHost::Of(sheet);
  if (!host) return self->TBaseRecord::LoadIntoSheet(self, sheet, rcx, loader, loadState);
  place(*host, TakeRecord<T>(self), loadState);
}

}  // namespace Vexilo
