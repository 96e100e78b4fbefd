#pragma once
// DrawingML text (paragraphs of runs with character and paragraph properties) as shapes, text
// boxes and comments carry it, and its conversion to and from the cell-style rich string
// (TRichString: one text with font runs) that the rest of the engine speaks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/base/Nullable.h"
#include "Core/cells/RichString.h"
#include "Core/drawing/FillStyle.h"
#include "Core/drawing/LineStyle.h"
#include "Core/drawing/ThemeFont.h"

namespace Vexilo {

class IColorContext;
class TTheme;

// What text conversion needs of a workbook. The workbook object implements it; nullptr stands
// for no workbook.
class IDrawingWorkbook {
 public:
  virtual ~IDrawingWorkbook() = default;
  virtual TVxlFont GetDefaultFont() = 0;
  virtual const TTheme* GetTheme() = 0;
  virtual IColorContext* GetColorContext() = 0;
};

enum class TDrawingUnderlineStyle : int32_t {
  None, Words, Sng, Dbl, Heavy, Dotted, DottedHeavy, Dash, DashHeavy, DashLong, DashLongHeavy, DotDash,
  DotDashHeavy, DotDotDash, DotDotDashHeavy, Wavy, WavyHeavy, WavyDbl
};
enum class TDrawingTextStrike : int32_t { NoStrike = 0, SngStrike = 1, DblStrike = 2 };
enum class TDrawingTextCapitalization : int32_t { None = 0, Small = 1, All = 2 };
enum class TDrawingAlignment : int32_t { L = 0, Ctr = 1, R = 2, Just = 3, JustLow = 4, Dist = 5, ThaiDist = 6 };
enum class TDrawingFontAlign : int32_t { Auto = 0, T = 1, Ctr = 2, Base = 3, B = 4 };

// The attributes of a run's rPr.
struct TDrawingTextAttributes {
  bool Kumimoji = false;
  std::u16string Lang;
  std::u16string AltLang;
  int32_t Size = 0;  // hundredths of a point; 0 = not given
  bool Bold = false;
  bool Italic = false;
  TDrawingUnderlineStyle Underline = TDrawingUnderlineStyle::None;
  TDrawingTextStrike Strike = TDrawingTextStrike::NoStrike;
  int32_t Kern = 0;
  TDrawingTextCapitalization Capitalization = TDrawingTextCapitalization::None;
  int64_t Spacing = 0;  // EMU
  bool NormalizeHeight = false;
  double Baseline = 0;  // fraction, 0.3 = 30% up
  bool NoProof = false;
  bool Dirty = false;
  bool SpellingError = false;
  bool SmartTagClean = false;
  int32_t SmartTagId = 0;
  std::u16string Bookmark;

  static TDrawingTextAttributes Default() { return {}; }
  // Field by field in this order; strings exact, the baseline with the engine's tolerance.
  int32_t CompareTo(const TDrawingTextAttributes& other) const;
  bool Equals(const TDrawingTextAttributes& other) const { return CompareTo(other) == 0; }
};

// The attributes of a paragraph's pPr, with the defaults a new paragraph starts from.
struct TDrawingParagraphProperties {
  int32_t MarginLeft = 347663;  // EMU
  int32_t MarginRight = 0;
  int32_t Level = 0;
  int64_t Indent = -342900;  // EMU
  TDrawingAlignment Alignment = TDrawingAlignment::L;
  int64_t DefaultTabSize = 0;
  bool RightToLeft = false;
  bool EastAsianLineBreak = true;
  TDrawingFontAlign FontAlignment = TDrawingFontAlign::Base;
  bool LatinLineBreak = true;
  bool HangingPunctuation = false;
  // The children of pPr (spacing, bullets, tab stops, default run properties) as written.
  std::u16string KeptXml;

  static TDrawingParagraphProperties Default() { return {}; }
  int32_t CompareTo(const TDrawingParagraphProperties& other) const;
};

// The raw XML of a run's uLn/uLnTx and uFill/uFillTx elements, written back as they are.
struct TDrawingUnderline {
  std::u16string LineXml;
  std::u16string FillXml;
  bool IsEmpty() const { return LineXml.empty() && FillXml.empty(); }
  bool HasValue() const { return !IsEmpty(); }
  void Clear() { *this = {}; }
  bool operator==(const TDrawingUnderline&) const = default;
};

// The raw XML of an hlinkClick or hlinkMouseOver element, and the target its relationship id named
// in the part it was read from (a URL, or a part name when not external); empty when it names none.
struct TDrawingHyperlink {
  std::u16string Xml;
  std::u16string Target;
  bool External = true;
  bool IsEmpty() const { return Xml.empty(); }
  void Clear() { *this = {}; }
  int32_t CompareTo(const TDrawingHyperlink& other) const;
  bool Equals(const TDrawingHyperlink& other) const { return Xml == other.Xml; }
  bool operator==(const TDrawingHyperlink& other) const { return Xml == other.Xml; }
};

// A run's rPr.
struct TDrawingTextProperties {
  IFillStyle Fill;
  ILineStyle Line;
  TEffectProperties Effects;
  Nullable<TDrawingColor> Highlight;
  TDrawingUnderline Underline;
  Nullable<TThemeTextFont> Latin;
  Nullable<TThemeTextFont> EastAsian;
  Nullable<TThemeTextFont> ComplexScript;
  Nullable<TThemeTextFont> Symbol;
  TDrawingHyperlink ClickHyperlink;
  TDrawingHyperlink MouseOverHyperlink;
  bool RightToLeft = false;
  TDrawingTextAttributes Attributes;

  // Every field absent, empty, false or default.
  bool IsEmpty() const;
  // Formatting takes no part in the order of texts: always 0.
  int32_t CompareTo(const TDrawingTextProperties&) const { return 0; }
};

struct TDrawingTextRun {
  std::u16string Text;
  TDrawingTextProperties Properties;
  // A field (a page number, a date) as read, its type and id kept for the writer; empty for text.
  std::u16string FieldXml{};

  // A run of one line feed is a line break inside its paragraph.
  bool IsLineBreak() const { return Text == u"\n"; }
  // By text only: empty first, then ordinal.
  int32_t CompareTo(const TDrawingTextRun& other) const;
};

class TDrawingTextParagraph {
 public:
  TDrawingTextParagraph() = default;
  TDrawingTextParagraph(std::vector<TDrawingTextRun> runs, const TDrawingParagraphProperties& properties,
                        TDrawingTextProperties endProperties)
      : runs_(std::move(runs)), properties_(properties), endProperties_(std::move(endProperties)) {}
  // One run with the text and empty properties.
  static TDrawingTextParagraph FromText(std::u16string text, const TDrawingParagraphProperties& properties,
                                        TDrawingTextProperties endProperties);

  int32_t GetRunCount() const { return int32_t(runs_.size()); }
  const TDrawingTextRun& GetRun(int32_t index) const;  // range error outside the runs
  const std::vector<TDrawingTextRun>& GetRuns() const { return runs_; }
  const TDrawingParagraphProperties& GetParagraphProperties() const { return properties_; }
  const TDrawingTextProperties& GetEndParagraphProperties() const { return endProperties_; }
  // The run texts one after the other.
  std::u16string GetText() const;
  // Run count, runs, then paragraph properties.
  int32_t CompareTo(const TDrawingTextParagraph& other) const;

 private:
  std::vector<TDrawingTextRun> runs_;
  TDrawingParagraphProperties properties_;
  TDrawingTextProperties endProperties_;
};

class TShapeFont;
using IShapeFont = std::shared_ptr<TShapeFont>;

// The font reference of a shape style (fontRef): which scheme font, and its colour.
class TShapeFont {
 public:
  TShapeFont(TFontScheme scheme, const TDrawingColor& color) : scheme_(scheme), color_(color) {}
  IShapeFont Clone() const { return std::make_shared<TShapeFont>(*this); }
  TFontScheme GetFontScheme() const { return scheme_; }
  void SetFontScheme(TFontScheme scheme) { scheme_ = scheme; }
  const TDrawingColor& GetColor() const { return color_; }
  void SetColor(const TDrawingColor& color) { color_ = color; }
  bool Equals(const TShapeFont& other) const { return scheme_ == other.scheme_ && color_ == other.color_; }
  int32_t GetHashCode() const;

 private:
  TFontScheme scheme_;
  TDrawingColor color_;
};

IShapeFont CreateShapeFont(TFontScheme scheme, const TDrawingColor& color);

class TDrawingRichString {
 public:
  TDrawingRichString() = default;
  // One paragraph (default properties, empty end properties) holding one run with the text.
  static TDrawingRichString FromString(std::u16string text);
  static TDrawingRichString FromParagraphs(std::vector<TDrawingTextParagraph> paragraphs);

  void Clear() { paragraphs_.clear(); }
  bool IsEmpty() const { return paragraphs_.empty(); }
  bool HasValue() const { return !paragraphs_.empty(); }
  int32_t GetParagraphCount() const { return int32_t(paragraphs_.size()); }
  const TDrawingTextParagraph& GetParagraph(int32_t index) const;  // range error outside
  const std::vector<TDrawingTextParagraph>& GetParagraphs() const { return paragraphs_; }
  // The paragraph texts joined with line feeds.
  std::u16string GetText() const;

  // Paragraph count, then paragraphs; formatting plays no part.
  int32_t CompareTo(const TDrawingRichString& other) const;
  bool Equals(const TDrawingRichString& other) const { return CompareTo(other) == 0; }
  bool NotEquals(const TDrawingRichString& other) const { return CompareTo(other) != 0; }

  // The text with font runs for the runs that have properties (all of them with a shape font),
  // fonts resolved through the workbook's theme and colours.
  TRichString ToRichString(IDrawingWorkbook* workbook, const TShapeFont* shapeFont) const;
  // One paragraph per line of the text, formatted like the template's first paragraph and run.
  static TDrawingRichString FromRichStringLike(const TDrawingRichString& templateText, const TRichString& text,
                                               IDrawingWorkbook* workbook);
  static TDrawingRichString FromRichString(const TRichString& text, IDrawingWorkbook* workbook,
                                           const TDrawingRichString& templateText) {
    return FromRichStringLike(templateText, text, workbook);
  }
  static TDrawingRichString FromRichStringDefault(const TRichString& text, IDrawingWorkbook* workbook) {
    return FromRichStringLike(TDrawingRichString(), text, workbook);
  }

 private:
  std::vector<TDrawingTextParagraph> paragraphs_;
};

}  // namespace Vexilo
