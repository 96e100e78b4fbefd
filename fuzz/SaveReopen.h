// What the save-and-reopen fuzz targets share: a workbook opened from any bytes is saved as a binary
// workbook and as a package; each save that succeeds (its read-back check included, as a save to a
// file runs it) must open again, or the target stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CleanRefusal.h"
#include "Core/streams/MemoryStream.h"
#include "OpenedWorkbook.h"
#include "XlsAdapter/facade/SavedFileCheck.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo {

inline void SaveAndReopen(TXlsFile& workbook, TFileFormats format) {
  TMemoryStream saved;
  // A save refused with the engine's error: what the format cannot hold.
  if (!RanOrRefused([&] {
        workbook.SaveStream(saved, format);
        CheckSavedWorkbook(saved, format, u"fuzz");
      }))
    return;
  TXlsFile again;
  try {
    saved.SetPosition(0);
    again.OpenStream(saved, format);
  } catch (...) {
    std::abort();  // a save that reported success does not open
  }
}

inline int OpenSaveAndReopen(const uint8_t* data, size_t size) {
  TXlsFile workbook;
  if (!OpenFuzzedWorkbook(workbook, data, size)) return 0;
  SaveAndReopen(workbook, TFileFormats::Xls);
  SaveAndReopen(workbook, TFileFormats::Xlsx);
  return 0;
}

}  // namespace Vexilo
