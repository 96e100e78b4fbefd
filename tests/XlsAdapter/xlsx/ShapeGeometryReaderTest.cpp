// DrawingML geometry read into the shape model: the preset table, the names of the shape types,
// custom geometry with every kind of element, and damaged geometry refused as a file error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "Core/base/VexiloException.h"
#include "Core/drawing/ShapeTypeNames.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/XlsxShapeReader.h"

namespace Vexilo {
namespace {

// The root element of a test geometry must carry this declaration, or the prefix a on it and its
// children would name no namespace.
constexpr char kMain[] = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// Runs XML text through the same steps as a file: bytes, stream, reader, shape reader. NextTag has
// to come first, because ReadGeometry starts from the element the reader stands on. The stream and
// the reader end with this function, so the geometry returned must not depend on them. Exceptions
// for damaged input pass through to the caller.
IShapeGeom ReadGeometryText(const std::string& xml, const std::u16string& name = u"") {
  TMemoryStream stream(TBytes(xml.begin(), xml.end()));
  TXmlReader reader(stream);
  reader.NextTag();
  return TXlsxShapeReader(reader).ReadGeometry(name);
}

// Wraps the children in a custGeom root. No name is passed, so the geometry's name is empty.
IShapeGeom ReadCustom(const std::string& inner) {
  return ReadGeometryText(std::string("<a:custGeom ") + kMain + ">" + inner + "</a:custGeom>");
}

// A box at the origin. Guides compute in its units, so w is 100 in Rect(100, 40). EvaluateX and
// EvaluateY answer in points, 12700 units each, which is why the outline test below multiplies its
// sides by 12700.
TDrawingRelativeRect Rect(double w, double h) { return TDrawingRelativeRect::Create(0, 0, w, h); }

// Gives the plain value of one guide, in the units of the box and without path scaling. A new
// stamp is taken for each call, as w and h may differ from those of the call before.
double Eval(const IShapeGuide& guide, double w = 100, double h = 40) {
  return guide->Evaluate(0, Rect(w, h), NewShapeEvaluationStamp());
}

// Every value a drawing of the geometry would compute, for one stamp.
std::vector<double> AllValues(const TShapeGeom& g, const TDrawingRelativeRect& rect) {
  // One stamp covers the whole walk, because all values belong to the same box; a call with
  // another box takes a new one.
  const TShapeEvaluationStamp stamp = NewShapeEvaluationStamp();
  std::vector<double> values;
  auto add = [&](const IShapeGuide& guide) {
    // Many guides are optional: a handle may lack a reference or a limit, and an action that is
    // not an arc has no radii or angles. Those are skipped, so the number of values varies with
    // the geometry.
    if (guide) values.push_back(guide->Evaluate(0, rect, stamp));
  };
  for (const IShapeGuide& guide : g.GetAdjustValues().Items()) add(guide);
  for (const IShapeGuide& guide : g.GetGuides().Items()) add(guide);
  for (const TShapeConnection& c : g.GetConnectionSites()) {
    add(c.Angle), add(c.Position.X), add(c.Position.Y);
  }
  for (const TShapeAdjustHandle& a : g.GetAdjustHandles()) {
    add(a.Position.X), add(a.Position.Y), add(a.MinX), add(a.MaxX), add(a.MinY), add(a.MaxY);
  }
  // The text rectangle is optional too. The commas make the four calls one statement under the if;
  // as separate statements, the last three would run on a null pointer.
  if (const TShapeTextRect* r = g.GetTextRect()) add(r->Left), add(r->Top), add(r->Right), add(r->Bottom);
  for (const TShapePath& path : g.GetPaths()) {
    for (const TShapeAction& action : path.Actions) {
      for (const TShapePoint& p : action.Points) {
        // Points are given in the path's own width and height, which are stretched over the box,
        // so both sizes go along with each point. The radii and angles below are evaluated as
        // plain guides.
        values.push_back(p.X->EvaluateX(rect, stamp, double(path.Width)));
        values.push_back(p.Y->EvaluateY(rect, stamp, double(path.Height)));
      }
      add(action.WidthRadius), add(action.HeightRadius), add(action.StartAngle), add(action.SwingAngle);
    }
  }
  return values;
}

TEST(ShapeGeometryReader, EveryPresetEvaluatesToFiniteValues) {
  ASSERT_GT(PresetGeometryCount(), 0);
  // Holds each preset name once. Every name in it was found in the preset table, so when its size
  // equals the table's count at the end, neither side has a name the other lacks.
  std::set<std::u16string_view> presets;
  for (int32_t type = 1; type <= 1047; ++type) {
    const std::u16string_view name = ShapeTypeName(type);
    // Numbers without a shape type give an empty name. A name may also belong to two numbers, as
    // rightArrow does to 13 and 1021, and is then tested only at its first.
    if (name.empty() || !presets.insert(name).second) continue;
    // Every name of the type table has its preset.
    const IShapeGeom preset = FindPresetGeometry(name);
    ASSERT_NE(preset, nullptr) << type;
    EXPECT_EQ(preset->GetName(), name);
    EXPECT_FALSE(preset->GetPaths().empty()) << type;
    // The values are computed on a copy, so the preset in the table is not the object being
    // evaluated.
    const IShapeGeom shape = preset->Clone();
    // A wide, a tall and an empty box. The empty one gives zero to guides that divide by a side or
    // by something derived from it, and even these must not yield infinity or NaN.
    for (const TDrawingRelativeRect rect : {Rect(100, 40), Rect(40, 100), Rect(0, 0)}) {
      for (double v : AllValues(*shape, rect)) EXPECT_TRUE(std::isfinite(v)) << type;
    }
  }
  // Every preset of the table is one of the shape types' presets.
  EXPECT_EQ(int32_t(presets.size()), PresetGeometryCount());
}

TEST(ShapeGeometryReader, RectanglePathRunsThroughTheCorners) {
  const IShapeGeom rect = FindPresetGeometry(u"rect")->Clone();
  ASSERT_EQ(rect->GetPaths().size(), 1u);
  const TShapePath& path = rect->GetPaths()[0];
  // The last two arguments are the right and bottom edges, not a width and height: 12700 * 11 is
  // 11 points and 25400 * 3 is 6 points, as the corners below expect. The box does not start at 0,
  // so a lost offset would show.
  const TDrawingRelativeRect box = TDrawingRelativeRect::Create(12700, 25400, 12700 * 11, 25400 * 3);
  const TShapeEvaluationStamp stamp = NewShapeEvaluationStamp();
  const double corners[][2] = {{1, 2}, {11, 2}, {11, 6}, {1, 6}};  // points
  // Four corners and a Close. This has to stop the test when it fails, because the loop and the
  // check after it index the actions directly.
  ASSERT_EQ(path.Actions.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    const TShapeAction& action = path.Actions[i];
    EXPECT_EQ(action.Kind, i == 0 ? TShapeActionKind::MoveTo : TShapeActionKind::LineTo);
    // With 0 as the path's size, the point is taken in the units of the box and not scaled. Its
    // left edge of 12700 becomes 1 point.
    EXPECT_DOUBLE_EQ(action.Points[0].X->EvaluateX(box, stamp, 0), corners[i][0]);
    EXPECT_DOUBLE_EQ(action.Points[0].Y->EvaluateY(box, stamp, 0), corners[i][1]);
  }
  EXPECT_EQ(path.Actions[4].Kind, TShapeActionKind::Close);
  EXPECT_TRUE(path.Stroke);
  EXPECT_TRUE(path.ExtrusionOk);
}

// Presets drawn with straight lines only fill their box with their default adjust values: the
// outermost points lie on its four sides, at both proportions. A wrong sign or constant in a guide
// moves a corner off the box (or far beyond it).
TEST(ShapeGeometryReader, StraightEdgedPresetsReachEverySideOfTheirBox) {
  // The check below looks only at the points of the actions. An arc has radii and angles instead,
  // and the control points of a curve may lie off the outline, so a preset with curved edges does
  // not belong in this list.
  const char* names[] = {
      "triangle", "rtTriangle", "diamond", "parallelogram", "trapezoid", "nonIsoscelesTrapezoid", "pentagon",
      "hexagon", "heptagon", "octagon", "decagon", "dodecagon", "star4", "star5", "star6", "star7", "star8",
      "star10", "star12", "star16", "star24", "star32", "plus", "chevron", "homePlate", "rightArrow",
      "leftArrow", "upArrow", "downArrow", "leftRightArrow", "upDownArrow", "quadArrow", "notchedRightArrow",
      "stripedRightArrow", "bentUpArrow", "leftUpArrow", "leftRightUpArrow", "rightArrowCallout",
      "leftArrowCallout", "upArrowCallout", "downArrowCallout", "leftRightArrowCallout", "upDownArrowCallout",
      "quadArrowCallout", "lightningBolt", "irregularSeal1", "irregularSeal2", "flowChartInputOutput",
      "flowChartPreparation", "flowChartManualInput", "flowChartManualOperation", "flowChartPunchedCard",
      "flowChartCollate", "flowChartSort", "flowChartExtract", "flowChartMerge", "flowChartOffpageConnector",
      "snip1Rect", "snip2SameRect", "snip2DiagRect", "frame", "halfFrame", "corner", "diagStripe", "cube",
      "lineInv", "line"};
  for (const char* name : names) {
    // Widens each char to a char16_t, which is right for these names because they are ASCII.
    const IShapeGeom preset = FindPresetGeometry(std::u16string(name, name + std::strlen(name)));
    ASSERT_NE(preset, nullptr) << name;
    for (const auto& [w, h] : {std::pair{100.0, 40.0}, std::pair{40.0, 100.0}}) {
      const TDrawingRelativeRect box = Rect(w * 12700, h * 12700);
      const TShapeEvaluationStamp stamp = NewShapeEvaluationStamp();
      // Start beyond any real coordinate, so the first point replaces all four. A preset without
      // points keeps them and fails every check below.
      double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
      for (const TShapePath& path : preset->GetPaths()) {
        for (const TShapeAction& action : path.Actions) {
          for (const TShapePoint& p : action.Points) {
            const double x = p.X->EvaluateX(box, stamp, double(path.Width));
            const double y = p.Y->EvaluateY(box, stamp, double(path.Height));
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
          }
        }
      }
      // The tolerance is a hundredth of a point, on sides of 40 and 100 points.
      EXPECT_NEAR(minX, 0, 0.01) << name << " " << w;
      EXPECT_NEAR(maxX, w, 0.01) << name << " " << w;
      EXPECT_NEAR(minY, 0, 0.01) << name << " " << w;
      EXPECT_NEAR(maxY, h, 0.01) << name << " " << w;
    }
  }
}

TEST(ShapeGeometryReader, RoundRectCloneWithAdjustValueLeavesThePresetAsItWas) {
  const IShapeGeom preset = FindPresetGeometry(u"roundRect");
  ASSERT_TRUE(preset);
  const double x1Before = Eval(preset->Clone()->FindGuide(u"x1", false));
  // The corner radius is the shorter side times adj / 100000. With the preset's own 16667 and a
  // height of 40 that is 6.6668.
  EXPECT_NEAR(x1Before, 40 * 16667 / 100000.0, 1e-9);

  // Only the adjust list of this geometry is used; it has no guides or paths of its own. The name
  // adj has to match the preset's, as values are replaced by name.
  const IShapeGeom mine = ReadCustom("<a:avLst><a:gd name=\"adj\" fmla=\"val 25000\"/></a:avLst>");
  const IShapeGeom shape = preset->CloneWithAdjustValues(mine->GetAdjustValues());
  EXPECT_EQ(Eval(shape->FindGuide(u"a", false)), 25000);
  // 40 * 25000 / 100000 = 10, so the new adj has reached the guides computed from it, through a to
  // x1.
  EXPECT_EQ(Eval(shape->FindGuide(u"x1", false)), 10);
  // The text area is inset by 0.29289 of the radius: 100 - 2.9289 = 97.0711.
  EXPECT_EQ(Eval(shape->FindGuide(u"ir", false)), 100 - 10 * 0.29289);
  // The shared preset still has its own value, and the guides that do not use adj are the same.
  EXPECT_EQ(preset->GetAdjustValues().GetItem(0)->GetFormula()->GetText(), u"val 16667");
  EXPECT_NEAR(Eval(preset->Clone()->FindGuide(u"x1", false)), x1Before, 1e-9);
  // The lists are equal although x1 is 10 in one and 6.6668 in the other, so Equals does not
  // compare computed values.
  EXPECT_TRUE(shape->GetGuides().Equals(preset->GetGuides()));
}

TEST(ShapeGeometryReader, ShapeTypesAndPresetNames) {
  const struct {
    std::u16string Name;
    int32_t Type;
  } byName[] = {{u"rightArrow", 1021}, {u"trapezoid", 1047}, {u"rect", 1},     {u"line", 20},
                {u"actionButtonMovie", 200}, {u"lineInv", 1000}, {u"unknownShape", 0}, {u"", 0}};
  // rightArrow belongs to two types, and the search by name gives 1021, not 13. Unknown and empty
  // names give 0, which is no shape type.
  for (const auto& c : byName) EXPECT_EQ(ShapeTypeFromPresetName(c.Name), c.Type);
  EXPECT_EQ(ShapeTypeName(13), u"rightArrow");
  EXPECT_EQ(ShapeTypeName(1021), u"rightArrow");
  // Gaps in the numbering, a number past the named ones and a negative one all give an empty name
  // rather than an error.
  for (int32_t none : {0, 8, 14, 75, 1005, 1008, 2000, -1}) EXPECT_TRUE(ShapeTypeName(none).empty()) << none;
  // Every named type but 13 is the type of its name.
  int32_t named = 0;
  for (int32_t type = 0; type <= 4095; ++type) {
    const std::u16string_view name = ShapeTypeName(type);
    if (name.empty()) continue;
    ++named;
    // Type 13 cannot lead back to itself, because its name resolves to 1021.
    if (type != 13) {
      EXPECT_EQ(ShapeTypeFromPresetName(name), type);
    }
  }
  // Type 13 is included in this count, so there are 187 different names.
  EXPECT_EQ(named, 188);
}

TEST(ShapeGeometryReader, CustomGeometryReadsEveryElement) {
  const IShapeGeom g = ReadCustom(
      "<a:avLst><a:gd name=\"adj\" fmla=\"val 5000\"/></a:avLst>"
      "<a:gdLst><a:gd name=\"copy\" fmla=\" val adj \"/><a:gd name=\"k\" fmla=\"val -7\"/>"
      "<a:gd name=\"odd\" fmla=\"zz 1 2\"/><a:gd name=\"half\" fmla=\"*/ w 1 2 extra\"/></a:gdLst>"
      "<a:ahLst><a:ahXY gdRefX=\"adj\" minX=\"0\" maxX=\"50000\"><a:pos x=\"half\" y=\"t\"/></a:ahXY>"
      "<a:ahPolar gdRefAng=\"adj\" minAng=\"0\" maxAng=\"21599999\"><a:pos x=\"hc\" y=\"vc\"/></a:ahPolar></a:ahLst>"
      "<a:cxnLst><a:cxn ang=\"3cd4\"><a:pos x=\"hc\" y=\"t\"/></a:cxn></a:cxnLst>"
      "<a:rect l=\"l\" t=\"t\" r=\"half\" b=\"b\"/>"
      "<a:pathLst><a:path w=\"200\" h=\"100\" fill=\"darkenLess\" stroke=\"0\">"
      "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
      "<a:arcTo wR=\"wd2\" hR=\"hd2\" stAng=\"cd2\" swAng=\"-5400000\"/>"
      "<a:cubicBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/><a:pt x=\"200\" y=\"100\"/></a:cubicBezTo>"
      "<a:quadBezTo><a:pt x=\"5\" y=\"6\"/><a:pt x=\"7\" y=\"8\"/></a:quadBezTo>"
      "<a:lnTo><a:pt x=\"k\" y=\"0\"/></a:lnTo><a:unknown/><a:close/></a:path>"
      "<a:path/><a:path></a:path></a:pathLst><a:extLst><a:ext/></a:extLst>");
  EXPECT_EQ(g->GetName(), u"");
  // "val adj" copies the formula of adj: a constant of its own, not a reference.
  const IShapeGuide copy = g->FindGuide(u"copy", false);
  // The spaces around " val adj " in the source do not matter.
  EXPECT_EQ(copy->GetFormula()->GetText(), u"val 5000");
  EXPECT_NE(copy, g->FindGuide(u"adj", false));
  // An unknown operator is kept as its text and is 0; arguments past the operator's are ignored.
  EXPECT_EQ(g->FindGuide(u"odd", false)->GetFormula()->GetArgumentsText(), u"zz 1 2");
  EXPECT_EQ(Eval(g->FindGuide(u"odd", false)), 0);
  EXPECT_EQ(g->FindGuide(u"half", false)->GetFormula()->GetText(), u"*/ w 1 2");

  ASSERT_EQ(g->GetAdjustHandles().size(), 2u);
  // The reference is the very guide object of the adjust list, not a copy with the same value.
  EXPECT_EQ(g->GetAdjustHandles()[0].RefX, g->FindGuide(u"adj", false));
  EXPECT_FALSE(g->GetAdjustHandles()[0].RefY);
  EXPECT_TRUE(g->GetAdjustHandles()[1].Polar);
  // A polar handle uses the same fields as an XY one: gdRefAng arrives in RefY and maxAng in MaxY.
  EXPECT_EQ(g->GetAdjustHandles()[1].RefY, g->FindGuide(u"adj", false));
  EXPECT_EQ(Eval(g->GetAdjustHandles()[1].MaxY), 21599999);
  ASSERT_EQ(g->GetConnectionSites().size(), 1u);
  // Angles count in 60000ths of a degree, so 3cd4, three quarters of a turn, is 270 * 60000 =
  // 16200000.
  EXPECT_EQ(Eval(g->GetConnectionSites()[0].Angle), 16200000);
  ASSERT_TRUE(g->GetTextRect());
  EXPECT_EQ(Eval(g->GetTextRect()->Right), 50);

  ASSERT_EQ(g->GetPaths().size(), 3u);
  const TShapePath& path = g->GetPaths()[0];
  EXPECT_EQ(path.Width, 200);
  EXPECT_EQ(path.Height, 100);
  EXPECT_EQ(path.Fill, TPathFillMode::DarkenLess);
  EXPECT_FALSE(path.Stroke);
  EXPECT_TRUE(path.ExtrusionOk);
  const TShapeActionKind kinds[] = {TShapeActionKind::MoveTo, TShapeActionKind::ArcTo,
                                    TShapeActionKind::CubicBezierTo, TShapeActionKind::QuadBezierTo,
                                    TShapeActionKind::LineTo, TShapeActionKind::Close};
  // The path has seven child elements but six actions: the unknown one is passed over without an
  // error. The size is checked first because the loop indexes both lists.
  ASSERT_EQ(path.Actions.size(), std::size(kinds));
  for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(path.Actions[i].Kind, kinds[i]) << i;
  EXPECT_EQ(Eval(path.Actions[1].SwingAngle), -5400000);
  EXPECT_EQ(path.Actions[2].Points.size(), 3u);
  EXPECT_EQ(path.Actions[3].Points.size(), 2u);
  // The x of a point may name a guide. Eval gives the raw value of k, before any scaling by the
  // path's width of 200.
  EXPECT_EQ(Eval(path.Actions[4].Points[0].X), -7);
  // A self-closing path is empty with every field zero; one with tags takes the defaults.
  EXPECT_FALSE(g->GetPaths()[1].Stroke);
  EXPECT_FALSE(g->GetPaths()[1].ExtrusionOk);
  EXPECT_TRUE(g->GetPaths()[2].Stroke);
  EXPECT_TRUE(g->GetPaths()[2].ExtrusionOk);

  // A copy of the whole geometry is equal to it.
  EXPECT_TRUE(g->Clone()->Equals(*g));
}

TEST(ShapeGeometryReader, AGuideRedefinedLaterKeepsBothMeaningsInACopy) {
  // The guides before the second definition of v mean the first one, those after it the second;
  // a copy of the geometry means the same.
  const IShapeGeom g = ReadCustom(
      "<a:gdLst><a:gd name=\"v\" fmla=\"val 1\"/><a:gd name=\"u\" fmla=\"+- v 0 0\"/>"
      "<a:gd name=\"v\" fmla=\"val 2\"/><a:gd name=\"z\" fmla=\"+- v 10 0\"/></a:gdLst>"
      "<a:rect l=\"u\" t=\"v\" r=\"z\" b=\"b\"/>");
  for (const IShapeGeom& geometry : {g, g->Clone()}) {
    // Four, not three: a second guide named v is added beside the first and does not replace it.
    ASSERT_EQ(geometry->GetGuides().GetCount(), 4);
    const TShapeEvaluationStamp stamp = NewShapeEvaluationStamp();
    std::vector<double> values;
    for (const IShapeGuide& guide : geometry->GetGuides().Items()) values.push_back(guide->Evaluate(0, Rect(100, 40), stamp));
    // "+- x y z" is x + y - z. u uses the first v: 1 + 0 - 0 = 1. z uses the second: 2 + 10 - 0 =
    // 12.
    EXPECT_EQ(values, (std::vector<double>{1, 1, 2, 12}));
    // The rectangle is read after the whole list, so its v is the last one defined.
    EXPECT_EQ(geometry->GetTextRect()->Top->Evaluate(0, Rect(100, 40), stamp), 2);
  }
}

// A guide whose formula refers to itself, to a guide after it, to a guide of a cycle or to nothing
// is 0 and keeps its text; the guides after it compute from that 0. A reference elsewhere that
// names nothing is 0 under its name. A copy of the geometry means the same.
TEST(ShapeGeometryReader, GuidesReferringToThemselvesLaterOrInACycleAreZeroAndKeepTheirText) {
  const struct {
    const char* What;
    std::string Guides;
    std::vector<double> Values;  // of every guide, in order
    std::u16string FirstText;    // the first guide's formula as it is written back
  } cases[] = {
      {"itself", "<a:gd name=\"a\" fmla=\"+- a 10 0\"/><a:gd name=\"c\" fmla=\"+- a 7 0\"/>", {0, 7}, u"+- a 10 0"},
      {"a later guide", "<a:gd name=\"a\" fmla=\"*/ next 2 1\"/><a:gd name=\"next\" fmla=\"val 5\"/>", {0, 5},
       u"*/ next 2 1"},
      {"a cycle", "<a:gd name=\"p\" fmla=\"+- q 0 0\"/><a:gd name=\"q\" fmla=\"+- p 1 0\"/>", {0, 1}, u"+- q 0 0"},
      {"itself through val", "<a:gd name=\"a\" fmla=\"val a\"/><a:gd name=\"c\" fmla=\"+- a 3 0\"/>", {0, 3}, u"val a"},
      {"no guide at all", "<a:gd name=\"a\" fmla=\"pin 0 zz 10\"/>", {0}, u"pin 0 zz 10"},
      {"a sign without a multiplier", "<a:gd name=\"a\" fmla=\"+- -cd4 0 0\"/>", {0}, u"+- -cd4 0 0"},
      {"a fraction", "<a:gd name=\"a\" fmla=\"+- 1.5 0 0\"/>", {0}, u"+- 1.5 0 0"},
      {"a guide before it", "<a:gd name=\"a\" fmla=\"val 4\"/><a:gd name=\"b\" fmla=\"*/ a w 1\"/>", {4, 400}, u"val 4"},
  };
  // In the cycle only p refers forward, so p is 0 and q still computes 0 + 1 - 0 = 1. "-cd4" and
  // "1.5" are neither whole numbers nor names of guides, so they count as references to nothing.
  // The last case is the ordinary one for contrast: 4 * 100 / 1 = 400.
  for (const auto& c : cases) {
    const IShapeGeom g = ReadCustom("<a:gdLst>" + c.Guides + "</a:gdLst>");
    for (const IShapeGeom& geometry : {g, g->Clone()}) {
      std::vector<double> values;
      const TShapeEvaluationStamp stamp = NewShapeEvaluationStamp();
      for (const IShapeGuide& guide : geometry->GetGuides().Items()) values.push_back(guide->Evaluate(0, Rect(100, 40), stamp));
      EXPECT_EQ(values, c.Values) << c.What;
      // The original text has to survive a value of 0, or writing the geometry back would replace
      // the formula by a constant.
      EXPECT_EQ(geometry->GetGuides().GetItem(0)->GetFormula()->GetText(), c.FirstText) << c.What;
    }
    EXPECT_TRUE(g->Clone()->Equals(*g)) << c.What;
  }
  // A point, a side of the text rectangle and a handle's reference that name nothing: 0, by name.
  const IShapeGeom g = ReadCustom(
      "<a:ahLst><a:ahXY gdRefX=\"nothing\"><a:pos x=\"nowhere\" y=\"h\"/></a:ahXY></a:ahLst>"
      "<a:rect l=\"l\" t=\"gone\" r=\"r\" b=\"b\"/>");
  const TShapeAdjustHandle& handle = g->GetAdjustHandles().at(0);
  EXPECT_EQ(handle.RefX->GetDisplayText(), u"nothing");
  EXPECT_EQ(handle.Position.X->GetDisplayText(), u"nowhere");
  EXPECT_EQ(Eval(handle.Position.X), 0);
  // h is a built-in name and resolves to the height of 40 without any guide list, unlike "nowhere"
  // beside it.
  EXPECT_EQ(Eval(handle.Position.Y), 40);
  EXPECT_EQ(g->GetTextRect()->Top->GetDisplayText(), u"gone");
  EXPECT_EQ(Eval(g->GetTextRect()->Top), 0);
  EXPECT_EQ(Eval(g->GetTextRect()->Right), 100);
  EXPECT_TRUE(g->Clone()->Equals(*g));
}

TEST(ShapeGeometryReader, DamagedGeometryIsAFileErrorNotACrash) {
  // No case expects PlatformError. It exists so that a lower-level exception shows up as a wrong
  // outcome for its case and the remaining cases still run.
  enum TOutcome { Reads, FileError, PlatformError };  // FileError is XlsErr 4
  // Too few arguments are damage, whereas extra ones are ignored. The number of points has to fit
  // the action exactly: a moveTo with none and a lnTo with two are both refused. A whole number
  // too large to hold is damage, but 1.5 reads, as a name that refers to nothing.
  const struct {
    std::string Xml;
    TOutcome Outcome;
  } cases[] = {
      {"<a:gdLst><a:gd name=\"x\" fmla=\"*/ 1 2\"/></a:gdLst>", FileError},
      {"<a:gdLst><a:gd name=\"x\" fmla=\"pin\"/></a:gdLst>", FileError},
      {"<a:gdLst><a:gd name=\"x\" fmla=\"val\"/></a:gdLst>", FileError},
      {"<a:gdLst><a:gd name=\"x\" fmla=\"+- 99999999999999999999 0 0\"/></a:gdLst>", FileError},
      {"<a:pathLst><a:path><a:moveTo/></a:path></a:pathLst>", FileError},
      {"<a:pathLst><a:path><a:lnTo><a:pt x=\"0\" y=\"0\"/><a:pt x=\"1\" y=\"1\"/></a:lnTo></a:path></a:pathLst>", FileError},
      {"<a:pathLst><a:path w=\"99999999999999999999\"/></a:pathLst>", Reads},  // self-closing: not read
      {"<a:pathLst><a:path w=\"99999999999999999999\"><a:close/></a:path></a:pathLst>", FileError},
      {"<a:cxnLst><a:cxn ang=\"0\"></a:cxn></a:cxnLst>", FileError},
      {"<a:ahLst><a:ahXY gdRefX=\"0\"><a:pos x=\"0\" y=\"0\"/><a:pos x=\"0\" y=\"0\"/></a:ahXY></a:ahLst>", FileError},
      // A reference that names nothing is 0 (see above); a missing one is damage.
      {"<a:ahLst><a:ahXY gdRefX=\"nothing\"><a:pos x=\"0\" y=\"0\"/></a:ahXY></a:ahLst>", Reads},
      {"<a:rect l=\"l\" t=\"t\" r=\"r\"/>", FileError},
      {"<a:pathLst><a:path><a:lnTo><a:pt x=\"0\"/></a:lnTo></a:path></a:pathLst>", FileError},
      {"<a:gdLst><a:gd name=\"x\" fmla=\"+- 1.5 0 0\"/></a:gdLst>", Reads},
      // Attribute values of no kind they can be.
      {"<a:pathLst><a:path stroke=\"maybe\"><a:close/></a:path></a:pathLst>", FileError},
      {"<a:pathLst><a:path w=\"wide\"><a:close/></a:path></a:pathLst>", FileError},
  };
  for (const auto& c : cases) {
    TOutcome outcome = Reads;
    try {
      // The geometry is discarded; only whether and how the read fails is of interest. If nothing
      // is thrown, the outcome stays Reads.
      ReadCustom(c.Xml);
    } catch (const EVexiloXlsAdapterException& e) {
      // The exception type alone is not enough: the code has to be the one for unreadable records
      // as well.
      EXPECT_EQ(e.ErrorCode(), int32_t(XlsErr::ErrorReadingRecords)) << c.Xml;
      outcome = FileError;
    } catch (const EPlatformError&) {
      outcome = PlatformError;
    }
    EXPECT_EQ(outcome, c.Outcome) << c.Xml;
  }
}

TEST(ShapeGeometryReader, AdjustNamesAndOptionValues) {
  const struct {
    std::u16string Name;
    int32_t Option;
  } cases[] = {{u"adj", 327}, {u"adj1", 327}, {u"adj2", 328}, {u"adj10", 336}, {u"adj11", 0},
               {u"adj0", 0},  {u"adj01", 0},  {u"adjx", 0},   {u"a", 0},       {u"", 0}};
  // adj counts as adj1, and adjN gives 326 + N for N from 1 to 10. A number past 10, a zero, a
  // leading zero or any other text gives 0.
  for (const auto& c : cases) EXPECT_EQ(ParseAdjustName(c.Name), c.Option);
  // Converts from a scale where 21600 is the whole to one where it is 100000, rounding to the
  // nearest: 3600 * 100000 / 21600 = 16666.67 becomes 16667. The sign is kept.
  EXPECT_EQ(AdjustToShapeOption(3600), 16667);
  EXPECT_EQ(AdjustToShapeOption(10800), 50000);
  EXPECT_EQ(AdjustToShapeOption(-21600), -100000);
}

}  // namespace
}  // namespace Vexilo
