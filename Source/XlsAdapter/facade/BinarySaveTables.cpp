// The tables of a package in a .xls save. A binary file has no table, but it holds one filter a
// sheet: where a sheet has no filter of its own, a table's filter becomes the sheet's filter for
// the save, as the package reader makes a sheet's own <autoFilter> one: its columns the filter's
// count (AUTOFILTERINFO), its header and data rows the sheet's hidden filter-database name, its
// filtered columns the filter's kept columns, which ConvertAutoFilters then writes as AUTOFILTER
// records, and FILTERMODE where it has criteria. The rows it hides then stay hidden by a filter,
// so SUBTOTAL and AGGREGATE leave them out of the saved file as they do in the workbook. Of several
// tables on a sheet the first whose filter has criteria (they decide results) gives the filter,
// else the first with a filter. Each table is reported, naming its sheet and cells, with what of
// it the file holds and what it left out (the table itself, its style, a filter the sheet had no
// room for).

#include <string>
#include <vector>

#include "Core/base/SaveReport.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/XlsNamedRange.h"
#include "XlsAdapter/facade/BinarySaveConversions.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

namespace Vexilo {

namespace {

// Whether the sheet's filter can be the table's: a filter needs the header row, and the binary grid
// must hold its cells.
bool TableFilterFits(const TSheetTable& table) {
  return table.HasFilter && table.HeaderRow && table.Range.Bottom <= TCellList::MaxBiff8Row &&
         table.Range.Right <= TCellList::MaxBiff8Col;
}

// A table a package part defines. A table read from a binary file's own table records has no part:
// a binary save writes those records, its filter among them, so it is neither converted nor reported.
bool TableOfPackagePart(const TSheetTable& table) { return table.Part != nullptr; }

// The table whose filter the sheet takes, nullptr for none.
const TSheetTable* TableFilterOfSheet(const TSheetTableList& tables) {
  const TSheetTable* first = nullptr;
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TSheetTable& table = tables[i];
    if (!TableOfPackagePart(table) || !TableFilterFits(table)) continue;
    if (!table.FilterColumns.empty()) return &table;
    if (first == nullptr) first = &table;
  }
  return first;
}

// A filtered column of the table as the sheet's filter keeps one: its element alone, with the
// prefix of a part that names its elements so bound on the element itself.
std::u16string FilterColumnMarkup(const TSheetTable& table, const TSheetTableFilterColumn& column) {
  return FromUtf8(FilterColumnXml(table, column));
}

void ReportTableLeftOut(const std::u16string& sheetName, const TSheetTable& table, bool filterKept) {
  const TXlsCellRange& r = table.Range;
  const std::u16string range = TExcelRange(r.Top, r.Left, r.Bottom, r.Right).A1Text();
  const bool filterLeftOut = table.HasFilter && !filterKept;
  const std::u16string style = table.HasStyle ? table.StyleName : std::u16string();
  std::u16string message = u"The table " + table.DisplayName + u" on " + range +
                           u" has no form in a .xls file and was left out of the save; its cells and formulas were "
                           u"kept, its references written as the ranges they denote";
  message += filterKept ? u", its filter as the sheet's filter." : u".";
  if (filterLeftOut)
    message += u" Its filter was left out: a sheet holds one filter, and this sheet had another, or the table's has "
               u"no place in it.";
  if (!style.empty()) message += u" Its style " + style + u" was left out.";
  auto report = std::make_unique<TTableLeftOut>(std::move(message), sheetName, table.DisplayName, range);
  report->FilterKept = filterKept;
  report->FilterLeftOut = filterLeftOut;
  report->Style = style;
  ReportLeftOut(std::move(report));
}

}  // namespace

void TBinarySaveConversions::ConvertTables() {
  TWorkbook& workbook = file_.Workbook();
  const std::vector<std::u16string> sheetNames = workbook.SheetNames();
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    TSheet& sheet = *workbook.Sheets[s];
    if (sheet.Tables.Count() == 0) continue;
    const bool ownFilter = sheet.HasAutoFilter() || workbook.GetAutoFilterRange(s).HasValue;
    const TSheetTable* filter = ownFilter ? nullptr : TableFilterOfSheet(sheet.Tables);
    if (filter != nullptr) GiveSheetTableFilter(s, *filter);
    for (int32_t i = 0; i < sheet.Tables.Count(); ++i)
      if (TableOfPackagePart(sheet.Tables[i]))
        ReportTableLeftOut(sheetNames[size_t(s)], sheet.Tables[i], &sheet.Tables[i] == filter);
  }
}

void TBinarySaveConversions::GiveSheetTableFilter(int32_t sheetIndex, const TSheetTable& table) {
  TWorkbook& workbook = file_.Workbook();
  TNameRecordList& names = workbook.Globals().Names;
  TSheet& sheet = *workbook.Sheets[sheetIndex];
  TSortAndFilter& sortAndFilter = sheet.SortAndFilter();
  TAutoFilter& filter = sortAndFilter.AutoFilter;
  const TXlsNamedRange range = TXlsNamedRange::CreateWithOptions(
      std::u16string(1, kBuiltInFilterDatabase), sheetIndex + 1, sheetIndex + 1,
      NameOptions::Hidden | NameOptions::BuiltIn, table.Range.Top + 1, table.Range.Left + 1, table.LastDataRow() + 1,
      table.Range.Right + 1, u"");
  std::unique_ptr<TNameRecord> made = TNameRecord::CreateFromNamedRange(range, file_);
  TTableFilterGiven given;
  given.Sheet = &sheet;
  given.FilterMode = sortAndFilter.FilterMode;
  given.KeptColumns = filter.FutureStorage.size();
  // A sheet without a filter may still have its name from one it had: that name takes the range.
  const int32_t existing = names.IndexOfName(sheetIndex, std::u16string(1, kBuiltInFilterDatabase));
  if (existing >= 0) {
    given.Name = names[existing];
    given.NameFormula = std::move(given.Name->Formula());
    given.Name->SetFormula(std::move(made->Formula()));
  } else {
    if (namesBefore_ < 0) namesBefore_ = names.Count();
    names.Add(std::move(made));
  }
  tableFilters_.push_back(std::move(given));
  filter.ColumnCount = table.Range.Right - table.Range.Left + 1;
  for (const TSheetTableFilterColumn& column : table.FilterColumns)
    filter.FutureStorage.push_back(FilterColumnMarkup(table, column));
  sortAndFilter.FilterMode = !table.FilterColumns.empty();
}

void TBinarySaveConversions::RestoreTableFilters() noexcept {
  for (TTableFilterGiven& given : tableFilters_) {
    TSortAndFilter& sortAndFilter = given.Sheet->SortAndFilter();
    sortAndFilter.AutoFilter.ColumnCount = -1;
    if (sortAndFilter.AutoFilter.FutureStorage.size() > given.KeptColumns)
      sortAndFilter.AutoFilter.FutureStorage.resize(given.KeptColumns);
    sortAndFilter.FilterMode = given.FilterMode;
    if (given.Name != nullptr) given.Name->SetFormula(std::move(given.NameFormula));
  }
  tableFilters_.clear();
}

}  // namespace Vexilo
