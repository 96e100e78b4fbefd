#pragma once
// What the Open XML reader and writer share: their common base, part-path resolution, and the small
// descriptions of an open element, a part still to write and a sheet part to create.

#include <string>
#include <string_view>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

// Resolves a relationship target against the part that holds the relationship: an absolute target
// stays as it is; otherwise it is joined to the source part's folder and "/../" segments are folded.
// A source part without a folder gives a result that starts with "/"; steps above the package root
// stop at the root.
std::u16string CombinePartUri(std::u16string_view sourcePart, std::u16string_view target);

class TOpenXmlManager {
 public:
  virtual ~TOpenXmlManager() = default;
};

// An element the writer has opened (its tag stack).
struct TTagDef {
  TTagDef(std::u16string name, std::u16string prefix, std::u16string ns)
      : Namespace(std::move(ns)), Name(std::move(name)), Prefix(std::move(prefix)) {}
  std::u16string Namespace;
  std::u16string Name;
  std::u16string Prefix;  // empty for the default namespace
};

// A package part the writer still has to write after the current one.
struct TPendingPart {
  std::u16string Name;
  std::u16string ContentType;
  TBytes Data;
  void Clear() { *this = TPendingPart(); }
};

// What the writer needs to create a sheet part.
struct TSheetRelationship {
  std::u16string PartName;  // "/xl/worksheets/sheet" followed by the part number, ...
  std::u16string ContentType;
  std::u16string RelationshipType;
  std::u16string RootElement;  // "worksheet", "chartsheet", "dialogsheet" or "macrosheet"
};

}  // namespace Vexilo
