/*
 * Fills the workbook's document properties from up to three parts of a package, found through its
 * root relationships. LoadDocumentProperties clears the target, then has ReadPart open the parts
 * in turn and hand a matching root element to ReadCore, ReadExtended or ReadCustom. These walk the
 * children with ForEachChild and either store a child's text or skip it. Within a part they share
 * one reader that moves forward, so a visitor has to leave it just past the child it was given, or
 * the walk loses its place.
 */
#include "XlsAdapter/xlsx/XlsxDocumentProperties.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/base/Utf.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/workbook/PackageProperties.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"

namespace Vexilo {

namespace {

constexpr std::string_view kCoreNamespace = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
constexpr std::string_view kDublinCore = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kDublinCoreTerms = "http://purl.org/dc/terms/";

// The children of the element the reader stands on, one by one; each visitor must move the reader
// past the child. A part that ends inside the element is XlsErr 4.
template <typename Visit>
void ForEachChild(TXmlReader& xml, Visit visit) {
  if (xml.IsEmptyElement()) {
    xml.NextTag();
    return;
  }
  // Copied before the first NextTag, since the errors below name the parent and the reader is by
  // then on another tag.
  const std::u16string element = xml.QualifiedName();
  if (!xml.NextTag()) RaiseFileValueError(u"it ends inside the element <" + element + u">");
  while (!xml.IsEndTag()) {
    visit();
    // A visitor that ran into the end of the part leaves no child to visit and no end tag to stop
    // at, so the loop has to fail here.
    if (xml.Eof() && !xml.IsEndTag()) RaiseFileValueError(u"it ends inside the element <" + element + u">");
  }
  xml.NextTag();
}

void ReadCore(TXmlReader& xml, TPackageProperties& properties) {
  ForEachChild(xml, [&] {
    const std::string_view ns = xml.NamespaceUriUtf8();
    const std::string_view name = xml.LocalNameUtf8();
    // Stays null for an element without a field here, which is then skipped. The namespace is
    // matched by its URI, so the prefix used in the part does not matter: title goes to Title
    // under kDublinCore, but is skipped under kCoreNamespace.
    std::u16string* field = nullptr;
    if (ns == kCoreNamespace) {
      field = name == "category"         ? &properties.Category
              : name == "contentStatus"  ? &properties.ContentStatus
              : name == "keywords"       ? &properties.Keywords
              : name == "lastModifiedBy" ? &properties.LastModifiedBy
              : name == "revision"       ? &properties.Revision
              : name == "version"        ? &properties.Version
                                         : nullptr;
    } else if (ns == kDublinCore) {
      field = name == "creator"       ? &properties.Creator
              : name == "description" ? &properties.Description
              : name == "subject"     ? &properties.Subject
              : name == "title"       ? &properties.Title
                                      : nullptr;
    } else if (ns == kDublinCoreTerms && name == "created") {
      field = &properties.Created;
      properties.PreserveCreationDate = true;  // the file's own creation stays
    }
    // The modification and last-printed dates are not kept: a save is a new modification.
    if (field) *field = xml.ReadElementText();
    else xml.SkipElement();
  });
}

void ReadExtended(TXmlReader& xml, TPackageProperties& properties) {
  ForEachChild(xml, [&] {
    const std::string_view name = xml.LocalNameUtf8();
    std::u16string* field = name == "Company"    ? &properties.Company
                            : name == "Manager"  ? &properties.Manager
                            : name == "Template" ? &properties.Template
                                                 : nullptr;
    if (field) *field = xml.ReadElementText();
    else xml.SkipElement();
  });
}

void ReadCustomProperty(TXmlReader& xml, TPackageProperties& properties) {
  // The attributes belong to the property element and have to be read before ForEachChild moves on
  // to its value.
  std::u16string name = xml.GetAttribute(u"name");
  std::u16string formatId = xml.GetAttribute(u"fmtid");
  // A missing pid gives 0. The id is held in 64 bits so that one such as 2147483648 is refused
  // below instead of changing in the cast to int32_t.
  const int64_t id = xml.HasAttribute("pid") ? XlsxInteger(xml.GetAttributeUtf8("pid")) : 0;
  if (id < INT32_MIN || id > INT32_MAX)
    RaiseFileValueError(u"the custom property id " + Int64ToString(id) + u" does not fit 32 bits");
  std::u16string linkTarget = xml.GetAttribute(u"linkTarget");
  ForEachChild(xml, [&] {
    static constexpr std::string_view kKinds[] = {"lpwstr", "r8", "i4", "bool", "filetime"};
    const std::string_view element = xml.LocalNameUtf8();
    // The position in kKinds is cast straight to TDocumentCustomPropertyType, so both must keep
    // the same order: i4 gives 2, and 5 stands for a name not in the list.
    int32_t kind = 5;
    for (int32_t k = 0; k < 5; ++k)
      if (element == kKinds[k]) kind = k;
    const auto type = TDocumentCustomPropertyType(kind);
    if (kind < 5) {
      properties.Custom.AddValue(name, formatId, int32_t(id), linkTarget, type, xml.ReadElementText());
      return;
    }
    // A value of another type (a vector, a decimal ...) is kept as written, with its type's name.
    std::u16string value;
    // Taken while the reader is still on the value element, as the steps below move it.
    const std::u16string typeName = FromUtf8(element);
    if (xml.IsEmptyElement()) {
      xml.NextTag();
    } else {
      value = xml.ReadInnerXml();
      xml.NextTag();
    }
    properties.Custom.AddLinked(name, formatId, int32_t(id), linkTarget, type, std::move(value), typeName);
  });
}

void ReadCustom(TXmlReader& xml, TPackageProperties& properties) {
  ForEachChild(xml, [&] {
    if (xml.LocalNameUtf8() == "property") ReadCustomProperty(xml, properties);
    else xml.SkipElement();
  });
}

// Reads each root element of the part named root with the reader given; other roots are skipped.
// False when the package has no such part.
template <typename Read>
bool ReadPart(TPackageReader& package, std::u16string_view type, std::string_view root, Read read) {
  const std::u16string name = package.GetRootRelationshipTarget(type);
  // A relationship whose target is not in the package counts as no part at all.
  if (name.empty() || !package.PartExists(name)) return false;
  ReadingPart(name, [&] {
    std::unique_ptr<TPackagePartReader> part = package.OpenPart(name);
    TXmlReader xml(part->Stream());
    // Leaves only the lambda: a part without a tag still makes ReadPart return true, as does one
    // whose roots all have other names.
    if (!xml.NextTag()) return;
    while (!xml.IsEndTag()) {
      if (xml.LocalNameUtf8() == root)
        read(xml);
      else
        xml.SkipElement();
      if (xml.Eof()) break;
    }
  });
  return true;
}

}  // namespace

void LoadDocumentProperties(TPackageReader& package, TPackageProperties& properties) {
  properties = TPackageProperties();
  properties.HasCore = ReadPart(package, kCorePropertiesRelationship, "coreProperties",
                                [&](TXmlReader& xml) { ReadCore(xml, properties); });
  properties.HasExtended = ReadPart(package, kExtendedPropertiesRelationship, "Properties",
                                    [&](TXmlReader& xml) { ReadExtended(xml, properties); });
  // Whether there is a custom part is not recorded; without one, Custom stays as the reset left
  // it.
  ReadPart(package, kCustomPropertiesRelationship, "Properties", [&](TXmlReader& xml) { ReadCustom(xml, properties); });
}

}  // namespace Vexilo
