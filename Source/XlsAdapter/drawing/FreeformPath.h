#pragma once
// A freeform shape's path in its two forms: a property table's vertices (0x145) and segment info
// (0x146) within the geometry rectangle (0x140..0x143), and the paths of a DrawingML custom
// geometry. Moves, lines, cubic curves and closes convert both ways, several paths too; a quadratic
// curve becomes the cubic one it equals. Arcs, formulas and escape segments have no counterpart.

#include "Core/drawing/ShapeGeom.h"

namespace Vexilo {

class TEscherOPTRecord;

// The table's path as a custom geometry; null when the table has no vertices or its path holds
// what a custom geometry cannot (escapes, segments beyond the vertices).
IShapeGeom FreeformGeometry(const TEscherOPTRecord& table);
// True when the table holds vertices the geometry could be read from, convertible or not.
bool HasFreeformVertices(const TEscherOPTRecord& table);
// True when the table's path is the shape's outline: vertices with segment info, whatever the shape
// type (other programs write a freeform as type 0x0FFF), or a freeform's (type 0) vertices alone.
bool CarriesFreeformPath(const TEscherOPTRecord& table);
// Writes the geometry's paths into the table (rectangle, vertices, segment info); false, with the
// table unchanged, when a path holds an arc or a point given by a formula.
bool SetFreeformPath(TEscherOPTRecord& table, const TShapeGeom& geometry);

}  // namespace Vexilo
