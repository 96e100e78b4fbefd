#pragma once
// The tables of a binary file's sheets carried into a package. A table read from Excel's records of
// a binary file (sheets/TableFeatureRecords.h) has no table part: for one save, each gets one, which
// its sheet relates to as a package read keeps the table parts it meets, so that the save writes it
// from the table as it writes every other, its filter's criteria as the records hold them among its
// filter columns, the format its columns' records give new rows (the data area's) as the column's
// differential format (dataDxfId, among the workbook's for the time of the save). Tables whose records
// could not be read, and what of a table read has no form in a part (a formula of no form the engine
// reads, a filter by colour, a format of new rows setting an alignment or a number format the
// workbook does not know), are reported as left out, one entry for each table.

#include <cstdint>
#include <vector>

#include "XlsAdapter/sheets/SheetTables.h"

namespace Vexilo {

class TWorkbook;

class TBinaryTablePartsForSave {
 public:
  explicit TBinaryTablePartsForSave(TWorkbook& workbook);
  // Takes the parts out again: the workbook is as it was before the save.
  ~TBinaryTablePartsForSave();
  TBinaryTablePartsForSave(const TBinaryTablePartsForSave&) = delete;
  TBinaryTablePartsForSave& operator=(const TBinaryTablePartsForSave&) = delete;

 private:
  void Restore();

  struct TGivenPart {
    TSheetTable* Table;
    int64_t Id;  // the table's id before the save
    std::vector<TKeptAttribute> RootAttributes;  // and its root element's attributes
    std::vector<TSheetTableFilterColumn> FilterColumns;  // and its filter's columns
    std::vector<std::vector<TKeptAttribute>> ColumnAttributes;  // and each column's attributes
  };
  TWorkbook& workbook_;
  int32_t storeCount_ = 0;
  size_t dxfCount_ = 0;  // of the workbook's differential formats before the save
  std::vector<size_t> relatedCounts_;  // of each sheet
  std::vector<TGivenPart> given_;
};

}  // namespace Vexilo
