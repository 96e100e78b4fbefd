#pragma once
// BOF (0x0809): the start of a section. BIFF8 body of 16 bytes: version (0x0600), stream type,
// build and year of the writer, file history flags, lowest BIFF version, last-saved version, reserved.

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

constexpr int32_t kBOFRecordId = 0x0809;

class TBOFRecord final : public TxBaseRecord {
 public:
  // Stream types.
  static constexpr uint16_t kGlobals = 0x0005;
  static constexpr uint16_t kWorksheet = 0x0010;
  static constexpr uint16_t kChart = 0x0020;
  static constexpr uint16_t kMacroSheet = 0x0040;

  // A version other than 0x0600 raises XlsErr 16; a body too short for version and type is XlsErr 4.
  // A shorter body than 16 bytes is completed with zeros, so that every field can be read.
  TBOFRecord(int32_t id, TBytes data);
  // The built-in template; the last-saved byte becomes 6 for version 5 and 7 above 5.
  static std::unique_ptr<TBOFRecord> CreateGlobals(int32_t version);
  // Kinds: 0 worksheet and 2 dialog sheet (0x0010), 1 chart (0x0020), 3 macro sheet (0x0040),
  // others keep the globals type.
  static std::unique_ptr<TBOFRecord> CreateForSheet(int32_t kind);
  static std::unique_ptr<TBOFRecord> CreateFromBiff5(const TBytes& biff5Body);

  uint16_t BofType() const { return GetUInt16At(Data, 2); }
  // From the last-saved version byte: below 4 -> 0, 4 -> 1, 6 -> 2, anything else -> 3.
  int32_t GetVersionKind() const;

  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBOFRecord>(*this); }
  // Always written with this program's build and version values, whatever the loaded file held.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  // A CONTINUE after a BOF carries nothing a section reads: it is neither written nor counted.
  int64_t TotalSize() const override { return TotalSizeNoHeaders() + 4; }
  int64_t TotalSizeNoHeaders() const override { return DataSize(); }
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  // A BOF inside a section is an error: sections take their BOF from the caller (XlsErr 4).
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;

 private:
  struct TTemplate {};
  explicit TBOFRecord(TTemplate);
};

}  // namespace Vexilo
