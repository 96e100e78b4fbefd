#include "XlsAdapter/sheets/TableFeatureWriter.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "Core/cells/ConditionalFormatDef.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"

namespace Vexilo {

// Named, so that its names stay apart from those the table records' reader keeps in its file.
namespace table_records_writer {

constexpr uint16_t kFeatHdr11RecordId = 0x0871, kFeat11RecordId = 0x0872, kList12RecordId = 0x0877;
constexpr uint16_t kContinueFrt11RecordId = 0x0875;
constexpr uint16_t kListFeatureType = 5;
// A record body holds at most this many bytes; the rest goes to continuations.
constexpr size_t kMaxBody = 8224;
// The offset of the list id in an AUTOFILTER12 body.
constexpr size_t kFilter12ListAt = 40;

// The flags Excel writes for every table: the filter is kept and applied, the records come from a
// version that knows tables (15), an entry id follows the name, the build number is good; then the
// table's own: it has a filter, its totals row was shown.
constexpr uint32_t kTableFlagsAlways = 0x00DF0804, kTableAutoFilter = 1u << 1, kTableTotalsShown = 1u << 6;
// The flags of a column: it has a filter button, a calculated-column formula (filled in new rows), a
// totals formula (an array formula), a totals label.
constexpr uint32_t kFieldAutoFilter = 1u << 0, kFieldFormula = 1u << 3, kFieldTotalsFormula = 1u << 7,
                   kFieldTotalsArray = 1u << 8, kFieldTotalsLabel = 1u << 10, kFieldCalculated = 1u << 11;
// Of a column's flags as read, those the model does not decide: its filter button hidden, a
// calculated column Excel fills in new rows.
constexpr uint32_t kFieldKept = (1u << 1) | kFieldCalculated;
// The build of Excel that wrote the records, as the Excel-written tables of a binary file give it.
constexpr uint16_t kBuild = 0x6923;
// A column's totals function by its number; 9 is a formula of its own.
constexpr std::u16string_view kTotalsFunctions[] = {u"",    u"average", u"count",  u"countNums", u"max",
                                                    u"min", u"sum",     u"stdDev", u"var"};
constexpr uint32_t kTotalsCustom = 9;

// Appends little-endian fields to a record body.
class TBodyWriter {
 public:
  TBytes Bytes;
  void UInt8(uint8_t value) { Bytes.push_back(value); }
  void UInt16(uint16_t value) {
    UInt8(uint8_t(value));
    UInt8(uint8_t(value >> 8));
  }
  void UInt32(uint32_t value) {
    UInt16(uint16_t(value));
    UInt16(uint16_t(value >> 16));
  }
  void Ref8(const TXlsCellRange& range) {
    UInt16(uint16_t(range.Top));
    UInt16(uint16_t(range.Bottom));
    UInt16(uint16_t(range.Left));
    UInt16(uint16_t(range.Right));
  }
  // XLUnicodeString: the count of characters, whether they are 16-bit, the characters (8-bit where
  // every one fits, as Excel writes them).
  void Text(std::u16string_view text) {
    const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
    UInt16(uint16_t(text.size()));
    UInt8(wide ? 1 : 0);
    for (const char16_t c : text) wide ? UInt16(c) : UInt8(uint8_t(c));
  }
  void Append(const TBytes& bytes) { Bytes.insert(Bytes.end(), bytes.begin(), bytes.end()); }
  // A future-record header naming no cells.
  void FrtHeader(uint16_t id) {
    UInt16(id);
    UInt16(0);
    for (int i = 0; i < 4; ++i) UInt16(0);
  }
};

// The record with its body, the part past the first kMaxBody bytes in CONTINUEFRT11 records (each
// after its 4-byte header).
std::unique_ptr<TxBaseRecord> SplitRecord(uint16_t id, TBytes body) {
  if (body.size() <= kMaxBody) return std::make_unique<TxBaseRecord>(id, std::move(body));
  auto record = std::make_unique<TxBaseRecord>(id, TBytes(body.begin(), body.begin() + kMaxBody));
  TxBaseRecord* last = record.get();
  for (size_t at = kMaxBody; at < body.size();) {
    const size_t count = std::min(kMaxBody - 4, body.size() - at);
    TBodyWriter piece;
    piece.UInt16(kContinueFrt11RecordId);
    piece.UInt16(0);
    piece.Bytes.insert(piece.Bytes.end(), body.begin() + ptrdiff_t(at), body.begin() + ptrdiff_t(at + count));
    last->Continue = std::make_unique<TContinueRecord>(kContinueFrt11RecordId, std::move(piece.Bytes));
    last = last->Continue.get();
    at += count;
  }
  return record;
}

uint32_t TotalsNumber(const TSheetTableColumn& column, bool formula) {
  if (formula) return kTotalsCustom;
  for (size_t i = 0; i < std::size(kTotalsFunctions); ++i)
    if (column.TotalsFunction == kTotalsFunctions[i]) return uint32_t(i);
  return 0;
}

// Whether the part says its totals row was never shown.
bool TotalsNeverShown(const TSheetTable& table) {
  return std::any_of(table.RootAttributes.begin(), table.RootAttributes.end(), [](const TKeptAttribute& a) {
    return a.Prefix.empty() && a.Name == u"totalsRowShown" && (a.Value == u"0" || a.Value == u"false");
  });
}

// The column ids: the model's, where each is a positive number no other column has, else the next
// free one.
std::vector<uint32_t> ColumnIds(const TSheetTable& table) {
  std::vector<uint32_t> ids;
  std::set<uint32_t> taken;
  for (const TSheetTableColumn& column : table.Columns)
    if (column.Id > 0 && column.Id < 0x7FFFFFFF) taken.insert(uint32_t(column.Id));
  std::set<uint32_t> used;
  uint32_t next = taken.empty() ? 1 : *taken.rbegin() + 1;
  for (const TSheetTableColumn& column : table.Columns) {
    const bool own = column.Id > 0 && column.Id < 0x7FFFFFFF && used.insert(uint32_t(column.Id)).second;
    ids.push_back(own ? uint32_t(column.Id) : next++);
  }
  return ids;
}

// The flags of a differential format Excel gives a column's format of new rows: the number format is
// set (not left alone), the reading order left alone; and in the flags' last two bytes, beside the
// number format of the file's own, the bits Excel always sets there.
constexpr uint32_t kNumberKept = 1u << 19, kHasNumber = 1u << 25, kReadingOrderKept = 1u << 31;
constexpr uint16_t kUserNumber = 0x0001, kFormatExtAlways = 0x8006;
constexpr size_t kFormatFlagsSize = 6;

TBytes ColumnFormat(const TConditionalFormatDefStandard& def, int32_t numberId, std::u16string_view numberCode,
                    IColorContext* colors) {
  TBytes bytes = BuildFormat(def, colors);
  uint32_t flags = GetUInt32At(bytes, 0) | kReadingOrderKept;
  uint16_t more = kFormatExtAlways;
  if (numberId >= 0) {
    flags = (flags & ~kNumberKept) | kHasNumber;
    TBodyWriter number;
    if (numberId >= kFirstCustomFormat) {
      // The file's own: the block's size (its own two bytes among them), then the code.
      more |= kUserNumber;
      TBodyWriter code;
      code.Text(numberCode);
      number.UInt16(uint16_t(code.Bytes.size() + 2));
      number.Append(code.Bytes);
    } else {
      number.UInt8(0);
      number.UInt8(uint8_t(numberId));
    }
    bytes.insert(bytes.begin() + ptrdiff_t(kFormatFlagsSize), number.Bytes.begin(), number.Bytes.end());
  }
  PutUInt32At(bytes, 0, flags);
  PutUInt16At(bytes, 4, more);
  return bytes;
}

// One column of the FEAT11.
void WriteColumn(TBodyWriter& body, const TTableRecordsSource& source, size_t index, uint32_t id) {
  const TSheetTable& table = *source.Table;
  const TSheetTableColumn& column = table.Columns[index];
  const TTableRecordsSource::TColumnFormulas* formulas =
      index < source.Formulas.size() ? &source.Formulas[index] : nullptr;
  const bool calculated = formulas != nullptr && !formulas->Calculated.empty();
  const bool totalsFormula = formulas != nullptr && !formulas->Totals.empty();
  const bool label = !totalsFormula && column.TotalsFunction.empty() && !column.TotalsLabel.empty();
  const auto kept = std::find_if(source.Kept.begin(), source.Kept.end(),
                                 [&](const TTableColumnKept& k) { return k.Id == id; });
  TTableColumnKept read = kept != source.Kept.end() ? *kept : TTableColumnKept{};
  if (index < source.RowFormats.size() && !source.RowFormats[index].empty()) read.InsertRowFormat = source.RowFormats[index];
  uint32_t flags = (read.Flags & kFieldKept) | (table.HasFilter ? kFieldAutoFilter : 0);
  if (calculated) flags |= kFieldFormula | kFieldCalculated;
  if (totalsFormula) flags |= kFieldTotalsFormula | (column.TotalsArray ? kFieldTotalsArray : 0);
  if (label) flags |= kFieldTotalsLabel;
  body.UInt32(id);
  body.UInt32(read.DataType);
  body.UInt32(read.XmlType);
  body.UInt32(TotalsNumber(column, totalsFormula));
  body.UInt32(uint32_t(read.TotalsFormat.size()));
  body.UInt32(read.TotalsStyle);
  body.UInt32(flags);
  body.UInt32(uint32_t(read.InsertRowFormat.size()));
  body.UInt32(read.InsertRowStyle);
  body.Text(read.FieldName);  // the field's name in a source other than the sheet's cells
  body.Text(column.Name);
  body.Append(read.TotalsFormat);
  body.Append(read.InsertRowFormat);
  if (table.HasFilter) {
    // The column's criteria as an AUTOFILTER record's body; none: an empty one.
    const auto criteria = std::find_if(source.Criteria.begin(), source.Criteria.end(),
                                       [&](const TAutoFilterCriteria& c) { return c.Column == int32_t(index); });
    const TBytes bytes = criteria == source.Criteria.end() ? TBytes() : criteria->ToBody();
    body.UInt32(uint32_t(bytes.size()));
    body.UInt16(0xFFFF);
    body.Append(bytes);
  }
  if (calculated) {
    body.UInt16(uint16_t(formulas->Calculated.size()));
    body.Append(formulas->Calculated);
  }
  if (totalsFormula) {
    body.UInt16(uint16_t(formulas->Totals.size()));
    body.Append(formulas->Totals);
  }
  if (label) body.Text(column.TotalsLabel);
  // A table without a header row keeps the header's format: none.
  if (!table.HeaderRow) body.UInt32(0);
}

TBytes Feat11Body(const TTableRecordsSource& source) {
  const TSheetTable& table = *source.Table;
  const std::vector<uint32_t> ids = ColumnIds(table);
  TBodyWriter body;
  // The shared-feature header: the record's cells, the feature type, and the one range of the table.
  body.UInt16(kFeat11RecordId);
  body.UInt16(1);  // a future record naming cells
  body.Ref8(table.Range);
  body.UInt16(kListFeatureType);
  body.UInt8(0);
  body.UInt32(0);
  body.UInt16(1);
  body.UInt32(0);  // the feature's size: the rest of the record
  body.UInt16(0);
  body.Ref8(table.Range);
  // The table: its data comes from the sheet's cells.
  body.UInt32(0);
  body.UInt32(source.ListId);
  body.UInt32(table.HeaderRow ? 1 : 0);
  body.UInt32(table.TotalsRow ? 1 : 0);
  body.UInt32(ids.empty() ? 1 : *std::max_element(ids.begin(), ids.end()) + 1);
  body.UInt32(0x40);  // the size of the fixed part, as Excel gives it
  body.UInt16(kBuild);
  body.UInt16(0);
  uint32_t flags = kTableFlagsAlways;
  if (table.HasFilter) flags |= kTableAutoFilter;
  if (table.TotalsRow || !TotalsNeverShown(table)) flags |= kTableTotalsShown;
  body.UInt32(flags);
  for (int i = 0; i < 8; ++i) body.UInt32(0);  // no cache of a list's source, no edit mode, no hash
  body.Text(table.Name.empty() ? table.DisplayName : table.Name);
  body.UInt16(uint16_t(table.Columns.size()));
  body.Text(IntToString(int32_t(source.ListId)));
  for (size_t i = 0; i < table.Columns.size(); ++i) WriteColumn(body, source, i, ids[i]);
  return std::move(body.Bytes);
}

// The LIST12 of a kind (0 the formats of the table's parts, 1 its style, 2 its display name) of the
// list, with the kind's data.
std::unique_ptr<TxBaseRecord> List12Record(uint16_t kind, uint32_t listId, const TBytes& data) {
  TBodyWriter body;
  body.FrtHeader(kList12RecordId);
  body.UInt16(kind);
  body.UInt32(listId);
  body.Append(data);
  return std::make_unique<TxBaseRecord>(kList12RecordId, std::move(body.Bytes));
}

std::unique_ptr<TxBaseRecord> HeaderRecord() {
  TBodyWriter body;
  body.FrtHeader(kFeatHdr11RecordId);
  body.UInt16(kListFeatureType);
  body.UInt8(1);
  body.UInt32(0xFFFFFFFF);
  body.UInt32(0xFFFFFFFF);
  body.UInt32(0);
  body.UInt16(0);
  return std::make_unique<TxBaseRecord>(kFeatHdr11RecordId, std::move(body.Bytes));
}

void AddRecords(const TTableRecordsSource& source, TMiscRecordList& records) {
  const TSheetTable& table = *source.Table;
  records.Add(SplitRecord(kFeat11RecordId, Feat11Body(source)));
  // The criteria only AUTOFILTER12 holds, each naming the table's list.
  for (const TAutoFilter12Criteria& criteria : source.Criteria12) {
    std::vector<TBytes> bodies = criteria.ToBodies(table.Range.Top, table.LastDataRow(), table.Range.Left, source.Colors);
    if (!bodies.empty() && bodies.front().size() >= kFilter12ListAt + 4)
      PutUInt32At(bodies.front(), kFilter12ListAt, source.ListId);
    records.Add(TAutoFilter12Record::FromBodies(std::move(bodies)));
  }
  // The formats of its header, data and totals rows as its records held them; else none beyond its
  // cells' own.
  TBodyWriter formats;
  for (int i = 0; i < 3; ++i) {
    formats.UInt32(0);
    formats.UInt32(0xFFFFFFFF);
  }
  for (int i = 0; i < 3; ++i) formats.UInt32(0);
  records.Add(List12Record(0, source.ListId, source.PartFormats.empty() ? formats.Bytes : source.PartFormats));
  if (table.HasStyle) {
    TBodyWriter style;
    style.UInt16(uint16_t((table.ShowFirstColumn ? 0x01 : 0) | (table.ShowLastColumn ? 0x02 : 0) |
                          (table.ShowRowStripes ? 0x04 : 0) | (table.ShowColumnStripes ? 0x08 : 0)));
    style.Text(table.StyleName);
    records.Add(List12Record(1, source.ListId, style.Bytes));
  }
  // The display name, empty where it is the table's name; then an empty comment.
  TBodyWriter name;
  name.Text(table.Name.empty() || table.DisplayName == table.Name ? std::u16string_view() : table.DisplayName);
  name.Text(u"");
  records.Add(List12Record(2, source.ListId, name.Bytes));
}

}  // namespace table_records_writer

TBytes TableColumnFormat(const TConditionalFormatDefStandard& def, int32_t numberId, std::u16string_view numberCode,
                         IColorContext* colors) {
  return table_records_writer::ColumnFormat(def, numberId, numberCode, colors);
}

std::unique_ptr<TxBaseRecord> TableFeatureHeaderRecord() { return table_records_writer::HeaderRecord(); }

void AddTableRecords(const TTableRecordsSource& source, TMiscRecordList& records) {
  table_records_writer::AddRecords(source, records);
}

}  // namespace Vexilo
