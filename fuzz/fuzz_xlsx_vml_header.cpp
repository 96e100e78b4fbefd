// Fuzzes the reader of a header and footer VML drawing: a VML part alone read into the pictures it
// places. Every picture read names a section and page kind the header drawing has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/xlsx/drawing/XlsxVmlLoader.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  std::vector<TVmlHeaderImage> images;
  if (!RanOrRefused([&] {
    images = ReadVmlHeaderImages(stream, nullptr);
  })) return 0;
  for (const TVmlHeaderImage& image : images)
    if (image.Section < 0 || image.Section > 5 || image.PageKind < 0 || image.PageKind > 2 || !image.Properties)
      std::abort();
  return 0;
}
