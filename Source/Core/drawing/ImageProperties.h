#pragma once
// The options with which the workbook interface describes a picture: the picture itself, its crop
// and colour adjustments and the flags of its object; and the header or footer picture, which adds
// its size. Setters return the object so that settings can be chained.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/FillStyle.h"
#include "Core/drawing/ObjectRecords.h"

namespace Vexilo {

class TBaseImageProperties;
using IBaseImageProperties = std::shared_ptr<TBaseImageProperties>;

// The options of a picture as one value, for setting them all at once (written with designated
// initialisers); the defaults are a new picture's.
struct TPictureOptions {
  TCropArea CropArea{};
  std::u16string FileName{};
  int64_t TransparentColor = -1;  // -1: none
  int32_t Brightness = 0;
  int32_t Contrast = 65536;  // 16.16 fixed point, 1 = unchanged
  int32_t Gamma = 0;
  bool Locked = true;
  bool Print = true;
  bool Published = false;
  bool Disabled = false;
  bool DefaultSize = false;
  bool AutoFill = false;
  bool AutoLine = false;
  std::u16string Macro{};
  bool PreferRelativeResize = true;
  bool LockAspectRatio = true;
  bool BiLevel = false;
  bool Grayscale = false;
};

class TBaseImageProperties {
 public:
  TBaseImageProperties() = default;
  virtual ~TBaseImageProperties() = default;

  // A copy that shares the picture fill.
  virtual IBaseImageProperties Clone() const;
  // A copy with a picture fill of its own.
  virtual IBaseImageProperties CloneIntf() const;
  // Same class and the same file name, crop, colours, adjustments, locked, print, published,
  // macro, resize and aspect flags, black-and-white and grayscale; the other flags and the picture
  // fill are not compared.
  virtual bool IsEqual(const TBaseImageProperties* other) const;

  bool IsPicture() const { return isPicture_; }
  const std::u16string& GetFileName() const { return fileName_; }
  TBaseImageProperties& SetFileName(std::u16string value) { fileName_ = std::move(value); return *this; }
  const TCropArea& GetCropArea() const { return cropArea_; }
  // An unset area is stored as zeros.
  TBaseImageProperties& SetCropArea(const TCropArea& area);
  int64_t GetTransparentColor() const { return transparentColor_; }
  TBaseImageProperties& SetTransparentColor(int64_t value) { transparentColor_ = value; return *this; }
  int32_t GetContrast() const { return contrast_; }
  TBaseImageProperties& SetContrast(int32_t value) { contrast_ = value; return *this; }
  int32_t GetBrightness() const { return brightness_; }
  TBaseImageProperties& SetBrightness(int32_t value) { brightness_ = value; return *this; }
  int32_t GetGamma() const { return gamma_; }
  TBaseImageProperties& SetGamma(int32_t value) { gamma_ = value; return *this; }
  bool GetLocked() const { return locked_; }
  TBaseImageProperties& SetLocked(bool value) { locked_ = value; return *this; }
  bool GetPrint() const { return print_; }
  TBaseImageProperties& SetPrint(bool value) { print_ = value; return *this; }
  bool GetPublished() const { return published_; }
  TBaseImageProperties& SetPublished(bool value) { published_ = value; return *this; }
  bool GetDisabled() const { return disabled_; }
  TBaseImageProperties& SetDisabled(bool value) { disabled_ = value; return *this; }
  bool GetDefaultSize() const { return defaultSize_; }
  TBaseImageProperties& SetDefaultSize(bool value) { defaultSize_ = value; return *this; }
  bool GetAutoFill() const { return autoFill_; }
  TBaseImageProperties& SetAutoFill(bool value) { autoFill_ = value; return *this; }
  bool GetAutoLine() const { return autoLine_; }
  TBaseImageProperties& SetAutoLine(bool value) { autoLine_ = value; return *this; }
  const std::u16string& GetMacro() const { return macro_; }
  TBaseImageProperties& SetMacro(std::u16string value) { macro_ = std::move(value); return *this; }
  bool GetPreferRelativeResize() const { return preferRelativeResize_; }
  TBaseImageProperties& SetPreferRelativeResize(bool value) { preferRelativeResize_ = value; return *this; }
  bool GetLockAspectRatio() const { return lockAspectRatio_; }
  TBaseImageProperties& SetLockAspectRatio(bool value) { lockAspectRatio_ = value; return *this; }
  bool GetGrayscale() const { return grayscale_; }
  TBaseImageProperties& SetGrayscale(bool value) { grayscale_ = value; return *this; }
  bool GetBiLevel() const { return biLevel_; }
  TBaseImageProperties& SetBiLevel(bool value) { biLevel_ = value; return *this; }
  const IFillStyle& GetPictureFill() const { return pictureFill_; }
  TBaseImageProperties& SetPictureFill(IFillStyle fill) { pictureFill_ = std::move(fill); return *this; }
  // Every field of the options.
  TBaseImageProperties& SetPictureOptions(TPictureOptions options);

 protected:
  void SetIsPicture(bool value) { isPicture_ = value; }
  // The fields of this class compared, for the subclasses' IsEqual.
  bool BaseFieldsEqual(const TBaseImageProperties& other) const;

 private:
  std::u16string fileName_;
  TCropArea cropArea_;
  int64_t transparentColor_ = -1;  // -1: none
  int32_t contrast_ = 65536;       // 16.16 fixed point, 1 = unchanged
  int32_t brightness_ = 0;
  int32_t gamma_ = 0;
  bool locked_ = true, print_ = true;
  bool published_ = false, disabled_ = false, defaultSize_ = false, autoFill_ = false, autoLine_ = false;
  std::u16string macro_;
  bool preferRelativeResize_ = true, lockAspectRatio_ = true;
  bool grayscale_ = false, biLevel_ = false;
  bool isPicture_ = false;
  IFillStyle pictureFill_;
};

class THeaderOrFooterImageProperties;
using IHeaderOrFooterImageProperties = std::shared_ptr<THeaderOrFooterImageProperties>;

class THeaderOrFooterImageProperties : public TBaseImageProperties {
 public:
  THeaderOrFooterImageProperties() { SetIsPicture(true); }
  IBaseImageProperties Clone() const override;
  IBaseImageProperties CloneIntf() const override;
  bool IsEqual(const TBaseImageProperties* other) const override;

  const THeaderOrFooterAnchor& GetAnchor() const { return anchor_; }
  THeaderOrFooterImageProperties& SetAnchor(const THeaderOrFooterAnchor& anchor) {
    anchor_ = anchor;
    return *this;
  }

 private:
  THeaderOrFooterAnchor anchor_;
};

IHeaderOrFooterImageProperties CreateHeaderOrFooterImageProperties();
IHeaderOrFooterImageProperties CreateHeaderOrFooterImagePropertiesFull(const THeaderOrFooterAnchor& anchor,
                                                                       TPictureOptions options);

class TImageProperties;
using IImageProperties = std::shared_ptr<TImageProperties>;
class TShapeProperties;
using IShapeProperties = std::shared_ptr<TShapeProperties>;

// A picture or other object on a sheet: the options above with its anchor, name and alternative
// text. The anchor is 1-based for the workbook interface and 0-based for the drawing records.
class TImageProperties : public TBaseImageProperties {
 public:
  TImageProperties() = default;
  TImageProperties(const TClientAnchor& anchor, std::u16string shapeName, std::u16string fileName);
  // A copy that shares the picture fill and the kept shape properties.
  IBaseImageProperties Clone() const override;
  // A copy with its own picture fill and its own clone of the kept shape properties.
  IBaseImageProperties CloneIntf() const override;
  bool IsEqual(const TBaseImageProperties* other) const override;

  // Copies with every anchor row and column one higher or lower; the Shift forms change this object.
  IImageProperties ToOneBased() const;
  IImageProperties ToZeroBased() const;
  TImageProperties& ShiftAnchorDown();
  TImageProperties& ShiftAnchorUp();

  const TClientAnchor& GetAnchor() const { return anchor_; }
  TImageProperties& SetAnchor(const TClientAnchor& anchor) {
    anchor_ = anchor;
    return *this;
  }
  const std::u16string& GetShapeName() const { return shapeName_; }
  TImageProperties& SetShapeName(std::u16string name) {
    shapeName_ = std::move(name);
    return *this;
  }
  const std::u16string& GetAltText() const { return altText_; }
  TImageProperties& SetAltText(std::u16string text) {
    altText_ = std::move(text);
    return *this;
  }
  // The shape as read from an Open XML drawing, kept to be written back; none otherwise.
  const IShapeProperties& GetShapeProperties() const { return shapeProperties_; }
  TImageProperties& SetShapeProperties(IShapeProperties properties) {
    shapeProperties_ = std::move(properties);
    return *this;
  }

 protected:
  // For the object properties, which are no pictures.
  void MarkAsObject() { SetIsPicture(false); }

 private:
  TClientAnchor anchor_;
  std::u16string shapeName_;
  std::u16string altText_;
  IShapeProperties shapeProperties_;
};

IImageProperties CreateImageProperties(const TClientAnchor& anchor, std::u16string fileName);
IImageProperties CreateImagePropertiesNamed(const TClientAnchor& anchor, std::u16string shapeName,
                                            std::u16string fileName);
// The workbook interface's name for CreateImageProperties.
inline IImageProperties CreateImagePropertiesFor(const TClientAnchor& anchor, std::u16string fileName) {
  return CreateImageProperties(anchor, std::move(fileName));
}
// Every option given; a picture.
IImageProperties CreateImagePropertiesFull(const TClientAnchor& anchor, std::u16string shapeName,
                                           std::u16string altText, TPictureOptions options);

}  // namespace Vexilo
