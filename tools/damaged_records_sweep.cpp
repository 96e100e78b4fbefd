// Opens one binary workbook again and again, each time with one record of its workbook stream
// damaged, and prints how each open ended: the helper of tools/damaged_records_sweep.py, which
// tallies the outcomes over many files. Not part of the engine; built on request only
// (--target damaged_records_sweep).
//
//   damaged_records_sweep FILE [--per-id N] [--from CASE]
//
// The records damaged are the first N (default 2) of each record id in each kind of section
// (globals, sheets), each in three ways:
//   short  the body cut to half its size (the BOUNDSHEET offsets after it moved with the stream);
//   long   the length word past the body, into what follows (past the stream's end where it can);
//   bad    every byte of the body 0xFF.
// One line a case, tab-separated: case number, record id, byte of the stream, damage, outcome
// (opened, reason, bare, internal) and the message. A line "start CASE" comes before each open, so
// that the caller sees which case a crash ended.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"

using namespace Vexilo;

namespace {

constexpr uint16_t kBOF = 0x0809, kEOF = 0x000A, kBoundSheet = 0x0085;
constexpr size_t kMaxBody = 8224;

struct TRecord {
  size_t At;  // the header's byte in the stream
  uint16_t Id;
  size_t Size;
  int32_t Section;  // 0 the globals, 1 the sheets
};

std::vector<TRecord> Records(const std::vector<uint8_t>& stream) {
  std::vector<TRecord> records;
  int32_t depth = 0, sections = 0;
  for (size_t at = 0; at + 4 <= stream.size();) {
    const uint16_t id = GetUInt16At(stream, at), size = GetUInt16At(stream, at + 2);
    if (id == 0 && depth == 0 && sections > 0) break;  // the padding after the last section
    if (at + 4 + size > stream.size()) break;
    if (id == kBOF && depth++ == 0) ++sections;
    records.push_back({at, id, size, sections <= 1 ? 0 : 1});
    if (id == kEOF && depth > 0) --depth;
    at += 4 + size;
  }
  return records;
}

// The BOUNDSHEET offsets past `from` moved by `delta` bytes, as a shorter record moves them.
void MoveSheetOffsets(std::vector<uint8_t>& stream, const std::vector<TRecord>& records, size_t from, int64_t delta) {
  for (const TRecord& r : records) {
    if (r.Section != 0 || r.Id != kBoundSheet || r.Size < 4 || (r.At == from && r.Size / 2 < 4)) continue;
    const size_t field = r.At + 4 - (r.At > from ? size_t(-delta) : 0);
    const uint32_t offset = GetUInt32At(stream, field);
    if (offset > from) PutUInt32At(stream, field, uint32_t(int64_t(offset) + delta));
  }
}

std::vector<uint8_t> Damaged(const std::vector<uint8_t>& stream, const std::vector<TRecord>& records, const TRecord& r,
                             const std::string& damage) {
  std::vector<uint8_t> out = stream;
  if (damage == "short") {
    const size_t keep = r.Size / 2;
    out.erase(out.begin() + int64_t(r.At + 4 + keep), out.begin() + int64_t(r.At + 4 + r.Size));
    PutUInt16At(out, r.At + 2, uint16_t(keep));
    MoveSheetOffsets(out, records, r.At, -int64_t(r.Size - keep));
  } else if (damage == "long") {
    const size_t rest = stream.size() - (r.At + 4);
    PutUInt16At(out, r.At + 2, uint16_t(std::min(kMaxBody, rest + 1)));
  } else {
    std::fill(out.begin() + int64_t(r.At + 4), out.begin() + int64_t(r.At + 4 + r.Size), 0xFF);
  }
  return out;
}

// A value error with no reason: the refusal says where at most, not what.
bool IsBare(const EVexiloException& e) {
  const auto* xls = dynamic_cast<const EVexiloXlsAdapterException*>(&e);
  return xls && IsValueErrorCode(xls->ErrorCode()) && e.Reason().empty();
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\t') c = ' ';
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: damaged_records_sweep FILE [--per-id N] [--from CASE]\n");
    return 2;
  }
  size_t perId = 2, from = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--per-id") == 0) perId = size_t(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--from") == 0) from = size_t(std::atoi(argv[i + 1]));
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> stream;
  std::u16string streamName;
  try {
    for (const TOle2NewEntry& entry : ReadOle2Streams(file))
      if (entry.Path == u"Workbook" || entry.Path == u"Book") stream = entry.Content, streamName = entry.Path;
  } catch (const EVexiloException&) {
  }
  if (stream.empty()) {
    std::printf("skip\tno workbook stream\n");
    return 0;
  }
  InitializeEngine();
  const std::vector<TRecord> records = Records(stream);
  std::map<std::pair<int32_t, uint16_t>, size_t> seen;
  size_t number = 0;
  for (const TRecord& r : records) {
    if (seen[{r.Section, r.Id}]++ >= perId) continue;
    for (const char* damage : {"short", "long", "bad"}) {
      const size_t current = number++;
      if (current < from) continue;
      if (r.Size == 0 && std::strcmp(damage, "long") != 0) continue;  // nothing to cut or spoil
      std::printf("start\t%zu\n", current);
      std::fflush(stdout);
      const std::vector<uint8_t> bytes =
          RewriteOle2File(file, {{streamName, false, Damaged(stream, records, r, damage)}}, {});
      std::string outcome = "opened", message;
      try {
        TMemoryStream input(bytes);
        TXlsFile workbook;
        workbook.OpenStream(input, TFileFormats::Xls);
      } catch (const EVexiloException& e) {
        outcome = IsBare(e) ? "bare" : "reason";
        message = ToUtf8(e.Message());
      } catch (const std::exception& e) {
        outcome = "internal";
        message = e.what();
      }
      std::printf("%zu\t0x%04X\t%zu\t%s\t%s\t%s\n", current, r.Id, r.At, damage, outcome.c_str(),
                  OneLine(message).c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}
