/*
 * Converts between the freeform properties of a shape's property table and a shape geometry made
 * of paths. FreeformGeometry reads the vertex array and the geometry rectangle, then lets the
 * segment words consume the vertices in order, building path actions relative to the rectangle's
 * corner. SetFreeformPath goes the other way: it scales the paths into one coordinate space,
 * collects vertices and segment words, and stores both arrays with a rectangle starting at 0.
 * Neither accepts a part of a path: input they cannot express gives nullptr or false for the whole
 * shape.
 */
#include "XlsAdapter/drawing/FreeformPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"

namespace Vexilo {

namespace {

constexpr int32_t kFreeformGeoLeft = 0x140, kFreeformGeoTop = 0x141, kFreeformGeoRight = 0x142, kFreeformGeoBottom = 0x143;
constexpr int32_t kFreeformVertices = 0x145, kFreeformSegments = 0x146;
// An array's header: element count, allocated count, element size.
constexpr size_t kFreeformArrayHeader = 6;
// Points of two unsigned 16-bit values, the size 0xFFF0 stands for.
constexpr uint16_t kFreeformShortPoints = 0xFFF0;
// A segment word holds the type in its top 3 bits and a count in the low 13: 0x4000 is a move,
// 0x2001 one curve, 0x0003 three lines, 0x8000 an end.
enum TFreeformSegment : int32_t { kSegmentLine = 0, kSegmentCurve = 1, kSegmentMove = 2, kSegmentClose = 3, kSegmentEnd = 4 };

// 64 bits wide, so that subtracting an origin from a 32-bit coordinate cannot overflow.
struct TFreeformVertex {
  int64_t X = 0, Y = 0;
};

// Reads a little-endian word without a bounds check; callers compare the array's size first.
uint16_t FreeformWord(const TBytes& bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

int32_t FreeformLong(const TBytes& bytes, size_t at) {
  return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                 uint32_t(bytes[at + 3]) << 24);
}

// Keeps only the low 16 bits, so a 32-bit value takes two calls, low half first.
void PutFreeformWord(TBytes& bytes, uint32_t value) {
  bytes.push_back(uint8_t(value));
  bytes.push_back(uint8_t(value >> 8));
}

// The vertices of the array; none when it is cut short or of an element size points do not have.
std::optional<std::vector<TFreeformVertex>> ReadFreeformVertices(const TBytes& data) {
  if (data.size() < kFreeformArrayHeader) return std::nullopt;
  const size_t count = FreeformWord(data, 0);
  const uint16_t size = FreeformWord(data, 4);
  const size_t step = size == kFreeformShortPoints ? 4 : size;
  // The size check comes before the vector is filled, as the count is taken from the data: 3 short
  // points need 6 + 3 * 4 = 18 bytes. Bytes beyond the counted elements are ignored.
  if ((step != 4 && step != 8) || kFreeformArrayHeader + count * step > data.size()) return std::nullopt;
  std::vector<TFreeformVertex> vertices(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kFreeformArrayHeader + i * step;
    if (step == 4) {
      vertices[i] = {FreeformWord(data, at), FreeformWord(data, at + 2)};
    } else {
      vertices[i] = {FreeformLong(data, at), FreeformLong(data, at + 4)};
    }
  }
  return vertices;
}

// An unnamed guide around a constant, the one kind of formula FreeformConstantOf can read back.
IShapeGuide FreeformConstant(double value) {
  return std::make_shared<TShapeGuide>(std::u16string(), std::make_unique<TShapeVal>(value));
}

TShapePoint FreeformPoint(const TFreeformVertex& vertex, const TFreeformVertex& origin) {
  return {FreeformConstant(double(vertex.X - origin.X)), FreeformConstant(double(vertex.Y - origin.Y))};
}

TShapePath NewFreeformPath(int64_t width, int64_t height) {
  TShapePath path;
  path.Stroke = true;
  path.ExtrusionOk = true;
  path.Width = width;
  path.Height = height;
  return path;
}

// The value of a constant guide.
std::optional<double> FreeformConstantOf(const IShapeGuide& guide) {
  // A missing guide and a formula that is not a plain constant both give no value, since nothing
  // here evaluates formulas.
  const auto* value = guide ? dynamic_cast<const TShapeVal*>(guide->GetFormula()) : nullptr;
  if (!value) return std::nullopt;
  return value->GetValue();
}

}  // namespace

bool HasFreeformVertices(const TEscherOPTRecord& table) { return table.Values().contains(kFreeformVertices); }

// Vertices alone count only for shape type 0; a shape of another type must bring segment info as
// well.
bool CarriesFreeformPath(const TEscherOPTRecord& table) {
  return HasFreeformVertices(table) && (table.GetShapeType() == 0 || table.Values().contains(kFreeformSegments));
}

// Returns nullptr when there are no vertices, when an array is malformed, or when the segments ask
// for more points than there are.
IShapeGeom FreeformGeometry(const TEscherOPTRecord& table) {
  if (!HasFreeformVertices(table)) return nullptr;
  const std::optional<std::vector<TFreeformVertex>> read = ReadFreeformVertices(table.GetComplexData(kFreeformVertices));
  if (!read || read->empty()) return nullptr;
  const std::vector<TFreeformVertex>& vertices = *read;
  // A side the table does not set falls back to a rectangle from 0 to 21600.
  TFreeformVertex origin{table.GetIntProperty(kFreeformGeoLeft, 0), table.GetIntProperty(kFreeformGeoTop, 0)};
  int64_t width = int64_t(table.GetIntProperty(kFreeformGeoRight, 21600)) - origin.X;
  int64_t height = int64_t(table.GetIntProperty(kFreeformGeoBottom, 21600)) - origin.Y;
  // Other programs write an empty rectangle (all four sides 0): the path is drawn in its vertices'
  // bounds, a side of no extent taken as one unit.
  if (width <= 0 || height <= 0) {
    const auto [left, right] = std::minmax_element(vertices.begin(), vertices.end(),
                                                   [](const auto& a, const auto& b) { return a.X < b.X; });
    const auto [top, bottom] = std::minmax_element(vertices.begin(), vertices.end(),
                                                   [](const auto& a, const auto& b) { return a.Y < b.Y; });
    // With vertices from x = 100 to x = 400 the origin becomes 100 and the width 300, so the
    // points end up between 0 and 300.
    origin = {left->X, top->Y};
    width = std::max<int64_t>(right->X - left->X, 1);
    height = std::max<int64_t>(bottom->Y - top->Y, 1);
  }
  // Without segment info the vertices are one open line.
  std::vector<uint16_t> segments;
  if (table.Values().contains(kFreeformSegments)) {
    const TBytes info = table.GetComplexData(kFreeformSegments);
    if (info.size() < kFreeformArrayHeader || FreeformWord(info, 4) != 2) return nullptr;
    const size_t count = FreeformWord(info, 0);
    if (kFreeformArrayHeader + count * 2 > info.size()) return nullptr;
    for (size_t i = 0; i < count; ++i) segments.push_back(FreeformWord(info, kFreeformArrayHeader + i * 2));
  } else {
    // Four vertices give the words 0x4000 and 3: a move to the first, then three lines.
    segments = {uint16_t(kSegmentMove << 13)};
    if (vertices.size() > 1) segments.push_back(uint16_t(std::min<size_t>(vertices.size() - 1, 0x1FFF)));
  }
  IShapeGeom geometry = CreateShapeGeom(u"");
  TShapePath path = NewFreeformPath(width, height);
  size_t next = 0;
  // Tells whether n more vertices are left, without consuming them; each case checks this before
  // it advances next.
  const auto take = [&](size_t n) { return next + n <= vertices.size(); };
  for (const uint16_t segment : segments) {
    const int32_t type = segment >> 13;
    const size_t count = segment & 0x1FFF;
    TShapeAction action;
    switch (type) {
      case kSegmentMove:
        if (!take(1)) return nullptr;
        action.Kind = TShapeActionKind::MoveTo;
        action.Points.push_back(FreeformPoint(vertices[next++], origin));
        path.Actions.push_back(std::move(action));
        break;
      case kSegmentLine:
      case kSegmentCurve: {
        // A count of 0 stands for one segment.
        const size_t each = type == kSegmentLine ? 1 : 3;
        // The count is in segments, not points: a curve word with count 2 uses six vertices and
        // adds two actions.
        for (size_t s = 0; s < std::max<size_t>(count, 1); ++s) {
          if (!take(each)) return nullptr;
          TShapeAction step;
          step.Kind = type == kSegmentLine ? TShapeActionKind::LineTo : TShapeActionKind::CubicBezierTo;
          for (size_t p = 0; p < each; ++p) step.Points.push_back(FreeformPoint(vertices[next++], origin));
          path.Actions.push_back(std::move(step));
        }
        break;
      }
      case kSegmentClose:
        action.Kind = TShapeActionKind::Close;
        path.Actions.push_back(std::move(action));
        break;
      case kSegmentEnd:
        if (!path.Actions.empty()) geometry->GetPaths().push_back(std::move(path));
        // The old path was moved from or is empty, so the next subpath starts with a fresh one of
        // the same size.
        path = NewFreeformPath(width, height);
        break;
      default:  // escapes
        return nullptr;
    }
  }
  // Keeps the last path when the segment list stops without an end word.
  if (!path.Actions.empty()) geometry->GetPaths().push_back(std::move(path));
  if (geometry->GetPaths().empty()) return nullptr;
  return geometry;
}

// The table is changed only after all checks have passed, so a false return leaves its properties
// as they were.
bool SetFreeformPath(TEscherOPTRecord& table, const TShapeGeom& geometry) {
  const std::vector<TShapePath>& paths = geometry.GetPaths();
  if (paths.empty()) return false;
  // The table has one coordinate space: the first path's, which the others are scaled to. A path
  // without a space of its own is measured in the shape's; its points' extent stands for it.
  double extentX = 0, extentY = 0;
  for (const TShapePath& path : paths)
    for (const TShapeAction& action : path.Actions)
      for (const TShapePoint& point : action.Points) {
        // A coordinate that is not a constant counts as 0 here; the conversion below then rejects
        // the geometry.
        extentX = std::max(extentX, FreeformConstantOf(point.X).value_or(0));
        extentY = std::max(extentY, FreeformConstantOf(point.Y).value_or(0));
      }
  const auto spaceOf = [&](const TShapePath& path) {
    // The floor of 1 keeps the scale from dividing by zero when the points have no extent.
    return std::pair<double, double>(path.Width > 0 ? double(path.Width) : std::max(extentX, 1.0),
                                     path.Height > 0 ? double(path.Height) : std::max(extentY, 1.0));
  };
  const auto [width, height] = spaceOf(paths.front());
  std::vector<TFreeformVertex> vertices;
  std::vector<uint16_t> segments;
  for (const TShapePath& path : paths) {
    const auto [pathWidth, pathHeight] = spaceOf(path);
    // If the first path is 200 wide and this one 100, scaleX is 2 and x = 30 is stored as 60.
    const double scaleX = width / pathWidth, scaleY = height / pathHeight;
    // The pen position and the start of the subpath, both already scaled; only the quadratic
    // conversion reads the position.
    std::optional<TFreeformVertex> current, start;
    const auto vertexOf = [&](const TShapePoint& point) -> std::optional<TFreeformVertex> {
      const std::optional<double> x = FreeformConstantOf(point.X), y = FreeformConstantOf(point.Y);
      if (!x || !y) return std::nullopt;
      return TFreeformVertex{std::llround(*x * scaleX), std::llround(*y * scaleY)};
    };
    for (const TShapeAction& action : path.Actions) {
      std::vector<TFreeformVertex> points;
      for (const TShapePoint& point : action.Points) {
        const std::optional<TFreeformVertex> vertex = vertexOf(point);
        if (!vertex) return false;
        points.push_back(*vertex);
      }
      switch (action.Kind) {
        case TShapeActionKind::MoveTo:
        case TShapeActionKind::LineTo:
          if (points.size() != 1) return false;
          // Each line gets its own word, 1 being type line with count 1; runs of lines are not
          // merged.
          segments.push_back(action.Kind == TShapeActionKind::MoveTo ? uint16_t(kSegmentMove << 13) : uint16_t(1));
          if (action.Kind == TShapeActionKind::MoveTo) start = points[0];
          break;
        case TShapeActionKind::CubicBezierTo:
          if (points.size() != 3) return false;
          segments.push_back(uint16_t(kSegmentCurve << 13 | 1));
          break;
        case TShapeActionKind::QuadBezierTo: {
          // The cubic curve of the same shape: its control points two thirds of the way from
          // each end to the quadratic one.
          if (points.size() != 2) return false;
          const TFreeformVertex from = current.value_or(TFreeformVertex{});
          const TFreeformVertex control = points[0], to = points[1];
          const auto third = [](int64_t end, int64_t middle) { return end + std::llround(2.0 * double(middle - end) / 3); };
          // From 0 to 60 with the control at 30, the cubic controls land at 20 and 40.
          points = {{third(from.X, control.X), third(from.Y, control.Y)},
                    {third(to.X, control.X), third(to.Y, control.Y)},
                    to};
          segments.push_back(uint16_t(kSegmentCurve << 13 | 1));
          break;
        }
        case TShapeActionKind::Close:
          segments.push_back(uint16_t(kSegmentClose << 13 | 1));
          // Closing brings the pen back to the last move's point, so a quadratic curve that
          // follows starts there.
          if (start) current = start;
          break;
        case TShapeActionKind::ArcTo:
          // Arcs have no segment word here, so one arc makes the whole geometry unsuitable.
          return false;
      }
      if (!points.empty()) current = points.back();
      vertices.insert(vertices.end(), points.begin(), points.end());
    }
    // The end word separates the paths: FreeformGeometry closes off one path at each.
    segments.push_back(uint16_t(kSegmentEnd << 13));
  }
  // Both counts are written as 16-bit words, which sets the limit of 65535 elements.
  if (vertices.empty() || vertices.size() > 0xFFFF || segments.size() > 0xFFFF) return false;
  // The compact form holds unsigned words, so a single negative or larger coordinate switches the
  // whole array to 8-byte points.
  const bool shortPoints = std::all_of(vertices.begin(), vertices.end(), [](const TFreeformVertex& v) {
    return v.X >= 0 && v.X <= 0xFFFF && v.Y >= 0 && v.Y <= 0xFFFF;
  });
  const bool longPoints = std::all_of(vertices.begin(), vertices.end(), [](const TFreeformVertex& v) {
    return v.X >= INT32_MIN && v.X <= INT32_MAX && v.Y >= INT32_MIN && v.Y <= INT32_MAX;
  });
  if (!longPoints || width > INT32_MAX || height > INT32_MAX) return false;
  TBytes pointArray;
  // The count goes in twice, as the number of elements and as the number allocated.
  PutFreeformWord(pointArray, uint32_t(vertices.size()));
  PutFreeformWord(pointArray, uint32_t(vertices.size()));
  PutFreeformWord(pointArray, shortPoints ? kFreeformShortPoints : 8);
  for (const TFreeformVertex& v : vertices) {
    if (shortPoints) {
      PutFreeformWord(pointArray, uint32_t(v.X));
      PutFreeformWord(pointArray, uint32_t(v.Y));
    } else {
      // Negative values go through uint32_t as two's complement, and FreeformLong turns them back:
      // -1 is stored as FFFF FFFF.
      PutFreeformWord(pointArray, uint32_t(v.X));
      PutFreeformWord(pointArray, uint32_t(v.X) >> 16);
      PutFreeformWord(pointArray, uint32_t(v.Y));
      PutFreeformWord(pointArray, uint32_t(v.Y) >> 16);
    }
  }
  TBytes segmentArray;
  PutFreeformWord(segmentArray, uint32_t(segments.size()));
  PutFreeformWord(segmentArray, uint32_t(segments.size()));
  PutFreeformWord(segmentArray, 2);
  for (const uint16_t segment : segments) PutFreeformWord(segmentArray, segment);
  // The vertices are already measured from 0, so left and top must be 0 and right and bottom equal
  // the first path's width and height; an older rectangle left in place would shift or resize the
  // path when it is read.
  table.SetIntProperty(kFreeformGeoLeft, 0);
  table.SetIntProperty(kFreeformGeoTop, 0);
  table.SetIntProperty(kFreeformGeoRight, int32_t(std::llround(width)));
  table.SetIntProperty(kFreeformGeoBottom, int32_t(std::llround(height)));
  table.SetComplexData(kFreeformVertices, std::move(pointArray));
  table.SetComplexData(kFreeformSegments, std::move(segmentArray));
  return true;
}

}  // namespace Vexilo
