#pragma once
// A small load context for the sheet-setting records: a section that offers the setting holders the
// way a sheet section does, and a helper that loads record bodies into it through the record table.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/records/RecordTestUtil.h"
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
#include "XlsAdapter/workbook/RecordFactory.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

namespace Vexilo::testing {

class TSheetTestHost : public TTestSection, public ISheetSettingsHost {
 public:
  explicit TSheetTestHost(bool chart = false) : chart_(chart), columns_(!chart) {}

  TWindow& Window() override { return window_; }
  TSheetGlobals& SheetGlobals() override { return globals_; }
  TColInfoList& Columns() override { return columns_; }
  TPageSetup& PageSetup() override { return pageSetup_; }
  TCustomViewList& CustomViews() override { return views_; }
  TSortAndFilter& SortAndFilter() override { return sortAndFilter_; }
  TQueryTableList& QueryTables() override { return queryTables_; }
  TScenarios& Scenarios() override { return scenarios_; }
  TDConn& DConn() override { return dconn_; }
  TMiscRecordList& TableFeatureRecords() override { return features_; }
  TCalcOptions* CalcOptions() override { return &calcOptions_; }
  bool IsChartSheet() const override { return chart_; }
  void SetSheetExt(std::unique_ptr<TSheetExtRecord> record) override { SheetExt = std::move(record); }

  std::unique_ptr<TSheetExtRecord> SheetExt;

  TSheetLoadState State;

  // Builds the record of the id from the body and lets it place itself.
  void Load(int32_t id, const Bytes& body) {
    TRecordStreamLoader loader(Bytes{}, false);
    std::unique_ptr<TBaseRecord> record = CreateRecordFromData(id, body);
    record->LoadIntoSheet(record, *this, nullptr, loader, State);
  }
  // Every record of a record stream (ids and bodies as a sheet substream holds them).
  void LoadStream(const Bytes& stream) {
    TRecordStreamLoader loader(stream, false);
    loader.ReadHeader();
    while (!loader.Eof()) {
      std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
      if (!record) continue;
      record->LoadIntoSheet(record, *this, nullptr, loader, State);
      if (State.Finished) break;
    }
  }

 private:
  bool chart_;
  TWindow window_;
  TSheetGlobals globals_;
  TColInfoList columns_;
  TPageSetup pageSetup_;
  TCustomViewList views_;
  TSortAndFilter sortAndFilter_;
  TQueryTableList queryTables_;
  TScenarios scenarios_;
  TDConn dconn_;
  TMiscRecordList features_;
  TCalcOptions calcOptions_;
};

// The bytes a writer gives.
template <class TWrite>
Bytes WrittenBy(TWrite write) {
  MemOle2 stream;
  write(stream);
  return stream.GetBytes();
}

inline Bytes Le16(std::initializer_list<uint16_t> words) {
  Bytes bytes;
  for (uint16_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
  return bytes;
}

// A double's eight bytes as a record stores them, low first.
inline Bytes DoubleBytes(double value) {
  Bytes bytes(8);
  PutInt64At(bytes, 0, std::bit_cast<int64_t>(value));
  return bytes;
}

}  // namespace Vexilo::testing
