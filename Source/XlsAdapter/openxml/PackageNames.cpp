/*
 * Converts part names between their package, zip and lookup forms by text work alone, without
 * checking that a name is well formed or that the part exists.
 */
#include "XlsAdapter/openxml/PackageNames.h"

namespace Vexilo {

std::u16string PartNameKey(std::u16string_view name) {
  std::u16string key(name);
  // Letters outside ASCII keep their case, so they must match exactly.
  for (char16_t& c : key)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return key;
}

std::u16string PartNameToZipName(std::u16string_view partName) {
  if (!partName.empty() && partName.front() == u'/') partName.remove_prefix(1);
  return std::u16string(partName);
}

std::u16string PartExtension(std::u16string_view partName) {
  const size_t dot = partName.rfind(u'.');
  return std::u16string(dot == std::u16string_view::npos ? partName : partName.substr(dot + 1));
}

std::u16string EnsureLeadingSlash(std::u16string_view name) {
  if (!name.empty() && name.front() == u'/') return std::u16string(name);
  return u"/" + std::u16string(name);
}

std::u16string RelsPartName(std::u16string_view partName) {
  const size_t slash = partName.rfind(u'/');
  // The folder keeps its last "/": "/xl/workbook.xml" splits into "/xl/" and "workbook.xml". The
  // empty name leaves both pieces empty, which gives "_rels/.rels".
  const std::u16string_view folder = slash == std::u16string_view::npos ? u"" : partName.substr(0, slash + 1);
  const std::u16string_view file = slash == std::u16string_view::npos ? partName : partName.substr(slash + 1);
  return PartNameToZipName(std::u16string(folder) + u"_rels/" + std::u16string(file) + u".rels");
}

}  // namespace Vexilo
