/*
 * Lends a table part, for the length of one save, to each table that has none. The constructor
 * walks the sheets, reports what the save cannot carry, then changes ids, root attributes and
 * sheet relations in place, noting the earlier state as it goes. Restore puts that state back,
 * from the destructor or when the constructor fails. The object must therefore live until the
 * package is written, and the tables must stay where they are meanwhile, since it holds plain
 * pointers to them.
 */
#include "XlsAdapter/xlsx/XlsxBinaryTables.h"

#include <algorithm>
#include <memory>
#include <string>

#include "Core/base/SaveReport.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/sheets/TableFeatureRecords.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/XlsxTables.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kTablePartContentType =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";

// Looks through all sheets, as table ids must be unique in the whole workbook. Comparing addresses
// keeps a table from clashing with itself.
bool TableIdTaken(const TWorkbook& workbook, const TSheetTable& table) {
  for (int32_t s = 0; s < workbook.SheetCount(); ++s)
    for (int32_t i = 0; i < workbook.Sheets[s]->Tables.Count(); ++i)
      if (const TSheetTable& other = workbook.Sheets[s]->Tables[i]; &other != &table && other.Id == table.Id)
        return true;
  return false;
}

// The tables of the sheet's records that the save cannot carry: those not read, and the criteria of
// the filters of those read, which stay as the rows they hid.
void ReportTablesNotCarried(const TSheet& sheet, const std::u16string& sheetName) {
  for (const TTableFeature& feature : ReadTableFeatures(sheet.Features12)) {
    if (!feature.Table) {
      ReportLeftOut(std::make_unique<TXlsTableLeftOut>(
          u"A table whose records could not be read (" + feature.Problem +
              u") was left out of the save; its cells were kept.",
          sheetName, feature.Name, TableRangeText(feature.Range)));
      continue;
    }
    // By the list id: a copied sheet's table may have another name than its records give.
    const TSheetTable* table = ModelTableOfList(sheet.Tables, feature.ListId);
    // A list id with no table in the model gets no report, nor does a table that already has a
    // part.
    if (table == nullptr || table->Part != nullptr) continue;
    std::vector<int32_t> columns = feature.FilteredColumns;
    // Sorting brings equal columns together, which unique needs: 3, 1, 3 becomes 1, 3, and each
    // column is reported once.
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    for (const int32_t column : columns)
      ReportLeftOut(std::make_unique<TFilterCriteriaLeftOut>(
          u"The criteria of a table's filter were left out of the save; the rows it hid stay hidden.", sheetName,
          table->Range.Left + column, u"the filter of table " + table->DisplayName));
  }
}

}  // namespace

TBinaryTablePartsForSave::TBinaryTablePartsForSave(TWorkbook& workbook)
    : workbook_(workbook), storeCount_(workbook.Globals().KeptParts.Count()) {
  TKeptPartStore& store = workbook.Globals().KeptParts;
  int64_t partNumber = 1;
  try {
    for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
      TSheet& sheet = *workbook.Sheets[s];
      // Taken before any relation is added, so that Restore can cut the list back to this length.
      relatedCounts_.push_back(sheet.KeptParts.Related.size());
      // Must come before the loop below: once the tables have parts, the report would skip their
      // filter criteria.
      ReportTablesNotCarried(sheet, workbook.Globals().GetSheetName(s));
      for (int32_t i = 0; i < sheet.Tables.Count(); ++i) {
        TSheetTable& table = sheet.Tables[i];
        if (table.Part != nullptr) continue;
        // Noted before the first change to the table, so a failure in any later step can still be
        // undone.
        given_.push_back({&table, table.Id, table.RootAttributes});
        // The new id is set at once, so later checks see it: of two tables with id 1, the first
        // becomes 2 and the second keeps 1.
        if (table.Id <= 0 || TableIdTaken(workbook, table)) table.Id = LargestTableId(workbook) + 1;
        table.RootAttributes.insert(table.RootAttributes.begin(),
                                    TKeptAttribute{u"xmlns", u"", FromUtf8(kSpreadsheetMLNamespace)});
        auto part = std::make_unique<TKeptPart>();
        part->Name = store.FreePartName(u"/xl/tables/table", partNumber, u".xml");
        part->ContentType = kTablePartContentType;
        table.Part = &store.Add(std::move(part));
        sheet.KeptParts.Related.push_back({TKeptSheetElement::TablePart, OfficeRelationshipType(u"table"), table.Part});
      }
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the changes made so
    // far are undone here.
    Restore();
    throw;
  }
}

TBinaryTablePartsForSave::~TBinaryTablePartsForSave() { Restore(); }

void TBinaryTablePartsForSave::Restore() {
  for (TGivenPart& given : given_) {
    given.Table->Part = nullptr;
    given.Table->Id = given.Id;
    given.Table->RootAttributes = std::move(given.RootAttributes);
  }
  given_.clear();
  // After a failed constructor there may be fewer counts than sheets; the sheets without one were
  // not changed.
  for (size_t s = 0; s < relatedCounts_.size() && int32_t(s) < workbook_.SheetCount(); ++s)
    workbook_.Sheets[int32_t(s)]->KeptParts.Related.resize(relatedCounts_[s]);
  relatedCounts_.clear();
  // Dropped last, when no table or sheet relation points to these parts any more.
  workbook_.Globals().KeptParts.DropPartsAfter(storeCount_);
}

}  // namespace Vexilo
