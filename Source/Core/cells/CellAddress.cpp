/*
 * Turns cell addresses into A1 and R1C1 text and back, and quotes, unquotes and splits the sheet
 * names in front of them. TryParseEx upper-cases the text, cuts off the sheet at the first "!" and
 * hands the rest to ParseA1 or, through TryParseR1C1Address, to ReadR1C1Corner. The R1C1 readers
 * move the caller's position only on success, so an optional part can be tried and skipped. Cells
 * count from 1, but the base cell of the R1C1 helpers counts from 0.
 */
#include "Core/cells/CellAddress.h"

#include "Core/errors/CoreErrors.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// Brings a relative coordinate back onto the sheet by whole turns of its size.
int32_t WrapIntoSheet(int64_t value, int32_t limit) {
  // The remainder keeps the sign of the value, so a result of 0 or less needs one more turn: with
  // a limit of 16384, 0 gives 16384, -1 gives 16383 and 16385 gives 1.
  value %= limit;
  if (value < 1) value += limit;
  return int32_t(value);
}

// Digits at position while the number stays within limit; false when there is none.
bool ReadLimitedDigits(std::u16string_view text, int32_t& position, int32_t limit, int32_t& value) {
  int32_t p = position;
  int64_t v = 0;
  while (p < int32_t(text.size()) && IsAsciiDigit(text[p])) {
    const int64_t next = v * 10 + (text[p] - u'0');
    // The digit that would pass the limit stays unread: with limit 16384, "163845" gives 16384 and
    // leaves the position on the 5.
    if (next > limit) break;
    v = next;
    ++p;
  }
  if (p == position) return false;
  position = p;
  value = int32_t(v);
  return true;
}

// One part of an R1C1 corner ("R" or "C" with what follows). Absent when the letter is not there or
// a bracket is not closed; the position is then unchanged.
bool ReadR1C1Part(std::u16string_view text, int32_t& position, char16_t letter, int32_t base, int32_t limit,
                  bool forceAbsolute, int32_t& value, bool& absolute) {
  int32_t p = position;
  if (p >= int32_t(text.size()) || AsciiUpper(text[p]) != letter) return false;
  ++p;
  int32_t number = 0;
  // A number right after the letter is absolute and taken as it stands, so it can be 0;
  // TryParseR1C1Address turns that case away.
  if (ReadLimitedDigits(text, p, limit, number)) {
    value = number;
    absolute = true;
    position = p;
    return true;
  }
  int64_t offset = 0;
  if (p < int32_t(text.size()) && text[p] == u'[') {
    ++p;
    // Only a minus sign is known here; "[+2]" fails because no digit follows the bracket.
    const bool negative = p < int32_t(text.size()) && text[p] == u'-';
    if (negative) ++p;
    if (!ReadLimitedDigits(text, p, limit, number)) return false;
    if (p >= int32_t(text.size()) || text[p] != u']') return false;
    ++p;
    offset = negative ? -int64_t(number) : number;
  }
  // The base counts from 0 and the result from 1, hence the + 1: base 4 with "[-2]" gives 3, and
  // the bare letter gives 5, the base cell's own row or column.
  value = WrapIntoSheet(int64_t(base) + offset + 1, limit);
  absolute = forceAbsolute;
  position = p;
  return true;
}

std::u16string TrimBlanks(std::u16string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsWhiteSpaceChar(text[first])) ++first;
  while (last > first && IsWhiteSpaceChar(text[last - 1])) --last;
  return std::u16string(text.substr(first, last - first));
}

}  // namespace

TCellAddress TCellAddress::Create(int32_t row, int32_t col) { return CreateFull(u"", row, col, false, false); }

TCellAddress TCellAddress::CreateAbs(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) {
  return CreateFull(u"", row, col, rowAbsolute, colAbsolute);
}

// Takes the coordinates unchecked; SetRow and SetCol are the checked way to change them.
TCellAddress TCellAddress::CreateFull(std::u16string sheet, int32_t row, int32_t col, bool rowAbsolute,
                                      bool colAbsolute) {
  TCellAddress a;
  a.Row = row;
  a.Col = col;
  a.RowAbsolute = rowAbsolute;
  a.ColAbsolute = colAbsolute;
  a.Sheet = std::move(sheet);
  // No other line sets this mark, so a default or cleared address stays empty even after Row and
  // Col are assigned directly.
  a.hasValue_ = true;
  return a;
}

TCellAddress TCellAddress::CreateFromText(std::u16string_view text) {
  TCellAddress a;
  a.ParseText(text);
  return a;
}

void TCellAddress::SetRow(int32_t row) {
  if (row < 1 || row > kSheetRowCount) RaiseCoreError(VxlErr::InvalidRow, {row});
  Row = row;
}

void TCellAddress::SetCol(int32_t col) {
  if (col < 1 || col > kSheetColCount) RaiseCoreError(VxlErr::InvalidColumn, {col});
  Col = col;
}

std::u16string TCellAddress::SheetPrefix() const {
  if (Sheet.empty()) return {};
  return QuoteSheetNameIfNeeded(Sheet) + u"!";
}

std::u16string TCellAddress::GetA1Text() const {
  std::u16string text = SheetPrefix();
  if (ColAbsolute) text += u'$';
  text += ColumnLetters(Col);
  if (RowAbsolute) text += u'$';
  text += IntToString(Row);
  return text;
}

std::u16string TCellAddress::GetR1C1Text(int32_t baseRow, int32_t baseCol) const {
  return SheetPrefix() + R1C1Text(Row, Col, baseRow, baseCol, RowAbsolute, ColAbsolute);
}

bool TCellAddress::TryParse(std::u16string_view text) {
  bool wholeRow = false;
  bool wholeColumn = false;
  // Mode 0 does not use the base cell, so zeros will do.
  return TryParseEx(text, 0, 0, 0, wholeRow, wholeColumn);
}

void TCellAddress::ParseText(std::u16string_view text) {
  if (!TryParse(text)) RaiseCoreError(VxlErr::InvalidCell, {text});
}

// Starts from a fresh cell at row 1, column 1 that counts as having a value. A failed parse
// therefore leaves the address non-empty and perhaps partly filled, for example with its sheet;
// callers must go by the return value.
bool TCellAddress::TryParseEx(std::u16string_view text, int32_t mode, int32_t baseRow, int32_t baseCol,
                              bool& wholeRow, bool& wholeColumn) {
  *this = Create(1, 1);
  wholeRow = false;
  wholeColumn = false;

  // The sheet part: everything before the first "!", unquoted when it can be quoted at all.
  const std::u16string upper = UpperCaseAscii(text);
  // A view into upper, which has to stay alive and unchanged until the cell part is parsed.
  std::u16string_view cellPart = upper;
  const size_t bang = upper.find(u'!');
  if (bang != std::u16string::npos) {
    const std::u16string_view sheetPart = std::u16string_view(upper).substr(0, bang);
    // Three characters make the shortest quoted name, as in 'A'; a shorter part is taken
    // literally.
    if (sheetPart.size() >= 3) {
      int32_t position = 0;
      if (!SplitQuotedSheetName(sheetPart, Sheet, position)) return false;
    } else {
      Sheet = std::u16string(sheetPart);
    }
    cellPart = std::u16string_view(upper).substr(bang + 1);
  }

  if (mode == 0) return ParseA1(cellPart);

  TR1C1Corner corner;
  // The base cell arrives counted from 1 and the reader wants it counted from 0.
  if (!TryParseR1C1Address(cellPart, baseRow - 1, baseCol - 1, corner)) return false;
  Row = corner.Row;
  Col = corner.Col;
  RowAbsolute = corner.RowAbsolute;
  ColAbsolute = corner.ColAbsolute;
  // The corner's -1 for an absent part has just been copied into Row or Col, so callers must look
  // at these flags before using them: "C3" gives Row -1, Col 3 and wholeColumn.
  wholeColumn = !corner.HasRow();
  wholeRow = !corner.HasCol();
  return true;
}

bool TCellAddress::ParseA1(std::u16string_view cellPart) {
  int32_t p = 0;
  if (!cellPart.empty() && cellPart[0] == u'$') {
    ColAbsolute = true;
    p = 1;
  }
  int32_t col = 0;
  p = ParseColumnLetters(cellPart, p, col);
  if (p < 0) return false;
  if (p < int32_t(cellPart.size()) && cellPart[p] == u'$') {
    RowAbsolute = true;
    ++p;
  }
  int32_t row = 0;
  if (ParseRowNumber(cellPart, p, row) < 0) return false;
  // Both numbers have passed the limits of their parsers, so the setters do not raise here: "$B12"
  // arrives as column 2 and row 12, with ColAbsolute already set.
  SetCol(col);
  SetRow(row);
  return true;
}

bool TCellAddress::operator==(const TCellAddress& other) const {
  return Row == other.Row && Col == other.Col && RowAbsolute == other.RowAbsolute &&
         ColAbsolute == other.ColAbsolute && Sheet == other.Sheet;
}

// Uses the same five fields as operator==, so that equal addresses get equal hashes.
int32_t TCellAddress::GetHashCode() const { return HashValues({Row, Col, RowAbsolute, ColAbsolute, Sheet}); }

std::u16string ColumnLetters(int32_t col) {
  std::u16string letters;
  while (col > 26) {
    // This numbering has no zero digit, so 1 is taken off before each division: 703 gives A from
    // 702 % 26 = 0 and leaves 27, which gives another A and leaves 1, making AAA.
    letters.insert(letters.begin(), char16_t(u'A' + (col - 1) % 26));
    col = (col - 1) / 26;
  }
  // 64 is one below the code of "A", so the 1 to 26 left over becomes A to Z.
  letters.insert(letters.begin(), char16_t(64 + col));
  return letters;
}

int32_t ParseColumnLetters(std::u16string_view text, int32_t start, int32_t& col) {
  int32_t p = start;
  int32_t value = 0;
  while (p < int32_t(text.size()) && IsAsciiLetter(text[p])) {
    // Refusing a fifth letter keeps value far from overflow. Four letters get through the loop but
    // fail at the column limit, as AAAA is already 18279.
    if (p - start == 4) return -1;
    // XFD runs 24, then 24 * 26 + 6 = 630, then 630 * 26 + 4 = 16384, the last column.
    value = value * 26 + (AsciiUpper(text[p]) - u'A' + 1);
    ++p;
  }
  if (p == start || value > kSheetColCount) return -1;
  col = value;
  return p;
}

int32_t ParseRowNumber(std::u16string_view text, int32_t start, int32_t& row) {
  int32_t p = start;
  int32_t value = 0;
  for (; p < int32_t(text.size()); ++p) {
    if (!IsAsciiDigit(text[p])) return -1;
    value = value * 10 + (text[p] - u'0');
    // Checked after each digit, so a long run of digits cannot overflow value. Leading zeros are
    // accepted: "007" is row 7.
    if (value > kSheetRowCount) return -1;
  }
  if (p == start || value == 0) return -1;
  row = value;
  return p;
}

namespace {

// A name that a formula would read as a cell reference: one to three letters and digits (DS1,
// AB12) or an R1C1 form (R, C, R2, C3, RC, R1C1); such a sheet name must be quoted.
bool LooksLikeCellReference(std::u16string_view name) {
  size_t letters = 0;
  while (letters < name.size() && IsAsciiLetter(name[letters])) ++letters;
  size_t digits = letters;
  while (digits < name.size() && IsAsciiDigit(name[digits])) ++digits;
  // The limits of the sheet are not looked at, so ZZZ9 counts as a reference although column ZZZ
  // does not exist.
  if (letters >= 1 && letters <= 3 && digits > letters && digits == name.size()) return true;
  // R1C1: an optional R with digits, then an optional C with digits.
  size_t p = 0;
  // Moves p past the letter, in either case, and the digits after it. On a mismatch p stays, so
  // the C part is tried at the same place when there is no R.
  auto part = [&](char16_t letter) {
    if (p >= name.size() || (name[p] != letter && name[p] != letter + (u'a' - u'A'))) return false;
    for (++p; p < name.size() && IsAsciiDigit(name[p]);) ++p;
    return true;
  };
  const bool row = part(u'R');
  const bool col = part(u'C');
  // The whole name must be used up: RC5 reads as a reference, RCA does not.
  return (row || col) && p == name.size();
}

}  // namespace

std::u16string QuoteSheetNameIfNeeded(std::u16string_view name) {
  bool bare = !LooksLikeCellReference(name);
  bool bookOpen = false;
  bool bookClosed = false;
  for (size_t i = 0; i < name.size() && bare; ++i) {
    const char16_t c = name[i];
    if (IsAsciiLetter(c) || c == u'_' || c == u'\\') continue;
    if (i == 0) {
      // Apart from the letters and signs accepted above, a name may start only with the bracket of
      // a book, so 2020 gets quotes.
      bookOpen = c == u'[';
      bare = bookOpen;
    } else if (IsAsciiDigit(c) || c == u'?' || c == u'.') {
      continue;
    } else {
      // One closing bracket is accepted, and only after an opening one; another character here
      // ends the loop and forces quotes.
      bare = c == u']' && bookOpen && !bookClosed;
      bookClosed = true;
    }
  }
  // A bracket left open needs quotes too. An empty name comes back empty, without quotes.
  if (bare && !(bookOpen && !bookClosed)) return std::u16string(name);
  std::u16string quoted = u"'";
  for (char16_t c : name) {
    if (c == u'\'') quoted += u'\'';
    quoted += c;
  }
  quoted += u'\'';
  return quoted;
}

namespace {

// The name inside the quotes starting at text[0]; position is set just after the closing quote.
bool ReadQuoted(std::u16string_view text, std::u16string& name, int32_t& position) {
  name.clear();
  // Begins after the opening quote, which both callers have checked. Two quotes in a row stand for
  // one and a single quote ends the name: 'It''s' gives It's and position 7.
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != u'\'') {
      name += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == u'\'') {
      name += u'\'';
      ++i;
    } else {
      position = int32_t(i + 1);
      return true;
    }
  }
  // Without a closing quote, position is untouched and name keeps what was read, which
  // UnquoteSheetName then returns.
  return false;
}

}  // namespace

std::u16string UnquoteSheetName(std::u16string_view text) {
  if (text.size() < 2 || text[0] != u'\'') return std::u16string(text);
  std::u16string name;
  int32_t position = 0;
  if (!ReadQuoted(text, name, position)) return name;  // no closing quote: the rest as it stands
  name += text.substr(position);
  return name;
}

bool SplitQuotedSheetName(std::u16string_view text, std::u16string& name, int32_t& position) {
  if (text.empty()) return false;
  if (text[0] == u'\'') return ReadQuoted(text, name, position);
  // An unquoted name runs to the last "!": A!B!C gives the name A!B and position 3.
  const size_t bang = text.rfind(u'!');
  if (bang == std::u16string_view::npos || bang == 0) {
    name = std::u16string(text);
    // With no "!" the position is the end of the text; with a single one at the very start it is
    // 0, and the name is still the whole text.
    position = bang == 0 ? 0 : int32_t(text.size());
    return true;
  }
  name = std::u16string(text.substr(0, bang));
  position = int32_t(bang);
  return true;
}

void SplitBookAndSheet(std::u16string_view text, std::u16string& book, std::u16string& sheet) {
  const std::u16string unquoted = UnquoteSheetName(text);
  // The last "]" ends the book, so one inside its name does no harm: "[a]b]S" gives book "a]b" and
  // sheet "S".
  const size_t close = unquoted.rfind(u']');
  if (close == std::u16string::npos || close == 0) {
    book.clear();
    sheet = unquoted;
    return;
  }
  book = unquoted.substr(0, close);
  const size_t open = book.find(u'[');
  // Drops the bracket with whatever stands before it, such as a folder path.
  if (open != std::u16string::npos) book.erase(0, open + 1);
  sheet = unquoted.substr(close + 1);
}

std::u16string R1C1Part(int32_t value, int32_t base, bool absolute) {
  if (absolute) return IntToString(value);
  // Undoes the + 1 of ReadR1C1Part: row 3 against base 4 gives 3 - 4 - 1 = -2, and an offset of 0
  // leaves just the letter.
  const int64_t offset = int64_t(value) - base - 1;
  if (offset == 0) return {};
  std::u16string text(1, u'[');
  text += IntToStrMode(offset, 0);
  text += u']';
  return text;
}

std::u16string R1C1Text(int32_t row, int32_t col, int32_t baseRow, int32_t baseCol, bool rowAbsolute,
                        bool colAbsolute) {
  std::u16string text(1, u'R');
  text += R1C1Part(row, baseRow, rowAbsolute);
  text += u'C';
  text += R1C1Part(col, baseCol, colAbsolute);
  return text;
}

bool ReadR1C1Corner(std::u16string_view text, int32_t& position, int32_t baseRow, int32_t baseCol,
                    bool forceAbsolute, TR1C1Corner& corner) {
  corner = TR1C1Corner();
  int32_t p = position;
  int32_t value = 0;
  bool absolute = false;
  // Both parts are optional, and one that fails leaves p where it was, so "C5" is read as a column
  // without a row.
  if (ReadR1C1Part(text, p, u'R', baseRow, kSheetRowCount, forceAbsolute, value, absolute)) {
    corner.Row = value;
    corner.RowAbsolute = absolute;
  }
  if (ReadR1C1Part(text, p, u'C', baseCol, kSheetColCount, forceAbsolute, value, absolute)) {
    corner.Col = value;
    corner.ColAbsolute = absolute;
  }
  if (!corner.HasRow() && !corner.HasCol()) return false;
  position = p;
  return true;
}

bool TryParseR1C1Address(std::u16string_view text, int32_t baseRow, int32_t baseCol, TR1C1Corner& corner) {
  int32_t p = 0;
  if (!ReadR1C1Corner(text, p, baseRow, baseCol, false, corner)) return false;
  // An absolute part of 0 names no cell.
  if (corner.Row == 0 || corner.Col == 0) return false;
  // The corner stays filled even when trailing text makes the result false.
  return TrimBlanks(text.substr(p)).empty();
}

void TCellAddressRange::SetBoth(const TCellAddress& topLeft, const TCellAddress& bottomRight) {
  // Clearing comes first, so the arguments must not be this range's own corners. If only the
  // bottom-right cell is empty, the error leaves TopLeft set.
  Clear();
  if (topLeft.IsEmpty()) RaiseCoreError(VxlErr::ParameterNull, {u"TopLeft"});
  TopLeft = topLeft;
  if (bottomRight.IsEmpty()) RaiseCoreError(VxlErr::ParameterNull, {u"BottomRight"});
  BottomRight = bottomRight;
}

}  // namespace Vexilo
