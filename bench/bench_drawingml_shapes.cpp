// DrawingML shapes read into the object model. Counters: preset_table_ms, the first (and only)
// build of the preset geometry table in a process; us_per_shape, reading one of 10,000 sp elements
// (prstGeom with an adjust value, solidFill, ln, style, a one-run txBody) with its preset copied
// with the shape's own adjust values.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/drawing/XlsxShapeReader.h"

namespace {

using namespace Vexilo;

constexpr int kShapes = 10000;

std::string ShapesXml() {
  std::string xml =
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
  const char* presets[] = {"roundRect", "rightArrow", "triangle", "rect"};
  for (int i = 0; i < kShapes; ++i) {
    xml += "<xdr:sp><xdr:spPr><a:xfrm><a:off x=\"" + std::to_string(i * 9525) +
           "\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"1143000\"/></a:xfrm><a:prstGeom prst=\"" + presets[i % 4] +
           "\"><a:avLst><a:gd name=\"adj\" fmla=\"val " + std::to_string(10000 + i % 20000) +
           "\"/></a:avLst></a:prstGeom><a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/>"
           "</a:schemeClr></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"1F3763\"/></a:solidFill>"
           "</a:ln></xdr:spPr><xdr:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/>"
           "</a:schemeClr></a:lnRef><a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef "
           "idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/>"
           "</a:fontRef></xdr:style><xdr:txBody><a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr "
           "algn=\"ctr\"/><a:r><a:rPr lang=\"et-EE\" sz=\"1100\"/><a:t>Kujund " +
           std::to_string(i) + "</a:t></a:r></a:p></xdr:txBody></xdr:sp>";
  }
  return xml + "</xdr:wsDr>";
}

void BM_PresetTableFirstBuild(benchmark::State& state) {
  double ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PresetGeometryCount());
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["preset_table_ms"] = ms;
}
// Once: the table is built on first use and then shared by the process.
BENCHMARK(BM_PresetTableFirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReadShapes(benchmark::State& state) {
  const std::string xml = ShapesXml();
  double seconds = 0;
  int64_t shapes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TReadOnlyMemoryStream stream(xml.data(), int64_t(xml.size()));
    TXmlReader reader(stream);
    TXlsxDrawingLoader loader(reader);
    IObjectProperties object;
    reader.NextTag();
    while (!reader.Eof()) {
      const std::string_view name = reader.IsEndTag() ? std::string_view() : reader.LocalNameUtf8();
      if (name == "sp") {
        object = CreateObjectProperties();
        reader.NextTag();
      } else if (name == "spPr") {
        loader.ReadShapeProperties(*object);
        // The shape's geometry for drawing: the shared preset with the shape's adjust values.
        const IShapeGeom& own = object->GetShapeProperties()->GetShapeGeom();
        if (IShapeGeom preset = FindPresetGeometry(own->GetName())) {
          benchmark::DoNotOptimize(preset->CloneWithAdjustValues(own->GetAdjustValues()));
        }
        ++shapes;
      } else if (name == "style") {
        loader.ReadStyleReferences(*object);
      } else if (name == "txBody") {
        loader.ReadTextBody(*object);
      } else if (!reader.NextTag()) {
        break;
      }
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us_per_shape"] = seconds * 1e6 / double(shapes);
}
BENCHMARK(BM_ReadShapes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
