// The pictures and drawing objects of the active sheet, numbered from 1 at this interface and from
// 0 in its drawing, where a picture is the property table of a shape that shows one and an object
// a shape or group anchored on the sheet.

#include "Core/cells/CellAddress.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/formula/tokens/NameToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/facade/NewObjectContext.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"

namespace Vexilo {

// Checks each image or object number against the active sheet's drawing, lowers it by one and
// passes the call on. Images and objects are numbered separately: DrawingWithImage guards the
// first series and DrawingWithObject the second, which can also take a path along with the index.
// Text, linked cells, input ranges and macros are first turned into the form the drawing stores,
// DrawingML text or formula tokens, with the workbook supplying fonts, names and sheets. The
// methods look up the active sheet on every call, so a number has meaning only while that sheet
// stays active.
TDrawing& TXlsFile::DrawingWithImage(int32_t imageIndex) const {
  TDrawing& drawing = ActiveSheet().Drawing;
  // The upper bound is the present count, so a sheet without images rejects every index.
  CheckParameterRange(imageIndex, 1, drawing.ImageCount(), VxlParam::ImageIndex);
  return drawing;
}

int32_t TXlsFile::GetImageCount() const { return ActiveSheet().Drawing.ImageCount(); }

int32_t TXlsFile::GetObjectCount() const { return ActiveSheet().Drawing.ObjectCount(); }

// Gathers what the drawing needs from the workbook to create an object. The context holds pointers
// into the file, so it must not outlive it, and it records the sheet that is active now; build a
// fresh one for each addition.
TDrawing::TNewObjectContext NewObjectContext(TXlsFile& file) {
  TDrawing::TNewObjectContext context;
  context.Group = &file.FormulaGlobals().DrawingGroup;
  context.Workbook = &file.DrawingWorkbook();
  context.Formulas = &file;
  context.Fonts = &file;
  context.SheetNumber = file.GetActiveSheet();
  context.SheetName = file.GetActiveSheetName();
  return context;
}

void TXlsFile::AddImage(std::vector<uint8_t> data, TXlsImgType type, const IImageProperties& properties) {
  TSheet& sheet = ActiveSheet();
  // The properties may be null. The drawing then gets a null pointer and an empty name, and the
  // test keeps GetShapeName from being called on nothing.
  sheet.Drawing.AddImage(NewObjectContext(*this), data, type, properties.get(),
                         properties ? std::u16string_view(properties->GetShapeName()) : std::u16string_view());
}

TXlsImgType TXlsFile::GetImage(int32_t imageIndex, TStream& stream) const {
  return DrawingWithImage(imageIndex).GetImageData(imageIndex - 1, stream);
}

void TXlsFile::SetImage(int32_t imageIndex, std::vector<uint8_t> data, TXlsImgType type) {
  DrawingWithImage(imageIndex).SetImageData(imageIndex - 1, std::move(data), type);
}

std::u16string TXlsFile::GetImageName(int32_t imageIndex) const {
  // The name is read from the cached property tables, whose order is the image numbering, and not
  // from the list of objects.
  return DrawingWithImage(imageIndex).Cache().OPTCache->GetItem(imageIndex - 1)->GetShapeName();
}

IImageProperties TXlsFile::GetImageProperties(int32_t imageIndex) const {
  return DrawingWithImage(imageIndex).GetImageProperties(imageIndex - 1);
}

void TXlsFile::SetImageProperties(int32_t imageIndex, const IImageProperties& properties) {
  TDrawing& drawing = DrawingWithImage(imageIndex);
  // Null properties leave the image as it is, but the index has been checked by then, so a wrong
  // one is still reported.
  if (properties) drawing.SetImageProperties(imageIndex - 1, *properties);
}

void TXlsFile::ClearImage(int32_t imageIndex) { DrawingWithImage(imageIndex).ClearImage(imageIndex - 1); }

void TXlsFile::DeleteImage(int32_t imageIndex) { DrawingWithImage(imageIndex).DeleteImage(imageIndex - 1); }

TDrawing& TXlsFile::DrawingWithObject(int32_t objectIndex, std::u16string_view objectPath, VxlParam parameter) const {
  TDrawing& drawing = ActiveSheet().Drawing;
  // The parameter tells the check which argument is being tested, since some callers pass an image
  // index here and others an object index.
  CheckObjectIndexForPath(objectIndex, drawing.ObjectCount(), objectPath, parameter);
  return drawing;
}

TXlsImgType TXlsFile::GetImage(int32_t imageIndex, std::u16string_view objectPath, TStream& stream, bool byPath) const {
  // The flag changes what the number counts. A sheet whose only picture is its third object
  // reaches it as 1 without byPath and as 3 with it.
  if (!byPath) return GetImage(imageIndex, stream);
  return DrawingWithObject(imageIndex, objectPath, VxlParam::ImageIndex).GetObjectImageData(imageIndex - 1, objectPath, stream);
}

void TXlsFile::SetImage(int32_t imageIndex, std::vector<uint8_t> data, TXlsImgType type, bool byPath,
                        std::u16string_view objectPath) {
  // The same switch as in the reading overload: without byPath the number counts images, with it
  // objects. The bytes are moved along whichever route is taken, so nothing may use them
  // afterwards.
  if (!byPath) return SetImage(imageIndex, std::move(data), type);
  DrawingWithObject(imageIndex, objectPath, VxlParam::ImageIndex)
      .SetObjectImageData(imageIndex - 1, objectPath, std::move(data), type);
}

int32_t TXlsFile::GetObjectIndexOfImage(int32_t imageIndex) const {
  // Goes from one numbering to the other: 1-based image in, 0-based inside the drawing, 1-based
  // object out.
  return DrawingWithImage(imageIndex).ObjectIndexFromImageIndex(imageIndex - 1) + 1;
}

int32_t TXlsFile::GetImageIndexOfObject(int32_t objectIndex) const {
  // The reverse of GetObjectIndexOfImage. Because of the added one, an answer of -1 from the
  // drawing would come out as 0 here, not as -1.
  return DrawingWithObject(objectIndex, {}, VxlParam::ObjectIndex).ImageIndexFromObjectIndex(objectIndex - 1) + 1;
}

std::u16string TXlsFile::GetObjectName(int32_t objectIndex) const {
  return DrawingWithObject(objectIndex, {}, VxlParam::ObjectIndex).GetObjectName(objectIndex - 1);
}

int64_t TXlsFile::GetObjectShapeId(int32_t objectIndex) const {
  return DrawingWithObject(objectIndex, {}, VxlParam::ObjectIndex).GetObjectShapeId(objectIndex - 1);
}

int32_t TXlsFile::GetObjectIndexByShapeId(int64_t shapeId) const {
  const int32_t index = ActiveSheet().Drawing.FindObjectByShapeId(shapeId);
  // A shape that is not found gives -1 and not 0, so callers must test for a negative number
  // before using the index.
  return index >= 0 ? index + 1 : -1;
}

TExcelObjectList TXlsFile::GetObjectsInRange(const TXlsCellRange& range) const {
  const TDrawing& drawing = ActiveSheet().Drawing;
  // The block B2:D5, rows 2 to 5 and columns 2 to 4, becomes rows 1 to 4 and columns 1 to 3 for
  // the drawing.
  const TXlsCellRange block = TXlsCellRange::Create(range.Top - 1, range.Left - 1, range.Bottom - 1, range.Right - 1);
  TExcelObjectList objects;
  // Each entry pairs the 1-based index, which the other methods take, with the shape id, which is
  // looked up by the 0-based one.
  for (const int32_t index : drawing.ObjectsAnchoredInside(block)) objects.Add(index + 1, drawing.GetObjectShapeId(index));
  return objects;
}

void TXlsFile::DeleteObject(int32_t objectIndex, std::u16string_view objectPath) {
  // Called for its check alone; the drawing it returns is dropped because the deletion goes
  // through the sheet, not straight to the drawing.
  DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex);
  ActiveSheet().DeleteDrawingObject(objectIndex - 1, objectPath);
}

TClientAnchor TXlsFile::GetObjectAnchor(int32_t objectIndex) const {
  return DrawingWithObject(objectIndex, {}, VxlParam::ObjectIndex).GetObjectAnchor(objectIndex - 1);
}

void TXlsFile::SetObjectAnchor(int32_t objectIndex, std::u16string_view objectPath, const TClientAnchor& anchor) {
  DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex).SetObjectAnchor(objectIndex - 1, objectPath, anchor);
}

// The workbook's drawing settings and fonts, and the reader of the DrawingML shapes keep.
TObjectTextWorkbook TXlsFile::ObjectTextWorkbook() { return {&DrawingWorkbook(), FontList(), &ReadShapeXmlPackage}; }

IShapeProperties TXlsFile::GetObjectProperties(int32_t objectIndex, bool withOptions) const {
  TDrawing& drawing = DrawingWithObject(objectIndex, {}, VxlParam::ObjectIndex);
  // ObjectTextWorkbook is not const, as it hands out the workbook's drawing settings by pointer,
  // so a const reader has to cast to call it.
  auto& self = const_cast<TXlsFile&>(*this);
  return drawing.GetObjectProperties(objectIndex - 1, withOptions, self.ObjectTextWorkbook());
}

IShapeProperties TXlsFile::GetObjectPropertiesByShapeId(bool withOptions, int64_t shapeId) const {
  TDrawing& drawing = ActiveSheet().Drawing;
  // There is no index to check on this route. A sheet without objects answers null at once, before
  // the text settings are put together.
  if (drawing.ObjectCount() == 0) return nullptr;
  auto& self = const_cast<TXlsFile&>(*this);
  return drawing.GetObjectPropertiesByShapeId(shapeId, withOptions, self.ObjectTextWorkbook());
}

void TXlsFile::SetObjectDrawingText(int32_t objectIndex, std::u16string_view objectPath, const TDrawingRichString& text) {
  // Only the DrawingML text is supplied here and the rich string stays empty, while
  // SetObjectRichText passes both forms.
  DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .SetObjectText(ObjectTextWorkbook(), objectIndex - 1, objectPath,
                     TDrawing::TObjectTextKind::LikeOld, nullptr, text, TRichString());
}

void TXlsFile::SetObjectText(int32_t objectIndex, std::u16string_view objectPath, std::u16string_view text) {
  // Empty text becomes a default drawing string instead of going through FromString. The index and
  // path are checked by SetObjectDrawingText.
  SetObjectDrawingText(objectIndex, objectPath,
                       text.empty() ? TDrawingRichString() : TDrawingRichString::FromString(std::u16string(text)));
}

void TXlsFile::SetObjectRichText(int32_t objectIndex, std::u16string_view objectPath, const TRichString& text) {
  // The text box takes the runs as they are; the DrawingML text is made from them.
  const TDrawingRichString drawingText =
      text.Value.empty() ? TDrawingRichString() : TDrawingRichString::FromRichStringDefault(text, &DrawingWorkbook());
  // Both forms describe the same text, so they must be passed together and made from the same
  // source; if one were changed alone, the text box and the DrawingML would disagree.
  DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .SetObjectText(ObjectTextWorkbook(), objectIndex - 1, objectPath,
                     TDrawing::TObjectTextKind::Rich, nullptr, drawingText, text);
}

void TXlsFile::SetObjectName(int32_t objectIndex, std::u16string_view objectPath, std::u16string_view name) {
  DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex).SetObjectName(objectIndex - 1, objectPath, name);
}

void TXlsFile::SetObjectIntProperty(int32_t objectIndex, std::u16string_view objectPath, int32_t optionId,
                                    int32_t value) {
  DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .SetObjectProperty(objectIndex - 1, objectPath, optionId, value);
}

void TXlsFile::SetObjectFixedProperty(int32_t objectIndex, std::u16string_view objectPath, int32_t optionId,
                                      double value) {
  // A fractional value is stored through the integer property: it is converted to fixed point,
  // narrowed to 32 bits and then checked and set by SetObjectIntProperty.
  SetObjectIntProperty(objectIndex, objectPath, optionId, int32_t(TEscherOPTRecord::ToFixedPoint(value)));
}

void TXlsFile::SetObjectFlagProperty(int32_t objectIndex, std::u16string_view objectPath, int32_t optionId,
                                     int32_t bit, bool value) {
  // The option id alone does not name a flag; the bit selects which one inside that property is
  // set or cleared.
  DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .SetObjectBoolProperty(objectIndex - 1, objectPath, optionId, bit, value);
}

void TXlsFile::SetObjectStringProperty(int32_t objectIndex, std::u16string_view objectPath, int32_t optionId,
                                       std::u16string_view text) {
  DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .SetObjectStringProperty(objectIndex - 1, objectPath, optionId, text);
}

void TXlsFile::SetObjectHyperLinkProperty(int32_t objectIndex, std::u16string_view objectPath, int32_t optionId,
                                          const THyperLink& link) {
  DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .SetObjectHyperLinkProperty(objectIndex - 1, objectPath, optionId, link);
}

TCellAddress TXlsFile::GetObjectLinkedCell(int32_t objectIndex, std::u16string_view objectPath) {
  // The workbook is passed along so that the drawing can express the stored reference as an
  // address with its sheet.
  return DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .GetObjectLinkedCell(objectIndex - 1, objectPath, *this);
}

void TXlsFile::SetObjectLinkedCell(int32_t objectIndex, std::u16string_view objectPath, const TCellAddress& cell) {
  TDrawing& drawing = DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex);
  // The drawing keeps the link as formula tokens, which need the workbook to resolve the sheet.
  // The object is checked first, so a wrong index fails before the address is converted.
  drawing.SetObjectLinkedCell(objectIndex - 1, objectPath, TMsObj::CellAddressToTokens(*this, cell));
}

TCellAddressRange TXlsFile::GetObjectInputRange(int32_t objectIndex, std::u16string_view objectPath) {
  return DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .GetObjectInputRange(objectIndex - 1, objectPath, *this);
}

void TXlsFile::SetObjectInputRange(int32_t objectIndex, std::u16string_view objectPath,
                                   const TCellAddressRange& range) {
  TDrawing& drawing = DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex);
  // Follows the same order as SetObjectLinkedCell: the object is checked, then the range is turned
  // into tokens, then it is stored.
  drawing.SetObjectInputRange(objectIndex - 1, objectPath, TMsObj::CellRangeToTokens(*this, range));
}

std::u16string TXlsFile::GetObjectMacro(int32_t objectIndex, std::u16string_view objectPath) const {
  return DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .GetObjectMacro(objectIndex - 1, objectPath, this);
}

// Stores the macro as a list of at most one token that refers to a defined name. An empty macro
// text skips the name lookup and passes an empty list, so no name is created for it.
void TXlsFile::SetObjectMacro(int32_t objectIndex, std::u16string_view objectPath, std::u16string_view macro) {
  TDrawing& drawing = ActiveSheet().Drawing;
  std::vector<TTokenPtr> tokens;
  if (!macro.empty()) {
    // A macro is called through a workbook-level name, reached through the workbook's own
    // EXTERNSHEET entry for the whole book.
    constexpr int32_t kWorkbookScope = 0;
    // The token points at the name's place in the list, which a user's index may not be.
    int32_t name = FindNamedRangeIndex(macro, 0, &kWorkbookScope) + 1;
    // A failed search returns -1, so after the added one 0 means that no user's name with workbook
    // scope matches.
    if (name == 0) {
      AddNamedRange(TXlsNamedRange::CreateFromFormula(std::u16string(macro), 0, 0, u" "));
      // The index AddNamedRange returns cannot be used, as it leaves out names added for use. If
      // the list holds one such name and one user's name and the new one goes last, it returns 2,
      // while the token needs 3. Searching again gives the list position.
      name = FindNamedRangeIndex(macro, 0, &kWorkbookScope) + 1;
    }
    constexpr int32_t kPtgNameX = 0x39;
    // The token list takes ownership of the new token. Its name number is 1-based, which is why
    // one was added to the list position.
    tokens.emplace_back(new TNameXToken(kPtgNameX, name, GetWorkbookRef()));
  }
  // Reached with or without a token, so setting and emptying the macro share one path. The tokens
  // are moved into the parsed list and must not be read after this.
  drawing.SetObjectMacro(objectIndex - 1, objectPath, TParsedTokenList(std::move(tokens)));
}

TSpinProperties TXlsFile::GetObjectSpinProperties(int32_t objectIndex, std::u16string_view objectPath) const {
  // The spin settings are read and written as one value, so to change a single setting, read them
  // here, alter the copy and pass it whole to SetObjectSpinProperties.
  return DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .GetObjectSpinProperties(objectIndex - 1, objectPath);
}

void TXlsFile::SetObjectSpinProperties(int32_t objectIndex, std::u16string_view objectPath,
                                       const TSpinProperties& spin) {
  DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex)
      .SetObjectSpinProperties(objectIndex - 1, objectPath, spin);
}

}  // namespace Vexilo
