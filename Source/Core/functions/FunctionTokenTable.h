#pragma once
// The worksheet functions the engine evaluates: the one table from function number to token class.

namespace Vexilo {

// Hands the table to the token factory (Core/formula/tokens/FunctionTokenFactory.h); engine start-up.
void InstallFunctionTokenClasses();

}  // namespace Vexilo
