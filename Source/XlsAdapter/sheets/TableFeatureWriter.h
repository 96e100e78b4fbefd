#pragma once
// The records a .xls save writes for a table of the model, as Excel writes them: one FEATHDR11 for
// the sheet's tables, then for each table a FEAT11 (its list id, cells, header and totals rows,
// filter flag, name and columns with their totals functions and labels, calculated-column and totals
// formulas and the criteria of its filter), an AUTOFILTER12 for each column whose criteria only that
// record holds, and the three LIST12 records Excel writes beside it: the formats of its parts (none),
// its style and its display name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/sheets/settings/AutoFilterCriteria.h"

namespace Vexilo {

class IColorContext;
class TConditionalFormatDefStandard;
class TMiscRecordList;
class TSheetTable;
class TxBaseRecord;

// What a column of a table's records holds that the model does not, as read: a table written anew
// keeps it for the column of that id, so that its records say what Excel's said but for what changed.
struct TTableColumnKept {
  uint32_t Id = 0;
  uint32_t DataType = 0, XmlType = 0;
  uint32_t Flags = 0;  // those of the column's flags the model does not decide
  std::u16string FieldName = u"0";
  TBytes TotalsFormat;  // the totals cell's format (DXFN12List), with its style
  uint32_t TotalsStyle = 0xFFFFFFFF;
  TBytes InsertRowFormat;  // the format of the column's new rows (DXFN12List), with its style
  uint32_t InsertRowStyle = 0xFFFFFFFF;
};

// A table made ready for its records by the save: the list id formulas name it by, its columns'
// formulas as their bytes (the size of the tokens, the tokens, an array formula's extra data; empty
// for none or for one that could not be written) and its filter's criteria, each column counted from
// the table's first.
struct TTableRecordsSource {
  struct TColumnFormulas {
    TBytes Calculated;
    TBytes Totals;
  };
  const TSheetTable* Table = nullptr;
  uint32_t ListId = 0;
  std::vector<TColumnFormulas> Formulas;  // one for each column
  // Each column's format of new rows (TableColumnFormat); none or empty: the one its records held.
  std::vector<TBytes> RowFormats;
  std::vector<TTableColumnKept> Kept;      // of the columns read from records, by id
  TBytes PartFormats;  // the formats of its parts as its LIST12 held them (TTableFeature); empty: none
  std::vector<TAutoFilterCriteria> Criteria;
  std::vector<TAutoFilter12Criteria> Criteria12;
  IColorContext* Colors = nullptr;  // the workbook's palette, for a colour of the criteria
};

// A column's format of new rows as Excel writes it in the column's data (DXFN12List, without the
// colours in full after it): the definition's font, borders and fill, and a number format: a
// built-in one by its id (below 164), one of the file's own by its code; none for id -1.
TBytes TableColumnFormat(const TConditionalFormatDefStandard& def, int32_t numberId, std::u16string_view numberCode,
                         IColorContext* colors);

// The FEATHDR11 that comes before the first table of a sheet.
std::unique_ptr<TxBaseRecord> TableFeatureHeaderRecord();
// Adds the table's records to the list. The table lies inside the binary grid.
void AddTableRecords(const TTableRecordsSource& source, TMiscRecordList& records);

}  // namespace Vexilo
