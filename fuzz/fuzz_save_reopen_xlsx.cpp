// Any bytes opened as a workbook, seeded with packages: saved as .xlsx and as .xls, every save that
// succeeds must open again (fuzz/SaveReopen.h).
#include "SaveReopen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return Vexilo::OpenSaveAndReopen(data, size); }
