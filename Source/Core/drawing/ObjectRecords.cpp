/*
 * Builds, compares and copies the small value records that accompany sheet objects, and sorts the
 * shape ids of a drawing into groups. The records keep nothing between calls. The object list
 * does: AddToGroup measures each level against the one it stored last, so shapes must arrive level
 * by level.
 */
#include "Core/drawing/ObjectRecords.h"

#include <algorithm>

#include "Core/errors/CoreErrors.h"

namespace Vexilo {

TCropArea InitCropArea(int32_t top, int32_t bottom, int32_t left, int32_t right) { return {top, bottom, left, right}; }
TCropArea ClearCropAreaUnset() { return {-1, -1, -1, -1}; }
TCropArea ClearCropAreaZero() { return {}; }

bool CropAreaIsUnset(const TCropArea& area) {
  // One side of 0 or more is enough to count as set: {-1, -1, -1, 0} is a crop, not "unset".
  return area.CropFromTop < 0 && area.CropFromBottom < 0 && area.CropFromLeft < 0 && area.CropFromRight < 0;
}

THeaderOrFooterAnchor InitObjectExtent(int64_t width, int64_t height) { return {width, height}; }

bool ObjectExtentIsEmpty(const THeaderOrFooterAnchor& anchor) { return anchor.Width == 0 && anchor.Height == 0; }

bool CompareObjectExtent(const THeaderOrFooterAnchor& a, const THeaderOrFooterAnchor& b) {
  if (ObjectExtentIsEmpty(a) && ObjectExtentIsEmpty(b)) return true;
  return a.Width == b.Width && a.Height == b.Height;
}

void TExcelObjectList::Reverse() { std::reverse(items_.begin(), items_.end()); }

void TExcelObjectList::AddToGroup(int32_t level, int64_t shapeId) {
  if (!trackGroups_) return;
  if (level != level_) {
    // Starting at level 0, the calls (0, 5), (0, 6), (1, 7) leave {5, 6} closed and {7} current. A
    // drop in level or a jump of two raises the error.
    if (level != level_ + 1) RaiseCoreError(VxlErr::InternalError);
    closedGroups_.push_back(std::move(currentGroup_));
    // A moved-from vector has no guaranteed content, so it is emptied before the next group uses
    // it.
    currentGroup_.clear();
    level_ = level;
  }
  currentGroup_.push_back(shapeId);
}

TSpinProperties InitSpinProperties() { return {0, 0, 0, 0, 16}; }

TSpinProperties CreateSpinProperties(int32_t min, int32_t max, int32_t incr, int32_t page, int32_t width) {
  return {min, max, incr, page, width};
}

std::unique_ptr<TObjectTextProperties> TObjectTextProperties::CreateDefault(bool lockText) {
  return std::make_unique<TObjectTextProperties>(lockText, 1, 0, 0);
}

std::unique_ptr<TObjectTextProperties> TObjectTextProperties::Clone() const {
  return std::make_unique<TObjectTextProperties>(*this);
}

bool TObjectTextProperties::Equals(const TObjectTextProperties* a, const TObjectTextProperties* b) {
  // Settles every case with a null, so both pointers can be dereferenced below.
  if (!a || !b) return !a && !b;
  return a->LockText == b->LockText && a->HorizontalAlignment == b->HorizontalAlignment &&
         a->VerticalAlignment == b->VerticalAlignment && a->TextRotation == b->TextRotation;
}

std::unique_ptr<TObjectTextProperties> CloneObjectTextProperties(const TObjectTextProperties* properties) {
  return properties ? properties->Clone() : nullptr;
}

}  // namespace Vexilo
