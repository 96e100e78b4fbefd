#pragma once
// The grammar of formula text: white space, operators and their precedence, strings, error
// literals, array constants, identifiers, defined names, functions with their arguments, A1 and
// R1C1 references, sheet and book prefixes. The parser builds nothing itself: every token it
// recognises goes to one of the virtual operations below, in reverse Polish order; a concrete
// parser (TFormulaConvertTextToInternal) turns them into tokens.
//
// White space is kept: the blanks and line breaks before a token are pushed as one record and the
// token's operation emits them (EmitPendingSpace) just before the token itself, so that the text can
// be printed back as it was written.

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/cells/FormulaValue.h"
#include "Core/formula/TableReferences.h"
#include "Core/formula/WhiteSpaceStack.h"
#include "Core/text/ParseState.h"

namespace Vexilo {

class IFormulaParsingWorkbook;
class TCellFunctionData;

// The defined names of a workbook as the parser sees them. Built-in names are stored as their
// one-character codes 0..13.
class INameRecordList {
 public:
  virtual ~INameRecordList() = default;
  virtual int32_t Count() const = 0;
  virtual std::u16string_view GetName(int32_t index) const = 0;
  // The 0-based sheet of the name's scope, -1 for a workbook-level name.
  virtual int32_t GetNameSheet(int32_t index) const = 0;
  // Whether the name stands for a function (add-in and newer functions are called through such
  // names in binary files); a list that keeps no such flag has none.
  virtual bool IsVbaFunction(int32_t /*index*/) const { return false; }
  // The text of external name nameIndex (1-based) of the book the EXTERNSHEET entry (0-based)
  // points to; empty when there is no such name. Binary files written by other programs may call
  // a newer function through such a name ("_xlfn.STDEV.S" of an add-in book).
  virtual std::u16string GetExternalName(int32_t /*externSheet*/, int32_t /*nameIndex*/) const { return {}; }
  // Makes sure a function name with the text is in the list: a newer function read through an
  // external name is written back through a defined name, as binary files store such calls. A list
  // that holds no function names does nothing.
  virtual void AddFunctionName(std::u16string_view /*text*/) {}
};

// The bounds of an area as written (0-based, corners not reordered).
struct TAreaBounds {
  int32_t FirstRow = 0;
  int32_t FirstCol = 0;
  int32_t LastRow = 0;
  int32_t LastCol = 0;
  bool FirstRowAbsolute = false;
  bool FirstColAbsolute = false;
  bool LastRowAbsolute = false;
  bool LastColAbsolute = false;
};
// The bounds of an area whose every row and column is absolute ($A$1:$B$2).
constexpr TAreaBounds AllAbsolute(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  return {firstRow, firstCol, lastRow, lastCol, true, true, true, true};
}

class TBaseFormulaParser {
 public:
  // localSheet: the 1-based sheet whose sheet-level names are visible (0 or -1 for none).
  TBaseFormulaParser(IFormulaParsingWorkbook* workbook, std::u16string_view formulaText, int32_t resultClass,
                     bool fileMode, int32_t localSheet);
  virtual ~TBaseFormulaParser() = default;
  TBaseFormulaParser(const TBaseFormulaParser&) = delete;
  TBaseFormulaParser& operator=(const TBaseFormulaParser&) = delete;

  // Parses the whole text and emits every token; raises on the first error.
  void ParseFormula();

  // Formula texts are limited to this many characters (the last one cannot be consumed).
  static constexpr int32_t kMaxFormulaLength = 8192;

  bool ForceAbsolute = false;   // references are absolute with or without "$"
  bool FileMode = false;        // the text is stored in a file: "_xlfn." accepted, unknown names added
  bool AllowBangStart = false;  // in file mode an operand may start with "!" (the formula's own sheet)
  bool IsR1C1 = false;
  int32_t BaseRow = 0;  // 0-based cell of the formula, origin of relative R1C1 references
  int32_t BaseCol = 0;
  bool IsArrayFormula = false;
  // Table references ("Sales[Amount]", "[@Amount]", a table's name alone) are read as references
  // to the tables (AddTableReference); without it one is read as #REF!.
  bool ReadTableReferences = false;
  // Set when a table reference was read (as #REF! unless ReadTableReferences is set).
  bool MetTableReference = false;
  // When parsing failed on a function called with an argument count it does not take: that call,
  // as a report goes on after 'The formula "..."' ("calls FLOOR with 3 arguments, where FLOOR takes 2").
  std::u16string WrongArgumentCount;

  // The 0-based index of the defined name (ignoring case by the locale), the one of the 1-based
  // sheet first, else the last workbook-level one when allowed; -1 when there is none.
  int32_t FindName(std::u16string_view name, int32_t sheet, bool allowWorkbook) const;
  std::u16string_view RemainingText() const;
  const std::u16string& FormulaText() const { return text_; }

 protected:
  // Emits the white space record waiting for the next token; every emitting operation except
  // AddSpace calls it exactly once before it adds its token.
  void EmitPendingSpace();

  IFormulaParsingWorkbook* Workbook;
  int32_t LocalSheet;
  int32_t ResultClass;
  // While AddRef or AddArea of a plain A1 reference runs: where the digits of its rows (an area's
  // first and last) stand in the text; At is -1 for a row not written as digits.
  struct TRowDigits {
    int32_t At = -1;
    int32_t Count = 0;
  };
  TRowDigits RowDigits[2];

  // The operations a concrete parser implements. Rows and columns are 0-based; a sheet text is the
  // sheet or book prefix as written (unquoted sheet names upper-cased).
  virtual void AddNumber(double value) = 0;
  virtual void AddString(std::u16string_view text) = 0;
  virtual void AddBoolean(bool value) = 0;
  virtual void AddError(int32_t code) = 0;
  virtual void AddName(int32_t nameIndex) = 0;
  virtual void AddNameX(int32_t externSheet, int32_t nameIndex) = 0;
  virtual void AddExternalName(std::u16string_view sheet, std::u16string_view name) = 0;
  virtual void AddRef(int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) = 0;
  virtual void AddRefErr() = 0;
  virtual void AddArea(const TAreaBounds& area) = 0;
  virtual void AddRef3d(std::u16string_view sheet, int32_t row, int32_t col, bool rowAbsolute, bool colAbsolute) = 0;
  virtual void AddRef3dErr(std::u16string_view sheet) = 0;
  virtual void AddArea3d(std::u16string_view sheet, const TAreaBounds& area) = 0;
  virtual void AddTableReference(TTableReference reference) = 0;
  // White space before the next token: count characters of a kind (0 blanks, 1 line breaks before a
  // token; 2/3 before "("; 4/5 before ")").
  virtual void AddSpace(int32_t count, int32_t kind) = 0;
  virtual void AddParen() = 0;
  // 15 intersection, 16 union, 17 range.
  virtual void AddRefOperator(int32_t id) = 0;
  // The ptg number: 3..14 binary, 18 unary plus, 19 unary minus, 20 percent.
  virtual void AddOperator(int32_t id) = 0;
  virtual void AddFunction(const TCellFunctionData& function, int32_t argCount) = 0;
  virtual void AddMissingArg() = 0;
  virtual void AddArray(TFormulaArrayPtr values) = 0;
  // The class (0 value, 1 reference, 2 array) the position of the last operand requires.
  virtual void FixLastTokenClass(int32_t kind, const TParseState& state, bool keepArray) = 0;
  virtual bool LastTokenIsReference() const = 0;
  virtual const TCellFunctionData* FindFunction(std::u16string_view upperName) = 0;
  // A character that can start no operand; nothing is consumed and the parse fails later.
  virtual void HandleUnknownChar(char16_t) {}

 private:
  // One corner of a reference as written (1-based row and column).
  struct TCorner {
    int32_t Row = 0;
    int32_t Col = 0;
    bool RowAbsolute = false;
    bool ColAbsolute = false;
    bool HasRow = false;
    bool HasCol = false;
    bool IsRefError = false;
    int32_t RowAt = -1;     // where the row's digits stand in the text (A1 only); -1 without them
    int32_t RowDigits = 0;
  };

  char16_t Peek() const { return position_ < length_ ? text_[size_t(position_)] : u'\0'; }
  char16_t CharAt(int32_t p) const { return p < length_ ? text_[size_t(p)] : u'\0'; }
  bool AtEnd() const { return position_ >= length_; }
  int32_t NonSpacePosition() const;
  char16_t PeekNonSpace() const { return CharAt(NonSpacePosition()); }
  // Moves forward to p; reaching the length limit is engine error 10.
  void AdvanceTo(int32_t p);
  void Advance() { AdvanceTo(position_ + 1); }
  void SkipWhiteSpace();
  void RestorePosition(int32_t p);
  void EmitParenSpace();

  [[noreturn]] void RaiseUnexpectedChar(int32_t p) const;
  [[noreturn]] void RaiseUnexpectedIdentifier(std::u16string_view identifier) const;
  [[noreturn]] void RaiseUnexpectedEnd() const;

  void ParseExpression(TParseState state);
  void ParseBinary(int32_t minLevel, const TParseState& state);
  void ParseUnary(const TParseState& state);
  void ParseUnion(const TParseState& state);
  void ParseIntersection(const TParseState& state);
  void ParsePrimary(const TParseState& state);
  void ParseParentheses(const TParseState& state);
  void ParseString();
  void ParseErrorLiteral();
  void ParseArray();
  TSingleFormulaValue ParseArrayItem(std::u16string_view item) const;
  void ParseIdentifier(const TParseState& state);
  void ParseDollarReference();
  void ParseQuotedSheet(const TParseState& state);
  void ParseBookPrefix(const TParseState& state);
  void ParseAfterSheet(std::u16string sheet, const TParseState& state);
  void ParseFunction(const std::u16string* sheet, std::u16string_view upperName, const TParseState& state);
  int32_t ParseFunctionArgs(const TCellFunctionData& function, const TParseState& state);
  void ParseName(std::u16string_view name, std::u16string_view upperName);

  // References: reading works on a cursor p and moves position_ only when a reference is emitted.
  bool ReadCellPart(int32_t& p, TCorner& corner) const;
  bool ReadA1Cell(int32_t& p, TCorner& corner) const;
  bool ReadR1C1Cell(int32_t& p, TCorner& corner) const;
  bool ParseReference(int32_t limit);
  // The corner after ":" at p (which stands on the colon); the area with both corners complete.
  bool ParseAreaSecondPart(int32_t& p, const TCorner& first, TAreaBounds& area, TCorner& second) const;
  bool IsReferenceEnd(int32_t p, int32_t limit) const;

  std::u16string text_;
  int32_t length_;
  int32_t position_ = 0;
  int32_t depth_ = 0;
  bool emptyOperandAllowed_ = false;  // the operand about to be read is a function argument
  TWhiteSpaceStack whiteSpace_;
  const INameRecordList* names_;
  std::u16string upper_;  // the upper-case form of the identifier being read
};

// The ASCII upper-case form of a text into buffer (no allocation once the buffer is large enough).
void AsciiUpperInto(std::u16string_view text, std::u16string& buffer);

}  // namespace Vexilo
