#pragma once
// What one load or save knows about encryption: the password, the engine in use and the size of the
// record being written (which the engines need for their key stream).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "XlsAdapter/crypto/EncryptionEngine.h"

namespace Vexilo {

class TEncryptionData {
 public:
  // Asked for another password when the one given does not open the file: returns false when the
  // user gives none. The tag identifies the workbook object that asks.
  using TPasswordEvent = std::function<bool(std::u16string& password, intptr_t tag)>;

  TEncryptionData() = default;
  // The open password of the workbook's protection settings (empty when it has none) and, when the
  // settings have one, their password event with the tag of its holder.
  explicit TEncryptionData(std::u16string password, TPasswordEvent passwordEvent = nullptr,
                           intptr_t passwordEventTag = 0);

  std::u16string Password;
  std::unique_ptr<TEncryptionEngine> Engine;  // nil for an unencrypted file
  int32_t RecordSize = 0;                     // body size of the record being written

  bool HasPasswordEvent() const { return static_cast<bool>(passwordEvent_); }
  intptr_t PasswordEventTag() const { return passwordEventTag_; }
  // Fires the password event; true with the new password stored in Password when one was given.
  bool DoOnPassword();
  int32_t FilePassRecordLen() const { return Engine ? Engine->GetFilePassRecordLen() : 0; }

 private:
  TPasswordEvent passwordEvent_;
  intptr_t passwordEventTag_ = 0;
};

}  // namespace Vexilo
