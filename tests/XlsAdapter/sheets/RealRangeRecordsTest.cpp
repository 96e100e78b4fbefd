// The range-based records of every BIFF8 sheet of the real workbooks: what the sheets read agrees
// with python3-xlrd 1.2 (tools/xlrd_ranges.py wrote its reading to tests/data/sheets), and a saved
// workbook writes the records back as the file had them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "XlsAdapter/formats/RealWorkbooks.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/RangeSheetSupport.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::Bytes;

// xlrd's reading: file -> sheet index -> key -> value.
std::map<std::string, std::map<int32_t, std::map<std::string, std::string>>> XlrdReading() {
  std::map<std::string, std::map<int32_t, std::map<std::string, std::string>>> reading;
  std::ifstream in(std::string(VEXILO_TEST_DATA_DIR) + "/sheets/xlrd_ranges.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string file, index, key, value;
    std::getline(fields, file, '|');
    std::getline(fields, index, '|');
    std::getline(fields, key, '|');
    std::getline(fields, value);
    reading[file][std::stoi(index)][key] = value;
  }
  return reading;
}

// The bodies of the records with one of the ids in each sheet substream, in order, embedded
// streams left out.
std::vector<std::vector<std::pair<int32_t, Bytes>>> SheetRecords(const Bytes& stream, std::initializer_list<int32_t> ids) {
  std::vector<std::vector<std::pair<int32_t, Bytes>>> sheets;
  int32_t depth = 0;
  bool globals = true;
  for (auto& [id, body] : testing::SplitRecords(stream)) {
    if (id == 0x2F) break;
    if (id == kBOFRecordId) {
      if (depth++ == 0 && !globals) sheets.emplace_back();
      continue;
    }
    if (id == kEOFRecordId) {
      if (--depth == 0) globals = false;
      continue;
    }
    if (depth != 1 || globals) continue;
    for (int32_t wanted : ids)
      if (id == wanted) sheets.back().emplace_back(id, std::move(body));
  }
  return sheets;
}

struct TLoadedBook {
  TWorkbook Workbook;
  Bytes Saved;
};

std::unique_ptr<TLoadedBook> LoadAndSave(const Bytes& stream) {
  auto book = std::make_unique<TLoadedBook>();
  TRecordStreamLoader loader(stream, false);
  book->Workbook.LoadFromStream(loader);
  MemOle2 out;
  TSaveData save;
  book->Workbook.SaveToStream(out, save);
  book->Saved = out.GetBytes();
  return book;
}

TEST(RealRangeRecords, MergedCellsReadAsXlrdReadsThemAndWriteBack) {
  const auto xlrd = XlrdReading();
  int32_t withBlocks = 0;
  for (const auto& [name, stream] : testing::RealWorkbookStreams()) {
    if (!xlrd.count(name)) continue;  // files xlrd cannot open
    SCOPED_TRACE(name);
    const auto book = LoadAndSave(stream);
    for (int32_t i = 0; i < book->Workbook.SheetCount(); ++i) {
      const TSheet& sheet = *book->Workbook.Sheets[i];
      std::string merged;
      for (int32_t k = 0; k < sheet.CellMergedListCount(); ++k) {
        const TXlsCellRange r = sheet.CellMergedList(k).ToZeroBased();
        merged += (merged.empty() ? "" : " ") + std::to_string(r.Top) + ":" + std::to_string(r.Bottom) + ":" +
                  std::to_string(r.Left) + ":" + std::to_string(r.Right);
      }
      EXPECT_EQ(merged, xlrd.at(name).at(i).at("merged")) << "sheet " << i;
      withBlocks += !merged.empty();
    }
    EXPECT_EQ(SheetRecords(book->Saved, {kMergedCellsRecordId}), SheetRecords(stream, {kMergedCellsRecordId}));
  }
  EXPECT_EQ(withBlocks, 3);  // the fixtures with merged cells were all seen
}

}  // namespace
}  // namespace Vexilo
