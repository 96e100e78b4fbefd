/*
 * Builds, copies and compares the description of a drawing object and of a comment box. The full
 * factories construct an object at its anchor and then pass the options through Assign, which also
 * supplies the text properties and child list that the anchor constructor leaves null. Clone
 * duplicates the object but shares what its pointers lead to, while CloneIntf takes the base
 * class's copy and gives it its own text, fill, line, body and children. The default comment box
 * goes through the same factory.
 */
#include "Core/drawing/ObjectProperties.h"

#include "Core/cells/XlsCellRange.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

namespace {

template <class T>
std::shared_ptr<T> CopyOf(const std::shared_ptr<T>& value) {
  return value ? std::make_shared<T>(*value) : nullptr;
}

bool ShapeFillsEqual(const IShapeFill& a, const IShapeFill& b) { return !a || !b ? !a && !b : a->Equals(*b); }
bool ShapeLinesEqual(const IShapeLine& a, const IShapeLine& b) { return !a || !b ? !a && !b : a->Equals(*b); }
bool ShapeEffectsEqual(const IShapeEffects& a, const IShapeEffects& b) {
  return !a || !b ? !a && !b : a->Equals(*b);
}

}  // namespace

TObjectProperties::TObjectProperties()
    : TextProperties(TObjectTextProperties::CreateDefault(true)),
      Children(std::make_shared<std::vector<IObjectProperties>>()) {
  MarkAsObject();
  SetLockAspectRatio(false);
}

// Leaves TextProperties and Children null, unlike the default constructor; code that uses such an
// object must check them or run Assign first.
TObjectProperties::TObjectProperties(const TClientAnchor& anchor, std::u16string shapeName)
    : TImageProperties(anchor, std::move(shapeName), u"") {
  MarkAsObject();
  SetLockAspectRatio(false);
}

IBaseImageProperties TObjectProperties::Clone() const { return std::make_shared<TObjectProperties>(*this); }

// Expects copy to be a member-wise copy of this object, whose pointers still lead to this object's
// data and are replaced one by one. ChartSpace is not replaced and stays shared.
void TObjectProperties::CopyOwnedInto(TObjectProperties& copy) const {
  if (TextProperties) copy.TextProperties = TextProperties->Clone();
  copy.Fill = Fill ? Fill->Clone() : nullptr;
  copy.Line = Line ? Line->Clone() : nullptr;
  copy.EffectReference = EffectReference ? EffectReference->Clone() : nullptr;
  copy.BodyProperties = CopyOf(BodyProperties);
  copy.ComboBox = CopyOf(ComboBox);
  if (Children) {
    copy.Children = std::make_shared<std::vector<IObjectProperties>>();
    for (const IObjectProperties& child : *Children) {
      // Each child copies itself through its virtual CloneIntf, so nested groups are copied to
      // their full depth; a null child keeps its place in the list.
      copy.Children->push_back(child ? std::static_pointer_cast<TObjectProperties>(child->CloneIntf()) : nullptr);
    }
  }
}

IBaseImageProperties TObjectProperties::CloneIntf() const {
  IBaseImageProperties copy = TImageProperties::CloneIntf();
  // The cast needs the base class's copy to be a TObjectProperties or a subclass of it.
  CopyOwnedInto(static_cast<TObjectProperties&>(*copy));
  return copy;
}

bool TObjectProperties::IsEqual(const TBaseImageProperties* other) const {
  // Has to come first: the dereference and cast below rely on it to turn away null and objects of
  // another class.
  if (!TImageProperties::IsEqual(other)) return false;
  const auto& o = static_cast<const TObjectProperties&>(*other);
  // Children, position, size, check state, linked cell, combo-box and spin settings take no part,
  // so objects that differ only there count as equal.
  return TObjectTextProperties::Equals(TextProperties.get(), o.TextProperties.get()) && AutoSize == o.AutoSize &&
         ShapeFillsEqual(Fill, o.Fill) && ShapeLinesEqual(Line, o.Line) &&
         ShapeEffectsEqual(EffectReference, o.EffectReference) && Effects == o.Effects &&
         ClickHyperlink == o.ClickHyperlink && HoverHyperlink == o.HoverHyperlink && Text.Equals(o.Text) &&
         BodyPrEquals(BodyProperties.get(), o.BodyProperties.get()) && ListStyleXml == o.ListStyleXml &&
         Hidden == o.Hidden && Shading3D == o.Shading3D;
}

TRichString TObjectProperties::GetRichText(IDrawingWorkbook* workbook) const {
  return Text.IsEmpty() ? TRichString() : Text.ToRichString(workbook, nullptr);
}

// Text, effects, hyperlinks, body and control settings are not among the options and keep their
// values.
void TObjectProperties::Assign(TObjectPropertyOptions options) {
  Shading3D = options.Shading3D;
  Hidden = options.Hidden;
  Line = std::move(options.Line);
  Fill = std::move(options.Fill);
  AutoSize = options.AutoSize;
  TextProperties =
      options.TextProperties ? std::move(options.TextProperties) : TObjectTextProperties::CreateDefault(true);
  if (!Children) Children = std::make_shared<std::vector<IObjectProperties>>();
  SetAltText(std::move(options.AltText));
  SetShapeName(std::move(options.ShapeName));
  // The options carry no resize, grayscale or black-and-white flag, so the chain ends by setting
  // all three to false; for PreferRelativeResize that overrides the base default of true.
  SetLockAspectRatio(options.LockAspectRatio)
      .SetMacro(std::move(options.Macro))
      .SetAutoLine(options.AutoLine)
      .SetAutoFill(options.AutoFill)
      .SetDefaultSize(options.DefaultSize)
      .SetDisabled(options.Disabled)
      .SetPublished(options.Published)
      .SetPrint(options.Print)
      .SetLocked(options.Locked)
      .SetGamma(options.Gamma)
      .SetContrast(options.Contrast)
      .SetBrightness(options.Brightness)
      .SetTransparentColor(options.TransparentColor)
      .SetCropArea(options.CropArea)
      .SetFileName(std::move(options.FileName))
      .SetPreferRelativeResize(false)
      .SetGrayscale(false)
      .SetBiLevel(false);
}

IObjectProperties CreateObjectProperties() { return std::make_shared<TObjectProperties>(); }

IObjectProperties CreateObjectPropertiesAt(const TClientAnchor& anchor, std::u16string shapeName) {
  return std::make_shared<TObjectProperties>(anchor, std::move(shapeName));
}

IObjectProperties CreateObjectPropertiesFull(const TClientAnchor& anchor, TObjectPropertyOptions options) {
  auto properties = std::make_shared<TObjectProperties>(anchor, u"");
  properties->Assign(std::move(options));
  return properties;
}

// Overridden so that the copy is a TCommentProperties; the inherited version would make a plain
// TObjectProperties.
IBaseImageProperties TCommentProperties::Clone() const { return std::make_shared<TCommentProperties>(*this); }

IBaseImageProperties TCommentProperties::CloneIntf() const { return TObjectProperties::CloneIntf(); }

void TCommentProperties::SetTextProperties(std::shared_ptr<TObjectTextProperties> properties) {
  TextProperties = properties ? std::move(properties) : TObjectTextProperties::CreateDefault(true);
}

ICommentProperties CreateCommentPropertiesFull(const TClientAnchor& anchor, TObjectPropertyOptions options) {
  auto properties = std::make_shared<TCommentProperties>(anchor, u"");
  properties->Assign(std::move(options));
  return properties;
}

ICommentProperties DefaultCommentProperties(int32_t row, int32_t col, IRowColSize* sizes,
                                            const TXlsCellRange* mergedBlock) {
  // For a cell in row 3, column 2 whose block reaches column 4, the anchor starts in row 2, column
  // 5; without a block it starts in column 3.
  const int32_t lastCol = mergedBlock && mergedBlock->HasValue ? mergedBlock->Right : col;
  const TClientAnchor anchor = TClientAnchor::FromPixels(3, row - 1, 8, lastCol + 1, 14, 75, 130, sizes);
  // Options not named keep their defaults, so the box is locked and printed, and Assign gives it
  // default text properties.
  return CreateCommentPropertiesFull(anchor, {.Hidden = true,
                                              .Line = CreateShapeLine(true, nullptr),
                                              .Fill = CreateShapeFill(true, nullptr),
                                              .AutoLine = true,
                                              .CropArea = ClearCropAreaZero()});
}

ICommentProperties CreateDefaultCommentProperties(int32_t row, int32_t col, const TExcelFile* workbook,
                                                  IRowColSize* sizes) {
  TXlsCellRange block;
  // The tests run left to right, so the block is looked up only in a workbook with an active
  // sheet. The pointer to this local is read during the call below and not kept.
  const bool merged = workbook && workbook->GetActiveSheet() > 0 && workbook->GetMergedCellRange(row, col, block);
  return DefaultCommentProperties(row, col, sizes, merged ? &block : nullptr);
}

}  // namespace Vexilo
