// DrawingML shapes read into the object model: shape properties (transform, geometry with its
// adjust options, fills, colours, lines, effects), style references and text bodies, from a real
// workbook's text box and from a table of fragments.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "Core/base/VexiloException.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ObjectRecords.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/XlsxTestSupport.h"

namespace Vexilo {
namespace {

// Holds the declaration alone, without a leading blank, so each root element that splices it in
// has to put a space before it. Without it the "a" prefix of the fragments would be undeclared.
constexpr char kMainNamespace[] = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// Reads every spPr, style and txBody element of a document into one object, as the shape-tree
// reader does for one shape.
IObjectProperties ReadShape(const std::string& xml) {
  TMemoryStream stream(TBytes(xml.begin(), xml.end()));
  TXmlReader reader(stream);
  IObjectProperties object = CreateObjectProperties();
  TXlsxDrawingLoader loader(reader);
  // Moves from the start of the document onto its first tag, so the loop below begins with a
  // current tag to look at.
  reader.NextTag();
  while (!reader.Eof()) {
    // An end tag yields an empty name, which matches none of the branches, so a closing spPr,
    // style or txBody is stepped over and not read as a new element. Matching the local name lets
    // the same loop take these elements under whatever prefix a part uses.
    const std::string_view name = reader.IsEndTag() ? std::string_view() : reader.LocalNameUtf8();
    // The three reading branches do not advance the reader themselves: they count on the loader's
    // call to move past the element it reads. A loader method that returned with the reader still
    // on its start tag would make this loop run forever.
    if (name == "spPr") {
      loader.ReadShapeProperties(*object);
    } else if (name == "style") {
      loader.ReadStyleReferences(*object);
    } else if (name == "txBody") {
      loader.ReadTextBody(*object);
    } else if (!reader.NextTag()) {
      break;
    }
  }
  return object;
}

// The attributes are appended right behind the closing quote of the namespace declaration, so a
// caller that passes some must start them with a space, as in " bwMode=...".
IObjectProperties ReadSpPr(const std::string& inner, const std::string& attributes = "") {
  return ReadShape(std::string("<a:spPr ") + kMainNamespace + attributes + ">" + inner + "</a:spPr>");
}

// The returned reference takes no share in ownership, so callers keep the object in a named
// variable for as long as they use it.
TShapeProperties& ShapePropertiesOf(const IObjectProperties& object) { return *object->GetShapeProperties(); }

// Narrows each UTF-16 unit to one char, which equals UTF-8 for ASCII text and nothing else. The
// kept fragments it is used on come from ASCII test input.
std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string DrawingPart(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this a variable definition; without them
  // the line would declare a function named bytes.
  TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TMemoryStream stream(bytes);
  TPackageReader package(stream);
  auto part = package.OpenPart(u"/xl/drawings/drawing1.xml");
  std::string xml;
  // Filled again by each pass of the loop, which ends at a read of 0 bytes. Just n bytes are
  // appended, because after a short read the rest of the buffer still holds older data.
  char buffer[4096];
  while (int64_t n = part->Stream().Read(buffer, sizeof buffer)) xml.append(buffer, size_t(n));
  return xml;
}

// The whole drawing part goes through ReadShape, which steps over the anchor elements around the
// shape until it meets the spPr, style and txBody. This relies on a drawing with one shape, since
// a second one would be read into the same object.
TEST(ShapePropertiesReader, RealTextBoxReadsWhatItsXmlHolds) {
  const IObjectProperties box = ReadShape(DrawingPart(VEXILO_FIXTURES_DIR "/real/xlsxwriter/textbox01.xlsx"));
  TShapeProperties& shape = ShapePropertiesOf(box);
  // Transform and geometry.
  EXPECT_EQ(box->Position, TDrawingPoint::Create(TDrawingCoordinate::Create(2438400), TDrawingCoordinate::Create(1524000)));
  // Sizes are in EMU, 914400 to the inch: 1828800 is 2 inches and 1143000 is 1.25 inches.
  EXPECT_EQ(box->Size, TUISize::Create(1828800, 1143000));
  EXPECT_EQ(shape.GetShapeType(), 1);
  ASSERT_TRUE(shape.GetShapeGeom());
  EXPECT_EQ(shape.GetShapeGeom()->GetName(), u"rect");
  EXPECT_EQ(shape.GetShapeGeom()->GetAdjustValues().GetCount(), 0);
  EXPECT_EQ(shape.GetShapeOptions()->Count(), 0);
  // The explicit fill lt1 with the style's fill reference 0 around it: filled.
  ASSERT_TRUE(box->Fill);
  EXPECT_TRUE(box->Fill->GetHasFill());
  // The reference index and the explicit fill are stored side by side: an index of 0 neither
  // removes the solid fill nor clears GetHasFill.
  EXPECT_EQ(box->Fill->GetThemeFillIndex(), 0);
  const auto* solid = box->Fill->GetFill()->As<TSolidFill>();
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->GetColor(), TDrawingColor::FromTheme(0));
  // The line: 9525 EMU, single, filled with lt1 shaded to half; the style's line reference 0.
  ASSERT_TRUE(box->Line && box->Line->GetLineStyle());
  EXPECT_TRUE(box->Line->GetHasLine());
  EXPECT_EQ(box->Line->GetThemeLineIndex(), 0);
  const TLineStyle& line = *box->Line->GetLineStyle();
  // 9525 EMU is 0.75 points, at 12700 EMU to the point.
  EXPECT_EQ(line.Width.Value, 9525);
  EXPECT_EQ(line.CompoundType.Value, TCompoundLineType(0));
  const auto* lineFill = line.Fill->As<TSolidFill>();
  ASSERT_TRUE(lineFill);
  EXPECT_EQ(lineFill->GetColor(), TDrawingColor::FromTheme(0));
  // The comparison with the plain theme colour above holds although this colour carries a shade,
  // so equality of colours leaves the transforms out and they need a check of their own.
  EXPECT_EQ(lineFill->GetColor().GetTransforms(),
            TColorTransforms{TColorTransform::Create(TColorTransformType::Shade, 0.5)});
  // The style references.
  ASSERT_TRUE(box->EffectReference);
  EXPECT_EQ(box->EffectReference->GetEffectIndex(), 0);
  ASSERT_TRUE(shape.GetShapeFont());
  EXPECT_EQ(shape.GetShapeFont()->GetFontScheme(), TFontScheme::Minor);
  EXPECT_EQ(shape.GetShapeFont()->GetColor(), TDrawingColor::FromTheme(1));
  // The text at 11 points, anchored at the top, left aligned.
  EXPECT_EQ(box->Text.GetText(), u"This is some text");
  const TDrawingTextRun& run = box->Text.GetParagraph(0).GetRun(0);
  // Font sizes are whole hundredths of a point, so 11 points are stored as 1100.
  EXPECT_EQ(run.Properties.Attributes.Size, 1100);
  EXPECT_EQ(run.Properties.Attributes.Lang, u"en-US");
  ASSERT_TRUE(box->BodyProperties);
  EXPECT_EQ(box->BodyProperties->Anchor, 0);
  // 91440 EMU is a tenth of an inch.
  EXPECT_EQ(box->BodyProperties->LeftInset, 91440);
  // The object's own text properties count alignments differently from the anchor above: 1 is left
  // horizontally, while 0 is top vertically.
  EXPECT_EQ(box->TextProperties->HorizontalAlignment, 1);
  EXPECT_EQ(box->TextProperties->VerticalAlignment, 0);
  EXPECT_EQ(box->ListStyleXml.find(u"lstStyle") != std::u16string::npos, true);
}

// Adjust values come in 100000ths and are stored in units of 1/21600, so val 25000 gives 25000 *
// 21600 / 100000 = 5400. A result equal to the preset's default is not stored. Where a limit
// applies, val 200000, which scales to 43200, is cut to 21600. The damaged value at the end scales
// to about 2.16e13, far above the 32-bit limit of 2147483647.
TEST(ShapePropertiesReader, PresetAdjustValuesBecomeShapeOptions) {
  const struct {
    std::string Preset;
    std::string AvList;
    // The number the preset name maps to; several rows share a preset to try different adjust
    // values on it.
    int32_t ShapeType;
    // Option 327 takes the first adjust value, whether the guide is named "adj" or "adj1", and 328
    // takes "adj2".
    int32_t Option;
    // In units of 1/21600. The smiley face is offset as well: 4653 scales to 1005, and 16515 is
    // added to give 17520. The rect row stores nothing, as neither a guide named "adj11" nor a
    // formula other than "val" gives an option.
    int64_t Expected;  // -1: no option stored
  } cases[] = {
      {"roundRect", "<a:gd name=\"adj\" fmla=\"val 16667\"/>", 2, 327, 3600},  // 3600.07; the default is 3424
      {"roundRect", "<a:gd name=\"adj\" fmla=\"val 15852\"/>", 2, 327, -1},    // 3424.03: the default
      {"roundRect", "<a:gd name=\"adj\" fmla=\"val 200000\"/>", 2, 327, 21600},
      {"triangle", "<a:gd name=\"adj\" fmla=\"val 50000\"/>", 5, 327, -1},     // 10800, the default
      {"triangle", "<a:gd name=\"adj1\" fmla=\"val 25000\"/>", 5, 327, 5400},
      {"rightArrow", "<a:gd name=\"adj1\" fmla=\"val 50000\"/><a:gd name=\"adj2\" fmla=\"val 200000\"/>", 1021, 328,
       43200},  // a block arrow's head may be longer than the shape is wide
      {"rightArrow", "<a:gd name=\"adj1\" fmla=\"val 200000\"/>", 1021, 327, 21600},
      {"smileyFace", "<a:gd name=\"adj\" fmla=\"val 4653\"/>", 96, 327, 1005 + 16515},
      {"octagon", "<a:gd name=\"adj\" fmla=\"val 28570\"/>", 10, 327, -1},  // 6171
      {"can", "<a:gd name=\"adj\" fmla=\"val 25000\"/>", 22, 327, -1},       // 5400
      {"rect", "<a:gd name=\"adj11\" fmla=\"val 5\"/><a:gd name=\"adj\" fmla=\"*/ 1 2 3\"/>", 1, 327, -1},
  };
  for (const auto& c : cases) {
    const IObjectProperties object =
        ReadSpPr("<a:prstGeom prst=\"" + c.Preset + "\"><a:avLst>" + c.AvList + "</a:avLst></a:prstGeom>");
    EXPECT_EQ(ShapePropertiesOf(object).GetShapeType(), c.ShapeType) << c.Preset;
    // Looks at the one option the row names; the arrow row with two guides therefore says nothing
    // about its first value.
    const TShapeOptionValue value = ShapePropertiesOf(object).GetShapeOptions()->GetOptionValue(c.Option);
    if (c.Expected < 0) {
      EXPECT_TRUE(value.IsEmpty()) << c.Preset << " " << c.AvList;
    } else {
      // A failed ASSERT leaves the whole test, not just this row, so the remaining rows and the
      // unknown preset would go unchecked.
      ASSERT_TRUE(value.IsNumber()) << c.Preset << " " << c.AvList;
      EXPECT_EQ(value.GetNumber(), c.Expected) << c.Preset << " " << c.AvList;
    }
  }
  // An unknown preset: shape type 0 and a geometry of its name with only its own adjust values.
  const IObjectProperties unknown =
      ReadSpPr("<a:prstGeom prst=\"fancyShape\"><a:avLst><a:gd name=\"q\" fmla=\"val 3\"/></a:avLst></a:prstGeom>");
  EXPECT_EQ(ShapePropertiesOf(unknown).GetShapeType(), 0);
  EXPECT_EQ(ShapePropertiesOf(unknown).GetShapeGeom()->GetName(), u"fancyShape");
  EXPECT_EQ(ShapePropertiesOf(unknown).GetShapeGeom()->GetAdjustValues().GetCount(), 1);
  // With no built-in definition for the name there are no paths to draw, though the name itself is
  // kept.
  EXPECT_TRUE(ShapePropertiesOf(unknown).GetShapeGeom()->GetPaths().empty());
  // An adjust value past 32 bits once scaled is a damaged file.
  EXPECT_THROW(ReadSpPr("<a:prstGeom prst=\"rect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 99999999999999\"/>"
                        "</a:avLst></a:prstGeom>"),
               EVexiloXlsAdapterException);
}

// Angles come in 60000ths of a degree, so 5400000 is 90. One flip turns the sign of the stored
// rotation and two flips cancel out, which gives -90 for flipH or flipV alone and 90 for both
// together.
TEST(ShapePropertiesReader, TransformFlipsRotationAndGroupExtents) {
  const struct {
    std::string Attributes;
    bool FlipH, FlipV;
    // In signed degrees, after the flips have been applied to the sign.
    double Rotation;
  } cases[] = {
      {"rot=\"5400000\"", false, false, 90},
      {"rot=\"5400000\" flipH=\"1\"", true, false, -90},
      {"rot=\"5400000\" flipV=\"true\"", false, true, -90},
      {"rot=\"5400000\" flipH=\"1\" flipV=\"1\"", true, true, 90},
      {"rot=\"-1800000\"", false, false, -30},
      {"", false, false, 0},
  };
  for (const auto& c : cases) {
    const IObjectProperties object = ReadSpPr("<a:xfrm " + c.Attributes + "/>");
    EXPECT_EQ(ShapePropertiesOf(object).GetFlipH(), c.FlipH) << c.Attributes;
    EXPECT_EQ(ShapePropertiesOf(object).GetFlipV(), c.FlipV) << c.Attributes;
    // Option 4 holds the rotation. The second argument is the value for a missing option, so the
    // row without attributes passes whether 0 is stored or nothing is.
    EXPECT_EQ(ShapePropertiesOf(object).GetShapeOptions()->GetFixed(4, 0), c.Rotation) << c.Attributes;
  }
  // A group's transform with its child space; extents past 32 bits are sizes like any other.
  const IObjectProperties group = ReadSpPr(
      "<a:xfrm><a:off x=\"1cm\" y=\"20\"/><a:ext cx=\"5000000000\" cy=\"40\"/><a:chOff x=\"7\" y=\"8\"/>"
      "<a:chExt cx=\"90\" cy=\"100\"/><a:other/></a:xfrm>");
  // A number with a unit is converted, 1 cm being 360000 EMU, while a bare number such as the y of
  // 20 is taken as EMU.
  EXPECT_EQ(group->Position.X.Emu, 360000);
  EXPECT_EQ(group->Position.Y.Emu, 20);
  // 5000000000 is above 2147483647, so a size that went through a 32-bit integer on the way would
  // fail here.
  EXPECT_EQ(group->Size, TUISize::Create(5000000000.0, 40));
  // Reaching the child offset and extent also shows that the unknown element after them does not
  // upset the read.
  ASSERT_TRUE(group->ChildOffset.HasValue());
  EXPECT_EQ(group->ChildOffset.Value.X.Emu, 7);
  ASSERT_TRUE(group->ChildExtent.HasValue());
  EXPECT_EQ(group->ChildExtent.Value, TUISize::Create(90, 100));
  // A missing child offset stays unset and does not become a point at 0, so a plain shape can be
  // told from a group whose child space starts at the origin.
  EXPECT_FALSE(ReadSpPr("<a:xfrm/>")->ChildOffset.HasValue());
  EXPECT_THROW(ReadSpPr("<a:xfrm><a:ext cx=\"wide\" cy=\"1\"/></a:xfrm>"), EVexiloXlsAdapterException);
}

TEST(ShapePropertiesReader, FillsOfEveryKind) {
  // A gradient with a tile rectangle; a self-closing stop list is a gradient without stops.
  const IObjectProperties gradient = ReadSpPr(
      "<a:gradFill flip=\"xy\" rotWithShape=\"0\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
      "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"2700000\" scaled=\"1\"/>"
      "<a:tileRect l=\"-50%\" t=\"10000\"/></a:gradFill>");
  const auto* grad = gradient->Fill->GetFill()->As<TGradientFill>();
  ASSERT_TRUE(grad);
  // 3 stands for flipping both ways, from "xy".
  EXPECT_EQ(grad->GetFlip(), TFlipMode(3));
  EXPECT_FALSE(grad->GetRotateWithShape());
  ASSERT_EQ(grad->GetStops().size(), 2u);
  ASSERT_TRUE(grad->GetTileRect().HasValue());
  // Percentages are read in both notations: "-50%" gives -0.5 and the bare 10000 gives 10000 /
  // 100000 = 0.1. The right and bottom edges are absent and count as 0.
  EXPECT_EQ(grad->GetTileRect().Value, TDrawingRelativeRect::Create(-0.5, 0.1, 0, 0));
  // The cast gives null for another kind of gradient, so the assertion below checks the kind
  // before the angle is read.
  const auto* linear = dynamic_cast<const TDrawingLinearGradient*>(grad->GetGradientDef());
  ASSERT_TRUE(linear);
  // 2700000 / 60000 = 45 degrees.
  EXPECT_EQ(linear->Angle, 45);
  for (const std::string stops : {"<a:gsLst/>", "<a:gsLst></a:gsLst>"}) {
    const IObjectProperties empty = ReadSpPr("<a:gradFill>" + stops + "<a:path path=\"circle\"/></a:gradFill>");
    EXPECT_TRUE(empty->Fill->GetFill()->As<TGradientFill>()->GetStops().empty()) << stops;
  }
  // A pattern: its preset and two colours (black on white unless given).
  const IObjectProperties pattern =
      ReadSpPr("<a:pattFill prst=\"dkDnDiag\"><a:fgClr><a:schemeClr val=\"accent2\"/></a:fgClr></a:pattFill>");
  const auto* patt = pattern->Fill->GetFill()->As<TPatternFill>();
  ASSERT_TRUE(patt);
  EXPECT_EQ(patt->GetPattern(), TDrawingPattern(27));
  // Theme colours are numbered with the light and dark pairs first, 0 for lt1 and 2 for bg2, and
  // the accents from 4 on, so accent2 is 5.
  EXPECT_EQ(patt->GetForegroundColor(), TDrawingColor::FromTheme(5));
  // The fragment has no bgClr, so this is the default white.
  EXPECT_EQ(patt->GetBackgroundColor(), TDrawingColor::FromUIColor(TUIColor::Create(0xFFFFFFFF)));
  // A picture tiled without a scale keeps it at 100%.
  const IObjectProperties blip = ReadSpPr("<a:blipFill dpi=\"96\"><a:blip/><a:tile algn=\"ctr\"/></a:blipFill>");
  const auto* tile = dynamic_cast<const TBlipFillTile*>(blip->Fill->GetFill()->As<TBlipFill>()->GetFillMode());
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->ScaleX, 1);
  EXPECT_EQ(tile->ScaleY, 1);
  EXPECT_EQ(tile->Alignment, TDrawingRectAlign(4));
  // noFill is a fill that does not fill; a later style's fill reference 0 keeps it unfilled, and
  // keeps an explicit solid fill filled; another index fills unless the explicit fill is noFill.
  const struct {
    std::string Fill;
    // The idx of the style's fillRef. From 1000 up it points into the theme's background fills; 0
    // refers to no fill.
    int32_t Index;
    bool Filled;
    bool Background;
  } refs[] = {{"<a:noFill/>", 0, false, false},       {"<a:solidFill><a:prstClr val=\"red\"/></a:solidFill>", 0, true, false},
              {"", 0, false, false},                  {"<a:noFill/>", 2, false, false},
              {"", 2, true, false},                   {"", 1003, true, true}};
  for (const auto& r : refs) {
    // The spPr stands before the style, so ReadShape has already stored the explicit fill when the
    // reference arrives and has to be combined with it.
    const std::string xml = std::string("<x ") + kMainNamespace + "><a:spPr>" + r.Fill + "</a:spPr><a:style><a:fillRef idx=\"" +
                            std::to_string(r.Index) + "\"><a:schemeClr val=\"accent1\"/></a:fillRef></a:style></x>";
    const IObjectProperties object = ReadShape(xml);
    EXPECT_EQ(object->Fill->GetHasFill(), r.Filled) << xml;
    EXPECT_EQ(object->Fill->GetUsesBackgroundFills(), r.Background) << xml;
    // The file counts from 1 within each list and the object from 0: 2 becomes 1, and 1003 becomes
    // 3 and then 2. By this formula 0 and 1 both come out as 0, so the index alone does not tell
    // whether the shape is filled; GetHasFill does.
    EXPECT_EQ(object->Fill->GetThemeFillIndex(), r.Index % 1000 == 0 ? 0 : r.Index % 1000 - 1) << xml;
    // The reference's colour is kept even in the rows where nothing is filled.
    EXPECT_EQ(object->Fill->GetThemeColor().Value, TDrawingColor::FromTheme(4)) << xml;
  }
  EXPECT_FALSE(ReadSpPr("<a:noFill/>")->Fill->GetHasFill());
  // A group fill counts as a fill although the element carries no colour of its own.
  EXPECT_TRUE(ReadSpPr("<a:grpFill/>")->Fill->GetHasFill());
}

TEST(ShapePropertiesReader, ColoursOfEveryKindWithTransforms) {
  const struct {
    std::string Xml;
    // Built without transforms, yet it must equal colours that have them, since equality looks at
    // the base colour. The hue of 7200000 is 120 degrees at 60000 to the degree, phClr is the
    // theme index -1, and the two spellings of the dark slate colour share the preset 39.
    TDrawingColor Expected;
    // Counts the child elements of the colour, including those without a val such as inv and gray.
    size_t Transforms;
  } cases[] = {
      {"<a:srgbClr val=\"336699\"><a:alpha val=\"50%\"/><a:lumMod val=\"75000\"/></a:srgbClr>",
       TDrawingColor::FromUIColor(TUIColor::FromArgbValue(0x336699)), 2},
      {"<a:scrgbClr r=\"100000\" g=\"0\" b=\"50%\"><a:inv/></a:scrgbClr>",
       TDrawingColor::FromScRgb(TScRGBColor::Create(1, 0, 0.5)), 1},
      {"<a:hslClr hue=\"7200000\" sat=\"100%\" lum=\"50%\"><a:hueOff val=\"60000\"/></a:hslClr>",
       TDrawingColor::FromHsl(THSLColor::Create(120, 1, 0.5)), 1},
      {"<a:sysClr val=\"windowText\" lastClr=\"000000\"/>", TDrawingColor::FromSystem(30), 0},
      {"<a:schemeClr val=\"phClr\"><a:tint val=\"40000\"/><a:satMod val=\"350000\"/></a:schemeClr>",
       TDrawingColor::FromTheme(-1), 2},
      {"<a:schemeClr val=\"bg2\"/>", TDrawingColor::FromTheme(2), 0},
      {"<a:prstClr val=\"dkSlateGrey\"/>", TDrawingColor::FromPreset(39), 0},
      {"<a:prstClr val=\"darkSlateGray\"><a:gray/></a:prstClr>", TDrawingColor::FromPreset(39), 1},
  };
  for (const auto& c : cases) {
    const IObjectProperties object = ReadSpPr("<a:solidFill>" + c.Xml + "</a:solidFill>");
    const TDrawingColor color = object->Fill->GetFill()->As<TSolidFill>()->GetColor();
    EXPECT_EQ(color, c.Expected) << c.Xml;
    EXPECT_EQ(color.GetTransforms().size(), c.Transforms) << c.Xml;
  }
}

TEST(ShapePropertiesReader, LinesEffectsAndStyleLines) {
  const IObjectProperties object = ReadSpPr(
      "<a:ln w=\"12700\" cap=\"rnd\" algn=\"in\"><a:prstDash val=\"lgDashDot\"/><a:bevel/>"
      "<a:headEnd type=\"stealth\" w=\"lg\" len=\"sm\"/><a:tailEnd type=\"oval\"/><a:extLst><a:ext uri=\"x\"/></a:extLst>"
      "</a:ln><a:effectLst><a:glow rad=\"1\"/></a:effectLst><a:scene3d><a:camera prst=\"orthographicFront\"/></a:scene3d>",
      " bwMode=\"gray\"");
  const TLineStyle& line = *object->Line->GetLineStyle();
  EXPECT_TRUE(object->Line->GetHasLine());
  EXPECT_EQ(line.Width.Value, 12700);
  EXPECT_EQ(line.LineCap.Value, TLineCap(1));
  EXPECT_EQ(line.PenAlignment.Value, TPenAlignment(1));
  EXPECT_EQ(line.Dashing.Value, TLineDashing(9));
  EXPECT_EQ(line.Join.Value, TLineJoin::Bevel);
  // Create takes the length before the width, while the XML names w first: "sm" is the length 0
  // and "lg" the width 2.
  EXPECT_EQ(line.HeadArrow.Value, TLineArrow::Create(TArrowStyle(2), TArrowLen(0), TArrowWidth(2)));
  // The tail end gives neither w nor len, so both take the medium size, 1.
  EXPECT_EQ(line.TailArrow.Value, TLineArrow::Create(TArrowStyle(4), TArrowLen(1), TArrowWidth(1)));
  // The extension list is kept as one piece of XML.
  EXPECT_EQ(line.ExtraXml.size(), 1u);
  EXPECT_NE(object->Effects.Xml.find(u"glow"), std::u16string::npos);
  // bwMode lands in option 0x304, with "gray" as 2. The fallback of 0 differs from it, so a
  // missing option would fail.
  EXPECT_EQ(ShapePropertiesOf(object).GetShapeOptions()->GetInt64(0x304, 0), 2);

  // lnRef: a shape line of its own takes the reference's index and colour; without one a line
  // is made that shows unless the index is 0 or 1000.
  const struct {
    std::string SpPr;
    int32_t Index;
    bool Shown;
    // Counted from 0 like the fill index: 2 becomes 1, 1003 becomes 2, and both 0 and 1000 become
    // 0.
    int32_t ThemeIndex;
  } refs[] = {{"<a:ln w=\"3\"/>", 2, true, 1}, {"", 2, true, 1}, {"", 0, false, 0}, {"", 1000, false, 0},
              {"", 1003, true, 2}};
  for (const auto& r : refs) {
    const IObjectProperties shape = ReadShape(std::string("<x ") + kMainNamespace + "><a:spPr>" + r.SpPr +
                                              "</a:spPr><a:style><a:lnRef idx=\"" + std::to_string(r.Index) +
                                              "\"><a:schemeClr val=\"accent3\"/></a:lnRef></a:style></x>");
    EXPECT_EQ(shape->Line->GetHasLine(), r.Shown) << r.Index;
    EXPECT_EQ(shape->Line->GetThemeLineIndex(), r.ThemeIndex) << r.Index;
    EXPECT_EQ(shape->Line->GetThemeColor().Value, TDrawingColor::FromTheme(6)) << r.Index;
    // A line that comes from the reference alone has no line style of its own, even when it is
    // shown; users of the line have to allow for a null here.
    EXPECT_EQ(bool(shape->Line->GetLineStyle()), !r.SpPr.empty()) << r.Index;
  }
}

TEST(ShapePropertiesReader, CustomGeometryAndTheXmlOnlyReader) {
  IObjectProperties object = CreateObjectProperties();
  // This entry point takes the XML as a string and fills an object that the caller has made. The
  // root is in the chart namespace and its children are in the main one, as chart parts write it.
  ReadShapePropertiesXml(
      "<c:spPr xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" " + std::string(kMainNamespace) +
          "><a:custGeom><a:pathLst><a:path w=\"10\" h=\"10\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
          "<a:arcTo wR=\"5\" hR=\"5\" stAng=\"0\" swAng=\"cd2\"/><a:cubicBezTo><a:pt x=\"1\" y=\"1\"/><a:pt x=\"2\" y=\"2\"/>"
          "<a:pt x=\"3\" y=\"3\"/></a:cubicBezTo><a:quadBezTo><a:pt x=\"4\" y=\"4\"/><a:pt x=\"5\" y=\"5\"/></a:quadBezTo>"
          "</a:path></a:pathLst></a:custGeom><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr>",
      *object);
  const IShapeGeom& geometry = ShapePropertiesOf(object).GetShapeGeom();
  ASSERT_TRUE(geometry);
  // Custom geometry shares shape type 0 with an unknown preset; the empty name is what tells them
  // apart.
  EXPECT_EQ(geometry->GetName(), u"");
  EXPECT_EQ(ShapePropertiesOf(object).GetShapeType(), 0);
  ASSERT_EQ(geometry->GetPaths().size(), 1u);
  // One action per command, however many points it has: the move, the arc, the cubic curve with
  // three points and the quadratic one with two make 4.
  EXPECT_EQ(geometry->GetPaths()[0].Actions.size(), 4u);
  EXPECT_TRUE(object->Fill->GetHasFill());
  // The geometry goes with a copy of the shape properties, as a copy of its own.
  const IShapeProperties copy = ShapePropertiesOf(object).Clone();
  ASSERT_TRUE(copy->GetShapeGeom());
  // Compares the pointers, while the next line compares the contents, so together they demand a
  // deep copy: a shared geometry would let a change to the copy reach the original.
  EXPECT_NE(copy->GetShapeGeom(), geometry);
  EXPECT_TRUE(copy->GetShapeGeom()->Equals(*geometry));
}

TEST(ShapePropertiesReader, TextBodies) {
  auto text = [](const std::string& inner) {
    return ReadShape(std::string("<a:txBody ") + kMainNamespace + ">" + inner + "</a:txBody>");
  };
  // bodyPr without attributes: the default insets, left and top.
  const IObjectProperties plain = text("<a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p>");
  // 45720 EMU is a twentieth of an inch, half the inset at the sides.
  EXPECT_EQ(plain->BodyProperties->TopInset, 45720);
  EXPECT_EQ(plain->BodyProperties->RightInset, 91440);
  EXPECT_EQ(plain->BodyProperties->BottomInset, 45720);
  EXPECT_EQ(plain->TextProperties->HorizontalAlignment, 1);
  EXPECT_EQ(plain->TextProperties->VerticalAlignment, 0);
  // The first paragraph's alignment is read after bodyPr and wins over its centring.
  const struct {
    std::string Xml;
    // Horizontal values here are 1 left, 2 centre, 3 right, 5 justified and 7 distributed;
    // vertical ones are 0 top, 1 centre, 2 bottom and 4 distributed. "justLow" is taken as
    // justified, and "thaiDist" ends up as left. In the row with two paragraphs the centring of
    // the second one changes nothing.
    int32_t Horizontal, Vertical;
    // Paragraphs are joined by a line feed, so two empty ones read as a single "\n".
    std::u16string Text;
  } cases[] = {
      {"<a:bodyPr anchorCtr=\"1\" anchor=\"b\"/><a:p><a:pPr algn=\"r\"/><a:r><a:t>a</a:t></a:r></a:p>", 3, 2, u"a"},
      {"<a:bodyPr anchorCtr=\"1\" anchor=\"ctr\"/>", 2, 1, u""},
      {"<a:bodyPr anchor=\"dist\"/><a:p><a:pPr algn=\"justLow\"/></a:p><a:p><a:pPr algn=\"ctr\"/></a:p>", 5, 4, u"\n"},
      {"<a:bodyPr/><a:p><a:pPr algn=\"thaiDist\"/></a:p>", 1, 0, u""},
      {"<a:bodyPr/><a:p><a:pPr algn=\"dist\"/></a:p>", 7, 0, u""},
  };
  for (const auto& c : cases) {
    const IObjectProperties object = text(c.Xml);
    EXPECT_EQ(object->TextProperties->HorizontalAlignment, c.Horizontal) << c.Xml;
    EXPECT_EQ(object->TextProperties->VerticalAlignment, c.Vertical) << c.Xml;
    EXPECT_EQ(object->Text.GetText(), c.Text) << c.Xml;
  }
  // Runs, a line break, a field (kept with its text), paragraph and run properties.
  const IObjectProperties rich = text(
      "<a:bodyPr/><a:lstStyle><a:lvl1pPr/></a:lstStyle><a:p><a:pPr marL=\"10\" lvl=\"1\" rtl=\"1\">"
      "<a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:buNone/></a:pPr>"
      "<a:r><a:rPr b=\"1\" u=\"dash\" strike=\"dblStrike\" cap=\"all\" baseline=\"30000\" spc=\"1pt\">"
      "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:latin typeface=\"Arial\"/>"
      "<a:hlinkClick r:id=\"rId1\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"
      "<a:uLn w=\"1\"/><a:rtl val=\"1\"/></a:rPr><a:t>One</a:t></a:r>"
      "<a:br><a:rPr sz=\"900\"/></a:br><a:fld id=\"{1}\" type=\"slidenum\"><a:rPr i=\"1\"/><a:t>7</a:t></a:fld>"
      "<a:r><a:rPr u=\"curly\"/><a:t>Two</a:t></a:r><a:endParaRPr sz=\"1400\"/></a:p>");
  const TDrawingTextParagraph& p = rich->Text.GetParagraph(0);
  // A line break adds a line feed to the paragraph's text, and the field adds the text it was
  // saved with.
  EXPECT_EQ(p.GetText(), u"One\n7Two");
  // The text run, the break, the field and the last text run; the end-of-paragraph properties are
  // not a run. The assertion guards the GetRun calls below, which go up to index 3.
  ASSERT_EQ(p.GetRunCount(), 4);
  const TDrawingTextAttributes& one = p.GetRun(0).Properties.Attributes;
  EXPECT_TRUE(one.Bold);
  EXPECT_EQ(one.Underline, TDrawingUnderlineStyle::Dash);
  EXPECT_EQ(one.Strike, TDrawingTextStrike::DblStrike);
  EXPECT_EQ(one.Capitalization, TDrawingTextCapitalization::All);
  // 30000 / 100000; the comparison allows for rounding, as 0.3 has no exact binary form.
  EXPECT_DOUBLE_EQ(one.Baseline, 0.3);
  // Spacing is held in EMU, so one point is 12700.
  EXPECT_EQ(one.Spacing, 12700);
  EXPECT_TRUE(p.GetRun(0).Properties.Fill);
  EXPECT_EQ(p.GetRun(0).Properties.Latin.Value.Typeface, u"Arial");
  EXPECT_FALSE(p.GetRun(0).Properties.ClickHyperlink.IsEmpty());
  EXPECT_FALSE(p.GetRun(0).Properties.Underline.LineXml.empty());
  EXPECT_TRUE(p.GetRun(0).Properties.RightToLeft);
  EXPECT_TRUE(p.GetRun(1).IsLineBreak());
  EXPECT_EQ(p.GetRun(1).Properties.Attributes.Size, 900);
  EXPECT_EQ(p.GetRun(2).Text, u"7");
  EXPECT_TRUE(p.GetRun(2).Properties.Attributes.Italic);
  // The field's own XML is kept beside its text, and an empty FieldXml, as in the run after it,
  // marks ordinary text.
  EXPECT_NE(p.GetRun(2).FieldXml.find(u"slidenum"), std::u16string::npos);
  EXPECT_TRUE(p.GetRun(3).FieldXml.empty());
  EXPECT_EQ(p.GetRun(3).Properties.Attributes.Underline, TDrawingUnderlineStyle::None);  // unknown: the default
  EXPECT_EQ(p.GetEndParagraphProperties().Attributes.Size, 1400);
  EXPECT_EQ(p.GetParagraphProperties().MarginLeft, 10);
  EXPECT_EQ(p.GetParagraphProperties().Level, 1);
  EXPECT_TRUE(p.GetParagraphProperties().RightToLeft);
  EXPECT_NE(rich->ListStyleXml.find(u"lvl1pPr"), std::u16string::npos);

  // What is kept as XML (the field, the paragraph's spacing and bullets) is XML that stands on
  // its own, as the writer puts it back.
  const std::string kept = "<kept>" + Utf8(p.GetRun(2).FieldXml) + Utf8(p.GetParagraphProperties().KeptXml) + "</kept>";
  const auto file = Testing::XlsxTempFolder() / "kept_text.xml";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before xmllint opens it.
  std::ofstream(file, std::ios::binary) << kept;
  // xmllint writes its messages to the error stream, so the redirection is what brings them into
  // the captured text.
  const testing::TCommandOutput lint = testing::RunCommandOutput("xmllint --noout '" + file.string() + "' 2>&1");
  EXPECT_EQ(lint.Status, 0) << lint.Text;
  // An undeclared namespace prefix is reported as an error while the exit status can still be 0,
  // so the status alone would miss it.
  EXPECT_EQ(lint.Text.find("error"), std::string::npos) << lint.Text;
  // Without these two checks the lint would also pass if the spacing and bullets had been dropped
  // and nothing was kept.
  EXPECT_NE(kept.find("spcPct"), std::string::npos);
  EXPECT_NE(kept.find("buNone"), std::string::npos);

  // A self-closing txBody leaves the text as it was; a malformed number is a damaged part.
  EXPECT_TRUE(text("")->Text.IsEmpty());
  // Numbers that cannot be read raise the adapter's exception in the body properties and, below,
  // in a run's properties, in place of falling back to a default.
  EXPECT_THROW(text("<a:bodyPr lIns=\"wide\"/>"), EVexiloXlsAdapterException);
  EXPECT_THROW(text("<a:p><a:r><a:rPr sz=\"big\"/></a:r></a:p>"), EVexiloXlsAdapterException);
}

}  // namespace
}  // namespace Vexilo
