// The comments of a sheet part: its VML drawings give the boxes of the comments (the note shapes,
// by cell), its comments parts the texts and authors. Every comment becomes a NOTE of the sheet's
// note list with a box in the sheet's drawing: placed and coloured as its note shape says, or the
// default box beside its cell when no note shape names the cell (a file may hold a comment whose
// shape went missing; dropping its text would lose what the user wrote). The other shapes of the
// VML drawings (form controls and their shape types) are kept as markup and written back into the
// sheet's VML drawing.

#include <memory>

#include "Core/drawing/ObjectProperties.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/GlobalsFontList.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxCommentsReader.h"
#include "XlsAdapter/xlsx/XlsxKeptParts.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"
#include "XlsAdapter/xlsx/XlsxVmlReader.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kCommentsRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";


// The box of a new comment takes the look of its note shape.
void ApplyNoteShape(ICommentShape& box, const TVmlShape& shape) {
  box.SetCellAnchor(shape.Properties->GetAnchor());
  box.SetShapeFlag(VmlOption::ShapeFlags, 1, shape.Properties->Hidden);
  if (shape.FillColor >= 0) box.SetShapeOption(VmlOption::FillColor, shape.FillColor);
  if (shape.LineColor >= 0) box.SetShapeOption(VmlOption::LineColor, shape.LineColor);
  box.SetShapeFlag(VmlOption::FillFlags, 4, shape.Filled);
  box.SetShapeFlag(VmlOption::LineFlags, 3, shape.Stroked);
}

}  // namespace

void TXlsxRecordLoader::LoadLegacyDrawings(TSheet& sheet, std::u16string_view sheetPart) {
  TPackageReader& package = *reader_.Package();
  RowColSize sizes(sheet);
  const TVxlFormat baseFormat = globals_.GetCellFormat(0);
  TVmlDrawing drawing;
  for (const std::u16string& id : legacyDrawingIds_) {
    const TRelationship* relationship = package.GetRelationships(sheetPart).Find(id);
    if (relationship == nullptr || relationship->IsExternal) continue;
    const std::u16string target = CombinePartUri(sheetPart, relationship->Target);
    if (!package.PartExists(target)) continue;
    const TBytes bytes = ReadWholePart(package, target);
    TReadOnlyMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    TVmlDrawing read = ReadVmlDrawing(stream, &sizes, &globals_, baseFormat);
    for (auto& [cell, shape] : read.Notes) drawing.Notes[cell] = std::move(shape);
    for (std::u16string& xml : read.KeptXml) drawing.KeptXml.push_back(std::move(xml));
    drawing.KeptShapes = drawing.KeptShapes || read.KeptShapes;
  }
  legacyDrawingIds_.clear();
  // Control shapes keep their markup (with the shape types and layout beside them) unless it names
  // a part of the package, which the markup alone would not carry.
  if (drawing.KeptShapes)
    for (std::u16string& xml : drawing.KeptXml)
      if (xml.find(u"relid") == std::u16string::npos && xml.find(u"r:id") == std::u16string::npos)
        sheet.KeptParts.VmlShapes.push_back(std::move(xml));

  TGlobalsFontList fonts(globals_);
  for (const TRelationship& relationship : package.GetRelationshipsByType(sheetPart, kCommentsRelationship)) {
    if (relationship.IsExternal) continue;
    const std::u16string target = CombinePartUri(sheetPart, relationship.Target);
    if (!package.PartExists(target)) continue;
    const TBytes bytes = ReadWholePart(package, target);
    TReadOnlyMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    for (const TXlsxComment& comment : ReadCommentsPart(stream, &fonts)) AddComment(sheet, comment, drawing, sizes);
  }
}

void TXlsxRecordLoader::AddComment(TSheet& sheet, const TXlsxComment& comment, const TVmlDrawing& drawing,
                                   RowColSize& sizes) {
  TNoteRecord& note = sheet.Notes.AddWithBox(comment.Row, comment.Col, comment.Text, comment.Author,
                                             sheet.CommentShapes, &globals_.DrawingGroup);
  if (note.Shape == nullptr) return;
  const auto found = drawing.Notes.find({comment.Row, comment.Col});
  if (found != drawing.Notes.end() && found->second.Properties->GetAnchor().HasValue()) {
    ApplyNoteShape(*note.Shape, found->second);
    // A comment the sheet shows stays shown in a binary save, which reads that from the NOTE.
    note.SetShown(!found->second.Properties->Hidden);
  } else {
    TXlsCellRange block;
    const bool merged = sheet.CellMergedBounds(comment.Row, comment.Col, block);
    const TXlsCellRange oneBased = TXlsCellRange::Create(block.Top + 1, block.Left + 1, block.Bottom + 1, block.Right + 1);
    note.Shape->SetCellAnchor(
        DefaultCommentProperties(comment.Row + 1, comment.Col + 1, &sizes, merged ? &oneBased : nullptr)->GetAnchor());
  }
  note.SaveAnchor();
}

}  // namespace Vexilo
