#pragma once
// The document properties parts of a package: reading the core, extended and custom properties
// the package relates to into the workbook's document properties.

namespace Vexilo {

class TPackageReader;
struct TPackageProperties;

// Replaces the properties with what the package's properties parts hold; a missing part leaves
// its properties empty.
void LoadDocumentProperties(TPackageReader& package, TPackageProperties& properties);

}  // namespace Vexilo
