/*
 * Gives each kept part one package name and writes it out with the parts it leads to. The map from
 * part address to name drives everything: a part in it is already written or queued, so the entry
 * points return its name and write nothing more. Otherwise they name the part and hand it to a
 * queue loop, which names related parts as it meets them. Names taken by the package writer go
 * into the same set of used keys.
 */
#include "XlsAdapter/xlsx/kept/XlsxKeptPartWriter.h"

#include <string>
#include <vector>

#include "XlsAdapter/openxml/PackageNames.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"

namespace Vexilo {

bool TXlsxKeptPartWriter::IsReservedName(std::u16string_view name) {
  // The lists below are compared with the key, not the name, so their entries must be in the key's
  // lower-case form.
  const std::u16string key = PartNameKey(name);
  static constexpr std::u16string_view kFixed[] = {u"/xl/workbook.xml",     u"/xl/styles.xml",     u"/xl/sharedstrings.xml",
                                                   u"/xl/theme/theme1.xml", u"/docprops/core.xml", u"/docprops/app.xml",
                                                   u"/docprops/custom.xml", u"/[content_types].xml"};
  for (std::u16string_view fixed : kFixed)
    if (key == fixed) return true;
  static constexpr std::u16string_view kFolders[] = {u"/xl/worksheets/", u"/xl/chartsheets/", u"/xl/dialogsheets/",
                                                     u"/xl/macrosheets/", u"/xl/externallinks/"};
  for (std::u16string_view folder : kFolders)
    if (key.starts_with(folder)) return true;
  // Relationship parts are made from the relationships the writer collects.
  return key.empty() || key.front() != u'/' || key.ends_with(u".rels") || key.find(u"/_rels/") != std::u16string::npos;
}

bool TXlsxKeptPartWriter::TakeName(std::u16string_view name) { return usedNames_.insert(PartNameKey(name)).second; }

std::u16string TXlsxKeptPartWriter::NameFor(const TKeptPart& part) {
  if (auto found = names_.find(&part); found != names_.end()) return found->second;
  std::u16string name = part.Name;
  if (IsReservedName(name) || usedNames_.contains(PartNameKey(name))) {
    const size_t slash = part.Name.rfind(u'/');
    const size_t dot = part.Name.rfind(u'.');
    // A dot counts only after the last slash: "/xl/media/a.png" gives ".png", while
    // "/xl/v1.2/data" gives none.
    const std::u16string extension =
        dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) ? part.Name.substr(dot) : u"";
    do {
      name = u"/xl/kept/part";
      for (char c : std::to_string(++renamed_)) name += char16_t(c);
      name += extension;
    } while (usedNames_.contains(PartNameKey(name)));
  }
  usedNames_.insert(PartNameKey(name));
  names_.emplace(&part, name);
  return name;
}

std::u16string TXlsxKeptPartWriter::Write(const TKeptPart& part) {
  if (auto found = names_.find(&part); found != names_.end()) return found->second;
  const std::u16string name = NameFor(part);
  WriteNamed(part);
  return name;
}

std::u16string TXlsxKeptPartWriter::WriteAs(const TKeptPart& part, std::u16string_view name) {
  // A part written earlier keeps its first name, so callers must use the returned name, not the
  // one they passed.
  if (auto found = names_.find(&part); found != names_.end()) return found->second;
  usedNames_.insert(PartNameKey(name));
  names_.emplace(&part, std::u16string(name));
  WriteNamed(part);
  return std::u16string(name);
}

void TXlsxKeptPartWriter::WriteRelated(const TKeptPart& part, std::u16string_view sourcePart, std::u16string_view type,
                                       int64_t n) {
  // Written first, because the relationship's target needs the name the part ended up with.
  const std::u16string name = Write(part);
  writer_.AddRelationshipFrom(sourcePart, TOpenXmlWriter::MakeRelativePartPath(sourcePart, name),
                              writer_.MakeRelationshipId(n), type, false);
}

// The part just named and every part reachable from it that has no name yet, breadth first (no
// recursion, so a long chain of related parts costs no stack; a part met again is already named).
void TXlsxKeptPartWriter::WriteNamed(const TKeptPart& first) {
  std::vector<const TKeptPart*> queue{&first};
  // Goes by index because the loop body appends to the queue, which could invalidate iterators.
  for (size_t next = 0; next < queue.size(); ++next) {
    const TKeptPart& part = *queue[next];
    // This reference stays valid while NameFor adds entries, since an unordered_map does not move
    // its elements on a rehash.
    const std::u16string& name = names_.at(&part);
    for (const TKeptRelationship& relationship : part.Relationships) {
      std::u16string target = relationship.Target;
      if (!relationship.External && relationship.Part) {
        if (!names_.contains(relationship.Part)) {
          // Named when queued, not when written, so two parts that relate to each other are each
          // queued once and either can be a target before its bytes are out.
          NameFor(*relationship.Part);
          queue.push_back(relationship.Part);
        }
        target = TOpenXmlWriter::MakeRelativePartPath(name, names_.at(relationship.Part));
      }
      writer_.AddRelationshipFrom(name, target, relationship.Id, relationship.Type, relationship.External);
    }
    if (part.Model && WriteModel) WriteModel(part, name);
    else writer_.WriteBinaryPart(name, part.ContentType, part.Data);
  }
}

}  // namespace Vexilo
