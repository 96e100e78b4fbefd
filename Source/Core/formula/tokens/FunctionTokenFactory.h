#pragma once
// Where converters get the tokens of operators and functions. Operators are process-wide shared
// instances chosen by their ptg number. A function token is chosen by the function number: the
// table of token classes (function number -> class) is one table kept by the worksheet-function
// library (Core/functions/FunctionTokenTable.cpp), handed over at engine start; every number
// without a row, the macro commands included, gives a TUnsupportedFunction. One token per
// (function, token id, argument count) serves every formula of a workbook through its cache.

#include <cstdint>
#include <memory>
#include <span>

#include "Core/formula/tokens/FunctionToken.h"

namespace Vexilo {

class TFunctionCache;

// Makes a token of one class: (argument count, function entry, token id with its class bits).
using TFunctionTokenCreator = std::unique_ptr<TBaseFunctionToken> (*)(int32_t argCount,
                                                                       const TCellFunctionData& data, int32_t tokenId);

struct TFunctionTokenClass {
  int32_t FunctionId;
  TFunctionTokenCreator Create;
};

// A creator for a class whose constructor takes (argument count, function entry, token id).
template <class TToken>
std::unique_ptr<TBaseFunctionToken> MakeFunctionToken(int32_t argCount, const TCellFunctionData& data,
                                                      int32_t tokenId) {
  return std::make_unique<TToken>(argCount, data, tokenId);
}

// Installs the table of token classes (the rows must live as long as the process). Called once at
// engine start, before formulas are converted; a later call replaces the table. Function numbers
// outside 0..559 are ignored.
void SetFunctionTokenClasses(std::span<const TFunctionTokenClass> rows);

// The shared token of the operator (3..14, 18..20); any other number a new TUnsupportedToken with
// two operands and that number as its id.
TTokenPtr GetStaticOperatorToken(int32_t ptg);
// A new token of the class the function number selects (not registered anywhere).
std::unique_ptr<TBaseFunctionToken> CreateFunctionToken(int32_t tokenId, const TCellFunctionData& data,
                                                        int32_t argCount);
// The cache's token for (function, token id, argument count), made on first use; without a cache the
// token the whole process shares for them with the installed table (also made on first use).
TTokenPtr GetFunctionToken(int32_t tokenId, const TCellFunctionData& data, int32_t argCount, TFunctionCache* cache);

}  // namespace Vexilo
