#include "XlsAdapter/openxml/OpenXmlErrors.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

void RaisePlainError(const char16_t* message) { throw EVexiloException(message); }

}  // namespace Vexilo
