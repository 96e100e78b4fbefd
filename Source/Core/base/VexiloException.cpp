#include "Core/base/VexiloException.h"

#include "Core/base/Utf.h"

namespace Vexilo {

EVexiloException::EVexiloException(std::u16string message)
    : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

EVexiloCoreException EVexiloCoreException::CreateWithCode(std::u16string message, int32_t code) {
  EVexiloCoreException e(std::move(message));
  e.SetErrorCode(code);
  return e;
}

EPlatformError::EPlatformError(std::u16string message)
    : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

}  // namespace Vexilo
