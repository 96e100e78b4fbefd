/*
 * Turns the in-memory drawing model (colours, fills, lines, fonts and whole themes) into DrawingML
 * XML. A theme is written top down: its colour, font and format schemes each open their own
 * element and call the fill and line writers, which end in the colour writer. Each method closes
 * the elements it opens and writes attributes before children, because an attribute cannot be
 * added once a child has started. Children follow the sequence the DrawingML schema demands, so
 * reordering calls can make a file unreadable. Picture fills also use the package, the pending
 * picture link and a running relationship counter held by the writer. The free functions at the
 * end create the theme parts and register the relationships that lead to them.
 */
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"

#include <algorithm>
#include <cmath>

#include "Core/colors/PresetColors.h"
#include "Core/colors/SystemColors.h"
#include "Core/drawing/Theme.h"
#include "Core/errors/CoreErrors.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/openxml/PackageWriter.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

// The digits and the minus sign are plain ASCII, so widening char by char gives valid UTF-16.
std::u16string IntText(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// Fills the text from its last digit backwards, taking the low four bits each time. Six digits use
// up 24 bits, so the alpha byte on top is dropped: 0xFF1A2B3C gives "1A2B3C".
std::u16string HexRgb(uint32_t argb) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text(6, u'0');
  for (int i = 5; i >= 0; --i, argb >>= 4) text[size_t(i)] = kDigits[argb & 0xF];
  return text;
}

// The effect style list a theme without one of its own gets: three outer shadows, the last one
// with a 3-D scene and a bevel.
constexpr std::u16string_view kDefaultEffectStyleList =
    u"\t\t\t<a:effectStyleLst>\r\n"
    u"\t\t\t\t<a:effectStyle>\r\n"
    u"\t\t\t\t\t<a:effectLst>\r\n"
    u"\t\t\t\t\t\t<a:outerShdw blurRad=\"40000\" dist=\"20000\" dir=\"5400000\" rotWithShape=\"0\">\r\n"
    u"\t\t\t\t\t\t\t<a:srgbClr val=\"000000\">\r\n"
    u"\t\t\t\t\t\t\t\t<a:alpha val=\"38000\" />\r\n"
    u"\t\t\t\t\t\t\t</a:srgbClr>\r\n"
    u"\t\t\t\t\t\t</a:outerShdw>\r\n"
    u"\t\t\t\t\t</a:effectLst>\r\n"
    u"\t\t\t\t</a:effectStyle>\r\n"
    u"\t\t\t\t<a:effectStyle>\r\n"
    u"\t\t\t\t\t<a:effectLst>\r\n"
    u"\t\t\t\t\t\t<a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">\r\n"
    u"\t\t\t\t\t\t\t<a:srgbClr val=\"000000\">\r\n"
    u"\t\t\t\t\t\t\t\t<a:alpha val=\"35000\" />\r\n"
    u"\t\t\t\t\t\t\t</a:srgbClr>\r\n"
    u"\t\t\t\t\t\t</a:outerShdw>\r\n"
    u"\t\t\t\t\t</a:effectLst>\r\n"
    u"\t\t\t\t</a:effectStyle>\r\n"
    u"\t\t\t\t<a:effectStyle>\r\n"
    u"\t\t\t\t\t<a:effectLst>\r\n"
    u"\t\t\t\t\t\t<a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">\r\n"
    u"\t\t\t\t\t\t\t<a:srgbClr val=\"000000\">\r\n"
    u"\t\t\t\t\t\t\t\t<a:alpha val=\"35000\" />\r\n"
    u"\t\t\t\t\t\t\t</a:srgbClr>\r\n"
    u"\t\t\t\t\t\t</a:outerShdw>\r\n"
    u"\t\t\t\t\t</a:effectLst>\r\n"
    u"\t\t\t\t\t<a:scene3d>\r\n"
    u"\t\t\t\t\t\t<a:camera prst=\"orthographicFront\">\r\n"
    u"\t\t\t\t\t\t\t<a:rot lat=\"0\" lon=\"0\" rev=\"0\" />\r\n"
    u"\t\t\t\t\t\t</a:camera>\r\n"
    u"\t\t\t\t\t\t<a:lightRig rig=\"threePt\" dir=\"t\">\r\n"
    u"\t\t\t\t\t\t\t<a:rot lat=\"0\" lon=\"0\" rev=\"1200000\" />\r\n"
    u"\t\t\t\t\t\t</a:lightRig>\r\n"
    u"\t\t\t\t\t</a:scene3d>\r\n"
    u"\t\t\t\t\t<a:sp3d>\r\n"
    u"\t\t\t\t\t\t<a:bevelT w=\"63500\" h=\"25400\" />\r\n"
    u"\t\t\t\t\t</a:sp3d>\r\n"
    u"\t\t\t\t</a:effectStyle>\r\n"
    u"\t\t\t</a:effectStyleLst>\r\n";

// Scheme colours in the order a colour scheme lists them.
constexpr int32_t kSchemeWriteOrder[kThemeColorCount] = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};

}  // namespace

// ---- basics ----------------------------------------------------------------------------------------

void TXlsxDrawingWriter::Start(std::u16string_view name) {
  // Binds the "a" prefix to the DrawingML namespace. Every call needs a matching End(), otherwise
  // the elements that follow nest one level too deep.
  writer_->WriteStartElementPrefixed(u"a", name, kDrawingMLNamespace);
}

// Closes the innermost open element whatever its prefix, which is why WriteBlipFill can use it for
// an element it did not open through Start().
void TXlsxDrawingWriter::End() { writer_->WriteEndElement(); }

void TXlsxDrawingWriter::Attribute(std::u16string_view name, std::u16string_view value) {
  writer_->WriteAttribute(name, value);
}

void TXlsxDrawingWriter::IntAttribute(std::u16string_view name, int64_t value) { Attribute(name, IntText(value)); }

// In 1/1000 percent: 0.5 is "50000".
void TXlsxDrawingWriter::PercentAttribute(std::u16string_view name, double fraction) {
  // Rounded, not truncated: a product such as 0.38 * 100000 may land just under the whole number
  // in binary floating point.
  IntAttribute(name, RoundToInt64(fraction * 100000));
}

// Pastes stored fragments in their stored order. They are markup already, so nothing is escaped,
// and each one has to be well formed by itself.
void TXlsxDrawingWriter::WriteRaw(const std::vector<std::u16string>& xml) {
  for (const std::u16string& element : xml) writer_->WriteRaw(element);
}

// ---- colours ---------------------------------------------------------------------------------------

void TXlsxDrawingWriter::WriteColor(const TDrawingColor& color) {
  // Each case opens the colour element and leaves it open, so that the transforms below become its
  // children. The last End() of the method closes it.
  switch (color.Kind()) {
    case TDrawingColorType::HSL:
      Start(u"hslClr");
      // Angles are stored in degrees and written in 1/60000 of a degree: a hue of 120 becomes
      // "7200000".
      IntAttribute(u"hue", RoundToInt64(color.HSL().Hue * 60000));
      PercentAttribute(u"sat", color.HSL().Saturation);
      PercentAttribute(u"lum", color.HSL().Luminance);
      break;
    case TDrawingColorType::Preset:
      Start(u"prstClr");
      Attribute(u"val", PresetColorName(color.Preset()));
      break;
    case TDrawingColorType::RGB:
      Start(u"srgbClr");
      Attribute(u"val", HexRgb(color.RGB().Argb));
      break;
    case TDrawingColorType::ScRGB:
      Start(u"scrgbClr");
      PercentAttribute(u"r", color.ScRGB().Red);
      PercentAttribute(u"g", color.ScRGB().Green);
      PercentAttribute(u"b", color.ScRGB().Blue);
      break;
    case TDrawingColorType::System:
      Start(u"sysClr");
      Attribute(u"val", SystemColorTokens().Name(color.System(), 0));
      // Records the RGB value the system colour resolves to at the time of writing, next to its
      // symbolic name.
      Attribute(u"lastClr", HexRgb(SystemColorToUIColor(color.System()).Argb));
      break;
    case TDrawingColorType::Theme:
      Start(u"schemeClr");
      Attribute(u"val", ThemeColorElementName(color.Theme()));
      break;
    default:
      // Raised before any colour element is opened. An unknown kind has no element name to fall
      // back on.
      RaiseCoreError(VxlErr::InternalError);
  }
  // The stored order is kept because DrawingML applies transforms one after another, and another
  // order can give another colour.
  for (const TColorTransform& transform : color.GetTransforms()) {
    const int32_t kind = int32_t(transform.Kind);
    // The kind is used as an index for the token name below, so it is checked first. InvGamma is
    // the highest value accepted.
    if (kind < 0 || kind > int32_t(TColorTransformType::InvGamma)) RaiseCoreError(VxlErr::InternalError);
    Start(ColorTransformTokens().Name(kind, 0));
    // A transform takes one of three forms: an angle (90 becomes "5400000"), no value at all,
    // which leaves an empty element, or a fraction (0.75 becomes "75000").
    if (ColorTransformIsAngle(kind)) {
      IntAttribute(u"val", RoundToInt64(transform.Value * 60000));
    } else if (!ColorTransformHasNoValue(kind)) {
      PercentAttribute(u"val", transform.Value);
    }
    End();
  }
  End();
}

// ---- fills -----------------------------------------------------------------------------------------

void TXlsxDrawingWriter::WriteRelativeRect(std::u16string_view element, const TDrawingRelativeRect& rect) {
  // A side that is zero is left out, since zero is the schema's default. The element itself is
  // written even when all four sides are zero, and negative sides are written like other nonzero
  // ones.
  Start(element);
  if (rect.Left != 0) PercentAttribute(u"l", rect.Left);
  if (rect.Top != 0) PercentAttribute(u"t", rect.Top);
  if (rect.Right != 0) PercentAttribute(u"r", rect.Right);
  if (rect.Bottom != 0) PercentAttribute(u"b", rect.Bottom);
  End();
}

// A null fill writes nothing, which leaves the fill unspecified for the reader. That differs from
// hasFill being false, which writes an explicit noFill. The null test comes first, so a null fill
// writes nothing whatever hasFill says.
void TXlsxDrawingWriter::WriteFill(const IFillStyle& fill, bool hasFill) {
  if (!fill) return;
  if (!hasFill) {
    Start(u"noFill");
    End();
    return;
  }
  switch (fill->GetFillKind()) {
    case TFillStyleType::NoFill:
      Start(u"noFill");
      End();
      break;
    case TFillStyleType::Solid:
      Start(u"solidFill");
      WriteColor(fill->As<TSolidFill>()->GetColor());
      End();
      break;
    case TFillStyleType::Gradient:
      WriteGradientFill(*fill->As<TGradientFill>());
      break;
    case TFillStyleType::Blip:
      WriteBlipFill(*fill->As<TBlipFill>());
      break;
    case TFillStyleType::Pattern: {
      const auto& pattern = *fill->As<TPatternFill>();
      Start(u"pattFill");
      Attribute(u"prst", PatternTokens().Name(pattern.GetPattern(), 22));
      Start(u"fgClr");
      WriteColor(pattern.GetForegroundColor());
      End();
      Start(u"bgClr");
      WriteColor(pattern.GetBackgroundColor());
      End();
      End();
      break;
    }
    case TFillStyleType::Group:
      // An empty element is enough here: it tells the reader to take the fill of the enclosing
      // group.
      Start(u"grpFill");
      End();
      break;
    default:
      RaiseCoreError(VxlErr::InternalError);
  }
}

void TXlsxDrawingWriter::WriteGradientFill(const TGradientFill& fill) {
  // The schema order is the stop list, then the shading (lin or path), then tileRect.
  Start(u"gradFill");
  if (fill.GetFlip() != TFlipMode::None) Attribute(u"flip", FlipTokens().Name(int32_t(fill.GetFlip()), 0));
  Attribute(u"rotWithShape", fill.GetRotateWithShape() ? u"1" : u"0");
  // The stop list is optional, and an empty one would be written self-closing, which readers
  // refuse: a gradient without stops writes none.
  if (!fill.GetStops().empty()) {
    Start(u"gsLst");
    for (const TDrawingGradientStop& stop : fill.GetStops()) {
      Start(u"gs");
      PercentAttribute(u"pos", stop.Position());
      WriteColor(stop.Color);
      End();
    }
    End();
  }
  // The definition is tried as linear first and then as a path, so at most one shading element is
  // written, and none when it is neither.
  if (const auto* linear = AsDrawingLinearGradient(fill.GetGradientDef())) {
    Start(u"lin");
    // Degrees to 1/60000 of a degree: 45 becomes "2700000".
    IntAttribute(u"ang", RoundToInt64(linear->Angle * 60000));
    Attribute(u"scaled", linear->Scaled ? u"1" : u"0");
    End();
  } else if (const auto* path = AsDrawingPathGradient(fill.GetGradientDef())) {
    Start(u"path");
    Attribute(u"path", PathShadeTokens().Name(int32_t(path->Path), 0));
    if (path->FillToRect.HasValue()) WriteRelativeRect(u"fillToRect", path->FillToRect.Value);
    End();
  }
  if (fill.GetTileRect().HasValue()) WriteRelativeRect(u"tileRect", fill.GetTileRect().Value);
  End();
}

void TXlsxDrawingWriter::WriteBlip(const TBlip& blip) {
  Start(u"blip");
  if (blip.GetCompression() != TBlipCompression::None)
    Attribute(u"cstate", BlipCompressionTokens().Name(int32_t(blip.GetCompression()), 0));
  // In a package the blip names its picture's part; a theme's blips have none to name.
  if (package_ && (blip.GetBlipId() >= 0 || !blip.GetData().empty()))
    WriteMediaPart(blip.GetContentType(), blip.GetData(), blip.GetBlipId(), true);
  // A picture linked to its file names the file too; its picture is what was last shown of it.
  if (package_ && !pictureLink_.empty()) {
    // The counter is advanced before use, so each link takes a new number. The same id goes into
    // the relationship and into r:link, which is how a reader gets from the element to the file.
    // As an attribute of the blip it has to precede the effects written below.
    const std::u16string id = package_->MakeRelationshipId(++relationshipCounter_);
    package_->AddRelationshipFromCurrent(pictureLink_, true, id, kImageRelationship);
    writer_->WriteAttributePrefixed(u"r", u"link", kRelationshipsNamespace, id);
  }
  // A kept child that names a part of the package it came from (the vector version of a picture)
  // would name nothing in this one.
  for (const std::u16string& effect : blip.GetEffects())
    if (!NamesRelationship(effect, u"r")) writer_->WriteRaw(effect);
  End();
}

void TXlsxDrawingWriter::WriteBlipFill(const TBlipFill& fill, std::u16string_view prefix) {
  // The same content serves as an ordinary fill and as the fill of a part's own element. Only this
  // outer element changes prefix and namespace: with "a" it is DrawingML, otherwise it belongs to
  // the part's namespace. Its children stay in DrawingML.
  writer_->WriteStartElementPrefixed(prefix, u"blipFill", prefix == u"a" ? kDrawingMLNamespace : PartNamespace());
  if (fill.GetDpi() != 0) IntAttribute(u"dpi", fill.GetDpi());
  Attribute(u"rotWithShape", fill.GetRotateWithShape() ? u"1" : u"0");
  if (const IBlip& blip = fill.GetBlip()) WriteBlip(*blip);
  if (fill.GetSourceRect().HasValue()) WriteRelativeRect(u"srcRect", fill.GetSourceRect().Value);
  // The fill mode follows srcRect, as the schema requires. A mode that is neither tile nor stretch
  // writes no element.
  if (const auto* tile = dynamic_cast<const TBlipFillTile*>(fill.GetFillMode())) {
    Start(u"tile");
    // Offsets are written as stored, while the scales are fractions: a ScaleX of 1.0 becomes
    // "100000".
    IntAttribute(u"tx", tile->OffsetX);
    IntAttribute(u"ty", tile->OffsetY);
    PercentAttribute(u"sx", tile->ScaleX);
    PercentAttribute(u"sy", tile->ScaleY);
    Attribute(u"flip", FlipTokens().Name(int32_t(tile->Flip), 0));
    Attribute(u"algn", RectAlignTokens().Name(int32_t(tile->Alignment), 0));
    End();
  } else if (const auto* stretch = dynamic_cast<const TBlipFillStretch*>(fill.GetFillMode())) {
    Start(u"stretch");
    // Written even when all sides are zero; the empty fillRect then means the picture covers the
    // whole shape.
    WriteRelativeRect(u"fillRect", stretch->FillRect);
    End();
  }
  End();
}

// ---- lines and fonts -------------------------------------------------------------------------------

void TXlsxDrawingWriter::WriteLineArrow(std::u16string_view element, const TLineArrow& arrow) {
  Start(element);
  Attribute(u"type", ArrowStyleTokens().Name(int32_t(arrow.Style), 0));
  Attribute(u"w", ArrowSizeTokens().Name(int32_t(arrow.Width), 1));
  Attribute(u"len", ArrowSizeTokens().Name(int32_t(arrow.Length), 1));
  End();
}

// Only properties that have a value are written, so an unset one stays unspecified and is not
// replaced by a default. The children keep the schema order: fill, dash, join, head end, tail end,
// then extras.
void TXlsxDrawingWriter::WriteLine(const ILineStyle& line) {
  if (!line) return;
  Start(u"ln");
  // Written unscaled. DrawingML reads the width in EMUs, 12700 to a point.
  if (line->Width.HasValue()) IntAttribute(u"w", line->Width.Value);
  if (line->LineCap.HasValue()) Attribute(u"cap", LineCapTokens().Name(int32_t(line->LineCap.Value), 0));
  if (line->CompoundType.HasValue()) {
    Attribute(u"cmpd", CompoundLineTokens().Name(int32_t(line->CompoundType.Value), 0));
  }
  if (line->PenAlignment.HasValue()) {
    Attribute(u"algn", PenAlignmentTokens().Name(int32_t(line->PenAlignment.Value), 0));
  }
  WriteFill(line->Fill, true);
  if (line->Dashing.HasValue()) {
    Start(u"prstDash");
    Attribute(u"val", LineDashTokens().Name(int32_t(line->Dashing.Value), 0));
    End();
  }
  if (line->Join.HasValue()) {
    static constexpr std::u16string_view kJoins[] = {u"bevel", u"miter", u"round"};
    // The value indexes kJoins, whose order has to match the join enumeration. Clamping keeps the
    // index inside the array: a value of 5 would be written as "round".
    const int32_t join = std::clamp(int32_t(line->Join.Value), 0, 2);
    Start(kJoins[join]);
    End();
  }
  // An arrow whose style is None is left out just like an unset one, so both give the same output.
  if (line->HeadArrow.HasValue() && line->HeadArrow.Value.Style != TArrowStyle::None) {
    WriteLineArrow(u"headEnd", line->HeadArrow.Value);
  }
  if (line->TailArrow.HasValue() && line->TailArrow.Value.Style != TArrowStyle::None) {
    WriteLineArrow(u"tailEnd", line->TailArrow.Value);
  }
  // Stored extra children go last, after the arrow ends.
  WriteRaw(line->ExtraXml);
  End();
}

// The typeface is written even when empty. Pitch family 0 and charset 1 are the schema's defaults
// and are therefore left out.
void TXlsxDrawingWriter::WriteTextFont(std::u16string_view element, const TThemeTextFont& font) {
  Start(element);
  Attribute(u"typeface", font.Typeface);
  if (!font.Panose.empty()) Attribute(u"panose", font.Panose);
  if (font.PitchFamily != 0) IntAttribute(u"pitchFamily", font.PitchFamily);
  if (font.CharSet != 1) IntAttribute(u"charset", font.CharSet);
  End();
}

// ---- theme -----------------------------------------------------------------------------------------

void TXlsxDrawingWriter::WriteTheme(const TTheme& theme, const TThemeKeptXml& kept) {
  // Kept fragments return to the level their member is named for: those of ThemeElements go inside
  // themeElements after the three schemes, those of Theme after that element is closed.
  Start(u"theme");
  if (!theme.GetName().empty()) Attribute(u"name", theme.GetName());
  Start(u"themeElements");
  WriteColorScheme(theme, kept);
  WriteFontScheme(theme, kept);
  WriteFormatScheme(theme);
  WriteRaw(kept.ThemeElements);
  End();
  WriteRaw(kept.Theme);
  End();
}

void TXlsxDrawingWriter::WriteColorScheme(const TTheme& theme, const TThemeKeptXml& kept) {
  const TThemeColorScheme& scheme = theme.ColorScheme();
  Start(u"clrScheme");
  if (!scheme.GetName().empty()) Attribute(u"name", scheme.GetName());
  // The file order swaps the first two pairs of stored indices: index 1 is written first, then 0,
  // 3 and 2, and from 4 on both orders agree. With a list of ten colours, indices 10 and 11 take
  // the built-in ones, so twelve are written in any case.
  for (int32_t index : kSchemeWriteOrder) {
    // A scheme whose colours were replaced by a shorter list writes the built-in colour there.
    const TDrawingColor color =
        size_t(index) < scheme.GetColors().size() ? scheme.GetColors()[size_t(index)] : TThemeColorScheme().GetColor(index);
    // Name and colour come from the same stored index; the write order affects only their
    // sequence.
    Start(ThemeColorElementName(index));
    WriteColor(color);
    End();
  }
  WriteRaw(kept.ColorScheme);
  End();
}

void TXlsxDrawingWriter::WriteFontScheme(const TTheme& theme, const TThemeKeptXml& kept) {
  const TThemeFontScheme& scheme = theme.FontScheme();
  Start(u"fontScheme");
  if (!scheme.GetName().empty()) Attribute(u"name", scheme.GetName());
  WriteThemeFont(u"majorFont", scheme.GetMajorFont(), kept.MajorFont);
  WriteThemeFont(u"minorFont", scheme.GetMinorFont(), kept.MinorFont);
  WriteRaw(kept.FontScheme);
  End();
}

void TXlsxDrawingWriter::WriteThemeFont(std::u16string_view element, const TThemeFont& font,
                                        const std::vector<std::u16string>& kept) {
  Start(element);
  WriteTextFont(u"latin", font.Latin);
  WriteTextFont(u"ea", font.EastAsian);
  WriteTextFont(u"cs", font.ComplexScript);
  // After the three fixed fonts comes one entry per script, with the typeface looked up by the
  // script's name.
  for (const std::u16string& script : font.GetScripts()) {
    Start(u"font");
    Attribute(u"script", script);
    Attribute(u"typeface", font.GetFont(script));
    End();
  }
  WriteRaw(kept);
  End();
}

// The schema order is fills, lines, effects, background fills. The background list shares its code
// with the first one but comes last.
void TXlsxDrawingWriter::WriteFormatScheme(const TTheme& theme) {
  const TThemeFormatScheme& scheme = theme.FormatScheme();
  Start(u"fmtScheme");
  if (!scheme.GetName().empty()) Attribute(u"name", scheme.GetName());

  // Writes at least three entries, the minimum the schema allows. A list of two gets default
  // number 2 as its third; a list of five is written in full. A null entry is replaced too,
  // because WriteFill would write nothing for it and the entries after it would move up one place,
  // while shapes refer to them by position.
  const auto writeFills = [this](std::u16string_view element, const TFillStyleList& list, bool background) {
    Start(element);
    for (int32_t i = 0; i < std::max(3, list.Count()); ++i) {
      IFillStyle fill = i < list.Count() ? list.GetItem(i) : nullptr;
      if (!fill) fill = background ? DefaultBgFillStyle(i) : DefaultFillStyle(i);
      WriteFill(fill, true);
    }
    End();
  };
  writeFills(u"fillStyleLst", scheme.GetFillStyleList(), false);

  const TLineStyleList& lines = scheme.GetLineStyleList();
  Start(u"lnStyleLst");
  // The same minimum of three holds for lines: a list with one line is followed by defaults 1 and
  // 2.
  for (int32_t i = 0; i < std::max(3, lines.Count()); ++i) {
    WriteLine(i < lines.Count() ? lines.GetItem(i) : DefaultLineStyle(i));
  }
  End();

  const std::u16string& effects = scheme.GetEffectStyleList().Xml;
  // The effect list is held as finished XML that includes its own effectStyleLst element, so it is
  // pasted without a Start() and End() around it.
  writer_->WriteRaw(effects.empty() ? kDefaultEffectStyleList : std::u16string_view(effects));
  writeFills(u"bgFillStyleLst", scheme.GetBgFillStyleList(), true);
  End();
}

// ---- parts -----------------------------------------------------------------------------------------

void WriteThemePart(TPackageWriter& package, const TTheme& theme, const TThemeKeptXml& kept, int32_t sheetCount,
                    bool forThemeManager, std::u16string_view relIdPrefix) {
  // The id is the prefix plus the sheet count plus 3: prefix "rId" with five sheets gives "rId8".
  // Ids must be unique within the source part, so the caller's other relationships there have to
  // leave this number free.
  const std::u16string id = std::u16string(relIdPrefix) + IntText(int64_t(sheetCount) + 3);
  std::unique_ptr<TPackagePartWriter> part = package.CreatePart(kThemePartName, kThemeContentType);
  // The target is relative to the part that owns the relationship, so it changes with the owner:
  // the workbook looks down into its theme folder, the theme manager up one level.
  if (forThemeManager) {
    package.AddRelationship(kThemeManagerPartName, u"../theme1.xml", id,
                            kThemeRelationship, false);
  } else {
    package.AddRelationship(u"/xl/workbook.xml", u"theme/theme1.xml", id,
                            kThemeRelationship, false);
  }
  // Declared after the part whose stream it writes to, so it is destroyed first and the stream
  // outlives it.
  TXmlWriter xml(part->Stream(), TXmlEncoding::Utf8, false);
  xml.WriteStartDocument(u"UTF-8", true);
  TXlsxDrawingWriter(xml).WriteTheme(theme, kept);
  xml.WriteEndDocument();
  xml.Close();
}

void WriteThemeManagerPart(TPackageWriter& package) {
  // The relationship target below is the part name without its leading slash, hence the substr(1).
  std::unique_ptr<TPackagePartWriter> part = package.CreatePart(kThemeManagerPartName, kThemeManagerContentType);
  package.AddRelationship(u"", kThemeManagerPartName.substr(1), u"rId1", kOfficeDocumentRelationship, false);
  TXmlWriter xml(part->Stream(), TXmlEncoding::Utf8, false);
  xml.WriteStartDocument(u"UTF-8", true);
  // The root element stays empty. The link from here to the theme is a relationship, added by
  // WriteThemePart when forThemeManager is set.
  xml.WriteStartElementNs(u"themeManager", kDrawingMLNamespace);
  xml.WriteEndElement();
  xml.WriteEndDocument();
  xml.Close();
}

}  // namespace Vexilo
