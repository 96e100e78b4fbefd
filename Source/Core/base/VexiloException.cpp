/*
 * Builds the message of an engine error from its text, places and reason, and keeps it ready in
 * UTF-16 and UTF-8. The constructor and AddPlace both end in Compose, so the two cached strings
 * follow the parts, and AddPart goes through AddPlace for the same reason.
 */
#include "Core/base/VexiloException.h"

#include "Core/base/Utf.h"

namespace Vexilo {

EVexiloException::EVexiloException(std::u16string text, std::u16string reason)
    : text_(std::move(text)), reason_(std::move(reason)) {
  Compose();
}

std::u16string EVexiloException::Detail() const {
  std::u16string detail;
  for (const std::u16string& place : places_) {
    if (!detail.empty()) detail += u": ";
    detail += place;
  }
  if (!reason_.empty()) {
    if (!detail.empty()) detail += u": ";
    detail += reason_;
  }
  return detail;
}

void EVexiloException::AddPlace(std::u16string place) {
  // Handlers add places from the inside out, so the newest goes first: adding B and then A to
  // reason R reads "A: B: R".
  places_.insert(places_.begin(), std::move(place));
  Compose();
}

void EVexiloException::AddPart(std::u16string part) {
  namesPart_ = true;
  AddPlace(std::move(part));
}

// The one place where an error's message is made.
void EVexiloException::Compose() {
  const std::u16string detail = Detail();
  message_ = detail.empty() ? text_ : text_ + u" (" + detail + u")";
  utf8_ = ToUtf8(message_);
}

EVexiloCoreException EVexiloCoreException::CreateWithCode(std::u16string text, int32_t code, std::u16string reason) {
  EVexiloCoreException e(std::move(text), std::move(reason));
  e.SetErrorCode(code);
  return e;
}

// message_ is declared before utf8_ and so is already filled when ToUtf8 reads it.
EPlatformError::EPlatformError(std::u16string message)
    : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

}  // namespace Vexilo
