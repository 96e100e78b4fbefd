// The properties of a comment as the workbook interface hands them out, read from the comment's box.
#include <memory>

#include "Core/colors/SystemColors.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeOptionFill.h"
#include "Core/drawing/ShapeOptionList.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

// Shape options of a comment box.
constexpr int32_t kLockAspectRatio = 0x07F;  // protection flags: bit 7
constexpr int32_t kFitShapeToText = 0x0BF;   // text flags: bit 1
constexpr int32_t kFillColor = 0x181;
constexpr int32_t kFillFlags = 0x1BF;        // bit 4: filled
constexpr int32_t kLineColor = 0x1C0;
constexpr int32_t kLineFlags = 0x1FF;        // bit 3: line drawn
constexpr int32_t kDescription = 0x381;
constexpr int32_t kShapeFlags = 0x3BF;       // bit 1: hidden

// A box without colours of its own is pale yellow with a line in the window-text colour (system
// colour 8), as new comment boxes are; system colours the engine does not know fall back to the
// tooltip background (24) and the window text.
constexpr int64_t kDefaultFill = 0xE1FFFF;  // red 255, green 255, blue 225
constexpr int64_t kDefaultLine = 0x08000040;
constexpr int32_t kInfoBackgroundIndex = 24, kWindowTextIndex = 8;

}  // namespace

void TSheet::DeleteDrawingObject(int32_t index, std::u16string_view path) {
  if (!Drawing.Cache().Patriarch) RaiseXlsError(XlsErr::EscherLoadError);
  TEscherContainerRecord* container = Drawing.FindObjectContainer(index, path);
  if (Notes.DeleteByBox(CommentShapes.ShapeFor(container))) return;
  Drawing.DeleteObject(index, path);
}

ICommentProperties TSheet::GetCommentProperties(int32_t row, int32_t indexInRow) const {
  const std::vector<TNoteRecord*> notes = Notes.GetRow(row);
  if (indexInRow < 0 || size_t(indexInRow) >= notes.size()) return nullptr;
  TNoteRecord& note = *notes[size_t(indexInRow)];
  if (note.Shape == nullptr) return nullptr;
  const ICommentShape& box = *note.Shape;
  IShapeOptionList options = box.ShapeOptions();
  if (!options) options = CreateShapeOptionList();
  const IFillStyle fill = ShapeOptionToSolidFill(*options, kFillColor, SystemColorFromWinIndex(kInfoBackgroundIndex),
                                                 kDefaultFill);
  const IFillStyle line = ShapeOptionToSolidFill(*options, kLineColor, SystemColorFromWinIndex(kWindowTextIndex),
                                                 kDefaultLine);
  std::shared_ptr<TObjectTextProperties> text;
  if (TCommentTextBox textBox; box.GetTextBox(textBox))
    text = std::make_shared<TObjectTextProperties>(textBox.LockText, textBox.HorizontalAlignment,
                                                   textBox.VerticalAlignment, textBox.Rotation);
  const TCommentObjectFlags flags = box.ObjectFlags();
  return CreateCommentPropertiesFull(
      note.GetAnchor(),
      {.Hidden = options->GetBool(kShapeFlags, false, 1),
       .Line = CreateShapeLine(options->GetBool(kLineFlags, true, 3), line ? CreateLineStyle(line) : nullptr),
       .Fill = CreateShapeFill(options->GetBool(kFillFlags, true, 4), fill),
       .AutoSize = options->GetBool(kFitShapeToText, false, 1),
       .TextProperties = text,
       .LockAspectRatio = options->GetBool(kLockAspectRatio, false, 7),
       .AltText = options->GetString(kDescription, u""),
       .AutoLine = flags.AutoLine,
       .AutoFill = flags.AutoFill,
       .DefaultSize = flags.DefaultSize,
       .Disabled = flags.Disabled,
       .Published = flags.Published,
       .Print = flags.Print,
       .Locked = flags.Locked,
       .CropArea = ClearCropAreaZero()});
}

}  // namespace Vexilo
