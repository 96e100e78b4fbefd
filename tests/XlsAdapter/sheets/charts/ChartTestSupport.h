#pragma once
// Chart sub-streams for the chart tests: record streams built from (id, body) pairs, loaded into a
// chart definition and written back.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/ole2/Ole2File.h"

#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/sheets/charts/ChartDef.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

namespace Vexilo::testing {

using TRecords = std::vector<std::pair<uint16_t, Bytes>>;

inline Bytes RecordStream(const TRecords& records) {
  Bytes stream;
  for (const auto& [id, body] : records) AppendRecord(stream, id, body);
  return stream;
}

// The chart of a record stream that starts with its CHART record.
inline void LoadChart(TChartDef& chart, const Bytes& stream, const TChartLoadContext& context = {}) {
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  chart.LoadFromStream(loader, loader.LoadRecord(false), context);
}

inline Bytes SavedChart(const TChartDef& chart) {
  MemOle2 stream;
  chart.SaveToStream(stream, nullptr);
  return stream.GetBytes();
}

// A 3-D area token (ptgArea3d) over rows and columns of an EXTERNSHEET entry, as an AI formula holds it.
inline Bytes Area3d(uint16_t externSheet, uint16_t row1, uint16_t row2, uint16_t col1, uint16_t col2) {
  Bytes token{0x3B};
  for (uint16_t w : {externSheet, row1, row2, col1, col2}) token.insert(token.end(), {uint8_t(w), uint8_t(w >> 8)});
  return token;
}

// An AI record body: link id, reference type, options, number format, cce and the tokens.
inline Bytes AIBody(uint8_t link, uint8_t type, const Bytes& tokens) {
  Bytes body{link, type, 0, 0, 0, 0, uint8_t(tokens.size()), uint8_t(tokens.size() >> 8)};
  body.insert(body.end(), tokens.begin(), tokens.end());
  return body;
}

// The chart test files: made by LibreOffice from openpyxl charts (tests/data/charts, with their
// script), and a real workbook with an embedded chart.
inline std::vector<std::filesystem::path> ChartFiles() {
  return {std::filesystem::path(VEXILO_TEST_DATA_DIR) / "charts/charts_embedded.xls",
          std::filesystem::path(VEXILO_TEST_DATA_DIR) / "charts/charts_sheets.xls",
          std::filesystem::path(VEXILO_FIXTURES_DIR) / "real/xlrd/Formate.xls"};
}

inline Bytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline Bytes WorkbookStreamOf(const Bytes& file) {
  TMemoryStream stream(file);
  TOle2File ole(stream);
  ole.SelectStream(u"Workbook");
  Bytes bytes(size_t(ole.StreamSize()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

// Every chart of a workbook stream: the records from a CHART record to the END that closes its
// block, as read.
inline std::vector<Bytes> ChartBlocks(const Bytes& stream) {
  std::vector<Bytes> charts;
  size_t start = 0;
  int32_t depth = -1;  // -1 outside a chart
  for (size_t at = 0; at + 4 <= stream.size();) {
    const uint16_t id = uint16_t(stream[at] | stream[at + 1] << 8);
    const size_t end = at + 4 + size_t(stream[at + 2] | stream[at + 3] << 8);
    if (id == 0x1002 && depth < 0) start = at, depth = 0;
    else if (id == 0x1033 && depth >= 0) ++depth;
    else if (id == 0x1034 && depth >= 0 && --depth == 0) {
      charts.emplace_back(stream.begin() + int64_t(start), stream.begin() + int64_t(end));
      depth = -1;
    }
    at = end;
  }
  return charts;
}

}  // namespace Vexilo::testing
