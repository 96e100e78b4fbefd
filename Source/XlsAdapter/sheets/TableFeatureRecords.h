#pragma once
// The tables Excel keeps in a binary file's sheet: one FEAT11 record (FEAT12 in later versions) per
// table, holding its list id, name, cells, header and totals row counts, whether it has a filter and
// its columns (names, totals functions and labels, calculated-column and totals formulas, the
// criteria of the filter), with LIST12 records of the same list id beside it naming its style and
// display name, and AUTOFILTER12 records of that id holding the criteria AUTOFILTER cannot. They
// stay among the sheet's table-feature records as read; their tables are read from them into the
// sheet's table model when the file opens, so that a package save writes each as a table part, and a
// binary save writes the records of a table only while the model still says what they say.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/sheets/TableFeatureWriter.h"
#include "XlsAdapter/sheets/settings/AutoFilterCriteria.h"

namespace Vexilo {

class IDataStream;
class TBaseRecord;
class TxBaseRecord;
class TSaveData;
class TSheet;

// One table's records as read.
struct TTableFeature {
  // A calculated column's or totals formula as its column stores it, read into the table once every
  // table of the sheet is known (its references name tables by list id).
  struct TColumnFormula {
    int32_t Column = 0;
    bool Totals = false;
    bool Array = false;  // a totals formula entered as an array formula
    TBytes Bytes;  // the size of the tokens, the tokens, what follows them
  };
  std::unique_ptr<TSheetTable> Table;  // nullptr when the records could not be read
  uint32_t ListId = 0;                 // 0 when not read
  std::u16string Name;                 // as far as read
  TXlsCellRange Range;                 // 0-based; no value when not read
  std::u16string Problem;              // what could not be read
  std::vector<int32_t> FilteredColumns;  // the columns (0-based in the table) its filter has criteria on
  // Its filter's criteria as its columns hold them and as its AUTOFILTER12 records hold them, each
  // column counted from the table's first.
  std::vector<TAutoFilterCriteria> Criteria;
  std::vector<TAutoFilter12Criteria> Criteria12;
  std::vector<TColumnFormula> Formulas;
  std::vector<TTableColumnKept> KeptColumns;  // what its columns hold beyond the model
  // The formats its LIST12 gives its parts (header, data and totals rows, borders) with their cell
  // styles, as the record holds them after its kind and list id; empty for none read.
  TBytes PartFormats;
  // What of a table read the model has no place for (a formula or filter that cannot be read).
  std::vector<std::u16string> LeftOut;
  // Those of them lost to a record read as damaged (a LIST12 cut short): its records are never written
  // back as read, and the damage is reported as the file opens.
  std::vector<std::u16string> Damage;
  std::vector<int32_t> Records;        // its records' positions in the list: FEAT, LIST12, AUTOFILTER12
};

// The formats a LIST12 gives a table's parts: of the header, data and totals rows and of the borders
// (the table's, the header row's, the totals row's), each the flags and blocks of a differential
// format (empty for none), and the names of the rows' cell styles (empty for none).
struct TTablePartFormats {
  TBytes Formats[6];
  std::u16string Styles[3];
};
// Reads them from the record's data after its kind and list id: the sizes and style numbers of the
// rows' formats, the borders' sizes, the formats in that order, then the name of each style numbered.
// False when the data ends before what it says.
bool ReadTablePartFormats(std::span<const uint8_t> data, TTablePartFormats& parts);

// The tables of a sheet's table-feature records (FEATHDR11, FEAT11, FEAT12, LIST12, AUTOFILTER12),
// in file order.
std::vector<TTableFeature> ReadTableFeatures(const TMiscRecordList& records);
// Adds the tables of the sheet's table-feature records to its table list, reporting (on the sheet
// being read) what of each a damaged record cost it.
void ReadSheetTableFeatures(TSheet& sheet);
// The table of the list id the records know it by: a table of the records, which has no part.
const TSheetTable* ModelTableOfList(const TSheetTableList& tables, uint32_t listId);
// The A1 text of a table's range for a report; empty when not known.
std::u16string TableRangeText(const TXlsCellRange& range);

// How a table's records as read stand to the table of the model: they say what it is, they say it
// but for its cells (which the FEAT record's ranges can follow), or they no longer say what it is
// (as records of which one was read as damaged never do).
enum class TTableRecordsState : uint8_t { Same, Moved, Changed };
TTableRecordsState TableRecordsState(const TSheetTable& now, const TTableFeature& feature,
                                     const TMiscRecordList& records);
// A copy of a FEAT record naming the table's cells in its header and first range.
std::unique_ptr<TBaseRecord> WithTableRange(const TxBaseRecord& record, const TXlsCellRange& range);

// Writes (stream given) or measures the sheet's table-feature records for a binary save: the records
// of a table the model no longer has as they say (moved, resized, renamed, changed or deleted) are
// left out, each such table reported once when written; every other record is written as read. A
// sheet the save holds records built for (TSaveData::TableFeatureRecords) writes those.
int64_t PutTableFeatureRecords(IDataStream* stream, TSaveData& save, const TSheet& sheet);

}  // namespace Vexilo
