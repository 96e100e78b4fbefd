#pragma once
// The shared formulas of a binary sheet while it is read. A SHRFMLA record follows the FORMULA of
// its master cell and holds the tokens every FORMULA that points at that master (a lone ptgExp)
// shares. The formula is held once: made absolute for the master cell, its token array is read by
// every cell of the group at its own offset (TParsedTokenList::SharesTokens), so a column of a
// hundred thousand such cells holds one array, not a copy per cell. A cell takes a copy of its own
// (its relative references made absolute for it) only where the array cannot serve it: tokens that
// name cells otherwise than by plain references, or a reference that the cell's offset moves off
// the sheet. No SHRFMLA is written: every formula cell is saved with its own tokens.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

class INameRecordList;

class TSharedFormula {
 public:
  // The tokens of a SHRFMLA body (relative references) for the master cell (0-based); nullptr when
  // they cannot be given to their cells: unreadable, or with relative 3-D references (those stay
  // shared, as read). names: the workbook's defined names, through which newer functions are called
  // (may be null). XlsErr 4 for a body too short for its fixed fields.
  static std::unique_ptr<TSharedFormula> Create(std::span<const uint8_t> body, INameRecordList* names,
                                                int32_t masterRow, int32_t masterCol);

  int32_t MasterRow() const { return masterRow_; }
  int32_t MasterCol() const { return masterCol_; }
  // The relative tokens as read.
  const TParsedTokenList& Tokens() const { return tokens_; }
  // The formula's tokens for a cell of the group (0-based): the shared array where it serves the
  // cell, else a copy whose relative references are made absolute for the cell.
  TParsedTokenList TokensAt(int32_t row, int32_t col) const;

 private:
  TSharedFormula(TParsedTokenList tokens, int32_t masterRow, int32_t masterCol);

  TParsedTokenList tokens_;
  TParsedTokenList atMaster_;  // sharing its tokens, made absolute for the master; empty when it cannot
  int32_t masterRow_, masterCol_;
};

// The shared formulas read so far while a sheet loads, by master cell.
class TShrFmlaRecordList {
 public:
  // Added unless the master cell has one already: the first stays.
  void Add(std::unique_ptr<TSharedFormula> formula);
  // The shared formula of the master cell (0-based), or nullptr.
  const TSharedFormula* TryGetFormula(int32_t masterRow, int32_t masterCol) const;
  bool IsEmpty() const { return formulas_.empty(); }
  void Clear() { formulas_.clear(); }

 private:
  static int64_t Key(int32_t row, int32_t col) { return (int64_t(row) << 16) | int64_t(col); }
  std::unordered_map<int64_t, std::unique_ptr<TSharedFormula>> formulas_;
};

}  // namespace Vexilo
