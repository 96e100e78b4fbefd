#pragma once
// Helpers of the benchmarks: a generated worksheet part of about the given size: rows of numbers, shared-string indexes,
// inline strings with non-ASCII text, booleans and formulas, as spreadsheet programs write them.

#include <benchmark/benchmark.h>

#include <string>

namespace Vexilo::Bench {

inline std::string ColumnName(int column) {
  std::string name;
  for (int c = column; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

inline std::string GenerateSheetXml(size_t targetBytes) {
  std::string xml =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">"
      "<dimension ref=\"A1:J100000\"/><sheetData>";
  xml.reserve(targetBytes + 4096);
  for (int row = 1; xml.size() < targetBytes; ++row) {
    const std::string r = std::to_string(row);
    xml += "<row r=\"" + r + "\" spans=\"1:10\" x14ac:dyDescent=\"0.25\">";
    for (int col = 1; col <= 10; ++col) {
      const std::string ref = ColumnName(col) + r;
      switch (col % 5) {
        case 0: xml += "<c r=\"" + ref + "\" s=\"3\"><v>" + std::to_string(row * 1.25 + col) + "</v></c>"; break;
        case 1: xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string((row * 7 + col) % 5000) + "</v></c>"; break;
        case 2: xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>T\xC3\xB5lge &amp; s\xC3\xB5na " + r + "</t></is></c>"; break;
        case 3: xml += "<c r=\"" + ref + "\"><f>SUM(A" + r + ":B" + r + ")</f><v>" + std::to_string(row * 3) + "</v></c>"; break;
        default: xml += "<c r=\"" + ref + "\" t=\"b\"><v>" + std::to_string(row % 2) + "</v></c>"; break;
      }
    }
    xml += "</row>";
  }
  xml += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
         "footer=\"0.3\"/></worksheet>";
  return xml;
}

// Reports bytes per second, and the same as the named counter "MB/s".
inline void ReportRate(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * bytes) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace Vexilo::Bench
