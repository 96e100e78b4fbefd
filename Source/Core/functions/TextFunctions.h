#pragma once
// IF and the text functions. Texts are UTF-16 code units: lengths, positions and counts count code
// units and positions are 1-based. Functions of one text derive from TOneStringArgToken, LEFT and
// RIGHT from TLeftRightToken; MID, LEFT, RIGHT, REPLACE, SEARCH and CONCATENATE run once per element
// when an argument is an array; FIND, EXACT, REPT and SUBSTITUTE read single values. No text result
// is longer than a cell can hold (32,767 code units): a longer one is #VALUE!, found before it is
// built.

#include <cstdint>
#include <string>

#include "Core/base/EngineLimits.h"
#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

// Functions of one text: the argument's text (per element for arrays) goes through CalcString.
class TOneStringArgToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void CalcFromValues(TWorkbookInfo& info, const std::vector<TFormulaValue>& values, TFormulaValue& result) override;
  virtual void CalcString(const std::u16string& text, TFormulaValue& result) const = 0;
};

// LEFT and RIGHT: the text and the count of each element position go through CalcCount.
class TLeftRightToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void CalcFromValues(TWorkbookInfo& info, const std::vector<TFormulaValue>& values, TFormulaValue& result) override;
  virtual void CalcCount(const std::u16string& text, int32_t count, TFormulaValue& result) const = 0;
};

#define VEXILO_ONE_TEXT_FUNCTION(Name)                                                  \
  class Name final : public TFunctionClass<Name, TOneStringArgToken> {                 \
   public:                                                                              \
    using TFunctionClass::TFunctionClass;                                               \
    void CalcString(const std::u16string& text, TFormulaValue& result) const override;  \
  }

// Functions computed per element from their converted arguments (values[0] the first argument).
#define VEXILO_ELEMENTWISE_FUNCTION(Name)                                                                      \
  class Name final : public TFunctionClass<Name, TBaseFunctionToken> {                                        \
   public:                                                                                                     \
    using TFunctionClass::TFunctionClass;                                                                      \
    void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState, \
                  uint8_t options, TFormulaValue& result) override;                                            \
    void CalcFromValues(TWorkbookInfo& info, const std::vector<TFormulaValue>& values,                        \
                        TFormulaValue& result) override;                                                       \
  }

#define VEXILO_LEFT_RIGHT_FUNCTION(Name)                                                           \
  class Name final : public TFunctionClass<Name, TLeftRightToken> {                                \
   public:                                                                                         \
    using TFunctionClass::TFunctionClass;                                                          \
    void CalcCount(const std::u16string& text, int32_t count, TFormulaValue& result) const override; \
  }

VEXILO_ONE_TEXT_FUNCTION(TLengthToken);
VEXILO_ONE_TEXT_FUNCTION(TLowerToken);
VEXILO_ONE_TEXT_FUNCTION(TUpperToken);
VEXILO_ONE_TEXT_FUNCTION(TTrimToken);
VEXILO_ONE_TEXT_FUNCTION(TAscToken);
VEXILO_ONE_TEXT_FUNCTION(TProperToken);
VEXILO_ONE_TEXT_FUNCTION(TCleanToken);

VEXILO_ELEMENTWISE_FUNCTION(TMidToken);
VEXILO_LEFT_RIGHT_FUNCTION(TLeftToken);
VEXILO_LEFT_RIGHT_FUNCTION(TRightToken);
VEXILO_ELEMENTWISE_FUNCTION(TReplaceToken);
VEXILO_ELEMENTWISE_FUNCTION(TSearchToken);
VEXILO_ELEMENTWISE_FUNCTION(TConcatenateToken);

VEXILO_EVALUATING_FUNCTION(TIFToken);
VEXILO_EVALUATING_FUNCTION(TFindToken);
VEXILO_EVALUATING_FUNCTION(TExactToken);
VEXILO_EVALUATING_FUNCTION(TReptToken);
VEXILO_EVALUATING_FUNCTION(TSubstituteToken);

// CHAR: a code of Windows-1252 (0..255) as a one-character text.
VEXILO_ONE_NUMBER_FUNCTION(TCharToken);

// The character CHAR gives for a code 0..255, and the code of a character in that code page (-1
// for a character it does not have).
char16_t Windows1252Char(int32_t code);
int32_t Windows1252Code(char16_t c);

// The next operand as one value (an array gives its first element); false with the error in
// result for an error. A missing argument leaves the value unchanged.
bool ReadSingleValue(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                     TFormulaValue& value, TFormulaValue& result);
// The same read as a boolean (an empty cell FALSE; #VALUE! for a value that is no boolean).
bool ReadSingleBoolean(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       bool& flag, TFormulaValue& result);
// The same read as a text.
bool ReadSingleText(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                    std::u16string& text, TFormulaValue& result);

}  // namespace Vexilo
