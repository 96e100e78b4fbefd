#pragma once
// The BIFF8 records that carry drawing-group data: MSODRAWINGGROUP (0xEB) and, in the workbook
// globals, HFPicture (0x866) of the header/footer pictures. They keep their bytes like any raw record
// and, placed in the globals, feed themselves into the workbook's drawing group, which reads the
// records that continue them; the record objects themselves are not kept. In a sheet, MSODRAWING and
// HFPicture records start the sheet's two drawings.

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

// MSODRAWING: a sheet reads its drawing from it.
class TDrawingRecord final : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

class TBaseDrawingGroupRecord : public TxBaseRecord {
 public:
  using TxBaseRecord::TxBaseRecord;
};

class TDrawingGroupRecord final : public TBaseDrawingGroupRecord {
 public:
  using TBaseDrawingGroupRecord::TBaseDrawingGroupRecord;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

// In the globals the header/footer picture group; in a sheet that sheet's header picture drawing.
class THeaderImageGroupRecord final : public TBaseDrawingGroupRecord {
 public:
  using TBaseDrawingGroupRecord::TBaseDrawingGroupRecord;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
};

}  // namespace Vexilo
