#pragma once
// The document properties of a workbook: the core properties (title, author, dates ...), the
// extended properties the engine keeps (company, manager, template) and the custom properties, as
// read from a package or set, for writing them into the properties parts or property sets of a save.

#include <cstdint>
#include <string>
#include <vector>

#include "XlsAdapter/workbook/CustomFileProps.h"

namespace Vexilo {

struct TPackageProperties {
  // Core properties.
  std::u16string Title, Subject, Creator, Keywords, Description, LastModifiedBy, Revision, Version, Category,
      ContentStatus;
  std::u16string Created;  // as the file writes it (W3C date-time); empty: the time of the save
  // A package save writes Created rather than the time of the save: set for the date a package
  // was read with, off for properties made anew until asked for.
  bool PreserveCreationDate = false;
  // Extended properties.
  std::u16string Company, Manager, Template;
  TCustomFileProps Custom;
  // The core and the extended properties exist (read from a package or set); without them the
  // standard properties are those of the compound file's property sets.
  bool HasCore = false;
  bool HasExtended = false;
};

}  // namespace Vexilo
