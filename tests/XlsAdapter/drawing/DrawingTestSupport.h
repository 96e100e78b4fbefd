#pragma once
// What the drawing record tests share: escher records built as bytes, the workbooks with drawings,
// a client data that keeps the OBJ or TXO records (and a chart's sub-stream) as read, and a sheet
// drawing read from its MSODRAWING records and written back; a text box's TXO records as written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/drawing/BreakList.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherRecord.h"
#include "XlsAdapter/drawing/TXO.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "support/FileBytes.h"

namespace Vexilo::testing {

inline Bytes EscherHeader(int32_t pre, int32_t id, size_t size) {
  Bytes header(8);
  PutUInt16At(header, 0, uint16_t(pre));
  PutUInt16At(header, 2, uint16_t(id));
  PutUInt32At(header, 4, uint32_t(size));
  return header;
}

// An atom of version 0 with the instance and body.
inline Bytes EscherAtom(int32_t id, int32_t instance, const Bytes& body) {
  Bytes bytes = EscherHeader(instance << 4, id, body.size());
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

inline Bytes EscherContainer(int32_t id, int32_t instance, const std::vector<Bytes>& children) {
  Bytes body;
  for (const Bytes& child : children) body.insert(body.end(), child.begin(), child.end());
  Bytes bytes = EscherHeader(instance << 4 | 0xF, id, body.size());
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

inline Bytes Join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Bytes Word(uint16_t value) { return {uint8_t(value), uint8_t(value >> 8)}; }

// An OBJ sub-record: ft, cb, body.
inline Bytes ObjSub(uint16_t ft, const Bytes& body) { return Join({Word(ft), Word(uint16_t(body.size())), body}); }

// ftCmo: object type, id, flags and twelve reserved bytes.
inline Bytes ObjCmo(uint16_t type, uint16_t id, uint16_t flags, uint8_t reserved = 0) {
  return ObjSub(0x15, Join({Word(type), Word(id), Word(flags), Bytes(12, reserved)}));
}

// A body of n bytes counting up from seed.
inline Bytes Filled(size_t n, uint8_t seed = 1) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(seed + i);
  return bytes;
}

inline Bytes WorkbookStreamOf(const std::string& path) {
  TMemoryStream file(ReadFileBytes(path));
  TOle2File ole(file);
  ole.SelectStream(u"Workbook");
  Bytes stream(size_t(ole.StreamSize()));
  ole.Read(stream.data(), int64_t(stream.size()));
  return stream;
}

// Chart sub-stream records as a save writes them, from lines of "prefix + record in hex" (lines of
// anything else pass unchanged): FBI and FBI2 dropped, LINEFORMAT's automatic colour and index 77
// made to agree, CHARTFORMAT's reserved bytes zero, and a chart that has no series values gets
// their extent and one SIINDEX of each kind before its EOF.
inline std::string ChartRecordsAsWritten(const std::string& lines, size_t prefixLength) {
  const auto hexOf = [](const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes) hex += {digits[b >> 4], digits[b & 15]};
    return hex;
  };
  std::string out;
  std::vector<bool> seriesSeen;  // per open chart sub-stream
  for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = lines.substr(at, end - at), prefix = line.substr(0, std::min(prefixLength, line.size()));
    const std::string hex = line.substr(prefix.size());
    if (hex.size() < 8 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) {
      out += line + "\n";
      continue;
    }
    Bytes record;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) record.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    const int32_t id = record[0] | record[1] << 8;
    Bytes body(record.begin() + 4, record.end());
    if (id == 0x1060 || id == 0x1068) continue;
    if (id == 0x0809) seriesSeen.push_back(false);
    if ((id == 0x1065 || id == 0x0200) && !seriesSeen.empty()) seriesSeen.back() = true;
    if (id == 0x1007 && body.size() >= 12) {
      if (body[8] & 0x08) body[10] = 77, body[11] = 0;
      if (body[10] == 77 && body[11] == 0) body[8] |= 0x08;
    }
    if (id == 0x1014) {
      for (size_t i = 0; i < body.size() && i < 18; ++i) body[i] = i == 16 ? uint8_t(body[i] & 1) : 0;
    }
    if (id == 0x000A && !seriesSeen.empty()) {
      if (!seriesSeen.back())
        for (const char* series : {"00020e000000000000000000000001000000", "651002000100", "651002000200", "651002000300"})
          out += prefix + series + "\n";
      seriesSeen.pop_back();
    }
    Bytes written(record.begin(), record.begin() + 4);
    written.insert(written.end(), body.begin(), body.end());
    out += prefix + hexOf(written) + "\n";
  }
  return out;
}

// The workbooks with drawings: real files, and the ones tests/data/drawing/make_drawing_books.py makes.
inline std::vector<std::string> WorkbooksWithDrawings() {
  std::vector<std::string> files;
  for (const char* name : {"Formate.xls", "picture_in_cell.xls", "profiles.xls", "ragged.xls", "formula_test_names.xls"})
    files.push_back(std::string(VEXILO_FIXTURES_DIR) + "/real/xlrd/" + name);
  for (const char* name : {"pictures.xls", "objects.xls"})
    files.push_back(std::string(VEXILO_TEST_DATA_DIR) + "/drawing/" + name);
  return files;
}

// Keeps the OBJ or TXO record as read, and after the OBJ of a chart the chart's sub-stream.
class TKeptClientData final : public TBaseClientData {
 public:
  TMiscRecordList Records;

  std::unique_ptr<TBaseClientData> CopyTo(const TSheetInfo*) const override {
    auto copy = std::make_unique<TKeptClientData>();
    for (int32_t i = 0; i < Records.Count(); ++i) copy->Records.Add(Records[i]->Clone());
    return copy;
  }
  void Clear() override { Records.Clear(); }
  void LoadFromStream(TBaseRecordLoader& loader, IEmbeddedChartSource*, std::unique_ptr<TxBaseRecord> first) override {
    // An OBJ whose first sub-record (ftCmo) says chart (5) is followed by the chart's BOF ... EOF.
    const bool chart = first->Id == 0x005D && first->DataSize() >= 6 && GetUInt16At(first->Data, 4) == 5;
    Records.Add(std::move(first));
    if (!chart) return;
    int32_t open = 0;
    do {
      std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
      if (record->GetId() == 0x0809) ++open;
      if (record->GetId() == 0x000A) --open;
      Records.Add(std::move(record));
    } while (open > 0);
  }
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override { Records.SaveToStream(stream, saveData, 0); }
  int64_t TotalSize() const override { return Records.TotalSize(); }
};

// One sheet drawing: its caches and its root, read from the MSODRAWING record the loader just gave
// and the records after it, until the tree is complete and no client data is missing.
struct TSheetDrawing {
  TEscherDwgGroupCache GroupCache;
  TEscherDwgCache DwgCache;
  std::unique_ptr<TEscherContainerRecord> Root;
  int32_t LoadCalls = 0;
  bool HeaderImage = false;  // a header/footer picture drawing

  ~TSheetDrawing() {
    DwgCache.Destroying = true;
    Root.reset();
  }

  void Load(TRecordStreamLoader& loader, std::unique_ptr<TBaseRecord> first) {
    std::unique_ptr<TBaseRecord> current = std::move(first);
    TEscherLoadState state{static_cast<TxBaseRecord*>(current.get()), 0, &loader, false, HeaderImage};
    Bytes header(8);
    ReadRecordBytesEx(state.Record, state.Position, header, &loader, 8, 0);
    Root = std::make_unique<TEscherContainerRecord>(TEscherRecordHeader::Read(header), nullptr, &DwgCache, &GroupCache);
    while (true) {
      Root->Load(state);
      ++LoadCalls;
      int32_t kind = 0;
      while (Root->WaitingClientData(kind)) {
        std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
        auto data = std::make_unique<TKeptClientData>();
        data->LoadFromStream(loader, nullptr, std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(record.release())));
        Root->AssignClientData(std::move(data));
      }
      if (Root->Loaded()) return;
      current = loader.LoadRecord(false);
      if (current->GetId() != 0x00EC)
        throw std::runtime_error("drawing not complete before record " + std::to_string(current->GetId()));
      state.Record = static_cast<TxBaseRecord*>(current.get());
      state.Position = 0;
    }
  }

  // The MSODRAWING records with the client data between them, as a sheet writes them.
  Bytes Write(int64_t* sizeQuery = nullptr) const {
    MemOle2 out;
    TBreakList breaks({}, out.Position());
    TEscherSplitState split{0, 0, 0, 0x003C, &breaks, 0x00EC};
    Root->SplitRecords(split);
    breaks.Add(0, split.RecordSize);
    Root->SaveToStream(out, nullptr, breaks);
    if (sizeQuery) *sizeQuery = split.Total;
    return out.GetBytes();
  }
};

// Reads the drawing that opens the stream (MSODRAWING first, its OBJ and TXO records after) into
// the drawing, as a worksheet reads it; the loader is returned to say where reading stopped.
inline std::unique_ptr<TRecordStreamLoader> LoadDrawingStream(TDrawing& drawing, const Bytes& stream, TDrawingGroup* group,
                                                              IEmbeddedChartSource* charts) {
  auto loader = std::make_unique<TRecordStreamLoader>(stream, false);
  loader->ReadHeader();
  std::unique_ptr<TBaseRecord> first = loader->LoadRecord(false);
  drawing.LoadFromStream(*loader, std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(first.release())), group, charts);
  return loader;
}

// The TXO record and its CONTINUE records as written: (id, body) each.
inline std::vector<std::pair<int32_t, Bytes>> WrittenTxo(const TTXO& txo) {
  MemOle2 out;
  txo.SaveToStream(out, nullptr);
  EXPECT_EQ(int64_t(out.GetBytes().size()), txo.TotalSize());
  return SplitRecords(out.GetBytes());
}

}  // namespace Vexilo::testing
