#pragma once
// The exception classes of the engine. Engine failures derive from EVexiloException; the
// platform-style failures the engine relies on (range, conversion, assertion) are classes of their
// own so that a damaged file is reported, never aborts the process.

#include <cstdint>
#include <exception>
#include <string>

namespace Vexilo {

// Base of all engine exceptions. Callers that must survive any engine failure catch this class.
class EVexiloException : public std::exception {
 public:
  explicit EVexiloException(std::u16string message);
  const std::u16string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::u16string message_;
  std::string utf8_;
};

// An engine error with a code of the core message table (VxlErr).
class EVexiloCoreException : public EVexiloException {
 public:
  explicit EVexiloCoreException(std::u16string message) : EVexiloException(std::move(message)) {}
  static EVexiloCoreException CreateWithCode(std::u16string message, int32_t code);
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
