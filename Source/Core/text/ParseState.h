#pragma once
// The states the formula parser passes down: the grammar's context, and the scan of one number or
// reference token.

#include <cstdint>

namespace Vexilo {

struct TParseState {
  uint8_t ForceArray = 0;   // the operand stands in array context
  int32_t Level = 0;        // depth of nested function arguments
  uint8_t InArguments = 0;  // a comma separates function arguments instead of meaning union

  static TParseState Create(uint8_t forceArray, int32_t level, uint8_t inArguments) {
    return TParseState{forceArray, level, inArguments};
  }
  TParseState WithFlag(uint8_t inArguments) const { return TParseState{ForceArray, Level, inArguments}; }
  // A copy one level deeper; a level beyond 32 bits raises EIntOverflow.
  TParseState NextLevel() const;
};

struct TParseNumState {
  uint8_t IsNumber = 1;
  uint8_t WasNumber = 0;  // IsNumber before the last character offered
  uint8_t SignAllowed = 0;
  uint8_t AtStart = 1;
  int32_t ExponentCount = 0;
  int32_t DotCount = 0;

  static TParseNumState Init() { return TParseNumState(); }
};

}  // namespace Vexilo
