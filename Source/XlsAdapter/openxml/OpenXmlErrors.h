#pragma once
// The failures of the XML and package layers: plain engine exceptions with fixed English texts.
// The zip layer raises the core codes of the engine's message table (RaiseCoreError), and the
// dictionaries their own duplicate-key and key-not-found errors.

namespace Vexilo {

inline constexpr const char16_t* kInvalidXmlFile = u"Invalid XML file.";
inline constexpr const char16_t* kNamespaceNotFound = u"Namespace not found.";
inline constexpr const char16_t* kEndOfXmlFile = u"Reached the end of the xml file.";
inline constexpr const char16_t* kXmlWriterInternalError = u"Internal error in xml writer.";
inline constexpr const char16_t* kInvalidFile = u"Invalid file.";

// Raises an EVexiloException with one of the texts above.
[[noreturn]] void RaisePlainError(const char16_t* message);

}  // namespace Vexilo
