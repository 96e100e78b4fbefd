/*
 * Holds the settings of pictures placed on a sheet or in a header or footer, and covers building,
 * copying and comparing them. The factories create an object and then apply a whole set of picture
 * options through chained setters. Copying has two depths: Clone copies member by member, while
 * CloneIntf starts from Clone and then replaces the shared parts with copies of their own.
 * Equality is layered the same way, with the base check running first and each derived class
 * adding its anchor and other own fields.
 */
#include "Core/drawing/ImageProperties.h"

#include <typeinfo>

#include "Core/drawing/ShapeProperties.h"

namespace Vexilo {

TBaseImageProperties& TBaseImageProperties::SetCropArea(const TCropArea& area) {
  // Different ways of being unset end in one stored form, so BaseFieldsEqual can compare crop
  // areas directly.
  cropArea_ = CropAreaIsUnset(area) ? ClearCropAreaZero() : area;
  return *this;
}

IBaseImageProperties TBaseImageProperties::Clone() const { return std::make_shared<TBaseImageProperties>(*this); }

IBaseImageProperties TBaseImageProperties::CloneIntf() const {
  IBaseImageProperties copy = Clone();
  // Clone has copied only the pointer, so until this step both objects refer to the same fill. An
  // absent fill stays absent.
  if (pictureFill_) copy->pictureFill_ = pictureFill_->CloneIntf();
  return copy;
}

// The picture fill takes no part, so two objects that differ only in their fill count as equal.
bool TBaseImageProperties::BaseFieldsEqual(const TBaseImageProperties& o) const {
  return fileName_ == o.fileName_ && cropArea_ == o.cropArea_ && transparentColor_ == o.transparentColor_ &&
         contrast_ == o.contrast_ && brightness_ == o.brightness_ && gamma_ == o.gamma_ && locked_ == o.locked_ &&
         print_ == o.print_ && published_ == o.published_ && macro_ == o.macro_ &&
         preferRelativeResize_ == o.preferRelativeResize_ && lockAspectRatio_ == o.lockAspectRatio_ &&
         biLevel_ == o.biLevel_ && grayscale_ == o.grayscale_;
}

bool TBaseImageProperties::IsEqual(const TBaseImageProperties* other) const {
  // The exact dynamic types must match, so a base object never equals a derived one. The overrides
  // rely on this for their static casts. A null other gives false.
  return other && typeid(*other) == typeid(*this) && BaseFieldsEqual(*other);
}

// The base CloneIntf builds its copy through this override; without it the copy would be a plain
// base object and lose the anchor.
IBaseImageProperties THeaderOrFooterImageProperties::Clone() const {
  return std::make_shared<THeaderOrFooterImageProperties>(*this);
}

IBaseImageProperties THeaderOrFooterImageProperties::CloneIntf() const {
  // The base copy carries the anchor already, and the fill is made the copy's own there.
  return TBaseImageProperties::CloneIntf();
}

bool THeaderOrFooterImageProperties::IsEqual(const TBaseImageProperties* other) const {
  if (!TBaseImageProperties::IsEqual(other)) return false;
  return CompareObjectExtent(anchor_, static_cast<const THeaderOrFooterImageProperties*>(other)->anchor_);
}

IHeaderOrFooterImageProperties CreateHeaderOrFooterImageProperties() {
  return std::make_shared<THeaderOrFooterImageProperties>();
}

// Takes the options by value so that the file name and macro strings can be moved out. It
// overwrites whatever file name was set before.
TBaseImageProperties& TBaseImageProperties::SetPictureOptions(TPictureOptions options) {
  return SetCropArea(options.CropArea)
      .SetFileName(std::move(options.FileName))
      .SetTransparentColor(options.TransparentColor)
      .SetBrightness(options.Brightness)
      .SetContrast(options.Contrast)
      .SetGamma(options.Gamma)
      .SetLocked(options.Locked)
      .SetPrint(options.Print)
      .SetPublished(options.Published)
      .SetDisabled(options.Disabled)
      .SetDefaultSize(options.DefaultSize)
      .SetAutoFill(options.AutoFill)
      .SetAutoLine(options.AutoLine)
      .SetMacro(std::move(options.Macro))
      .SetPreferRelativeResize(options.PreferRelativeResize)
      .SetLockAspectRatio(options.LockAspectRatio)
      .SetBiLevel(options.BiLevel)
      .SetGrayscale(options.Grayscale);
}

IHeaderOrFooterImageProperties CreateHeaderOrFooterImagePropertiesFull(const THeaderOrFooterAnchor& anchor,
                                                                       TPictureOptions options) {
  auto properties = CreateHeaderOrFooterImageProperties();
  properties->SetAnchor(anchor);
  properties->SetPictureOptions(std::move(options));
  return properties;
}

TImageProperties::TImageProperties(const TClientAnchor& anchor, std::u16string shapeName, std::u16string fileName)
    : anchor_(anchor), shapeName_(std::move(shapeName)) {
  SetFileName(std::move(fileName));
  SetIsPicture(true);
}

IBaseImageProperties TImageProperties::Clone() const { return std::make_shared<TImageProperties>(*this); }

IBaseImageProperties TImageProperties::CloneIntf() const {
  IBaseImageProperties copy = TBaseImageProperties::CloneIntf();
  // The cast holds because Clone made the copy as a TImageProperties.
  auto& image = static_cast<TImageProperties&>(*copy);
  if (shapeProperties_) image.shapeProperties_ = shapeProperties_->Clone();
  return copy;
}

bool TImageProperties::IsEqual(const TBaseImageProperties* other) const {
  if (!TBaseImageProperties::IsEqual(other)) return false;
  const auto& o = static_cast<const TImageProperties&>(*other);
  return anchor_.Equals(o.anchor_) && shapeName_ == o.shapeName_ && altText_ == o.altText_;
}

// The shift is applied to a deep copy, so this object keeps its own anchor.
IImageProperties TImageProperties::ToOneBased() const {
  auto copy = std::static_pointer_cast<TImageProperties>(CloneIntf());
  copy->ShiftAnchorDown();
  return copy;
}

IImageProperties TImageProperties::ToZeroBased() const {
  auto copy = std::static_pointer_cast<TImageProperties>(CloneIntf());
  copy->ShiftAnchorUp();
  return copy;
}

// Changes this object in place, unlike ToOneBased, which returns a shifted copy.
TImageProperties& TImageProperties::ShiftAnchorDown() {
  anchor_ = anchor_.ShiftDown();
  return *this;
}

TImageProperties& TImageProperties::ShiftAnchorUp() {
  anchor_ = anchor_.ShiftUp();
  return *this;
}

IImageProperties CreateImageProperties(const TClientAnchor& anchor, std::u16string fileName) {
  return std::make_shared<TImageProperties>(anchor, u"", std::move(fileName));
}

IImageProperties CreateImagePropertiesNamed(const TClientAnchor& anchor, std::u16string shapeName,
                                            std::u16string fileName) {
  return std::make_shared<TImageProperties>(anchor, std::move(shapeName), std::move(fileName));
}

IImageProperties CreateImagePropertiesFull(const TClientAnchor& anchor, std::u16string shapeName,
                                           std::u16string altText, TPictureOptions options) {
  // The file name passed here is only provisional: SetPictureOptions below replaces it with the
  // one in the options.
  auto properties = std::make_shared<TImageProperties>(anchor, std::move(shapeName), u"");
  properties->SetAltText(std::move(altText));
  properties->SetPictureOptions(std::move(options));
  return properties;
}

}  // namespace Vexilo
