#pragma once
// The two small holders a worksheet keeps for records it does not interpret: its scenarios (SCENMAN
// and the SCENARIO records) and its data consolidation (DCON and its source records DCONREF, DCONNAME
// and DCONBIN).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

class IDataStream;
class TSaveData;
class TSheetInfo;

inline constexpr int32_t kDConRecordId = 0x50;
inline constexpr int32_t kDConRefRecordId = 0x51;
inline constexpr int32_t kDConNameRecordId = 0x52;
inline constexpr int32_t kScenManRecordId = 0xAE;
inline constexpr int32_t kScenarioRecordId = 0xAF;
inline constexpr int32_t kDConBinRecordId = 0x1B5;

class TScenarios {
 public:
  std::unique_ptr<TBaseRecord> ScenMan;
  TMiscRecordList ScenarioRecords;

  std::unique_ptr<TScenarios> CopyForSheet(const TSheetInfo* sheetInfo) const;
  // SCENMAN when there is one, then every SCENARIO record.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  int64_t TotalSize() const;
};

class TDConn {
 public:
  std::unique_ptr<TBaseRecord> DCon;
  TMiscRecordList SourceRecords;

  std::unique_ptr<TDConn> CopyForSheet(const TSheetInfo* sheetInfo) const;
  // Nothing without DCON; else DCON and its source records.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  int64_t TotalSize() const;
};

// A table renamed: each DCONNAME among the records (a pivot cache's source, kept with the workbook's
// pivot-cache records) that names the table in this workbook (no file; the name's case ignored, as
// Excel compares table names) names it by its new name.
void RenameDConNames(TMiscRecordList& records, std::u16string_view name, const std::u16string& newName);

// A record kept by one of the two holders of the sheet it is loaded into: which one and where is the
// record id's business. In the workbook globals the records stay with the globals.
class TSheetHolderRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSheetHolderRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
