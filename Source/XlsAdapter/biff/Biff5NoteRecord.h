#pragma once
// An Excel 95 cell comment (NOTE, 0x1C, in its BIFF5 form): the row, the column and the count of
// the text's characters, then the text in the file's code page. A text longer than one record goes
// on in NOTE records of row 0xFFFF, each counting the characters it carries. Loaded into a sheet
// the first record becomes a comment of the cell with a box beside it, and each record that goes
// on adds its characters to that comment's text; the record itself is never kept.

#include <cstdint>
#include <memory>
#include <string>

#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

class TBiff5NoteRecord final : public TxBaseRecord {
 public:
  static constexpr int32_t kContinuedRow = 0xFFFF;

  // The text already decoded; row kContinuedRow for a record that goes on with the text before it.
  TBiff5NoteRecord(int32_t row, int32_t col, std::u16string text);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBiff5NoteRecord>(*this); }

  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
  // Outside a sheet there is no cell to comment: freed.
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;

 private:
  int32_t row_, col_;
  std::u16string text_;
};

}  // namespace Vexilo
