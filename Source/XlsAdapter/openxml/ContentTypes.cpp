/*
 * Reads a package's content type list and answers which type a part has. Load files each entry
 * twice, under the name as written and under its PartNameKey, and GetContentType goes through
 * these tables from overrides to defaults. Until Load has run the tables are empty, so a lookup
 * ends in the error.
 */
#include "XlsAdapter/openxml/ContentTypes.h"

#include "Core/errors/CoreErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/PackageNames.h"
#include "XlsAdapter/openxml/XmlReader.h"

namespace Vexilo {

void TContentTypes::Load(TStream& stream) {
  if (loaded_) return;
  // Set before the reading, so a list that fails partway is not read again: later calls return at
  // once and the entries read until then stay.
  loaded_ = true;
  TXmlReader reader(stream);
  if (!reader.NextTag()) RaisePlainError(kInvalidFile, u"it holds no element");
  if (reader.LocalNameUtf8() != "Types")
    RaisePlainError(kInvalidFile, u"its root is <" + TextForMessage(reader.QualifiedName()) + u">, not <Types>");
  if (reader.IsEmptyElement()) return;
  while (reader.NextTag() && reader.LocalNameUtf8() != "Types") {
    if (reader.IsEndTag()) continue;  // the end tag of an element written with one
    const std::string_view name = reader.LocalNameUtf8();
    if (name == "Default") {
      const std::u16string extension = reader.GetAttribute(u"Extension"), type = reader.GetAttribute(u"ContentType");
      defaults_.Add(extension, type);
      // Unlike Add, emplace leaves a key already there alone: with png and then PNG listed, the
      // folded table keeps the type of png.
      foldedDefaults_.emplace(PartNameKey(extension), type);
    } else if (name == "Override") {
      const std::u16string part = reader.GetAttribute(u"PartName"), type = reader.GetAttribute(u"ContentType");
      overrides_.Add(part, type);
      foldedOverrides_.emplace(PartNameKey(part), type);
    } else {
      RaisePlainError(kInvalidFile,
                      u"<" + TextForMessage(reader.QualifiedName()) + u"> stands among its content types");
    }
  }
}

std::u16string TContentTypes::GetContentType(std::u16string_view partName) const {
  const std::u16string name(partName);
  if (const std::u16string* type = overrides_.Find(name)) return *type;
  // An override that matches only without regard to case still wins over a default whose extension
  // matches exactly.
  if (const auto found = foldedOverrides_.find(PartNameKey(name)); found != foldedOverrides_.end()) return found->second;
  const std::u16string extension = PartExtension(name);
  if (const std::u16string* type = defaults_.Find(extension)) return *type;
  if (const auto found = foldedDefaults_.find(PartNameKey(extension)); found != foldedDefaults_.end()) return found->second;
  RaiseCoreFileError(VxlErr::InvalidContentType, u"the content types give none for the part " + name);
}

}  // namespace Vexilo
