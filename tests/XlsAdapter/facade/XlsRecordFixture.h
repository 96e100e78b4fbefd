#pragma once
// Binary workbooks a test makes for itself: the file the engine writes for a new workbook, its
// workbook stream split into sections of records (the globals first, then each sheet from its BOF to
// its EOF, sub-streams inside a sheet included), changed by the test and written back into the same
// compound file. The engine reads sections in stream order, so BOUNDSHEET offsets need not be fixed;
// its own save writes them anew.

#include <array>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "support/FileBytes.h"

namespace Vexilo::testing {

using TRecordList = std::vector<std::pair<int32_t, Bytes>>;

inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The body of a NUMBER cell.
inline Bytes NumberCell(uint16_t row, uint16_t col, double value) {
  Bytes body(14, 0);
  body[0] = uint8_t(row), body[1] = uint8_t(row >> 8), body[2] = uint8_t(col), body[3] = uint8_t(col >> 8);
  PutInt64At(body, 6, std::bit_cast<int64_t>(value));
  return body;
}

// An 8-byte IEEE number.
inline Bytes Float64(double value) {
  Bytes bytes(8, 0);
  PutInt64At(bytes, 0, std::bit_cast<int64_t>(value));
  return bytes;
}

// Bytes of 16-bit little-endian words.
inline Bytes Words(std::initializer_list<uint16_t> words) {
  Bytes bytes;
  for (uint16_t w : words) bytes.push_back(uint8_t(w)), bytes.push_back(uint8_t(w >> 8));
  return bytes;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A compressed BIFF8 string with a 16-bit count.
inline Bytes Text16(const std::string& text) { return Words({uint16_t(text.size())}) + Bytes{0} + Bytes(text.begin(), text.end()); }

// A range as a future record holds it (Ref8): first and last row, first and last column, 0-based.
using TRef8 = std::array<uint16_t, 4>;

// The 12-byte header of a future record that names a range: its id, the flag of a range, the range.
inline Bytes FrtRefHeader(uint16_t id, const TRef8& range) { return Words({id, 1, range[0], range[1], range[2], range[3]}); }

// A CONDFMT12 body: the header (no range of its own), its rule count and options, its bounding
// range, then the count of its ranges (count: what it says it holds) and the ranges.
inline Bytes CondFmt12Body(uint16_t rules, const std::vector<TRef8>& ranges, uint16_t count) {
  Bytes body = FrtRefHeader(0x0879, {0, 0, 0, 0}) + Words({rules, 1, 0, 0, 0, 0, count});
  for (const TRef8& r : ranges) body = body + Words({r[0], r[1], r[2], r[3]});
  return body;
}

// A CF12 body of the rule type (1 cellIs, 2 expression, 3 colour scale, 4 data bar, 5 top 10, 6 icon
// set) whose header names the range; the rest of the rule zeroed (the engine keeps it as read).
inline Bytes CF12Body(uint8_t type, const TRef8& range) { return FrtRefHeader(0x087A, range) + Bytes{type} + Bytes(23, 0); }

// A BOUNDSHEET body: offset 0 (the engine's save fixes it), visibility, kind, the name.
inline Bytes BoundSheetBody(const std::string& name, uint8_t kind, uint8_t visibility = 0) {
  Bytes body = {0, 0, 0, 0, visibility, kind, uint8_t(name.size()), 0};
  body.insert(body.end(), name.begin(), name.end());
  return body;
}

// A BOF body of a sheet sub-stream of the given type.
inline Bytes SheetBofBody(uint16_t type) {
  Bytes body(16, 0);
  body[0] = 0x00, body[1] = 0x06, body[2] = uint8_t(type), body[3] = uint8_t(type >> 8);
  return body;
}

// The "Workbook" stream of a compound file.
inline Bytes WorkbookStreamOf(const Bytes& file) {
  TMemoryStream memory(file);
  TOle2File ole(memory);
  ole.SelectStream(u"Workbook");
  Bytes stream(size_t(ole.StreamSize()));
  ole.Read(stream.data(), int64_t(stream.size()));
  return stream;
}

// The compound file with its "Workbook" stream replaced.
inline Bytes WithWorkbookStream(const Bytes& file, const Bytes& workbookStream) {
  TMemoryStream source(file), target;
  TOle2File ole(source);
  ole.PrepareForWrite(target, u"Workbook", {});
  ole.WriteRawMem(workbookStream, int64_t(workbookStream.size()));
  ole.Finish();
  return target.Bytes();
}

// The compound file with its "Workbook" stream replaced by the stream, written at the path.
inline void WriteWithWorkbookStream(const Bytes& file, const Bytes& stream, const std::string& path) {
  WriteFileBytes(path, WithWorkbookStream(file, stream));
}

// The positions of the drawing records of the type in a sheet drawing's MSODRAWING body (the
// containers' headers and the records inside them).
inline std::vector<size_t> DrawingRecordsAt(const Bytes& body, uint16_t type) {
  std::vector<size_t> found;
  for (size_t at = 0; at + 8 <= body.size();) {
    if (GetUInt16At(body, at + 2) == type) found.push_back(at);
    at += (GetUInt16At(body, at) & 0xF) == 0xF ? 8 : 8 + GetUInt32At(body, at + 4);
  }
  return found;
}

class TXlsRecordFixture {
 public:
  // A new workbook of the engine with sheetCount empty worksheets, saved as a file in the folder.
  TXlsRecordFixture(const std::string& folder, int32_t sheetCount) : path_(folder + "/fixture-template.xls") {
    TXlsFile book(true);
    book.NewFile(sheetCount, 0);
    book.Save(FromUtf8(path_));
    Split(ReadFileBytes(path_));
  }
  // The binary file at the path.
  explicit TXlsRecordFixture(const std::string& file) : path_(file) { Split(ReadFileBytes(path_)); }

  std::vector<TRecordList> Sections;

 private:
  void Split(Bytes file) {
    file_ = std::move(file);
    int32_t depth = 0;
    for (auto& record : SplitRecords(WorkbookStreamOf(file_))) {
      const int32_t id = record.first;
      if (depth == 0 && id == 0) break;  // padding after the last EOF
      if (id == 0x0809 && depth++ == 0) Sections.emplace_back();
      Sections.back().push_back(std::move(record));
      if (id == 0x000A) --depth;
    }
  }

 public:

  // Inserts the records before the first record of the section with the id (before its EOF when
  // there is none).
  void InsertBefore(size_t section, int32_t id, const TRecordList& records) {
    TRecordList& list = Sections.at(section);
    auto at = list.begin();
    while (at != list.end() && at->first != id) ++at;
    if (at == list.end()) at = list.end() - 1;
    list.insert(at, records.begin(), records.end());
  }
  // A new sheet: its BOUNDSHEET after the others, its sub-stream (BOF, the records, EOF) last.
  void AddSheet(const std::string& name, uint8_t kind, uint16_t bofType, const TRecordList& records) {
    TRecordList& globals = Sections.at(0);
    auto at = globals.end() - 1;
    for (auto it = globals.begin(); it != globals.end(); ++it)
      if (it->first == 0x0085) at = it + 1;
    globals.insert(at, {0x0085, BoundSheetBody(name, kind)});
    TRecordList sheet = {{0x0809, SheetBofBody(bofType)}};
    sheet.insert(sheet.end(), records.begin(), records.end());
    sheet.push_back({0x000A, {}});
    Sections.push_back(std::move(sheet));
  }

  // The sections as a file at the path, in the compound file of the new workbook.
  void Write(const std::string& path) const {
    Bytes stream;
    for (const TRecordList& section : Sections)
      for (const auto& [id, body] : section) AppendRecord(stream, uint16_t(id), body);
    WriteWithWorkbookStream(file_, stream, path);
  }

 private:
  std::string path_;
  Bytes file_;
};

// A chart sheet "Chart1" (a chart with one cached value), a macro sheet "Macro1" (7 in A1) and a
// VBA module "Module1", after the fixture's sheets.
inline void AddKeptSheets(TXlsRecordFixture& fixture) {
  fixture.AddSheet("Chart1", 2, 0x0020,
                   {{0x0014, {0, 0, 0}}, {0x1001, {0, 0}}, {0x1002, Bytes(16, 1)}, {0x1033, {}}, {0x1065, {1, 0}},
                    {0x0203, NumberCell(0, 0, 5)}, {0x1034, {}}, {0x023E, Bytes(10, 0)}});
  fixture.AddSheet("Macro1", 1, 0x0040, {{0x0203, NumberCell(0, 0, 7)}, {0x023E, Bytes(18, 0)}});
  fixture.AddSheet("Module1", 6, 0x0006, {{0x0042, {0xB0, 0x04}}});
}

}  // namespace Vexilo::testing
