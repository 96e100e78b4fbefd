#pragma once
// The sort and filter state of a sheet, kept as the records that carry it: SORT, SORTDATA,
// FILTERMODE, DROPDOWNOBJIDS and the auto filter (AUTOFILTERINFO, AUTOFILTER, AUTOFILTER12 of views
// and the filter's SORTDATA); and the sheet's query-table records.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/settings/NotStorableRecord.h"

namespace Vexilo {

class IDataStream;
struct TAutoFilterCriteria;
struct TAutoFilter12Criteria;
class TSaveData;
class TSheetInfo;

inline constexpr int32_t kSortRecordId = 0x90;
inline constexpr int32_t kFilterModeRecordId = 0x9B;
inline constexpr int32_t kAutoFilterInfoRecordId = 0x9D;
inline constexpr int32_t kAutoFilterRecordId = 0x9E;
inline constexpr int32_t kDropDownObjIdsRecordId = 0x874;
inline constexpr int32_t kAutoFilter12RecordId = 0x87E;
inline constexpr int32_t kSortDataRecordId = 0x895;

class TAutoFilter {
 public:
  int32_t ColumnCount = -1;  // -1: the sheet has no auto filter
  TMiscRecordList Records;
  TMiscRecordList SortDataRecords;  // at most the one SORTDATA of the filter's sort
  std::vector<std::u16string> FutureStorage;  // the Open XML autoFilter children kept as their XML text

  // The other filter's column count and copies of its records for the target sheet (added to these lists).
  void CopyFrom(const TAutoFilter& source, const TSheetInfo* sheetInfo);
  // count columns were inserted (count > 0) or deleted (count < 0) inside the filter, at the column
  // `at` counted from its first: the criteria of later columns follow their columns (AUTOFILTER
  // records and kept Open XML filter columns), those of deleted columns go.
  void ArrangeColumns(int32_t at, int32_t count);
  // Where the criteria of the filter's column `entry` go: -1 when their column was deleted.
  static int32_t PlaceColumn(int32_t entry, int32_t at, int32_t count);
  // A column of the filter has criteria (an AUTOFILTER record or a kept Open XML filter column).
  bool HasCriteria() const;
  // Some column's criteria are kept as Open XML (the filter was read from a package).
  bool HasKeptColumns() const;
  // The criteria of the AUTOFILTER records by column, one for each column (the first record of a
  // column); records of no form the reader knows are left out.
  std::vector<TAutoFilterCriteria> RecordCriteria() const;
  // The same of the AUTOFILTER12 records (the sheet's own filter's, or a custom view's).
  std::vector<TAutoFilter12Criteria> Record12Criteria() const;
  // The columns, counted from the filter's first, of the AUTOFILTER and AUTOFILTER12 records whose
  // criteria cannot be read (-1 for a record too short to name its column).
  std::vector<int32_t> UnreadableColumns() const;
  // AUTOFILTERINFO when the column count is above 0, then the records of both lists.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const;
  int64_t TotalSize() const;
};

class TSortAndFilter {
 public:
  std::unique_ptr<TBaseRecord> Sort;
  std::unique_ptr<TBaseRecord> SortData;
  bool FilterMode = false;
  std::unique_ptr<TBaseRecord> DropDownObjIds;
  TAutoFilter AutoFilter;

  std::unique_ptr<TSortAndFilter> CopyForSheet(const TSheetInfo* sheetInfo) const;
  // SORT, SORTDATA, FILTERMODE (not on macro sheets), DROPDOWNOBJIDS, the auto filter.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, bool macroSheet) const;
  int64_t TotalSize(bool macroSheet) const;
};

class TQueryTableList {
 public:
  TMiscRecordList Records;
  std::unique_ptr<TQueryTableList> CopyForSheet(const TSheetInfo* sheetInfo) const;
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const { Records.SaveToStream(stream, saveData, 0); }
  int64_t TotalSize() const { return Records.TotalSize(); }
};

// SORT, DROPDOWNOBJIDS: kept by the sheet's sort and filter holder.
class TSortRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSortRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

class TDropDownObjIdsRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TDropDownObjIdsRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

// SORTDATA: bits 3-5 of the word after the future-record header say whose sort it describes.
class TSortDataRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TSortDataRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

class TFilterModeRecord : public TNotStorableRecord {
 public:
  using TNotStorableRecord::TNotStorableRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TFilterModeRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

// AUTOFILTERINFO: the number of columns of the filtered range.
class TAutoFilterInfoRecord : public TWordRecord {
 public:
  using TWordRecord::TWordRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TAutoFilterInfoRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

// AUTOFILTER: one filtered column, for the custom view being read or the sheet's auto filter.
class TAutoFilterRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TAutoFilterRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

// AUTOFILTER12: a record whose list id is 0xFFFFFFFF belongs to the auto filter of the custom view whose
// GUID it carries; any other is a table feature of the sheet.
class TAutoFilter12Record : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TAutoFilter12Record>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
  bool IsForCustomView() const;
  // The body joined with what the CONTINUEFRT12 records that follow it carry after their 12-byte
  // headers: Excel writes the criteria and the date groups there.
  TBytes CriteriaBody() const;
  // The record with its CONTINUEFRT12 records: the record's body first, then theirs in full.
  static std::unique_ptr<TAutoFilter12Record> FromBodies(std::vector<TBytes> bodies);
};

inline constexpr int32_t kQSIRecordId = 0x1AD;
// The records that describe a query table (they follow a QSI record).
bool IsQueryTableRecordId(int32_t id);

// QSI: a query table; the query-table records that follow it join the sheet's query-table list with it.
class TQSIRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TQSIRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
