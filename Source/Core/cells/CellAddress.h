#pragma once
// One cell of a workbook by row and column (both 1-based), with the "$" marks of its text and an
// optional sheet name; the A1 and R1C1 texts of cells, column letters and sheet-name quoting.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

inline constexpr int32_t kSheetRowCount = 1048576;
inline constexpr int32_t kSheetColCount = 16384;

class TCellAddress {
 public:
  int32_t Row = 0;
  int32_t Col = 0;
  bool RowAbsolute = false;
  bool ColAbsolute = false;
  std::u16string Sheet;

  static TCellAddress Create(int32_t row, int32_t col);
  static TCellAddress CreateAbs(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute);
  static TCellAddress CreateFull(std::u16string sheet, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute);
  // Raises engine error 23 when the text is no A1 cell.
  static TCellAddress CreateFromText(std::u16string_view text);

  void Clear() { *this = TCellAddress(); }
  bool IsEmpty() const { return !hasValue_; }
  bool HasValue() const { return hasValue_; }

  // Range-checked setters: engine error 3 (row) or 4 (column) outside the sheet.
  void SetRow(int32_t row);
  void SetCol(int32_t col);

  std::u16string GetA1Text() const;
  // The R1C1 text measured from a zero-based base cell.
  std::u16string GetR1C1Text(int32_t baseRow, int32_t baseCol) const;
  // The quoted sheet name and "!", or nothing without a sheet.
  std::u16string SheetPrefix() const;

  bool TryParse(std::u16string_view text);
  // mode 0 reads A1, mode 1 R1C1 measured from the one-based base cell. A sheet name read here is
  // upper-cased. In R1C1 a missing row part sets wholeColumn, a missing column part wholeRow.
  bool TryParseEx(std::u16string_view text, int32_t mode, int32_t baseRow, int32_t baseCol, bool& wholeRow,
                  bool& wholeColumn);
  void ParseText(std::u16string_view text);

  // Row, column, marks and sheet (case-sensitive); the has-value mark is not compared.
  bool operator==(const TCellAddress& other) const;
  bool Equals(const TCellAddress& other) const { return *this == other; }
  int32_t GetHashCode() const;

 private:
  bool ParseA1(std::u16string_view cellPart);
  bool hasValue_ = false;
};

// Top-left and bottom-right cells; empty when both are empty.
struct TCellAddressRange {
  TCellAddress TopLeft;
  TCellAddress BottomRight;
  // Clears the range, then takes both corners; an empty one raises VxlErr 155 naming it.
  void SetBoth(const TCellAddress& topLeft, const TCellAddress& bottomRight);
  bool IsEmpty() const { return TopLeft.IsEmpty() && BottomRight.IsEmpty(); }
  bool HasValue() const { return !IsEmpty(); }
  void Clear() { *this = {}; }
};

// Bijective base 26: 1 = A, 26 = Z, 27 = AA, 16384 = XFD. Defined for columns of 1 and above.
std::u16string ColumnLetters(int32_t col);

// Reads column letters (either case) from start. The position after them, or -1 when there are
// none, more than four, or the column passes the last one.
int32_t ParseColumnLetters(std::u16string_view text, int32_t start, int32_t& col);
// Reads decimal digits from start up to the end of the text: the end position, or -1 when there are
// none, another character follows, the row is 0 or passes the last row.
int32_t ParseRowNumber(std::u16string_view text, int32_t start, int32_t& row);

// The name bare when it is a plain identifier (or "[Book]Sheet") that does not read as a cell
// reference (DS1, R1C1), else in single quotes with inner quotes doubled: It's becomes 'It''s'.
std::u16string QuoteSheetNameIfNeeded(std::u16string_view name);
std::u16string UnquoteSheetName(std::u16string_view text);
// The sheet name of a prefix and the position of the "!" that should follow it.
bool SplitQuotedSheetName(std::u16string_view text, std::u16string& name, int32_t& position);
void SplitBookAndSheet(std::u16string_view text, std::u16string& book, std::u16string& sheet);

// "R" part "C" part, each absolute or an offset in brackets from the zero-based base.
std::u16string R1C1Text(int32_t row, int32_t col, int32_t baseRow, int32_t baseCol, bool rowAbsolute, bool colAbsolute);
std::u16string R1C1Part(int32_t value, int32_t base, bool absolute);

// One corner of an R1C1 reference as read from formula text.
struct TR1C1Corner {
  int32_t Row = -1;  // 1-based, -1 when there is no row part
  int32_t Col = -1;  // 1-based, -1 when there is no column part
  bool RowAbsolute = false;
  bool ColAbsolute = false;
  bool HasRow() const { return Row >= 0; }
  bool HasCol() const { return Col >= 0; }
};
// Reads an R part and a C part at position (letters in either case) with the zero-based base cell;
// relative parts wrap around the sheet. False, with the position unchanged, when neither is there.
bool ReadR1C1Corner(std::u16string_view text, int32_t& position, int32_t baseRow, int32_t baseCol,
                    bool forceAbsolute, TR1C1Corner& corner);
// A whole R1C1 address: a corner followed by nothing but blanks.
bool TryParseR1C1Address(std::u16string_view text, int32_t baseRow, int32_t baseCol, TR1C1Corner& corner);

}  // namespace Vexilo
