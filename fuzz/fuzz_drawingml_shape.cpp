// Fuzzes the DrawingML shape readers: every spPr, style, txBody and custGeom of a fragment read into
// object properties, the geometry (a preset copied with the file's adjust values, or the custom
// geometry) evaluated on three rectangles, and the shape properties copied. Damaged input may only
// raise the engine's errors: a platform error (a conversion or range error) escapes and is a
// finding, as it would refuse a whole workbook. No evaluated value may be an infinity or a NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/drawing/XlsxShapeReader.h"

namespace {

using namespace Vexilo;

void Check(double value) {
  if (!std::isfinite(value)) std::abort();
}

void Evaluate(const TShapeGeom& geometry, const TDrawingRelativeRect& rect) {
  const TShapeEvaluationStamp stamp = NewShapeEvaluationStamp();
  for (const IShapeGuide& guide : geometry.GetAdjustValues().Items()) Check(guide->Evaluate(0, rect, stamp));
  for (const IShapeGuide& guide : geometry.GetGuides().Items()) Check(guide->Evaluate(0, rect, stamp));
  for (const TShapePath& path : geometry.GetPaths()) {
    for (const TShapeAction& action : path.Actions) {
      for (const TShapePoint& point : action.Points) {
        Check(point.X->EvaluateX(rect, stamp, double(path.Width)));
        Check(point.Y->EvaluateY(rect, stamp, double(path.Height)));
      }
      if (action.SwingAngle) Check(action.SwingAngle->EvaluateScaled(rect, stamp, 1, 1));
    }
  }
}

void ReadFragment(TXmlReader& reader, TObjectProperties& object) {
  TXlsxDrawingLoader loader(reader);
  while (!reader.Eof()) {
    const std::string_view name = reader.IsEndTag() ? std::string_view() : reader.LocalNameUtf8();
    if (name == "spPr") {
      loader.ReadShapeProperties(object);
    } else if (name == "style") {
      loader.ReadStyleReferences(object);
    } else if (name == "txBody") {
      loader.ReadTextBody(object);
    } else if (name == "custGeom") {
      object.GetShapeProperties()->SetShapeGeom(TXlsxShapeReader(reader).ReadGeometry(u""));
    } else if (!reader.NextTag()) {
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  IObjectProperties object = CreateObjectProperties();
  object->SetShapeProperties(CreateShapeProperties());
  RanOrRefused([&] {
    TXmlReader reader(stream);
    if (!reader.NextTag()) return;
    ReadFragment(reader, *object);
    IShapeGeom geometry = object->GetShapeProperties()->GetShapeGeom();
    if (!geometry) return;
    if (IShapeGeom preset = FindPresetGeometry(geometry->GetName())) {
      geometry = preset->CloneWithAdjustValues(geometry->GetAdjustValues());
    }
    for (const TDrawingRelativeRect rect :
         {TDrawingRelativeRect::Create(0, 0, 100, 40), TDrawingRelativeRect::Create(5, 5, 45, 1005),
          TDrawingRelativeRect{}}) {
      Evaluate(*geometry, rect);
    }
    if (!object->GetShapeProperties()->Clone()->GetShapeGeom()->Equals(*object->GetShapeProperties()->GetShapeGeom())) {
      std::abort();
    }
  });
  return 0;
}
