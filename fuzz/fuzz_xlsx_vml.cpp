// Fuzzes the VML drawing reader: a VML part alone read into note shapes, control shapes and kept
// markup, its anchors measured on an empty sheet of a workbook; every piece of kept markup must
// read again as XML on its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CleanRefusal.h"
#include "FuzzWorkbook.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/VxlFormat.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/xlsx/drawing/XlsxVmlLoader.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWorkSheet sheet(FuzzWorkbook().Globals());
  sheet.InitNewSheet();
  RowColSize sizes(sheet);
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  TVmlDrawing drawing;
  if (!RanOrRefused([&] {
    drawing = ReadVmlDrawing(stream, &sizes, &FuzzWorkbook().Globals(), TVxlFormat());
  })) return 0;
  for (const std::u16string& markup : drawing.KeptXml) {
    const std::string bytes = ToUtf8(markup);
    TReadOnlyMemoryStream again(bytes.data(), static_cast<int64_t>(bytes.size()));
    if (!RanOrRefused([&] {
      TXmlReader xml(again);
      if (!xml.NextTag()) std::abort();
      xml.SkipElement();
    })) std::abort();
  }
  for (const auto& [cell, shape] : drawing.Notes)
    if (cell.first < 0 || cell.second < 0 || shape.ObjectType != kVmlNoteObject) std::abort();
  for (const TVmlShape& control : drawing.Controls)
    if (control.ObjectType < 0 || control.ObjectType == kVmlNoteObject || !control.Properties->GetAnchor().HasValue())
      std::abort();
  return 0;
}
