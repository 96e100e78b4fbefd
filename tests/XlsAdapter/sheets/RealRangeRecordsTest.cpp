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
#include "XlsAdapter/sheets/HLinkRecord.h"
#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/NoteRecord.h"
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

// Python's repr of a text (the real files' texts are plain), None for an empty one.
std::string Repr(const std::u16string& text) {
  if (text.empty()) return "None";
  std::string plain;
  for (char16_t c : text) plain += c < 0x80 ? char(c) : '?';
  return "'" + plain + "'";
}

std::string XlrdLinkType(THyperLinkType type) {
  switch (type) {
    case THyperLinkType::hl_URL: return "url";
    case THyperLinkType::hl_LocalFile: return "local file";
    case THyperLinkType::hl_UNC: return "unc";
    case THyperLinkType::hl_CurrentWorkbook: return "workbook";
  }
  return "unknown";
}

// Links and comments as xlrd lists them; a comment's text is its box's, which the drawing layer
// gives (none is linked yet, so a comment reads as having no text).
TEST(RealRangeRecords, HyperlinksAndCommentsReadAsXlrdReadsThemAndWriteBack) {
  const auto xlrd = XlrdReading();
  for (const auto& [name, stream] : testing::RealWorkbookStreams()) {
    if (!xlrd.count(name)) continue;
    SCOPED_TRACE(name);
    const auto book = LoadAndSave(stream);
    for (int32_t i = 0; i < book->Workbook.SheetCount(); ++i) {
      const TSheet& sheet = *book->Workbook.Sheets[i];
      std::string links;
      for (int32_t k = 0; k < sheet.Hyperlinks.Count(); ++k) {
        const THLinkRecord& record = sheet.Hyperlinks[k];
        THyperLink link;
        record.GetProperties(link);
        const TXlsCellRange r = record.GetCellRange();
        links += (links.empty() ? "" : " ") + std::to_string(r.Top) + ":" + std::to_string(r.Bottom) + ":" +
                 std::to_string(r.Left) + ":" + std::to_string(r.Right) + ":" + XlrdLinkType(link.LinkType) + ":" +
                 Repr(link.Text) + ":" + Repr(link.Description);
      }
      EXPECT_EQ(links, xlrd.at(name).at(i).at("hyperlinks")) << "sheet " << i;
      std::string notes;
      for (int32_t row = 0; row <= TCellList::MaxBiff8Row; ++row)
        for (const TNoteRecord* note : sheet.Notes.GetRow(row))
          notes += (notes.empty() ? "" : " ") + std::to_string(row) + ":" + std::to_string(note->Col) + ":" +
                   Repr(note->Author) + ":" + Repr(note->GetText().ToString());
      EXPECT_EQ(notes, xlrd.at(name).at(i).at("notes")) << "sheet " << i;
    }
    for (int32_t id : {kHLinkRecordId, kScreenTipRecordId, kNoteRecordId})
      EXPECT_EQ(SheetRecords(book->Saved, {id}), SheetRecords(stream, {id})) << "record " << id;
  }
}

}  // namespace
}  // namespace Vexilo
