#pragma once
// One drawing object as the workbook interface hands it out and takes it in: its Office Drawing
// options, anchor, text, names and flags, with the child shapes of a group. The drawing layer fills
// it from a shape's records, the DrawingML reader while reading a drawing part.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/cells/RichString.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/DrawingRichString.h"
#include "Core/drawing/ShapeOptionList.h"

namespace Vexilo {

class TShapeGeom;
using IShapeGeom = std::shared_ptr<TShapeGeom>;
class TShapeProperties;
using IShapeProperties = std::shared_ptr<TShapeProperties>;

// The child shapes of a group, 0-based.
class TShapePropertiesList {
 public:
  void Add(IShapeProperties shape) { items_.push_back(std::move(shape)); }
  int32_t Count() const { return int32_t(items_.size()); }
  // Range error outside the list.
  const IShapeProperties& GetItem(int32_t index) const;
  // A new list holding a clone of each item, in order.
  std::unique_ptr<TShapePropertiesList> Clone() const;

 private:
  std::vector<IShapeProperties> items_;
};

class TShapeProperties {
 public:
  TShapeProperties() : children_(std::make_unique<TShapePropertiesList>()) {}
  TShapeProperties(const TShapeProperties&) = delete;
  TShapeProperties& operator=(const TShapeProperties&) = delete;

  // The text with its fonts and colours resolved through the workbook and the shape font; empty
  // without text.
  TRichString GetRichText(IDrawingWorkbook* workbook) const;
  // 1-based; a range error outside 1..ChildCount.
  IShapeProperties GetChild(int32_t index) const;
  void AddChild(IShapeProperties child) { children_->Add(std::move(child)); }
  int32_t ChildCount() const { return children_->Count(); }
  // Every field copied; the children, options and shape font are clones of their own.
  IShapeProperties Clone() const;
  // The alternative text (option 0x381), else the WordArt text (0xC0), else option 0xC1 with the
  // shape name as its default; empty without options.
  std::u16string GetDescription() const;

  int32_t GetShapeType() const { return shapeType_; }
  void SetShapeType(int32_t value) { shapeType_ = value; }
  int32_t GetObjectType() const { return objectType_; }
  void SetObjectType(int32_t value) { objectType_ = value; }
  const std::u16string& GetShapeName() const { return shapeName_; }
  void SetShapeName(std::u16string name) { shapeName_ = std::move(name); }
  int64_t GetShapeId() const { return shapeId_; }
  TShapeProperties& SetShapeId(int64_t id) {
    shapeId_ = id;
    return *this;
  }
  // The object path without its top object: "\3\2\" gives "2\"; a path that does not start with a
  // backslash or has no second one gives "".
  std::u16string GetPathBelowTopObject() const;
  const std::u16string& GetObjectPath() const { return objectPath_; }
  void SetObjectPath(std::u16string path) { objectPath_ = std::move(path); }
  // "|" and the shape id.
  std::u16string GetShapeIdPath() const;
  const TDrawingRichString& GetText() const { return text_; }
  void SetText(const TDrawingRichString& text) { text_ = text; }
  int32_t GetTextOptions() const { return textOptions_; }
  void SetTextOptions(int32_t value) { textOptions_ = value; }
  int32_t GetTextRotation() const { return textRotation_; }
  void SetTextRotation(int32_t value) { textRotation_ = value; }
  bool GetRotateTextWithShape() const { return rotateTextWithShape_; }
  void SetRotateTextWithShape(bool value) { rotateTextWithShape_ = value; }
  const IShapeOptionList& GetShapeOptions() const { return shapeOptions_; }
  void SetShapeOptions(IShapeOptionList options) { shapeOptions_ = std::move(options); }
  const TClientAnchor& GetAnchor() const { return anchor_; }
  void SetAnchor(const TClientAnchor& anchor) { anchor_ = anchor; }
  // The DrawingML geometry read with the shape (custom, or a preset with the shape's own adjust
  // values); none for a shape of the binary drawing records.
  const IShapeGeom& GetShapeGeom() const { return shapeGeom_; }
  void SetShapeGeom(IShapeGeom geometry) { shapeGeom_ = std::move(geometry); }
  const IShapeFont& GetShapeFont() const { return shapeFont_; }
  void SetShapeFont(IShapeFont font) { shapeFont_ = std::move(font); }
  // The own options when the shape has an anchor or no children; else, for a group without an
  // anchor, its first child's (recursively).
  IShapeOptionList GetEffectiveShapeOptions() const;
  // The own anchor; for a group without one whose first child has shape type 0, that child's.
  TClientAnchor GetEffectiveAnchor() const;

  bool GetFlipH() const { return flipH_; }
  void SetFlipH(bool value) { flipH_ = value; }
  bool GetFlipV() const { return flipV_; }
  void SetFlipV(bool value) { flipV_ = value; }
  bool GetPrint() const { return print_; }
  void SetPrint(bool value) { print_ = value; }
  bool GetVisible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  bool GetHasPictureFormula() const { return hasPictureFormula_; }
  void SetHasPictureFormula(bool value) { hasPictureFormula_ = value; }
  // An autofilter drop-down or a comment box.
  bool GetIsInternal() const { return isInternal_; }
  void SetIsInternal(bool value) { isInternal_ = value; }
  // A value the engine only carries along: copied with the object, read nowhere.
  int32_t GetTag() const { return tag_; }
  void SetTag(int32_t value) { tag_ = value; }

 private:
  int64_t shapeId_ = 0;
  TDrawingRichString text_;
  int32_t textOptions_ = 0;
  int32_t textRotation_ = 0;
  bool rotateTextWithShape_ = false;
  bool flipH_ = false, flipV_ = false;
  TClientAnchor anchor_;
  std::unique_ptr<TShapePropertiesList> children_;
  int32_t shapeType_ = 0;
  int32_t objectType_ = -1;  // -1: no OBJ record
  std::u16string shapeName_;
  std::u16string objectPath_;
  IShapeOptionList shapeOptions_;
  bool print_ = true;
  bool visible_ = true;
  IShapeGeom shapeGeom_;
  IShapeFont shapeFont_;
  bool hasPictureFormula_ = false;
  bool isInternal_ = false;
  int32_t tag_ = 0;
};

IShapeProperties CreateShapeProperties();

}  // namespace Vexilo
