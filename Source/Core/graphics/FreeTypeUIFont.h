#pragma once
// A font of the FreeType back end: one face of a font file, its vertical metrics read from the
// file's tables the way Windows reads them, and text measured with HarfBuzz (so complex scripts
// and combining marks measure as they are drawn).

#include <memory>
#include <string>

#include "Core/graphics/FontLocator.h"
#include "Core/graphics/UIFont.h"

namespace Vexilo {

class TFreeTypeLibrary;

class TFreeTypeUIFont : public TUIFont {
 public:
  // Opens the face; a file FreeType cannot read raises engine error 140 with its reason.
  TFreeTypeUIFont(std::shared_ptr<TFreeTypeLibrary> library, const TFontFaceFile& face, std::u16string name,
                  TUIFontStyle style, double sizeInPoints);
  ~TFreeTypeUIFont() override;

  std::u16string GetName() const override { return name_; }
  float GetSizeInPoints() const override { return static_cast<float>(size_); }
  TUIFontStyle GetStyle() const override { return style_; }
  double GetHeight(int32_t dpi) const override;
  double MeasureString(std::u16string_view text, int32_t dpi) const override;
  double GetLeading() const override;
  double GetDescent() const override;

  // Design units of the face: em height, the cell ascent and descent (the Windows ascent and
  // descent) and the line spacing (their sum plus the part of the typographic line gap they miss).
  int32_t EmHeight() const { return emHeight_; }
  int32_t CellAscent() const { return cellAscent_; }
  int32_t CellDescent() const { return cellDescent_; }
  int32_t LineSpacing() const { return lineSpacing_; }
  // The file and face the font was made from, for drawing with it.
  const TFontFaceFile& FaceFile() const { return face_; }

 private:
  struct THandles;
  std::shared_ptr<TFreeTypeLibrary> library_;
  std::unique_ptr<THandles> handles_;
  TFontFaceFile face_;
  std::u16string name_;
  TUIFontStyle style_;
  double size_;
  int32_t emHeight_ = 2048;
  int32_t cellAscent_ = 0;
  int32_t cellDescent_ = 0;
  int32_t lineSpacing_ = 0;
};

}  // namespace Vexilo
