// The drawing objects of the active sheet, numbered from 1 at this interface and from 0 in its
// drawing: paths by name, the z-order, new form controls and their values, which follow the cells
// they are linked to, and the drawing entry points, which need a render engine that draws.

#include <cmath>
#include <optional>

#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeStyle.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/facade/NewObjectContext.h"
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

// ---- the values of form controls ---------------------------------------------------------------------

namespace {

// The OBJ type of the control of the object (1-based, or where the path leads); -1 for none.
int32_t ControlKind(const TDrawing& drawing, int32_t objectIndex, std::u16string_view objectPath) {
  for (const int32_t kind : {kObjTypeCheckBox, kObjTypeRadioButton, kObjTypeListBox, kObjTypeComboBox,
                             kObjTypeSpinner, kObjTypeScrollBar})
    if (drawing.FindControl(objectIndex - 1, objectPath, kind)) return kind;
  return -1;
}

// The cell a control is linked to, as a cell of the workbook (1-based): a link that names a sheet
// is on that sheet (0 when the workbook has none of that name), any other on the active sheet.
struct TLinkedCell {
  int32_t Sheet = 0, Row = 0, Col = 0;
};

std::optional<TLinkedCell> LinkedCellOf(TXlsFile& file, TDrawing& drawing, int32_t objectIndex,
                                        std::u16string_view objectPath) {
  const TCellAddress cell = drawing.GetObjectLinkedCell(objectIndex - 1, objectPath, file);
  if (cell.IsEmpty()) return std::nullopt;
  const int32_t sheet = cell.Sheet.empty() ? file.GetActiveSheet() : file.FindSheetIndex(cell.Sheet, false);
  return TLinkedCell{sheet > 0 ? sheet : 0, cell.Row, cell.Col};
}

// What the linked cell shows (a formula's result); an empty value on a sheet that is not there.
TFormulaValue LinkedValue(const TXlsFile& file, const TLinkedCell& link) {
  if (link.Sheet < 1) return TFormulaValue();
  int32_t xf = 0;
  return file.GetCellValueOnSheet(link.Sheet, link.Row, link.Col, xf).ToFormulaValue();
}

bool IsNotAvailable(const TFormulaValue& value) {
  return value.IsError() && int32_t(value.ToSingle().Number) == kErrorNA;
}

// The number a list, spinner or option button takes from its cell: 0 for an empty cell, #N/A or a
// number outside 1..2147483646, else the number rounded; nothing for any other value.
std::optional<int32_t> LinkedNumber(const TFormulaValue& value) {
  if (value.IsEmpty() || IsNotAvailable(value)) return 0;
  if (!value.IsNumber() && !value.IsDateTime()) return std::nullopt;
  const double number = value.ToSingle().Number;
  return number > 0 && number < 2147483647.0 ? int32_t(std::llround(number)) : 0;
}

// Writes the value into the cell keeping the cell's format; nothing on a sheet that is not there.
void WriteLinkedCell(TXlsFile& file, const TLinkedCell& link, const TCellValue& value) {
  if (link.Sheet < 1) return;
  int32_t xf = 0;
  file.GetCellValueOnSheet(link.Sheet, link.Row, link.Col, xf);
  file.SetCellValueOnSheet(link.Sheet, link.Row, link.Col, value, xf);
}

}  // namespace

int32_t TXlsFile::GetCheckboxState(int32_t objectIndex, std::u16string_view objectPath) {
  TDrawing& drawing = DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex);
  if (const std::optional<TLinkedCell> link = LinkedCellOf(*this, drawing, objectIndex, objectPath)) {
    const TFormulaValue value = LinkedValue(*this, *link);
    if (value.IsEmpty()) return 0;
    if (IsNotAvailable(value)) return 2;
    if (bool flag = false; TryGetBoolean(value, flag)) return flag ? 1 : 0;
  }
  return drawing.GetCheckBoxState(objectIndex - 1, objectPath);
}

void TXlsFile::SetCheckboxState(int32_t objectIndex, std::u16string_view objectPath, int32_t state) {
  TDrawing& drawing = DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex);
  if (ControlKind(drawing, objectIndex, objectPath) != kObjTypeCheckBox) return;
  drawing.SetCheckBoxState(objectIndex - 1, objectPath, state);
  if (const std::optional<TLinkedCell> link = LinkedCellOf(*this, drawing, objectIndex, objectPath))
    WriteLinkedCell(*this, *link,
                    state == 0 || state == 1 ? TCellValue::CreateBoolean(state == 1) : TCellValue::CreateError(kErrorNA));
}

bool TXlsFile::GetRadioButtonState(int32_t objectIndex, std::u16string_view objectPath) {
  TDrawing& drawing = DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex);
  if (const std::optional<TLinkedCell> link = LinkedCellOf(*this, drawing, objectIndex, objectPath))
    if (const std::optional<int32_t> position = LinkedNumber(LinkedValue(*this, *link)))
      return *position > 0 && *position == drawing.GetRadioButtonPosition(objectIndex - 1, objectPath);
  return drawing.IsRadioButtonSelected(objectIndex - 1, objectPath);
}

void TXlsFile::SetRadioButtonState(int32_t objectIndex, std::u16string_view objectPath, bool selected) {
  TDrawing& drawing = DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex);
  if (ControlKind(drawing, objectIndex, objectPath) != kObjTypeRadioButton) return;
  int32_t changedTo = 0;
  drawing.SetRadioButtonState(objectIndex - 1, objectPath, selected, changedTo);
  const std::optional<TLinkedCell> link = LinkedCellOf(*this, drawing, objectIndex, objectPath);
  if (!link) return;
  // The group's cell holds the place of its selected button: a button selected again keeps it, and
  // one unselected empties it only when it was that button.
  const int32_t position = drawing.GetRadioButtonPosition(objectIndex - 1, objectPath);
  if (selected) WriteLinkedCell(*this, *link, TCellValue::CreateNumber(position));
  else if (LinkedNumber(LinkedValue(*this, *link)) == position) WriteLinkedCell(*this, *link, TCellValue());
}

namespace {
// The value of a list (its selection) or of a spinner or scroll bar, as the linked cell or the
// control has it; setting it writes the cell too. Only the two kinds given take a value.
struct TNumberValue {
  int32_t Kinds[2];
  int32_t (TDrawing::*Get)(int32_t, std::u16string_view) const;
  void (TDrawing::*Set)(int32_t, std::u16string_view, int32_t);
};
constexpr TNumberValue kSelection{{kObjTypeListBox, kObjTypeComboBox}, &TDrawing::GetObjectSelectedIndex,
                                  &TDrawing::SetObjectSelectedIndex};
constexpr TNumberValue kSpinValue{{kObjTypeSpinner, kObjTypeScrollBar}, &TDrawing::GetObjectSpinValue,
                                  &TDrawing::SetObjectSpinValue};

int32_t GetNumberValue(TXlsFile& file, TDrawing& drawing, int32_t objectIndex, std::u16string_view objectPath,
                       const TNumberValue& value) {
  if (const std::optional<TLinkedCell> link = LinkedCellOf(file, drawing, objectIndex, objectPath))
    if (const std::optional<int32_t> number = LinkedNumber(LinkedValue(file, *link))) return *number;
  return (drawing.*value.Get)(objectIndex - 1, objectPath);
}

void SetNumberValue(TXlsFile& file, TDrawing& drawing, int32_t objectIndex, std::u16string_view objectPath,
                    const TNumberValue& value, int32_t number) {
  const int32_t kind = ControlKind(drawing, objectIndex, objectPath);
  if (kind != value.Kinds[0] && kind != value.Kinds[1]) return;
  (drawing.*value.Set)(objectIndex - 1, objectPath, number);
  if (const std::optional<TLinkedCell> link = LinkedCellOf(file, drawing, objectIndex, objectPath))
    WriteLinkedCell(file, *link, TCellValue::CreateNumber(number));
}
}  // namespace

int32_t TXlsFile::GetObjectSelection(int32_t objectIndex, std::u16string_view objectPath) {
  return GetNumberValue(*this, DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex), objectIndex,
                        objectPath, kSelection);
}

void TXlsFile::SetObjectSelection(int32_t objectIndex, std::u16string_view objectPath, int32_t selection) {
  SetNumberValue(*this, DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex), objectIndex, objectPath,
                 kSelection, selection);
}

int32_t TXlsFile::GetObjectSpinValue(int32_t objectIndex, std::u16string_view objectPath) {
  return GetNumberValue(*this, DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex), objectIndex,
                        objectPath, kSpinValue);
}

void TXlsFile::SetObjectSpinValue(int32_t objectIndex, std::u16string_view objectPath, int32_t value) {
  SetNumberValue(*this, DrawingWithObject(objectIndex, objectPath, VxlParam::ObjectIndex), objectIndex, objectPath,
                 kSpinValue, value);
}

// ---- new form controls -------------------------------------------------------------------------------

namespace {
// The vertical alignment of a caption: a group box's stands at its top, the others' in the middle.
constexpr int32_t kCaptionTop = 0, kCaptionCentred = 1;
}  // namespace

int32_t TXlsFile::AddControl(TObjTemplate kind, const TClientAnchor& anchor, const TRichString& caption,
                             int32_t captionAlignment, std::u16string_view name, int32_t state,
                             const TObjectProperties* properties) {
  if (!anchor.HasValue()) RaiseCoreError(VxlErr::ParameterNull, {u"anchor"});
  TDrawing& drawing = ActiveSheet().Drawing;
  const int32_t index = drawing.AddFormControl(NewObjectContext(*this), kind, anchor, name, properties, state);
  if (!caption.Value.empty()) {
    const TObjectTextProperties layout(true, 1, captionAlignment, 0);
    drawing.SetObjectText({&DrawingWorkbook(), FontList()}, index, {}, TDrawing::TObjectTextKind::Rich, &layout,
                          TDrawingRichString::FromRichStringDefault(caption, &DrawingWorkbook()), caption);
  }
  return index + 1;
}

int32_t TXlsFile::AddCheckbox(const TClientAnchor& anchor, const TRichString& caption, int32_t state,
                              const TCellAddress& linkedCell, std::u16string_view name) {
  const int32_t index = AddControl(TObjTemplate::CheckBox, anchor, caption, kCaptionCentred, name, state);
  if (linkedCell.HasValue()) {
    SetObjectLinkedCell(index, {}, linkedCell);
    SetCheckboxState(index, {}, state);
  }
  return index;
}

int32_t TXlsFile::AddRadioButton(const TClientAnchor& anchor, const TRichString& caption, std::u16string_view name) {
  return AddControl(TObjTemplate::RadioButton, anchor, caption, kCaptionCentred, name, 0);
}

int32_t TXlsFile::AddGroupBox(const TClientAnchor& anchor, const TRichString& caption, std::u16string_view name) {
  return AddControl(TObjTemplate::GroupBox, anchor, caption, kCaptionTop, name, 0);
}

int32_t TXlsFile::AddLabel(const TClientAnchor& anchor, const TRichString& caption, std::u16string_view name) {
  return AddControl(TObjTemplate::Label, anchor, caption, kCaptionCentred, name, 0);
}

int32_t TXlsFile::AddButton(const TClientAnchor& anchor, const TRichString& caption, std::u16string_view name,
                            std::u16string_view macro) {
  // A button has a plain frame and its caption in its middle.
  const IObjectProperties properties = CreateObjectPropertiesAt(anchor, std::u16string(name));
  properties->SetShapeLine(CreateShapeLine(true, nullptr));
  properties->TextProperties = std::make_shared<TObjectTextProperties>(true, 2, kCaptionCentred, 0);
  const int32_t index = AddControl(TObjTemplate::Button, anchor, {}, kCaptionCentred, name, 0, properties.get());
  if (!caption.Value.empty())
    ActiveSheet().Drawing.SetObjectText({&DrawingWorkbook(), FontList()}, index - 1, {},
                                        TDrawing::TObjectTextKind::NewText, properties->TextProperties.get(),
                                        TDrawingRichString::FromRichStringDefault(caption, &DrawingWorkbook()), {});
  SetObjectMacro(index, {}, macro);
  return index;
}

namespace {
// A new list's input range, linked cell and selection (written to the cell when there is one).
int32_t TieList(TXlsFile& file, int32_t index, const TCellAddress& linkedCell, const TCellAddressRange& inputRange,
                int32_t selection) {
  if (inputRange.HasValue()) file.SetObjectInputRange(index, {}, inputRange);
  if (linkedCell.HasValue()) file.SetObjectLinkedCell(index, {}, linkedCell);
  file.SetObjectSelection(index, {}, selection);
  return index;
}

// A new spinner's or scroll bar's settings and linked cell.
int32_t TieScroller(TXlsFile& file, int32_t index, const TCellAddress& linkedCell, const TSpinProperties& spin) {
  file.SetObjectSpinProperties(index, {}, spin);
  if (linkedCell.HasValue()) file.SetObjectLinkedCell(index, {}, linkedCell);
  return index;
}
}  // namespace

int32_t TXlsFile::AddComboBox(const TClientAnchor& anchor, std::u16string_view name, const TCellAddress& linkedCell,
                              const TCellAddressRange& inputRange, int32_t selection) {
  return TieList(*this, AddControl(TObjTemplate::ComboBox, anchor, {}, kCaptionCentred, name, 0), linkedCell,
                 inputRange, selection);
}

int32_t TXlsFile::AddListBox(const TClientAnchor& anchor, std::u16string_view name, const TCellAddress& linkedCell,
                             const TCellAddressRange& inputRange, int32_t selectionType, int32_t selection) {
  return TieList(*this, AddControl(TObjTemplate::ListBox, anchor, {}, kCaptionCentred, name, selectionType),
                 linkedCell, inputRange, selection);
}

int32_t TXlsFile::AddSpinButton(const TClientAnchor& anchor, std::u16string_view name, const TCellAddress& linkedCell,
                                const TSpinProperties& spin) {
  return TieScroller(*this, AddControl(TObjTemplate::Spinner, anchor, {}, kCaptionCentred, name, 0), linkedCell, spin);
}

int32_t TXlsFile::AddScrollBar(const TClientAnchor& anchor, std::u16string_view name, const TCellAddress& linkedCell,
                               const TSpinProperties& spin) {
  return TieScroller(*this, AddControl(TObjTemplate::ScrollBar, anchor, {}, kCaptionCentred, name, 0), linkedCell,
                     spin);
}

}  // namespace Vexilo
