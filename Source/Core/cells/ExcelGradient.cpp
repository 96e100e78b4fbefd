/*
 * Builds, copies, compares and hashes gradient fills: a list of stops plus either a rotation angle
 * or four side positions. Each derived Equals first makes sure of the other object's type, then
 * lets the base compare kind and stops, and last compares its own numbers exactly. The derived
 * hashes wrap the base hash in the same way, so a new field belongs in both methods. Callers
 * holding pointers that may be null go through GradientsEqual.
 */
#include "Core/cells/ExcelGradient.h"

#include "Core/errors/CoreErrors.h"
#include "Core/text/Hashing.h"

namespace Vexilo {

namespace {

double CheckedSide(const char16_t* name, double value) {
  // Both ends, 0 and 1, are accepted. The negated form also rejects NaN, for which every
  // comparison is false; testing value < 0 || value > 1 would let it pass.
  if (!(value >= 0 && value <= 1)) RaiseCoreError(VxlErr::ParameterOutOfRange, {name, value, 0, 1});
  return value;
}

}  // namespace

bool TExcelGradient::Equals(const TExcelGradient* other) const {
  if (other == nullptr || other->type_ != type_) return false;
  if (stops_.empty()) return other->stops_.empty();
  return stops_ == other->stops_;
}

int32_t TExcelGradient::GetHashCode() const {
  int32_t stopsHash = 0;
  // Each step feeds the previous result back in, so every stop contributes; an empty list leaves
  // 0.
  for (const TGradientStop& stop : stops_) stopsHash = HashValues({stopsHash, stop.GetHashCode()});
  return HashValues({type_, stopsHash});
}

std::shared_ptr<TExcelGradient> TExcelLinearGradient::CreateEmptyIntf() {
  return std::make_shared<TExcelLinearGradient>(TGradientStops{}, 0);
}

std::shared_ptr<TExcelGradient> TExcelLinearGradient::CreateIntf(TGradientStops stops, double angle) {
  return std::make_shared<TExcelLinearGradient>(std::move(stops), angle);
}

std::shared_ptr<TExcelGradient> TExcelLinearGradient::NewCopy() const {
  return std::make_shared<TExcelLinearGradient>(*this);
}

bool TExcelLinearGradient::Equals(const TExcelGradient* other) const {
  auto* linear = dynamic_cast<const TExcelLinearGradient*>(other);
  // A null argument fails the cast and ends here. Equal stops with angles 45 and 90 are different
  // gradients.
  return linear != nullptr && TExcelGradient::Equals(other) && linear->rotationAngle_ == rotationAngle_;
}

int32_t TExcelLinearGradient::GetHashCode() const {
  return HashValues({TExcelGradient::GetHashCode(), rotationAngle_});
}

TExcelRectangularGradient::TExcelRectangularGradient(TGradientStops stops, double top, double left,
                                                     double bottom, double right)
    : TExcelGradient(TGradientType::Rectangular, std::move(stops)) {
  // Going through the setters applies the range check at construction too. The order decides which
  // error appears: top 2 with left -1 reports Top.
  SetTop(top);
  SetLeft(left);
  SetBottom(bottom);
  SetRight(right);
}

std::shared_ptr<TExcelGradient> TExcelRectangularGradient::CreateEmptyIntf() {
  return std::make_shared<TExcelRectangularGradient>(TGradientStops{}, 0, 0, 0, 0);
}

std::shared_ptr<TExcelGradient> TExcelRectangularGradient::CreateIntf(TGradientStops stops, double top,
                                                                      double left, double bottom,
                                                                      double right) {
  return std::make_shared<TExcelRectangularGradient>(std::move(stops), top, left, bottom, right);
}

void TExcelRectangularGradient::SetTop(double value) { top_ = CheckedSide(u"Top", value); }
void TExcelRectangularGradient::SetLeft(double value) { left_ = CheckedSide(u"Left", value); }
void TExcelRectangularGradient::SetBottom(double value) { bottom_ = CheckedSide(u"Bottom", value); }
void TExcelRectangularGradient::SetRight(double value) { right_ = CheckedSide(u"Right", value); }

std::shared_ptr<TExcelGradient> TExcelRectangularGradient::NewCopy() const {
  return std::make_shared<TExcelRectangularGradient>(*this);
}

bool TExcelRectangularGradient::Equals(const TExcelGradient* other) const {
  auto* rect = dynamic_cast<const TExcelRectangularGradient*>(other);
  return rect != nullptr && TExcelGradient::Equals(other) && rect->top_ == top_ &&
         rect->left_ == left_ && rect->bottom_ == bottom_ && rect->right_ == right_;
}

int32_t TExcelRectangularGradient::GetHashCode() const {
  return HashValues({TExcelGradient::GetHashCode(), top_, left_, bottom_, right_});
}

bool GradientsEqual(const TExcelGradient* a, const TExcelGradient* b) {
  // When either pointer is null, a == b holds only if both are, so two missing gradients are equal
  // and a missing one differs from an empty one. It also keeps the call below from going through a
  // null a.
  if (a == nullptr || b == nullptr) return a == b;
  return a->Equals(b);
}

}  // namespace Vexilo
