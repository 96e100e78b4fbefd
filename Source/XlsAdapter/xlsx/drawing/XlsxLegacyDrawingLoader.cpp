// The legacy drawings of a sheet part. Its VML drawings give the boxes of the comments (the note
// shapes, by cell) and the form controls, its comments parts the texts and authors. Every comment
// becomes a NOTE of the sheet's note list with a box in the sheet's drawing: placed and coloured as
// its note shape says, or the default box beside its cell when no note shape names the cell (a file
// may hold a comment whose shape went missing; dropping its text would lose what the user wrote).
// Every control becomes an object of the sheet's drawing with its OBJ; a formula of it that does
// not read is kept as its text (the file still opens, and a package save writes the text back).
// Shapes of other kinds are kept as markup and written back into the sheet's VML drawing. The
// header and footer drawings give the pictures of the header and footer drawing.

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "Core/base/EngineLimits.h"
#include "Core/cells/VxlFormat.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/graphics/PictureData.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/GlobalsFontList.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/drawing/XlsxCommentsLoader.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartLoader.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"
#include "XlsAdapter/xlsx/sheets/XlsxSheetDataLoader.h"
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"
#include "XlsAdapter/xlsx/drawing/XlsxVmlLoader.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

// The shape option that rounds a rounded rectangle's corners.
constexpr int32_t kAdjustValueOption = 327;

// The part a relationship of the source part names in the package; empty for an unknown id, an
// external target or a missing part.
std::u16string RelatedPartName(TPackageReader& package, std::u16string_view source, std::u16string_view id) {
  const TRelationship* relationship = package.GetRelationships(source).Find(std::u16string(id));
  if (relationship == nullptr || relationship->IsExternal) return {};
  std::u16string target = CombinePartUri(source, relationship->Target);
  return package.PartExists(target) ? target : std::u16string();
}

// The look of a VML shape as the shape options of its box or control.
template <class TTarget>
void ApplyVmlLook(TTarget& target, const TVmlShape& shape) {
  target.SetShapeFlag(VmlOption::ShapeFlags, 1, shape.Properties->Hidden);
  if (shape.FillColor >= 0) target.SetShapeOption(VmlOption::FillColor, shape.FillColor);
  if (shape.LineColor >= 0) target.SetShapeOption(VmlOption::LineColor, shape.LineColor);
  target.SetShapeFlag(VmlOption::FillFlags, 4, shape.Filled);
  target.SetShapeFlag(VmlOption::LineFlags, 3, shape.Stroked);
}

// The same setters over a control's property table.
struct TOptTarget {
  TEscherOPTRecord& Table;
  void SetShapeOption(int32_t id, int64_t value) { Table.SetNullableCardinalProperty(id, value, {}); }
  void SetShapeFlag(int32_t id, int32_t bit, bool value) { Table.SetBoolFlag(value, id, uint32_t(bit)); }
};

// The new object of each form control kind.
bool ControlTemplate(int32_t objectType, TObjTemplate& kind) {
  static constexpr std::pair<int32_t, TObjTemplate> kKinds[] = {
      {7, TObjTemplate::Button},   {11, TObjTemplate::CheckBox},  {12, TObjTemplate::RadioButton},
      {14, TObjTemplate::Label},   {16, TObjTemplate::Spinner},   {17, TObjTemplate::ScrollBar},
      {18, TObjTemplate::ListBox}, {19, TObjTemplate::GroupBox},  {20, TObjTemplate::ComboBox}};
  for (const auto& [type, templateKind] : kKinds) {
    if (type != objectType) continue;
    kind = templateKind;
    return true;
  }
  return false;
}

// The place on the sheet of a VML group, or of a shape without an anchor of its own, from the
// lengths of its style: Excel writes no anchor for a group, nor for the shapes inside one, so this
// is the place that follows the cells. It moves with them without growing, as controls do. False
// for markup placed otherwise (a shape whose anchor gave its place keeps that one).
bool VmlStylePlace(std::u16string_view markup, IRowColSize& sizes, TClientAnchor& anchor) {
  const std::u16string_view startTag = markup.substr(0, markup.find(u'>'));
  const bool group = StartsWithVmlElement(markup, u"v:group");
  if (!startTag.starts_with(u"<v:") || (!group && markup.find(u"<x:Anchor>") != std::u16string_view::npos)) return false;
  const std::vector<std::u16string> styles =
      AttributeValues(startTag, [](std::u16string_view name) { return name == u"style"; });
  if (styles.empty()) return false;
  double box[4] = {};  // left, top, width, height
  static constexpr std::u16string_view kLengths[] = {u"margin-left", u"margin-top", u"width", u"height"};
  for (int i = 0; i < 4; ++i)
    if (!VmlStyleLengthInPixels(VmlStyleValue(styles.front(), kLengths[i]), box[i])) return false;
  // Past the sheet's last row and column is no place (and no number an anchor's pixels hold).
  constexpr double kFar = 1 << 26;
  for (double& length : box) length = std::clamp(std::round(length), 0.0, kFar);
  anchor = TClientAnchor::FromPixels(2, 1, int32_t(box[1]), 1, int32_t(box[0]), int32_t(box[3]), int32_t(box[2]), &sizes);
  // A place starting where a row or column ends starts in the next one: rows deleted above it
  // then move it up as they move that row.
  if (anchor.Dy1 >= 255) anchor.Row1 += 1, anchor.Dy1 = 0;
  if (anchor.Dx1 >= 1024) anchor.Col1 += 1, anchor.Dx1 = 0;
  return true;
}

}  // namespace

// A control's formula as a defined name of its sheet would read; a text the parser refuses is kept
// as it stands.
void TXlsxRecordLoader::SetControlFormula(TObjRecord& record, uint16_t ft, const std::u16string& text,
                                          int32_t sheetNumber) {
  if (text.empty()) return;
  TFormulaConvertTextToInternal parser(file_, sheetNumber, u"=" + text);
  parser.SetExternalNameMode();
  bool kept = false;
  record.SetFormula(ft, std::move(*ParsePackageFormula(parser, text, kept)));
}

int64_t TXlsxRecordLoader::AddControl(TSheet& sheet, int32_t sheetNumber, const TVmlShape& shape) {
  TObjTemplate kind{};
  if (!ControlTemplate(shape.ObjectType, kind)) return 0;
  const TObjectProperties& properties = *shape.Properties;
  TDrawing::TNewObjectContext context;
  context.Group = &globals_.DrawingGroup;
  context.SheetNumber = sheetNumber;
  const int32_t state = kind == TObjTemplate::ListBox ? (properties.ComboBox ? properties.ComboBox->SelectionType : 0)
                                                      : properties.CheckState;
  const int32_t index = sheet.Drawing.AddFormControl(context, kind, properties.GetAnchor(), properties.GetShapeName(),
                                                     &properties, state, true);
  auto* container = dynamic_cast<TEscherSpContainerRecord*>(sheet.Drawing.FindObjectContainer(index, u""));
  if (container && container->OPT) {
    TOptTarget target{*container->OPT};
    ApplyVmlLook(target, shape);
  }
  if (auto* anchor = container ? dynamic_cast<TEscherImageAnchorRecord*>(container->ClientAnchor) : nullptr;
      anchor && shape.HasAnchorPixels)
    anchor->SetVmlPlace(shape.AnchorPixels);
  const int64_t shapeId = sheet.Drawing.GetObjectShapeId(index);
  TMsObj* obj = sheet.Drawing.FindControl(index, u"", shape.ObjectType);
  if (!obj || !obj->Record()) return shapeId;
  SetControlFormula(*obj->Record(), obj->GetLinkFt(), properties.LinkedCell, sheetNumber);
  if (properties.ComboBox) SetControlFormula(*obj->Record(), kFtLbsData, properties.ComboBox->InputRange, sheetNumber);
  SetControlFormula(*obj->Record(), kFtMacro, properties.GetMacro(), sheetNumber);
  if (!SpinPropertiesIsEmpty(properties.Spin)) {
    obj->SetSpinProperties(properties.Spin);
    obj->SetSpinValue(shape.SpinValue);
  }
  if (kind == TObjTemplate::RadioButton) obj->SetFirstInGroup(shape.FirstButton);
  return shapeId;
}

void TXlsxRecordLoader::LoadLegacyDrawings(TSheet& sheet, std::u16string_view sheetPart) {
  TPackageReader& package = *reader_.Package();
  RowColSize sizes(sheet);
  const TVxlFormat baseFormat = globals_.GetCellFormat(0);
  TVmlDrawing drawing;
  std::vector<std::pair<int64_t, int64_t>> controls;  // VML number, shape id
  std::vector<int64_t> shapeIds;                      // of every control read
  for (const std::u16string& id : legacyDrawingIds_) {
    const std::u16string target = RelatedPartName(package, sheetPart, id);
    if (target.empty()) continue;
    TVmlDrawing read = ReadingPart(target, [&] {
      const TBytes bytes = ReadWholePart(package, target);
      TReadOnlyMemoryStream stream(bytes.data(), int64_t(bytes.size()));
      return ReadVmlDrawing(stream, &sizes, &globals_, baseFormat);
    });
    for (const TVmlShape& control : read.Controls) {
      const int64_t shapeId = AddControl(sheet, workbook_.SheetCount(), control);
      if (shapeId > 0) shapeIds.push_back(shapeId);
      if (shapeId > 0 && control.Number > 0) controls.emplace_back(control.Number, shapeId);
    }
    for (auto& [cell, shape] : read.Notes) drawing.Notes[cell] = std::move(shape);
    // Shapes of other kinds keep their markup, with the shape types and layout beside them, and
    // their places, which follow the cells.
    if (read.KeptShapes) {
      const size_t first = sheet.KeptParts.VmlShapes.size();
      KeepVmlShapes(sheet, read.KeptXml, target);
      for (size_t i = first; i < sheet.KeptParts.VmlShapes.size(); ++i) {
        const std::u16string& markup = sheet.KeptParts.VmlShapes[i];
        for (const TVmlShape& shape : ReadVmlShapesIn(markup, &sizes, &globals_, baseFormat)) KeepPlace(sheet, shape);
        const int64_t number = VmlShapeNumber(markup.substr(0, markup.find(u'>')));
        if (TClientAnchor place; number > 0 && VmlStylePlace(markup, sizes, place)) sheet.KeptPlaces.Add(number, place);
      }
    }
  }
  legacyDrawingIds_.clear();
  RenumberFormControls(sheet, controls);
  TKeptSheetParts& kept = sheet.KeptParts;
  kept.ControlNumbersAsRead.insert(controls.begin(), controls.end());
  KeepEntryPlaces(sheet, sizes);
  for (const int64_t shapeId : shapeIds)
    if (std::none_of(kept.Objects.begin(), kept.Objects.end(),
                     [&](const TKeptSheetObject& object) { return object.FormControl && object.ShapeId == shapeId; }))
      kept.ControlsWithoutEntry.insert(shapeId);

  TGlobalsFontList fonts(globals_);
  for (const TRelationship& relationship : package.GetRelationshipsByType(sheetPart, kCommentsRelationship)) {
    if (relationship.IsExternal) continue;
    const std::u16string target = CombinePartUri(sheetPart, relationship.Target);
    if (!package.PartExists(target)) continue;
    const std::vector<TXlsxComment> comments = ReadingPart(target, [&] {
      const TBytes bytes = ReadWholePart(package, target);
      TReadOnlyMemoryStream stream(bytes.data(), int64_t(bytes.size()));
      return ReadCommentsPart(stream, &fonts);
    });
    for (const TXlsxComment& comment : comments) AddComment(sheet, comment, drawing, sizes);
  }
}

// Excel writes no "x:Anchor" for the shapes inside a VML group: such a control or object has its
// place on the sheet in its entry's anchor alone, which so follows the cells. A shape whose VML
// markup gave a place keeps that one.
void TXlsxRecordLoader::KeepEntryPlaces(TSheet& sheet, IRowColSize& sizes) {
  constexpr double kEmuPerPixel = 9525;
  // Past the sheet's last row and column is no place (and no number an anchor's pixels hold).
  constexpr double kFar = 1 << 26;
  const auto index = [](int64_t number, int32_t last) { return int32_t(std::min<int64_t>(number, last)) + 1; };
  const auto pixels = [&](int64_t emu) { return std::min(double(emu) / kEmuPerPixel, kFar); };
  for (const TKeptSheetObject& object : sheet.KeptParts.Objects) {
    TSheetObjectAnchor read;
    if (object.FormControl || !SheetObjectAnchor(object.Xml, read)) continue;
    const auto& [from, to] = read.Corners;
    const TPixelCorners corners{.Row1 = index(from[2], MaxRowIndex()),
                                .RowOffset1 = pixels(from[3]),
                                .Col1 = index(from[0], MaxColumnIndex()),
                                .ColOffset1 = pixels(from[1]),
                                .Row2 = index(to[2], MaxRowIndex()),
                                .RowOffset2 = pixels(to[3]),
                                .Col2 = index(to[0], MaxColumnIndex()),
                                .ColOffset2 = pixels(to[1])};
    // Moved and sized with the cells, moved alone, or neither.
    const int32_t anchorType = read.SizeWithCells ? 0 : read.MoveWithCells ? 2 : 3;
    sheet.KeptPlaces.Add(object.ShapeId, TClientAnchor::FromPixelsWithFile(anchorType, corners, &sizes));
  }
}

// A link a formula text the parser refuses is not followed: it stays as read.
void TXlsxRecordLoader::KeepPlace(TSheet& sheet, const TVmlShape& shape) {
  if (shape.Number <= 0) return;
  sheet.KeptPlaces.Add(shape.Number, shape.Properties->GetAnchor());
  const auto link = [&](TKeptLink kind, const std::u16string& text) {
    if (text.empty()) return;
    TFormulaConvertTextToInternal parser(file_, workbook_.SheetCount(), u"=" + text);
    parser.SetExternalNameMode();
    bool kept = false;
    std::unique_ptr<TParsedTokenList> tokens = ParsePackageFormula(parser, text, kept);
    if (!kept) sheet.KeptPlaces.AddLink(shape.Number, kind, std::move(tokens));
  };
  link(TKeptLink::Cell, shape.Properties->LinkedCell);
  if (shape.Properties->ComboBox) link(TKeptLink::Range, shape.Properties->ComboBox->InputRange);
}

// A shape's markup names the pictures it shows (an ActiveX control's or embedded object's image) by
// relationships of its VML drawing: they are kept with it, or, when one cannot be, the shape is
// dropped rather than written naming nothing.
void TXlsxRecordLoader::KeepVmlShapes(TSheet& sheet, std::vector<std::u16string>& markup, const std::u16string& vmlPart) {
  TKeptSheetParts& kept = sheet.KeptParts;
  for (std::u16string& xml : markup) {
    const std::vector<std::u16string> ids = VmlRelationshipIds(xml);
    if (!ids.empty() && !kept_->KeepNamedRelationships(vmlPart, ids, kept.VmlRelationships)) continue;
    kept.VmlShapes.push_back(std::move(xml));
  }
}

// An entry of "controls" names a form control by the number its shape had in the VML drawing; the
// control is now an object of the sheet's drawing whose shape id its VML shape is written with. A
// control the drawing keeps as markup (one inside a group) keeps its number, and its entry names a
// kept shape. An entry whose control is neither would name no shape and is dropped.
void TXlsxRecordLoader::RenumberFormControls(TSheet& sheet, const std::vector<std::pair<int64_t, int64_t>>& shapes) {
  std::set<int64_t> keptNumbers;
  for (const std::u16string& shape : sheet.KeptParts.VmlShapes)
    for (const int64_t number : VmlShapeNumbers(shape)) keptNumbers.insert(number);
  std::vector<TKeptSheetObject>& objects = sheet.KeptParts.Objects;
  std::erase_if(objects, [&](TKeptSheetObject& object) {
    if (!object.FormControl) return false;
    const auto found = std::find_if(shapes.begin(), shapes.end(), [&](const auto& s) { return s.first == object.ShapeId; });
    if (found == shapes.end()) {
      object.FormControl = false;
      return !keptNumbers.count(object.ShapeId);
    }
    object.ShapeId = found->second;
    object.Xml = WithSheetObjectShapeId(object.Xml, object.ShapeId);
    return false;
  });
}

// A picture of a kind the engine has no place for (or whose part is missing) is passed over.
void TXlsxRecordLoader::LoadHeaderImages(TSheet& sheet, std::u16string_view sheetPart) {
  TPackageReader& package = *reader_.Package();
  for (const std::u16string& id : legacyDrawingHFIds_) {
    const std::u16string vmlPart = RelatedPartName(package, sheetPart, id);
    if (vmlPart.empty()) continue;
    const std::vector<TVmlHeaderImage> images = ReadingPart(vmlPart, [&] {
      const TBytes bytes = ReadWholePart(package, vmlPart);
      TReadOnlyMemoryStream stream(bytes.data(), int64_t(bytes.size()));
      return ReadVmlHeaderImages(stream, &globals_);
    });
    for (const TVmlHeaderImage& image : images) {
      const std::u16string picture = RelatedPartName(package, vmlPart, image.RelationshipId);
      if (picture.empty()) continue;
      std::u16string contentType;
      TBytes data = ReadWholePart(package, picture, &contentType);
      const TXlsImgType type = ImageTypeOfPart(contentType, picture);
      if (type == TXlsImgType::Unknown || data.empty()) continue;
      sheet.HeaderDrawing.SetHeaderFooterImage(&globals_.HeaderImageGroup, image.PageKind, image.Section,
                                               image.Properties.get(), type, std::move(data));
    }
  }
  legacyDrawingHFIds_.clear();
}

void TXlsxRecordLoader::AddComment(TSheet& sheet, const TXlsxComment& comment, const TVmlDrawing& drawing,
                                   RowColSize& sizes) {
  TNoteRecord& note = sheet.Notes.AddWithBox(comment.Row, comment.Col, comment.Text, comment.Author,
                                             sheet.CommentShapes, &globals_.DrawingGroup);
  if (note.Shape == nullptr) return;
  const auto found = drawing.Notes.find({comment.Row, comment.Col});
  if (found != drawing.Notes.end() && found->second.Properties->GetAnchor().HasValue()) {
    note.Shape->SetCellAnchor(found->second.Properties->GetAnchor());
    if (found->second.HasAnchorPixels) note.Shape->SetVmlPlace(found->second.AnchorPixels);
    ApplyVmlLook(*note.Shape, found->second);
    note.Shape->SetShapeType(found->second.ShapeType);
    if (found->second.Adjust >= 0) note.Shape->SetShapeOption(kAdjustValueOption, found->second.Adjust);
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
