#pragma once
// Custom views of a sheet: named sets of view and print settings, each kept between USERSVIEWBEGIN
// (0x1AA) and USERSVIEWEND (0x1AB) with its own selection, page breaks, page setup and auto filter.
// Views are found by their GUID, the first 16 bytes of USERSVIEWBEGIN.

#include <map>
#include <memory>
#include <vector>

#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/settings/NotStorableRecord.h"
#include "XlsAdapter/sheets/settings/PageBreakList.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/sheets/settings/SheetSelection.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"

namespace Vexilo {

inline constexpr int32_t kUserSViewBeginRecordId = 0x1AA;
inline constexpr int32_t kUserSViewEndRecordId = 0x1AB;
inline constexpr int64_t UserSViewEndRecordSize = 6;
// USERSVIEWEND with the data word 1.
void WriteUserSViewEndRecord(IDataStream& stream);

// USERSVIEWBEGIN, kept as read. XlsErr 4 for a body shorter than its GUID.
class TUserSViewBeginRecord : public TxBaseRecord {
 public:
  TUserSViewBeginRecord(int32_t id, TBytes data);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TUserSViewBeginRecord>(*this); }
  // A new view of the sheet, which the records up to USERSVIEWEND fill.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
  TViewGuid GetGuid() const;
};

// USERSVIEWEND closes the view being read; it is written anew by each view.
class TUserSViewEndRecord : public TNotStorableRecord {
 public:
  using TNotStorableRecord::TNotStorableRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TUserSViewEndRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

class TCustomView {
 public:
  explicit TCustomView(std::unique_ptr<TUserSViewBeginRecord> begin) : Begin(std::move(begin)) {}

  std::unique_ptr<TUserSViewBeginRecord> Begin;
  TSheetSelection Selection;  // kept and copied; a view's selection is not written
  THPageBreakList HBreaks;
  TVPageBreakList VBreaks;
  TPageSetup PageSetup;
  TAutoFilter AutoFilter;

  std::unique_ptr<TCustomView> CopyForSheet(const TSheetInfo* sheetInfo) const;
  // USERSVIEWBEGIN, the page breaks inside the range, the page setup, the auto filter, USERSVIEWEND.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const;
  int64_t TotalSize(const TXlsCellRange* range) const;
};

class TCustomViewList {
 public:
  int32_t Count() const { return static_cast<int32_t>(views_.size()); }
  TCustomView& GetItem(int32_t index) const;
  // A view over the record, appended and found by its GUID from now on (a later view with the same
  // GUID is found instead of an earlier one; both stay).
  TCustomView& AddView(std::unique_ptr<TUserSViewBeginRecord> begin);
  TCustomView* TryGetView(const TViewGuid& guid) const;
  std::unique_ptr<TCustomViewList> CopyForSheet(const TSheetInfo* sheetInfo) const;
  void SaveToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange* range) const;
  int64_t TotalSize(const TXlsCellRange* range) const;

 private:
  void Append(std::unique_ptr<TCustomView> view);
  std::vector<std::unique_ptr<TCustomView>> views_;
  std::map<TViewGuid, TCustomView*> byGuid_;
};

}  // namespace Vexilo
