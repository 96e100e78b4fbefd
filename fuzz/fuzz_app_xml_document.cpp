// Any bytes read as the data module's XML document: refused by the XML reader, or a document in
// which every element a path selects carries the path's last name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "core/XmlDocument.h"

using namespace Tabrovik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  Vexilo::RanOrRefused([&] {
    const TXmlDocument document = TXmlDocument::Read(xml);
    if (document.Root() == nullptr) return;
    // Paths along the first children and along the last ones.
    for (const bool first : {true, false}) {
      std::u16string path;
      const TXmlDocument::TNode* node = document.Root();
      for (int step = 0; step < 8 && !node->Children.empty(); ++step) {
        node = &document.Child(*node, first ? 0 : node->Children.size() - 1);
        if (node->Name.empty() || node->Name.find(u'/') != std::u16string::npos) break;  // no step of a path
        path += (path.empty() ? u"" : u"/") + node->Name;
        const TXmlDocument::TNode* selected = document.Select(path);
        if (selected == nullptr || selected->Name != node->Name) std::abort();
      }
    }
  });  // not XML the reader takes
  return 0;
}
