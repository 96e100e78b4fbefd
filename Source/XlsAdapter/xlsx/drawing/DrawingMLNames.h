#pragma once
// The DrawingML tokens of the drawing model's enumerations, both ways: the name a file uses for a
// value and the value of a name. Unknown names give the value the readers default to.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Vexilo {

inline constexpr std::u16string_view kDrawingMLNamespace = u"http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::u16string_view kRelationshipsNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// A chart's user shapes: the part of the chart drawing namespace a chart part relates to.
inline constexpr std::u16string_view kChartDrawingNamespace =
    u"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing";
inline constexpr std::u16string_view kChartDrawingContentType =
    u"application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml";

// A token list indexed by value; Find gives the index of a name or the fallback.
class TTokenList {
 public:
  constexpr explicit TTokenList(std::span<const char16_t* const> names) : names_(names) {}
  int32_t Find(std::u16string_view name, int32_t fallback) const;
  // The name of a value; the fallback value's name for one outside the list.
  std::u16string_view Name(int32_t value, int32_t fallback) const;

 private:
  std::span<const char16_t* const> names_;
};

const TTokenList& PatternTokens();         // pct5 .. zigZag, fallback 22 (cross)
const TTokenList& SystemColorTokens();     // index 0 unused, 1 "3dDkShadow" .. 30 "windowText"
const TTokenList& SchemeColorTokens();     // lt1 dk1 lt2 dk2 accent1..6 hlink folHlink
const TTokenList& ColorTransformTokens();  // tint .. invGamma in TColorTransformType order
const TTokenList& LineDashTokens();        // solid sysDash .. lgDashDotDot
const TTokenList& LineCapTokens();         // flat rnd sq
const TTokenList& CompoundLineTokens();    // sng dbl thickThin thinThick tri
const TTokenList& PenAlignmentTokens();    // ctr in
const TTokenList& ArrowStyleTokens();      // none triangle stealth diamond oval arrow
const TTokenList& ArrowSizeTokens();       // sm med lg
const TTokenList& FlipTokens();            // none x y xy
const TTokenList& PathShadeTokens();       // shape circle rect
const TTokenList& RectAlignTokens();       // tl t tr l ctr r bl b br
const TTokenList& BlipCompressionTokens(); // none email screen print hqprint

// The theme colour of a scheme colour name: "bg1"/"tx1"/"bg2"/"tx2" as lt1/dk1/lt2/dk2; -1 for
// "phClr" and any other name.
int32_t SchemeColorIndexFromName(std::u16string_view name);
// "lt1" .. "folHlink", "phClr" for -1, empty otherwise.
std::u16string_view ThemeColorElementName(int32_t theme);
// The preset colour of a name in either spelling ("darkSlateGrey" and "dkSlateGray" are one); 0
// for an unknown name.
int32_t PresetColorFromName(std::u16string_view name);
// Whether a transform kind carries an angle (hue, hueOff) or no value at all.
bool ColorTransformIsAngle(int32_t kind);
bool ColorTransformHasNoValue(int32_t kind);

// A picture linked to its file, both ways between the file a drawing record names and the target of
// the package's external relationship: an absolute path (a drive or a network share) is a file
// address, anything else (a relative path, an address) stands as it is.
std::u16string LinkedPictureTarget(std::u16string_view file);
std::u16string LinkedPictureFile(std::u16string_view target);

}  // namespace Vexilo
