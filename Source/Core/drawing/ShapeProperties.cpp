/*
 * Implements the drawing object and its list of children, which nest to form a tree of groups.
 * Cloning walks that tree and builds a separate one. For a group with no anchor of its own, the
 * effective options come from its first child, and in a narrower case the effective anchor does
 * too; the description is read from those effective options.
 */
#include "Core/drawing/ShapeProperties.h"

#include "Core/base/VexiloException.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

constexpr int32_t kWordArtTextOption = 0xC0;
constexpr int32_t kShapeNameOption = 0xC1;
constexpr int32_t kAlternativeTextOption = 0x381;

}  // namespace

const IShapeProperties& TShapePropertiesList::GetItem(int32_t index) const {
  if (index < 0 || index >= Count()) throw EArgumentOutOfRange(u"Index out of bounds");
  return items_[size_t(index)];
}

std::unique_ptr<TShapePropertiesList> TShapePropertiesList::Clone() const {
  auto copy = std::make_unique<TShapePropertiesList>();
  // Null entries stay null in the copy, so each child keeps its index.
  for (const IShapeProperties& item : items_) copy->Add(item ? item->Clone() : nullptr);
  return copy;
}

TRichString TShapeProperties::GetRichText(IDrawingWorkbook* workbook) const {
  return text_.IsEmpty() ? TRichString() : text_.ToRichString(workbook, shapeFont_.get());
}

IShapeProperties TShapeProperties::GetChild(int32_t index) const { return children_->GetItem(index - 1); }

// A field added to the class must be copied here too, or clones get its initial value instead.
IShapeProperties TShapeProperties::Clone() const {
  IShapeProperties copy = CreateShapeProperties();
  TShapeProperties& c = *copy;
  c.shapeId_ = shapeId_;
  c.text_ = text_;
  c.textOptions_ = textOptions_;
  c.textRotation_ = textRotation_;
  c.rotateTextWithShape_ = rotateTextWithShape_;
  c.flipH_ = flipH_;
  c.flipV_ = flipV_;
  c.anchor_ = anchor_;
  c.children_ = children_->Clone();
  c.shapeType_ = shapeType_;
  c.objectType_ = objectType_;
  c.shapeName_ = shapeName_;
  c.objectPath_ = objectPath_;
  c.shapeOptions_ = shapeOptions_ ? shapeOptions_->Clone() : nullptr;
  c.print_ = print_;
  c.visible_ = visible_;
  c.shapeGeom_ = shapeGeom_ ? shapeGeom_->Clone() : nullptr;
  c.shapeFont_ = shapeFont_ ? shapeFont_->Clone() : nullptr;
  c.hasPictureFormula_ = hasPictureFormula_;
  c.isInternal_ = isInternal_;
  c.tag_ = tag_;
  return copy;
}

std::u16string TShapeProperties::GetDescription() const {
  const IShapeOptionList options = GetEffectiveShapeOptions();
  if (!options) return {};
  // Empty text counts as missing and moves on to the next option. The last resort, shapeName_, is
  // this shape's own name even when the options come from a child.
  for (const int32_t option : {kAlternativeTextOption, kWordArtTextOption}) {
    std::u16string text = options->GetString(option, u"");
    if (!text.empty()) return text;
  }
  return options->GetString(kShapeNameOption, shapeName_);
}

std::u16string TShapeProperties::GetPathBelowTopObject() const {
  if (objectPath_.empty() || objectPath_[0] != u'\\') return {};
  const size_t second = objectPath_.find(u'\\', 1);
  return second == std::u16string::npos ? std::u16string() : objectPath_.substr(second + 1);
}

std::u16string TShapeProperties::GetShapeIdPath() const { return u"|" + IntToStrMode(shapeId_, 0); }

IShapeOptionList TShapeProperties::GetEffectiveShapeOptions() const {
  // Nested groups are followed down until a shape has an anchor or no children; a null first child
  // ends the search with null.
  if (anchor_.HasValue() || ChildCount() == 0) return shapeOptions_;
  const IShapeProperties& first = children_->GetItem(0);
  return first ? first->GetEffectiveShapeOptions() : nullptr;
}

TClientAnchor TShapeProperties::GetEffectiveAnchor() const {
  // A lone child is not enough: at least two are needed. The search goes one level only, so the
  // child's own anchor is returned even if it is null too.
  if (anchor_.IsNull() && ChildCount() > 1) {
    const IShapeProperties& first = children_->GetItem(0);
    if (first && first->GetShapeType() == 0) return first->GetAnchor();
  }
  return anchor_;
}

IShapeProperties CreateShapeProperties() { return std::make_shared<TShapeProperties>(); }

}  // namespace Vexilo
