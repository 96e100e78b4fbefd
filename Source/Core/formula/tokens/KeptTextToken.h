#pragma once
// A formula read from a file that the parser cannot read (a table reference, a function called with
// more arguments than it takes, ...), kept whole as the text the file stored. It prints as that
// text, so an Open XML save writes it back unchanged. A text that names tables evaluates through
// the tokens the workbook reads from it, each table reference a token that finds its table when
// evaluated; they are read once and again only when the workbook's sheets, names or tables
// changed, or the formula is evaluated for another place. Any other text evaluates as a call
// without an evaluator, so its cell keeps the result the file stored and the formula is listed as
// unsupported. Binary files cannot hold it: a .xls save writes a text whose
// table references all denote cells with those ranges in their place, and #N/A in place of any
// other (with the stored result), reported.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/formula/tokens/ParsedToken.h"

namespace Vexilo {

class IEvaluationWorkbook;

class TKeptTextToken : public TBaseParsedToken {
 public:
  // The id ptgList has in newer binary formats, where table references are stored; no BIFF8 token.
  static constexpr int32_t kTokenId = 0x18;

  // unreadable: why the parser refused the text, as a report goes on after 'The formula "..."'
  // ("calls FLOOR with 3 arguments, where FLOOR takes 2"); empty for a text kept for its table
  // references.
  explicit TKeptTextToken(std::u16string text, std::u16string unreadable = {});
  ~TKeptTextToken() override;
  TTokenPtr Clone() const override { return TTokenPtr(new TKeptTextToken(text_, unreadable_)); }
  int32_t GetTokenId() const override { return kTokenId; }
  bool SameToken(const TBaseParsedToken* other) const override;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void EvaluateRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                   TFormulaValue& result) override;

  // The formula as the file stored it, without "=".
  const std::u16string& Text() const { return text_; }
  const std::u16string& Unreadable() const { return unreadable_; }
  // The text calls the function of that name (upper case), outside its string literals and quoted
  // sheet names.
  bool CallsFunction(std::u16string_view name) const;
  // Reads the tokens of a cell's formula for the cell (1-based sheet, 0-based row and column), as
  // its first evaluation there would: a workbook opened reads them with its cells, so that its
  // first calculation finds them read.
  void ReadForCell(IEvaluationWorkbook& workbook, int32_t sheet, int32_t row, int32_t col);

 private:
  // Evaluates the text as the formula of the cells its table references denote, with the aggregate
  // (nullptr: as a reference); false when it names no table or the workbook cannot read it.
  bool EvaluateTableFormula(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate* aggregate,
                            TCalcState& calcState, uint8_t options, TFormulaValue& result);

  std::u16string text_;
  std::u16string unreadable_;
  // The tokens read from the text, for the version of the workbook's tables and the place they
  // were read for; none when the text names no table.
  struct TReadTokens {
    std::shared_ptr<TParsedTokenList> Tokens;  // held by each evaluation in progress too
    uint64_t Version = 0;
    int32_t Sheet = 0, Row = 0, Col = 0;
    bool OfName = false;
  };
  // Reads the tokens for the place.
  void Read(IEvaluationWorkbook& workbook, int32_t sheet, int32_t row, int32_t col, bool ofName);

  std::unique_ptr<TReadTokens> read_;
};

// A token list holding only the kept text (with why the parser refused it, when it did).
std::unique_ptr<TParsedTokenList> KeptTextFormula(std::u16string text, std::u16string unreadable = {});
// The kept text token of such a list; nullptr for any other list (or none).
const TKeptTextToken* AsKeptTextFormula(const TParsedTokenList* tokens);
TKeptTextToken* AsKeptTextFormula(TParsedTokenList* tokens);

}  // namespace Vexilo
