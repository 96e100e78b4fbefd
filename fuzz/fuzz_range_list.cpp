// Reads any bytes as a range-list record body and then applies the row and column operations that
// the first bytes choose; no input may crash, and no range may leave what a row or column can be
// (a file may hold columns up to 65535; the arithmetic keeps everything it moves inside the sheet).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "CleanRefusal.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/RangeValuesList.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/records/xBaseRecord.h"

using namespace Vexilo;

namespace {
int32_t Take(std::span<const uint8_t> data, size_t& at) {
  if (at + 2 > data.size()) return 0;
  const int32_t v = int16_t(data[at] | (data[at + 1] << 8));
  at += 2;
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  const std::span<const uint8_t> input(data, size);
  const bool join = data[0] & 1, biff8Limits = data[0] & 2;
  TRangeValuesList list(1 + data[1] % 8, join, biff8Limits);
  RanOrRefused([&] {
    list.Load(TxBaseRecord(0x00E5, TBytes(input.begin() + 12, input.end())), 0);
    size_t at = 2;
    const int32_t top = Take(input, at) & 0xFFF, left = Take(input, at) & 0xFF;
    const int32_t rows = Take(input, at) % 8, cols = Take(input, at) % 8;
    const TXlsCellRange block = TXlsCellRange::Create(top, left, top + (data[1] >> 4), left + (data[1] & 3));
    TSheetInfo info;
    info.SheetIndex = info.DestIndex = 0;
    switch (data[0] >> 2 & 7) {
      case 0: list.ArrangeInsertRange(block, rows, &info, cols); break;
      case 1: list.ArrangeMoveRange(block, rows * 7 + 3, info, cols * 5 + 2); break;
      case 2: list.ClearRange(block); break;
      case 3: list.CopyRangesInBlock(block, top + rows, cols & 3, rows & 3, left + cols); break;
      default: {
        TXlsCellRange bounds;
        list.InsertAndCopyRange(block, top + rows, bounds, cols & 3, rows & 3, left);
      }
    }
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TExcelRange& r = *list.GetItem(i);
      if (r.R1 < 0 || r.R2 > 1048575 || r.C1 < 0 || r.C2 > 65535) std::abort();
    }
    MemOle2 out;
    for (int32_t k = 0; k < list.RepeatCountR(list.Count()); ++k) list.SaveToStreamR(out, nullptr, k);
  });
  return 0;
}
