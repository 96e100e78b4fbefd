#pragma once
// SUMPRODUCT and the functions that walk two or more arrays or ranges position by position
// (SUMXMY2, SUMX2MY2, SUMX2PY2, and the least-squares family of PairedStatistics.h). Every argument
// is folded into one grid of the common shape as it is read: the first argument collected (the
// last of the formula) stores its numbers, each later one combines its numbers into them, and a
// position where some argument holds no number is skipped.
//
// A range keeps the shape it is written with; the rows below its sheet's last used row hold no
// number, so they are skipped positions and never read or stored.

#include <cstdint>
#include <vector>

#include "Core/errors/ErrorCodes.h"
#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

struct TAddress;

// The collected grid, in row-major positions of the first argument's shape. Positions from Live on
// are skipped; below it Skip tells.
struct TPairedGrid {
  bool Started = false;
  int32_t Rows = 0;
  int32_t Cols = 0;
  size_t Live = 0;
  std::vector<double> Accumulated;
  std::vector<double> Second;  // the first argument's numbers in two-grid mode
  std::vector<uint8_t> Skip;
  size_t Size() const { return size_t(Rows) * size_t(Cols); }
};

class TBaseSumProductToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  // The sum of the accumulated numbers at the positions not skipped.
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // Every argument from the last to the first into the grid; in two-grid mode the first collected
  // stores its numbers in Second. false with the error as the result.
  bool CollectArguments(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                        bool twoGrids, TPairedGrid& grid, TFormulaValue& result) const;

  // Arguments of the same element count pair in row-major order (else #N/A); otherwise their rows
  // and columns must be the first one's (else #VALUE!).
  virtual bool MatchByCount() const { return false; }
  // The number stored for an element of the first argument collected.
  virtual double FirstValue(double x) const { return x; }
  // The number an element x of a later argument makes of the one accumulated at its position.
  virtual double CombineValue(double x, double accumulated) const { return accumulated * x; }
  // The result when no position holds numbers of every argument.
  virtual void NoPairs(TFormulaValue& result) const { result.SetNumber(0); }

 private:
  int32_t AddArgument(TWorkbookInfo& info, TCalcState& calcState, uint8_t options, const TFormulaArrayPtr& array,
                      const std::vector<TAddress>& addresses, bool twoGrids, TPairedGrid& grid) const;
};

class TSumProductToken final : public TFunctionClass<TSumProductToken, TBaseSumProductToken> {
 public:
  using TFunctionClass::TFunctionClass;
};

// SUMXMY2, SUMX2MY2, SUMX2PY2(x, y): y is collected first. Without a pair of numbers #DIV/0!.
class TBaseSumOfPairsToken : public TBaseSumProductToken {
 public:
  using TBaseSumProductToken::TBaseSumProductToken;
  bool MatchByCount() const override { return true; }
  void NoPairs(TFormulaValue& result) const override { result.SetError(kErrorDiv0); }
};

class TSumXmY2Token final : public TFunctionClass<TSumXmY2Token, TBaseSumOfPairsToken> {
 public:
  using TFunctionClass::TFunctionClass;
  double CombineValue(double x, double y) const override { return (x - y) * (x - y); }
};
class TSumX2mY2Token final : public TFunctionClass<TSumX2mY2Token, TBaseSumOfPairsToken> {
 public:
  using TFunctionClass::TFunctionClass;
  double FirstValue(double y) const override { return -(y * y); }
  double CombineValue(double x, double a) const override { return x * x + a; }
};
class TSumX2pY2Token final : public TFunctionClass<TSumX2pY2Token, TBaseSumOfPairsToken> {
 public:
  using TFunctionClass::TFunctionClass;
  double FirstValue(double y) const override { return y * y; }
  double CombineValue(double x, double a) const override { return x * x + a; }
};

}  // namespace Vexilo
