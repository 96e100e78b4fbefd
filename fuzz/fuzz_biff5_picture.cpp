// An Excel 95 picture of any bytes: the first byte is the length of the OBJ body that follows, the
// second where the IMDATA body (the rest of the input) is cut into a CONTINUE record. They are put
// into the one sheet of a small "Book" stream, which loads (failing only with the engine's errors),
// saves as a BIFF8 workbook and opens again with as many pictures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

using namespace Vexilo;

namespace {

void Add(TBytes& stream, std::span<const uint8_t> bytes) { stream.insert(stream.end(), bytes.begin(), bytes.end()); }

void AddRecord(TBytes& stream, uint16_t id, std::span<const uint8_t> body) {
  const uint8_t header[] = {uint8_t(id), uint8_t(id >> 8), uint8_t(body.size()), uint8_t(body.size() >> 8)};
  Add(stream, header);
  Add(stream, body);
}

// Globals of one font, the style XF, one cell XF and the sheet's BOUNDSHEET; then the sheet.
TBytes Book(std::span<const uint8_t> obj, std::span<const uint8_t> imData, size_t cut) {
  static const uint8_t globalsBof[] = {0x00, 0x05, 0x05, 0x00, 0x6C, 0x09, 0xC9, 0x07};
  static const uint8_t sheetBof[] = {0x00, 0x05, 0x10, 0x00, 0x6C, 0x09, 0xC9, 0x07};
  static const uint8_t font[] = {200, 0, 0, 0, 0xFF, 0x7F, 0x90, 1, 0, 0, 0, 0, 0, 0, 5, 'A', 'r', 'i', 'a', 'l'};
  static const uint8_t styleXf[] = {0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  static const uint8_t cellXf[] = {0, 0, 0, 0, 0x01, 0x00, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  TBytes stream;
  AddRecord(stream, 0x0809, globalsBof);
  AddRecord(stream, 0x0031, font);
  AddRecord(stream, 0x00E0, styleXf);
  AddRecord(stream, 0x00E0, cellXf);
  const size_t boundSheetAt = stream.size();
  const uint8_t boundSheet[] = {0, 0, 0, 0, 0, 0, 1, 'P'};
  AddRecord(stream, 0x0085, boundSheet);
  AddRecord(stream, 0x000A, {});
  const size_t sheetAt = stream.size();
  for (size_t i = 0; i < 4; ++i) stream[boundSheetAt + 4 + i] = uint8_t(sheetAt >> (8 * i));
  AddRecord(stream, 0x0809, sheetBof);
  AddRecord(stream, 0x005D, obj);
  constexpr size_t kMaxBody = 8224;
  size_t first = cut == 0 || cut > imData.size() ? imData.size() : cut;
  first = first < kMaxBody ? first : kMaxBody;
  AddRecord(stream, 0x007F, imData.subspan(0, first));
  for (size_t at = first; at < imData.size(); at += kMaxBody)
    AddRecord(stream, 0x003C, imData.subspan(at, imData.size() - at < kMaxBody ? imData.size() - at : kMaxBody));
  AddRecord(stream, 0x000A, {});
  return stream;
}

int32_t Pictures(const TWorkbook& workbook) {
  return workbook.SheetCount() > 0 ? workbook.Sheets[0]->Drawing.ImageCount() : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size_t(data[0]) > size - 2) return 0;
  const std::span<const uint8_t> input(data, size);
  TMemoryStream file;
  WriteNewOle2File(file, {{u"Book", false, Book(input.subspan(2, data[0]), input.subspan(2 + data[0]), data[1])}});
  TWorkbook workbook;
  if (!RanOrRefused([&] {
    file.SetPosition(0);
    LoadXlsWorkbook(file, workbook);
  })) return 0;  // a short OBJ or IMDATA, corners outside the sheet
  TMemoryStream saved;
  TWorkbook again;
  if (!RanOrRefused([&] {
    file.SetPosition(0);
    SaveXlsWorkbook(workbook, file, saved);
    saved.SetPosition(0);
    LoadXlsWorkbook(saved, again);
  })) std::abort();
  if (Pictures(again) != Pictures(workbook)) std::abort();
  return 0;
}
