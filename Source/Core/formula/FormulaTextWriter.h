#pragma once
// Token list to formula text. The tokens are walked forward once on a stack of operands: operands
// write their text, operators and functions their pieces, and the formula is then laid out with
// every piece copied once to its place. No parenthesis is
// ever added by precedence (only the formula's parentheses tokens print them), and the white-space
// attribute tokens are written where they stood, so a parsed text prints back as it was written.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

class TParsedTokenList;

// What the writer needs of a workbook's globals: the texts of defined names and of EXTERNSHEET
// entries. Name indexes are 0-based; an EXTERNSHEET index of -1 means the workbook's own names.
class IFormulaTextGlobals {
 public:
  virtual ~IFormulaTextGlobals() = default;
  virtual int32_t ExternSheetCount() const = 0;
  // Appends the sheet part of a 3-D reference with its "!": "Sheet1!", "'My Sheet'!",
  // "Sheet1:Sheet3!", "[Book.xlsx]Sheet1!" (in file mode the external-link number: "[1]Sheet1!").
  virtual void AppendSheetRefText(std::u16string& out, int32_t externSheet, bool macroSheet, bool fileMode) const = 0;
  // False when the entry's sheet is not there (deleted).
  virtual bool ExternSheetHasSheet(int32_t externSheet) const = 0;
  // Appends the text of a name; built-in names as their "_xlnm." text.
  virtual void AppendNameText(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool fileMode) const = 0;
  // Appends the book and sheet a name reached through an EXTERNSHEET entry belongs to, with its "!";
  // nothing for a workbook-level name of this workbook.
  virtual void AppendNamePrefix(std::u16string& out, int32_t externSheet, int32_t nameIndex, bool fileMode) const = 0;
  // The name to show for a registered user-defined function's internal name; false when none.
  virtual bool UserFunctionName(std::u16string_view /*internalName*/, std::u16string& /*name*/) const {
    return false;
  }
};

// What the writer needs of a sheet's cells: array formulas and data tables point to their cells.
struct TDataTableInputs {
  int32_t Flags = 0;  // bit 4: the first input is a row input; bit 8: two inputs
  int32_t Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;  // 0-based input cells
};

class IFormulaTextCells {
 public:
  virtual ~IFormulaTextCells() = default;
  // The tokens of the array formula whose master cell is (row, col); nullptr when there is none.
  virtual const TParsedTokenList* ArrayFormulaAt(int32_t row, int32_t col) const = 0;
  // The data table whose first interior cell is (row, col).
  virtual bool DataTableAt(int32_t row, int32_t col, TDataTableInputs& table) const = 0;
  // The text of the cell (row, col) when it holds a text: the label a natural-language formula
  // shows in place of a reference.
  virtual bool LabelAt(int32_t /*row*/, int32_t /*col*/, std::u16string& /*text*/) const { return false; }
};

struct TFormulaTextOptions {
  const IFormulaTextCells* Cells = nullptr;
  const IFormulaTextGlobals* Globals = nullptr;
  int32_t MaxStringLength = 0;  // 0 or below: no check (engine error 152 above it)
  bool FileMode = false;        // the form stored in Open XML: no "=", "_xlfn." prefixes
  bool MacroSheet = false;
  bool WithoutEquals = false;
  int32_t ReferenceStyle = 0;   // 1: R1C1, used only with cells and outside file mode
  // Tokens shared by the formulas of one shape, read for a cell this far from the base cell they
  // stand for: the relative parts of plain references move by it, as in a copy of them for the base.
  int32_t RowOffset = 0;
  int32_t ColOffset = 0;
};

// The text of tokens for the formula at the 0-based base cell; an empty list gives an empty text.
std::u16string TokensToFormulaText(const TParsedTokenList& tokens, int32_t baseRow, int32_t baseCol,
                                   const TFormulaTextOptions& options);
// With the leading "=" (outside file mode).
std::u16string GetFormulaTextEx(const TParsedTokenList& tokens, int32_t baseRow, int32_t baseCol,
                                int32_t referenceStyle, bool fileMode, int32_t maxStringLength,
                                const IFormulaTextGlobals* globals, const IFormulaTextCells* cells);
// The text a cell shows for its formula: normal output, no string limit. Shared tokens are read
// where they stand, rowOffset and colOffset away from the cell (TFormulaTextOptions).
std::u16string GetFormulaTextOfCell(const TParsedTokenList& tokens, int32_t baseRow, int32_t baseCol,
                                    int32_t referenceStyle, const IFormulaTextCells* cells,
                                    const IFormulaTextGlobals* globals, int32_t rowOffset = 0,
                                    int32_t colOffset = 0);

}  // namespace Vexilo
