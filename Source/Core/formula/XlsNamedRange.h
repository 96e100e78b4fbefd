#pragma once
// A defined name as the workbook interface and the name records exchange it: the name (a built-in
// name as its one-character code), its scope, the NAME record's option flags, and either a plain
// range on one sheet or a formula text, which takes precedence.

#include <cstdint>
#include <memory>
#include <string>

namespace Vexilo {

class IFormulaParsingWorkbook;
class TParsedTokenList;

struct TXlsNamedRange {
  std::u16string Name;
  int32_t SheetIndex = 0;      // sheet of the plain range
  int32_t NameSheetIndex = 0;  // scope: the sheet the name belongs to, 0 for the workbook
  int32_t OptionFlags = 0;
  int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
  std::u16string RangeFormula;  // when not empty it takes precedence over the bounds
  std::u16string Comment;

  static TXlsNamedRange CreateWithOptions(std::u16string name, int32_t sheetIndex, int32_t nameSheetIndex,
                                          int32_t optionFlags, int32_t top, int32_t left, int32_t bottom,
                                          int32_t right, std::u16string rangeFormula);
  static TXlsNamedRange CreateWithComment(std::u16string name, int32_t sheetIndex, int32_t nameSheetIndex,
                                          int32_t optionFlags, int32_t top, int32_t left, int32_t bottom,
                                          int32_t right, std::u16string rangeFormula, std::u16string comment);
  // Sheet index 1, bounds 1, 1, 1, 1.
  static TXlsNamedRange CreateFromFormula(std::u16string name, int32_t nameSheetIndex, int32_t optionFlags,
                                          std::u16string rangeFormula);
  static std::u16string CharToText(int32_t code) { return std::u16string(1, char16_t(code)); }

  void Clear() { *this = TXlsNamedRange(); }
  TXlsNamedRange ToZeroBased() const;
  bool IsEmptyRange() const { return Top == 0 && Left == 0 && Bottom == 0 && Right == 0 && Name.empty() && OptionFlags == 0; }
  bool HasRange() const { return !IsEmptyRange(); }
  bool operator==(const TXlsNamedRange&) const = default;

  // The tokens of the definition, bounds and sheet indexes counted from base (1 for 1-based
  // records): a 3-D cell or area for a plain range, else the formula text parsed with plain
  // references bound to the name's sheet (the first sheet for a workbook-wide name). A formula text
  // of blanks only gives an empty list.
  static std::unique_ptr<TParsedTokenList> ToTokens(const TXlsNamedRange& range, IFormulaParsingWorkbook& workbook,
                                                    int32_t base);
};

}  // namespace Vexilo
