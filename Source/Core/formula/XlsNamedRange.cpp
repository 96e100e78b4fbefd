/*
 * Builds defined-name records and turns them into parsed tokens. The factories all end in one that
 * stores its arguments unchecked, and ToTokens later picks between the two ways a definition can
 * be held: with an empty RangeFormula the bounds count, otherwise the text is parsed. Nothing in
 * the record tells whether its numbers are 0-based or 1-based, so the caller of ToTokens must pass
 * the base that fits.
 */
#include "Core/formula/XlsNamedRange.h"

#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "Core/workbook/FormulaParsingWorkbook.h"

namespace Vexilo {

TXlsNamedRange TXlsNamedRange::CreateWithOptions(std::u16string name, int32_t sheetIndex, int32_t nameSheetIndex,
                                                 int32_t optionFlags, int32_t top, int32_t left, int32_t bottom,
                                                 int32_t right, std::u16string rangeFormula) {
  return CreateWithComment(std::move(name), sheetIndex, nameSheetIndex, optionFlags, top, left, bottom, right,
                           std::move(rangeFormula), u"");
}

TXlsNamedRange TXlsNamedRange::CreateWithComment(std::u16string name, int32_t sheetIndex, int32_t nameSheetIndex,
                                                 int32_t optionFlags, int32_t top, int32_t left, int32_t bottom,
                                                 int32_t right, std::u16string rangeFormula, std::u16string comment) {
  TXlsNamedRange range;
  range.Name = std::move(name);
  range.SheetIndex = sheetIndex;
  range.NameSheetIndex = nameSheetIndex;
  range.OptionFlags = optionFlags;
  range.Top = top;
  range.Left = left;
  range.Bottom = bottom;
  range.Right = right;
  range.RangeFormula = std::move(rangeFormula);
  range.Comment = std::move(comment);
  return range;
}

TXlsNamedRange TXlsNamedRange::CreateFromFormula(std::u16string name, int32_t nameSheetIndex, int32_t optionFlags,
                                                 std::u16string rangeFormula) {
  // The 1s are placeholders as long as the formula has text. With an empty formula they become the
  // definition: ToTokens with base 1 then gives the absolute cell at row 0, column 0 of sheet 1.
  return CreateWithOptions(std::move(name), 1, nameSheetIndex, optionFlags, 1, 1, 1, 1, std::move(rangeFormula));
}

TXlsNamedRange TXlsNamedRange::ToZeroBased() const {
  // Only the four bounds move. SheetIndex and NameSheetIndex keep their values, whereas ToTokens
  // applies its one base to bounds and sheet indexes alike.
  TXlsNamedRange range = *this;
  --range.Top;
  --range.Left;
  --range.Bottom;
  --range.Right;
  return range;
}

std::unique_ptr<TParsedTokenList> TXlsNamedRange::ToTokens(const TXlsNamedRange& range,
                                                           IFormulaParsingWorkbook& workbook, int32_t base) {
  if (range.RangeFormula.empty()) {
    // With base 1, SheetIndex 2, Top 3 and Left 2 give GetLocalRef(2) and a cell token at row 2,
    // column 1: the sheet goes out 1-based, the token's row and column 0-based.
    const int32_t externSheet = workbook.GetLocalRef(range.SheetIndex - base + 1);
    std::vector<TTokenPtr> tokens;
    if (range.Left == range.Right && range.Top == range.Bottom) {
      tokens.emplace_back(new TRef3dToken(0x3A, externSheet, range.Top - base, range.Left - base, true, true));
    } else {
      const TAreaBounds bounds =
          AllAbsolute(range.Top - base, range.Left - base, range.Bottom - base, range.Right - base);
      tokens.emplace_back(new TArea3dToken(0x3B, externSheet, bounds));
    }
    return std::make_unique<TParsedTokenList>(std::move(tokens));
  }
  const size_t first = range.RangeFormula.find_first_not_of(u' ');
  // Blanks still count as a formula, so the bounds are not used as a fallback here.
  if (first == std::u16string::npos) return std::make_unique<TParsedTokenList>();
  const size_t last = range.RangeFormula.find_last_not_of(u' ');
  const std::u16string text = range.RangeFormula.substr(first, last - first + 1);
  // Plain references of a name belong to the name's sheet; a workbook-wide name uses the first.
  const int32_t sheet = range.NameSheetIndex == 0 ? 1 : range.NameSheetIndex - base + 1;
  TFormulaConvertTextToInternal parser(&workbook, workbook.GetActiveSheet(), text);
  parser.SetSheetMode(workbook.GetSheetName(sheet));
  parser.SetFormulaClass(kNameFormulaClass);
  parser.Parse();
  return parser.GetParsedTokens();
}

}  // namespace Vexilo
