#pragma once
// The exception classes of the engine. Engine failures derive from EVexiloException; the
// platform-style failures the engine relies on (range, conversion, assertion) are classes of their
// own so that a damaged file is reported, never aborts the process.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Vexilo {

// Base of all engine exceptions. Callers that must survive any engine failure catch this class.
// An error carries its text, what was wrong (its reason) and where it stands (its places: the part
// of a package, the record of a stream) apart; the message users see is made of them in one place:
// the text, then in brackets the places, outermost first, and the reason, each after ": ".
class EVexiloException : public std::exception {
 public:
  explicit EVexiloException(std::u16string text, std::u16string reason = {});
  const std::u16string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

  const std::u16string& Text() const noexcept { return text_; }
  const std::u16string& Reason() const noexcept { return reason_; }
  const std::vector<std::u16string>& Places() const noexcept { return places_; }
  // What the message says in its brackets: the places and the reason; empty when it has none.
  std::u16string Detail() const;
  // Whether a part of a package is among the places.
  bool NamesPart() const noexcept { return namesPart_; }

  // A place around the ones the error has: the handler of an outer reader adds where it stands and
  // raises the same error again.
  void AddPlace(std::u16string place);
  // The same for the part of a package being read.
  void AddPart(std::u16string part);

 private:
  void Compose();

  std::u16string text_;
  std::u16string reason_;
  std::vector<std::u16string> places_;
  bool namesPart_ = false;
  std::u16string message_;
  std::string utf8_;
};

// An engine error with a code of the core message table (VxlErr).
class EVexiloCoreException : public EVexiloException {
 public:
  explicit EVexiloCoreException(std::u16string text, std::u16string reason = {})
      : EVexiloException(std::move(text), std::move(reason)) {}
  static EVexiloCoreException CreateWithCode(std::u16string text, int32_t code, std::u16string reason = {});
  int32_t ErrorCode() const noexcept { return errorCode_; }
  void SetErrorCode(int32_t code) noexcept { errorCode_ = code; }

 private:
  int32_t errorCode_ = 0;
};

// The platform's own failures: an index or value outside its range, a text that is not a number,
// an internal consistency check. Each carries its message like the engine's exceptions.
class EPlatformError : public std::exception {
 public:
  explicit EPlatformError(std::u16string message);
  const std::u16string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::u16string message_;
  std::string utf8_;
};

class ERangeError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// An index outside a collection: "Index out of bounds". A range error, so callers that catch range
// errors catch it too.
class EArgumentOutOfRange : public ERangeError {
 public:
  using ERangeError::ERangeError;
};

class EConvertError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

class EAssertionFailed : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// An integer result outside its type.
class EIntOverflow : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// A stream delivered fewer bytes than asked for, or took fewer.
class EReadError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

class EWriteError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// A key a dictionary does not hold, or one added twice: "Key not found in uDictionary",
// "Duplicated key in uDictionary".
class EKeyError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// A text encoding the platform does not know.
class EEncodingError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

}  // namespace Vexilo
