// Reads any bytes as the record stream of a worksheet and lets every record place itself in a sheet's
// setting holders (window, panes, selections, columns, settings, page breaks, page setup, custom views,
// sort and filter), then writes the holders, reads what was written into new holders and writes them
// again: no input may crash, every holder writes as many bytes as it reports, and a written sheet
// reads back to the same records.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/sheets/settings/CalcOptions.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/CustomView.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/sheets/ScenarioAndConsolidation.h"
#include "XlsAdapter/sheets/settings/SheetExtRecord.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

using namespace Vexilo;

namespace {

class TFuzzSheet : public TBaseSection, public ISheetSettingsHost {
 public:
  TWindow& Window() override { return window; }
  TSheetGlobals& SheetGlobals() override { return globals; }
  TColInfoList& Columns() override { return columns; }
  TPageSetup& PageSetup() override { return pageSetup; }
  TCustomViewList& CustomViews() override { return views; }
  TSortAndFilter& SortAndFilter() override { return sortAndFilter; }
  TQueryTableList& QueryTables() override { return queryTables; }
  TScenarios& Scenarios() override { return scenarios; }
  TDConn& DConn() override { return dconn; }
  TMiscRecordList& TableFeatureRecords() override { return features; }
  TCalcOptions* CalcOptions() override { return &calcOptions; }
  bool IsChartSheet() const override { return false; }
  void SetSheetExt(std::unique_ptr<TSheetExtRecord> record) override { sheetExt = std::move(record); }
  void LoadFromStream(TBaseRecordLoader&, std::unique_ptr<TBOFRecord>) override {}
  void SaveToStream(IDataStream&, TSaveData*) const override {}
  void SaveRangeToStream(IDataStream&, TSaveData*, const TXlsCellRange&, int32_t) const override {}
  void SaveToPxl(TPxlStream&, TPxlSaveData*) const override {}
  void KeepOtherRecord(std::unique_ptr<TBaseRecord> record) override { others.Add(std::move(record)); }

  TWindow window;
  TSheetGlobals globals;
  TColInfoList columns{true};
  TPageSetup pageSetup;
  TCustomViewList views;
  TSortAndFilter sortAndFilter;
  TQueryTableList queryTables;
  TScenarios scenarios;
  TDConn dconn;
  TMiscRecordList features;
  TCalcOptions calcOptions;
  std::unique_ptr<TSheetExtRecord> sheetExt;
  TMiscRecordList others;
  TSheetLoadState state;
};

// A damaged record ends the load, as it ends a file's; what was placed before it stays.
void LoadSheetSettings(std::span<const uint8_t> bytes, TFuzzSheet& sheet) {
  RanOrRefused([&] {
    TRecordStreamLoader loader(bytes, false);
    loader.ReadHeader();
    while (!loader.Eof() && !sheet.state.Finished) {
      std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
      if (record && record->GetId() != 0x0809) record->LoadIntoSheet(record, sheet, nullptr, loader, sheet.state);
    }
  });
}

// The holders' records; empty when the sheet holds something a BIFF8 file cannot.
std::vector<uint8_t> SaveSheetSettings(TFuzzSheet& sheet) {
  sheet.globals.EnsureRecords();
  sheet.window.EnsureWindow2(false);
  MemOle2 out;
  if (!RanOrRefused([&] {
    sheet.window.SaveToStream(out, nullptr, false);
    sheet.globals.SaveToStream(out, nullptr, nullptr);
    sheet.columns.SaveToStream(out, nullptr, nullptr);
    sheet.columns.SaveStandardWidth(out);
    sheet.calcOptions.SaveToStream(out);
    sheet.pageSetup.SaveToStream(out, nullptr, TViewGuid{});
    sheet.scenarios.SaveToStream(out, nullptr);
    sheet.sortAndFilter.SaveToStream(out, nullptr, false);
    sheet.dconn.SaveToStream(out, nullptr);
    sheet.queryTables.SaveToStream(out, nullptr);
    sheet.views.SaveToStream(out, nullptr, nullptr);
    sheet.features.SaveToStream(out, nullptr, 0);
    if (sheet.sheetExt) sheet.sheetExt->SaveToStream(out, nullptr, 0);
  })) return {};
  const int64_t size = sheet.window.TotalSize(nullptr, false) + sheet.globals.TotalSize(nullptr) +
                       sheet.columns.TotalSize(nullptr) + sheet.columns.StandardWidthSize() + TCalcOptions::TotalSize() +
                       sheet.pageSetup.TotalSize() + sheet.scenarios.TotalSize() + sheet.sortAndFilter.TotalSize(false) +
                       sheet.dconn.TotalSize() + sheet.queryTables.TotalSize() + sheet.views.TotalSize(nullptr) +
                       sheet.features.TotalSize() + (sheet.sheetExt ? sheet.sheetExt->TotalSize() : 0);
  std::vector<uint8_t> bytes = out.GetBytes();
  if (size != int64_t(bytes.size())) std::abort();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzSheet sheet;
  LoadSheetSettings(std::span<const uint8_t>(data, size), sheet);
  const std::vector<uint8_t> written = SaveSheetSettings(sheet);
  if (written.empty()) return 0;
  // The first save may normalise what the file cannot tell apart (a column run that ends at the
  // last column of the file reads back as reaching the end of the sheet); from then on a written
  // sheet reads back to the same records.
  TFuzzSheet back;
  LoadSheetSettings(written, back);
  if (back.others.Count() != 0) std::abort();
  const std::vector<uint8_t> again = SaveSheetSettings(back);
  TFuzzSheet third;
  LoadSheetSettings(again, third);
  if (SaveSheetSettings(third) != again) std::abort();
  return 0;
}
