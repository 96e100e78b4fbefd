#pragma once
// Formulas that other programs write once per cell down a column (B7*2+C7, B8*2+C8, ...) differ from
// row to row only in the row numbers of their references. Reading each again costs most of a load,
// so a reader keeps, per column, the last formula it read: its stored form (formula text or BIFF8
// bytes), where the row numbers of its plain cell and area references stand in it, and its tokens.
// A formula whose stored form is the kept one with other row numbers gets a copy of the kept tokens
// with those rows set: the tokens reading it would have made, since nothing else in it differs.
// When its rows are where the kept formula's go for its cell (relative ones moved as far as the
// cell, absolute ones unchanged), and the kept tokens name no cells but by plain references, it
// shares the kept tokens instead (TParsedTokenList::SharesTokens): a sheet of such formulas holds
// one token array per shape, not one per cell.
//
// Only a formula whose reading touched nothing but the stored form is kept (no names, sheets or
// unknown functions): the reader says so with Repeatable.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

class TFunctionCache;

// One row number in a stored formula and the token field it went into.
struct TRowNumberAt {
  enum TField : uint8_t { CellRow, AreaFirstRow, AreaLastRow };
  uint32_t At = 0;      // first character (text) or byte (BIFF8 row word) of the number
  uint32_t Length = 0;  // digits; 2 for a row word
  int32_t Token = 0;    // index in the token list
  TField Field = CellRow;
};

// What a reader records while it reads one formula for TRepeatedFormulas.
struct TRowNumberRecord {
  std::vector<TRowNumberAt> Rows;
  bool Repeatable = true;
};

class TRepeatedFormulas {
 public:
  // cache: the workbook's function cache the copies take shared tokens from, as a reading would
  // (nullptr when the reader uses none).
  explicit TRepeatedFormulas(TFunctionCache* cache = nullptr);
  ~TRepeatedFormulas();

  // The tokens of a formula in the cell (row, col) stored as text (with its "=") or as BIFF8 bytes,
  // when it is the formula kept for that column with other row numbers; nullptr when it is not.
  std::unique_ptr<TParsedTokenList> TextTokens(int32_t row, int32_t col, std::u16string_view text);
  std::unique_ptr<TParsedTokenList> ByteTokens(int32_t row, int32_t col, std::span<const uint8_t> bytes);

  // Keeps a formula just read in the cell (row, col) (replacing the one kept for the column) when
  // its reading was repeatable and its row numbers are where the record says (checked against the
  // tokens).
  void KeepText(int32_t row, int32_t col, std::u16string_view text, TRowNumberRecord record,
                const TParsedTokenList& tokens);
  void KeepBytes(int32_t row, int32_t col, std::span<const uint8_t> bytes, TRowNumberRecord record,
                 const TParsedTokenList& tokens);

 private:
  struct TKept {
    std::u16string Text;
    std::vector<uint8_t> Bytes;
    std::vector<TRowNumberAt> Rows;  // in the order they stand
    TParsedTokenList Tokens;
    int32_t Row = 0;  // the cell's row the tokens were read for
    bool IsText = false;
    bool Valid = false;
    bool Shareable = false;  // the tokens name cells by plain references only
  };
  TKept* KeptFor(int32_t col, bool isText);
  TKept& Slot(int32_t col);
  TKept* BeginKeep(int32_t row, int32_t col, TRowNumberRecord& record);
  void Keep(TKept& kept, const TRowNumberRecord& record, const TParsedTokenList& tokens);
  bool RowsMoveWithCell(const TKept& kept, int32_t delta) const;
  std::unique_ptr<TParsedTokenList> TokensFor(TKept& kept, int32_t row, int32_t col);
  std::unique_ptr<TParsedTokenList> CopyWithRows(const TKept& kept, const std::vector<int32_t>& rows) const;

  TFunctionCache* cache_;
  std::vector<TKept> columns_;
  std::vector<int32_t> rows_;  // scratch: the rows (0-based) of the formula being matched
};

}  // namespace Vexilo
