#pragma once
// DrawingML geometry (custGeom, prstGeom and the shapes of the preset definitions) into the shape
// geometry model, and the process-wide table of preset geometries read from the program's own
// copy of the standard's preset definitions.

#include <cstdint>
#include <string>

#include "Core/drawing/ShapeGeom.h"

namespace Vexilo {

class TXmlReader;

class TXlsxShapeReader {
 public:
  explicit TXlsxShapeReader(TXmlReader& reader) : reader_(reader) {}

  // On a geometry element: a new geometry with the name, filled from avLst, gdLst, ahLst, cxnLst,
  // rect and pathLst; the reader is left after the element. Names resolve against what was read
  // before them. Damaged geometry (a formula with too few arguments, a position without exactly
  // one point, a missing position, a number beyond 64 bits or an attribute value no number) is
  // XlsErr 4. A reference that names nothing read before it and is no number is 0: a guide whose
  // formula has one (itself, a later guide, a cycle) is 0 and keeps its formula text; elsewhere the
  // reference is a guide of that name whose value is 0.
  IShapeGeom ReadGeometry(const std::u16string& name);

 private:
  void ReadGuides(TShapeGeom& geometry, TShapeGuideList& list);
  // The guide of the name, or a constant; none when the text is neither.
  IShapeGuide ResolveGuide(const TShapeGeom& geometry, const std::u16string& text);
  std::unique_ptr<TShapeFormula> ParseFormula(const TShapeGeom& geometry, const std::u16string& text);
  IShapeGuide OptionalGuide(const TShapeGeom& geometry, std::u16string_view attribute);
  IShapeGuide RequiredGuide(const TShapeGeom& geometry, std::u16string_view attribute);
  void ReadAdjustHandles(TShapeGeom& geometry);
  void ReadConnections(TShapeGeom& geometry);
  void ReadTextRect(TShapeGeom& geometry);
  void ReadPaths(TShapeGeom& geometry);
  TShapePath ReadPath(const TShapeGeom& geometry);
  // The children of the current element named pointName, as points; the reader after the element.
  std::vector<TShapePoint> ReadPoints(const TShapeGeom& geometry, std::u16string_view pointName);
  TShapePoint ReadOnePoint(const TShapeGeom& geometry, std::u16string_view pointName);

  bool Enter();
  bool InChild();

  TXmlReader& reader_;
};

// The preset geometry of a name; null for a name the table lacks. The table is read once per
// process, on first use; its geometries are shared and never changed: a shape works on a clone.
IShapeGeom FindPresetGeometry(std::u16string_view name);
// The number of presets in the table.
int32_t PresetGeometryCount();

// The Office Drawing adjust option of an adjust value's name: "adj" and "adj1" 327, "adjN" 326 + N
// for N up to 10; 0 for any other name.
int32_t ParseAdjustName(std::u16string_view name);
// An adjust option's value as a DrawingML adjust value (1/100000 of the reference length).
int64_t AdjustToShapeOption(int64_t optionValue);

}  // namespace Vexilo
