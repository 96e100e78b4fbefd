#include "XlsAdapter/openxml/OpenXmlManager.h"

namespace Vexilo {

std::u16string CombinePartUri(std::u16string_view sourcePart, std::u16string_view target) {
  if (!target.empty() && target.front() == u'/') return std::u16string(target);
  const size_t slash = sourcePart.rfind(u'/');
  std::u16string part(slash == std::u16string_view::npos ? std::u16string_view() : sourcePart.substr(0, slash));
  part += u'/';
  part += target;
  // Each fold makes the text shorter, so the loop ends on any input.
  for (size_t up = part.find(u"/../"); up != std::u16string::npos; up = part.find(u"/../")) {
    // A step above the package root stays at the root, which keeps its leading "/".
    if (up == 0) {
      part.erase(0, 3);
      continue;
    }
    const size_t before = part.rfind(u'/', up - 1);
    if (before == std::u16string::npos) part.erase(0, up + 4);
    else part.erase(before + 1, up + 4 - (before + 1));
  }
  return part;
}

}  // namespace Vexilo
