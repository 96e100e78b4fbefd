#pragma once
// The BIFF8 records that carry drawing-group data: MSODRAWINGGROUP (0xEB) and, in the workbook
// globals, HFPicture (0x866) of the header/footer pictures. They keep their bytes like any raw record
// and, placed in the globals, feed themselves into the workbook's drawing group, which reads the
// records that continue them; the record objects themselves are not kept. Elsewhere (an HFPicture
// inside a sheet) they stay as read.

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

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

class THeaderImageGroupRecord final : public TBaseDrawingGroupRecord {
 public:
  using TBaseDrawingGroupRecord::TBaseDrawingGroupRecord;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
};

}  // namespace Vexilo
