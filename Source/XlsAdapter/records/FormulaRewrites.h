#pragma once
// The formula references of a sheet rewritten for a change of its cells (or of a sheet they refer
// to), made on copies before anything changes, so that a refused change leaves every formula as it
// was. Apply puts them in place.

#include <cstdint>
#include <memory>
#include <vector>

namespace Vexilo {

class IChangedSheetTest;
class TFormulaRecord;
class TParsedTokenList;

class TFormulaRewrites {
 public:
  TFormulaRewrites();
  TFormulaRewrites(TFormulaRewrites&&) noexcept;
  TFormulaRewrites& operator=(TFormulaRewrites&&) noexcept;
  ~TFormulaRewrites();

  void Add(TFormulaRecord& record, std::unique_ptr<TParsedTokenList> tokens);
  void Apply();
  int32_t Count() const { return int32_t(rewrites_.size()); }

 private:
  struct TRewrite {
    TFormulaRecord* Record;
    std::unique_ptr<TParsedTokenList> Tokens;
  };
  std::vector<TRewrite> rewrites_;
};

}  // namespace Vexilo
