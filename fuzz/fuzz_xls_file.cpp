// Any bytes opened as a binary workbook file with a fixed password: the compound file, the record
// loader with its decryption (XOR or RC4, whichever FILEPASS asks for) and the workbook container
// with the theme of its THEME record.
// What opens is saved RC4-encrypted with the same password and must open again with as many sheets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/styles/XlsxThemeData.h"

using namespace Vexilo;

namespace {

constexpr char16_t kPassword[] = u"Fuzz1234";

void LoadXlsFile(TStream& file, TWorkbook& workbook) {
  workbook.ThemeDataReader = &XlsxThemeDataReader();  // the THEME record's package, as opening does
  LoadXlsWorkbook(file, workbook, std::make_unique<TEncryptionData>(kPassword));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream input(TBytes(data, data + size));
  TWorkbook workbook;
  if (!RanOrRefused([&] {
    LoadXlsFile(input, workbook);
  })) return 0;  // damaged, unsupported or with another password
  TMemoryStream saved;
  if (!RanOrRefused([&] {
    input.SetPosition(0);
    SaveXlsWorkbook(workbook, input, saved, kPassword);
  })) return 0;  // what a binary file cannot hold, or no visible sheet
  TWorkbook again;
  if (!RanOrRefused([&] {
    saved.SetPosition(0);
    LoadXlsFile(saved, again);
  })) std::abort();
  if (again.SheetCount() != workbook.SheetCount()) std::abort();
  return 0;
}
