#pragma once
// The shared formulas of one sheetData element: each group ("si") is parsed once, at its master
// cell, into relative tokens; every follower gets a copy resolved for its own cell. Group numbers
// come from the file and are kept in a hash map, so a far number costs one entry.

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Vexilo {

class TFunctionCache;
class TParsedTokenList;

// A copy of relative tokens (ptgRefN, ptgAreaN and their 3-D forms) with every relative reference
// made absolute for the cell (0-based).
std::unique_ptr<TParsedTokenList> RelativeTokensAtCell(const TParsedTokenList& tokens, int32_t row, int32_t col,
                                                       TFunctionCache* cache);

class TXlsxSharedFormulas {
 public:
  TXlsxSharedFormulas();
  ~TXlsxSharedFormulas();

  bool Has(int32_t group) const { return groups_.count(group) != 0; }
  // The master's relative tokens, taken over.
  void AddMaster(int32_t group, int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> relativeTokens);
  // The tokens of the group for a follower at (row, col); nullptr for an unknown group.
  std::unique_ptr<TParsedTokenList> TokensAt(int32_t group, int32_t row, int32_t col, TFunctionCache* cache) const;

 private:
  struct TGroup {
    int32_t Row = 0;
    int32_t Col = 0;
    std::unique_ptr<TParsedTokenList> Tokens;
  };
  std::unordered_map<int32_t, TGroup> groups_;
};

}  // namespace Vexilo
