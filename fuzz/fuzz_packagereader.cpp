// Fuzzes the package reader: content types, the package and part relationships (each found again by
// its id), and every part opened and read as XML.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CleanRefusal.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/openxml/ZippyReader.h"
#include "XlsAdapter/openxml/OpenXmlManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Vexilo::TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  Vexilo::RanOrRefused([&] {
    Vexilo::TPackageReader package(stream);
    package.GetRootRelationshipTarget(
        u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
    Vexilo::TReadOnlyMemoryStream listing(data, static_cast<int64_t>(size));
    Vexilo::TZippyReader zip;
    zip.Open(listing);
    for (int32_t i = 0; i < zip.Entries().Count() && i < 32; ++i) {
      const std::u16string part = u"/" + zip.Entries().GetItem(i).Name;
      // A part that cannot be read is refused by the engine's error; the next part is read all the same.
      Vexilo::RanOrRefused([&] {
        package.GetRelationshipsByType(part, u"t");
        // Each relationship found again by its id, and whether its target names a part.
        for (auto& entry : package.GetRelationships(part)) {
          if (!(package.GetRelationshipById(part, entry.Key) == entry.Value)) std::abort();
          package.PartExists(Vexilo::CombinePartUri(part, entry.Value.Target));
        }
        package.GetContentType(part);
        auto reader = package.OpenPart(part);
        reader->GetRelationshipsByType(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");
        Vexilo::TXmlReader xml(reader->Stream());
        for (int steps = 0; steps < 10000 && xml.NextTag(); ++steps) xml.GetAttributes();
      });
    }
  });
  return 0;
}
