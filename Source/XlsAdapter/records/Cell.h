#pragma once
// One stored cell of a row: 16 bytes on 64-bit. The first word packs the XF index, the column and
// the kind; the second holds the value itself (a number, a boolean, an error code) or a pointer to
// the cell's shared string or its record. Numbers always live inline; whether a number is written
// as RK or NUMBER is decided when the row is written.
//
// TCell is a plain value: the row that holds it owns what it points to (the string reference or
// the record) and releases it when the entry leaves the row.

#include <cstdint>

namespace Vexilo {

class TCellRecord;
class TSSTEntry;

enum class TCellKind : uint8_t {
  Empty = 0,     // no cell: what lookups hand back when there is none
  Blank = 1,     // a cell with a format and no value
  Number = 2,    // Payload.Number
  Boolean = 3,   // Small = 0 or 1
  Error = 4,     // Small = the error code (a binary file's unknown code is read as #N/A)
  String = 5,    // Payload.Entry: a shared string holding one reference for this cell
  Record = 6,    // Payload.Record: an owned cell record (formulas and cells the row does not model)
};

struct TCell {
  uint16_t XF = 0;   // index into the workbook's cell XF list
  uint16_t Col = 0;  // 0-based column, 0..16383
  TCellKind Kind = TCellKind::Empty;
  uint8_t Small = 0;
  // A package cell's value metadata (its vm attribute, 1-based; 0 none): the rich value the cell
  // shows, such as a picture in the cell. It stays with the cell's value and format, and a new value
  // makes a cell without it.
  uint16_t ValueMetadata = 0;
  union {
    double Number;
    TSSTEntry* Entry;
    TCellRecord* Record;
    uint64_t Raw;
  } Payload{.Raw = 0};

  static constexpr int32_t MaxCol = 16383;
  static TCell Make(int32_t col, int32_t xf, TCellKind kind) {
    TCell c;
    c.Col = uint16_t(col & 0x3FFF);
    c.XF = uint16_t(xf & 0xFFFF);
    c.Kind = kind;
    return c;
  }
  static TCell MakeNumber(int32_t col, int32_t xf, double value) {
    TCell c = Make(col, xf, TCellKind::Number);
    c.Payload.Number = value;
    return c;
  }
  static TCell MakeBoolErr(int32_t col, int32_t xf, bool isError, uint8_t value) {
    TCell c = Make(col, xf, isError ? TCellKind::Error : TCellKind::Boolean);
    c.Small = value;
    return c;
  }
  static TCell MakeString(int32_t col, int32_t xf, TSSTEntry* entry) {
    TCell c = Make(col, xf, TCellKind::String);
    c.Payload.Entry = entry;
    return c;
  }
  static TCell MakeRecord(int32_t col, int32_t xf, TCellRecord* record) {
    TCell c = Make(col, xf, TCellKind::Record);
    c.Payload.Record = record;
    return c;
  }
  bool IsEmpty() const { return Kind == TCellKind::Empty; }
};

static_assert(sizeof(void*) != 8 || sizeof(TCell) == 16, "a cell entry is 16 bytes on 64-bit");

}  // namespace Vexilo
