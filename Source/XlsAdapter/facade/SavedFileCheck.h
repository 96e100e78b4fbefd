#pragma once
// A saved workbook read back before it replaces the file it is saved over: the engine's own readers
// must find its container and its record or part structure whole, or the save fails and the old
// file stays.

#include <string_view>

#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

class TStream;

// Checks the bytes of a workbook saved in the format: a binary workbook's compound file and
// records (CheckXlsFileStructure), a package's zip entries (CheckZipPackageStructure), an encrypted
// package's compound file with its two streams. Text and Pocket Excel files are not checked. A
// fault raises an EVexiloException that names the file and why it could not be read back. password:
// the open password the workbook was saved with, which an encrypted binary workbook is read with.
void CheckSavedWorkbook(TStream& saved, TFileFormats format, std::u16string_view fileName,
                        std::u16string_view password = {});

}  // namespace Vexilo
