// The comments of a sheet and its legacy drawings: the comments part with the authors and texts,
// the VML drawing of the comment boxes and form controls, and the VML drawing of the header and
// footer pictures (their bodies in XlsxVmlWriter.cpp). Each takes the sheet's next relationship
// number in the sheet part ("legacyDrawing" and "legacyDrawingHF" there; the comments part is
// found by its type).

#include <string>

#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/styles/XlsxFormatElements.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartWriter.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

namespace Vexilo {

namespace {

std::u16string PartNumber(int64_t value) { return IntToStrMode(value, 0); }

}  // namespace

std::u16string TXlsxRecordWriter::CreateVmlPart(const std::u16string& sheetPart, int64_t number) {
  std::u16string name;
  do name = u"/xl/drawings/vmlDrawing" + PartNumber(vmlCounter_++) + u".vml";
  while (!keptWriter_->TakeName(name));
  writer_.CreatePart(name, u"application/vnd.openxmlformats-officedocument.vmlDrawing");
  writer_.AddRelationshipToCurrentN(sheetPart, OfficeRelationshipType(u"vmlDrawing"), number);
  return name;
}

void TXlsxRecordWriter::WriteLegacyDrawingParts(const TSheet& sheet, int32_t sheetIndex, std::u16string_view sheetPart) {
  const std::u16string source(sheetPart);
  if (legacyDrawingNumber_ > 0) {
    const std::u16string vml = CreateVmlPart(source, legacyDrawingNumber_);
    WriteVmlBody(sheet);
    // The pictures its kept shapes show, once the drawing is written.
    for (const auto& [number, relationship] : pendingVmlParts_)
      keptWriter_->WriteRelated(*relationship->Part, vml, relationship->Type, number);
    pendingVmlParts_.clear();
  }
  if (headerDrawingNumber_ > 0) {
    CreateVmlPart(source, headerDrawingNumber_);
    WriteVmlHeaderImagesBody(sheet);
  }
  if (commentsNumber_ > 0) {
    const std::u16string name = u"/xl/comments" + PartNumber(int64_t(sheetIndex) + 1) + u".xml";
    keptWriter_->TakeName(name);
    writer_.CreatePart(name, u"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml");
    writer_.AddRelationshipToCurrentN(source, OfficeRelationshipType(u"comments"), commentsNumber_);
    WriteCommentsBody(sheet);
  }
  legacyDrawingNumber_ = headerDrawingNumber_ = commentsNumber_ = 0;
}

void TXlsxRecordWriter::WriteCommentsBody(const TSheet& sheet) {
  const TNoteAuthorList authors = sheet.Notes.CollectAuthors();
  writer_.WriteStartDocument("comments", false);
  writer_.WriteStartElement("authors", false);
  for (const std::u16string& author : authors.Authors()) writer_.WriteElementText("author", author);
  writer_.WriteEndElement();
  writer_.WriteStartElement("commentList", false);
  for (int32_t row = 0; row < sheet.Notes.RowCount(); ++row) {
    for (TNoteRecord* note : sheet.Notes.GetRow(row)) {
      writer_.WriteStartElement("comment", false);
      writer_.WriteCellRefAttribute("ref", note->Row, note->Col);
      writer_.WriteIntAttribute("authorId", authors.IndexOfAuthor(note->GetAuthorForSave()));
      writer_.WriteStartElement("text", false);
      WriteRichStringXml(writer_, note->GetText());
      writer_.WriteEndElement();
      writer_.WriteEndElement();
    }
  }
  writer_.WriteEndElement();
  writer_.WriteEndDocument();
}

}  // namespace Vexilo
