#include "Core/graphics/FreeTypeGraphicsFactory.h"

#include <cmath>

#include "Core/errors/CoreErrors.h"
#include "Core/graphics/FontLocator.h"
#include "Core/graphics/FreeTypeLibrary.h"
#include "Core/graphics/FreeTypeUIFont.h"

namespace Vexilo {

namespace {

[[noreturn]] void RaiseCannotCreateFont(std::u16string_view name, double size, TUIFontStyle style,
                                        std::u16string_view reason) {
  RaiseCoreError(VxlErr::CannotCreateFont, {name, size, int32_t(style), reason});
}

void CheckSize(std::u16string_view name, double size, TUIFontStyle style) {
  if (!(std::isfinite(size) && size > 0 && size < 100000)) RaiseCannotCreateFont(name, size, style, u"Invalid Parameter");
}

}  // namespace

TFreeTypeGraphicsFactory::TFreeTypeGraphicsFactory() { Initialize(); }

TFreeTypeGraphicsFactory::~TFreeTypeGraphicsFactory() = default;

void TFreeTypeGraphicsFactory::Initialize() {
  if (!locator_) locator_ = std::make_unique<TFontLocator>();
  if (!library_) library_ = std::make_shared<TFreeTypeLibrary>();
}

void TFreeTypeGraphicsFactory::Finalize() {
  locator_.reset();
  library_.reset();
}

std::unique_ptr<TUIFont> TFreeTypeGraphicsFactory::MakeFont(const TFontFamilyFaces& family, const TFontFaceFile& face,
                                                           TUIFontStyle style, double sizeInPoints) {
  return std::make_unique<TFreeTypeUIFont>(library_, face, family.Name, style, sizeInPoints);
}

std::unique_ptr<TUIFont> TFreeTypeGraphicsFactory::CreateFont(std::u16string_view name, TUIFontStyle style,
                                                              double sizeInPoints) {
  Initialize();
  CheckSize(name, sizeInPoints, style);
  std::optional<TFontFamilyFaces> family = locator_->FindFamily(name);
  if (!family) family = locator_->SansSerifFamily();
  if (!family) RaiseCannotCreateFont(name, sizeInPoints, style, u"FontFamily Not Found");
  const auto face = family->FaceFor(HasStyle(style, TUIFontStyle::Bold), HasStyle(style, TUIFontStyle::Italic), true);
  if (!face) RaiseCannotCreateFont(name, sizeInPoints, style, u"FontStyle Not Found");
  return MakeFont(*family, *face, style, sizeInPoints);
}

std::unique_ptr<TUIFont> TFreeTypeGraphicsFactory::CreateFontWithStyleRetry(std::u16string_view name,
                                                                            TUIFontStyle style,
                                                                            double sizeInPoints) {
  Initialize();
  std::optional<TFontFamilyFaces> family = locator_->FindFamily(name);
  if (!family) return CreateUIFont(u"Arial", style, sizeInPoints);
  CheckSize(name, sizeInPoints, style);
  const TUIFontStyle tries[] = {
      style,
      style | TUIFontStyle::Italic,
      style & ~TUIFontStyle::Italic,
      style | TUIFontStyle::Bold,
      style & ~TUIFontStyle::Bold,
      TUIFontStyle::Regular,
  };
  for (TUIFontStyle tried : tries) {
    const auto face =
        family->FaceFor(HasStyle(tried, TUIFontStyle::Bold), HasStyle(tried, TUIFontStyle::Italic), true);
    if (face) return MakeFont(*family, *face, tried, sizeInPoints);
  }
  RaiseCannotCreateFont(name, sizeInPoints, style, u"Font can't be created");
}

void RegisterFreeTypeGraphicsFactory() { SetGraphicsFactory(std::make_unique<TFreeTypeGraphicsFactory>()); }

}  // namespace Vexilo
