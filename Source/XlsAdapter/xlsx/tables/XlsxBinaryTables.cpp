#include "XlsAdapter/xlsx/tables/XlsxBinaryTables.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "Core/base/SaveReport.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/sheets/TableFeatureRecords.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/sheets/XlsxCondFmts.h"
#include "XlsAdapter/xlsx/tables/XlsxFilterColumns.h"
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kTablePartContentType =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";

bool TableIdTaken(const TWorkbook& workbook, const TSheetTable& table) {
  for (int32_t s = 0; s < workbook.SheetCount(); ++s)
    for (int32_t i = 0; i < workbook.Sheets[s]->Tables.Count(); ++i)
      if (const TSheetTable& other = workbook.Sheets[s]->Tables[i]; &other != &table && other.Id == table.Id)
        return true;
  return false;
}

// The records a table of the model was read from: those of its list id.
const TTableFeature* FeatureOfTable(const std::vector<TTableFeature>& features, const TSheetTable& table) {
  for (const TTableFeature& feature : features)
    if (feature.Table && feature.ListId != 0 && int64_t(feature.ListId) == table.Id) return &feature;
  return nullptr;
}

// A filterColumn element as the table model keeps one: its column and its content.
std::optional<TSheetTableFilterColumn> FilterColumnOfMarkup(const TMemoryStream& markup) {
  const TBytes& bytes = markup.Bytes();
  if (bytes.empty()) return std::nullopt;  // criteria that filter nothing
  TReadOnlyMemoryStream stream(bytes.data(), int64_t(bytes.size()));
  TXmlReader xml(stream);
  if (!xml.NextTag() || xml.LocalNameUtf8() != "filterColumn") return std::nullopt;
  TSheetTableFilterColumn column;
  const std::string_view id = xml.GetAttributeUtf8("colId");
  std::from_chars(id.data(), id.data() + id.size(), column.Column);
  column.Content = ToUtf8(xml.ReadInnerXml());
  return column;
}

// What of the sheet's tables (their filters, their columns' formats) has no form in a part: the
// table, and what.
using TFiltersLeftOut = std::vector<std::pair<const TSheetTable*, std::u16string>>;

// The id under which the workbook knows a number format of the file's own; -1 for none.
int32_t FormatIdOfText(const TFormatRecordList& formats, const std::u16string& text) {
  for (int32_t id = kFirstCustomFormat; id < formats.Count(); ++id)
    if (const TFormatRecord* format = formats.GetItem(id); format != nullptr && format->Text == text) return id;
  return -1;
}

// The "dxf" element of a format of new rows as a column's records hold it (DXFN12List: the flags and
// blocks of a differential format, the colours in full after them, which the palette's stand for):
// its number format, font, fill and borders. Nothing, with what stands in the way, when the format
// sets what a table's differential format here cannot carry (an alignment, a protection) or a
// number format the workbook does not know, or cannot be read.
std::optional<std::u16string> RowFormatDxf(const TBytes& bytes, const TFormatRecordList& formats, std::u16string& why) {
  TConditionalFormatDefStandard def;
  if (ReadFormatBlocks(bytes, def) == 0) return why = u"a format that could not be read", std::nullopt;
  if (FormatSetsLayout(bytes)) return why = u"an alignment or protection", std::nullopt;
  int32_t id = -1;
  std::u16string code;
  if (ReadFormatNumber(bytes, id, code)) {
    if (id < 0) id = FormatIdOfText(formats, code);
    else code = formats.GetFormat(id);
    if (id < 0) return why = u"a number format the workbook does not hold", std::nullopt;
  }
  TMemoryStream markup;
  {
    TOpenXmlWriter writer(markup, TOpenXmlWriter::TFragment{});
    WriteRuleDxf(writer, def, id, code);
    writer.Close();
  }
  return FromUtf8(std::string_view(reinterpret_cast<const char*>(markup.Bytes().data()), markup.Bytes().size()));
}

// The format the records give a part of the table, as the attribute of its element naming one of the
// workbook's differential formats (the format added to them); what cannot be carried goes to leftOut
// as `what`.
void GiveFormat(std::vector<TKeptAttribute>& attributes, std::u16string_view name, const TBytes& bytes,
                std::vector<std::u16string>& dxfs, const TFormatRecordList& formats, TSheetTable& table,
                const std::u16string& what, TFiltersLeftOut& leftOut) {
  if (bytes.empty()) return;
  std::u16string why;
  std::optional<std::u16string> dxf = RowFormatDxf(bytes, formats, why);
  if (!dxf) return leftOut.push_back({&table, what + u" (" + why + u")"});
  attributes.push_back({u"", std::u16string(name), IntToString(int32_t(dxfs.size()))});
  dxfs.push_back(std::move(*dxf));
}

// Each column of the table whose records give new rows or its totals cell a format takes that format
// among the workbook's differential formats, as its data area's (dataDxfId) and its totals cell's
// (totalsRowDxfId). A totals cell's style the records name by its number has no name here.
void GiveColumnFormats(TSheetTable& table, const TTableFeature& feature, std::vector<std::u16string>& dxfs,
                       const TFormatRecordList& formats, TFiltersLeftOut& leftOut) {
  for (TSheetTableColumn& column : table.Columns) {
    const auto kept = std::find_if(feature.KeptColumns.begin(), feature.KeptColumns.end(),
                                   [&](const TTableColumnKept& k) { return int64_t(k.Id) == column.Id; });
    if (kept == feature.KeptColumns.end()) continue;
    GiveFormat(column.OtherAttributes, u"dataDxfId", kept->InsertRowFormat, dxfs, formats, table,
               u"the format of new rows of column " + column.Name, leftOut);
    GiveFormat(column.OtherAttributes, u"totalsRowDxfId", kept->TotalsFormat, dxfs, formats, table,
               u"the format of the totals cell of column " + column.Name, leftOut);
    if (kept->TotalsStyle != 0xFFFFFFFF)
      leftOut.push_back({&table, u"the cell style of the totals cell of column " + column.Name});
  }
}

// The formats the table's LIST12 gives its parts: each becomes the table's attribute naming a
// differential format or a cell style.
void GivePartFormats(TSheetTable& table, const TTableFeature& feature, std::vector<std::u16string>& dxfs,
                     const TFormatRecordList& formats, TFiltersLeftOut& leftOut) {
  TTablePartFormats parts;
  if (feature.PartFormats.empty() || !ReadTablePartFormats(feature.PartFormats, parts)) return;
  struct TPart {
    std::u16string_view Dxf, Style, What;
  };
  static constexpr TPart kParts[] = {
      {u"headerRowDxfId", u"headerRowCellStyle", u"the format of its header row"},
      {u"dataDxfId", u"dataCellStyle", u"the format of its data rows"},
      {u"totalsRowDxfId", u"totalsRowCellStyle", u"the format of its totals row"},
      {u"tableBorderDxfId", u"", u"the format of its border"},
      {u"headerRowBorderDxfId", u"", u"the format of its header row's border"},
      {u"totalsRowBorderDxfId", u"", u"the format of its totals row's border"},
  };
  for (size_t i = 0; i < std::size(kParts); ++i) {
    GiveFormat(table.RootAttributes, kParts[i].Dxf, parts.Formats[i], dxfs, formats, table,
               std::u16string(kParts[i].What), leftOut);
    if (i < 3 && !parts.Styles[i].empty())
      table.RootAttributes.push_back({u"", std::u16string(kParts[i].Style), parts.Styles[i]});
  }
}

// The criteria of a table's filter, as its records hold them, written by the package's writer of
// filter columns into the table's filter: AUTOFILTER12's where it has a form for them (a colour
// has none: the table's part names no format), else the column's own. What has no form in a part
// goes to leftOut.
void GiveRecordFilterColumns(TSheetTable& table, const TTableFeature& feature, TFiltersLeftOut& leftOut) {
  std::vector<int32_t> order;
  for (const TAutoFilterCriteria& criteria : feature.Criteria) order.push_back(criteria.Column);
  for (const TAutoFilter12Criteria& extended : feature.Criteria12) order.push_back(extended.Column);
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  for (const int32_t column : order) {
    const auto plain = std::find_if(feature.Criteria.begin(), feature.Criteria.end(),
                                    [&](const TAutoFilterCriteria& c) { return c.Column == column; });
    const auto extended = std::find_if(feature.Criteria12.begin(), feature.Criteria12.end(),
                                       [&](const TAutoFilter12Criteria& c) { return c.Column == column; });
    TMemoryStream markup;
    std::u16string what;
    {
      TOpenXmlWriter writer(markup, TOpenXmlWriter::TFragment{});
      const TAutoFilterCriteria* criteria = plain == feature.Criteria.end() ? nullptr : &*plain;
      const bool written = extended != feature.Criteria12.end() && WriteFilterColumn12(writer, *extended, criteria, -1, what);
      if (!written && what.empty() && criteria != nullptr) WriteFilterColumn(writer, *criteria);
      writer.Close();
    }
    const std::u16string name = column < int32_t(table.Columns.size()) ? table.Columns[size_t(column)].Name : u"";
    if (!what.empty()) leftOut.push_back({&table, u"the filter of column " + name + u" (" + what + u")"});
    else if (std::optional<TSheetTableFilterColumn> filterColumn = FilterColumnOfMarkup(markup))
      table.FilterColumns.push_back(std::move(*filterColumn));
  }
}

// The table's filter for the save, where the model has no criteria of its own for it and the table
// still has the columns its records name: the criteria its records hold.
void GiveFilterColumns(TSheetTable& table, const TTableFeature* feature, TFiltersLeftOut& leftOut) {
  if (feature == nullptr || !table.HasFilter || !table.FilterColumns.empty()) return;
  if (feature->Criteria.empty() && feature->Criteria12.empty()) return;
  if (table.Range.Left != feature->Range.Left || table.Columns.size() != feature->Table->Columns.size())
    return leftOut.push_back({&table, u"the criteria of its filter, whose columns changed"});
  GiveRecordFilterColumns(table, *feature, leftOut);
}

// The tables of the sheet's records that the save cannot carry, and what it cannot carry of those
// it carries: one entry for each table.
void ReportTablesNotCarried(const std::vector<TTableFeature>& features, const TSheet& sheet,
                            const std::u16string& sheetName, const TFiltersLeftOut& filtersLeftOut) {
  for (const TTableFeature& feature : features) {
    if (!feature.Table) {
      ReportLeftOut(std::make_unique<TXlsTableLeftOut>(
          u"A table whose records could not be read (" + feature.Problem +
              u") was left out of the save; its cells were kept.",
          sheetName, feature.Name, TableRangeText(feature.Range)));
      continue;
    }
    // By the list id: a copied sheet's table may have another name than its records give.
    const TSheetTable* table = ModelTableOfList(sheet.Tables, feature.ListId);
    if (table == nullptr || table->Part != nullptr) continue;
    std::vector<std::u16string> leftOut = feature.LeftOut;
    for (const auto& [filtered, what] : filtersLeftOut)
      if (filtered == table) leftOut.push_back(what);
    if (leftOut.empty()) continue;
    std::u16string list;
    for (const std::u16string& what : leftOut) list += (list.empty() ? u"" : u"; ") + what;
    ReportLeftOut(std::make_unique<TXlsTableLeftOut>(
        u"Of the table, what its records hold in no form the save can write was left out (" + list +
            u"); its cells, and the rows its filter hid, were kept.",
        sheetName, table->DisplayName, TableRangeText(table->Range)));
  }
}

}  // namespace

TBinaryTablePartsForSave::TBinaryTablePartsForSave(TWorkbook& workbook)
    : workbook_(workbook), storeCount_(workbook.Globals().KeptParts.Count()), dxfCount_(workbook.Globals().XlsxDxfs.size()) {
  TKeptPartStore& store = workbook.Globals().KeptParts;
  int64_t partNumber = 1;
  try {
    for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
      TSheet& sheet = *workbook.Sheets[s];
      relatedCounts_.push_back(sheet.KeptParts.Related.size());
      const std::vector<TTableFeature> features = ReadTableFeatures(sheet.Features12);
      TFiltersLeftOut filtersLeftOut;
      for (int32_t i = 0; i < sheet.Tables.Count(); ++i) {
        TSheetTable& table = sheet.Tables[i];
        if (table.Part != nullptr) continue;
        TGivenPart& given = given_.emplace_back(TGivenPart{&table, table.Id, table.RootAttributes, table.FilterColumns, {}});
        for (const TSheetTableColumn& column : table.Columns) given.ColumnAttributes.push_back(column.OtherAttributes);
        const TTableFeature* feature = FeatureOfTable(features, table);
        GiveFilterColumns(table, feature, filtersLeftOut);
        if (feature != nullptr) {
          GiveColumnFormats(table, *feature, workbook.Globals().XlsxDxfs, workbook.Globals().Formats, filtersLeftOut);
          GivePartFormats(table, *feature, workbook.Globals().XlsxDxfs, workbook.Globals().Formats, filtersLeftOut);
        }
      }
      ReportTablesNotCarried(features, sheet, workbook.Globals().GetSheetName(s), filtersLeftOut);
      for (int32_t i = 0; i < sheet.Tables.Count(); ++i) {
        TSheetTable& table = sheet.Tables[i];
        if (table.Part != nullptr) continue;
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
    given.Table->FilterColumns = std::move(given.FilterColumns);
    for (size_t c = 0; c < given.ColumnAttributes.size() && c < given.Table->Columns.size(); ++c)
      given.Table->Columns[c].OtherAttributes = std::move(given.ColumnAttributes[c]);
  }
  if (workbook_.Globals().XlsxDxfs.size() > dxfCount_) workbook_.Globals().XlsxDxfs.resize(dxfCount_);
  given_.clear();
  for (size_t s = 0; s < relatedCounts_.size() && int32_t(s) < workbook_.SheetCount(); ++s)
    workbook_.Sheets[int32_t(s)]->KeptParts.Related.resize(relatedCounts_[s]);
  relatedCounts_.clear();
  workbook_.Globals().KeptParts.DropPartsAfter(storeCount_);
}

}  // namespace Vexilo
