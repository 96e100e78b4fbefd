/*
 * Mends what the tables of a file break, in two stages. While a sheet is read, the overlap test
 * compares a new table with those the sheet's list already holds and, on a hit, reports it and
 * returns true so that the caller drops it. After reading, one pass over the workbook renames
 * tables with an invalid or repeated name. The overlap report takes its sheet name from
 * TReadingSheet, which must be set by then; the renaming pass sets its own per sheet.
 */
#include "XlsAdapter/sheets/TablesReadCheck.h"

#include <algorithm>
#include <memory>

#include "Core/base/CurrentSheet.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/TableReferences.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/sheets/TableFeatureRecords.h"

namespace Vexilo {

namespace {

// "R1C1", "r2c", "RC3": a cell in the other reference style.
bool IsR1C1TableName(std::u16string_view name) {
  size_t i = 0;
  // The digits may be absent, so "RC" and "r2c" match too, while "Rate" fails at its second
  // letter.
  const auto digits = [&] {
    while (i < name.size() && name[i] >= u'0' && name[i] <= u'9') ++i;
  };
  if (i >= name.size() || (name[i] != u'R' && name[i] != u'r')) return false;
  ++i;
  digits();
  if (i >= name.size() || (name[i] != u'C' && name[i] != u'c')) return false;
  ++i;
  digits();
  // Text left over makes it an ordinary name: "R1C1_Total" stops at i = 4 and gives false.
  return i == name.size();
}

bool TablesShareCells(const TXlsCellRange& a, const TXlsCellRange& b) {
  // Top, Bottom, Left and Right all belong to the range, so touching edges overlap: rows 1-5 and
  // 5-9 share row 5, while rows 1-5 and 6-9 fail at 6 <= 5.
  return a.Top <= b.Bottom && b.Top <= a.Bottom && a.Left <= b.Right && b.Left <= a.Right;
}

}  // namespace

bool IsValidTableName(std::u16string_view name) {
  bool builtIn = false;
  // The call fills builtIn, so it has to stand to the left of the test that reads it.
  return IsValidRangeName(name, builtIn) && !builtIn && !IsR1C1TableName(name);
}

std::u16string FirstFreeTableName(const std::function<bool(std::u16string_view)>& taken) {
  // Only the predicate ends the loop, so it must call some name free; among k tables one of the
  // first k + 1 names is.
  for (int32_t n = 1;; ++n)
    if (std::u16string name = u"Table" + IntToString(n); !taken(name)) return name;
}

bool TableOverlapsOthers(const TSheetTableList& tables, const TSheetTable& table) {
  const TSheetTable* other = nullptr;
  // The table must not be in the list yet, or it would be found to overlap itself.
  for (int32_t i = 0; i < tables.Count() && other == nullptr; ++i)
    if (TablesShareCells(tables[i].Range, table.Range)) other = &tables[i];
  if (other == nullptr) return false;
  const std::u16string range = TableRangeText(table.Range);
  std::u16string message = u"The table " + table.DisplayName + u" on " + range + u" shares cells with the table " +
                           other->DisplayName + u" read before it and was left out; its cells were kept.";
  if (table.Part != nullptr)
    ReportAndFree(std::make_unique<TTableLeftOut>(std::move(message), TReadingSheet::Name(), table.DisplayName, range));
  else
    ReportAndFree(std::make_unique<TXlsTableLeftOut>(std::move(message), TReadingSheet::Name(), table.DisplayName, range));
  return true;
}

void MendTablesRead(const std::vector<TSheet*>& sheets, const std::vector<std::u16string>& sheetNames) {
  // These point into the sheets' own lists, so no table may be added or removed during the pass.
  std::vector<const TSheetTable*> held;  // the tables before, in the order read
  const auto taken = [&](std::u16string_view name) {
    return std::any_of(held.begin(), held.end(), [&](const TSheetTable* t) { return SameTableName(t->DisplayName, name); });
  };
  // A name no table of the file has.
  const auto nameFree = [&](std::u16string_view name) {
    // Tables still to come count as well. With "Sales", "Sales", "Table1" the second becomes
    // "Table2"; a look at the earlier tables alone would give it "Table1" and force the third to
    // change.
    for (const TSheet* sheet : sheets)
      for (int32_t i = 0; i < sheet->Tables.Count(); ++i)
        if (SameTableName(sheet->Tables[i].DisplayName, name)) return false;
    return true;
  };
  for (size_t s = 0; s < sheets.size(); ++s) {
    TSheet& sheet = *sheets[s];
    const TReadingSheet reading(s < sheetNames.size() ? sheetNames[s] : std::u16string());
    for (int32_t i = 0; i < sheet.Tables.Count(); ++i) {
      TSheetTable& table = sheet.Tables[i];
      // A package's formulas may name its table as the part does (Excel's own reader of formulas
      // takes "T2[Qty]" for the table): such a name stays; a binary file's formulas name a table
      // by its list id, so that its table takes a name Excel allows.
      const bool invalid = table.Part == nullptr && !IsValidTableName(table.DisplayName);
      if (invalid || taken(table.DisplayName)) {
        const std::u16string name = FirstFreeTableName([&](std::u16string_view n) { return !nameFree(n); });
        const std::u16string range = TableRangeText(table.Range);
        // Reported before the assignment below, since the message quotes the old name, cut to 255
        // characters.
        ReportAndFree(std::make_unique<TFileValueMended>(
            u"The table on " + range + u" has a name no table may carry or another table has (\"" +
                table.DisplayName.substr(0, 255) + u"\"); it was named " + name + u".",
            table.DisplayName, range));
        table.DisplayName = table.Name = name;
        ++table.Edits;
        sheet.Tables.Changed();
      }
      // Added only after its own test, otherwise the table would find its own name taken.
      held.push_back(&table);
    }
  }
}

}  // namespace Vexilo
