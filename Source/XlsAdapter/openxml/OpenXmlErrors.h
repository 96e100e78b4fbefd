#pragma once
// The failures of the XML and package layers: plain engine exceptions with fixed English texts.
// The zip layer raises the core codes of the engine's message table (RaiseCoreError), and the
// dictionaries their own duplicate-key and key-not-found errors. Each says what was wrong in
// brackets after its text; the reader of a part adds the part's name there (RaiseInNamedPart).

#include <string>
#include <string_view>

namespace Vexilo {

inline constexpr const char16_t* kInvalidXmlFile = u"Invalid XML file.";
inline constexpr const char16_t* kNamespaceNotFound = u"Namespace not found.";
inline constexpr const char16_t* kEndOfXmlFile = u"Reached the end of the xml file.";
inline constexpr const char16_t* kXmlWriterInternalError = u"Internal error in xml writer.";
inline constexpr const char16_t* kInvalidFile = u"Invalid file.";

// Raises an EVexiloException with one of the texts above.
[[noreturn]] void RaisePlainError(const char16_t* message);
// The same with what was wrong in brackets after the text.
[[noreturn]] void RaisePlainError(const char16_t* message, const std::u16string& what);

// Called from a handler while the part partName is read: the error being handled again, naming the
// part. An engine error keeps its class and code, with "partName: " before what was wrong in its
// brackets (or the name in brackets after a text that says nothing more). A value the part holds
// that cannot be read (a number that is none or does not fit its field, text in an encoding not
// known, a part cut short, a key given twice or naming nothing) becomes XlsErr 4 with the part and
// the reader's message. An error that names a part already, and the engine's internal errors (a
// failed assertion, an index out of range), go on as they are; so does every error when partName
// is empty, but for the values that cannot be read.
[[noreturn]] void RaiseInNamedPart(std::u16string_view partName);

// A value the part partName holds that cannot be read: XlsErr 4 naming the part, with what is wrong.
[[noreturn]] void RaiseFileValueErrorInPart(std::u16string_view partName, const std::u16string& what);

// Runs read, the reading of the part partName, naming the part in what it raises (as above).
template <class TRead>
decltype(auto) ReadingPart(std::u16string_view partName, TRead&& read) {
  try {
    return read();
  } catch (...) {
    RaiseInNamedPart(partName);
  }
}

}  // namespace Vexilo
