#pragma once
// A worksheet section over a workbook that only gives it shared strings, loaded from and written to
// plain record streams, for the range-based sheet items.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "support/PeerProgram.h"

namespace Vexilo::testing {

class TStringsOnlyWorkbook final : public ISheetWorkbook {
 public:
  TSST& SharedStrings() override { return sst_; }

 private:
  TSST sst_;
};

struct TRangeSheet {
  TStringsOnlyWorkbook Workbook;
  TWorkSheet Sheet{Workbook};

  TRangeSheet() { Sheet.InitNewSheet(); }

  // Reads the records (ids and bodies) as the section between its BOF and EOF.
  void Load(const std::vector<std::pair<int32_t, Bytes>>& records) {
    Bytes stream;
    for (const auto& [id, body] : records) AppendRecord(stream, uint16_t(id), body);
    AppendRecord(stream, uint16_t(kEOFRecordId), {});
    TRecordStreamLoader loader(stream, false);
    loader.ReadHeader();
    Sheet.LoadFromStream(loader, nullptr);
  }

  // The records the section writes, BOF and EOF included.
  std::vector<std::pair<int32_t, Bytes>> Saved() const {
    MemOle2 out;
    TSaveData save;
    Sheet.SaveToStream(out, &save);
    const Bytes bytes = out.GetBytes();
    EXPECT_EQ(int64_t(bytes.size()), Sheet.TotalSize(nullptr, false));
    return SplitRecords(bytes);
  }

  // The bytes a writer gives.
  template <class TWrite>
  static Bytes WrittenBy(TWrite write) {
    MemOle2 stream;
    write(stream);
    return stream.GetBytes();
  }

  // The bodies of the written records with the id.
  std::vector<Bytes> SavedBodies(int32_t id) const {
    std::vector<Bytes> bodies;
    for (auto& [recordId, body] : Saved())
      if (recordId == id) bodies.push_back(std::move(body));
    return bodies;
  }
};

}  // namespace Vexilo::testing

namespace Vexilo::testing {

// A change on the sheet itself (sheet 0).
inline TSheetInfo SameSheetInfo() {
  TSheetInfo info;
  info.SheetIndex = info.SourceIndex = info.DestIndex = 0;
  return info;
}

// A 0-based block from its A1 text ("B2:C3", "A1").
inline TXlsCellRange Block(const char* text) {
  const std::string s(text);
  return TXlsCellRange::CreateFromText(std::u16string(s.begin(), s.end())).ToZeroBased();
}

// The A1 text of a 0-based block.
inline std::string A1(const TXlsCellRange& r) {
  auto cell = [](int32_t row, int32_t col) {
    std::string letters;
    for (int32_t c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
  };
  const std::string first = cell(r.Top, r.Left), last = cell(r.Bottom, r.Right);
  return first == last ? first : first + ":" + last;
}

// The body of a range list on file: the count word and the ranges, 0-based blocks.
inline Bytes RangeListBody(const std::vector<TXlsCellRange>& blocks) {
  Bytes body = {uint8_t(blocks.size()), uint8_t(blocks.size() >> 8)};
  for (const TXlsCellRange& b : blocks)
    for (int32_t v : {b.Top, b.Bottom, b.Left, b.Right}) body.insert(body.end(), {uint8_t(v), uint8_t(v >> 8)});
  return body;
}

}  // namespace Vexilo::testing

#include <cstdio>
#include <fstream>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/workbook/EmptyWorkbook.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo::testing {

// Saves the workbook as a .xls file and runs a Python script with xlrd over it: the script finds
// the book opened with formatting information as `book`; its output, or "ERROR ..." when it fails.
inline std::string XlrdOf(TWorkbook& workbook, const std::string& script) {
  TMemoryStream target;
  SaveXlsWorkbook(workbook, *GetEmptyWorkbookStream(0), target);
  const Bytes file = target.Bytes();
  const std::string path = ProcessTempName("vexilo_ranges_");
  std::ofstream(path + ".xls", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  std::ofstream(path + ".py") << "import sys, xlrd\nbook = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                              << script << "\n";
  const std::string output = RunCommand("/usr/bin/python3 " + path + ".py " + path + ".xls 2>&1");
  std::remove((path + ".xls").c_str());
  std::remove((path + ".py").c_str());
  return output;
}

}  // namespace Vexilo::testing
