#pragma once
// The shared formulas of one sheetData element: each group ("si") is parsed once, at its master
// cell, into relative tokens, and held once: made absolute for the master, one token array is read
// by every cell of the group at its own offset (TParsedTokenList::SharesTokens). A cell gets a copy
// resolved for it only where that array cannot serve it (tokens that name cells otherwise than by
// plain references, or a reference its offset moves off the sheet). Group numbers come from the
// file and are kept in a hash map, so a far number costs one entry.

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
  void AddMaster(int32_t group, int32_t row, int32_t col, std::unique_ptr<TParsedTokenList> relativeTokens,
                 TFunctionCache* cache);
  // The tokens of the group for a cell of it at (row, col), the master's too; nullptr for an
  // unknown group.
  std::unique_ptr<TParsedTokenList> TokensAt(int32_t group, int32_t row, int32_t col, TFunctionCache* cache) const;

 private:
  struct TGroup {
    int32_t Row = 0;
    int32_t Col = 0;
    std::unique_ptr<TParsedTokenList> Tokens;
    std::unique_ptr<TParsedTokenList> AtMaster;  // sharing its tokens, made absolute for the master; or none
  };
  std::unordered_map<int32_t, TGroup> groups_;
};

}  // namespace Vexilo
