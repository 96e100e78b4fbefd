// Reads any bytes as the record stream of a worksheet, keeping only the range-based records (merged
// cells, and what the sheet reads of them), and loads them into a worksheet section; then writes the
// sheet, reads what was written and writes it again: no input may crash, the sheet writes as many
// bytes as it reports, and a written sheet reads back to the same records.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

using namespace Vexilo;

namespace {

constexpr uint16_t kRangeRecordIds[] = {0x00E5, 0x003C, 0x01B8, 0x0800, 0x01B2, 0x01BE, 0x01B0, 0x01B1, 0x001C, 0x088D};

class TFuzzWorkbook final : public ISheetWorkbook {
 public:
  TSST& SharedStrings() override { return sst; }
  TSST sst;
};

// The records of the input (headers as they come, bodies cut at the end) whose ids the sheet's range
// items read, and an EOF.
std::vector<uint8_t> RangeRecords(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> kept;
  for (size_t p = 0; p + 4 <= bytes.size();) {
    const uint16_t id = uint16_t(bytes[p] | bytes[p + 1] << 8);
    const size_t size = std::min<size_t>(bytes[p + 2] | bytes[p + 3] << 8, bytes.size() - p - 4);
    for (uint16_t wanted : kRangeRecordIds)
      if (id == wanted) {
        kept.insert(kept.end(), {uint8_t(id), uint8_t(id >> 8), uint8_t(size), uint8_t(size >> 8)});
        kept.insert(kept.end(), bytes.begin() + int64_t(p + 4), bytes.begin() + int64_t(p + 4 + size));
      }
    p += 4 + size;
  }
  kept.insert(kept.end(), {uint8_t(kEOFRecordId), uint8_t(kEOFRecordId >> 8), 0, 0});
  return kept;
}

// A damaged record ends the load, as it ends a file's; what was placed before it stays.
void Load(const std::vector<uint8_t>& stream, TWorkSheet& sheet) {
  RanOrRefused([&] {
    TRecordStreamLoader loader(stream, false);
    loader.ReadHeader();
    sheet.LoadFromStream(loader, nullptr);
  });
  sheet.InitNewSheet();
}

// The sheet's records between BOF and EOF; empty when it holds something a BIFF8 file cannot.
std::vector<uint8_t> Save(const TWorkSheet& sheet) {
  MemOle2 out;
  TSaveData save;
  if (!RanOrRefused([&] {
    sheet.SaveToStream(out, &save);
  })) return {};
  std::vector<uint8_t> bytes = out.GetBytes();
  if (int64_t(bytes.size()) != sheet.TotalSize(nullptr, false)) std::abort();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzWorkbook workbook;
  TWorkSheet sheet(workbook);
  Load(RangeRecords(std::span<const uint8_t>(data, size)), sheet);
  const std::vector<uint8_t> written = Save(sheet);
  if (written.empty()) return 0;
  // From the first save on, a written sheet reads back to the same records.
  TWorkSheet back(workbook);
  Load(RangeRecords(written), back);
  const std::vector<uint8_t> again = Save(back);
  TWorkSheet third(workbook);
  Load(RangeRecords(again), third);
  if (Save(third) != again) std::abort();
  return 0;
}
