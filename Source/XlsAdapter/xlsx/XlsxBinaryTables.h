#pragma once
// The tables of a binary file's sheets carried into a package. A table read from Excel's records of
// a binary file (sheets/TableFeatureRecords.h) has no table part: for one save, each gets one, which
// its sheet relates to as a package read keeps the table parts it meets, so that the save writes it
// from the table as it writes every other. Tables whose records could not be read, and the criteria
// of a table's filter, which the model does not read from the records, are reported as left out.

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
  };
  TWorkbook& workbook_;
  int32_t storeCount_ = 0;
  std::vector<size_t> relatedCounts_;  // of each sheet
  std::vector<TGivenPart> given_;
};

}  // namespace Vexilo
