/*
 * Works on table parts held as raw XML bytes: reads them into TPackageTable values, turns table
 * references in formula texts into plain ranges, and patches the XML. ScanStartTags reports values
 * as byte spans, so a reader decodes a span and a writer replaces that span, leaving the bytes
 * around it as they were. Tables keep a pointer to their part, and TPackageTableCache compares the
 * part's Edits count, raised by RewriteTablePart, with the one it recorded. Refresh has to run
 * after such a change before the cached tables are used again. Rows, columns and sheets count from
 * 0 here; the code adds 1 where it hands them to cell text, the parser or the evaluation tables.
 */
#include "XlsAdapter/xlsx/XlsxTables.h"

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
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/openxml/XmlText.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// A piece of the part's bytes: an attribute's value or an element's text, as written.
struct TXmlSpan {
  // Byte offsets into the scanned text, with End one past the last byte. In a="1" the value is the
  // span 3 to 4.
  size_t Start = 0;
  size_t End = 0;
};

// A start tag: its local name, its attributes' values and where its content starts (none for an
// empty element).
struct TXmlStartTag {
  std::string_view LocalName;
  // The keys are views into the scanned text, so a tag must not outlive it. Prefixes are dropped:
  // r:id is found as id.
  std::vector<std::pair<std::string_view, TXmlSpan>> Attributes;  // by local name
  bool Empty = false;
  // Offset just after the tag's closing '>'.
  size_t ContentStart = 0;

  // The pointer leads into Attributes and is good only as long as the tag; null means the
  // attribute is absent, which differs from an empty value.
  const TXmlSpan* Attribute(std::string_view name) const {
    for (const auto& [key, span] : Attributes)
      if (key == name) return &span;
    return nullptr;
  }
};

std::string_view LocalPart(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Calls visit for every start tag of the XML text, in document order. Comments, processing
// instructions, declarations and character data sections are passed over; the scan stops at
// markup it cannot read (the part is then left as it is).
template <class TVisit>
void ScanStartTags(std::string_view xml, TVisit&& visit) {
  size_t p = 0;
  // A missing terminator moves p to the end of the text, which ends the scan.
  const auto skipPast = [&](std::string_view end) {
    const size_t found = xml.find(end, p);
    p = found == std::string_view::npos ? xml.size() : found + end.size();
  };
  while ((p = xml.find('<', p)) != std::string_view::npos) {
    const std::string_view rest = xml.substr(p);
    // Comments and character data also start with "<!", so they must be tested before the general
    // case, which would stop at the first '>' inside them.
    if (rest.starts_with("<!--")) skipPast("-->");
    else if (rest.starts_with("<![CDATA[")) skipPast("]]>");
    else if (rest.starts_with("<?")) skipPast("?>");
    else if (rest.starts_with("<!") || rest.starts_with("</")) skipPast(">");
    else {
      TXmlStartTag tag;
      size_t q = p + 1;
      const size_t nameEnd = xml.find_first_of(" \t\r\n/>", q);
      if (nameEnd == std::string_view::npos) return;
      tag.LocalName = LocalPart(xml.substr(q, nameEnd - q));
      q = nameEnd;
      for (;;) {
        q = xml.find_first_not_of(" \t\r\n", q);
        if (q == std::string_view::npos) return;
        // On leaving this loop q stands on '>' or on the '/' of "/>"; the code after it relies on
        // that.
        if (xml[q] == '>' || xml.substr(q).starts_with("/>")) break;
        const size_t equals = xml.find('=', q);
        if (equals == std::string_view::npos) return;
        const std::string_view name = xml.substr(q, equals - q);
        const size_t open = xml.find_first_of("\"'", equals);
        if (open == std::string_view::npos) return;
        // The value closes at the quote character that opened it, so the other kind may occur
        // inside.
        const size_t close = xml.find(xml[open], open + 1);
        if (close == std::string_view::npos) return;
        // White space may stand between the name and '='; it is cut off here, so that ref = "A1"
        // is still found as ref.
        const size_t trimmed = name.find_last_not_of(" \t\r\n");
        tag.Attributes.emplace_back(LocalPart(name.substr(0, trimmed + 1)), TXmlSpan{open + 1, close});
        q = close + 1;
      }
      tag.Empty = xml[q] == '/';
      // Moves past "/>" or ">" before the visit, so the search goes on in the content and nested
      // elements are visited too.
      p = q + (tag.Empty ? 2 : 1);
      tag.ContentStart = p;
      visit(tag);
    }
  }
}

// The text of an element's content or attribute as written: the five entities, character
// references and the Office escape "_xHHHH_" are decoded.
std::u16string DecodeXmlText(std::string_view raw) {
  // Two passes: entities first, into UTF-8, then the Office escape over UTF-16 units. An escape
  // partly written with character references is therefore still recognised in the second pass.
  std::string utf8;
  utf8.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      utf8 += raw[i];
      continue;
    }
    const size_t semicolon = raw.find(';', i);
    if (semicolon == std::string_view::npos) {
      utf8 += raw[i];
      continue;
    }
    const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
    uint32_t code = 0;
    if (entity == "amp") code = '&';
    else if (entity == "lt") code = '<';
    else if (entity == "gt") code = '>';
    else if (entity == "quot") code = '"';
    else if (entity == "apos") code = '\'';
    else if (entity.starts_with("#x") || entity.starts_with("#X"))
      std::from_chars(entity.data() + 2, entity.data() + entity.size(), code, 16);
    else if (entity.starts_with('#'))
      std::from_chars(entity.data() + 1, entity.data() + entity.size(), code, 10);
    // Code 0 stands for an unknown name or a number that did not parse. The '&' is kept and the
    // rest follows as plain characters, so "&foo;" comes out unchanged.
    if (code == 0) {
      utf8 += raw[i];
      continue;
    }
    std::u16string one;
    // Above 0xFFFF a surrogate pair is needed. For 0x1F600 the remainder is 0xF600, which gives
    // 0xD83D and 0xDE00.
    if (code >= 0x10000) {
      one += char16_t(0xD800 + ((code - 0x10000) >> 10));
      one += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      one += char16_t(code);
    }
    utf8 += ToUtf8(one);
    // The loop's own step then passes the semicolon.
    i = semicolon;
  }
  std::u16string text = FromUtf8(utf8);
  // The Office escape of characters XML cannot hold.
  std::u16string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = 0;
    // The escape is seven units long, so the one at i + 6 must exist and be the closing
    // underscore.
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
      // Four UTF-16 units give at least four UTF-8 bytes, so reading four bytes below stays within
      // the string.
      const std::string hex = ToUtf8(std::u16string_view(text).substr(i + 2, 4));
      const auto [end, error] = std::from_chars(hex.data(), hex.data() + 4, code, 16);
      // All four digits must be consumed: "_x00G1_" stops after "00" and is kept as text.
      if (error == std::errc() && end == hex.data() + 4) {
        decoded += char16_t(code);
        // Together with the loop's step this passes seven units, and the decoded one is not looked
        // at again. "_x005F_x0041_" therefore gives the text "_x0041_", not "A".
        i += 6;
        continue;
      }
    }
    decoded += text[i];
  }
  return decoded;
}

std::string_view Piece(std::string_view xml, const TXmlSpan& span) { return xml.substr(span.Start, span.End - span.Start); }

// The content of an element up to its next tag: the text of a formula element.
TXmlSpan ContentOf(std::string_view xml, const TXmlStartTag& tag) {
  // For an empty element this would return the text that follows it, so callers check Empty first.
  const size_t end = xml.find('<', tag.ContentStart);
  return {tag.ContentStart, end == std::string_view::npos ? xml.size() : end};
}

int32_t IntAttribute(std::string_view xml, const TXmlStartTag& tag, std::string_view name, int32_t absent) {
  const TXmlSpan* span = tag.Attribute(name);
  if (span == nullptr) return absent;
  // from_chars leaves value alone when no number can be read, so such text also gives the absent
  // value. Reading stops at the first non-digit after the number: "2x" gives 2.
  int32_t value = absent;
  const std::string_view text = Piece(xml, *span);
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A view of the part's own bytes, which ends with the next assignment to Data.
std::string_view PartText(const TKeptPart& part) {
  return {reinterpret_cast<const char*>(part.Data.data()), part.Data.size()};
}

// The table a part defines; nothing for a part that is no table (or one in another encoding).
std::optional<TPackageTable> ReadTablePart(TKeptPart& part, int32_t sheetIndex) {
  const std::string_view xml = PartText(part);
  TPackageTable table;
  table.Part = &part;
  table.Sheet = sheetIndex;
  bool isTable = false;
  bool inFilterColumn = false;  // a filterColumn of the table's autoFilter was met: its criteria follow
  ScanStartTags(xml, [&](const TXmlStartTag& tag) {
    if (tag.LocalName == "table" && !isTable) {
      isTable = true;
      const TXmlSpan* name = tag.Attribute("displayName");
      // displayName is the name that formulas use; name stands in when it is missing.
      if (name == nullptr) name = tag.Attribute("name");
      if (name != nullptr) table.Name = DecodeXmlText(Piece(xml, *name));
      if (const TXmlSpan* ref = tag.Attribute("ref")) {
        try {
          table.Range = TXlsCellRange::CreateFromText(DecodeXmlText(Piece(xml, *ref))).ToZeroBased();
        } catch (const EVexiloException&) {
          // With isTable cleared the columns below are skipped, and the part yields no table
          // rather than an error.
          isTable = false;
        }
      }
      // The schema's defaults: a table has one header row and no totals row unless it says
      // otherwise.
      table.HeaderRows = IntAttribute(xml, tag, "headerRowCount", 1);
      table.TotalsRows = IntAttribute(xml, tag, "totalsRowCount", 0);
    } else if (tag.LocalName == "tableColumn" && isTable) {
      const TXmlSpan* name = tag.Attribute("name");
      // A column without a name still takes its place, so that an index here equals the column's
      // position in the part. TotalsFunctions grows in step with Columns.
      table.Columns.push_back(name ? DecodeXmlText(Piece(xml, *name)) : std::u16string());
      const TXmlSpan* function = tag.Attribute("totalsRowFunction");
      table.TotalsFunctions.push_back(function != nullptr && Piece(xml, *function) != "none");
    } else if (tag.LocalName == "filterColumn" && isTable) {
      // A filterColumn may carry no criteria, as when it just hides the button, so it does not set
      // FilterCriteria by itself.
      inFilterColumn = true;
    } else if (inFilterColumn && (tag.LocalName == "filters" || tag.LocalName == "customFilters" ||
                                  tag.LocalName == "top10" || tag.LocalName == "dynamicFilter" ||
                                  tag.LocalName == "colorFilter" || tag.LocalName == "iconFilter")) {
      table.FilterCriteria = true;
    }
  });
  if (!isTable || table.Name.empty() || !table.Range.HasValue) return std::nullopt;
  return table;
}

// The edits of one text, made from its end so that earlier spans hold.
struct TXmlEdit {
  // Offsets into the unedited text; equal Start and End make an insertion. Text must already be
  // escaped for its place.
  TXmlSpan Span;
  std::string Text;
};

// Copies the stretches between the edits from front to back, so offsets need no adjustment as
// lengths change. Spans must not overlap, since each stretch runs from the last End to the next
// Start. With a="1" and the edit 3 to 4 giving 10, it copies a=", adds 10 and then the closing
// quote.
std::string ApplyEdits(std::string_view xml, std::vector<TXmlEdit>& edits) {
  std::sort(edits.begin(), edits.end(), [](const TXmlEdit& a, const TXmlEdit& b) { return a.Span.Start < b.Span.Start; });
  std::string result;
  size_t copied = 0;
  for (const TXmlEdit& edit : edits) {
    result.append(xml.substr(copied, edit.Span.Start - copied));
    result += edit.Text;
    copied = edit.Span.End;
  }
  result.append(xml.substr(copied));
  return result;
}

// The edit of a formula element's text, when its rewrite changes it.
void AddFormulaEdit(std::string_view xml, const TXmlStartTag& tag, const TFormulaTextRewrite& rewrite,
                    std::vector<TXmlEdit>& edits) {
  if (tag.Empty) return;
  const TXmlSpan span = ContentOf(xml, tag);
  const std::optional<std::u16string> text = rewrite(DecodeXmlText(Piece(xml, span)));
  // An empty result from rewrite means the text stays, and no edit is recorded.
  if (!text) return;
  std::string escaped;
  AppendEscapedXml(escaped, *text);
  edits.push_back({span, std::move(escaped)});
}

// The table a reference names: by name, or the one holding the formula's cell.
const TPackageTable* TableOf(const TTableReference& reference, const std::vector<TPackageTable>& tables, int32_t sheet,
                             int32_t row, int32_t col) {
  // An unnamed reference needs a cell to find its table, so with a negative row it matches none.
  // The first match wins.
  for (const TPackageTable& table : tables) {
    if (reference.Table.empty() ? table.Sheet == sheet && row >= 0 && table.Contains(row, col)
                                : SameTableName(table.Name, reference.Table))
      return &table;
  }
  return nullptr;
}

// Row 4 and column 1 give "$B$5", or "$B5" with a relative row.
std::u16string CellText(int32_t row, int32_t col, bool rowAbsolute) {
  return u"$" + ColumnLetters(col + 1) + (rowAbsolute ? u"$" : u"") + IntToString(row + 1);
}

// The evaluation side numbers sheets from 1; rows and columns are passed on as they are.
TEvaluationTable AsEvaluationTable(const TPackageTable& table) {
  return {.Name = table.Name,
          .Sheet = table.Sheet + 1,
          .FirstRow = table.Range.Top,
          .FirstCol = table.Range.Left,
          .LastRow = table.Range.Bottom,
          .LastCol = table.Range.Right,
          .HasHeaderRow = table.HeaderRows > 0,
          .HasTotalsRow = table.TotalsRows > 0,
          .FilterHidesRows = table.FilterCriteria,
          .Columns = table.Columns};
}

// The cells of a reference into the table, as an absolute reference ("#This Row" keeps its row
// relative); nothing when it denotes none.
std::optional<std::u16string> RangeText(const TTableReference& reference, const TPackageTable& package, int32_t row) {
  const TEvaluationTable table = AsEvaluationTable(package);
  int32_t first = -1, last = -1;
  TTableCells cells;
  if (!TableReferenceColumns(reference, table, first, last) ||
      TableReferenceCells(reference, table, first, last, row, cells) != kNoError)
    return std::nullopt;
  // A this-row reference has to follow its formula when that moves to another row, so its row gets
  // no '$'.
  const bool rowAbsolute = (reference.Rows & kTableRowsThisRow) == 0;
  std::u16string text = CellText(cells.FirstRow, cells.FirstCol, rowAbsolute);
  // A single cell is written without the colon form.
  if (cells.FirstRow != cells.LastRow || cells.FirstCol != cells.LastCol)
    text += u':' + CellText(cells.LastRow, cells.LastCol, rowAbsolute);
  return text;
}

}  // namespace

// All or nothing: if one reference finds no table or no cells, the result is empty, so a caller
// gets no text with just some references replaced. A text without references also gives nothing.
std::optional<std::u16string> TableReferencesAsRanges(std::u16string_view text, const std::vector<TPackageTable>& tables,
                                                      const std::vector<std::u16string>& sheetNames, int32_t sheet,
                                                      int32_t row, int32_t col) {
  const std::vector<TTableReference> references = FindTableReferences(text);
  if (references.empty()) return std::nullopt;
  std::u16string result;
  int32_t copied = 0;
  for (const TTableReference& reference : references) {
    const TPackageTable* table = TableOf(reference, tables, sheet, row, col);
    // The table's sheet index is checked because it indexes sheetNames below.
    if (table == nullptr || table->Sheet < 0 || table->Sheet >= int32_t(sheetNames.size())) return std::nullopt;
    // The formula's row has a meaning for the table only on the same sheet; elsewhere -1 says
    // there is no current row.
    const std::optional<std::u16string> range = RangeText(reference, *table, table->Sheet == sheet ? row : -1);
    if (!range) return std::nullopt;
    result.append(text.substr(size_t(copied), size_t(reference.Start - copied)));
    // The sheet prefix is needed just for a table on another sheet, as in Data!$A$2:$A$9.
    if (table->Sheet != sheet) result += QuoteSheetNameIfNeeded(sheetNames[size_t(table->Sheet)]) + u'!' + *range;
    else result += *range;
    copied = reference.End;
  }
  result.append(text.substr(size_t(copied)));
  return result;
}

namespace {

// Shared by the two parse functions below. A row of 0 or more places the formula in a cell; a
// negative row means it has none, and then it is parsed in relative mode from cell 0, 0. A text
// the parser refuses by raising an engine exception gives null.
std::unique_ptr<TParsedTokenList> ParsePlacedFormula(IFormulaParsingWorkbook& workbook, std::u16string_view text,
                                                     int32_t sheet, int32_t row, int32_t col, bool tableTokens) {
  try {
    // The parser numbers sheets from 1 and gets -1 for no sheet. The text comes without its equals
    // sign, which is added here.
    TFormulaConvertTextToInternal parser(&workbook, sheet >= 0 ? sheet + 1 : -1, u"=" + std::u16string(text));
    parser.SetExternalNameMode();
    if (tableTokens) parser.SetTableReferences(row >= 0);
    if (row >= 0) {
      parser.SetRelativeMode(false);
      parser.SetBaseCell(row, col);
    } else {
      parser.SetSheetMode(workbook.GetSheetName(sheet >= 0 ? sheet + 1 : 1));
      parser.SetRelativeMode(true);
      parser.SetBaseCell(0, 0);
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
  // For texts already put through TableReferencesAsRanges: a table reference still met makes the
  // result null.
  return ParsePlacedFormula(workbook, text, sheet, row, col, false);
}

std::unique_ptr<TParsedTokenList> ParseTableFormula(IFormulaParsingWorkbook& workbook, std::u16string_view text,
                                                    int32_t sheet, int32_t row, int32_t col) {
  // Keeps the references as table tokens; a text without one gives null.
  return ParsePlacedFormula(workbook, text, sheet, row, col, true);
}

// Position from 0 by the table-name comparison, first match, or -1. It is the same index that
// RewriteTablePart and SetTotalsRowLabel take as column.
int32_t TPackageTable::ColumnIndex(std::u16string_view name) const {
  for (size_t i = 0; i < Columns.size(); ++i)
    if (SameTableName(Columns[i], name)) return int32_t(i);
  return -1;
}

// The tables come in the order of the sheet's relations and point at its kept parts, so they must
// not outlive them. Parts that ReadTablePart turns down are left out.
std::vector<TPackageTable> PackageTablesOfSheet(const TSheet& sheet, int32_t sheetIndex) {
  std::vector<TPackageTable> tables;
  for (const TKeptSheetRelation& relation : sheet.KeptParts.Related) {
    if (relation.Element != TKeptSheetElement::TablePart || relation.Part == nullptr) continue;
    if (std::optional<TPackageTable> table = ReadTablePart(*relation.Part, sheetIndex)) tables.push_back(std::move(*table));
  }
  return tables;
}

std::vector<TPackageTable> PackageTables(const TWorkbook& workbook) {
  std::vector<TPackageTable> tables;
  for (int32_t s = 0; s < workbook.SheetCount(); ++s)
    for (TPackageTable& table : PackageTablesOfSheet(*workbook.Sheets[s], s)) tables.push_back(std::move(table));
  return tables;
}

// Decides without reading any XML whether the last Refresh still holds, by comparing sheets, their
// names, the count of defined names, and each table part with its Edits.
bool TPackageTableCache::Current(const TWorkbook& workbook) const {
  const TBoundSheetList& bound = workbook.Globals().BoundSheets;
  if (!read_ || workbook.SheetCount() != int32_t(sheets_.size()) || bound.Count() != int32_t(sheetNames_.size()) ||
      workbook.Globals().Names.Count() != nameCount_)
    return false;
  // Position in parts_, which Refresh fills in this same order with this same filter. A different
  // filter in one of them would make the cache look stale on each call or miss a change.
  size_t part = 0;
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    const TSheet* sheet = workbook.Sheets[s];
    if (sheets_[size_t(s)] != sheet || bound.Record(s).GetSheetName() != sheetNames_[size_t(s)]) return false;
    for (const TKeptSheetRelation& relation : sheet->KeptParts.Related) {
      if (relation.Element != TKeptSheetElement::TablePart || relation.Part == nullptr) continue;
      if (part >= parts_.size() || parts_[part].Part != relation.Part || parts_[part].Edits != relation.Part->Edits)
        return false;
      ++part;
    }
  }
  // Recorded parts left over mean that a table part is gone.
  return part == parts_.size();
}

void TPackageTableCache::Refresh(const TWorkbook& workbook) {
  if (Current(workbook)) return;
  tables_ = PackageTables(workbook);
  sheetNames_ = workbook.SheetNames();
  sheets_.clear();
  parts_.clear();
  for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
    sheets_.push_back(workbook.Sheets[s]);
    // Records table parts that gave no table as well, since an edit may turn one into a table or
    // back.
    for (const TKeptSheetRelation& relation : workbook.Sheets[s]->KeptParts.Related)
      if (relation.Element == TKeptSheetElement::TablePart && relation.Part != nullptr)
        parts_.push_back({relation.Part, relation.Part->Edits});
  }
  nameCount_ = workbook.Globals().Names.Count();
  // Kept parallel to tables_, so one index serves both.
  evaluation_.clear();
  for (const TPackageTable& table : tables_) evaluation_.push_back(AsEvaluationTable(table));
  // One count for every cache: what a formula resolved in one workbook never passes for another's.
  static std::atomic<uint64_t> versions{0};
  // Counting starts at 1, so no refreshed cache has version 0.
  version_ = ++versions;
  read_ = true;
}

// Renames one column, when newName is given, and passes every column formula and totals formula of
// the part through rewrite. All edits are gathered against the unchanged bytes and applied at
// once.
void RewriteTablePart(TKeptPart& part, int32_t column, const std::u16string* newName,
                      const TFormulaTextRewrite& rewrite) {
  const std::string_view xml = PartText(part);
  std::vector<TXmlEdit> edits;
  int32_t index = -1;
  ScanStartTags(xml, [&](const TXmlStartTag& tag) {
    if (tag.LocalName == "tableColumn") {
      // Counts before the tests below, so that skipped columns still advance the index.
      ++index;
      const TXmlSpan* name = tag.Attribute("name");
      if (index != column || newName == nullptr || name == nullptr) return;
      std::string escaped;
      AppendEscapedAttribute(escaped, *newName);
      edits.push_back({*name, std::move(escaped)});
    } else if (tag.LocalName == "calculatedColumnFormula" || tag.LocalName == "totalsRowFormula") {
      AddFormulaEdit(xml, tag, rewrite, edits);
    }
  });
  // Without a change Edits stays as it is, and caches that hold this part remain current.
  if (edits.empty()) return;
  // The result is built in a string of its own because xml views part.Data, which the assignment
  // overwrites.
  const std::string rewritten = ApplyEdits(xml, edits);
  part.Data.assign(rewritten.begin(), rewritten.end());
  ++part.Edits;
}

// Sets, replaces or removes the label of one column; a null or empty label removes it.
void SetTotalsRowLabel(TKeptPart& part, int32_t column, const std::u16string* label) {
  const std::string_view xml = PartText(part);
  std::vector<TXmlEdit> edits;
  int32_t index = -1;
  ScanStartTags(xml, [&](const TXmlStartTag& tag) {
    // The index advances only on tableColumn tags, as the first test cuts the second short.
    if (tag.LocalName != "tableColumn" || ++index != column) return;
    std::string value;
    if (label != nullptr) AppendEscapedAttribute(value, *label);
    if (const TXmlSpan* old = tag.Attribute("totalsRowLabel")) {
      if (!value.empty()) {
        // Compared in escaped form, as written, so an unchanged label leaves the part's bytes
        // alone.
        if (Piece(xml, *old) != value) edits.push_back({*old, std::move(value)});
        return;
      }
      // The whole attribute goes, with the white space before its name.
      const size_t equals = xml.rfind('=', old->Start);
      // Walks back from the value to the white space before the name. In name="A"
      // totalsRowLabel="Sum" the value is 25 to 28, the '=' is at 23, the name ends at 22 and the
      // space is at 8. Removing 8 to 29, closing quote included, leaves name="A".
      const size_t nameEnd = xml.find_last_not_of(" \t\r\n", equals - 1);
      const size_t before = xml.find_last_of(" \t\r\n", nameEnd);
      edits.push_back({{before, old->End + 1}, {}});
    } else if (const TXmlSpan* name = tag.Attribute("name"); name != nullptr && !value.empty()) {
      // A zero-length span just after the closing quote of name inserts the new attribute there.
      edits.push_back({{name->End + 1, name->End + 1}, " totalsRowLabel=\"" + value + "\""});
    }
  });
  if (edits.empty()) return;
  const std::string rewritten = ApplyEdits(xml, edits);
  // Edits is not raised: nothing that ReadTablePart takes from a part depends on the label.
  part.Data.assign(rewritten.begin(), rewritten.end());
}

// The same formula rewrite for XML held as UTF-16 text. It goes through UTF-8 because the scan
// works on bytes, matches elements whatever their prefix, and returns nothing when no text
// changed.
std::optional<std::u16string> RewriteElementTexts(std::u16string_view xml, const std::vector<std::string>& localNames,
                                                  const TFormulaTextRewrite& rewrite) {
  const std::string utf8 = ToUtf8(xml);
  std::vector<TXmlEdit> edits;
  ScanStartTags(utf8, [&](const TXmlStartTag& tag) {
    if (std::find(localNames.begin(), localNames.end(), tag.LocalName) != localNames.end())
      AddFormulaEdit(utf8, tag, rewrite, edits);
  });
  if (edits.empty()) return std::nullopt;
  return FromUtf8(ApplyEdits(utf8, edits));
}

}  // namespace Vexilo
