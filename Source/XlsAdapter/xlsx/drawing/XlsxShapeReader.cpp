/*
 * Turns the XML of a DrawingML geometry into a TShapeGeom, and keeps a table of preset geometries
 * that is built by the same reader from XML embedded in the program. ReadGeometry walks the child
 * lists in document order and hands each to its own method, all of them sharing one forward-only
 * XML reader. Formulas, points and angles become guides, looked up among those the geometry
 * already holds, so the order of reading decides what a name can refer to. Attributes must be
 * taken before the children are entered, and each method leaves the reader past the element it was
 * given. The functions at the end look up presets and convert between adjust names or values and
 * numeric shape options.
 */
#include "XlsAdapter/xlsx/drawing/XlsxShapeReader.h"

#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLReading.h"

extern const unsigned char kPresetShapeDefinitionsXml[];
// The size is passed separately because sizeof cannot be applied to an array declared without its
// bound.
extern const std::size_t kPresetShapeDefinitionsXml_size;

namespace Vexilo {

namespace {

bool IsFormulaSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::vector<std::u16string> SplitFormula(const std::u16string& text) {
  std::vector<std::u16string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsFormulaSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsFormulaSpace(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

std::u16string TrimFormula(const std::u16string& text) {
  size_t start = 0, end = text.size();
  while (start < end && IsFormulaSpace(text[start])) ++start;
  while (end > start && IsFormulaSpace(text[end - 1])) --end;
  return text.substr(start, end - start);
}

// A whole number as a guide constant; false for a text that is no whole number. Digits that do not
// fit 64 bits are a damaged file (no coordinate or angle of a geometry is that large).
bool TryGuideNumber(const std::u16string& text, double& number) {
  int64_t value = 0;
  if (TryStrToInt64Plain(text, value)) {
    number = double(value);
    return true;
  }
  // Reached only when the conversion failed. If the text is still nothing but digits after an
  // optional sign, the cause was its length and an error is raised; "12a" or a lone "-" is simply
  // no number and returns false.
  size_t start = !text.empty() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
  bool digits = start < text.size();
  for (size_t i = start; i < text.size(); ++i) digits = digits && text[i] >= u'0' && text[i] <= u'9';
  if (digits) RaiseFileValueError(u"the shape guide's number " + TextForMessage(text) + u" does not fit 64 bits");
  return false;
}

// Wraps a literal number in a guide without a name, so that formulas and points can hold literals
// and named guides in the same way.
IShapeGuide ConstantGuide(double value) {
  return std::make_shared<TShapeGuide>(std::u16string(), std::make_unique<TShapeVal>(value));
}

int64_t GeometryInt64Attr(TXmlReader& r, std::u16string_view name, int64_t fallback) {
  const std::u16string text = r.GetAttribute(name);
  double number = 0;
  if (text.empty()) return fallback;
  if (!TryGuideNumber(text, number)) RaiseBadDrawingValue(r, name, text);
  return int64_t(number);
}

TPathFillMode PathFillAttr(TXmlReader& r) {
  // A missing or unknown fill mode counts as the normal one and raises no error.
  const std::u16string text = r.GetAttribute(u"fill");
  if (text == u"none") return TPathFillMode::None;
  if (text == u"lighten") return TPathFillMode::Lighten;
  if (text == u"lightenLess") return TPathFillMode::LightenLess;
  if (text == u"darken") return TPathFillMode::Darken;
  if (text == u"darkenLess") return TPathFillMode::DarkenLess;
  return TPathFillMode::Norm;
}

}  // namespace

// ---- child iteration -------------------------------------------------------------------------------

bool TXlsxShapeReader::Enter() { return EnterDrawingElement(reader_); }

// The loops below share one contract: the body must consume the current child before InChild() is
// asked again, either through a reading method or through SkipElement().
bool TXlsxShapeReader::InChild() { return InDrawingChild(reader_); }

// ---- geometry --------------------------------------------------------------------------------------

IShapeGeom TXlsxShapeReader::ReadGeometry(const std::u16string& name) {
  // An element without children still yields a geometry that has just its name, never null.
  IShapeGeom geometry = CreateShapeGeom(name);
  if (!Enter()) return geometry;
  while (InChild()) {
    const std::string_view element = reader_.LocalNameUtf8();
    if (element == "avLst") {
      // Adjust values and guides are added straight to the geometry being built, so that the lists
      // read after them can refer to them by name.
      ReadGuides(*geometry, geometry->GetAdjustValues());
    } else if (element == "gdLst") {
      ReadGuides(*geometry, geometry->GetGuides());
    } else if (element == "ahLst") {
      ReadAdjustHandles(*geometry);
    } else if (element == "cxnLst") {
      ReadConnections(*geometry);
    } else if (element == "rect") {
      ReadTextRect(*geometry);
    } else if (element == "pathLst") {
      ReadPaths(*geometry);
    } else {
      reader_.SkipElement();
    }
  }
  return geometry;
}

void TXlsxShapeReader::ReadGuides(TShapeGeom& geometry, TShapeGuideList& list) {
  if (!Enter()) return;
  while (InChild()) {
    if (reader_.LocalNameUtf8() != "gd") {
      reader_.SkipElement();
      continue;
    }
    const std::u16string name = reader_.GetAttribute(u"name");
    // The formula is parsed before its guide is added to the list, so a guide cannot find itself,
    // only those read before it.
    std::unique_ptr<TShapeFormula> formula = ParseFormula(geometry, TrimFormula(reader_.GetAttribute(u"fmla")));
    list.Add(std::make_shared<TShapeGuide>(name, std::move(formula)));
    reader_.SkipElement();
  }
}

IShapeGuide TXlsxShapeReader::ResolveGuide(const TShapeGeom& geometry, const std::u16string& text) {
  // A guide's name takes precedence over reading the text as a number. Null means that the text is
  // neither, and the caller decides what follows: ParseFormula gives up the whole formula,
  // RequiredGuide keeps the text as a name.
  if (IShapeGuide guide = geometry.FindGuide(text, true)) return guide;
  double number = 0;
  return TryGuideNumber(text, number) ? ConstantGuide(number) : nullptr;
}

// A formula whose argument resolves to nothing read before it (the guide itself, a later guide, a
// guide of a cycle, or no guide at all) is a bad value: the guide is 0, as a formula of an unknown
// operator is, and keeps its text to be written back as it was read.
std::unique_ptr<TShapeFormula> TXlsxShapeReader::ParseFormula(const TShapeGeom& geometry, const std::u16string& text) {
  const std::vector<std::u16string> tokens = SplitFormula(text);
  const std::u16string op = tokens.empty() ? std::u16string() : tokens[0];
  if (op == u"val") {
    if (tokens.size() < 2)
      RaiseFileValueError(u"the shape formula \"" + TextForMessage(text) + u"\" gives val no value");
    if (IShapeGuide guide = geometry.FindGuide(tokens[1], true)) {
      // A copy of the named guide's formula, not a reference to the guide.
      if (!guide->GetFormula())
        RaiseFileValueError(u"the shape formula \"" + TextForMessage(text) + u"\" names a guide that has no formula");
      return guide->GetFormula()->CloneFor(geometry);
    }
    // Here the argument names no known guide: "val 50000" becomes the constant 50000, and other
    // text becomes an undefined formula that keeps the text.
    double number = 0;
    if (!TryGuideNumber(tokens[1], number)) return std::make_unique<TShapeUndefFormula>(text);
    return std::make_unique<TShapeVal>(number);
  }
  TShapeOperator shapeOperator;
  // An unknown operator is no error; the formula is kept as undefined together with its full text.
  if (!ShapeOperatorFromName(op, shapeOperator)) return std::make_unique<TShapeUndefFormula>(text);
  const size_t count = size_t(ShapeOperatorArgumentCount(shapeOperator));
  // Never reads past the formula's tokens: a formula that lacks arguments is a damaged file.
  if (tokens.size() - 1 < count)
    RaiseFileValueError(u"the shape formula \"" + TextForMessage(text) + u"\" gives " + op + u" fewer than " +
                        Int64ToString(count) + u" arguments");
  std::vector<IShapeGuide> arguments;
  // Takes exactly as many arguments as the operator needs and ignores further tokens. A single
  // argument that cannot be resolved makes the whole formula undefined.
  for (size_t i = 1; i <= count; ++i) {
    IShapeGuide argument = ResolveGuide(geometry, tokens[i]);
    if (!argument) return std::make_unique<TShapeUndefFormula>(text);
    arguments.push_back(std::move(argument));
  }
  return std::make_unique<TShapeOperatorFormula>(shapeOperator, std::move(arguments));
}

IShapeGuide TXlsxShapeReader::OptionalGuide(const TShapeGeom& geometry, std::u16string_view attribute) {
  const std::u16string text = reader_.GetAttribute(attribute);
  // Null stands only for a missing or empty attribute. Text that resolves to nothing still gives a
  // guide, through RequiredGuide.
  return text.empty() ? nullptr : RequiredGuide(geometry, attribute);
}

// A position, angle or size that names no guide and is no number stands for 0 under the name it
// has, which is written back; one that is missing is a damaged file.
IShapeGuide TXlsxShapeReader::RequiredGuide(const TShapeGeom& geometry, std::u16string_view attribute) {
  const std::u16string text = reader_.GetAttribute(attribute);
  if (text.empty())
    RaiseFileValueError(u"a shape's <" + reader_.LocalName() + u"> has no " + std::u16string(attribute));
  if (IShapeGuide guide = ResolveGuide(geometry, text)) return guide;
  // The text serves both as the guide's name and as its formula, so the original spelling
  // survives.
  return std::make_shared<TShapeGuide>(text, std::make_unique<TShapeUndefFormula>(text));
}

// Collects the matching children in order and skips others, without checking how many there are;
// an empty element gives an empty list. The parent element is consumed too, so callers must not
// skip it again.
std::vector<TShapePoint> TXlsxShapeReader::ReadPoints(const TShapeGeom& geometry, std::u16string_view pointName) {
  std::vector<TShapePoint> points;
  if (!Enter()) return points;
  while (InChild()) {
    if (reader_.LocalName() == pointName) {
      TShapePoint point;
      point.X = RequiredGuide(geometry, u"x");
      point.Y = RequiredGuide(geometry, u"y");
      points.push_back(std::move(point));
    }
    reader_.SkipElement();
  }
  return points;
}

TShapePoint TXlsxShapeReader::ReadOnePoint(const TShapeGeom& geometry, std::u16string_view pointName) {
  std::vector<TShapePoint> points = ReadPoints(geometry, pointName);
  // Neither no point nor several are accepted, which makes the access to the first one below
  // valid.
  if (points.size() != 1)
    RaiseFileValueError(u"a shape path's element holds " + Int64ToString(points.size()) + u" <" +
                        std::u16string(pointName) + u">, not one");
  return points[0];
}

void TXlsxShapeReader::ReadAdjustHandles(TShapeGeom& geometry) {
  if (!Enter()) return;
  while (InChild()) {
    const std::string_view element = reader_.LocalNameUtf8();
    if (element != "ahXY" && element != "ahPolar") {
      reader_.SkipElement();
      continue;
    }
    TShapeAdjustHandle handle;
    // Both kinds of handle share the same fields: for a polar one the X members hold the radius
    // and the Y members the angle.
    handle.Polar = element == "ahPolar";
    handle.RefX = OptionalGuide(geometry, handle.Polar ? u"gdRefR" : u"gdRefX");
    handle.MinX = OptionalGuide(geometry, handle.Polar ? u"minR" : u"minX");
    handle.MaxX = OptionalGuide(geometry, handle.Polar ? u"maxR" : u"maxX");
    handle.RefY = OptionalGuide(geometry, handle.Polar ? u"gdRefAng" : u"gdRefY");
    handle.MinY = OptionalGuide(geometry, handle.Polar ? u"minAng" : u"minY");
    handle.MaxY = OptionalGuide(geometry, handle.Polar ? u"maxAng" : u"maxY");
    // Must come after the attributes above, because reading the child point moves the reader off
    // the handle's start tag.
    handle.Position = ReadOnePoint(geometry, u"pos");
    geometry.GetAdjustHandles().push_back(std::move(handle));
  }
}

void TXlsxShapeReader::ReadConnections(TShapeGeom& geometry) {
  if (!Enter()) return;
  while (InChild()) {
    if (reader_.LocalNameUtf8() != "cxn") {
      reader_.SkipElement();
      continue;
    }
    TShapeConnection connection;
    // The angle is an attribute of the connection itself, so it is read before ReadOnePoint moves
    // on to the child.
    connection.Angle = RequiredGuide(geometry, u"ang");
    connection.Position = ReadOnePoint(geometry, u"pos");
    geometry.GetConnectionSites().push_back(std::move(connection));
  }
}

void TXlsxShapeReader::ReadTextRect(TShapeGeom& geometry) {
  auto rect = std::make_unique<TShapeTextRect>();
  rect->Left = RequiredGuide(geometry, u"l");
  rect->Top = RequiredGuide(geometry, u"t");
  rect->Right = RequiredGuide(geometry, u"r");
  rect->Bottom = RequiredGuide(geometry, u"b");
  // The rectangle is attached only once all four sides are read; if one is missing, the error
  // leaves the geometry without a half-filled rectangle.
  geometry.SetTextRect(std::move(rect));
  reader_.SkipElement();
}

void TXlsxShapeReader::ReadPaths(TShapeGeom& geometry) {
  if (!Enter()) return;
  while (InChild()) {
    if (reader_.LocalNameUtf8() != "path") {
      reader_.SkipElement();
      continue;
    }
    geometry.GetPaths().push_back(ReadPath(geometry));
  }
}

TShapePath TXlsxShapeReader::ReadPath(const TShapeGeom& geometry) {
  TShapePath path;
  if (reader_.IsEmptyElement()) {
    reader_.SkipElement();
    return path;
  }
  // These attributes belong to the path's start tag and have to be read before Enter() leaves it.
  path.Width = GeometryInt64Attr(reader_, u"w", 0);
  path.Height = GeometryInt64Attr(reader_, u"h", 0);
  path.Fill = PathFillAttr(reader_);
  // Paths are stroked and may be extruded unless the file says otherwise, hence the true defaults.
  path.Stroke = DrawingBoolAttr(reader_, u"stroke", true);
  path.ExtrusionOk = DrawingBoolAttr(reader_, u"extrusionOk", true);
  // The result can be ignored, since an element without children has already returned above.
  Enter();
  while (InChild()) {
    const std::string_view element = reader_.LocalNameUtf8();
    TShapeAction action;
    if (element == "moveTo" || element == "lnTo") {
      action.Kind = element == "moveTo" ? TShapeActionKind::MoveTo : TShapeActionKind::LineTo;
      action.Points.push_back(ReadOnePoint(geometry, u"pt"));
    } else if (element == "arcTo") {
      // An arc has no points: it is described by two radii and two angles, all attributes, so the
      // element is skipped once they are read.
      action.Kind = TShapeActionKind::ArcTo;
      action.WidthRadius = RequiredGuide(geometry, u"wR");
      action.HeightRadius = RequiredGuide(geometry, u"hR");
      action.StartAngle = RequiredGuide(geometry, u"stAng");
      action.SwingAngle = RequiredGuide(geometry, u"swAng");
      reader_.SkipElement();
    } else if (element == "close") {
      action.Kind = TShapeActionKind::Close;
      reader_.SkipElement();
    } else if (element == "cubicBezTo" || element == "quadBezTo") {
      action.Kind = element == "cubicBezTo" ? TShapeActionKind::CubicBezierTo : TShapeActionKind::QuadBezierTo;
      // Unlike moveTo and lnTo, which insist on one point, a curve takes all the points it finds,
      // in file order.
      action.Points = ReadPoints(geometry, u"pt");
    } else {
      reader_.SkipElement();
      // Bypasses the push below, so an unknown element leaves no empty action in the path.
      continue;
    }
    path.Actions.push_back(std::move(action));
  }
  return path;
}

// ---- the preset table ------------------------------------------------------------------------------

namespace {

using TPresetGeometryTable = std::unordered_map<std::u16string, IShapeGeom>;

// Builds the table from the embedded XML, where the name of each child of the root is the name of
// a preset. Malformed data raises an error and no partial table is returned.
std::unique_ptr<TPresetGeometryTable> ReadPresetTable() {
  auto table = std::make_unique<TPresetGeometryTable>();
  TReadOnlyMemoryStream stream(kPresetShapeDefinitionsXml, int64_t(kPresetShapeDefinitionsXml_size));
  TXmlReader reader(stream);
  // The root's name is spelled as in the standard's own file.
  if (!reader.NextTag() || reader.LocalNameUtf8() != "presetShapeDefinitons") {
    throw EAssertionFailed(u"presetShapeDefinitons: " + reader.LocalName());
  }
  if (reader.IsEmptyElement() || !reader.NextTag()) RaiseCoreError(VxlErr::InternalError);
  TXlsxShapeReader shapes(reader);
  // There is no skip in this loop because ReadGeometry consumes the whole preset element and
  // leaves the reader at the next one, or at the root's end tag.
  while (!reader.IsEndTag()) {
    if (reader.Eof()) RaiseCoreError(VxlErr::InternalError);
    // The name is copied before ReadGeometry moves the reader. A repeated name would replace the
    // earlier entry.
    std::u16string name = reader.LocalName();
    IShapeGeom geometry = shapes.ReadGeometry(name);
    (*table)[std::move(name)] = std::move(geometry);
  }
  return table;
}

const TPresetGeometryTable& PresetTable() {
  static std::once_flag once;
  static std::unique_ptr<TPresetGeometryTable> table;
  // The table is parsed on first use, and threads that arrive meanwhile wait for it. If reading
  // throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] { table = ReadPresetTable(); });
  return *table;
}

}  // namespace

IShapeGeom FindPresetGeometry(std::u16string_view name) {
  const TPresetGeometryTable& table = PresetTable();
  const auto found = table.find(std::u16string(name));
  // The match is exact, including case. The pointer returned is the table's own shared geometry,
  // so a change made through it would reach every user of that preset.
  return found == table.end() ? nullptr : found->second;
}

int32_t PresetGeometryCount() { return int32_t(PresetTable().size()); }

// Maps "adj" and "adj1" to 327, "adj2" to 328 and so on up to "adj10" with 336. Everything else
// gives 0, which callers take as "not an adjustment".
int32_t ParseAdjustName(std::u16string_view name) {
  if (name == u"adj") return 327;
  // At most two characters may follow the prefix, so the number built below cannot overflow.
  if (!name.starts_with(u"adj") || name.size() > 5) return 0;
  int32_t n = 0;
  for (char16_t c : name.substr(3)) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c - u'0');
  }
  // Leading zeros are refused, so "adj01" is not taken for "adj1". The access to name[3] is valid
  // because a bare "adj" has already returned.
  return n >= 1 && n <= 10 && name[3] != u'0' ? 326 + n : 0;
}

int64_t AdjustToShapeOption(int64_t optionValue) {
  // Reverses the 0.216 scaling of StorePresetAdjustValues: 10800 gives 50000 and 5400 gives 25000.
  // The cap and the shift for shape type 96 are not undone here.
  const double value = std::nearbyint(double(optionValue) / 0.216);
  // The limit lies just below the largest 64-bit integer, so the cast that follows stays in range;
  // the negated form rejects NaN as well.
  if (!(std::fabs(value) < 9.2e18))
    RaiseFileValueError(u"the shape adjustment " + Int64ToString(optionValue) + u" does not fit 64 bits");
  return int64_t(value);
}

}  // namespace Vexilo
