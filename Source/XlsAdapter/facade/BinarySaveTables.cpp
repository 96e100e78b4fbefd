// The tables of the model in a .xls save. A binary file holds a table in its sheet's table-feature
// records (FEAT11 with its LIST12 and AUTOFILTER12 records): a table whose records as read still say
// what it is keeps them (moved with its cells where it moved), every other table (read from a
// package, renamed, resized, its columns renamed, copied with its sheet) is written anew from the
// model, its column formulas as the ptgList tokens such records hold and its filter's criteria as
// its columns' AUTOFILTER bodies (AUTOFILTER12 where only that holds them). What a binary file has no
// form for of a table (its sort state, an extension list, a formula or criteria of no binary form)
// is reported, one entry for each table. A table whose cells lie beyond the binary grid has no form
// at all: it is left out, reported, and where the sheet has no filter of its own its filter becomes
// the sheet's, as the package reader makes a sheet's own <autoFilter> one: its columns the filter's
// count (AUTOFILTERINFO), its header and data rows the sheet's hidden filter-database name, its
// filtered columns the filter's kept columns, which ConvertAutoFilters then writes as AUTOFILTER
// records, and FILTERMODE where it has criteria.

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/base/SaveReport.h"
#include "Core/base/TablePartsLeftOut.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/BuiltInNames.h"
#include "Core/formula/FormulaConvertInternalToBiff8.h"
#include "Core/formula/TableReferences.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/facade/BinarySaveConversions.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/TableFeatureRecords.h"
#include "XlsAdapter/sheets/TableFeatureWriter.h"
#include "XlsAdapter/sheets/TablesReadCheck.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "Core/cells/ConditionalFormatDef.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/xlsx/sheets/XlsxCondFmts.h"
#include "XlsAdapter/xlsx/tables/XlsxFilterColumns.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

namespace Vexilo {

namespace {

// Whether the sheet's filter can be the table's: a filter needs the header row, and the binary grid
// must hold its cells.
bool TableFilterFits(const TSheetTable& table) {
  return table.HasFilter && table.HeaderRow && table.Range.Bottom <= TCellList::MaxBiff8Row &&
         table.Range.Right <= TCellList::MaxBiff8Col;
}

// Whether the binary grid holds the table's cells: a table beyond it has no form in a .xls file.
bool TableFitsGrid(const TSheetTable& table) {
  return table.Range.Bottom <= TCellList::MaxBiff8Row && table.Range.Right <= TCellList::MaxBiff8Col;
}

// The table whose filter the sheet takes, nullptr for none: one the save leaves out.
const TSheetTable* TableFilterOfSheet(const TSheetTableList& tables) {
  const TSheetTable* first = nullptr;
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TSheetTable& table = tables[i];
    if (TableFitsGrid(table) || !TableFilterFits(table)) continue;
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

using TListIds = std::map<const TSheetTable*, uint32_t>;

// The list id each table the save writes has in it, by which formulas of table records name it: a
// table read from a binary file keeps the one its records give it, every other table takes its
// part's id where no table before it has that one, else one above every id.
TListIds TableListIds(const std::vector<TSheetTable*>& tables) {
  constexpr int64_t kLargestId = 0x7FFFFFFF;
  uint32_t largest = 0;
  for (const TSheetTable* table : tables)
    if (table->Id > 0 && table->Id <= kLargestId) largest = std::max(largest, uint32_t(table->Id));
  TListIds ids;
  std::set<uint32_t> taken;
  for (const bool binary : {true, false})
    for (const TSheetTable* table : tables) {
      if ((table->Part == nullptr) != binary) continue;
      const bool own = table->Id > 0 && table->Id <= kLargestId && taken.insert(uint32_t(table->Id)).second;
      ids[table] = own ? uint32_t(table->Id) : ++largest;
    }
  return ids;
}

// The tables the save writes, for the ptgList tokens of their formulas: found by the name formulas
// use, or (no name) the table the formula stands in.
class TSaveListIds : public IBiff8ListIds {
 public:
  TSaveListIds(const TListIds& ids, const TSheetTable& own) : ids_(ids), own_(own) {}
  bool FindListId(std::u16string_view name, uint32_t& listId, std::vector<std::u16string>& columns) const override {
    const TSheetTable* table = name.empty() ? &own_ : nullptr;
    for (auto i = ids_.begin(); table == nullptr && i != ids_.end(); ++i)
      if (SameTableName(i->first->DisplayName, name)) table = i->first;
    const auto id = table != nullptr ? ids_.find(table) : ids_.end();
    if (id == ids_.end()) return false;
    listId = id->second;
    columns.clear();
    for (const TSheetTableColumn& column : table->Columns) columns.push_back(column.Name);
    return true;
  }

 private:
  const TListIds& ids_;
  const TSheetTable& own_;
};

// A column's formula as a table's records hold it: the size of its tokens, the tokens, an array
// formula's extra data; read at the column's first data row, as the reader reads it. Nothing when the
// engine cannot read it or a binary file cannot hold it.
std::optional<TBytes> ColumnFormulaBytes(TXlsFile& file, const TSheetTable& table, int32_t sheet, int32_t column,
                                         const std::u16string& text, const IBiff8ListIds& lists) {
  const int32_t row = table.FirstDataRow(), col = table.Range.Left + column;
  try {
    std::unique_ptr<TParsedTokenList> tokens = ParseTableFormula(file, text, sheet, row, col);
    if (!tokens) tokens = ParseTableRangesFormula(file, text, sheet, row, col);
    if (!tokens) return std::nullopt;
    const TBiff8FormulaBytes written = ConvertTableFormulaToBiff8(&file.Workbook().Globals().Names, *tokens, lists);
    if (written.ReplacedTokens > 0 || written.Data.size() + 2 > 0xFFFF) return std::nullopt;
    TBytes bytes{uint8_t(written.TokenLength), uint8_t(written.TokenLength >> 8)};
    bytes.insert(bytes.end(), written.Data.begin(), written.Data.end());
    return bytes;
  } catch (const EVexiloException&) {
    return std::nullopt;  // a formula of no form a binary file holds (a row beyond its grid, ...)
  } catch (const EPlatformError&) {
    return std::nullopt;
  }
}

// The criteria of the table's filter as its records hold them: those of its part's filter columns,
// or, for a table read from records, those its records held while its columns are where they were.
void GiveTableCriteria(TTableRecordsSource& source, const TTableFeature* feature, const std::vector<std::u16string>& dxfs,
                       std::vector<std::u16string>& leftOut) {
  const TSheetTable& table = *source.Table;
  if (!table.HasFilter) return;
  for (const TSheetTableFilterColumn& column : table.FilterColumns) {
    TAutoFilterCriteria criteria;
    std::optional<TAutoFilter12Criteria> extended;
    std::u16string what;
    const std::u16string name =
        column.Column < int32_t(table.Columns.size()) ? table.Columns[size_t(column.Column)].Name : u"";
    if (!ReadFilterColumnMarkup(FromUtf8(FilterColumnXml(table, column)), dxfs, criteria, extended, what)) {
      if (!what.empty()) leftOut.push_back(u"the filter of column " + name + u" (" + what + u")");
      continue;
    }
    // AUTOFILTER12 holds what AUTOFILTER cannot; AUTOFILTER keeps what it has a form for too.
    if (!extended || criteria.Conditions[0].Kind != TFilterValueKind::None) source.Criteria.push_back(criteria);
    if (extended) {
      extended->Column = criteria.Column;
      source.Criteria12.push_back(std::move(*extended));
    }
  }
  if (!table.FilterColumns.empty() || feature == nullptr || !feature->Table) return;
  if (feature->Criteria.empty() && feature->Criteria12.empty()) return;
  if (table.Range.Left != feature->Range.Left || table.Columns.size() != feature->Table->Columns.size())
    return leftOut.push_back(u"the criteria of its filter, whose columns changed");
  source.Criteria = feature->Criteria;
  source.Criteria12 = feature->Criteria12;
}

// The format of new rows the column's part names (dataDxfId) as the column's records hold it: its
// font, borders, fill and number format; empty where it names none or none that can be written.
// What of it the records cannot hold goes to leftOut.
TBytes ColumnRowFormat(const TSheetTableColumn& column, const std::vector<std::u16string>& dxfs, IColorContext* colors,
                       std::vector<std::u16string>& leftOut) {
  const auto attribute = std::find_if(column.OtherAttributes.begin(), column.OtherAttributes.end(),
                                      [](const TKeptAttribute& a) { return a.Prefix.empty() && a.Name == u"dataDxfId"; });
  if (attribute == column.OtherAttributes.end()) return {};
  const std::string digits = ToUtf8(attribute->Value);
  size_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  const std::u16string what = u"the format of new rows of column " + column.Name;
  if (error != std::errc() || end != digits.data() + digits.size() || id >= dxfs.size()) {
    leftOut.push_back(what + u" (a format the styles do not hold)");
    return {};
  }
  bool cut = false;
  TDxfNumberFormat number;
  const TConditionalFormatDefStandard def = RuleFormatOfDxf(dxfs[id], cut, &number);
  if (number.Id >= kFirstCustomFormat && number.Code.empty()) {
    cut = true;
    number.Id = -1;
  }
  const bool written = number.Id >= 0 || def.HasFontFormat() || def.HasBorderFormat() || def.HasFillFormat();
  if (cut)
    leftOut.push_back((written ? u"part of " : u"") + what +
                      u" (an alignment, a protection, a font's name or a gradient, which its records cannot hold)");
  return written ? TableColumnFormat(def, number.Id, number.Code, colors) : TBytes();
}

// What a binary file has no form for of the table beyond its formulas, filter and its columns'
// formats of new rows (ColumnRowFormat says what of those it cannot write).
void NoteTableLeftOut(const TSheetTable& table, std::vector<std::u16string>& leftOut) {
  if (table.HasSort) leftOut.push_back(u"its sort state");
  if (!table.FilterOtherChildren.empty()) leftOut.push_back(u"the sort state of its filter");
  if (!table.OtherChildren.empty()) leftOut.push_back(u"its extension list");
  const auto format = [](const TKeptAttribute& a) {
    return a.Name.ends_with(u"DxfId") || a.Name.ends_with(u"CellStyle");
  };
  bool formats = std::any_of(table.RootAttributes.begin(), table.RootAttributes.end(), format);
  for (const TSheetTableColumn& column : table.Columns) {
    formats = formats || std::any_of(column.OtherAttributes.begin(), column.OtherAttributes.end(), [&](const TKeptAttribute& a) {
                return format(a) && !(a.Prefix.empty() && a.Name == u"dataDxfId");
              });
    if (!column.OtherChildren.empty()) leftOut.push_back(u"the XML mapping or extensions of column " + column.Name);
  }
  if (formats) leftOut.push_back(u"the formats its part gives its rows and columns beyond their cells' own");
}

void ReportTableWritten(const std::u16string& sheetName, const TSheetTable& table,
                        const std::vector<std::u16string>& leftOut) {
  if (leftOut.empty()) return;
  std::u16string list;
  for (const std::u16string& what : leftOut) list += (list.empty() ? u"" : u"; ") + what;
  const std::u16string range = TableRangeText(table.Range);
  const std::u16string message = u"Of the table " + table.DisplayName + u" on " + range +
                                 u", what a .xls file has no form for was left out of the save (" + list +
                                 u"); the table, its cells and formulas were kept.";
  ReportLeftOut(std::make_unique<TTablePartsLeftOut>(message, sheetName, table.DisplayName, range));
}

}  // namespace

void TBinarySaveConversions::ConvertTables() {
  TWorkbook& workbook = file_.Workbook();
  const std::vector<std::u16string> sheetNames = workbook.SheetNames();
  std::vector<TSheetTable*> written = PackageTables(workbook);
  std::erase_if(written, [](const TSheetTable* table) { return !TableFitsGrid(*table); });
  const TListIds ids = TableListIds(written);
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    TSheet& sheet = *workbook.Sheets[s];
    WriteSheetTableRecords(s, ids, sheetNames[size_t(s)]);
    if (sheet.Tables.Count() == 0) continue;
    const bool ownFilter = sheet.HasAutoFilter() || workbook.GetAutoFilterRange(s).HasValue;
    const TSheetTable* filter = ownFilter ? nullptr : TableFilterOfSheet(sheet.Tables);
    if (filter != nullptr) GiveSheetTableFilter(s, *filter);
    for (int32_t i = 0; i < sheet.Tables.Count(); ++i)
      if (!TableFitsGrid(sheet.Tables[i]))
        ReportTableLeftOut(sheetNames[size_t(s)], sheet.Tables[i], &sheet.Tables[i] == filter);
  }
}

void TBinarySaveConversions::WriteSheetTableRecords(int32_t sheetIndex, const TListIds& ids,
                                                    const std::u16string& sheetName) {
  TSheet& sheet = *file_.Workbook().Sheets[sheetIndex];
  const TMiscRecordList& read = sheet.Features12;
  const std::vector<TTableFeature> features = ReadTableFeatures(read);
  // Each record as read: kept, left out (its table changed or went) or moved with its table.
  enum class TKeep : uint8_t { AsRead, LeftOut, Moved };
  std::vector<TKeep> keep(size_t(read.Count()), TKeep::AsRead);
  std::vector<const TSheetTable*> keptTables;
  bool changed = false;
  for (const TTableFeature& feature : features) {
    if (!feature.Table) continue;  // records of no table the model holds: written as read
    const TSheetTable* now = ModelTableOfList(sheet.Tables, feature.ListId);
    const auto id = now != nullptr ? ids.find(now) : ids.end();
    const TTableRecordsState state = id != ids.end() && id->second == feature.ListId
                                         ? TableRecordsState(*now, feature, read)
                                         : TTableRecordsState::Changed;
    if (state != TTableRecordsState::Changed) keptTables.push_back(now);
    if (state == TTableRecordsState::Same) continue;
    changed = true;
    if (state == TTableRecordsState::Moved) keep[size_t(feature.Records.front())] = TKeep::Moved;
    else
      for (const int32_t i : feature.Records) keep[size_t(i)] = TKeep::LeftOut;
  }
  std::vector<const TSheetTable*> built;
  for (int32_t i = 0; i < sheet.Tables.Count(); ++i)
    if (ids.contains(&sheet.Tables[i]) &&
        std::find(keptTables.begin(), keptTables.end(), &sheet.Tables[i]) == keptTables.end())
      built.push_back(&sheet.Tables[i]);
  if (!changed && built.empty()) return;
  auto records = std::make_unique<TMiscRecordList>();
  bool header = false;
  for (int32_t i = 0; i < read.Count(); ++i) header = header || (keep[size_t(i)] != TKeep::LeftOut && read[i]->GetId() == 0x0871);
  if (!header && !built.empty()) records->Add(TableFeatureHeaderRecord());
  for (int32_t i = 0; i < read.Count(); ++i) {
    if (keep[size_t(i)] == TKeep::LeftOut) continue;
    if (keep[size_t(i)] == TKeep::AsRead) {
      records->Add(read[i]->Clone());
      continue;
    }
    const TSheetTable* table = nullptr;
    for (const TTableFeature& feature : features)
      if (!feature.Records.empty() && feature.Records.front() == i) table = ModelTableOfList(sheet.Tables, feature.ListId);
    records->Add(WithTableRange(*static_cast<const TxBaseRecord*>(read[i]), table->Range));
  }
  for (const TSheetTable* table : built) {
    TTableRecordsSource source;
    source.Table = table;
    source.ListId = ids.at(table);
    source.Colors = &file_;
    // The records the table was read from, whose columns' data beyond the model it keeps.
    const TTableFeature* feature = nullptr;
    for (const TTableFeature& f : features)
      if (f.Table && table->Part == nullptr && int64_t(f.ListId) == table->Id) feature = &f;
    if (feature != nullptr) source.Kept = feature->KeptColumns, source.PartFormats = feature->PartFormats;
    std::vector<std::u16string> leftOut;
    const TSaveListIds lists(ids, *table);
    for (size_t c = 0; c < table->Columns.size(); ++c) {
      const TSheetTableColumn& column = table->Columns[c];
      TTableRecordsSource::TColumnFormulas& formulas = source.Formulas.emplace_back();
      const auto bytes = [&](const std::u16string& text, std::u16string_view what) {
        if (text.empty()) return TBytes();
        std::optional<TBytes> made = ColumnFormulaBytes(file_, *table, sheetIndex, int32_t(c), text, lists);
        if (!made) leftOut.push_back(std::u16string(what) + u" of column " + column.Name);
        return made ? std::move(*made) : TBytes();
      };
      formulas.Calculated = bytes(column.CalculatedFormula, u"the calculated-column formula");
      if (column.TotalsFunction == u"custom") formulas.Totals = bytes(column.TotalsFormula, u"the totals formula");
      source.RowFormats.push_back(ColumnRowFormat(column, file_.Workbook().Globals().XlsxDxfs, &file_, leftOut));
    }
    GiveTableCriteria(source, feature, file_.Workbook().Globals().XlsxDxfs, leftOut);
    NoteTableLeftOut(*table, leftOut);
    // A package's table whose name no table may carry (its formulas named it so) takes a free one in
    // the file, whose formulas hold ranges for its references.
    TSheetTable named;
    if (!IsValidTableName(table->DisplayName)) {
      named = *table;
      named.DisplayName = FirstFreeTableName([&](std::u16string_view name) {
        return SameTableName(table->DisplayName, name) ||
               std::any_of(ids.begin(), ids.end(), [&](const auto& t) { return SameTableName(t.first->DisplayName, name); });
      });
      named.Name = named.DisplayName;
      leftOut.push_back(u"its name, which no table may carry: it is " + named.DisplayName + u" in the file");
      source.Table = &named;
    }
    AddTableRecords(source, *records);
    ReportTableWritten(sheetName, *table, leftOut);
  }
  tableRecords_.emplace_back(&sheet, std::move(records));
}

void TBinarySaveConversions::PrepareSave(TSaveData& save) const {
  for (const auto& [sheet, records] : tableRecords_) save.TableFeatureRecords.emplace_back(sheet, records.get());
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
  tableRecords_.clear();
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
