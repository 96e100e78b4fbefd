#include "Core/graphics/FreeTypeUIFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <climits>

#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/graphics/FontLocator.h"
#include "Core/graphics/FreeTypeLibrary.h"

namespace Vexilo {

struct TFreeTypeUIFont::THandles {
  FT_Face Face = nullptr;
  hb_font_t* Shaper = nullptr;
  ~THandles() {
    if (Shaper) hb_font_destroy(Shaper);
    if (Face) FT_Done_Face(Face);
  }
};

TFreeTypeUIFont::TFreeTypeUIFont(std::shared_ptr<TFreeTypeLibrary> library, const TFontFaceFile& face,
                                 std::u16string name, TUIFontStyle style, double sizeInPoints)
    : library_(std::move(library)),
      handles_(std::make_unique<THandles>()),
      face_(face),
      name_(std::move(name)),
      style_(style),
      size_(sizeInPoints) {
  if (FT_New_Face(library_->Handle(), face.Path.c_str(), face.Index, &handles_->Face) != 0 ||
      !FT_IS_SCALABLE(handles_->Face) || handles_->Face->units_per_EM == 0) {
    RaiseCoreError(VxlErr::CannotCreateFont,
                   {name_, sizeInPoints, int32_t(style), std::u16string_view(u"The font file cannot be read")});
  }
  const FT_Face ft = handles_->Face;
  emHeight_ = ft->units_per_EM;
  // Windows lays out lines with the OS/2 table's Windows ascent and descent, and adds whatever
  // part of the horizontal header's line gap those two leave out.
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  const int32_t hheaAscent = hhea ? hhea->Ascender : ft->ascender;
  const int32_t hheaDescent = hhea ? -hhea->Descender : -ft->descender;
  const int32_t hheaGap = hhea ? hhea->Line_Gap : 0;
  if (os2 && os2->version != 0xFFFF) {
    cellAscent_ = os2->usWinAscent;
    cellDescent_ = os2->usWinDescent;
  } else {
    cellAscent_ = hheaAscent;
    cellDescent_ = hheaDescent;
  }
  const int32_t cell = cellAscent_ + cellDescent_;
  lineSpacing_ = cell + std::max(0, hheaGap - (cell - (hheaAscent + hheaDescent)));

  // Shaping in design units: widths are scaled linearly, never hinted to the pixel grid.
  hb_face_t* shapingFace = hb_ft_face_create_referenced(ft);
  handles_->Shaper = hb_font_create(shapingFace);
  hb_face_destroy(shapingFace);
  hb_font_set_scale(handles_->Shaper, emHeight_, emHeight_);
}

TFreeTypeUIFont::~TFreeTypeUIFont() = default;

double TFreeTypeUIFont::GetHeight(int32_t dpi) const {
  return static_cast<double>(lineSpacing_) * size_ * dpi / 72.0 / emHeight_;
}

double TFreeTypeUIFont::MeasureString(std::u16string_view text, int32_t dpi) const {
  if (text.empty()) return 0;
  if (text.size() > size_t(INT_MAX)) throw ERangeError(u"Range check error: text too long to measure");
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0,
                      int(text.size()));
  hb_buffer_guess_segment_properties(buffer);
  // Typographic layout as spreadsheets measure it: no kerning and no optional ligatures, so a
  // text is as wide as its characters' advances. Required shaping (joining scripts, marks) stays.
  static const hb_feature_t features[] = {
      {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
      {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
  };
  hb_shape(handles_->Shaper, buffer, features, 2);
  unsigned int count = 0;
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  int64_t advance = 0;
  for (unsigned int i = 0; i < count; ++i) advance += positions[i].x_advance;
  hb_buffer_destroy(buffer);
  // Trailing spaces count: a text ending in spaces is wider than the same text without them.
  return static_cast<double>(advance) * size_ * dpi / 72.0 / emHeight_;
}

double TFreeTypeUIFont::GetLeading() const {
  return size_ * (lineSpacing_ - cellDescent_ - cellAscent_) / emHeight_;
}

double TFreeTypeUIFont::GetDescent() const { return size_ * cellDescent_ / emHeight_; }

}  // namespace Vexilo
