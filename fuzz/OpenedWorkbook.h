// Any bytes opened through the workbook object with format detection, as the program opens a file:
// the engine is set up once per process (packages measure their default font through the graphics
// back end). False when the bytes are refused with the engine's own error (no known format, damaged,
// or a reader not built); any other error stops the run (CleanRefusal.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "CleanRefusal.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo {

inline bool OpenFuzzedWorkbook(TXlsFile& workbook, const uint8_t* data, size_t size) {
  static const bool initialized = (InitializeEngine(), true);
  (void)initialized;
  TMemoryStream input(TBytes(data, data + size));
  return RanOrRefused([&] { workbook.OpenStream(input, TFileFormats::Automatic); });
}

}  // namespace Vexilo
