#pragma once
// The column records of a sheet stream. None of them is kept: COLINFO becomes a run of the sheet's
// column list, DEFCOLWIDTH and STANDARDWIDTH its default and standard width; the list writes them
// again when the sheet is saved.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/settings/NotStorableRecord.h"

namespace Vexilo {

class TBiff8XFMap;

inline constexpr int32_t kColInfoRecordId = 0x7D;
inline constexpr int32_t kDefColWidthRecordId = 0x55;
inline constexpr int32_t kStandardWidthRecordId = 0x99;

// COLINFO (0x7D): first column, last column, width, XF, options (16 bits each) and a reserved word.
// The XF is translated through the XF map of the file being loaded, when there is one.
class TColInfoRecord : public TxBaseRecord {
 public:
  TColInfoRecord(int32_t id, TBytes data, const TBiff8XFMap* xfMap = nullptr);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TColInfoRecord>(*this); }
  // Becomes a run of the sheet's columns; the record itself is freed.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;

  int32_t FirstCol() const { return GetUInt16At(Data, 0); }
  int32_t LastCol() const { return GetUInt16At(Data, 2); }
  int32_t Width() const { return GetUInt16At(Data, 4); }
  int32_t XF() const;
  int32_t Options() const { return GetUInt16At(Data, 8); }

 private:
  const TBiff8XFMap* xfMap_;
};

// DEFCOLWIDTH (0x55): the sheet's default width in characters.
class TDefColWidthRecord : public TWordRecord {
 public:
  using TWordRecord::TWordRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TDefColWidthRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

// STANDARDWIDTH (0x99): the sheet's standard width in 1/256 character.
class TStandardWidthRecord : public TWordRecord {
 public:
  using TWordRecord::TWordRecord;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TStandardWidthRecord>(*this); }
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
