#pragma once
// Gradient fills of cells: linear (with a rotation angle) and rectangular (path) gradients with
// their colour stops. Fills hold them through shared pointers.

#include <cstdint>
#include <memory>

#include "Core/cells/GradientStop.h"

namespace Vexilo {

enum class TGradientType : int32_t { Linear = 0, Rectangular = 1 };

class TExcelGradient {
 public:
  virtual ~TExcelGradient() = default;

  TGradientType GradientType() const { return type_; }
  const TGradientStops& GetStops() const { return stops_; }
  void SetStops(TGradientStops stops) { stops_ = std::move(stops); }
  void SetStopCount(int32_t count) { stops_.resize(count < 0 ? 0 : size_t(count)); }

  // A new gradient of the same class with copies of the stops.
  virtual std::shared_ptr<TExcelGradient> NewCopy() const = 0;
  std::shared_ptr<TExcelGradient> CloneGradient() const { return NewCopy(); }
  // Same class, same type, equal stops (positions within the engine's double tolerance) and, for
  // the subclasses, exactly the same angle or rectangle.
  virtual bool Equals(const TExcelGradient* other) const;
  virtual int32_t GetHashCode() const;

 protected:
  TExcelGradient(TGradientType type, TGradientStops stops) : type_(type), stops_(std::move(stops)) {}
  TExcelGradient(const TExcelGradient&) = default;
  TExcelGradient& operator=(const TExcelGradient&) = default;

 private:
  TGradientType type_;
  TGradientStops stops_;
};

class TExcelLinearGradient : public TExcelGradient {
 public:
  TExcelLinearGradient(TGradientStops stops, double rotationAngle)
      : TExcelGradient(TGradientType::Linear, std::move(stops)), rotationAngle_(rotationAngle) {}
  static std::shared_ptr<TExcelGradient> CreateEmptyIntf();
  static std::shared_ptr<TExcelGradient> CreateIntf(TGradientStops stops, double rotationAngle);

  // Degrees, as the degree attribute of an Open XML gradient fill.
  double RotationAngle() const { return rotationAngle_; }
  void SetRotationAngle(double angle) { rotationAngle_ = angle; }

  std::shared_ptr<TExcelGradient> NewCopy() const override;
  bool Equals(const TExcelGradient* other) const override;
  int32_t GetHashCode() const override;

 private:
  double rotationAngle_;
};

class TExcelRectangularGradient : public TExcelGradient {
 public:
  // Each side is a fraction 0..1 of the cell; a value outside raises VxlErr 5 naming the side.
  TExcelRectangularGradient(TGradientStops stops, double top, double left, double bottom, double right);
  static std::shared_ptr<TExcelGradient> CreateEmptyIntf();
  static std::shared_ptr<TExcelGradient> CreateIntf(TGradientStops stops, double top, double left,
                                                    double bottom, double right);

  double Top() const { return top_; }
  double Left() const { return left_; }
  double Bottom() const { return bottom_; }
  double Right() const { return right_; }
  void SetTop(double value);
  void SetLeft(double value);
  void SetBottom(double value);
  void SetRight(double value);

  std::shared_ptr<TExcelGradient> NewCopy() const override;
  bool Equals(const TExcelGradient* other) const override;
  int32_t GetHashCode() const override;

 private:
  double top_ = 0;
  double left_ = 0;
  double bottom_ = 0;
  double right_ = 0;
};

// The object as a gradient, or null.
template <class T>
const TExcelGradient* AsExcelGradient(const T* object) {
  return dynamic_cast<const TExcelGradient*>(object);
}

// Two missing gradients are equal, one missing is unequal, else TExcelGradient::Equals.
bool GradientsEqual(const TExcelGradient* a, const TExcelGradient* b);

}  // namespace Vexilo
