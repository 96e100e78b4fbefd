// Reads any bytes as the Unicode strings of binary records: the first byte picks the count width and
// how many continuation pieces the rest is cut into; a string read whole must write back the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/records/Biff8Strings.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/ExcelString.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t lengthSize = (data[0] & 1) ? 2 : 1;
  const size_t pieces = 1 + (data[0] >> 1) % 4;
  const std::span<const uint8_t> body(data + 1, size - 1);
  RanOrRefused([&] {
    int64_t total = 0;
    std::u16string text;
    ReadBiff8String(lengthSize, body, 0, total, text);
    Biff8StringSize(lengthSize, body, 0);
  });
  // The body cut into equal pieces, chained as continuations.
  const size_t step = body.size() / pieces + 1;
  TxBaseRecord record(0x00FC, TBytes(body.begin(), body.begin() + std::min(step, body.size())));
  TxBaseRecord* last = &record;
  for (size_t at = step; at < body.size(); at += step) {
    last->AddContinue(std::make_unique<TContinueRecord>(
        0x003C, TBytes(body.begin() + at, body.begin() + std::min(at + step, body.size()))));
    last = last->Continue.get();
  }
  RanOrRefused([&] {
    const TxBaseRecord* current = &record;
    int64_t position = 0;
    const TExcelString s = TExcelString::LoadFromRecord(lengthSize, current, position);
    if (pieces == 1 && current == &record) {
      TBytes out(static_cast<size_t>(s.TotalSize()));
      s.CopyToPtr(out, 0);
      if (!std::equal(out.begin(), out.end(), body.begin())) std::abort();
    }
  });
  return 0;
}
