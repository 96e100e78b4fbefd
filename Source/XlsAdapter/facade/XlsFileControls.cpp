// The drawing objects of the active sheet, numbered from 1 at this interface and from 0 in its
// drawing: paths by name, the z-order, and the drawing entry points, which need a render engine
// that draws.

#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

// The drawing with the object at the 1-based index checked.
TDrawing& WithObject(TDrawing& drawing, int32_t objectIndex) {
  CheckParameterRange(objectIndex, 1, drawing.ObjectCount(), VxlParam::ObjectIndex);
  return drawing;
}

}  // namespace

std::u16string TXlsFile::GetObjectPathByName(std::u16string_view name) const {
  return ActiveSheet().Drawing.FindObjectPathByName(name);
}

void TXlsFile::SendObjectToBack(int32_t objectIndex) {
  WithObject(ActiveSheet().Drawing, objectIndex).SendToBack(objectIndex - 1);
}

void TXlsFile::BringObjectToFront(int32_t objectIndex) {
  WithObject(ActiveSheet().Drawing, objectIndex).BringToFront(objectIndex - 1);
}

void TXlsFile::SendObjectBackward(int32_t objectIndex) {
  WithObject(ActiveSheet().Drawing, objectIndex).SendBackward(objectIndex - 1);
}

void TXlsFile::BringObjectForward(int32_t objectIndex) {
  WithObject(ActiveSheet().Drawing, objectIndex).BringForward(objectIndex - 1);
}

std::vector<uint8_t> TXlsFile::RenderObject(int32_t objectIndex) {
  WithObject(ActiveSheet().Drawing, objectIndex);
  RaiseNoDrawingRenderEngine();
}

std::vector<uint8_t> TXlsFile::RenderCellRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  CheckOpen();
  CheckRow(row1);
  CheckCol(col1);
  CheckRow(row2);
  CheckCol(col2);
  RaiseNoDrawingRenderEngine();
}

void TXlsFile::CallRenderEngine() { RaiseNoDrawingRenderEngine(); }

void TXlsFile::DrawObject(int32_t objectIndex, IVxlGraphics&) {
  WithObject(ActiveSheet().Drawing, objectIndex);
  RaiseNoDrawingRenderEngine();
}

void TXlsFile::DrawObjectAt(int32_t objectIndex, IVxlGraphics&, double, double) {
  WithObject(ActiveSheet().Drawing, objectIndex);
  RaiseNoDrawingRenderEngine();
}

}  // namespace Vexilo
