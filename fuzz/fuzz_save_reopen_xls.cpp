// Any bytes opened as a workbook, seeded with binary workbooks: saved as .xls and as .xlsx, every
// save that succeeds must open again (fuzz/SaveReopen.h).
#include "SaveReopen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return Vexilo::OpenSaveAndReopen(data, size); }
