#pragma once
// The document properties of a workbook package: the core properties (title, author, dates ...),
// the extended properties the engine keeps (company, manager, template) and the custom properties,
// as read from the package, for writing them into the properties parts of a save.

#include <cstdint>
#include <string>
#include <vector>

namespace Vexilo {

// One custom property. Kinds: 0 text (lpwstr), 1 floating point (r8), 2 integer (i4), 3 boolean,
// 4 date-time (filetime), 5 any other value type, kept with its type name and its content as written.
struct TPackageCustomProperty {
  std::u16string Name;
  std::u16string FormatId;
  int32_t PropertyId = 0;
  std::u16string LinkTarget;
  int32_t Kind = 0;
  std::u16string TypeName;  // kind 5 only: the value element's local name
  std::u16string Value;     // the text; for kind 5 the element's inner markup
};

struct TPackageProperties {
  // Core properties.
  std::u16string Title, Subject, Creator, Keywords, Description, LastModifiedBy, Revision, Version, Category,
      ContentStatus;
  std::u16string Created;  // as the file writes it (W3C date-time); empty: the time of the save
  // Extended properties.
  std::u16string Company, Manager, Template;
  std::vector<TPackageCustomProperty> Custom;
};

}  // namespace Vexilo
