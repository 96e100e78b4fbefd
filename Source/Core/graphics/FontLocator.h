#pragma once
// Finds font files through fontconfig. A family is found by its own name, or else through the
// metric-compatible family that stands in for it (Carlito for Calibri, Liberation Sans for Arial,
// ...): text measured with a stand-in is as wide as with the original, so the stand-in keeps the
// requested name. The configuration is fontconfig's default one, which honours FONTCONFIG_FILE.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

struct TFontFaceFile {
  std::string Path;  // UTF-8 file name
  int32_t Index = 0;  // face inside the file
  bool Bold = false;
  bool Italic = false;
};

struct TFontFamilyFaces {
  std::u16string Name;  // the name to report: the family's own, or the requested one for a stand-in
  std::vector<TFontFaceFile> Faces;
  // The face with exactly that weight and slant; with synthesize set, a regular face serves a style
  // the family lacks (bold and italic are then measured on the regular face).
  std::optional<TFontFaceFile> FaceFor(bool bold, bool italic, bool synthesize) const;
};

class TFontLocator {
 public:
  TFontLocator();
  ~TFontLocator();
  TFontLocator(const TFontLocator&) = delete;
  TFontLocator& operator=(const TFontLocator&) = delete;

  // The scalable faces of a family (compared ignoring case) or of its stand-in; none when neither
  // is installed.
  std::optional<TFontFamilyFaces> FindFamily(std::u16string_view name) const;
  // The family the configuration gives for "sans-serif"; none only when no font is installed.
  std::optional<TFontFamilyFaces> SansSerifFamily() const;

 private:
  std::optional<TFontFamilyFaces> ListFamily(std::u16string_view name, std::u16string_view reportAs) const;
  struct TConfig;
  std::unique_ptr<TConfig> config_;
};

}  // namespace Vexilo
