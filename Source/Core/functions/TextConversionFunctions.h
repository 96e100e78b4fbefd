#pragma once
// Conversions between numbers and texts and the functions that pass values through: TEXT (number
// format codes), VALUE (regional settings), CODE, T, N, DOLLAR and FIXED (regional settings),
// HYPERLINK, TRUE and FALSE.

#include "Core/functions/TextFunctions.h"

namespace Vexilo {

VEXILO_EVALUATING_FUNCTION(TTextToken);
VEXILO_ELEMENTWISE_FUNCTION(TValueToken);
VEXILO_ONE_TEXT_FUNCTION(TCodeToken);
VEXILO_EVALUATING_FUNCTION(TTToken);
VEXILO_EVALUATING_FUNCTION(TNToken);
VEXILO_EVALUATING_FUNCTION(TDollarToken);
VEXILO_EVALUATING_FUNCTION(TFixedToken);
VEXILO_EVALUATING_FUNCTION(THyperlinkToken);
VEXILO_EVALUATING_FUNCTION(TTrueToken);
VEXILO_EVALUATING_FUNCTION(TFalseToken);

}  // namespace Vexilo
