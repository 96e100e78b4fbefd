// Any bytes opened through the workbook object with format detection, as the program opens a file:
// the engine is set up once per process (packages measure their default font through the graphics
// back end). False when the bytes are refused with the engine's or the platform's own errors (no
// known format, damaged, or a reader not built).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo {

inline bool OpenFuzzedWorkbook(TXlsFile& workbook, const uint8_t* data, size_t size) {
  static const bool initialized = (InitializeEngine(), true);
  (void)initialized;
  TMemoryStream input(TBytes(data, data + size));
  try {
    workbook.OpenStream(input, TFileFormats::Automatic);
  } catch (const EVexiloException&) {
    return false;
  } catch (const EPlatformError&) {
    return false;
  }
  return true;
}

}  // namespace Vexilo
