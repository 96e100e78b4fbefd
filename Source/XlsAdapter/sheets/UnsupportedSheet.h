#pragma once
// A sheet sub-stream of a kind the engine does not model (VBA modules, dialogs of old versions,
// charts until they are read): every record after the BOF, nested sub-streams and the closing EOF
// included, is kept as read and written back byte for byte.

#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

class TVxlUnsupportedSheet : public TSheet {
 public:
  using TSheet::TSheet;
  TSheetType SheetType() const override { return TSheetType::Unsupported; }
  bool KeptAsRecords() const override { return true; }
  std::unique_ptr<TSheet> NewSheetOfSameKind(ISheetWorkbook& workbook) const override;

  // Raw records up to the EOF that matches the sheet's BOF.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  // BOF, then the kept records. XlsErr 29 without BOF.
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  int64_t SaveSize(TEncryptionData* encryptionData, bool sorted, const TSaveData& save) const override;
  // A new unsupported sheet has its BOF and an EOF among its records.
  void InitNewSheet() override;
};

}  // namespace Vexilo
