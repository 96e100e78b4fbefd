#pragma once
// One string of the workbook's shared string table. Every text cell that shows it refers to it and
// holds one reference; the table drops entries without references before a save.

#include <cstdint>

#include "XlsAdapter/records/ExcelString.h"

namespace Vexilo {

class TSSTEntry {
 public:
  explicit TSSTEntry(TExcelString value) : Value(std::move(value)) {}

  TExcelString Value;  // options, text, runs and phonetic data as the SST stores them
  int32_t Refs = 0;
  // Set while a save runs: place in the written table, stream position and offset of the string
  // inside its record (header included), for LABELSST and EXTSST.
  uint32_t Index = 0;
  int64_t StreamPosition = 0;
  int32_t RecordOffset = 0;

  void AddRef() { ++Refs; }
  void DecRef() { --Refs; }
  bool SameString(const TSSTEntry& other) const { return Value == other.Value; }
};

}  // namespace Vexilo
