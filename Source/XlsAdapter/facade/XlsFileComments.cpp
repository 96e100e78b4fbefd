// The comments of the active sheet, by cell or by row and position among the row's comments in
// column order. A comment's text lives in its box in the sheet's drawing; a new comment gets a box
// beside its cell, or at the anchor of the properties it is given.

#include "Core/cells/RichString.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/facade/ActiveSheetSizes.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

TNoteRecord& NoteAt(const TSheet& sheet, int32_t row, int32_t index) {
  const std::vector<TNoteRecord*> notes = sheet.Notes.GetRow(row - 1);
  CheckParameterRange(index, 1, int32_t(notes.size()), VxlParam::CommentIndex);
  return *notes[size_t(index - 1)];
}

}  // namespace

int32_t TXlsFile::GetCommentRowCount() const { return ActiveSheet().Notes.RowCount(); }

int32_t TXlsFile::GetCommentCountInRow(int32_t row) const {
  const TSheet& sheet = ActiveSheet();
  CheckRow(row);
  return int32_t(sheet.Notes.GetRow(row - 1).size());
}

TRichString TXlsFile::GetCommentInRow(int32_t row, int32_t index) const {
  const TSheet& sheet = ActiveSheet();
  CheckRow(row);
  return NoteAt(sheet, row, index).GetText();
}

int32_t TXlsFile::GetCommentColInRow(int32_t row, int32_t index) const {
  const TSheet& sheet = ActiveSheet();
  CheckRow(row);
  return NoteAt(sheet, row, index).Col + 1;
}

TRichString TXlsFile::GetCellComment(int32_t row, int32_t col) const {
  const TSheet& sheet = ActiveSheet();
  CheckRow(row);
  CheckCol(col);
  const TNoteRecord* note = sheet.Notes.Find(row - 1, col - 1);
  return note ? note->GetText() : TRichString();
}

void TXlsFile::SetCommentInRow(int32_t row, int32_t index, const TRichString& text,
                               const ICommentProperties& properties) {
  TSheet& sheet = ActiveSheet();
  CheckRow(row);
  TNoteRecord& note = NoteAt(sheet, row, index);
  const int32_t col = note.Col;
  if (text.Value.empty()) {
    sheet.Notes.Delete(row - 1, col);
    return;
  }
  if (!properties) {
    note.SetText(text);
    return;
  }
  AddComment(row - 1, col, text, u"", *properties);
}

void TXlsFile::SetCellComment(int32_t row, int32_t col, const TRichString& text, std::u16string_view author,
                              const ICommentProperties& properties) {
  SetComment(row, col, text, author, properties, true, false);
}

void TXlsFile::SetCommentInRowFromText(int32_t row, int32_t index, std::u16string_view text,
                                       const ICommentProperties& properties) {
  SetCommentInRow(row, index, TRichString(std::u16string(text)), properties);
}

void TXlsFile::SetCellCommentFromText(int32_t row, int32_t col, std::u16string_view text, std::u16string_view author,
                                      const ICommentProperties& properties) {
  SetCellComment(row, col, TRichString(std::u16string(text)), author, properties);
}

ICommentProperties TXlsFile::GetCommentPropertiesInRow(int32_t row, int32_t index) const {
  const TSheet& sheet = ActiveSheet();
  CheckRow(row);
  NoteAt(sheet, row, index);
  return sheet.GetCommentProperties(row - 1, index - 1);
}

ICommentProperties TXlsFile::GetCellCommentProperties(int32_t row, int32_t col) const {
  const TSheet& sheet = ActiveSheet();
  CheckRow(row);
  CheckCol(col);
  const std::vector<TNoteRecord*> notes = sheet.Notes.GetRow(row - 1);
  for (size_t i = 0; i < notes.size(); ++i)
    if (notes[i]->Col == col - 1) return GetCommentPropertiesInRow(row, int32_t(i) + 1);
  return nullptr;
}

// A comment with an empty text keeps it: taking its text and setting it again would delete it.
void TXlsFile::SetCommentPropertiesInRow(int32_t row, int32_t index, const ICommentProperties& properties) {
  const int32_t col = GetCommentColInRow(row, index);
  SetComment(row, col, TRichString(), u"", properties, false, true);
}

void TXlsFile::SetCellCommentProperties(int32_t row, int32_t col, const ICommentProperties& properties) {
  SetComment(row, col, TRichString(), u"", properties, false, true);
}

void TXlsFile::SetComment(int32_t row, int32_t col, const TRichString& text, std::u16string_view author,
                          const ICommentProperties& properties, bool emptyTextDeletes, bool keepText) {
  TSheet& sheet = ActiveSheet();
  CheckRow(row);
  CheckCol(col);
  TNoteRecord* existing = sheet.Notes.Find(row - 1, col - 1);
  if (text.Value.empty() && emptyTextDeletes) {
    if (existing) sheet.Notes.Delete(row - 1, col - 1);
    return;
  }
  const TRichString shown = keepText && existing ? existing->GetText() : text;
  if (properties) {
    AddComment(row - 1, col - 1, shown, author, *properties);
  } else if (existing) {
    existing->SetText(shown);
  } else {
    // A comment without a box of its own gets the default box beside its cell (after the merged
    // block that holds it).
    TActiveSheetSizes sizes(*this, sheet);
    AddComment(row - 1, col - 1, shown, author, *CreateDefaultCommentProperties(row, col, this, &sizes));
  }
}

// A new comment at the 0-based cell, replacing any there, with its box at the anchor of the
// properties (1-based).
void TXlsFile::AddComment(int32_t row, int32_t col, const TRichString& text, std::u16string_view author,
                          const TCommentProperties& properties) {
  TSheet& sheet = ActiveSheet();
  TNoteRecord& note = sheet.Notes.AddWithBox(row, col, text, std::u16string(author), sheet.CommentShapes,
                                             &Globals().DrawingGroup);
  if (note.Shape == nullptr) return;
  note.Shape->SetCellAnchor(properties.GetAnchor());
  note.Shape->SetProperties(properties, &DrawingWorkbook());
  note.SetShown(!properties.Hidden);
  note.SaveAnchor();
}

}  // namespace Vexilo
