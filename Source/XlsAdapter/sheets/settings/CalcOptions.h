#pragma once
// The calculation options of a workbook. BIFF8 repeats them in every worksheet as CALCMODE,
// CALCCOUNT, CALCREFMODE, ITERATION, DELTA and SAVERECALC; each record read overwrites its value, so
// the last sheet read decides.

#include <cstdint>
#include <memory>

#include "XlsAdapter/sheets/settings/NotStorableRecord.h"

namespace Vexilo {

inline constexpr int32_t kCalcCountRecordId = 0x0C;
inline constexpr int32_t kCalcModeRecordId = 0x0D;
inline constexpr int32_t kRefModeRecordId = 0x0F;
inline constexpr int32_t kDeltaRecordId = 0x10;
inline constexpr int32_t kIterationRecordId = 0x11;
inline constexpr int32_t kSaveRecalcRecordId = 0x5F;

// Calculation modes: 0 manual, 1 automatic, 2 automatic except tables (0xFFFF in a CALCMODE record).
inline constexpr int32_t kCalcModeAutoNoTable = 2;

class TCalcOptions {
 public:
  int32_t CalcMode = 1;
  int32_t IterationCount = 100;
  bool A1RefMode = true;
  bool Iterate = false;
  double MaxChange = 0.001;
  bool RecalcBeforeSave = true;

  // CALCMODE, CALCCOUNT, CALCREFMODE, ITERATION, DELTA, SAVERECALC.
  void SaveToStream(IDataStream& stream) const;
  static constexpr int64_t TotalSize() { return 42; }
};

// The calculation mode of a CALCMODE word and back: automatic except tables is 0xFFFF in the file and 2
// in memory (as the Open XML side has it); a word the format does not define reads as automatic.
int32_t CalcModeFromWord(uint16_t word);
uint16_t CalcModeToWord(int32_t mode);

// A calculation record: its value goes to the workbook's calculation options; the record is freed.
template <class TBase, int32_t RecordId>
class TCalcOptionRecord : public TBase {
 public:
  using TBase::TBase;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TCalcOptionRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

using TCalcModeRecord = TCalcOptionRecord<TWordRecord, kCalcModeRecordId>;
using TCalcCountRecord = TCalcOptionRecord<TWordRecord, kCalcCountRecordId>;
using TRefModeRecord = TCalcOptionRecord<TBoolRecord, kRefModeRecordId>;
using TIterationRecord = TCalcOptionRecord<TBoolRecord, kIterationRecordId>;
using TDeltaRecord = TCalcOptionRecord<TDoubleRecord, kDeltaRecordId>;
using TSaveRecalcRecord = TCalcOptionRecord<TBoolRecord, kSaveRecalcRecordId>;

// The three update-links modes of BOOKBOOL: 0 ask, 1 never, 2 always.
inline bool IsValidUpdateLinks(int32_t value) { return value >= 0 && value <= 2; }

}  // namespace Vexilo
