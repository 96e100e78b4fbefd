#pragma once
// The small records that travel with the properties of sheet objects: crop areas, header and
// footer picture sizes, printer-driver bytes, object-id lists of a drawing, cell-address ranges,
// spin and scroll-bar settings, text settings of drawing objects and DrawingML points.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Nullable.h"
#include "Core/cells/CellAddress.h"
#include "Core/graphics/DrawingCoordinate.h"

namespace Vexilo {

// Crop from each side; all four negative stands for "not set".
struct TCropArea {
  int32_t CropFromTop = 0, CropFromBottom = 0, CropFromLeft = 0, CropFromRight = 0;
  bool operator==(const TCropArea&) const = default;
};
TCropArea InitCropArea(int32_t top, int32_t bottom, int32_t left, int32_t right);
TCropArea ClearCropAreaUnset();  // all -1
TCropArea ClearCropAreaZero();
inline TCropArea ClearObjectExtent() { return ClearCropAreaZero(); }  // all 0, as ClearCropAreaZero
bool CropAreaIsUnset(const TCropArea& area);
inline bool EqualCropArea(const TCropArea& a, const TCropArea& b) { return a == b; }

// The size of a header or footer picture; empty when both are 0.
struct THeaderOrFooterAnchor {
  int64_t Width = 0, Height = 0;
};
THeaderOrFooterAnchor InitObjectExtent(int64_t width, int64_t height);
inline void ClearObjectExtent16(THeaderOrFooterAnchor& anchor) { anchor = {}; }  // empty: both 0
inline THeaderOrFooterAnchor CopyObjectExtent(const THeaderOrFooterAnchor& anchor) { return anchor; }
bool ObjectExtentIsEmpty(const THeaderOrFooterAnchor& anchor);
inline bool ObjectExtentHasValue(const THeaderOrFooterAnchor& anchor) { return !ObjectExtentIsEmpty(anchor); }
bool CompareObjectExtent(const THeaderOrFooterAnchor& a, const THeaderOrFooterAnchor& b);
// The length of the anchor's body in the binary header-anchor record.
constexpr int32_t ObjectExtentSize() { return 8; }

// The printer driver's settings as the file stores them; empty for none.
class TPrinterDriverSettings {
 public:
  void SetData(const std::vector<uint8_t>& data) { data_ = data; }
  const std::vector<uint8_t>& GetData() const { return data_; }
  void Reset() { data_.clear(); }
  void Clear() { data_.clear(); }
  bool IsEmpty() const { return data_.empty(); }
  bool HasData() const { return !data_.empty(); }

 private:
  std::vector<uint8_t> data_;
};

struct TIdAndShapeId {
  int32_t ObjectIndex = 0;
  int64_t ShapeId = 0;
  static TIdAndShapeId Create(int32_t objectIndex, int64_t shapeId) { return {objectIndex, shapeId}; }
};

// The objects of a drawing by index and shape id; with group tracking also the shape ids of each
// group, level by level.
class TExcelObjectList {
 public:
  explicit TExcelObjectList(bool trackGroups = false, int32_t level = 0) : trackGroups_(trackGroups), level_(level) {}
  void Add(int32_t objectIndex, int64_t shapeId) { items_.push_back(TIdAndShapeId::Create(objectIndex, shapeId)); }
  void Reverse();
  int32_t Count() const { return int32_t(items_.size()); }
  const TIdAndShapeId& operator[](int32_t index) const { return items_.at(size_t(index)); }
  bool HasGroups() const { return trackGroups_; }
  // A shape of the group at this level; a level one deeper closes the group being filled. Any
  // other level change is an internal error (VxlErr 0).
  void AddToGroup(int32_t level, int64_t shapeId);
  const std::vector<std::vector<int64_t>>& ClosedGroups() const { return closedGroups_; }
  const std::vector<int64_t>& CurrentGroup() const { return currentGroup_; }
  int32_t Level() const { return level_; }

 private:
  std::vector<TIdAndShapeId> items_;
  bool trackGroups_;
  int32_t level_;
  std::vector<std::vector<int64_t>> closedGroups_;
  std::vector<int64_t> currentGroup_;
};

// Minimum, maximum, increment, page step and the width of the arrows or scroll bar.
struct TSpinProperties {
  int32_t Min = 0, Max = 0, Incr = 0, Page = 0, Width = 0;
  bool operator==(const TSpinProperties&) const = default;
};
TSpinProperties InitSpinProperties();  // all 0, width 16
TSpinProperties CreateSpinProperties(int32_t min, int32_t max, int32_t incr, int32_t page, int32_t width);
inline TSpinProperties CopySpinProperties(const TSpinProperties& spin) { return spin; }
// All five 0, the width too (unlike InitSpinProperties).
inline TSpinProperties ClearSpinProperties() { return {}; }
inline void ClearSpinPropertiesRecord(TSpinProperties& spin) { spin = ClearSpinProperties(); }
inline bool SpinPropertiesIsEmpty(const TSpinProperties& spin) { return spin == TSpinProperties{}; }
inline bool NotSpinPropertiesIsEmpty(const TSpinProperties& spin) { return !SpinPropertiesIsEmpty(spin); }

// The text settings of a drawing object: locked text, alignments and rotation (0 none, 1 upward,
// 2 downward, 3 stacked).
class TObjectTextProperties {
 public:
  TObjectTextProperties(bool lockText, int32_t horizontalAlignment, int32_t verticalAlignment, int32_t rotation)
      : LockText(lockText), HorizontalAlignment(horizontalAlignment), VerticalAlignment(verticalAlignment),
        TextRotation(rotation) {}
  virtual ~TObjectTextProperties() = default;
  // Horizontal alignment 1, vertical 0, no rotation.
  static std::unique_ptr<TObjectTextProperties> CreateDefault(bool lockText);
  virtual std::unique_ptr<TObjectTextProperties> Clone() const;
  // Two absent ones are equal, one absent is not.
  static bool Equals(const TObjectTextProperties* a, const TObjectTextProperties* b);

  bool LockText;
  int32_t HorizontalAlignment;
  int32_t VerticalAlignment;
  int32_t TextRotation;
};
std::unique_ptr<TObjectTextProperties> CloneObjectTextProperties(const TObjectTextProperties* properties);

struct TDrawingPoint {
  TDrawingCoordinate X, Y;
  static TDrawingPoint Create(TDrawingCoordinate x, TDrawingCoordinate y) { return {x, y}; }
  void Clear() { *this = {}; }
  // The point at the origin, as Clear leaves it.
  void Init() { Clear(); }
  bool operator==(const TDrawingPoint&) const = default;
};
// Create, and the conversion from a point (FromPoint), give one that holds the point.
using TNullableDrawingPoint = Nullable<TDrawingPoint>;

}  // namespace Vexilo
