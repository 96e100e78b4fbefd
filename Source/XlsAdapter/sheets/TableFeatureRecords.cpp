#include "XlsAdapter/sheets/TableFeatureRecords.h"

#include <algorithm>
#include <optional>
#include <span>

#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/formula/FormulaConvertBiff8ToInternal.h"
#include "Core/formula/FormulaTextWriter.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/ExcelRange.h"
#include "XlsAdapter/records/RecordReader.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/sheets/TablesReadCheck.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"

namespace Vexilo {

namespace {

constexpr int32_t kFeat11RecordId = 0x0872, kFeat12RecordId = 0x0878, kList12RecordId = 0x0877;
constexpr int32_t kContinueFrt11RecordId = 0x0875;
// The shared feature type of a table.
constexpr uint16_t kListFeatureType = 5;
// Where a FEAT record keeps its ranges: in its future-record header, and the count and first of
// its list of ranges after the feature type, its flags and the feature data's size.
constexpr size_t kFeatHeaderRangeAt = 4, kFeatRangeCountAt = 19, kFeatFirstRangeAt = 27;
// A continuation's header: CONTINUEFRT11 repeats the record id and flags, CONTINUEFRT12 the whole
// 12-byte future-record header.
constexpr size_t kFrt11PieceHeader = 4, kFrt12PieceHeader = 12;
// LIST12 starts with a future-record header naming no range, then the kind of data and the list id.
constexpr size_t kList12HeaderSize = 12;
constexpr uint16_t kList12PartFormats = 0, kList12Style = 1, kList12DisplayName = 2;
// AUTOFILTER12: the list id of the table it filters, after its header and criteria counts.
constexpr size_t kFilter12ListAt = 40, kFilter12ColumnAt = 12;

// Where the table's data comes from: a range of the sheet (0), a SharePoint list, an XML map, a
// query.
constexpr uint32_t kSourceSharePoint = 1, kSourceXml = 2, kSourceQuery = 3;

// The flags of a table: it has a filter, its totals row was shown once, it is a single cell mapped
// to XML, a SharePoint name and an entry id follow its name.
constexpr uint32_t kTableAutoFilter = 1u << 1, kTableTotalsShown = 1u << 6, kTableSingleCell = 1u << 9,
                   kTableLoadSharePointName = 1u << 14, kTableLoadEntryId = 1u << 20;
// The flags of a column: it is mapped to XML, a calculated-column formula, a totals formula (an
// array formula), the header's style name and a totals label follow its name.
constexpr uint32_t kFieldXmlMap = 1u << 2, kFieldFormula = 1u << 3, kFieldTotalsFormula = 1u << 7,
                   kFieldTotalsArray = 1u << 8, kFieldStyleName = 1u << 9, kFieldTotalsLabel = 1u << 10;

// The totals functions by their number in a column's data; 9, a formula of its own, the model
// takes as no function: the totals cell keeps its formula.
constexpr std::u16string_view kTotalsFunctions[] = {u"",    u"average", u"count", u"countNums", u"max",
                                                    u"min", u"sum",     u"stdDev", u"var"};

// The record's body with the bodies of its continuations after it, each without its header.
TBytes WholeBody(const TxBaseRecord& record) {
  TBytes body = record.Data;
  for (const TContinueRecord* piece = record.Continue.get(); piece; piece = piece->Continue.get()) {
    const size_t header = piece->Id == kContinueFrt11RecordId ? kFrt11PieceHeader : kFrt12PieceHeader;
    if (piece->Data.size() > header) body.insert(body.end(), piece->Data.begin() + ptrdiff_t(header), piece->Data.end());
  }
  return body;
}

// A range as a future record holds it: first and last row, first and last column.
TXlsCellRange ReadRef8(TRecordReader& reader) {
  const int32_t top = reader.ReadUInt16(), bottom = reader.ReadUInt16();
  const int32_t left = reader.ReadUInt16(), right = reader.ReadUInt16();
  return TXlsCellRange::Create(top, left, bottom, right);
}

// Thrown where the records hold what the model has no place for.
struct TTableNotModelled {
  std::u16string What;
};

// The criteria of a column's filter: an AUTOFILTER record's body (its column is the table's), which
// may come with the record's header.
void ReadColumnCriteria(std::span<const uint8_t> bytes, int32_t column, const std::u16string& name,
                        TTableFeature& feature) {
  feature.FilteredColumns.push_back(column);
  if (bytes.size() >= 4 && GetUInt16At(bytes, 0) == kAutoFilterRecordId && GetUInt16At(bytes, 2) == bytes.size() - 4)
    bytes = bytes.subspan(4);
  TAutoFilterCriteria criteria;
  if (!TAutoFilterCriteria::FromBody(bytes, criteria)) {
    feature.LeftOut.push_back(u"the filter of column " + name);
    return;
  }
  criteria.Column = column;
  feature.Criteria.push_back(std::move(criteria));
}

// A column's formula: the size of what follows, then the size of its tokens, the tokens and (of an
// array formula) their extra data.
void ReadColumnFormula(TRecordReader& reader, int32_t column, bool totals, bool array, TTableFeature& feature) {
  const std::span<const uint8_t> bytes = reader.ReadBytes(reader.ReadUInt16());
  feature.Formulas.push_back({column, totals, array, TBytes(bytes.begin(), bytes.end())});
}

// One column of a FEAT11's list.
void ReadTableColumn(TRecordReader& reader, uint32_t tableFlags, uint32_t source, TSheetTable& table,
                     TTableFeature& feature) {
  TSheetTableColumn column;
  TTableColumnKept kept;
  column.Id = kept.Id = reader.ReadUInt32();
  kept.DataType = reader.ReadUInt32();
  kept.XmlType = reader.ReadUInt32();
  const uint32_t totals = reader.ReadUInt32();
  const uint32_t totalsFormatSize = reader.ReadUInt32();
  kept.TotalsStyle = reader.ReadUInt32();
  const uint32_t flags = kept.Flags = reader.ReadUInt32();
  const uint32_t insertRowFormatSize = reader.ReadUInt32();
  kept.InsertRowStyle = reader.ReadUInt32();
  kept.FieldName = reader.ReadString(2);
  column.Name = reader.ReadString(2);
  const auto bytes = [&](uint32_t size) {
    const std::span<const uint8_t> read = reader.ReadBytes(size);
    return TBytes(read.begin(), read.end());
  };
  kept.TotalsFormat = bytes(totalsFormatSize);
  kept.InsertRowFormat = bytes(insertRowFormatSize);
  feature.KeptColumns.push_back(std::move(kept));
  const int32_t index = int32_t(table.Columns.size());
  if (tableFlags & kTableAutoFilter) {
    const uint32_t criteriaSize = reader.ReadUInt32();
    reader.Skip(2);
    const std::span<const uint8_t> criteria = reader.ReadBytes(criteriaSize);
    if (criteriaSize > 0) ReadColumnCriteria(criteria, index, column.Name, feature);
  }
  if (flags & kFieldXmlMap) throw TTableNotModelled{u"a column mapped to XML"};
  if (flags & kFieldFormula) ReadColumnFormula(reader, index, false, false, feature);
  if (flags & kFieldTotalsFormula) ReadColumnFormula(reader, index, true, (flags & kFieldTotalsArray) != 0, feature);
  if (flags & kFieldTotalsLabel) column.TotalsLabel = reader.ReadString(2);
  if (source == kSourceSharePoint) throw TTableNotModelled{u"a SharePoint list"};
  if (source == kSourceQuery) reader.Skip(4);
  // A table without a header row keeps the header's format and style name.
  if (!table.HeaderRow && !(tableFlags & kTableSingleCell)) {
    reader.Skip(reader.ReadUInt32());
    if (flags & kFieldStyleName) reader.ReadString(2);
  }
  if (totals < std::size(kTotalsFunctions)) column.TotalsFunction = kTotalsFunctions[totals];
  table.Columns.push_back(std::move(column));
}

// FEAT11 or FEAT12: the shared-feature header, then the table.
void ReadTableFeature(const TxBaseRecord& record, TTableFeature& feature) {
  const TBytes body = WholeBody(record);
  TRecordReader reader(body);
  reader.Skip(4);  // the record id and flags of the future-record header
  feature.Range = ReadRef8(reader);
  if (reader.ReadUInt16() != kListFeatureType) throw TTableNotModelled{u"a feature that is no table"};
  reader.Skip(5);
  const uint16_t rangeCount = reader.ReadUInt16();
  const uint32_t featureSize = reader.ReadUInt32();
  reader.Skip(2);
  for (uint16_t i = 0; i < rangeCount; ++i) {
    const TXlsCellRange range = ReadRef8(reader);
    if (i == 0) feature.Range = range;
  }
  if (featureSize != 0 && featureSize > reader.Remaining()) RaiseEndOfData(reader.Position(), featureSize, body.size());
  const uint32_t source = reader.ReadUInt32();
  feature.ListId = reader.ReadUInt32();
  const uint32_t headerRows = reader.ReadUInt32(), totalsRows = reader.ReadUInt32();
  reader.Skip(12);  // the next column id, the fixed part's size, the build and an unused word
  const uint32_t flags = reader.ReadUInt32();
  reader.Skip(32);  // the cache's place and sizes, the list's edit mode, the hash
  feature.Name = reader.ReadString(2);
  const uint16_t columnCount = reader.ReadUInt16();
  if (source == kSourceXml || (flags & kTableSingleCell)) throw TTableNotModelled{u"a table mapped to XML"};
  if (headerRows > 1 || totalsRows > 1) throw TTableNotModelled{u"more than one header or totals row"};
  if (flags & kTableLoadSharePointName) reader.Skip(4);
  if (flags & kTableLoadEntryId) reader.ReadString(2);
  auto table = std::make_unique<TSheetTable>();
  table->Id = feature.ListId;
  table->Name = table->DisplayName = feature.Name;
  table->Range = feature.Range;
  table->HeaderRow = headerRows == 1;
  table->TotalsRow = totalsRows == 1;
  table->HasFilter = (flags & kTableAutoFilter) != 0;
  // A table whose totals row was never shown says so, as Excel's table parts do.
  if (!table->TotalsRow && !(flags & kTableTotalsShown)) table->RootAttributes.push_back({u"", u"totalsRowShown", u"0"});
  for (uint16_t i = 0; i < columnCount; ++i) ReadTableColumn(reader, flags, source, *table, feature);
  if (feature.Name.empty()) throw TTableNotModelled{u"a table without a name"};
  if (int32_t(table->Columns.size()) != table->Range.ColCount() || table->DataRowCount() < 0)
    throw TTableNotModelled{u"columns that are not those of its cells"};
  feature.Table = std::move(table);
}

// LIST12 of a table's style (flags, then the style's name) or display name.
void ReadList12(const TxBaseRecord& record, TSheetTable& table) {
  const TBytes body = WholeBody(record);
  TRecordReader reader(body);
  reader.Skip(kList12HeaderSize);
  const uint16_t kind = reader.ReadUInt16();
  reader.Skip(4);
  if (kind == kList12Style) {
    // Read whole before the table takes any of it.
    const uint16_t flags = reader.ReadUInt16();
    table.StyleName = reader.ReadString(2);
    table.HasStyle = true;
    table.ShowFirstColumn = flags & 0x01;
    table.ShowLastColumn = flags & 0x02;
    table.ShowRowStripes = flags & 0x04;
    table.ShowColumnStripes = flags & 0x08;
  } else if (kind == kList12DisplayName) {
    // Empty when it is the table's name.
    if (std::u16string name = reader.ReadString(2); !name.empty()) table.DisplayName = std::move(name);
  }
}

uint32_t List12Id(const TxBaseRecord& record) {
  return record.Data.size() >= kList12HeaderSize + 6 ? GetUInt32At(record.Data, kList12HeaderSize + 2) : 0;
}

uint32_t Filter12ListId(const TxBaseRecord& record) {
  return record.Data.size() >= kFilter12ListAt + 4 ? GetUInt32At(record.Data, kFilter12ListAt) : 0xFFFFFFFFu;
}

TTableFeature* FeatureOfList(std::vector<TTableFeature>& features, uint32_t listId) {
  for (TTableFeature& feature : features)
    if (feature.ListId == listId && listId != 0) return &feature;
  return nullptr;
}

void NoteProblem(TTableFeature& feature, std::u16string what) {
  feature.Table.reset();
  if (feature.Problem.empty()) feature.Problem = std::move(what);
}

// An AUTOFILTER12 of the table's filter: criteria of one column (counted from the table's first) that
// AUTOFILTER cannot hold.
void ReadFilter12(const TxBaseRecord& record, TTableFeature& feature) {
  if (record.Data.size() < kFilter12ColumnAt + 2) return feature.LeftOut.push_back(u"a filter record cut short");
  const int32_t column = GetUInt16At(record.Data, kFilter12ColumnAt);
  feature.FilteredColumns.push_back(column);
  const auto* filter = dynamic_cast<const TAutoFilter12Record*>(&record);
  TAutoFilter12Criteria criteria;
  if (filter == nullptr || !TAutoFilter12Criteria::FromBody(filter->CriteriaBody(), criteria))
    return feature.LeftOut.push_back(u"a filter record of its column " + IntToString(column + 1));
  criteria.Column = column;
  feature.Criteria12.push_back(std::move(criteria));
}

// The tables of a sheet's records, which the formulas of their columns name by list id.
class TFeatureLists : public IBiff8TableLists {
 public:
  explicit TFeatureLists(const std::vector<TTableFeature>& features) : features_(features) {}
  bool FindList(uint32_t listId, std::u16string& name, std::vector<std::u16string>& columns) const override {
    for (const TTableFeature& feature : features_) {
      if (listId == 0 || feature.ListId != listId || !feature.Table) continue;
      name = feature.Table->DisplayName;
      columns.clear();
      for (const TSheetTableColumn& column : feature.Table->Columns) columns.push_back(column.Name);
      return true;
    }
    return false;
  }

 private:
  const std::vector<TTableFeature>& features_;
};

// The text of a column's formula as a package stores it ("Sales[[#This Row],[Amount]]*2"); nothing
// when its tokens cannot be read.
std::optional<std::u16string> ColumnFormulaText(const TTableFeature::TColumnFormula& formula, const TSheetTable& table,
                                                const IBiff8TableLists& lists) {
  if (formula.Bytes.size() < 2 || GetUInt16At(formula.Bytes, 0) > formula.Bytes.size() - 2) return std::nullopt;
  const int32_t row = table.FirstDataRow(), col = table.Range.Left + formula.Column;
  TFormulaConvertBiff8ToInternal converter;
  converter.TableLists = &lists;
  try {
    const TBiff8FormulaTokens read =
        converter.Convert(nullptr, row, col, nullptr, false, false, formula.Bytes, 2, GetUInt16At(formula.Bytes, 0));
    if (read.Unreadable || read.Tokens.IsEmpty()) return std::nullopt;
    TFormulaTextOptions options;
    options.FileMode = true;
    return TokensToFormulaText(read.Tokens, row, col, options);
  } catch (const EVexiloException&) {
    return std::nullopt;  // a formula of no form the engine reads
  } catch (const EPlatformError&) {
    return std::nullopt;
  }
}

// The formulas of the columns, once every table of the sheet is known; a "custom" totals function
// is the totals formula's.
void ReadTableFormulas(std::vector<TTableFeature>& features) {
  const TFeatureLists lists(features);
  for (TTableFeature& feature : features) {
    if (!feature.Table) continue;
    for (const TTableFeature::TColumnFormula& formula : feature.Formulas) {
      TSheetTableColumn& column = feature.Table->Columns[size_t(formula.Column)];
      std::optional<std::u16string> text = ColumnFormulaText(formula, *feature.Table, lists);
      if (!text) {
        const std::u16string_view what = formula.Totals ? u"the totals formula" : u"the calculated-column formula";
        feature.LeftOut.push_back(std::u16string(what) + u" of column " + column.Name);
      } else if (formula.Totals) {
        column.TotalsFunction = u"custom";
        column.TotalsFormula = std::move(*text);
        column.TotalsArray = formula.Array;
      } else {
        column.CalculatedFormula = std::move(*text);
      }
    }
  }
}

// The records of the LIST12 and AUTOFILTER12 kinds join the table of their list id. A LIST12 too
// short to name its list is the table's whose FEAT record it follows, as Excel writes them; a damaged
// LIST12 costs the table what it held (its style, its display name), noted with the record's kind.
void ReadListRecords(const TMiscRecordList& records, std::vector<TTableFeature>& features) {
  TTableFeature* last = nullptr;  // of the FEAT record before
  for (int32_t i = 0; i < records.Count(); ++i) {
    const auto* record = dynamic_cast<const TxBaseRecord*>(records[i]);
    if (record == nullptr) continue;
    if (record->Id == kFeat11RecordId || record->Id == kFeat12RecordId) {
      last = nullptr;
      for (TTableFeature& feature : features)
        if (!feature.Records.empty() && feature.Records.front() == i) last = &feature;
      continue;
    }
    const bool list = record->Id == kList12RecordId, filter = record->Id == kAutoFilter12RecordId;
    const bool listNamed = record->Data.size() >= kList12HeaderSize + 6;
    TTableFeature* feature = list ? (listNamed ? FeatureOfList(features, List12Id(*record)) : last)
                                  : filter ? FeatureOfList(features, Filter12ListId(*record)) : nullptr;
    if (feature == nullptr) continue;
    feature->Records.push_back(i);
    if (filter) ReadFilter12(*record, *feature);
    if (!list) continue;
    const uint16_t kind =
        record->Data.size() >= kList12HeaderSize + 2 ? GetUInt16At(record->Data, kList12HeaderSize) : 0xFFFF;
    const std::u16string what = kind == kList12Style         ? u"its style"
                                : kind == kList12DisplayName ? u"its display name"
                                : kind == kList12PartFormats ? u"the formats of its rows"
                                                             : u"what a list record held";
    const auto cutShort = [&] {
      feature->Damage.push_back(what + u" (a LIST12 record cut short, " + IntToString(int32_t(record->Data.size())) +
                                u" bytes)");
      feature->LeftOut.push_back(feature->Damage.back());
    };
    if (!listNamed) {
      cutShort();
      continue;
    }
    if (!feature->Table) continue;
    if (kind == kList12PartFormats) {
      const TBytes body = WholeBody(*record);
      TBytes formats(body.begin() + ptrdiff_t(kList12HeaderSize + 6), body.end());
      TTablePartFormats parts;
      if (ReadTablePartFormats(formats, parts)) feature->PartFormats = std::move(formats);
      else cutShort();
      continue;
    }
    try {
      ReadList12(*record, *feature->Table);
    } catch (const EVexiloException&) {
      cutShort();  // cut inside its data: the table has none of what it held
    }
  }
}

// What the model holds of a table, compared field by field.
bool SameModelledTable(const TSheetTable& a, const TSheetTable& b) {
  if (a.Name != b.Name || a.DisplayName != b.DisplayName || !(a.Range == b.Range) || a.HeaderRow != b.HeaderRow ||
      a.TotalsRow != b.TotalsRow || a.HasFilter != b.HasFilter || a.HasStyle != b.HasStyle ||
      a.StyleName != b.StyleName || a.ShowFirstColumn != b.ShowFirstColumn || a.ShowLastColumn != b.ShowLastColumn ||
      a.ShowRowStripes != b.ShowRowStripes || a.ShowColumnStripes != b.ShowColumnStripes ||
      a.Columns.size() != b.Columns.size())
    return false;
  for (size_t i = 0; i < a.Columns.size(); ++i) {
    const TSheetTableColumn &x = a.Columns[i], &y = b.Columns[i];
    if (x.Id != y.Id || x.Name != y.Name || x.TotalsFunction != y.TotalsFunction || x.TotalsLabel != y.TotalsLabel ||
        x.CalculatedFormula != y.CalculatedFormula || x.TotalsFormula != y.TotalsFormula)
      return false;
  }
  return true;
}

// Whether the table differs from what its records say in its cells alone, which its FEAT record's
// ranges can follow; an AUTOFILTER12 of its filter names cells too, and is not rewritten.
bool MovedOnly(const TSheetTable& now, const TSheetTable& read, const TTableFeature& feature,
               const TMiscRecordList& records) {
  for (const int32_t i : feature.Records)
    if (records[i]->GetId() == kAutoFilter12RecordId) return false;
  if (now.Range.Bottom > 0xFFFF || now.Range.Right > 0xFF) return false;
  TSheetTable moved;
  moved.Range = now.Range;
  moved.Name = read.Name, moved.DisplayName = read.DisplayName;
  moved.HeaderRow = read.HeaderRow, moved.TotalsRow = read.TotalsRow, moved.HasFilter = read.HasFilter;
  moved.HasStyle = read.HasStyle, moved.StyleName = read.StyleName;
  moved.ShowFirstColumn = read.ShowFirstColumn, moved.ShowLastColumn = read.ShowLastColumn;
  moved.ShowRowStripes = read.ShowRowStripes, moved.ShowColumnStripes = read.ShowColumnStripes;
  moved.Columns = read.Columns;
  return SameModelledTable(now, moved);
}

void PutRef8At(TBytes& data, size_t at, const TXlsCellRange& range) {
  PutUInt16At(data, at, uint16_t(range.Top));
  PutUInt16At(data, at + 2, uint16_t(range.Bottom));
  PutUInt16At(data, at + 4, uint16_t(range.Left));
  PutUInt16At(data, at + 6, uint16_t(range.Right));
}

}  // namespace

// The range of the FEAT record's header and its first range (a table's one) lie in the record's
// first piece.
std::unique_ptr<TBaseRecord> WithTableRange(const TxBaseRecord& record, const TXlsCellRange& range) {
  auto copy = record.Clone();
  TBytes& data = static_cast<TxBaseRecord&>(*copy).Data;
  PutRef8At(data, kFeatHeaderRangeAt, range);
  if (data.size() >= kFeatFirstRangeAt + 8 && GetUInt16At(data, kFeatRangeCountAt) > 0)
    PutRef8At(data, kFeatFirstRangeAt, range);
  return copy;
}

TTableRecordsState TableRecordsState(const TSheetTable& now, const TTableFeature& feature,
                                     const TMiscRecordList& records) {
  if (!feature.Table || !feature.Damage.empty()) return TTableRecordsState::Changed;
  if (SameModelledTable(now, *feature.Table)) return TTableRecordsState::Same;
  return MovedOnly(now, *feature.Table, feature, records) ? TTableRecordsState::Moved : TTableRecordsState::Changed;
}

bool ReadTablePartFormats(std::span<const uint8_t> data, TTablePartFormats& parts) {
  try {
    TRecordReader reader(data);
    uint32_t sizes[6], styles[3];
    for (int i = 0; i < 3; ++i) sizes[i] = reader.ReadUInt32(), styles[i] = reader.ReadUInt32();
    for (int i = 3; i < 6; ++i) sizes[i] = reader.ReadUInt32();
    for (int i = 0; i < 6; ++i) {
      const std::span<const uint8_t> block = reader.ReadBytes(sizes[i]);
      parts.Formats[i].assign(block.begin(), block.end());
    }
    for (int i = 0; i < 3; ++i)
      if (styles[i] != 0xFFFFFFFF) parts.Styles[i] = reader.ReadString(2);
    return true;
  } catch (const EVexiloException&) {
    return false;
  }
}

// The table of the model a binary file's table became (no part of a package, the same list id).
const TSheetTable* ModelTableOfList(const TSheetTableList& tables, uint32_t listId) {
  for (int32_t i = 0; i < tables.Count(); ++i)
    if (tables[i].Part == nullptr && tables[i].Id == int64_t(listId)) return &tables[i];
  return nullptr;
}

std::u16string TableRangeText(const TXlsCellRange& range) {
  if (!range.HasValue) return {};
  return TExcelRange(range.Top, range.Left, range.Bottom, range.Right).A1Text();
}

std::vector<TTableFeature> ReadTableFeatures(const TMiscRecordList& records) {
  std::vector<TTableFeature> features;
  for (int32_t i = 0; i < records.Count(); ++i) {
    const auto* record = dynamic_cast<const TxBaseRecord*>(records[i]);
    if (record == nullptr || (record->Id != kFeat11RecordId && record->Id != kFeat12RecordId)) continue;
    TTableFeature& feature = features.emplace_back();
    feature.Records.push_back(i);
    try {
      ReadTableFeature(*record, feature);
    } catch (const TTableNotModelled& unread) {
      NoteProblem(feature, unread.What);
    } catch (const EVexiloException& e) {
      NoteProblem(feature, e.Message());
    }
    // A second table of one list id: neither is the list's.
    if (feature.ListId != 0 && std::count_if(features.begin(), features.end(), [&](const TTableFeature& other) {
          return other.ListId == feature.ListId;
        }) > 1) {
      NoteProblem(feature, u"a list id another table has");
      feature.ListId = 0;
    }
  }
  ReadListRecords(records, features);
  ReadTableFormulas(features);
  for (TTableFeature& feature : features)
    if (feature.Table) feature.Table->RecordFilterCriteria = !feature.FilteredColumns.empty();
  return features;
}

void ReadSheetTableFeatures(TSheet& sheet) {
  // A table over another's cells is left out; a second table of a name is renamed once every sheet
  // is read (TablesReadCheck.h).
  for (TTableFeature& feature : ReadTableFeatures(sheet.Features12)) {
    if (!feature.Table) continue;
    for (const std::u16string& what : feature.Damage)
      ReportAndFree(std::make_unique<TFileValueMended>(u"Of the table " + feature.Table->DisplayName + u" on " +
                                                           TableRangeText(feature.Range) + u", " + what +
                                                           u" could not be read and was left out.",
                                                       u"LIST12", TableRangeText(feature.Range)));
    if (!TableOverlapsOthers(sheet.Tables, *feature.Table)) sheet.Tables.Add(std::move(feature.Table));
  }
}

int64_t PutTableFeatureRecords(IDataStream* stream, TSaveData& save, const TSheet& sheet) {
  if (const TMiscRecordList* built = save.TableFeatureRecordsOf(&sheet)) {
    if (stream != nullptr) built->SaveToStream(*stream, &save, 0);
    return built->TotalSize();
  }
  const TMiscRecordList& records = sheet.Features12;
  enum class TWrite : uint8_t { AsRead, LeftOut, Moved };
  std::vector<TWrite> writes(size_t(records.Count()), TWrite::AsRead);
  std::vector<TXlsCellRange> ranges(size_t(records.Count()));
  for (const TTableFeature& feature : ReadTableFeatures(records)) {
    if (!feature.Table) continue;
    const TSheetTable* now = ModelTableOfList(sheet.Tables, feature.ListId);
    // A sheet whose table list never held a table writes the records as read.
    if (now == nullptr && sheet.Tables.Edits() == 0) continue;
    const TTableRecordsState state = now != nullptr ? TableRecordsState(*now, feature, records) : TTableRecordsState::Changed;
    if (state == TTableRecordsState::Same) continue;
    if (state == TTableRecordsState::Moved) {
      ranges[size_t(feature.Records.front())] = now->Range;
      writes[size_t(feature.Records.front())] = TWrite::Moved;
      continue;
    }
    for (const int32_t i : feature.Records) writes[size_t(i)] = TWrite::LeftOut;
    // A table deleted whole goes with its cells; one changed beyond what its records can follow is
    // lost.
    if (stream != nullptr && now != nullptr)
      ReportLeftOut(std::make_unique<TXlsTableLeftOut>(
          u"A table changed since the file was read in a way its records cannot hold was left out of the save; its "
          u"cells were kept.",
          SavingSheetName(), now->DisplayName, TableRangeText(now->Range)));
  }
  int64_t size = 0;
  for (int32_t i = 0; i < records.Count(); ++i) {
    const TWrite write = writes[size_t(i)];
    if (write == TWrite::LeftOut) continue;
    if (stream != nullptr && write == TWrite::Moved)
      WithTableRange(*static_cast<const TxBaseRecord*>(records[i]), ranges[size_t(i)])->SaveToStream(*stream, &save, 0);
    else if (stream != nullptr)
      records[i]->SaveToStream(*stream, &save, 0);
    size += records[i]->TotalSize();
  }
  return size;
}

}  // namespace Vexilo
