/*
 * Holds a password and lets an optional handler supply another; without a handler, DoOnPassword
 * reports false.
 */
#include "XlsAdapter/crypto/EncryptionData.h"

namespace Vexilo {

TEncryptionData::TEncryptionData(std::u16string password, TPasswordEvent passwordEvent,
                                 intptr_t passwordEventTag)
    : Password(std::move(password)),
      passwordEvent_(std::move(passwordEvent)),
      passwordEventTag_(passwordEventTag) {}

bool TEncryptionData::DoOnPassword() {
  if (!passwordEvent_) return false;
  // The handler gets a copy, so a refusal leaves Password unchanged.
  std::u16string given = Password;
  if (!passwordEvent_(given, passwordEventTag_)) return false;
  Password = std::move(given);
  return true;
}

}  // namespace Vexilo
