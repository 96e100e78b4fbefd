#pragma once
// The small records of the workbook globals, one class each. The globals keep the records they do
// not interpret in a field of their own (CODEPAGE, OBPROJ, COUNTRY, ...) and write them back
// unchanged at their place in the globals' record order; the value records (BACKUP, HIDEOBJ, ...)
// hand their value to the globals, which write them anew; BOOKBOOL, MTRSETTINGS and the three
// future-record flags are read and changed through their classes.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/settings/NotStorableRecord.h"

namespace Vexilo {

// A record of the globals kept (or, for TEMPLATE, taken as a flag) with its body as read.
template <int32_t RecordIdValue>
class TWorkbookRecord : public TxBaseRecord {
 public:
  static constexpr int32_t RecordId = RecordIdValue;
  using TxBaseRecord::TxBaseRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TWorkbookRecord>(*this); }
};

using TTemplateRecord = TWorkbookRecord<0x0060>;
using TCodePageRecord = TWorkbookRecord<0x0042>;
using TExcel9FileRecord = TWorkbookRecord<0x01C0>;
using TObProjRecord = TWorkbookRecord<0x00D3>;
using TObNoMacrosRecord = TWorkbookRecord<0x01BD>;
using TOleObjectSizeRecord = TWorkbookRecord<0x00DE>;
using TCountryRecord = TWorkbookRecord<0x008C>;
using TGUIDTypeLibRecord = TWorkbookRecord<0x0897>;
using TRecalcIdRecord = TWorkbookRecord<0x01C1>;
using TWOptRecord = TWorkbookRecord<0x080B>;

// A record that only carries a value for the globals (a flag, a word, or nothing for DSF): read,
// handed over and freed; the globals write it again from the value.
template <class TBase, int32_t RecordIdValue>
class TWorkbookValueRecord : public TBase {
 public:
  using TBase::TBase;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TWorkbookValueRecord>(*this); }
  // In a sheet such a record means nothing: the sheet keeps it as read.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX*, TBaseRecordLoader&,
                     TSheetLoadState&) override {
    this->KeepRaw(self, sheet);
  }
};

using TDSFRecord = TWorkbookValueRecord<TNotStorableRecord, 0x0161>;
using TBackupRecord = TWorkbookValueRecord<TBoolRecord, 0x0040>;
using THideObjRecord = TWorkbookValueRecord<TWordRecord, 0x008D>;
using T1904Record = TWorkbookValueRecord<TBoolRecord, 0x0022>;
using TPrecisionRecord = TWorkbookValueRecord<TBoolRecord, 0x000E>;
using TRefreshAllRecord = TWorkbookValueRecord<TBoolRecord, 0x01B7>;
using TUsesELFsRecord = TWorkbookValueRecord<TBoolRecord, 0x0160>;

// BOOKBOOL (0x00DA): a 16-bit option word; bit 0 set means external link values are not saved,
// bits 5-6 are the link update mode, bit 8 hides the borders of tables that are not selected. A
// body too short for the word reads as 0; the other bits stay as they are.
class TBookBoolRecord : public TxBaseRecord {
 public:
  static constexpr int32_t RecordId = 0x00DA;
  using TxBaseRecord::TxBaseRecord;
  static std::unique_ptr<TBookBoolRecord> CreateNew();
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBookBoolRecord>(*this); }

  uint16_t OptionWord() const;
  bool HasFlag(uint16_t mask) const { return (OptionWord() & mask) == mask; }
  // The bits of the mask set to those of `bits`.
  void SetBits(uint16_t mask, uint16_t bits);
  bool SaveExternalLinkValues() const { return (OptionWord() & 0x0001) == 0; }
  int32_t UpdateLinks() const { return (OptionWord() >> 5) & 3; }
};

// MTRSETTINGS (0x089A), 24 bytes: the future-record header, then multi-threaded calculation
// enabled, thread count set by the user, and the thread count (32 bits each, from offset 12).
class TMTRSettingsRecord : public TxBaseRecord {
 public:
  static constexpr int32_t RecordId = 0x089A;
  using TxBaseRecord::TxBaseRecord;
  // Enabled, automatic thread count.
  static std::unique_ptr<TMTRSettingsRecord> CreateNew();
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TMTRSettingsRecord>(*this); }

  // 0 when not enabled, -1 when automatic, else the count; -1 for a body shorter than 24 bytes.
  int32_t GetThreadCount() const;
  // The body made anew: 0 disables, any other count (at least 1) is set by the user.
  void SetThreadCount(int32_t count);
};

// FORCEFULLCALCULATION (0x08A3), COMPRESSPICTURES (0x089B) and COMPAT12 (0x088C), 16 bytes each:
// the record's own id, 0, eight reserved bytes, then a 32-bit value (force a full calculation,
// compress pictures automatically, no compatibility check on save).
template <int32_t RecordIdValue>
class TFutureValueRecord : public TxBaseRecord {
 public:
  static constexpr int32_t RecordId = RecordIdValue;
  using TxBaseRecord::TxBaseRecord;
  // The value 0.
  static std::unique_ptr<TFutureValueRecord> CreateNew();
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TFutureValueRecord>(*this); }

  // 0 for a body too short to hold the value.
  uint32_t Value() const;
  // A body too short for the value is made anew first.
  void SetValue(uint32_t value);
};

using TForceFullCalculationRecord = TFutureValueRecord<0x08A3>;
using TCompressPicturesRecord = TFutureValueRecord<0x089B>;
using TCompat12Record = TFutureValueRecord<0x088C>;

}  // namespace Vexilo
