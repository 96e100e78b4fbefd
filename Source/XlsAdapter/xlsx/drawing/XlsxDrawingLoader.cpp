/*
 * Builds the drawing model's colours, fills, lines and fonts from DrawingML, and a whole theme
 * from a package's theme part. LoadThemePart finds and opens the part, and LoadTheme descends
 * through the colour, font and format schemes to the shared readers ReadColor, ReadFill and
 * ReadLine. Those readers consume the element they start on, so a loop over children either calls
 * one of them or skips the child, but not both. Much of the theme markup that the model has no
 * place for is collected as raw XML in TThemeKeptXml.
 */
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"

#include <cmath>
#include <memory>

#include "Core/base/VexiloException.h"
#include "Core/drawing/Theme.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/Stream.h"
#include "Core/text/NumberHelpers.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLReading.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {

// "theme/theme1.xml" next to "/xl/workbook.xml" is "/xl/theme/theme1.xml".
std::u16string ResolveTarget(std::u16string_view sourcePart, std::u16string_view target) {
  // A leading slash marks a target that is already a full part name.
  if (target.starts_with(u"/")) return std::u16string(target);
  // The folder keeps its trailing slash. For a source without any slash rfind gives npos, npos + 1
  // wraps to 0, and the folder is empty.
  std::u16string folder(sourcePart.substr(0, sourcePart.rfind(u'/') + 1));
  while (target.starts_with(u"../")) {
    target.remove_prefix(3);
    // Drops the last folder by searching from before the trailing slash: "/xl/worksheets/" becomes
    // "/xl/". At the root there is nothing left to drop, and a further "../" has no effect.
    if (folder.size() > 1) folder.erase(folder.rfind(u'/', folder.size() - 2) + 1);
  }
  return folder + std::u16string(target);
}

}  // namespace

// ---- child iteration -------------------------------------------------------------------------------

bool TXlsxDrawingLoader::Enter() { return EnterDrawingElement(reader_); }

bool TXlsxDrawingLoader::InChild() { return InDrawingChild(reader_); }

void TXlsxDrawingLoader::Skip() { reader_.SkipElement(); }

std::u16string TXlsxDrawingLoader::Name() const { return reader_.LocalName(); }

// ---- colours ---------------------------------------------------------------------------------------

TDrawingColor TXlsxDrawingLoader::ReadColor() {
  // Expects the reader on the element around the colour, such as solidFill or fgClr, and not on
  // the colour element itself. An element without children gives this empty colour.
  TDrawingColor color = TDrawingColor::FromUIColor(TUIColor::Empty());
  if (!Enter()) return color;
  while (InChild()) {
    const std::u16string name = Name();
    if (name == u"srgbClr") {
      const std::u16string value = reader_.GetAttribute(u"val");
      color = value.empty() ? TDrawingColor::FromUIColor(TUIColor::Empty())
                            : TDrawingColor::FromUIColor(TUIColor::FromArgbValue(uint32_t(HexToInt(value))));
    } else if (name == u"scrgbClr") {
      color = TDrawingColor::FromScRgb(TScRGBColor::Create(DrawingPercentAttr(reader_, u"r", 0), DrawingPercentAttr(reader_, u"g", 0),
                                                           DrawingPercentAttr(reader_, u"b", 0)));
    } else if (name == u"hslClr") {
      color = TDrawingColor::FromHsl(THSLColor::Create(DrawingAngleAttr(reader_, u"hue", 0), DrawingPercentAttr(reader_, u"sat", 0),
                                                       DrawingPercentAttr(reader_, u"lum", 0)));
    } else if (name == u"sysClr") {
      const int32_t system = SystemColorTokens().Find(reader_.GetAttribute(u"val"), 0);
      // An unknown name keeps the colour as it was: system colour 0 is no colour of the model.
      if (system > 0) color = TDrawingColor::FromSystem(system);
    } else if (name == u"schemeClr") {
      // The index is passed on without a test, unlike in the branches for system and preset
      // colours: phClr is -1, and the placeholder has to remain a theme colour.
      color = TDrawingColor::FromTheme(SchemeColorIndexFromName(reader_.GetAttribute(u"val")));
    } else if (name == u"prstClr") {
      const int32_t preset = PresetColorFromName(reader_.GetAttribute(u"val"));
      if (preset > 0) color = TDrawingColor::FromPreset(preset);
    }
    // The colour element's own attributes must have been read by now, because ReadColorTransforms
    // enters the element and consumes it. This also moves the reader past a colour element that no
    // branch above knows.
    TColorTransforms transforms = color.GetTransforms();
    ReadColorTransforms(transforms);
    color = TDrawingColor::AddTransforms(color, transforms);
  }
  return color;
}

void TXlsxDrawingLoader::ReadColorTransforms(TColorTransforms& transforms) {
  if (!Enter()) return;
  while (InChild()) {
    // The element name's index in the table is the transform type. Transforms are appended in the
    // order of the file, and unknown elements are left out.
    const int32_t kind = ColorTransformTokens().Find(Name(), -1);
    if (kind >= 0) {
      double value = 0;
      // The kind decides the unit: a hue of 5400000 is 90 degrees, a lumMod of 75000 is the
      // fraction 0.75. hueMod is a fraction too, although it changes an angle. Kinds without a
      // value get 0 and their val is not looked at.
      if (ColorTransformIsAngle(kind)) {
        value = DrawingAngleAttr(reader_, u"val", 0);
      } else if (!ColorTransformHasNoValue(kind)) {
        value = DrawingPercentAttr(reader_, u"val", 0);
      }
      transforms.push_back(TColorTransform::Create(TColorTransformType(kind), value));
    }
    // Reading attributes does not move the reader, so known and unknown transforms alike are
    // passed here.
    Skip();
  }
}

// ---- fills -----------------------------------------------------------------------------------------

bool TXlsxDrawingLoader::ReadFill(IFillStyle& fill) {
  // True means the element was a fill and has been consumed, even if fill is null. False means the
  // reader has not moved and the caller still has to deal with the element. A caller that cannot
  // take a null fill tests the pointer as well, as ReadFillStyleList does.
  const std::u16string name = Name();
  if (name == u"solidFill") {
    fill = CreateSolidFill(ReadColor());
  } else if (name == u"gradFill") {
    fill = ReadGradientFill();
  } else if (name == u"pattFill") {
    fill = ReadPatternFill();
  } else if (name == u"blipFill") {
    std::vector<IFillStyle> fills;
    ReadBlipFill(fills);
    // ReadBlipFill appends to a list, so the fill is taken from there, and only if it is the
    // single entry and really a TBlipFill. Otherwise fill is null while the answer is still true.
    fill = fills.size() == 1 && fills[0]->As<TBlipFill>() ? fills[0] : nullptr;
  } else if (name == u"grpFill") {
    fill = CreateGroupFill();
    Skip();
  } else if (name == u"noFill") {
    fill = CreateNoFill();
    Skip();
  } else {
    return false;
  }
  return true;
}

TDrawingRelativeRect TXlsxDrawingLoader::ReadRelativeRect() {
  // A missing edge counts as 0, and an l of 25000 is 0.25. The element is consumed here, so
  // callers only store the result.
  const TDrawingRelativeRect rect = TDrawingRelativeRect::Create(
      DrawingPercentAttr(reader_, u"l", 0), DrawingPercentAttr(reader_, u"t", 0), DrawingPercentAttr(reader_, u"r", 0),
      DrawingPercentAttr(reader_, u"b", 0));
  Skip();
  return rect;
}

IFillStyle TXlsxDrawingLoader::ReadGradientFill() {
  const auto flip = DrawingTokenAttr<TFlipMode>(reader_, u"flip", FlipTokens(), 0);
  const bool rotateWithShape = DrawingBoolAttr(reader_, u"rotWithShape", true);
  TDrawingGradientStops stops;
  // lin and path both set def, so the later one in the file replaces the earlier. With neither of
  // them it stays null and is passed on like that.
  std::unique_ptr<TDrawingGradientDef> def;
  TOptionalRelativeRect tileRect;
  if (Enter()) {
    while (InChild()) {
      const std::u16string name = Name();
      if (name == u"gsLst") {
        ReadGradientStops(stops);
      } else if (name == u"lin") {
        def = TDrawingLinearGradient::Create(DrawingAngleAttr(reader_, u"ang", 0), DrawingBoolAttr(reader_, u"scaled", false));
        Skip();
      } else if (name == u"path") {
        const auto path = DrawingTokenAttr<TPathShadeType>(reader_, u"path", PathShadeTokens(), 0);
        TOptionalRelativeRect fillTo;
        // When Enter answers false the reader is already past the path element, so there is
        // nothing to skip and fillTo stays absent.
        if (Enter()) {
          while (InChild()) {
            if (Name() == u"fillToRect") {
              fillTo = ReadRelativeRect();
            } else {
              Skip();
            }
          }
        }
        def = TDrawingPathGradient::Create(fillTo, path);
      } else if (name == u"tileRect") {
        tileRect = ReadRelativeRect();
      } else {
        Skip();
      }
    }
  }
  return CreateGradientFill(tileRect, rotateWithShape, flip, std::move(stops), std::move(def));
}

void TXlsxDrawingLoader::ReadGradientStops(TDrawingGradientStops& stops) {
  // A self-closing list and an empty pair of tags alike hold no stops.
  if (!Enter()) return;
  while (InChild()) {
    if (Name() != u"gs") {
      Skip();
      continue;
    }
    // The position has to be read first, because the gs element is itself the wrapper that
    // ReadColor consumes. A pos of 50000 is stored as 0.5.
    const double position = DrawingPercentAttr(reader_, u"pos", 0);
    stops.push_back(TDrawingGradientStop::Create(ReadColor(), position));
  }
}

IFillStyle TXlsxDrawingLoader::ReadPatternFill() {
  const TDrawingPattern pattern = PatternTokens().Find(reader_.GetAttribute(u"prst"), 22);
  // Opaque black on white applies only when the colour elements are absent; an fgClr without
  // children replaces black with the empty colour.
  TDrawingColor foreground = TDrawingColor::FromUIColor(TUIColor::Create(0xFF000000));
  TDrawingColor background = TDrawingColor::FromUIColor(TUIColor::Create(0xFFFFFFFF));
  if (Enter()) {
    while (InChild()) {
      const std::u16string name = Name();
      if (name == u"fgClr") {
        foreground = ReadColor();
      } else if (name == u"bgClr") {
        background = ReadColor();
      } else {
        Skip();
      }
    }
  }
  return CreatePatternFill(foreground, background, pattern);
}

// Adds exactly one fill to the list, however little the element holds; the blip, the source
// rectangle and the mode stay unset where the markup names none.
void TXlsxDrawingLoader::ReadBlipFill(std::vector<IFillStyle>& fills) {
  const int32_t dpi = DrawingIntAttr(reader_, u"dpi", 0);
  const bool rotateWithShape = DrawingBoolAttr(reader_, u"rotWithShape", true);
  IBlip blip;
  TOptionalRelativeRect sourceRect;
  std::unique_ptr<TBlipFillMode> mode;
  if (Enter()) {
    while (InChild()) {
      const std::u16string name = Name();
      if (name == u"blip") {
        blip = ReadBlip();
      } else if (name == u"srcRect") {
        sourceRect = ReadRelativeRect();
      } else if (name == u"stretch") {
        // Clears the mode of an earlier tile or stretch; it is set again only when a fillRect
        // follows.
        mode = nullptr;
        if (Enter()) {
          while (InChild()) {
            if (Name() == u"fillRect") {
              mode = TBlipFillStretch::Create(ReadRelativeRect());
            } else {
              Skip();
            }
          }
        }
      } else if (name == u"tile") {
        // Offsets are measures in EMU and default to 0. Scales are fractions and default to 1, the
        // full size, so an sx of 50000 is half of it.
        mode = TBlipFillTile::Create(DrawingTokenAttr<TDrawingRectAlign>(reader_, u"algn", RectAlignTokens(), 0),
                                     DrawingTokenAttr<TFlipMode>(reader_, u"flip", FlipTokens(), 0),
                                     DrawingMeasureAttr(reader_, u"tx", 0), DrawingMeasureAttr(reader_, u"ty", 0),
                                     DrawingPercentAttr(reader_, u"sx", 1), DrawingPercentAttr(reader_, u"sy", 1));
        Skip();
      } else {
        Skip();
      }
    }
  }
  fills.push_back(CreateBlipFill(dpi, rotateWithShape, blip, std::move(mode), sourceRect));
}

IBlip TXlsxDrawingLoader::ReadBlip() {
  const auto compression = DrawingTokenAttr<TBlipCompression>(reader_, u"cstate", BlipCompressionTokens(), 0);
  std::vector<uint8_t> data;
  std::u16string partName, contentType;
  // The attribute is looked up by namespace, so the prefix the file uses for relationships does
  // not matter. Without pictures_ neither id can be resolved, and the blip is created with no data
  // and no link.
  const std::u16string id = reader_.GetAttributeNs(u"embed", kRelationshipsNamespace);
  if (!id.empty() && pictures_) pictures_->ReadPicture(id, data, partName, contentType);
  std::u16string linkedFile;
  if (const std::u16string link = reader_.GetAttributeNs(u"link", kRelationshipsNamespace); !link.empty() && pictures_)
    linkedFile = pictures_->LinkedFile(link);
  std::vector<std::u16string> effects;
  if (Enter()) {
    while (InChild()) {
      // ReadOuterXml returns the child and also moves past it, so no Skip follows. Adding one
      // would lose the next child.
      std::u16string xml = reader_.ReadOuterXml();
      if (!xml.empty()) effects.push_back(std::move(xml));
    }
  }
  IBlip blip = CreateBlip(compression, std::move(data), std::move(partName), std::move(contentType), std::move(effects));
  // The link is added last, and it is the blip that WithLink answers, not the one created above,
  // that carries it.
  return linkedFile.empty() ? blip : blip->WithLink(std::move(linkedFile));
}

// ---- lines and fonts -------------------------------------------------------------------------------

TLineArrow TXlsxDrawingLoader::ReadLineArrow() {
  // A missing or unknown type is index 0, none; a missing or unknown length or width is index 1,
  // med.
  const TLineArrow arrow = TLineArrow::Create(DrawingTokenAttr<TArrowStyle>(reader_, u"type", ArrowStyleTokens(), 0),
                                              DrawingTokenAttr<TArrowLen>(reader_, u"len", ArrowSizeTokens(), 1),
                                              DrawingTokenAttr<TArrowWidth>(reader_, u"w", ArrowSizeTokens(), 1));
  Skip();
  return arrow;
}

ILineStyle TXlsxDrawingLoader::ReadLine() {
  auto line = std::make_shared<TLineStyle>();
  line->Width = DrawingIntAttr(reader_, u"w", kDefaultLineWidth);
  // These three stay absent when the file does not name them or uses an unknown token, so a silent
  // line can be told from one that states a value. The width has no such state and takes
  // kDefaultLineWidth.
  line->PenAlignment = OptionalDrawingTokenAttr<TPenAlignment>(reader_, u"algn", PenAlignmentTokens());
  line->LineCap = OptionalDrawingTokenAttr<TLineCap>(reader_, u"cap", LineCapTokens());
  line->CompoundType = OptionalDrawingTokenAttr<TCompoundLineType>(reader_, u"cmpd", CompoundLineTokens());
  if (Enter()) {
    while (InChild()) {
      IFillStyle fill;
      // Fills are tried first. On true the child has been consumed, hence the continue; on false
      // the reader still stands on it and the name tests below apply.
      if (ReadFill(fill)) {
        line->Fill = fill;
        continue;
      }
      const std::u16string name = Name();
      if (name == u"prstDash") {
        // A prstDash with an unknown value becomes solid, index 0; a line without the element
        // leaves Dashing as TLineStyle starts it.
        line->Dashing = DrawingTokenAttr<TLineDashing>(reader_, u"val", LineDashTokens(), 0);
        Skip();
      } else if (name == u"round" || name == u"bevel" || name == u"miter") {
        line->Join = name == u"round" ? TLineJoin::Round : (name == u"bevel" ? TLineJoin::Bevel : TLineJoin::Miter);
        Skip();
      } else if (name == u"headEnd") {
        line->HeadArrow = ReadLineArrow();
      } else if (name == u"tailEnd") {
        line->TailArrow = ReadLineArrow();
      } else {
        // Any other child, custDash for example, is kept as text in the order of the file.
        line->ExtraXml.push_back(reader_.ReadOuterXml());
      }
    }
  }
  return line;
}

TThemeTextFont TXlsxDrawingLoader::ReadThemeTextFont() {
  const TThemeTextFont font = TThemeTextFont::Create(reader_.GetAttribute(u"typeface"), reader_.GetAttribute(u"panose"),
                                                     DrawingIntAttr(reader_, u"pitchFamily", 0), DrawingIntAttr(reader_, u"charset", 1));
  Skip();
  return font;
}

// ---- theme -----------------------------------------------------------------------------------------

void TXlsxDrawingLoader::LoadTheme(TTheme& theme, TThemeKeptXml& kept) {
  // The name is replaced only when the attribute is there, so a theme element without one leaves
  // the name the theme already has. The schemes below treat their names the same way.
  if (reader_.HasAttribute("name")) theme.SetName(reader_.GetAttribute(u"name"));
  if (!Enter()) return;
  while (InChild()) {
    if (Name() == u"themeElements") {
      ReadThemeElements(theme, kept);
    } else {
      // Each level has its own list in kept, which is the only record of the element the raw XML
      // came from.
      kept.Theme.push_back(reader_.ReadOuterXml());
    }
  }
}

void TXlsxDrawingLoader::ReadThemeElements(TTheme& theme, TThemeKeptXml& kept) {
  if (!Enter()) return;
  while (InChild()) {
    const std::u16string name = Name();
    if (name == u"clrScheme") {
      ReadColorScheme(theme, kept);
    } else if (name == u"fontScheme") {
      ReadFontScheme(theme, kept);
    } else if (name == u"fmtScheme") {
      ReadFormatScheme(theme);
    } else {
      kept.ThemeElements.push_back(reader_.ReadOuterXml());
    }
  }
}

void TXlsxDrawingLoader::ReadColorScheme(TTheme& theme, TThemeKeptXml& kept) {
  TThemeColorScheme& scheme = theme.ColorScheme();
  if (reader_.HasAttribute("name")) scheme.SetName(reader_.GetAttribute(u"name"));
  if (!Enter()) return;
  while (InChild()) {
    // Slot elements are named after the scheme colours, so the index is the slot: accent1 is 4.
    // The table is searched directly, without the bg1 and tx1 aliases, which name no slot element.
    const int32_t slot = SchemeColorTokens().Find(Name(), -1);
    if (slot < 0) {
      kept.ColorScheme.push_back(reader_.ReadOuterXml());
      continue;
    }
    // The slot element is the wrapper ReadColor expects, and it is consumed even when its colour
    // is then turned down.
    const TDrawingColor color = ReadColor();
    // A scheme slot that names a theme colour itself would make colour lookups circular.
    if (color.Kind() != TDrawingColorType::Theme) scheme.SetColor(slot, color);
  }
}

void TXlsxDrawingLoader::ReadFontScheme(TTheme& theme, TThemeKeptXml& kept) {
  TThemeFontScheme& scheme = theme.FontScheme();
  if (reader_.HasAttribute("name")) scheme.SetName(reader_.GetAttribute(u"name"));
  if (!Enter()) return;
  while (InChild()) {
    const std::u16string name = Name();
    if (name == u"majorFont") {
      scheme.SetMajorFont(ReadThemeFont(kept.MajorFont));
    } else if (name == u"minorFont") {
      scheme.SetMinorFont(ReadThemeFont(kept.MinorFont));
    } else {
      kept.FontScheme.push_back(reader_.ReadOuterXml());
    }
  }
}

std::unique_ptr<TThemeFont> TXlsxDrawingLoader::ReadThemeFont(std::vector<std::u16string>& kept) {
  // A self-closing font collection names no font; the scheme then keeps the built-in one, since a
  // scheme is never without its two fonts.
  auto font = std::make_unique<TThemeFont>();
  if (!Enter()) return nullptr;
  while (InChild()) {
    const std::u16string name = Name();
    if (name == u"latin") {
      font->Latin = ReadThemeTextFont();
    } else if (name == u"ea") {
      font->EastAsian = ReadThemeTextFont();
    } else if (name == u"cs") {
      font->ComplexScript = ReadThemeTextFont();
    } else if (name == u"font") {
      // Each font element pairs a script with a typeface, and both attributes have to be read
      // before Skip leaves the element.
      font->SetFont(reader_.GetAttribute(u"script"), reader_.GetAttribute(u"typeface"));
      Skip();
    } else {
      kept.push_back(reader_.ReadOuterXml());
    }
  }
  return font;
}

void TXlsxDrawingLoader::ReadFormatScheme(TTheme& theme) {
  TThemeFormatScheme& scheme = theme.FormatScheme();
  if (reader_.HasAttribute("name")) scheme.SetName(reader_.GetAttribute(u"name"));
  if (!Enter()) return;
  while (InChild()) {
    const std::u16string name = Name();
    if (name == u"fillStyleLst") {
      ReadFillStyleList(scheme.GetFillStyleList());
    } else if (name == u"bgFillStyleLst") {
      ReadFillStyleList(scheme.GetBgFillStyleList());
    } else if (name == u"lnStyleLst") {
      // Enter has already passed a list without children, so the loop simply goes on with the next
      // child; a return here would lose the rest of the scheme.
      if (!Enter()) continue;
      while (InChild()) {
        if (Name() == u"ln") {
          scheme.GetLineStyleList().Add(ReadLine());
        } else {
          Skip();
        }
      }
    } else if (name == u"effectStyleLst") {
      // Effect styles are not parsed: the whole list, its own tags included, is held as one piece
      // of XML.
      scheme.GetEffectStyleList().Xml = reader_.ReadOuterXml();
    } else {
      // This scheme has no list of kept XML, so other children are passed over, unlike those of
      // the colour and font schemes.
      Skip();
    }
  }
}

void TXlsxDrawingLoader::ReadFillStyleList(TFillStyleList& list) {
  if (!Enter()) return;
  while (InChild()) {
    IFillStyle fill;
    // Only an element that is no fill needs Skip. When ReadFill answers true with a null fill, it
    // has consumed the element already, and nothing is added to the list.
    if (!ReadFill(fill)) {
      Skip();
    } else if (fill) {
      list.Add(fill);
    }
  }
}

// ---- the theme part of a package -------------------------------------------------------------------

bool LoadThemePart(TPackageReader& package, TTheme& theme, TThemeKeptXml& kept) {
  // Follows the relationships from the package root to the workbook and from there to the theme. A
  // missing step answers false and leaves the theme untouched. True means that the theme part
  // exists, even if its root element turned out not to be a theme.
  const std::u16string workbook = package.GetRootRelationshipTarget(kOfficeDocumentRelationship);
  if (workbook.empty() || !package.PartExists(workbook)) return false;
  const std::vector<TRelationship> themes = package.GetRelationshipsByType(workbook, kThemeRelationship);
  // Only the first theme relationship is looked at, and an external target is not a part of the
  // package.
  if (themes.empty() || themes[0].IsExternal) return false;
  // The target may be relative to the workbook's folder, while PartExists and OpenPart are given
  // the full part name.
  const std::u16string partName = ResolveTarget(workbook, themes[0].Target);
  if (!package.PartExists(partName)) return false;
  ReadingPart(partName, [&] {
    std::unique_ptr<TPackagePartReader> part = package.OpenPart(partName);
    // The reader works on the stream of part, so part has to live as long as the reader and the
    // loader; declared first, it is destroyed last.
    TXmlReader reader(part->Stream());
    TXlsxDrawingLoader loader(reader);
    // The root element is the theme; a part with another root holds none and leaves the theme as it is.
    if (reader.NextTag() && !reader.IsEndTag() && reader.LocalNameUtf8() == "theme") loader.LoadTheme(theme, kept);
  });
  return true;
}

}  // namespace Vexilo
