#include "XlsAdapter/xlsx/FutureStorage.h"

#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/DrawingMLNames.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"

namespace Vexilo {

namespace {

// One AlternateContent element whose start tag's name the reader has just passed: the content of
// its Fallback goes to out. An AlternateContent holds only Choice and Fallback elements, so any
// other tag met first means it was empty; that tag is copied and false returned. A new
// AlternateContent met that way is entered in turn, in the same loop.
bool ResolveAlternateContent(TXmlReader& reader, std::u16string& out) {
  if (!reader.NextTag()) return false;
  for (;;) {
    const std::string_view local = reader.LocalNameUtf8();
    if (reader.IsEndTag()) {
      if (local == "AlternateContent") return true;
      out += u"</" + reader.QualifiedName() + u">";
      return true;
    }
    if (local == "Fallback" || local == "Choice") {
      const std::u16string inner = reader.ReadInnerXml();
      if (local.size() == 8) out += inner;  // the Fallback
      if (!reader.NextTag()) return false;
      continue;
    }
    if (local == "AlternateContent" && !reader.PrefixUtf8().empty()) {
      if (reader.IsEmptyElement() && !reader.NextTag()) return false;
      if (!reader.IsEmptyElement() && !reader.NextTag()) return false;
      continue;
    }
    out += reader.GetStartTagXml();
    return true;
  }
}

}  // namespace

std::u16string NormalizeXml(std::u16string_view text) {
  if (text.empty()) return {};
  const std::string bytes = ToUtf8(text);
  TReadOnlyMemoryStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
  TXmlReader reader(stream);
  std::u16string out;
  for (;;) {
    out += reader.ReadRawUntilStartTag(u"AlternateContent", kMarkupCompatibilityNamespace);
    if (reader.Eof() || !ResolveAlternateContent(reader, out)) break;
  }
  return out;
}

void AddFutureStorage(TFutureStorage& storage, std::u16string_view xml) {
  if (!xml.empty()) storage.push_back(NormalizeXml(xml));
}

void KeepElement(TOpenXmlReader& reader, TFutureStorage& storage) { AddFutureStorage(storage, reader.ReadElementXml()); }

// The prefixes bound to the relationships namespace: the one in scope where the element starts
// (files declare "r" on the root) and any the element declares itself; an attribute with one of
// them follows a blank.
bool NamesRelationship(std::u16string_view xml, std::u16string_view scopePrefix) {
  std::vector<std::u16string> prefixes;
  if (!scopePrefix.empty()) prefixes.emplace_back(scopePrefix);
  static constexpr std::u16string_view kDeclaration = u"xmlns:";
  for (size_t at = xml.find(kRelationshipsNamespace); at != std::u16string_view::npos;
       at = xml.find(kRelationshipsNamespace, at + 1)) {
    const size_t declaration = xml.rfind(kDeclaration, at);
    if (declaration == std::u16string_view::npos) continue;
    size_t end = declaration + kDeclaration.size();
    while (end < at && xml[end] != u'=' && xml[end] != u' ') ++end;
    prefixes.emplace_back(xml.substr(declaration + kDeclaration.size(), end - declaration - kDeclaration.size()));
  }
  for (const std::u16string& prefix : prefixes)
    if (!prefix.empty() && xml.find(u" " + prefix + u":") != std::u16string_view::npos) return true;
  return false;
}

void KeepElementWithoutRelationships(TOpenXmlReader& reader, TFutureStorage& storage) {
  std::u16string scopePrefix;
  try {
    if (reader.Xml() != nullptr && reader.Xml()->NamespaceOfPrefix(u"r") == kRelationshipsNamespace) scopePrefix = u"r";
  } catch (const EVexiloException&) {
    // "r" is not declared here: only what the element declares itself can name a relationship.
  }
  const std::u16string xml = reader.ReadElementXml();
  if (!NamesRelationship(xml, scopePrefix)) AddFutureStorage(storage, xml);
}

}  // namespace Vexilo
