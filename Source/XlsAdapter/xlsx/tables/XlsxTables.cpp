/*
 * Carries spreadsheet tables between their XML parts and the table model, and turns formulas that
 * refer to tables into plain ranges or parsed tokens. On open, ReadSheetTables has each table part
 * read into a model that points back to its part; on save, WriteTablesIntoParts writes the model
 * into that part, with the attributes and markup that were kept unread put back. For formulas,
 * PackageTables numbers the tables with their sheets, and the reference functions rely on those
 * numbers to find a table and decide whether a sheet name is needed. TPackageTableCache holds that
 * list and compares edit counts to know when it is stale, so code that changes a table here raises
 * its Edits. The last functions rewrite formula texts, both in the model and inside XML fragments
 * kept as text.
 */
#include "XlsAdapter/xlsx/tables/XlsxTables.h"

#include <algorithm>
#include <atomic>
#include <charconv>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/cells/CellAddress.h"
#include "Core/text/StringUtils.h"
#include "Core/workbook/FormulaParsingWorkbook.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/TableReferences.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/streams/MemoryStream.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/XmlText.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetTables.h"
#include "XlsAdapter/sheets/TablesReadCheck.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"

namespace Vexilo {

namespace {

// A rewritten element text of a kept XML fragment: the bytes it replaces and what goes there.
struct TTextEdit {
  // Byte offsets into the UTF-8 fragment, End being the first byte after the old text: in
  // "<f>A1</f>" the text A1 has Start 3 and End 5.
  size_t Start = 0;
  size_t End = 0;
  std::string Text;
};

// The fragment's bytes with the edits made (in document order, as the reader found them).
std::string WithEdits(std::string_view xml, const std::vector<TTextEdit>& edits) {
  std::string result;
  // The end of the last replaced stretch. Edits must be in ascending order and must not overlap,
  // or edit.Start - copied would wrap round as an unsigned number. With "<f>A1</f>" and the edit
  // {3, 5, "B2"}, the loop appends "<f>" and "B2", and the tail from 5 adds "</f>".
  size_t copied = 0;
  for (const TTextEdit& edit : edits) {
    result.append(xml.substr(copied, edit.Start - copied));
    result += edit.Text;
    copied = edit.End;
  }
  result.append(xml.substr(copied));
  return result;
}

// The table a reference names: by name, or the one holding the formula's cell (0-based sheet).
const TSheetTable* TableOf(const TTableReference& reference, const std::vector<TSheetTable*>& tables, int32_t sheet,
                           int32_t row, int32_t col) {
  // table->Sheet is 1-based and must have been set by PackageTables, while sheet is 0-based. A
  // reference without a table name needs a cell, so row -1 matches no table in that case. The
  // first match wins.
  for (const TSheetTable* table : tables) {
    if (reference.Table.empty() ? table->Sheet == sheet + 1 && row >= 0 && table->Contains(row, col)
                                : SameTableName(table->DisplayName, reference.Table))
      return table;
  }
  return nullptr;
}

// Takes 0-based row and column. The column is absolute in both cases and the row by choice: row 4,
// column 2 gives "$C$5", or "$C5" when the row is relative.
std::u16string CellText(int32_t row, int32_t col, bool rowAbsolute) {
  return u"$" + ColumnLetters(col + 1) + (rowAbsolute ? u"$" : u"") + IntToString(row + 1);
}

// The cells of a reference into the table, as an absolute reference ("#This Row" keeps its row
// relative), in text; kNoError, or the error the reference gives when it denotes no cells (#REF! for
// a column the table lacks).
int32_t RangeText(const TTableReference& reference, const TSheetTable& table, int32_t row, std::u16string& text) {
  int32_t first = -1, last = -1;
  TTableCells cells;
  // The columns are settled first, because the cells are worked out from first and last.
  if (!TableReferenceColumns(reference, table, first, last)) return kErrorRef;
  if (const int32_t error = TableReferenceCells(reference, table, first, last, row, cells); error != kNoError)
    return error;
  // With "#This Row" the row moves with the formula's cell, so it gets no dollar sign; other
  // references stay on the same rows.
  const bool rowAbsolute = (reference.Rows & kTableRowsThisRow) == 0;
  text = CellText(cells.FirstRow, cells.FirstCol, rowAbsolute);
  // A single cell is written without a colon, as "$C$5" and not "$C$5:$C$5".
  if (cells.FirstRow != cells.LastRow || cells.FirstCol != cells.LastCol)
    text += u':' + CellText(cells.LastRow, cells.LastCol, rowAbsolute);
  return kNoError;
}

}  // namespace

std::optional<std::u16string> TableReferencesAsRanges(std::u16string_view text, const std::vector<TSheetTable*>& tables,
                                                      const std::vector<std::u16string>& sheetNames, int32_t sheet,
                                                      int32_t row, int32_t col) {
  std::vector<TTableReference> references = FindTableReferences(text);
  // A table's name alone stands for its data rows.
  std::vector<TTableReference> alone = FindTableNamesAlone(text, [&](std::u16string_view name) {
    return std::any_of(tables.begin(), tables.end(),
                       [&](const TSheetTable* t) { return SameTableName(t->DisplayName, name); });
  });
  // The two searches each give their own list, but the copying below goes through the text once
  // from left to right, so the joined list has to be sorted by Start.
  if (!alone.empty()) {
    references.insert(references.end(), std::make_move_iterator(alone.begin()), std::make_move_iterator(alone.end()));
    std::sort(references.begin(), references.end(),
              [](const TTableReference& a, const TTableReference& b) { return a.Start < b.Start; });
  }
  if (references.empty()) return std::nullopt;
  std::u16string result;
  int32_t copied = 0;
  for (const TTableReference& reference : references) {
    const std::optional<std::u16string> range = TableReferenceAsRange(reference, tables, sheetNames, sheet, row, col);
    // One reference that cannot be given a text abandons the whole formula, so no caller gets a
    // half-converted one.
    if (!range) return std::nullopt;
    // Start and End count characters of the original text. In "SUM(Sales[Amount])*2" the reference
    // runs from 4 to 17: "SUM(" is copied, the range is put in, and the rest from 17, ")*2",
    // follows.
    result.append(text.substr(size_t(copied), size_t(reference.Start - copied)));
    result += *range;
    copied = reference.End;
  }
  result.append(text.substr(size_t(copied)));
  return result;
}

std::optional<std::u16string> TableReferenceAsRange(const TTableReference& reference,
                                                    const std::vector<TSheetTable*>& tables,
                                                    const std::vector<std::u16string>& sheetNames, int32_t sheet,
                                                    int32_t row, int32_t col) {
  // From here on the table's sheet is 0-based, like the formula's; -1 stands for no table found.
  const TSheetTable* table = TableOf(reference, tables, sheet, row, col);
  const int32_t tableSheet = table != nullptr ? table->Sheet - 1 : -1;
  std::u16string range;
  // The sheet test comes first, so *table is not dereferenced when no table was found. The
  // formula's row counts only for a table on the formula's own sheet; for another sheet -1 is
  // passed, so that an equal row number there is not taken for this row.
  const int32_t error = tableSheet < 0 || tableSheet >= int32_t(sheetNames.size())
                            ? kErrorRef
                            : RangeText(reference, *table, tableSheet == sheet ? row : -1, range);
  // "#This Row" in a formula of no cell takes the row of each cell that uses the formula: it has no
  // error of its own.
  if (error != kNoError && row < 0 && (reference.Rows & kTableRowsThisRow) != 0) return std::nullopt;
  // The error takes the place of the reference within the text, so the rest of the formula is
  // still converted.
  if (error != kNoError) return std::u16string(ErrorCodeText(error));
  // A workbook-wide name comes with sheet -1, which differs from the sheet of any table found, so
  // its ranges carry a sheet name. A formula on the table's own sheet gets the bare range.
  if (tableSheet != sheet) return QuoteSheetNameIfNeeded(sheetNames[size_t(tableSheet)]) + u'!' + range;
  return range;
}

namespace {

std::unique_ptr<TParsedTokenList> ParsePlacedFormula(IFormulaParsingWorkbook& workbook, std::u16string_view text,
                                                     int32_t sheet, int32_t row, int32_t col, bool tableTokens) {
  try {
    // The parser takes a 1-based sheet, or -1 for none, and a text that begins with "=", which the
    // callers leave out.
    TFormulaConvertTextToInternal parser(&workbook, sheet >= 0 ? sheet + 1 : -1, u"=" + std::u16string(text));
    parser.SetExternalNameMode();
    // Table references are switched on only for callers that want table tokens. The argument tells
    // whether the formula has a cell, and with it a row for "#This Row".
    if (tableTokens) parser.SetTableReferences(row >= 0);
    if (row >= 0) {
      parser.SetRelativeMode(false);
      parser.SetBaseCell(row, col);
    } else {
      // A defined name has no cell, so it is read in relative mode from A1, with the name formula
      // class. A name of the whole workbook has no sheet of its own and takes the name of sheet 1.
      parser.SetSheetMode(workbook.GetSheetName(sheet >= 0 ? sheet + 1 : 1));
      parser.SetRelativeMode(true);
      parser.SetBaseCell(0, 0);
      parser.SetFormulaClass(kNameFormulaClass);
    }
    parser.Parse();
    // Ranges in place of the references leave none; a text read for its references has some.
    if (parser.MetTableReference != tableTokens) return nullptr;
    return parser.GetParsedTokens();
  } catch (const EVexiloException&) {
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<TParsedTokenList> ParseTableRangesFormula(IFormulaParsingWorkbook& workbook, std::u16string_view text,
                                                          int32_t sheet, int32_t row, int32_t col) {
  // With false, a text that still holds a table reference gives nullptr: by now the references
  // must have been replaced by ranges.
  return ParsePlacedFormula(workbook, text, sheet, row, col, false);
}

std::unique_ptr<TParsedTokenList> ParseTableFormula(IFormulaParsingWorkbook& workbook, std::u16string_view text,
                                                    int32_t sheet, int32_t row, int32_t col) {
  // With true, a text without any table reference gives nullptr, even if it parses.
  return ParsePlacedFormula(workbook, text, sheet, row, col, true);
}

std::unique_ptr<TParsedTokenList> ParseTableRuleFormula(IFormulaParsingWorkbook& workbook, std::u16string_view text,
                                                        int32_t sheet, int32_t row, int32_t col) {
  // Unlike ParsePlacedFormula, this joins relative mode with a real base cell, the rule's top-left
  // one, so references are held as offsets from that corner. Passing false to SetTableReferences
  // marks that there is no row for "#This Row".
  try {
    TFormulaConvertTextToInternal parser(&workbook, sheet + 1, u"=" + std::u16string(text));
    parser.SetExternalNameMode();
    parser.SetTableReferences(false);
    parser.SetRelativeMode(true);
    parser.SetBaseCell(row, col);
    parser.Parse();
    return parser.MetTableReference ? parser.GetParsedTokens() : nullptr;
  } catch (const EVexiloException&) {
    return nullptr;
  }
}

namespace {

// Reads a table part with the XML reader into the table, element by element in the order of its
// document. What the model does not read is kept: a start tag's other attributes and namespace
// declarations as the reader gives them, other elements as written.
class TTablePartReader {
 public:
  // Holds both by reference, so they must outlive this object. Read fills the table as it goes, so
  // after it returns false or throws the table may be half filled and has to be discarded.
  TTablePartReader(TXmlReader& xml, TSheetTable& table) : xml_(xml), table_(table) {}

  // False for a part that is no table Excel could open.
  bool Read() {
    // Compares the local name, so the root may have any prefix; the prefix is stored for the
    // writer to use again.
    if (!xml_.NextTag() || xml_.IsEndTag() || xml_.LocalNameUtf8() != "table" || xml_.IsEmptyElement()) return false;
    // All attributes of an element have to be read while the reader stands on its start tag, that
    // is, before Children moves it on.
    const std::optional<TXlsCellRange> range = Range();
    if (!range) return false;
    table_.Prefix = xml_.PrefixUtf8();
    table_.Id = Int("id", 0);
    table_.Name = xml_.GetXstringAttribute(u"name");
    table_.DisplayName = xml_.GetXstringAttribute(u"displayName");
    // Either name stands in for the other when one is missing. Only if both are empty does
    // DisplayName stay empty, and the check at the end then rejects the table.
    if (table_.DisplayName.empty()) table_.DisplayName = table_.Name;
    if (table_.Name.empty()) table_.Name = table_.DisplayName;
    table_.Range = *range;
    // Missing counts mean one header row and no totals row. The writer leaves out these same
    // defaults.
    table_.HeaderRow = Int("headerRowCount", 1) > 0;
    table_.TotalsRow = Int("totalsRowCount", 0) > 0;
    // The attributes listed here are the ones the writer produces from the model; keeping them too
    // would write them twice.
    table_.RootAttributes = Kept({"id", "name", "displayName", "ref", "headerRowCount", "totalsRowCount"});
    // Turns false for good once a sort state fails. ReadSort() stands before "&& read" so that it
    // runs even then: each handler has to move the reader past its child, and a skipped call would
    // leave it standing there.
    bool read = true;
    Children([&](std::string_view name) {
      if (name == "autoFilter") ReadFilter();
      else if (name == "sortState") read = ReadSort() && read;
      else if (name == "tableColumns") ReadColumns();
      else if (name == "tableStyleInfo") ReadStyle();
      else table_.OtherChildren += ToUtf8(xml_.ReadOuterXml());
    });
    // A table whose columns are not those of its cells is none Excel opens: it stays as it was read.
    return read && !table_.DisplayName.empty() && int32_t(table_.Columns.size()) == table_.Range.ColCount();
  }

 private:
  // Calls read(local name) for each child of the element the reader stands on, the reader on the
  // child's start tag; read leaves it past the child. The reader ends past the element.
  template <class TRead>
  void Children(TRead&& read) {
    // For <a><b/><c/></a>: NextInside stops on b, the handler for b leaves the reader on c, and
    // NextInside(false) checks that position without moving. After c the reader is on </a>, the
    // loop ends, and the last NextTag steps past it. A handler that does not move past its child
    // breaks this.
    if (!xml_.IsEmptyElement()) {
      for (NextInside(); !xml_.IsEndTag(); NextInside(false)) read(xml_.LocalNameUtf8());
    }
    xml_.NextTag();
  }
  // Moves on to the next tag (unless the reader moved on already); the part ending inside an element
  // is a part cut short.
  void NextInside(bool move = true) {
    // Without the check below, Children would go on looking for an end tag that a truncated part
    // does not have.
    if (move) xml_.NextTag();
    if (!xml_.IsEndTag() && xml_.Eof()) RaisePlainError(kEndOfXmlFile, u"a table part is cut short");
  }

  // from_chars leaves value alone when the text does not start with a number or the number does
  // not fit, so absent is returned in those cases. Trailing characters are ignored: "12x" gives
  // 12.
  int32_t Int(std::string_view name, int32_t absent) {
    const std::string_view text = xml_.GetAttributeUtf8(name);
    int32_t value = absent;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  }
  // Accepts the two XML spellings of true; other text, "0" and "false" included, gives false.
  bool Bool(std::string_view name) {
    const std::string_view text = xml_.GetAttributeUtf8(name);
    return text == "1" || text == "true";
  }
  // The "ref" of the current start tag, made 0-based: "B2:D10" becomes rows 1 to 9 and columns 1
  // to 3. Text that does not parse and ranges with reversed or negative bounds both give nothing,
  // so callers have one failure to handle.
  std::optional<TXlsCellRange> Range() {
    try {
      const TXlsCellRange range = TXlsCellRange::CreateFromText(xml_.GetAttribute(u"ref")).ToZeroBased();
      if (range.HasValue && range.Top >= 0 && range.Left >= 0 && range.Top <= range.Bottom && range.Left <= range.Right)
        return range;
    } catch (const EVexiloException&) {
    }
    return std::nullopt;
  }
  // The start tag's namespace declarations and its attributes but the unprefixed ones the model reads.
  std::vector<TKeptAttribute> Kept(std::initializer_list<std::string_view> modelled) {
    std::vector<TKeptAttribute> kept;
    for (TXmlAtt& declaration : xml_.GetNamespaceDeclarations())
      kept.push_back({std::move(declaration.Prefix), std::move(declaration.Name), std::move(declaration.Value)});
    for (TXmlAtt& attribute : xml_.GetAttributes()) {
      // Only unprefixed attributes can be ones the model reads: "name" is left out here, while a
      // prefixed attribute with the same local name is kept.
      const bool read = attribute.Prefix.empty() && std::find(modelled.begin(), modelled.end(),
                                                              ToUtf8(attribute.Name)) != modelled.end();
      if (!read) kept.push_back({std::move(attribute.Prefix), std::move(attribute.Name), std::move(attribute.Value)});
    }
    return kept;
  }

  void ReadColumns() {
    // The element's own count is not taken over. Read compares the number of columns found with
    // the width of the range, and the writer counts afresh.
    Children([&](std::string_view name) {
      if (name == "tableColumn") ReadColumn();
      else xml_.SkipElement();
    });
  }

  void ReadColumn() {
    TSheetTableColumn column;
    column.Id = Int("id", 0);
    column.Name = xml_.GetXstringAttribute(u"name");
    column.TotalsFunction = xml_.GetAttribute(u"totalsRowFunction");
    // "none" means the same as no attribute, so both are held as an empty text, which the writer
    // leaves out.
    if (column.TotalsFunction == u"none") column.TotalsFunction.clear();
    column.TotalsLabel = xml_.GetXstringAttribute(u"totalsRowLabel");
    column.OtherAttributes = Kept({"id", "name", "totalsRowFunction", "totalsRowLabel"});
    Children([&](std::string_view name) {
      if (name == "calculatedColumnFormula") ReadFormula(column.CalculatedFormula, column.CalculatedArray);
      else if (name == "totalsRowFormula") ReadFormula(column.TotalsFormula, column.TotalsArray);
      else column.OtherChildren += ToUtf8(xml_.ReadOuterXml());
    });
    // Columns are stored in document order, so the index in this list is the column's 0-based
    // place in the table; RewriteTableColumns and SetTotalsRowLabel address columns by it.
    table_.Columns.push_back(std::move(column));
  }

  // A formula element of a column: its text (character data sections included), and whether it is
  // an array formula.
  void ReadFormula(std::u16string& text, bool& array) {
    // The flag is read first, because ReadElementText moves the reader off the start tag that
    // carries it.
    array = Bool("array");
    text = xml_.ReadElementText();
  }

  void ReadFilter() {
    table_.HasFilter = true;
    // The "ref" is dropped on purpose: WriteFilter works it out from the table's range.
    table_.FilterAttributes = Kept({"ref"});
    Children([&](std::string_view name) {
      // A filterColumn without colId cannot be tied to a column, so it is kept as raw markup with
      // the other children.
      if (name == "filterColumn" && xml_.HasAttribute("colId")) {
        TSheetTableFilterColumn column;
        column.Column = Int("colId", 0);
        column.OtherAttributes = Kept({"colId"});
        column.Content = ToUtf8(xml_.ReadInnerXml());
        // ReadInnerXml stops at the end tag; this step moves past it, as Children expects of a
        // handler.
        xml_.NextTag();
        table_.FilterColumns.push_back(std::move(column));
      } else {
        table_.FilterOtherChildren += ToUtf8(xml_.ReadOuterXml());
      }
    });
  }

  // False for a sort state without its cells.
  bool ReadSort() {
    const std::optional<TXlsCellRange> ref = Range();
    if (!ref) {
      // Even on failure the reader has to leave the element, since Children carries on from where
      // it stands.
      xml_.SkipElement();
      return false;
    }
    table_.HasSort = true;
    table_.SortRef = *ref;
    table_.SortAttributes = Kept({"ref"});
    Children([&](std::string_view name) {
      // A condition whose cells cannot be read is kept as raw markup, whereas a sort state whose
      // own cells cannot be read makes the whole table fail.
      const std::optional<TXlsCellRange> conditionRef = name == "sortCondition" ? Range() : std::nullopt;
      if (conditionRef) {
        TSheetTableSortCondition condition;
        condition.Ref = *conditionRef;
        condition.OtherAttributes = Kept({"ref"});
        condition.Content = ToUtf8(xml_.ReadInnerXml());
        xml_.NextTag();
        table_.SortConditions.push_back(std::move(condition));
      } else {
        table_.SortOtherChildren += ToUtf8(xml_.ReadOuterXml());
      }
    });
    return true;
  }

  void ReadStyle() {
    table_.HasStyle = true;
    table_.StyleName = xml_.GetAttribute(u"name");
    table_.ShowFirstColumn = Bool("showFirstColumn");
    table_.ShowLastColumn = Bool("showLastColumn");
    table_.ShowRowStripes = Bool("showRowStripes");
    table_.ShowColumnStripes = Bool("showColumnStripes");
    table_.StyleAttributes =
        Kept({"name", "showFirstColumn", "showLastColumn", "showRowStripes", "showColumnStripes"});
    // The style is held in attributes alone, so its content is passed over, which also puts the
    // reader where Children needs it.
    xml_.SkipElement();
  }

  TXmlReader& xml_;
  TSheetTable& table_;
};

}  // namespace

// The table keeps a plain pointer to the part, so the part must outlive it. The part's bytes are
// not changed here, and when nullptr is returned they are what a save goes on writing.
std::unique_ptr<TSheetTable> ReadTablePart(TKeptPart& part) {
  auto table = std::make_unique<TSheetTable>();
  table->Part = &part;
  TReadOnlyMemoryStream stream(part.Data.data(), int64_t(part.Data.size()));
  try {
    TXmlReader xml(stream);
    if (!TTablePartReader(xml, *table).Read()) return nullptr;
  } catch (const EVexiloException&) {
    return nullptr;  // markup the reader cannot read: the part stays as it is
  }
  return table;
}

namespace {

// Relative text from a 0-based range: rows 0 to 9 and columns 0 to 2 give "A1:C10", and a single
// cell gives "A1". It is the reverse of what the reader's Range does.
std::u16string RangeRefText(const TXlsCellRange& range) {
  std::u16string text = ColumnLetters(range.Left + 1) + IntToString(range.Top + 1);
  if (range.Top != range.Bottom || range.Left != range.Right)
    text += u':' + ColumnLetters(range.Right + 1) + IntToString(range.Bottom + 1);
  return text;
}

// Writes a table part's elements with the XML writer in the order of its document, each element
// under the prefix the part's root had.
class TTablePartWriter {
 public:
  TTablePartWriter(const TSheetTable& table, TXmlWriter& xml)
      : table_(table), xml_(xml), prefix_(FromUtf8(table.Prefix)) {}

  // The order of the calls is the order the SpreadsheetML schema demands of the children: filter,
  // sort, columns, style, then the rest. Kept namespace declarations are written ahead of the
  // other attributes, which may use their prefixes.
  void Write() {
    xml_.WriteStartDocument(u"UTF-8", true);
    xml_.WriteMarkupAscii("\r\n");
    Open(u"table");
    Kept(table_.RootAttributes, true);
    xml_.WriteAttribute(u"id", IntToString(int32_t(table_.Id)));
    xml_.WriteAttribute(u"name", EscapeOfficeUnderscores(table_.Name));
    xml_.WriteAttribute(u"displayName", EscapeOfficeUnderscores(table_.DisplayName));
    xml_.WriteAttribute(u"ref", RangeRefText(table_.Range));
    if (!table_.HeaderRow) xml_.WriteAttribute(u"headerRowCount", u"0");
    if (table_.TotalsRow) xml_.WriteAttribute(u"totalsRowCount", u"1");
    Kept(table_.RootAttributes, false);
    WriteFilter();
    WriteSort();
    WriteColumns();
    WriteStyle();
    Raw(table_.OtherChildren);
    xml_.WriteEndElement();
    xml_.WriteEndDocument();
  }

 private:
  void Open(std::u16string_view name) { xml_.WriteStartElementPrefixed(prefix_, name, {}); }
  void Flag(std::u16string_view name, bool on) { xml_.WriteAttribute(name, on ? u"1" : u"0"); }
  void Raw(const std::string& markup) {
    if (!markup.empty()) xml_.WriteRaw(FromUtf8(markup));
  }
  // The namespace declarations among them, or the rest.
  void Kept(const std::vector<TKeptAttribute>& attributes, bool namespaces) {
    // Called once with true and once with false, it writes each kept attribute exactly once.
    for (const TKeptAttribute& attribute : attributes)
      if ((attribute.Prefix == u"xmlns") == namespaces)
        xml_.WriteAttributePrefixed(attribute.Prefix, attribute.Name, {}, attribute.Value);
  }

  // The filter's cells are the header and data rows.
  void WriteFilter() {
    if (!table_.HasFilter) return;
    // Works on a copy of the range, cut at the last data row: a table on A1:C11 whose last row
    // holds totals gets the filter range A1:C10.
    TXlsCellRange range = table_.Range;
    range.Bottom = table_.LastDataRow();
    Open(u"autoFilter");
    Kept(table_.FilterAttributes, true);
    xml_.WriteAttribute(u"ref", RangeRefText(range));
    Kept(table_.FilterAttributes, false);
    for (const TSheetTableFilterColumn& column : table_.FilterColumns) WriteFilterColumn(column, false);
    Raw(table_.FilterOtherChildren);
    xml_.WriteEndElement();
  }

 public:
  // A filter column; standing alone (no part around it), a prefixed element declares its prefix.
  void WriteFilterColumn(const TSheetTableFilterColumn& column, bool alone) {
    Open(u"filterColumn");
    // Inside a part the root has declared the prefix already. A lone element has no such root, and
    // without this declaration it would not be well-formed under namespaces.
    if (alone && !prefix_.empty()) xml_.WriteAttributePrefixed(u"xmlns", prefix_, {}, FromUtf8(kSpreadsheetMLNamespace));
    Kept(column.OtherAttributes, true);
    xml_.WriteAttribute(u"colId", IntToString(column.Column));
    Kept(column.OtherAttributes, false);
    Raw(column.Content);
    xml_.WriteEndElement();
  }

 private:
  void WriteSort() {
    if (!table_.HasSort) return;
    Open(u"sortState");
    Kept(table_.SortAttributes, true);
    Kept(table_.SortAttributes, false);
    // Unlike the filter's range, this one is written as stored and not worked out from the table's
    // range.
    xml_.WriteAttribute(u"ref", RangeRefText(table_.SortRef));
    for (const TSheetTableSortCondition& condition : table_.SortConditions) {
      Open(u"sortCondition");
      Kept(condition.OtherAttributes, true);
      Kept(condition.OtherAttributes, false);
      xml_.WriteAttribute(u"ref", RangeRefText(condition.Ref));
      Raw(condition.Content);
      xml_.WriteEndElement();
    }
    Raw(table_.SortOtherChildren);
    xml_.WriteEndElement();
  }

  void WriteFormula(std::u16string_view name, const std::u16string& text, bool array) {
    // An empty text means the column has no such formula, so the element is left out, along with
    // its array flag.
    if (text.empty()) return;
    Open(name);
    if (array) xml_.WriteAttribute(u"array", u"1");
    xml_.WriteString(text, false);
    xml_.WriteEndElement();
  }

  void WriteColumns() {
    Open(u"tableColumns");
    // Counted from the model, so it agrees with the columns written below.
    xml_.WriteAttribute(u"count", IntToString(int32_t(table_.Columns.size())));
    for (const TSheetTableColumn& column : table_.Columns) {
      Open(u"tableColumn");
      xml_.WriteAttribute(u"id", IntToString(int32_t(column.Id)));
      Kept(column.OtherAttributes, true);
      xml_.WriteAttribute(u"name", EscapeOfficeUnderscores(column.Name));
      if (!column.TotalsFunction.empty()) xml_.WriteAttribute(u"totalsRowFunction", column.TotalsFunction);
      if (!column.TotalsLabel.empty()) xml_.WriteAttribute(u"totalsRowLabel", EscapeOfficeUnderscores(column.TotalsLabel));
      Kept(column.OtherAttributes, false);
      // The two formulas go before the kept children, again in the order the schema sets.
      WriteFormula(u"calculatedColumnFormula", column.CalculatedFormula, column.CalculatedArray);
      WriteFormula(u"totalsRowFormula", column.TotalsFormula, column.TotalsArray);
      Raw(column.OtherChildren);
      xml_.WriteEndElement();
    }
    xml_.WriteEndElement();
  }

  void WriteStyle() {
    if (!table_.HasStyle) return;
    Open(u"tableStyleInfo");
    if (!table_.StyleName.empty()) xml_.WriteAttribute(u"name", table_.StyleName);
    Flag(u"showFirstColumn", table_.ShowFirstColumn);
    Flag(u"showLastColumn", table_.ShowLastColumn);
    Flag(u"showRowStripes", table_.ShowRowStripes);
    Flag(u"showColumnStripes", table_.ShowColumnStripes);
    Kept(table_.StyleAttributes, true);
    Kept(table_.StyleAttributes, false);
    xml_.WriteEndElement();
  }

  const TSheetTable& table_;
  TXmlWriter& xml_;
  std::u16string prefix_;
};

}  // namespace

std::string FilterColumnXml(const TSheetTable& table, const TSheetTableFilterColumn& column) {
  // Writes one element with no XML declaration or root around it, so the result is a fragment to
  // be placed in other markup.
  TMemoryStream stream;
  {
    TXmlWriter xml(stream, TXmlEncoding::Utf8, false);
    TTablePartWriter(table, xml).WriteFilterColumn(column, true);
    xml.Close();
  }
  // The bytes are taken after the writer has been closed and destroyed, so nothing it buffered can
  // be missing. TablePartXml does the same.
  const TBytes& bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

std::string TablePartXml(const TSheetTable& table) {
  TMemoryStream stream;
  {
    TXmlWriter xml(stream, TXmlEncoding::Utf8, false);
    TTablePartWriter(table, xml).Write();
    xml.Close();
  }
  const TBytes& bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

void ReadSheetTables(TSheet& sheet) {
  for (const TKeptSheetRelation& relation : sheet.KeptParts.Related) {
    // Relations of other kinds, and those without a part, define no table.
    if (relation.Element != TKeptSheetElement::TablePart || relation.Part == nullptr) continue;
    std::unique_ptr<TSheetTable> table = ReadTablePart(*relation.Part);
    // When two parts claim the same cells, the one listed first becomes a table. The later one is
    // dropped from the model only; its part is not touched.
    if (table && !TableOverlapsOthers(sheet.Tables, *table)) sheet.Tables.Add(std::move(table));
  }
}

void WriteTablesIntoParts(TWorkbook& workbook) {
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    const TSheetTableList& tables = workbook.Sheets[s]->Tables;
    for (int32_t i = 0; i < tables.Count(); ++i) {
      // A table without a part has nowhere to be written, so it must be given one before this
      // runs. Parts that gave no table at open are not reached by this loop and keep their bytes.
      if (tables[i].Part == nullptr) continue;
      const std::string xml = TablePartXml(tables[i]);
      tables[i].Part->Data.assign(xml.begin(), xml.end());
    }
  }
}

int64_t LargestTableId(const TWorkbook& workbook) {
  // Ids are compared across all sheets: with 3 and 5 on one sheet and 7 on another the result is
  // 7, and a new table can take 8.
  int64_t largest = 0;
  for (int32_t s = 0; s < workbook.SheetCount(); ++s)
    for (int32_t i = 0; i < workbook.Sheets[s]->Tables.Count(); ++i)
      largest = std::max(largest, workbook.Sheets[s]->Tables[i].Id);
  return largest;
}

std::vector<TSheetTable*> PackageTables(const TWorkbook& workbook) {
  std::vector<TSheetTable*> tables;
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    const TSheetTableList& list = workbook.Sheets[s]->Tables;
    for (int32_t i = 0; i < list.Count(); ++i) {
      // Numbers the tables in place, although the workbook is const. The pointers lead to the
      // sheets' own tables, so they hold only as long as those tables exist.
      list[i].Sheet = s + 1;
      tables.push_back(&list[i]);
    }
  }
  return tables;
}

bool TPackageTableCache::Current(const TWorkbook& workbook) const {
  const TBoundSheetList& bound = workbook.Globals().BoundSheets;
  // The sizes are compared first, because the loop below indexes sheets_, sheetNames_ and
  // listEdits_ by the workbook's sheets.
  if (!read_ || workbook.SheetCount() != int32_t(sheets_.size()) || bound.Count() != int32_t(sheetNames_.size()) ||
      workbook.Globals().Names.Count() != nameCount_)
    return false;
  // Runs on through all sheets, since tablesRead_ is one flat list in sheet order: with two tables
  // on the first sheet, the second sheet's first table is at index 2.
  size_t read = 0;
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    const TSheet* sheet = workbook.Sheets[s];
    // The stored sheet and table pointers are only compared, not dereferenced, because what they
    // point to may be gone by now.
    if (sheets_[size_t(s)] != sheet || bound.Record(s).GetSheetName() != sheetNames_[size_t(s)] ||
        listEdits_[size_t(s)] != sheet->Tables.Edits())
      return false;
    for (int32_t i = 0; i < sheet->Tables.Count(); ++i, ++read)
      if (read >= tablesRead_.size() || tablesRead_[read].Table != &sheet->Tables[i] ||
          tablesRead_[read].Edits != sheet->Tables[i].Edits)
        return false;
  }
  // Catches remembered tables beyond those the workbook has now.
  return read == tablesRead_.size();
}

void TPackageTableCache::Refresh(const TWorkbook& workbook) {
  // Tables, SheetNames and Version give what the last Refresh found, so this has to be called
  // before they are used. When nothing changed the version stays the same, and results tied to it
  // remain valid.
  if (Current(workbook)) return;
  tables_ = PackageTables(workbook);
  sheetNames_ = workbook.SheetNames();
  sheets_.clear();
  listEdits_.clear();
  tablesRead_.clear();
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    // Remembers the same things Current compares; a new reason for staleness has to be added in
    // both places.
    const TSheet* sheet = workbook.Sheets[s];
    sheets_.push_back(sheet);
    listEdits_.push_back(sheet->Tables.Edits());
    for (int32_t i = 0; i < sheet->Tables.Count(); ++i)
      tablesRead_.push_back({&sheet->Tables[i], sheet->Tables[i].Edits});
  }
  nameCount_ = workbook.Globals().Names.Count();
  // One count for every cache: what a formula resolved in one workbook never passes for another's.
  static std::atomic<uint64_t> versions{0};
  // The increment comes before the value is taken, so the first version given out is 1 and 0
  // remains the mark of a cache not yet filled. Being atomic, the count gives different numbers to
  // caches refreshed on different threads.
  version_ = ++versions;
  read_ = true;
}

void RewriteTableColumns(TSheetTable& table, int32_t column, const std::u16string* newName,
                         const TFormulaTextRewrite& rewrite) {
  // Without a new name, or with a column out of range, no column is renamed, but the formulas
  // below are still rewritten.
  if (newName != nullptr && column >= 0 && column < int32_t(table.Columns.size()))
    table.Columns[size_t(column)].Name = *newName;
  // Goes through all columns and not just the renamed one, since a formula in any of them may name
  // it.
  for (TSheetTableColumn& each : table.Columns)
    for (std::u16string* formula : {&each.CalculatedFormula, &each.TotalsFormula})
      if (!formula->empty())
        if (std::optional<std::u16string> text = rewrite(*formula)) *formula = std::move(*text);
  // Raised even if no text changed. This is what tells TPackageTableCache that its list is stale.
  ++table.Edits;
}

void SetTotalsRowLabel(TSheetTable& table, int32_t column, const std::u16string* label) {
  if (column < 0 || column >= int32_t(table.Columns.size())) return;
  // An empty label makes the writer leave out the attribute. A column out of range has returned
  // above, without counting as an edit.
  table.Columns[size_t(column)].TotalsLabel = label != nullptr ? *label : std::u16string();
  ++table.Edits;
}

std::optional<std::u16string> RewriteElementTexts(std::u16string_view xml, const std::vector<std::string>& localNames,
                                                  const TFormulaTextRewrite& rewrite) {
  // A byte-order mark first, so that the reader takes the fragment as UTF-8 whatever character it
  // starts with; the reader's offsets count from after it.
  static constexpr std::string_view kMark = "\xEF\xBB\xBF";
  const std::string bytes = std::string(kMark) + ToUtf8(xml);
  // The view starts after the mark, so the reader's offsets can index it directly. It points into
  // bytes, which must stay alive until WithEdits has run.
  const std::string_view utf8 = std::string_view(bytes).substr(kMark.size());
  std::vector<TTextEdit> edits;
  try {
    TReadOnlyMemoryStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
    TXmlReader reader(stream);
    std::u16string text;
    std::string markup;
    while (reader.NextTag()) {
      // Names are compared without prefix, so "f" also finds "xm:f". An empty element has no text
      // to rewrite.
      if (reader.IsEndTag() || reader.IsEmptyElement() ||
          std::find(localNames.begin(), localNames.end(), reader.LocalNameUtf8()) == localNames.end())
        continue;
      // The place just after the start tag, where the old text begins; it must be taken before
      // ReadText moves on.
      const size_t start = size_t(reader.Offset());
      // The string is reused from one element to the next, so comments of an earlier element must
      // not remain in it.
      markup.clear();
      if (!reader.ReadText(text, std::u16string::npos, &markup)) continue;  // it holds elements: no formula
      const std::optional<std::u16string> changed = rewrite(text);
      if (!changed || *changed == text) continue;
      // The new text replaces the old one whole, CDATA sections included; comments and processing
      // instructions among the old text stay, after it.
      TTextEdit edit{start, size_t(reader.TagOffset()), {}};
      // The rewrite worked on unescaped text, so the result has to be escaped again: A1<5 goes
      // back as A1&lt;5.
      AppendEscapedXml(edit.Text, *changed);
      edit.Text += markup;
      edits.push_back(std::move(edit));
    }
  } catch (const EVexiloException&) {
    return std::nullopt;  // a fragment that does not read as XML is kept as it is
  } catch (const EPlatformError&) {
    return std::nullopt;  // a character reference that is no number
  }
  // Nothing to change is reported like a failure, so callers simply keep their fragment. After an
  // exception the edits gathered so far are dropped as well: a fragment is changed with all its
  // edits or not at all.
  if (edits.empty()) return std::nullopt;
  return FromUtf8(WithEdits(utf8, edits));
}

void RewriteKeptFormulaTexts(TSheet& sheet, const TFormulaTextRewrite& rewrite) {
  // Conditional formats may hold their formulas under either name, while the extension storage is
  // searched for "f" alone. Fragments for which nothing comes back are left exactly as they were.
  for (std::u16string& xml : sheet.XlsxConditionalFormats)
    if (std::optional<std::u16string> changed = RewriteElementTexts(xml, {"formula", "f"}, rewrite)) xml = std::move(*changed);
  for (std::u16string& xml : sheet.XlsxFutureStorage)
    if (std::optional<std::u16string> changed = RewriteElementTexts(xml, {"f"}, rewrite)) xml = std::move(*changed);
}

}  // namespace Vexilo
