// Fuzzes the comments part reader: a comments part alone read into comments, each of which must
// name a cell of the sheet (its text may be empty).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/xlsx/drawing/XlsxCommentsLoader.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  RanOrRefused([&] {
    for (const TXlsxComment& comment : ReadCommentsPart(stream, nullptr))
      if (comment.Row < 0 || comment.Col < 0 || comment.Row > MaxRowIndex() || comment.Col > MaxColumnIndex())
        std::abort();
  });
  return 0;
}
