#pragma once
// A .xls save of a workbook read from a package: content the package keeps in a form of its own is
// converted into the records a binary file holds it in, for the time of the save, and taken away
// again afterwards, so that the workbook (and a later package save) keeps the package's form alone.
// What a binary file cannot hold is reported into the save's report, where the save passes it by.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Core/formula/tokens/ParsedTokenList.h"
#include "XlsAdapter/ole2/Ole2NewFile.h"
#include "XlsAdapter/sheets/KeptFormula.h"

namespace Vexilo {

class TArrayRecord;
class TFormulaRecord;
class TNameRecord;
class TAutoFilter;
class TMiscRecordList;
class TSaveData;
class TSheet;
class TSheetTable;
class TSupBookRecord;
class TXlsFile;
class TSheetTable;

class TBinarySaveConversions {
 public:
  // Converts the cached values of other workbooks (a link part's sheetDataSet into XCT and CRN), the
  // newer validation rules of the sheets' extension lists (into the sheets' rules), the sheets'
  // conditional formats (into CONDFMT blocks after the sheets' own), the embedded objects (into
  // pictures whose OBJ names a storage, which Storages gives) and the lines kept as VML markup (into
  // lines of the sheets' drawings), the filter of a table (into the filter of its sheet, where the sheet has none) and
  // the criteria of the filtered columns (into AUTOFILTER records), gives the
  // formulas kept as their text for their table references (cells and names) the ranges those references denote,
  // and renumbers the number formats whose ids lie beyond the binary range (a package's may take any id) into free
  // ids of it, the XFs following them.
  explicit TBinarySaveConversions(TXlsFile& file);
  ~TBinarySaveConversions();
  TBinarySaveConversions(const TBinarySaveConversions&) = delete;
  TBinarySaveConversions& operator=(const TBinarySaveConversions&) = delete;

  // The streams of the embedded objects' storages, for the kept streams of the save.
  const std::vector<TOle2NewEntry>& Storages() const { return storages_; }
  // Gives the save what it writes in place of records read: the table-feature records built for the
  // sheets whose tables their records no longer say, held by this object for the time of the save.
  void PrepareSave(TSaveData& save) const;

 private:
  void ConvertExternalCaches();
  void ConvertNewerValidations();
  void ConvertCondFmts();
  void ConvertEmbeddedObjects();
  void ConvertVmlLines();
  void LeaveOutVmlShape(std::u16string_view markup, const std::set<int64_t>& entryShapes, const std::u16string& sheetName);
  // Reports what the package kept that no conversion turns into records (BinarySaveLeftOut.cpp).
  void LeaveOutPackageParts();
  void ConvertTableReferences();
  void ConvertRuleTableReferences(const std::vector<TSheetTable*>& tables);
  void RestoreTableReferences() noexcept;
  // Gives each sheet without a filter of its own the filter of one of its tables, and reports each
  // table (BinarySaveTables.cpp).
  void ConvertTables();
  void GiveSheetTableFilter(int32_t sheetIndex, const TSheetTable& table);
  // Gives the sheet the table-feature records the save writes, where its tables are not all as
  // their records as read say: each table by the list id ids gives it.
  void WriteSheetTableRecords(int32_t sheetIndex, const std::map<const TSheetTable*, uint32_t>& ids,
                              const std::u16string& sheetName);
  void RestoreTableFilters() noexcept;
  void RenumberFormats();
  void RestoreFormatIds() noexcept;
  void ConvertAutoFilters();
  // A hidden name of the workbook for a list over another sheet's cells; the rule lists the name.
  std::u16string ListName(const std::u16string& formula);
  // Takes away what the conversions added.
  void Restore() noexcept;

  TXlsFile& file_;
  std::vector<TSupBookRecord*> filledBooks_;  // books whose cached records this save made
  std::vector<std::pair<TSheet*, int32_t>> sheetRules_;  // each sheet given rules, its count before
  std::vector<std::pair<TSheet*, int32_t>> sheetBlocks_;  // each sheet given blocks, its count before
  int32_t namesBefore_ = -1;  // the name count before the first list name, -1 for none made
  std::vector<std::pair<TSheet*, int32_t>> addedObjects_;  // each embedded object's picture, by index
  std::vector<TOle2NewEntry> storages_;
  // The formulas given ranges for their table references, with the tokens they had.
  std::vector<std::pair<TFormulaRecord*, TParsedTokenList>> tableFormulas_;
  std::vector<std::pair<TArrayRecord*, TParsedTokenList>> tableArrays_;
  std::vector<std::pair<TNameRecord*, TParsedTokenList>> tableNames_;
  std::vector<std::pair<TKeptFormula*, TKeptFormula>> tableRules_;  // each rule formula given ranges, as it was
  std::vector<std::pair<int32_t, int32_t>> renumbered_;  // each format's (id, id for the save)
  std::vector<int32_t> renumberedCellXFs_, renumberedStyleXFs_;  // the XFs that follow them
  std::vector<std::pair<TAutoFilter*, int32_t>> filterRecords_;  // each filter given records, its count before
  // Each sheet given a table's filter: its filter-mode flag and count of kept filter columns before,
  // and the sheet's filter-database name the save gave the table's range, with the formula it had
  // (no name: one made for the save, among the names after namesBefore_).
  struct TTableFilterGiven {
    TSheet* Sheet = nullptr;
    bool FilterMode = false;
    size_t KeptColumns = 0;
    TNameRecord* Name = nullptr;
    TParsedTokenList NameFormula;
  };
  std::vector<TTableFilterGiven> tableFilters_;
  // The table-feature records built for the save of each sheet given some.
  std::vector<std::pair<TSheet*, std::unique_ptr<TMiscRecordList>>> tableRecords_;
};

}  // namespace Vexilo
