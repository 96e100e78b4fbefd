#include "Core/graphics/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/graphics/GraphicsFactory.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

// Families whose metrics a free family reproduces glyph for glyph.
struct TStandIn {
  std::u16string_view Family;
  std::u16string_view StandIn;
};
constexpr TStandIn kStandIns[] = {
    {u"Calibri", u"Carlito"},
    {u"Cambria", u"Caladea"},
    {u"Arial", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
};

struct TPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct TFontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct TObjectSetDeleter {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;

// A font may carry several family names, for instance in different languages. The one equal to the
// requested name wins, in the font's own spelling; otherwise the first is used, or an empty string
// if there is none.
std::u16string FamilyOf(FcPattern* pattern, std::u16string_view preferred) {
  std::u16string first;
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    std::u16string family = FromUtf8(reinterpret_cast<const char*>(value));
    if (StrEquals(family, preferred, 1)) return family;
    if (i == 0) first = std::move(family);
  }
  return first;
}

// A pattern without a file is no usable face. Missing weight or slant leaves the preset regular
// and roman values in place.
std::optional<TFontFaceFile> FaceOf(FcPattern* pattern) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  TFontFaceFile face;
  face.Path = reinterpret_cast<const char*>(file);
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch) face.Index = index;
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
  // Demibold and heavier count as bold, medium does not; oblique counts as italic.
  face.Bold = weight >= FC_WEIGHT_DEMIBOLD;
  face.Italic = slant != FC_SLANT_ROMAN;
  return face;
}

}  // namespace

struct TFontLocator::TConfig {
  FcConfig* Config = nullptr;
  // Config is still null when the constructor throws, as members are destroyed then too.
  ~TConfig() {
    if (Config) FcConfigDestroy(Config);
  }
};

// An exact style match comes first. With synthesize, the plain face is returned instead, and its
// Bold and Italic flags tell the caller which style is lacking. A family with only a bold face
// gives nothing for italic.
std::optional<TFontFaceFile> TFontFamilyFaces::FaceFor(bool bold, bool italic, bool synthesize) const {
  for (const TFontFaceFile& face : Faces) {
    if (face.Bold == bold && face.Italic == italic) return face;
  }
  if (!synthesize) return std::nullopt;
  for (const TFontFaceFile& face : Faces) {
    if (!face.Bold && !face.Italic) return face;
  }
  return std::nullopt;
}

TFontLocator::TFontLocator() : config_(std::make_unique<TConfig>()) {
  config_->Config = FcInitLoadConfigAndFonts();
  if (!config_->Config) throw EVexiloException(u"Fonts cannot be listed: the fontconfig configuration did not load.");
}

// Defined here because destroying config_ needs the complete TConfig.
TFontLocator::~TFontLocator() = default;

// FcFontList only filters and never substitutes, so a family that is not installed gives an empty
// result and the caller can try another. A non-empty reportAs replaces the name found.
std::optional<TFontFamilyFaces> TFontLocator::ListFamily(std::u16string_view name,
                                                         std::u16string_view reportAs) const {
  const std::string utf8 = ToUtf8(name);
  TPattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // The listed patterns carry only these properties; whatever FamilyOf and FaceOf read must be
  // named here.
  std::unique_ptr<FcObjectSet, TObjectSetDeleter> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr));
  std::unique_ptr<FcFontSet, TFontSetDeleter> fonts(FcFontList(config_->Config, pattern.get(), objects.get()));
  if (!fonts || fonts->nfont == 0) return std::nullopt;

  TFontFamilyFaces family;
  family.Name = reportAs.empty() ? FamilyOf(fonts->fonts[0], name) : std::u16string(reportAs);
  for (int i = 0; i < fonts->nfont; ++i) {
    if (auto face = FaceOf(fonts->fonts[i])) family.Faces.push_back(std::move(*face));
  }
  // fontconfig lists in no fixed order: the same request must always pick the same file.
  std::sort(family.Faces.begin(), family.Faces.end(), [](const TFontFaceFile& a, const TFontFaceFile& b) {
    return a.Path != b.Path ? a.Path < b.Path : a.Index < b.Index;
  });
  if (family.Faces.empty()) return std::nullopt;
  return family;
}

std::optional<TFontFamilyFaces> TFontLocator::FindFamily(std::u16string_view name) const {
  // Names written with surrounding spaces ("Arial ") name the same family.
  name = TrimFontName(name);
  if (name.empty()) return std::nullopt;
  if (auto family = ListFamily(name, {})) return family;
  for (const TStandIn& entry : kStandIns) {
    if (StrEquals(entry.Family, name, 1)) return ListFamily(entry.StandIn, entry.Family);
  }
  return std::nullopt;
}

std::optional<TFontFamilyFaces> TFontLocator::SansSerifFamily() const {
  TPattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // FcFontMatch expects both substitutions beforehand; this one turns the generic name into the
  // families the configuration prefers.
  FcConfigSubstitute(config_->Config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  TPattern match(FcFontMatch(config_->Config, pattern.get(), &result));
  if (!match) return std::nullopt;
  FcChar8* value = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &value) != FcResultMatch) return std::nullopt;
  // The match is a single face, so only its family name is used, and listing that family brings in
  // its other styles.
  return ListFamily(FromUtf8(reinterpret_cast<const char*>(value)), {});
}

}  // namespace Vexilo
