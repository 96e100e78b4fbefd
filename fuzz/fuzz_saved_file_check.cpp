// Reads any bytes back as a saved workbook would be before it replaces a file: as a binary
// workbook's compound file and records and as a package's zip entries. Every refusal must be the
// check's own engine error.
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/facade/SavedFileCheck.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const TFileFormats format : {TFileFormats::Xls, TFileFormats::Xlsx}) {
    TReadOnlyMemoryStream stream(data, int64_t(size));
    RanOrRefused([&] {
      CheckSavedWorkbook(stream, format, u"fuzz");
    });  // The check turns every reader's failure into one engine error.
  }
  return 0;
}
