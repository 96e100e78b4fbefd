#include "XlsAdapter/xlsx/FutureStorage.h"

#include "Core/base/Utf.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/XmlReader.h"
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

}  // namespace Vexilo
