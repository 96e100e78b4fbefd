#pragma once
// The page-setup records whose values the page setup of the sheet (or of the custom view being read)
// keeps: HCENTER, VCENTER, the four margins, HEADER, FOOTER, PRINTSIZE and HEADERFOOTER. Each stores
// its value and is freed; the page setup writes them again.

#include <memory>
#include <string>

#include "XlsAdapter/sheets/settings/NotStorableRecord.h"

namespace Vexilo {

inline constexpr int32_t kHeaderRecordId = 0x14;
inline constexpr int32_t kFooterRecordId = 0x15;
inline constexpr int32_t kLeftMarginRecordId = 0x26;
inline constexpr int32_t kRightMarginRecordId = 0x27;
inline constexpr int32_t kTopMarginRecordId = 0x28;
inline constexpr int32_t kBottomMarginRecordId = 0x29;
inline constexpr int32_t kPrintSizeRecordId = 0x33;
inline constexpr int32_t kHCenterRecordId = 0x83;
inline constexpr int32_t kVCenterRecordId = 0x84;
inline constexpr int32_t kHeaderFooterRecordId = 0x89C;

class TMarginRecord : public TDoubleRecord {
 public:
  using TDoubleRecord::TDoubleRecord;
};

// HEADER and FOOTER: an empty body, or a Unicode string with a 16-bit count.
class TPageHeaderFooterRecord : public TNotStorableRecord {
 public:
  TPageHeaderFooterRecord(int32_t id, TBytes data);
  std::u16string Text;
};

class TPageSetup;
// Stores the value of the page-setup record of the id into the page setup.
void StorePageSetupValue(TPageSetup& pageSetup, int32_t id, const TBaseRecord& record);

// A page-setup record of one id over the base that reads its value.
template <class TBase, int32_t RecordId>
class TPageSetupValueRecord : public TBase {
 public:
  using TBase::TBase;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TPageSetupValueRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

using THCenterRecord = TPageSetupValueRecord<TBoolRecord, kHCenterRecordId>;
using TVCenterRecord = TPageSetupValueRecord<TBoolRecord, kVCenterRecordId>;
using TLeftMarginRecord = TPageSetupValueRecord<TMarginRecord, kLeftMarginRecordId>;
using TRightMarginRecord = TPageSetupValueRecord<TMarginRecord, kRightMarginRecordId>;
using TTopMarginRecord = TPageSetupValueRecord<TMarginRecord, kTopMarginRecordId>;
using TBottomMarginRecord = TPageSetupValueRecord<TMarginRecord, kBottomMarginRecordId>;
using TPageHeaderRecord = TPageSetupValueRecord<TPageHeaderFooterRecord, kHeaderRecordId>;
using TPageFooterRecord = TPageSetupValueRecord<TPageHeaderFooterRecord, kFooterRecordId>;
using TPrintSizeRecord = TPageSetupValueRecord<TWordRecord, kPrintSizeRecordId>;

// HEADERFOOTER: the even-page and first-page texts and the four flags, for the page setup of the view
// its GUID names (the sheet's for the empty GUID). A body too short, or a GUID no view has, changes
// nothing.
class THeaderFooterExtRecord : public TNotStorableRecord {
 public:
  using TNotStorableRecord::TNotStorableRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<THeaderFooterExtRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
