#pragma once
// VML drawings of the tests: the root that declares the VML prefixes, and a drawing read from the
// shapes given, its anchors measured on a sheet of uniform rows and columns.

#include <string>

#include "Core/cells/VxlFormat.h"
#include "Core/drawing/UniformSheet.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/xlsx/drawing/XlsxVmlLoader.h"

namespace Vexilo::Testing {

inline const std::string kVmlRoot =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">";

inline TVmlDrawing ReadVmlFragment(const std::string& shapes) {
  const std::string text = kVmlRoot + shapes + "</xml>";
  TMemoryStream stream(TBytes(text.begin(), text.end()));
  testing::UniformSheet sizes;
  return ReadVmlDrawing(stream, &sizes, nullptr, TVxlFormat());
}

}  // namespace Vexilo::Testing
