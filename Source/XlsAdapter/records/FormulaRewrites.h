#pragma once
// The formula references of a sheet rewritten for a change of its cells (or of a sheet they refer
// to), made on copies before anything changes, so that a refused change leaves every formula as it
// was. Apply puts them in place.

#include <cstdint>
#include <memory>
#include <vector>

namespace Vexilo {

class IChangedSheetTest;
class TFormulaBounds;
class TFormulaRecord;
class TParsedTokenList;
class TTableRecord;

// One formula's new state: its tokens, its array formula's tokens and its data table (each null
// when it has none), and the bounds of its references after the change.
struct TFormulaRewrite {
  TFormulaRecord* Record = nullptr;
  std::unique_ptr<TParsedTokenList> Tokens;
  std::unique_ptr<TParsedTokenList> ArrayTokens;
  std::unique_ptr<TTableRecord> Table;
  std::unique_ptr<TFormulaBounds> Bounds;

  TFormulaRewrite();
  TFormulaRewrite(TFormulaRewrite&&) noexcept;
  TFormulaRewrite& operator=(TFormulaRewrite&&) noexcept;
  ~TFormulaRewrite();
};

class TFormulaRewrites {
 public:
  TFormulaRewrites();
  TFormulaRewrites(TFormulaRewrites&&) noexcept;
  TFormulaRewrites& operator=(TFormulaRewrites&&) noexcept;
  ~TFormulaRewrites();

  void Add(TFormulaRewrite rewrite);
  void Apply();
  int32_t Count() const { return int32_t(rewrites_.size()); }

 private:
  std::vector<TFormulaRewrite> rewrites_;
};

}  // namespace Vexilo
