// Reads any bytes as a record stream of a worksheet (its SST first when present), loads every cell
// and ROW record (formulas with their STRING, ARRAY, SHRFMLA and TABLE records) into a cell list, then writes the table and the cells and reads them back: no input
// may crash, and what was loaded must write back to the same values.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/xBaseRecord.h"

using namespace Vexilo;

namespace {

void LoadCells(std::span<const uint8_t> bytes, TSST& sst, TCellList& cells) {
  TRecordStreamLoader loader(bytes, true);
  loader.ReadHeader();
  while (!loader.Eof()) {
    std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
    const auto& r = static_cast<const TxBaseRecord&>(*record);
    if (r.Id == 0x00FC) sst.LoadFromSSTRecord(r);
    else cells.LoadRecord(r);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TSST sst;
  TCellList cells(sst);
  RanOrRefused([&] {
    LoadCells(std::span<const uint8_t>(data, size), sst, cells);
  });
  // Whatever was loaded is a valid sheet: it writes (unless beyond the file's limits) and reads back.
  sst.RemoveUnused();
  MemOle2 out;
  if (!RanOrRefused([&] {
        sst.SaveToStream(out);
        cells.SaveToStream(out);
      }))
    return 0;  // a string, row or column beyond what a BIFF8 file holds
  if (cells.TotalSize() + sst.TotalSize() != int64_t(out.GetBytes().size())) std::abort();
  TSST sst2;
  TCellList back(sst2);
  LoadCells(out.GetBytes(), sst2, back);
  if (back.CellTotal() != cells.CellTotal()) std::abort();
  for (int32_t r = 0; r < cells.RowCount(); ++r)
    for (int32_t i = 0; i < cells.CellCount(r); ++i) {
      const TCell& c = cells.CellAt(r, i);
      const TCellValue a = TCellList::ValueOf(c), b = back.GetValue(r, c.Col);
      if (!(a == b) && !(a.IsNumber() && a.AsNumber() != a.AsNumber())) std::abort();
    }
  return 0;
}
