#include "XlsAdapter/xlsx/kept/FutureStorage.h"

#include <algorithm>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/XmlText.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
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

namespace {

// The prefixes bound to the relationships namespace: the one in scope where the element starts
// (files declare "r" on the root) and any the element declares itself.
std::vector<std::u16string> RelationshipPrefixes(std::u16string_view xml, std::u16string_view scopePrefix) {
  std::vector<std::u16string> prefixes;
  if (!scopePrefix.empty()) prefixes.emplace_back(scopePrefix);
  static constexpr std::u16string_view kDeclaration = u"xmlns:";
  for (size_t at = xml.find(kRelationshipsNamespace); at != std::u16string_view::npos;
       at = xml.find(kRelationshipsNamespace, at + 1)) {
    const size_t declaration = xml.rfind(kDeclaration, at);
    if (declaration == std::u16string_view::npos) continue;
    size_t end = declaration + kDeclaration.size();
    while (end < at && xml[end] != u'=' && !IsXmlWhitespace(xml[end])) ++end;
    if (end > declaration + kDeclaration.size())
      prefixes.emplace_back(xml.substr(declaration + kDeclaration.size(), end - declaration - kDeclaration.size()));
  }
  return prefixes;
}

// Where each value of an attribute whose name the test accepts stands in the text, in order: the
// start tags are walked attribute by attribute (comments, CDATA, end tags, declarations and text
// passed over), so a value is found only where it is one.
struct TValueSpan {
  size_t Offset = 0;
  size_t Length = 0;
};

std::vector<TValueSpan> AttributeSpans(std::u16string_view xml, const TAttributeNameTest& isName) {
  std::vector<TValueSpan> values;
  const auto skipTo = [&](size_t from, std::u16string_view end) {
    const size_t at = xml.find(end, from);
    return at == std::u16string_view::npos ? xml.size() : at + end.size();
  };
  const size_t n = xml.size();
  for (size_t i = xml.find(u'<'); i < n; i = xml.find(u'<', i)) {
    const std::u16string_view rest = xml.substr(i);
    if (rest.starts_with(u"<!--")) {
      i = skipTo(i, u"-->");
      continue;
    }
    if (rest.starts_with(u"<![CDATA[")) {
      i = skipTo(i, u"]]>");
      continue;
    }
    if (rest.size() > 1 && (rest[1] == u'/' || rest[1] == u'?' || rest[1] == u'!')) {
      i = skipTo(i, u">");
      continue;
    }
    size_t p = i + 1;
    while (p < n && !IsXmlWhitespace(xml[p]) && xml[p] != u'>' && xml[p] != u'/') ++p;
    for (;;) {
      while (p < n && IsXmlWhitespace(xml[p])) ++p;
      if (p >= n || xml[p] == u'>' || xml[p] == u'/') break;
      const size_t nameStart = p;
      while (p < n && xml[p] != u'=' && !IsXmlWhitespace(xml[p]) && xml[p] != u'>') ++p;
      const std::u16string_view name = xml.substr(nameStart, p - nameStart);
      while (p < n && IsXmlWhitespace(xml[p])) ++p;
      if (p >= n || xml[p] != u'=') break;
      ++p;
      while (p < n && IsXmlWhitespace(xml[p])) ++p;
      if (p >= n || (xml[p] != u'"' && xml[p] != u'\'')) break;
      const char16_t quote = xml[p];
      const size_t valueStart = ++p;
      p = xml.find(quote, p);
      if (p == std::u16string_view::npos) return values;
      if (isName(name)) values.push_back({valueStart, p - valueStart});
      ++p;
    }
    i = p;
  }
  return values;
}

// The values of the attributes in the relationships namespace.
std::vector<TValueSpan> RelationshipValues(std::u16string_view xml, std::u16string_view scopePrefix) {
  const std::vector<std::u16string> prefixes = RelationshipPrefixes(xml, scopePrefix);
  if (prefixes.empty()) return {};
  return AttributeSpans(xml, [&](std::u16string_view name) {
    const size_t colon = name.find(u':');
    if (colon == std::u16string_view::npos) return false;
    return std::find(prefixes.begin(), prefixes.end(), name.substr(0, colon)) != prefixes.end();
  });
}

std::u16string ReplaceSpans(std::u16string_view xml, const std::vector<TValueSpan>& spans,
                            const std::function<std::u16string(std::u16string_view)>& newValue) {
  std::u16string out;
  size_t copied = 0;
  for (const TValueSpan& value : spans) {
    out += xml.substr(copied, value.Offset - copied);
    out += newValue(xml.substr(value.Offset, value.Length));
    copied = value.Offset + value.Length;
  }
  out += xml.substr(copied);
  return out;
}

}  // namespace

std::vector<std::u16string> RelationshipIds(std::u16string_view xml, std::u16string_view scopePrefix) {
  std::vector<std::u16string> ids;
  for (const TValueSpan& value : RelationshipValues(xml, scopePrefix)) {
    std::u16string id(xml.substr(value.Offset, value.Length));
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  }
  return ids;
}

bool NamesRelationship(std::u16string_view xml, std::u16string_view scopePrefix) {
  return !RelationshipValues(xml, scopePrefix).empty();
}

std::u16string ReplaceRelationshipIds(std::u16string_view xml, std::u16string_view scopePrefix,
                                      const std::function<std::u16string(std::u16string_view)>& newId) {
  return ReplaceSpans(xml, RelationshipValues(xml, scopePrefix), newId);
}

std::vector<std::u16string> AttributeValues(std::u16string_view xml, const TAttributeNameTest& isName) {
  std::vector<std::u16string> values;
  for (const TValueSpan& value : AttributeSpans(xml, isName)) values.emplace_back(xml.substr(value.Offset, value.Length));
  return values;
}

std::u16string ReplaceAttributeValues(std::u16string_view xml, const TAttributeNameTest& isName,
                                      const std::function<std::u16string(std::u16string_view)>& newValue) {
  return ReplaceSpans(xml, AttributeSpans(xml, isName), newValue);
}

std::u16string RelationshipScopePrefix(TOpenXmlReader& reader) {
  try {
    if (reader.Xml() != nullptr && reader.Xml()->NamespaceOfPrefix(u"r") == kRelationshipsNamespace) return u"r";
  } catch (const EVexiloException&) {
    // "r" is not declared here: only what the element declares itself can name a relationship.
  }
  return {};
}

void KeepElementWithoutRelationships(TOpenXmlReader& reader, TFutureStorage& storage) {
  const std::u16string scopePrefix = RelationshipScopePrefix(reader);
  const std::u16string xml = reader.ReadElementXml();
  if (!NamesRelationship(xml, scopePrefix)) AddFutureStorage(storage, xml);
}

}  // namespace Vexilo
