#include "Core/formula/TableReferences.h"

#include <algorithm>
#include <array>
#include <climits>

#include "Core/cells/CellAddress.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/text/StringUtils.h"
#include "Core/formula/EvaluationTable.h"
#include "Core/workbook/EvaluationTables.h"

namespace Vexilo {

namespace {

// The characters a table name is made of (as defined names are), and those a column name keeps
// behind an apostrophe.
bool IsTableNameChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'.' || c == u'\\' || c >= 0x80;
}
bool IsEscapedColumnChar(char16_t c) { return c == u'[' || c == u']' || c == u'#' || c == u'\''; }

// A name that reads as a cell reference ("T2") is the cell where it stands alone, as Excel reads it:
// Excel names no table so, but a package may hold one.
bool ReadsAsCell(std::u16string_view name) {
  TCellAddress address;
  return address.TryParse(name);
}

struct TRowItem {
  std::u16string_view Text;
  uint8_t Rows;
};
// In the order Excel writes them.
constexpr std::array<TRowItem, 5> kRowItems = {{{u"#All", kTableRowsAll},
                                                {u"#Headers", kTableRowsHeaders},
                                                {u"#Data", kTableRowsData},
                                                {u"#Totals", kTableRowsTotals},
                                                {u"#This Row", kTableRowsThisRow}}};

// Reads the bracketed lists of one reference: p stands on its "[", and is left after its "]".
class TBracketReader {
 public:
  TBracketReader(std::u16string_view text, TTableReference& reference) : text_(text), reference_(reference) {}

  bool Read(int32_t& p) {
    p_ = p + 1;
    SkipSpaces();
    if (At() == u'[') {
      // The list form: items in brackets, with commas between them, a colon between two columns.
      for (;;) {
        SkipSpaces();
        if (At() != u'[') return false;
        ++p_;
        std::u16string item;
        if (!ReadItem(item) || !Take(item)) return false;
        SkipSpaces();
        if (At() == u',') {
          ++p_;
          continue;
        }
        if (!ReadLastColumn()) return false;
        break;
      }
      if (At() != u']') return false;
      p = p_ + 1;
      return true;
    }
    // The short forms: "[]", "[#All]", "[Amount]", "[@Amount]", "[@[Amount]]", "[@[Amount]:[Tax]]", "[@]".
    if (At() == u'@') {
      ++p_;
      reference_.Rows |= kTableRowsThisRow;
      reference_.ThisRowAt = true;
      SkipSpaces();
      if (At() == u'[') {
        ++p_;
        std::u16string column;
        if (!ReadItem(column) || !Take(column)) return false;
        SkipSpaces();
        if (!ReadLastColumn() || At() != u']') return false;
        p = p_ + 1;
        return true;
      }
    }
    std::u16string item;
    if (!ReadItem(item)) return false;
    if (!item.empty() && !Take(item)) return false;
    p = p_;
    return true;
  }

 private:
  // After a column: ":" and the last column of a range, when they follow (spaces passed over);
  // false for a range that is not one.
  bool ReadLastColumn() {
    if (At() != u':') return true;
    ++p_;
    SkipSpaces();
    if (At() != u'[' || reference_.FirstColumn.empty()) return false;
    ++p_;
    std::u16string last;
    if (!ReadItem(last) || special_) return false;
    reference_.LastColumn = std::move(last);
    SkipSpaces();
    return true;
  }
  char16_t At() const { return p_ < int32_t(text_.size()) ? text_[size_t(p_)] : u'\0'; }
  void SkipSpaces() {
    while (At() == u' ') ++p_;
  }
  // The text up to the closing "]" (unescaped), p_ left after it; special_ tells whether it starts
  // with an unescaped "#" (a row item).
  bool ReadItem(std::u16string& item) {
    special_ = At() == u'#';
    for (; p_ < int32_t(text_.size()); ++p_) {
      const char16_t c = text_[size_t(p_)];
      if (c == u'\'') {
        if (++p_ >= int32_t(text_.size())) return false;
        item += text_[size_t(p_)];
        continue;
      }
      if (c == u'[') return false;
      if (c == u']') {
        ++p_;
        return true;
      }
      item += c;
    }
    return false;
  }
  // A row item or a column (one column only, unless a colon follows).
  bool Take(const std::u16string& item) {
    if (special_) {
      for (const TRowItem& row : kRowItems)
        if (SameTableName(item, row.Text)) {
          reference_.Rows |= row.Rows;
          return true;
        }
      return false;
    }
    if (!reference_.FirstColumn.empty()) return false;
    reference_.FirstColumn = item;
    reference_.LastColumn = item;
    return true;
  }

  std::u16string_view text_;
  TTableReference& reference_;
  int32_t p_ = 0;
  bool special_ = false;
};

// Skips a string literal or quoted name starting at p (on its quote); p is left after it.
void SkipQuoted(std::u16string_view text, int32_t& p) {
  const char16_t quote = text[size_t(p)];
  for (++p; p < int32_t(text.size()); ++p) {
    if (text[size_t(p)] != quote) continue;
    if (p + 1 < int32_t(text.size()) && text[size_t(p) + 1] == quote) {
      ++p;
      continue;
    }
    ++p;
    return;
  }
}

}  // namespace

bool BookIndexFollows(std::u16string_view text, const TTableReference& reference) {
  const char16_t next = reference.End < int32_t(text.size()) ? text[size_t(reference.End)] : u'\0';
  return reference.Table.empty() && (IsTableNameChar(next) || next == u'!' || next == u'\'');
}

bool TableReferenceColumns(const TTableReference& reference, const TEvaluationTable& table, int32_t& first,
                           int32_t& last) {
  first = last = -1;
  if (reference.FirstColumn.empty()) return true;
  const int32_t a = table.ColumnIndex(reference.FirstColumn), b = table.ColumnIndex(reference.LastColumn);
  if (a < 0 || b < 0) return false;
  first = std::min(a, b);
  last = std::max(a, b);
  return true;
}

int32_t TableReferenceCells(const TTableReference& reference, const TEvaluationTable& table, int32_t firstColumn,
                            int32_t lastColumn, int32_t row, TTableCells& cells) {
  cells.FirstCol = firstColumn < 0 ? table.Range.Left : table.Range.Left + firstColumn;
  cells.LastCol = firstColumn < 0 ? table.Range.Right : table.Range.Left + lastColumn;
  const uint8_t rows = reference.Rows == kTableRowsNone ? uint8_t(kTableRowsData) : reference.Rows;
  if (rows & kTableRowsThisRow) {
    if (row < table.FirstDataRow() || row > table.LastDataRow()) return kErrorValue;
    cells.FirstRow = cells.LastRow = row;
    return kNoError;
  }
  if (rows & kTableRowsAll) {
    cells.FirstRow = table.Range.Top;
    cells.LastRow = table.Range.Bottom;
    return kNoError;
  }
  // Headers, data and totals, each asked for, run together.
  int32_t top = INT32_MAX, bottom = -1;
  const auto take = [&](int32_t from, int32_t to) {
    if (from > to) return;
    top = std::min(top, from);
    bottom = std::max(bottom, to);
  };
  if ((rows & kTableRowsHeaders) && table.HeaderRow) take(table.Range.Top, table.Range.Top);
  if (rows & kTableRowsData) take(table.FirstDataRow(), table.LastDataRow());
  if ((rows & kTableRowsTotals) && table.TotalsRow) take(table.Range.Bottom, table.Range.Bottom);
  if (bottom < 0) return kErrorRef;
  cells.FirstRow = top;
  cells.LastRow = bottom;
  return kNoError;
}

bool SameTableName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && UpperCaseMode(a, false) == UpperCaseMode(b, false);
}

std::vector<TTableReference> FindTableReferences(std::u16string_view text) {
  std::vector<TTableReference> references;
  const int32_t length = int32_t(text.size());
  int32_t p = 0;
  while (p < length) {
    const char16_t c = text[size_t(p)];
    if (c == u'"' || c == u'\'') {
      SkipQuoted(text, p);
      continue;
    }
    if (c != u'[') {
      ++p;
      continue;
    }
    int32_t start = p;
    while (start > 0 && IsTableNameChar(text[size_t(start) - 1])) --start;
    // A book's index ("[1]Sheet1!A1", "[1]!Name"), or a name qualified by its book or sheet.
    const bool qualified = start > 0 && text[size_t(start) - 1] == u'!';
    std::optional<TTableReference> reference = ReadTableReference(text, start, p);
    if (!reference) {
      ++p;
      continue;
    }
    const int32_t end = reference->End;
    if (!qualified && !BookIndexFollows(text, *reference) &&
        (reference->Table.empty() || !IsDigitChar(reference->Table[0])))
      references.push_back(std::move(*reference));
    p = end;
  }
  return references;
}

std::vector<TTableReference> FindTableNamesAlone(std::u16string_view text,
                                                 const std::function<bool(std::u16string_view)>& isTable) {
  std::vector<TTableReference> names;
  const std::vector<TTableReference> bracketed = FindTableReferences(text);
  size_t next = 0;  // the first bracketed reference not passed yet
  const int32_t length = int32_t(text.size());
  int32_t p = 0;
  while (p < length) {
    if (next < bracketed.size() && p >= bracketed[next].Start) {
      p = std::max(p, bracketed[next++].End);
      continue;
    }
    const char16_t c = text[size_t(p)];
    if (c == u'"' || c == u'\'') {
      SkipQuoted(text, p);
      continue;
    }
    if (!IsTableNameChar(c)) {
      ++p;
      continue;
    }
    const int32_t start = p;
    while (p < length && IsTableNameChar(text[size_t(p)])) ++p;
    const char16_t before = start > 0 ? text[size_t(start) - 1] : u' ';
    const char16_t after = p < length ? text[size_t(p)] : u' ';
    const std::u16string_view name = text.substr(size_t(start), size_t(p - start));
    if (before == u'!' || before == u']' || after == u'(' || after == u'[' || after == u'!' || IsDigitChar(name[0]) ||
        ReadsAsCell(name) || !isTable(name))
      continue;
    TTableReference reference;
    reference.Start = start;
    reference.End = p;
    reference.Table = std::u16string(name);
    reference.NameAlone = true;
    names.push_back(std::move(reference));
  }
  return names;
}

std::optional<TTableReference> ReadTableReference(std::u16string_view text, int32_t nameStart, int32_t open) {
  TTableReference reference;
  reference.Start = nameStart;
  reference.Table = std::u16string(text.substr(size_t(nameStart), size_t(open - nameStart)));
  int32_t end = open;
  TBracketReader reader(text, reference);
  if (!reader.Read(end)) return std::nullopt;
  reference.End = end;
  return reference;
}

std::u16string EscapeTableColumnName(std::u16string_view name) {
  std::u16string escaped;
  escaped.reserve(name.size());
  for (const char16_t c : name) {
    if (IsEscapedColumnChar(c)) escaped += u'\'';
    escaped += c;
  }
  return escaped;
}

namespace {

// Whether a column name stands bare after "@" ("[@Amount]"); a name with a space or a character
// special in references takes its own brackets ("[@[Unit Price]]").
bool BareAfterAt(std::u16string_view column) {
  if (column.empty()) return false;
  for (const char16_t c : column)
    if (!(c >= 0x80 || c == u'_' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
          (c >= u'a' && c <= u'z')))
      return false;
  return true;
}

// The short form of a reference to the formula's row alone: "[@]", "[@Amount]", "[@[Amount]:[Tax]]".
std::u16string ThisRowAtText(const TTableReference& reference) {
  const std::u16string& first = reference.FirstColumn;
  std::u16string items = u"@";
  if (first.empty()) return reference.Table + u'[' + items + u']';
  if (first == reference.LastColumn && BareAfterAt(first)) items += first;
  else {
    items += u'[' + EscapeTableColumnName(first) + u']';
    if (reference.LastColumn != first) items += u":[" + EscapeTableColumnName(reference.LastColumn) + u']';
  }
  return reference.Table + u'[' + items + u']';
}

}  // namespace

std::u16string TableReferenceText(const TTableReference& reference, bool shownForm) {
  if (shownForm && reference.ThisRowAt && reference.Rows == kTableRowsThisRow) return ThisRowAtText(reference);
  if (reference.NameAlone) return reference.Table;
  std::u16string items;
  int32_t count = 0;
  for (const TRowItem& row : kRowItems) {
    if ((reference.Rows & row.Rows) == 0) continue;
    if (count++ > 0) items += u',';
    items += u'[';
    items += row.Text;
    items += u']';
  }
  const bool range = reference.FirstColumn != reference.LastColumn;
  if (!reference.FirstColumn.empty()) {
    if (count++ > 0) items += u',';
    items += u'[' + EscapeTableColumnName(reference.FirstColumn) + u']';
    if (range) items += u":[" + EscapeTableColumnName(reference.LastColumn) + u']';
  }
  // One item alone goes in one pair of brackets, but a column whose name starts or ends with a space
  // keeps its own: spaces just inside the outer brackets are no part of a name.
  const std::u16string& column = reference.FirstColumn;
  const bool spaced = !column.empty() && (column.front() == u' ' || column.back() == u' ');
  if (count == 1 && !range && !spaced) items = items.substr(1, items.size() - 2);
  return reference.Table + u'[' + items + u']';
}

namespace {

// The text with each of the references (in text order) that which takes replaced by replace's text
// for it; nothing when which takes none.
template <class TWhich, class TReplace>
std::optional<std::u16string> ReplaceEachReference(std::u16string_view text, std::vector<TTableReference> references,
                                                   TWhich&& which, TReplace&& replace) {
  std::u16string result;
  bool changed = false;
  int32_t copied = 0;
  for (TTableReference& reference : references) {
    if (!which(reference)) continue;
    result.append(text.substr(size_t(copied), size_t(reference.Start - copied)));
    result += replace(reference);
    copied = reference.End;
    changed = true;
  }
  if (!changed) return std::nullopt;
  result.append(text.substr(size_t(copied)));
  return result;
}

// The same over the bracketed references of the text.
template <class TWhich, class TReplace>
std::optional<std::u16string> ReplaceReferences(std::u16string_view text, TWhich&& which, TReplace&& replace) {
  return ReplaceEachReference(text, FindTableReferences(text), which, replace);
}

// The references to the column of the table: qualified, or unqualified when inTable.
template <class TReplace>
std::optional<std::u16string> ReplaceColumnReferences(std::u16string_view text, std::u16string_view table,
                                                      bool inTable, std::u16string_view name, TReplace&& replace) {
  const auto names = [&](const std::u16string& column) { return !column.empty() && SameTableName(column, name); };
  return ReplaceReferences(
      text,
      [&](const TTableReference& reference) {
        const bool ours = reference.Table.empty() ? inTable : SameTableName(reference.Table, table);
        return ours && (names(reference.FirstColumn) || names(reference.LastColumn));
      },
      replace);
}

}  // namespace

std::optional<std::u16string> RenameTableColumnInFormula(std::u16string_view text, std::u16string_view table,
                                                         bool inTable, std::u16string_view oldName,
                                                         std::u16string_view newName) {
  return ReplaceColumnReferences(text, table, inTable, oldName, [&](TTableReference& reference) {
    for (std::u16string* column : {&reference.FirstColumn, &reference.LastColumn})
      if (!column->empty() && SameTableName(*column, oldName)) *column = newName;
    return TableReferenceText(reference);
  });
}

std::optional<std::u16string> DeleteTableColumnInFormula(std::u16string_view text, std::u16string_view table,
                                                         bool inTable, std::u16string_view name) {
  return ReplaceColumnReferences(text, table, inTable, name, [](const TTableReference&) { return u"#REF!"; });
}

namespace {

// The references naming the table, its name alone included ("ROWS(Sales)"), each replaced.
template <class TReplace>
std::optional<std::u16string> ReplaceTableReferences(std::u16string_view text, std::u16string_view table,
                                                     TReplace&& replace) {
  const auto named = [&](std::u16string_view name) { return SameTableName(name, table); };
  std::vector<TTableReference> references = FindTableReferences(text);
  std::vector<TTableReference> alone = FindTableNamesAlone(text, named);
  references.insert(references.end(), alone.begin(), alone.end());
  std::sort(references.begin(), references.end(),
            [](const TTableReference& a, const TTableReference& b) { return a.Start < b.Start; });
  return ReplaceEachReference(
      text, std::move(references),
      [&](const TTableReference& reference) { return !reference.Table.empty() && named(reference.Table); }, replace);
}

}  // namespace

std::optional<std::u16string> DeleteTableInFormula(std::u16string_view text, std::u16string_view table) {
  return ReplaceTableReferences(text, table, [](const TTableReference&) { return std::u16string(u"#REF!"); });
}

std::optional<std::u16string> RenameTableInFormula(std::u16string_view text, std::u16string_view table,
                                                   std::u16string_view newName) {
  // The brackets stay as written: only the name before them changes.
  return ReplaceTableReferences(text, table, [&](const TTableReference& reference) {
    const size_t nameEnd = size_t(reference.Start) + reference.Table.size();
    return std::u16string(newName) + std::u16string(text.substr(nameEnd, size_t(reference.End) - nameEnd));
  });
}

std::optional<std::u16string> RenameSheetInFormula(std::u16string_view text, std::u16string_view from,
                                                   std::u16string_view to) {
  std::u16string out;
  bool changed = false;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'"' || c == u'[') {
      const char16_t close = c == u'"' ? u'"' : u']';
      const size_t end = text.find(close, i + 1);
      size_t stop = end == std::u16string_view::npos ? text.size() : end + 1;
      // Brackets after no name are a book's index when a name follows them (a table's own columns,
      // "[Amount]", are followed by none).
      if (c == u'[' && (i == 0 || !IsTableNameChar(text[i - 1])))
        while (stop < text.size() && IsTableNameChar(text[stop])) ++stop;
      out.append(text.substr(i, stop - i));
      i = stop;
      continue;
    }
    size_t stop = i;
    std::u16string name;
    if (c == u'\'') {
      for (stop = i + 1; stop < text.size(); ++stop) {
        if (text[stop] != u'\'') name += text[stop];
        else if (stop + 1 < text.size() && text[stop + 1] == u'\'') name += text[++stop];
        else break;
      }
      stop = std::min(stop + 1, text.size());
    } else if (IsTableNameChar(c) && (i == 0 || !IsTableNameChar(text[i - 1]))) {
      while (stop < text.size() && IsTableNameChar(text[stop])) ++stop;
      name = std::u16string(text.substr(i, stop - i));
    } else {
      out += c;
      ++i;
      continue;
    }
    if (stop < text.size() && text[stop] == u'!' && SameTableName(name, from)) {
      out += QuoteSheetNameIfNeeded(to);
      changed = true;
    } else {
      out.append(text.substr(i, stop - i));
    }
    i = stop;
  }
  if (!changed) return std::nullopt;
  return out;
}

}  // namespace Vexilo
