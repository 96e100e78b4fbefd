// The tertiary property table of a shape (0xF122) of any bytes: the first two bytes give the
// record's instance (its entry count), the rest is the record's data. The metro blob it finds lies
// inside the data; the package in it is read (the zip reader's and XML reader's errors are engine
// errors) and answers the same on every call and for a copy of the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>

#include "CleanRefusal.h"
#include "XlsAdapter/drawing/EscherXlsxShapeRecord.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t instance = (data[0] | data[1] << 8) & 0xFFF;
  TEscherXlsxShapeRecord table(TEscherRecordHeader::Init(instance << 4, 0xF122, int64_t(size - 2)), nullptr, nullptr,
                               nullptr);
  table.SetData(TBytes(data + 2, data + size));
  std::span<const uint8_t> blob;
  if (!RanOrRefused([&] {
    blob = table.MetroBlob();
  })) return 0;  // an entry past the record, or a blob running past it
  const uint8_t* begin = table.Data.data();
  if (!blob.empty() && (blob.data() < begin || blob.data() + blob.size() > begin + table.Data.size())) std::abort();
  bool turns = false;
  if (!RanOrRefused([&] {
    turns = table.GetTextRotatesWithShape(&ReadShapeXmlPackage);
  })) return 0;  // a damaged package
  if (!RanOrRefused([&] {
    if (table.GetTextRotatesWithShape(&ReadShapeXmlPackage) != turns) std::abort();
    std::unique_ptr<TEscherRecord> copy = table.Clone();
    if (static_cast<TEscherXlsxShapeRecord&>(*copy).GetTextRotatesWithShape(nullptr) != turns) std::abort();
  })) std::abort();
  return 0;
}
