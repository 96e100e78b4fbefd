#include "XlsAdapter/openxml/ContentTypes.h"

#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/PackageNames.h"
#include "XlsAdapter/openxml/XmlReader.h"

namespace Vexilo {

void TContentTypes::Load(TStream& stream) {
  if (loaded_) return;
  loaded_ = true;
  TXmlReader reader(stream);
  if (!reader.NextTag() || reader.LocalNameUtf8() != "Types") RaisePlainError(kInvalidFile);
  if (reader.IsEmptyElement()) return;
  while (reader.NextTag() && reader.LocalNameUtf8() != "Types") {
    if (reader.IsEndTag()) continue;  // the end tag of an element written with one
    const std::string_view name = reader.LocalNameUtf8();
    if (name == "Default") {
      defaults_.Add(reader.GetAttribute(u"Extension"), reader.GetAttribute(u"ContentType"));
    } else if (name == "Override") {
      overrides_.Add(reader.GetAttribute(u"PartName"), reader.GetAttribute(u"ContentType"));
    } else {
      RaisePlainError(kInvalidFile);
    }
  }
}

std::u16string TContentTypes::GetContentType(std::u16string_view partName) const {
  const std::u16string name(partName);
  if (const std::u16string* type = overrides_.Find(name)) return *type;
  if (const std::u16string* type = defaults_.Find(PartExtension(name))) return *type;
  RaiseCoreError(VxlErr::InvalidContentType);
}

}  // namespace Vexilo
