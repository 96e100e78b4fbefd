#pragma once
// An XML document held in memory, for the data module's openXMLDoc, XMLSelect and closeXMLDoc: the
// elements of a file with their attributes and texts, over the engine's XML reader, and the first
// element a path of element names selects below the document element.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/openxml/XmlReader.h"

namespace Tabrovik {

class TXmlDocument {
 public:
  struct TNode {
    std::u16string Name;  // as written, with its prefix
    std::vector<Vexilo::TXmlAtt> Attributes;
    std::u16string Text;  // the character data of an element without child elements
    std::vector<int32_t> Children;
    // The value of the attribute of that name, empty when it has none.
    std::u16string Attribute(std::u16string_view name) const;
  };

  // The elements of the XML text; raises the XML reader's error for what it cannot read. A text
  // without elements gives a document without a document element.
  static TXmlDocument Read(const std::string& xml);
  // Read over the bytes of the file; a file that cannot be opened raises EReadError.
  static TXmlDocument Load(const std::u16string& fileName);

  // The document element, or none.
  const TNode* Root() const { return nodes_.empty() ? nullptr : &nodes_.front(); }
  const TNode& Child(const TNode& node, size_t index) const { return nodes_[size_t(node.Children[index])]; }
  // The first element, in document order, that the path selects below the document element: each
  // step of the path (separated by "/") names a child element of the one before, the first step a
  // child of the document element. None when no element matches or the path is empty.
  const TNode* Select(std::u16string_view path) const;

 private:
  std::vector<TNode> nodes_;  // in document order; nested elements refer to each other by index
};

}  // namespace Tabrovik
