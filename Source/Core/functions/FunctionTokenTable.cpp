#include "Core/functions/FunctionTokenTable.h"

#include "Core/formula/FunctionTokenFactory.h"
#include "Core/formula/UserDefinedToken.h"

namespace Vexilo {

namespace {

// Function number -> token class. A number without a row evaluates as TUnsupportedFunction (#N/A,
// reported to the workbook); a worksheet function becomes evaluable by adding its row here.
constexpr TFunctionTokenClass FunctionTokenClasses[] = {
    {255, MakeFunctionToken<TUserDefinedToken>},  // USER.DEFINED: add-in and workbook functions
};

}  // namespace

void InstallFunctionTokenClasses() { SetFunctionTokenClasses(FunctionTokenClasses); }

}  // namespace Vexilo
