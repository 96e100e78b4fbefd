// The cells of real workbooks load into the cell list and, written with their string table and read
// back, give the same values and formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "XlsAdapter/records/CellTestUtil.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/SST.h"

namespace Vexilo {
namespace {

using testing::ReadRecords;

// Returns the bytes of the file's "Workbook" stream. The result is empty when the file is not a
// compound file or has no such stream, and the test then skips the file.
std::vector<uint8_t> WorkbookStream(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  TMemoryStream file(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  if (TOle2File(file, true).IsNotCompoundFile()) return {};
  // The check above worked on this same memory stream, so it is rewound before the file is opened
  // again.
  file.SetPosition(0);
  TOle2File ole(file);
  if (!ole.SelectStreamEx(u"Workbook", true)) return {};
  std::vector<uint8_t> bytes(size_t(ole.StreamSize()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

// Only the cells of a are walked, so the totals are compared first to catch extra cells in b.
// Cells are looked up in b by column, not by index. A failed ASSERT leaves just this helper, and
// the caller goes on with the next sheet.
void ExpectSameCells(const TCellList& a, const TCellList& b, const std::string& where) {
  ASSERT_EQ(a.CellTotal(), b.CellTotal()) << where;
  for (int32_t r = 0; r < a.RowCount(); ++r)
    for (int32_t i = 0; i < a.CellCount(r); ++i) {
      const TCell& c = a.CellAt(r, i);
      ASSERT_EQ(TCellList::ValueOf(c), b.GetValue(r, c.Col)) << where << " row " << r << " col " << c.Col;
      ASSERT_EQ(c.XF, b.GetXF(r, c.Col)) << where;
    }
}

TEST(CellListRealFiles, CellsLoadAndWriteBackEquivalently) {
  // Files may be skipped for several reasons, so these counts keep the test from passing when
  // hardly anything was compared.
  int sheets = 0, cellsSeen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VEXILO_FIXTURES_DIR) + "/real/xlrd")) {
    if (entry.path().extension() != ".xls") continue;
    const std::vector<uint8_t> stream = WorkbookStream(entry.path());
    if (stream.empty()) continue;
    const std::string name = entry.path().filename().string();
    auto records = ReadRecords(stream);
    // Files whose globals lack a BIFF8 BOF (older formats) are not ours to read here.
    if (records.empty() || records[0]->Id != 0x0809 || GetUInt16At(records[0]->Data, 0) != 0x0600) continue;
    // Encrypted bodies are the file loader's to decrypt first.
    if (std::any_of(records.begin(), records.end(), [](const auto& r) { return r->Id == 0x002F; })) continue;

    TSST sst;
    std::vector<std::unique_ptr<TCellList>> lists;
    // Counts open substreams: BOF (0x0809) raises it and EOF (0x000A) lowers it. A chart embedded
    // in a sheet sits at depth 2, so its records are not taken for the sheet's cells.
    int depth = 0;
    bool inWorksheet = false;
    for (const auto& r : records) {
      if (r->Id == 0x0809) {
        ++depth;
        // r is a reference into records, so comparing addresses singles out the first BOF, which
        // opens the globals and not a sheet.
        if (depth == 1 && &r != &records[0]) {
          inWorksheet = GetUInt16At(r->Data, 2) == 0x0010;
          if (inWorksheet) lists.push_back(std::make_unique<TCellList>(sst));
        }
        continue;
      }
      if (r->Id == 0x000A) {
        --depth;
        if (depth == 0) inWorksheet = false;
        continue;
      }
      // The string table is read before any sheet exists, because LABELSST cells refer to its
      // entries by index.
      if (depth == 1 && r->Id == 0x00FC && lists.empty()) sst.LoadFromSSTRecord(*r);
      else if (depth == 1 && inWorksheet) lists.back()->LoadRecord(*r);
    }
    sst.EndLoading();

    // Written as one stream: the table, then each sheet's cells; read back sheet by sheet.
    sst.RemoveUnused();
    MemOle2 out;
    sst.SaveToStream(out);
    // The sheets are written without BOF or EOF between them, so the stream position after each
    // one is the only mark of where it ends.
    std::vector<int64_t> ends;
    for (const auto& list : lists) {
      list->SaveToStream(out);
      ends.push_back(out.Position());
    }
    TSST sst2;
    std::vector<std::unique_ptr<TCellList>> back;
    back.push_back(std::make_unique<TCellList>(sst2));
    const std::vector<uint8_t> written = out.GetBytes();
    int64_t offset = 0;
    size_t sheet = 0;
    for (const auto& r : ReadRecords(written)) {
      // TotalSize has to count the record header too, or the sum would never meet the positions in
      // ends.
      offset += r->TotalSize();
      if (r->Id == 0x00FC) sst2.LoadFromSSTRecord(*r);
      else if (r->Id != 0x00FF) back.back()->LoadRecord(*r);
      // Even an empty list writes a DIMENSIONS record, so no two ends are equal and one step per
      // record is enough. After the last sheet a spare empty list remains in back, which the
      // comparison below does not reach.
      if (sheet < ends.size() && offset == ends[sheet]) {
        ++sheet;
        back.push_back(std::make_unique<TCellList>(sst2));
      }
    }
    for (size_t i = 0; i < lists.size(); ++i) {
      ExpectSameCells(*lists[i], *back[i], name);
      cellsSeen += lists[i]->CellTotal();
      ++sheets;
    }
  }
  EXPECT_GT(sheets, 10);
  EXPECT_GT(cellsSeen, 1000);
}

}  // namespace
}  // namespace Vexilo
