// The pictures of the active sheet, numbered from 1 at this interface and from 0 in its drawing,
// where each is the property table of a shape that shows one.

#include "Core/drawing/ImageProperties.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

TDrawing& TXlsFile::DrawingWithImage(int32_t imageIndex) const {
  TDrawing& drawing = ActiveSheet().Drawing;
  CheckParameterRange(imageIndex, 1, drawing.ImageCount(), VxlParam::ImageIndex);
  return drawing;
}

int32_t TXlsFile::GetImageCount() const { return ActiveSheet().Drawing.ImageCount(); }

int32_t TXlsFile::GetObjectCount() const { return ActiveSheet().Drawing.ObjectCount(); }

void TXlsFile::AddImage(std::vector<uint8_t> data, TXlsImgType type, const IImageProperties& properties) {
  TSheet& sheet = ActiveSheet();
  TDrawing::TNewObjectContext context;
  context.Group = &Globals().DrawingGroup;
  context.Workbook = &DrawingWorkbook();
  context.Formulas = this;
  context.SheetNumber = activeSheet_;
  sheet.Drawing.AddImage(context, std::move(data), type, properties.get(),
                         properties ? std::u16string_view(properties->GetShapeName()) : std::u16string_view());
}

TXlsImgType TXlsFile::GetImage(int32_t imageIndex, TStream& stream) const {
  return DrawingWithImage(imageIndex).GetImageData(imageIndex - 1, stream);
}

void TXlsFile::SetImage(int32_t imageIndex, std::vector<uint8_t> data, TXlsImgType type) {
  DrawingWithImage(imageIndex).SetImageData(imageIndex - 1, std::move(data), type);
}

std::u16string TXlsFile::GetImageName(int32_t imageIndex) const {
  return DrawingWithImage(imageIndex).Cache().OPTCache->GetItem(imageIndex - 1)->GetShapeName();
}

IImageProperties TXlsFile::GetImageProperties(int32_t imageIndex) const {
  return DrawingWithImage(imageIndex).GetImageProperties(imageIndex - 1);
}

void TXlsFile::SetImageProperties(int32_t imageIndex, const IImageProperties& properties) {
  TDrawing& drawing = DrawingWithImage(imageIndex);
  if (properties) drawing.SetImageProperties(imageIndex - 1, *properties);
}

void TXlsFile::ClearImage(int32_t imageIndex) { DrawingWithImage(imageIndex).ClearImage(imageIndex - 1); }

void TXlsFile::DeleteImage(int32_t imageIndex) { DrawingWithImage(imageIndex).DeleteImage(imageIndex - 1); }

}  // namespace Vexilo
