#pragma once
// The namespace prefixes of a piece of markup kept apart from its document: those it uses without
// declaring them, which a kept element needs declared on its own start tag, and the declarations
// that the place it is written at already makes, which need not be repeated there.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

// The prefixes of the element and attribute names of well-formed markup, and those that the
// markup-compatibility lists (Ignorable, MustUnderstand, Requires) name, that no declaration inside
// the markup binds where they are used; each once, in the order first met. "xml" and "xmlns" are
// never listed, nor is the default namespace.
std::vector<std::string> UndeclaredPrefixes(std::string_view markup);

// The markup without those prefix declarations of its top-level start tags for which inScope
// (prefix, namespace URI) says that the place it is written at makes the same one. Declarations
// whose value holds a reference are kept.
std::string WithoutDeclarationsInScope(std::string_view markup,
                                       const std::function<bool(std::string_view, std::string_view)>& inScope);

}  // namespace Vexilo
