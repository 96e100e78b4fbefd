#include "XlsAdapter/biff/Biff5NoteRecord.h"

#include "Core/cells/RichString.h"
#include "XlsAdapter/biff/Xls95RecordLoader.h"
#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

TBiff5NoteRecord::TBiff5NoteRecord(int32_t row, int32_t col, std::u16string text)
    : TxBaseRecord(kNoteRecordId, {}), row_(row), col_(col), text_(std::move(text)) {}

void TBiff5NoteRecord::LoadIntoSheet(std::unique_ptr<TBaseRecord>&, TBaseSection& section, TRCX*,
                                     TBaseRecordLoader& loader, TSheetLoadState&) {
  auto* sheet = dynamic_cast<TSheet*>(&section);
  if (!sheet || sheet->IsChart()) return;
  auto* excel95 = dynamic_cast<TXls95RecordLoader*>(&loader);
  if (row_ == kContinuedRow) {
    // A piece with no comment right before it has no cell to go to.
    if (TNoteRecord* note = excel95 ? excel95->LastNote() : nullptr)
      note->SetText(TRichString(note->GetText().Value + text_));
    return;
  }
  // A cell holds one comment: a second one of the same cell takes the place of the first.
  if (sheet->Notes.Find(row_, col_)) sheet->Notes.Delete(row_, col_);
  TNoteRecord& note = sheet->Notes.AddWithBox(row_, col_, TRichString(text_), u"", sheet->CommentShapes,
                                              sheet->Workbook().SheetDrawingGroup(false));
  if (excel95) excel95->SetLastNote(&note);
}

void TBiff5NoteRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord>&, TBaseSection&, TWorkbookLoader&) {}

}  // namespace Vexilo
