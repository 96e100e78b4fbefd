// A shape's property table of any bytes (a 16-bit entry count, then the table's body): read as the
// fill, line and shadow line the table stands for and as a shape option list; the fill and line
// read are written into a new table, which reads back as fills and lines again. A damaged table may
// only raise the engine's errors: a platform error escapes and is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherOPTRecord.h"

using namespace Vexilo;

namespace {

std::unique_ptr<TEscherOPTRecord> ReadTable(const uint8_t* data, size_t size, TEscherDwgGroupCache& group) {
  const int32_t count = (data[0] | data[1] << 8) & 0xFFF;
  auto table = std::make_unique<TEscherOPTRecord>(
      TEscherRecordHeader::Init(count << 4 | 3, 0xF00B, int64_t(size - 2)), nullptr, nullptr, &group);
  table->SetData(TBytes(data + 2, data + size));
  table->AfterCreate();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  TEscherDwgGroupCache group;
  std::unique_ptr<TEscherOPTRecord> table;
  IShapeFill fill;
  IShapeLine line;
  if (!RanOrRefused([&] {
    table = ReadTable(data, size, group);
    fill = table->GetFill(nullptr);
    line = table->GetLine(nullptr);
    (void)table->GetShadowLine(nullptr, 1);
    (void)table->GetShadowLine(nullptr, 2);
    (void)table->ToShapeOptionList();
  })) return 0;  // a damaged table or a value of the wrong kind
  if (!RanOrRefused([&] {
    TEscherOPTRecord copy(TEscherRecordHeader::Init(3, 0xF00B, 0), nullptr, nullptr, &group);
    copy.SetFill(nullptr, fill, 0);
    copy.SetLine(nullptr, line, 0);
    copy.Kept = {};
    if (!copy.GetFill(nullptr)) std::abort();
    (void)copy.GetLine(nullptr);
  })) std::abort();
  return 0;
}
