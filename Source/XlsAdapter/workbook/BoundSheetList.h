#pragma once
// The sheets as the workbook globals know them: one BOUNDSHEET record per sheet, the name index,
// and the sheet tab ids (TABID). The three change together only here. The tab ids hold only while
// there is exactly one per BOUNDSHEET; whenever the counts differ they are dropped and no TABID is
// written.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/SheetNameList.h"

namespace Vexilo {

class IDataStream;
class TPxlSaveData;
class TPxlStream;
class TSaveData;

constexpr int32_t kTabIdRecordId = 0x013D;

class TBoundSheetList {
 public:
  TSheetNameList Names;
  TBoundSheetRecordList Records;

  int32_t Count() const { return Records.Count(); }

  // A loaded record: its name joins the index (XlsErr 35 when in use), then the record is appended.
  void AddRecord(std::unique_ptr<TBoundSheetRecord> record);
  // A new BOUNDSHEET at index named baseName + a free number, with the next tab id.
  void InsertSheet(int32_t index, uint16_t optionFlags, std::u16string_view baseName);
  void DeleteSheet(int32_t index);
  // XlsErr 34 with (index, 0, count - 1) outside the records.
  const TBoundSheetRecord& Record(int32_t index) const;
  TBoundSheetRecord& Record(int32_t index);
  // The name is changed in the index first (XlsErr 35 when in use), then in the record.
  void SetSheetName(int32_t index, std::u16string_view name);

  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  void SaveRangeToStream(IDataStream& stream, TSaveData* saveData, int32_t index) const;
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const;
  int64_t TotalSize() const { return Records.TotalSize(); }
  int64_t RecordSize(int32_t index) const { return Record(index).TotalSize(); }

  // TABID: each 16-bit word is a tab id; a 0 anywhere drops them all.
  void SetTabIds(std::span<const uint8_t> data);
  void AddTabId(int32_t id);
  // The sheet's tab id, or index + 1 when there are none.
  int32_t GetTabId(int32_t index);
  int64_t TabIdSize() const;
  void SaveTabIds(IDataStream& stream) const;
  // Drops the tab ids when they are not one per sheet.
  void RefreshTabIds();
  const std::vector<int32_t>& TabIds() const { return tabIds_; }
  int32_t MaxTabId() const { return maxTabId_; }

 private:
  bool TabIdsWritable() const;
  std::vector<int32_t> tabIds_;
  int32_t maxTabId_ = 0;
};

}  // namespace Vexilo
