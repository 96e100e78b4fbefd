// The inside of a shape's frame in a drawing part: its shape properties (black-and-white mode,
// transform, geometry, fill, line, effects), the references into the theme's styles, and the text
// body. What the DrawingML reader kept on the shape's property table is written back as it was;
// the rest is derived from the table's Office Drawing properties.

#include <cmath>
#include <string>

#include "Core/base/SaveReport.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/drawing/ShapeTypeNames.h"
#include "Core/text/NumberHelpers.h"
#include "Core/drawing/ClientAnchor.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/FreeformPath.h"
#include "XlsAdapter/drawing/TXO.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"

namespace Vexilo {

namespace {

// EMU in one pixel at 96 pixels to the inch: 914400 / 96 = 9525.
constexpr int64_t kEmuPerShapePixel = 9525;
// Property numbers in a shape's Office Drawing table. The four text insets hold EMU, the unit
// DrawingML uses too, so they are written unscaled.
constexpr int32_t kBlackWhiteMode = 0x304, kTextAnchor = 135, kTextLeft = 129, kTextTop = 130, kTextRight = 131,
                  kTextBottom = 132;

std::u16string ShapeNumberText(int64_t value) { return IntToStrMode(value, 0); }

// A null guide gives an empty string, so callers may pass one unchecked. Where an absent guide
// must leave out its attribute, the caller tests it first.
std::u16string GuideText(const IShapeGuide& guide) { return guide ? guide->GetDisplayText() : std::u16string(); }

// The text of a shape's text object, when it has one.
std::u16string TextObjectText(const TEscherSpContainerRecord* shape) {
  // WriteTextBody passes the table's container on without a test, so null is answered here with
  // empty text.
  if (!shape) return {};
  // Only direct children are searched, and the first client data that holds a text object ends the
  // search, even when its text is empty.
  for (int32_t i = 0; i < shape->Children.GetCount(); ++i)
    if (const auto* record = dynamic_cast<const TEscherClientDataRecord*>(shape->Children.GetItem(i)))
      if (const auto* txo = dynamic_cast<const TTXO*>(record->ClientData())) return txo->GetText();
  return {};
}

// The rectangle of a group's own coordinate space, taken from the first such record among the
// direct children, or null when there is none. The record stays owned by the shape.
const TEscherSpgrRecord* GroupBounds(const TEscherSpContainerRecord& shape) {
  for (int32_t i = 0; i < shape.Children.GetCount(); ++i)
    if (const auto* bounds = dynamic_cast<const TEscherSpgrRecord*>(shape.Children.GetItem(i))) return bounds;
  return nullptr;
}

}  // namespace

// The schema fixes the order of the children: transform, geometry, fill, line, effects. A step
// moved out of this order makes a part that readers may reject.
void TXlsxDrawingWriter::WriteShapeProperties(const TEscherOPTRecord& table, IRowColSize& sizes) {
  StartPart(u"spPr");
  static constexpr std::u16string_view kModes[] = {u"gray",      u"ltGray",     u"invGray", u"grayWhite", u"blackGray",
                                                   u"blackWhite", u"black",     u"white",   u"hidden"};
  // Modes 2 to 10 map to entries 0 to 8, so 2 is gray and 10 is hidden. The default 0, 1 and
  // values outside the range write no attribute.
  const int32_t mode = table.GetIntProperty(kBlackWhiteMode, 0);
  if (mode >= 2 && mode <= 10) Attribute(u"bwMode", kModes[mode - 2]);
  if (const TEscherSpContainerRecord* shape = table.ShapeContainer()) WriteTransform(*shape, false, false, sizes);
  WriteGeometry(table);
  // A null fill writes no fill element, while a fill that is switched off still goes to WriteFill
  // with its flag.
  if (const IShapeFill fill = table.GetFill(file_)) WriteFill(fill->GetFill(), fill->GetHasFill());
  if (const IShapeLine line = table.GetLine(file_)) {
    if (line->GetHasLine()) {
      WriteLine(line->GetLineStyle());
    } else {
      // A line switched off has to be said outright: without an ln element the shape would take
      // the line its style reference names.
      Start(u"ln");
      Start(u"noFill");
      End();
      End();
    }
  }
  if (table.Kept.Effects.HasValue()) writer_->WriteRaw(table.Kept.Effects.Xml);
  writer_->WriteEndElement();
}

// A group writes its transform alone, with the group flag set so that the children's coordinate
// space goes along with it.
void TXlsxDrawingWriter::WriteGroupShapeProperties(const TEscherSpContainerRecord& groupShape, IRowColSize& sizes) {
  StartPart(u"grpSpPr");
  WriteTransform(groupShape, true, false, sizes);
  writer_->WriteEndElement();
}

// Writes position, size, rotation and flips. The position comes from the first source that has
// one: the child anchor, the group's own bounds, then the cell anchor measured with the given row
// and column sizes. The group flag adds the child space; the frame flag forces the element out
// even when nothing is known.
void TXlsxDrawingWriter::WriteTransform(const TEscherSpContainerRecord& shape, bool group, bool frame,
                                        IRowColSize& sizes) {
  // In the shape record's flags 0x40 is the horizontal flip and 0x80 the vertical one. Without
  // that record the shape counts as unflipped.
  const uint32_t flags = shape.SP ? shape.SP->GetFlags() : 0;
  const bool flipH = flags & 0x40, flipV = flags & 0x80;
  double rotation = shape.OPT ? shape.OPT->GetRotation() : 0;
  // One flip mirrors the shape and so reverses the sense of its turn: 30 degrees with flipH alone
  // becomes -30. Two flips together equal a half turn and leave the sign as it is.
  if (flipH != flipV) rotation = -rotation;
  // Where the shape stands: inside its group by its child anchor; a group in its own coordinate
  // space; a shape on the sheet where its cell anchor puts it.
  const TEscherSpgrRecord* bounds = group ? GroupBounds(shape) : nullptr;
  // Cleared only when no source gives a position; the zeros in x, y, cx and cy then mean unknown,
  // not a place at the origin.
  bool placed = true;
  int64_t x = 0, y = 0, cx = 0, cy = 0;
  // A damaged file's child anchor may be too short to hold its four sides: it places nothing.
  if (const TEscherChildAnchorRecord* child = shape.ChildAnchor; child && child->Data.size() >= 16) {
    // Width and height are the differences of the sides, taken in 64 bits: sides at -2000000000
    // and 2000000000 give 4000000000, which 32 bits could not hold.
    x = child->GetLeft(), y = child->GetTop(), cx = int64_t(child->GetRight()) - x, cy = int64_t(child->GetBottom()) - y;
  } else if (bounds) {
    // A group without a child anchor stands at its own bounds. Offset and extent then equal the
    // child offset and extent written below, so the members keep their scale: bounds 100, 200,
    // 500, 800 give offset 100, 200 and extent 400, 600 in both pairs.
    const auto b = bounds->GetBounds();
    x = b[0], y = b[1], cx = int64_t(b[2]) - b[0], cy = int64_t(b[3]) - b[1];
  } else if (TClientAnchor anchor; shape.ClientAnchor && shape.ClientAnchor->GetAnchor(anchor) && !anchor.ChartCoords) {
    // CalcPosition answers in pixels. Each value is rounded to a whole pixel before it is scaled,
    // so 10.4 pixels become 10 and then 95250 EMU.
    double top = 0, left = 0, width = 0, height = 0;
    anchor.CalcPosition(sizes, top, left, width, height);
    const auto emu = [](double pixels) { return int64_t(std::nearbyint(pixels)) * kEmuPerShapePixel; };
    x = emu(left), y = emu(top), cx = emu(width), cy = emu(height);
  } else {
    placed = false;
  }
  // With no place, turn or flip there is nothing to say and the element is left out. A turned or
  // flipped shape without a place still gets it, with zero offset and extent; a graphic frame gets
  // it regardless, because the schema requires it there.
  if (!placed && !frame && rotation == 0 && !flipH && !flipV) return;
  // A graphic frame's xfrm belongs to the drawing part's own vocabulary, a shape's to DrawingML,
  // hence the two ways of starting it.
  if (frame) StartPart(u"xfrm");
  else Start(u"xfrm");
  // DrawingML counts angles in 1/60000 of a degree: 45 degrees is written as 2700000, -30 as
  // -1800000.
  if (rotation != 0) IntAttribute(u"rot", std::llround(rotation * 60000));
  if (flipH) Attribute(u"flipH", u"1");
  if (flipV) Attribute(u"flipV", u"1");
  const auto point = [&](std::u16string_view name, std::u16string_view a, int64_t va, std::u16string_view b,
                         int64_t vb) {
    Start(name);
    IntAttribute(a, va);
    IntAttribute(b, vb);
    End();
  };
  point(u"off", u"x", x, u"y", y);
  point(u"ext", u"cx", cx, u"cy", cy);
  // Bounds are looked up for groups only, so a plain shape never gets a child space. Members'
  // child anchors are read in these coordinates and mapped onto off and ext.
  if (bounds) {
    const auto b = bounds->GetBounds();
    point(u"chOff", u"x", b[0], u"y", b[1]);
    point(u"chExt", u"cx", int64_t(b[2]) - b[0], u"cy", int64_t(b[3]) - b[1]);
  }
  End();
}

// Takes the geometry kept from DrawingML if there is one, then a freeform's vertices, then the
// preset of the shape type. One with a name is written as a preset, one without as a custom
// geometry.
void TXlsxDrawingWriter::WriteGeometry(const TEscherOPTRecord& table) {
  // Points either into the table or at what the local preset holds, so preset has to live until
  // the last element is written.
  const TShapeGeom* kept = table.Kept.Geometry.get();
  IShapeGeom preset;
  // A freeform of a binary file: its vertices as a custom geometry.
  if (!kept && CarriesFreeformPath(table)) {
    preset = FreeformGeometry(table);
    kept = preset.get();
    // Arcs, points given by formulas or escapes have no custom geometry: the shape keeps its place
    // as a rectangle, and its outline is what the save leaves out.
    if (!kept) {
      // An unnamed shape is reported by its id, as in "shape 1026". The pointer stays null here,
      // so control goes on into the next block, which picks a geometry by shape type.
      const std::u16string name = table.GetShapeName();
      ReportLeftOut(std::make_unique<TObjectsLeftOut>(
          VexiloError::ShapesLeftOut, u"A shape whose outline the file format cannot hold was left out of the save.",
          leftOutSheet_, 1, name.empty() ? u"shape " + IntToStrMode(table.GetShapeId(), 0) : name));
    }
  }
  if (!kept) {
    // A shape type without a DrawingML name becomes a rectangle, so there is a geometry to write
    // in every case.
    std::u16string_view name = ShapeTypeName(table.GetShapeType());
    preset = CreateShapeGeom(std::u16string(name.empty() ? u"rect" : name));
    kept = preset.get();
  }
  const TShapeGeom& geometry = *kept;
  const auto guides = [&](std::u16string_view element, const TShapeGuideList& list) {
    Start(element);
    for (const IShapeGuide& guide : list.Items()) {
      // A gd element needs both a name and a formula, so a guide lacking either is passed over.
      // The list element around it is written even when it ends up empty.
      if (!guide || guide->GetName().empty() || !guide->GetFormula()) continue;
      Start(u"gd");
      Attribute(u"name", guide->GetName());
      Attribute(u"fmla", guide->GetFormula()->GetText());
      End();
    }
    End();
  };
  // A preset's guides, handles and paths follow from its name, so only the adjust values go with
  // it. Setting a name on a custom geometry would therefore drop its outline from the file.
  if (!geometry.GetName().empty()) {
    Start(u"prstGeom");
    Attribute(u"prst", geometry.GetName());
    guides(u"avLst", geometry.GetAdjustValues());
    End();
    return;
  }
  // The order of the lists is the schema's, and it also puts each guide ahead of the handles,
  // sites and paths that refer to it: TXlsxShapeReader resolves a name only against what it has
  // already read.
  Start(u"custGeom");
  guides(u"avLst", geometry.GetAdjustValues());
  guides(u"gdLst", geometry.GetGuides());
  const auto position = [&](const TShapePoint& point, std::u16string_view element) {
    Start(element);
    Attribute(u"x", GuideText(point.X));
    Attribute(u"y", GuideText(point.Y));
    End();
  };
  // For attributes the schema lets be absent: a null guide writes nothing, whereas a position
  // always writes both x and y.
  const auto optional = [&](std::u16string_view name, const IShapeGuide& guide) {
    if (guide) Attribute(name, GuideText(guide));
  };
  Start(u"ahLst");
  for (const TShapeAdjustHandle& handle : geometry.GetAdjustHandles()) {
    // Both kinds of handle share the same fields. In a polar handle the X fields hold the radius
    // and its limits, the Y fields the angle and its limits.
    Start(handle.Polar ? u"ahPolar" : u"ahXY");
    optional(handle.Polar ? u"gdRefR" : u"gdRefX", handle.RefX);
    optional(handle.Polar ? u"minR" : u"minX", handle.MinX);
    optional(handle.Polar ? u"maxR" : u"maxX", handle.MaxX);
    optional(handle.Polar ? u"gdRefAng" : u"gdRefY", handle.RefY);
    optional(handle.Polar ? u"minAng" : u"minY", handle.MinY);
    optional(handle.Polar ? u"maxAng" : u"maxY", handle.MaxY);
    position(handle.Position, u"pos");
    End();
  }
  End();
  Start(u"cxnLst");
  for (const TShapeConnection& site : geometry.GetConnectionSites()) {
    Start(u"cxn");
    Attribute(u"ang", GuideText(site.Angle));
    position(site.Position, u"pos");
    End();
  }
  End();
  if (const TShapeTextRect* rect = geometry.GetTextRect()) {
    Start(u"rect");
    Attribute(u"l", GuideText(rect->Left));
    Attribute(u"t", GuideText(rect->Top));
    Attribute(u"r", GuideText(rect->Right));
    Attribute(u"b", GuideText(rect->Bottom));
    End();
  }
  // Indexed by the numeric value of the path's fill, so the order must match that enumeration: 3
  // is lightenLess.
  static constexpr std::u16string_view kFillModes[] = {u"norm", u"none", u"lighten", u"lightenLess", u"darken",
                                                       u"darkenLess"};
  Start(u"pathLst");
  for (const TShapePath& path : geometry.GetPaths()) {
    Start(u"path");
    // Zero is the schema's default for w and h and stands for no path size of its own, so it is
    // left out.
    if (path.Width != 0) IntAttribute(u"w", path.Width);
    if (path.Height != 0) IntAttribute(u"h", path.Height);
    const int32_t fill = int32_t(path.Fill);
    // A value outside 0 to 5 falls back to norm instead of reading past the table.
    Attribute(u"fill", fill >= 0 && fill < 6 ? kFillModes[fill] : kFillModes[0]);
    // Stroke and extrusionOk default to true in the schema, so only a false value needs an
    // attribute.
    if (!path.Stroke) Attribute(u"stroke", u"0");
    if (!path.ExtrusionOk) Attribute(u"extrusionOk", u"0");
    // The actions must keep their order, since each segment starts where the one before it ended.
    for (const TShapeAction& action : path.Actions) {
      switch (action.Kind) {
        case TShapeActionKind::Close:
          Start(u"close");
          End();
          break;
        case TShapeActionKind::MoveTo:
        case TShapeActionKind::LineTo:
          Start(action.Kind == TShapeActionKind::MoveTo ? u"moveTo" : u"lnTo");
          for (const TShapePoint& point : action.Points) position(point, u"pt");
          End();
          break;
        case TShapeActionKind::ArcTo:
          Start(u"arcTo");
          // An arc names no point: it starts at the current one and is given by two radii, a start
          // angle and a swing.
          Attribute(u"wR", GuideText(action.WidthRadius));
          Attribute(u"hR", GuideText(action.HeightRadius));
          Attribute(u"stAng", GuideText(action.StartAngle));
          Attribute(u"swAng", GuideText(action.SwingAngle));
          End();
          break;
        case TShapeActionKind::CubicBezierTo:
        case TShapeActionKind::QuadBezierTo:
          // The schema wants three points for a cubic curve and two for a quadratic one. The loop
          // writes as many as the action holds, so the count has to be right in the model.
          Start(action.Kind == TShapeActionKind::CubicBezierTo ? u"cubicBezTo" : u"quadBezTo");
          for (const TShapePoint& point : action.Points) position(point, u"pt");
          End();
          break;
      }
    }
    End();
  }
  End();
  End();
}

// Only a shape read with all four references (line, fill, effect, font) has a style to write.
void TXlsxDrawingWriter::WriteStyle(const TEscherOPTRecord& table) {
  const TKeptDrawingML& kept = table.Kept;
  if (!kept.Line || !kept.Fill || !kept.EffectReference || !kept.ShapeFont) return;
  StartPart(u"style");
  // The index goes out as text because fontRef takes a word where the other three take a number.
  // The colour is an optional child.
  const auto reference = [&](std::u16string_view element, std::u16string_view index,
                             const Nullable<TDrawingColor>& color) {
    Start(element);
    Attribute(u"idx", index);
    if (color.HasValue()) WriteColor(color.Value);
    End();
  };
  // The schema requires the four references in just this order.
  reference(u"lnRef", ShapeNumberText(kept.Line->GetLineRefIndex()), kept.Line->GetThemeColor());
  reference(u"fillRef", ShapeNumberText(kept.Fill->GetFillRefIndex()), kept.Fill->GetThemeColor());
  reference(u"effectRef", ShapeNumberText(kept.EffectReference->GetEffectIndex()), kept.EffectReference->GetColor());
  const TFontScheme scheme = kept.ShapeFont->GetFontScheme();
  // A font scheme that is neither minor nor major is written as none.
  reference(u"fontRef", scheme == TFontScheme::Minor ? u"minor" : scheme == TFontScheme::Major ? u"major" : u"none",
            kept.ShapeFont->GetColor());
  writer_->WriteEndElement();
}

void TXlsxDrawingWriter::WriteTextBody(const TEscherOPTRecord& table) {
  // A local value, so that falling back to the text object's plain text leaves the table as it
  // was.
  TDrawingRichString text = table.Kept.Text;
  if (text.IsEmpty()) {
    const std::u16string plain = TextObjectText(table.ShapeContainer());
    if (!plain.empty()) text = TDrawingRichString::FromString(plain);
  }
  // A shape without characters gets no text body, and its body properties and list style are not
  // written either.
  if (text.IsEmpty() || text.GetText().empty()) return;
  StartPart(u"txBody");
  // Body properties, list style, paragraphs: the order the schema sets.
  WriteBodyProperties(table);
  if (!table.Kept.ListStyleXml.empty()) writer_->WriteRaw(table.Kept.ListStyleXml);
  for (const TDrawingTextParagraph& paragraph : text.GetParagraphs()) WriteParagraph(paragraph);
  writer_->WriteEndElement();
}

void TXlsxDrawingWriter::WriteBodyProperties(const TEscherOPTRecord& table) {
  // Kept body properties go back whole, and the table's anchor and margins are then not consulted.
  if (table.Kept.BodyProperties && !table.Kept.BodyProperties->Xml.empty()) {
    writer_->WriteRaw(table.Kept.BodyProperties->Xml);
    return;
  }
  Start(u"bodyPr");
  // Values 1 and 4 are centred vertically, 2, 5, 7 and 9 sit at the bottom, the rest, with the
  // default 0, at the top. Values 3 to 5 are also centred across: 4 gives ctr with anchorCtr 1, 2
  // gives b with anchorCtr 0.
  const int32_t anchor = table.GetIntProperty(kTextAnchor, 0);
  Attribute(u"anchor", anchor == 1 || anchor == 4                              ? u"ctr"
                       : anchor == 2 || anchor == 5 || anchor == 7 || anchor == 9 ? u"b"
                                                                                  : u"t");
  Attribute(u"anchorCtr", anchor >= 3 && anchor <= 5 ? u"1" : u"0");
  if (table.HasExplicitTextMargins()) {
    const auto inset = [&](std::u16string_view name, int32_t id, int32_t defaultValue) {
      // The defaults passed in, 91440 (0.1 inch) and 45720 (0.05 inch), are also the schema's, so
      // an inset equal to its default can be left out without changing the text's place.
      const int32_t value = table.GetIntProperty(id, defaultValue);
      if (value != defaultValue) IntAttribute(name, value);
    };
    inset(u"lIns", kTextLeft, 91440);
    inset(u"tIns", kTextTop, 45720);
    inset(u"rIns", kTextRight, 91440);
    inset(u"bIns", kTextBottom, 45720);
  } else {
    // These have to be written: a reader would take missing insets as 91440 and 45720, not as
    // these narrower ones.
    Attribute(u"lIns", u"18288");
    Attribute(u"tIns", u"22860");
    Attribute(u"rIns", u"0");
    Attribute(u"bIns", u"0");
  }
  End();
}

// Writes the paragraph's properties, its runs in order and last the properties of the paragraph's
// end. What equals the default is left out.
void TXlsxDrawingWriter::WriteParagraph(const TDrawingTextParagraph& paragraph) {
  Start(u"p");
  const TDrawingParagraphProperties& p = paragraph.GetParagraphProperties();
  const TDrawingParagraphProperties d = TDrawingParagraphProperties::Default();
  static constexpr std::u16string_view kAlignments[] = {u"l", u"ctr", u"r", u"just", u"justLow", u"dist", u"thaiDist"};
  static constexpr std::u16string_view kFontAlignments[] = {u"auto", u"t", u"ctr", u"base", u"b"};
  // The test must cover each property written below; one missing here would be lost whenever it is
  // the only one that differs.
  const bool differs = p.MarginLeft != d.MarginLeft || p.MarginRight != d.MarginRight || p.Level != d.Level ||
                       p.Indent != d.Indent || p.Alignment != d.Alignment || p.DefaultTabSize != d.DefaultTabSize ||
                       p.RightToLeft != d.RightToLeft || p.EastAsianLineBreak != d.EastAsianLineBreak ||
                       p.FontAlignment != d.FontAlignment || p.LatinLineBreak != d.LatinLineBreak ||
                       p.HangingPunctuation != d.HangingPunctuation || !p.KeptXml.empty();
  if (differs) {
    Start(u"pPr");
    if (p.MarginLeft != d.MarginLeft) IntAttribute(u"marL", p.MarginLeft);
    if (p.MarginRight != d.MarginRight) IntAttribute(u"marR", p.MarginRight);
    if (p.Level != d.Level) IntAttribute(u"lvl", p.Level);
    if (p.Indent != d.Indent) IntAttribute(u"indent", p.Indent);
    const int32_t align = int32_t(p.Alignment);
    // The range test guards the table: an alignment outside 0 to 6 writes no attribute, though the
    // pPr element is still there.
    if (p.Alignment != d.Alignment && align >= 0 && align < 7) Attribute(u"algn", kAlignments[align]);
    if (p.DefaultTabSize != d.DefaultTabSize) IntAttribute(u"defTabSz", p.DefaultTabSize);
    if (p.RightToLeft != d.RightToLeft) Attribute(u"rtl", p.RightToLeft ? u"1" : u"0");
    if (p.EastAsianLineBreak != d.EastAsianLineBreak) Attribute(u"eaLnBrk", p.EastAsianLineBreak ? u"1" : u"0");
    const int32_t fontAlign = int32_t(p.FontAlignment);
    if (p.FontAlignment != d.FontAlignment && fontAlign >= 0 && fontAlign < 5)
      Attribute(u"fontAlgn", kFontAlignments[fontAlign]);
    if (p.LatinLineBreak != d.LatinLineBreak) Attribute(u"latinLnBrk", p.LatinLineBreak ? u"1" : u"0");
    if (p.HangingPunctuation != d.HangingPunctuation) Attribute(u"hangingPunct", p.HangingPunctuation ? u"1" : u"0");
    // Kept XML is child content, so it can only follow the last attribute.
    if (!p.KeptXml.empty()) writer_->WriteRaw(p.KeptXml);
    End();
  }
  for (const TDrawingTextRun& run : paragraph.GetRuns()) {
    // A field goes back as its kept XML, so this test comes before the ones that rebuild a run
    // from its text and properties.
    if (!run.FieldXml.empty()) {
      writer_->WriteRaw(run.FieldXml);
    } else if (run.IsLineBreak()) {
      Start(u"br");
      WriteRunProperties(u"rPr", run.Properties);
      End();
    } else {
      Start(u"r");
      WriteRunProperties(u"rPr", run.Properties);
      Start(u"t");
      writer_->WriteString(run.Text, false);
      End();
      End();
    }
  }
  // The schema puts endParaRPr after the runs. When the properties are empty the call writes
  // nothing.
  WriteRunProperties(u"endParaRPr", paragraph.GetEndParagraphProperties());
  End();
}

// Serves runs, line breaks and the paragraph end, which differ only in the element's name.
// Attributes come first, then the children in the schema's order; an attribute added after the
// first child would break the XML.
void TXlsxDrawingWriter::WriteRunProperties(std::u16string_view element, const TDrawingTextProperties& run) {
  if (run.IsEmpty()) return;
  const TDrawingTextAttributes& a = run.Attributes;
  const TDrawingTextAttributes d = TDrawingTextAttributes::Default();
  // This table and the two below are indexed by the enumerations' numeric values. Their order and
  // the bounds 18, 3 and 3 in the tests further down must change together with them.
  static constexpr std::u16string_view kUnderlines[] = {
      u"none",    u"words",     u"sng",          u"dbl",        u"heavy",           u"dotted",
      u"dottedHeavy", u"dash",  u"dashHeavy",    u"dashLong",   u"dashLongHeavy",   u"dotDash",
      u"dotDashHeavy", u"dotDotDash", u"dotDotDashHeavy", u"wavy", u"wavyHeavy", u"wavyDbl"};
  static constexpr std::u16string_view kStrikes[] = {u"noStrike", u"sngStrike", u"dblStrike"};
  static constexpr std::u16string_view kCaps[] = {u"none", u"small", u"all"};
  // A flag equal to its default is left out; one that differs is written either way, as 1 or 0.
  const auto flag = [&](std::u16string_view name, bool value, bool defaultValue) {
    if (value != defaultValue) Attribute(name, value ? u"1" : u"0");
  };
  Start(element);
  flag(u"kumimoji", a.Kumimoji, d.Kumimoji);
  if (!a.Lang.empty()) Attribute(u"lang", a.Lang);
  if (!a.AltLang.empty()) Attribute(u"altLang", a.AltLang);
  // Sizes are in hundredths of a point in DrawingML, so 1100 is 11 points.
  if (a.Size != d.Size) IntAttribute(u"sz", a.Size);
  flag(u"b", a.Bold, d.Bold);
  flag(u"i", a.Italic, d.Italic);
  if (a.Underline != d.Underline && int32_t(a.Underline) >= 0 && int32_t(a.Underline) < 18)
    Attribute(u"u", kUnderlines[int32_t(a.Underline)]);
  if (a.Strike != d.Strike && int32_t(a.Strike) >= 0 && int32_t(a.Strike) < 3) Attribute(u"strike", kStrikes[int32_t(a.Strike)]);
  if (a.Kern != d.Kern) IntAttribute(u"kern", a.Kern);
  if (a.Capitalization != d.Capitalization && int32_t(a.Capitalization) >= 0 && int32_t(a.Capitalization) < 3)
    Attribute(u"cap", kCaps[int32_t(a.Capitalization)]);
  if (a.Spacing != d.Spacing) IntAttribute(u"spc", a.Spacing);
  flag(u"normalizeH", a.NormalizeHeight, d.NormalizeHeight);
  if (a.Baseline != d.Baseline) PercentAttribute(u"baseline", a.Baseline);
  flag(u"noProof", a.NoProof, d.NoProof);
  flag(u"dirty", a.Dirty, d.Dirty);
  flag(u"err", a.SpellingError, d.SpellingError);
  flag(u"smtClean", a.SmartTagClean, d.SmartTagClean);
  if (a.SmartTagId != d.SmartTagId) IntAttribute(u"smtId", a.SmartTagId);
  if (!a.Bookmark.empty()) Attribute(u"bmk", a.Bookmark);
  if (run.Line) WriteLine(run.Line);
  // A run has no separate switch for its fill: having one means it is on.
  if (run.Fill) WriteFill(run.Fill, true);
  if (run.Effects.HasValue()) writer_->WriteRaw(run.Effects.Xml);
  if (run.Highlight.HasValue()) {
    Start(u"highlight");
    WriteColor(run.Highlight.Value);
    End();
  }
  // The underline's own line and fill must stand between the highlight and the fonts.
  if (!run.Underline.LineXml.empty()) writer_->WriteRaw(run.Underline.LineXml);
  if (!run.Underline.FillXml.empty()) writer_->WriteRaw(run.Underline.FillXml);
  if (run.Latin.HasValue()) WriteTextFont(u"latin", run.Latin.Value);
  if (run.EastAsian.HasValue()) WriteTextFont(u"ea", run.EastAsian.Value);
  if (run.ComplexScript.HasValue()) WriteTextFont(u"cs", run.ComplexScript.Value);
  if (run.Symbol.HasValue()) WriteTextFont(u"sym", run.Symbol.Value);
  if (run.RightToLeft) {
    Start(u"rtl");
    Attribute(u"val", u"1");
    End();
  }
  End();
}

}  // namespace Vexilo
