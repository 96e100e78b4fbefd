/*
 * Flattens XML into one vector of elements linked by index, then searches that vector by path.
 * Load hands a file's bytes to Read, which pulls tags from the reader and keeps a stack of open
 * elements to know the parent of the next one. Parents are appended before their children, so
 * element 0 is the document element, where Select starts.
 */
#include "core/XmlDocument.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "Core/base/VexiloException.h"
#include "Core/streams/MemoryStream.h"
#include "core/PathText.h"

namespace Tabrovik {

std::u16string TXmlDocument::TNode::Attribute(std::u16string_view name) const {
  for (const Vexilo::TXmlAtt& att : Attributes)
    if ((att.Prefix.empty() ? att.Name : att.Prefix + u":" + att.Name) == name) return att.Value;
  return {};
}

TXmlDocument TXmlDocument::Read(const std::string& xml) {
  TXmlDocument document;
  Vexilo::TMemoryStream stream(Vexilo::TBytes(xml.begin(), xml.end()));
  Vexilo::TXmlReader reader(stream);
  // The open elements, innermost last; the walk ends with the document element's end tag.
  std::vector<int32_t> open;
  while (reader.NextTag()) {
    if (reader.IsEndTag()) {
      if (open.empty()) break;
      open.pop_back();
      if (open.empty()) break;
      continue;
    }
    if (open.empty() && !document.nodes_.empty()) break;
    const int32_t index = int32_t(document.nodes_.size());
    // Linked by the index the child is about to get: an index survives the push_back below, which
    // may move the nodes, while a pointer would not.
    if (!open.empty()) document.nodes_[size_t(open.back())].Children.push_back(index);
    TNode node;
    node.Name = reader.QualifiedName();
    node.Attributes = reader.GetAttributes();
    const bool empty = reader.IsEmptyElement();
    document.nodes_.push_back(std::move(node));
    if (empty) {
      if (open.empty()) break;
      continue;
    }
    // Text alone up to the end tag closes the element here; a child start tag leaves it open.
    if (reader.ReadText(document.nodes_.back().Text)) {
      if (open.empty()) break;
      continue;
    }
    open.push_back(index);
  }
  return document;
}

TXmlDocument TXmlDocument::Load(const std::u16string& fileName) {
  std::ifstream file(PathFromText(fileName), std::ios::binary);
  if (!file) throw Vexilo::EReadError(u"Cannot open file \"" + fileName + u"\"");
  return Read(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

const TXmlDocument::TNode* TXmlDocument::Select(std::u16string_view path) const {
  std::vector<std::u16string_view> steps;
  // With "a/b" the steps start at 0 and 2, then at becomes 4 and the loop ends. The bound includes
  // path.size(), so "a/" also yields a last, empty step.
  for (size_t at = 0; at <= path.size();) {
    const size_t end = std::min(path.find(u'/', at), path.size());
    steps.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  if (Root() == nullptr || path.empty()) return nullptr;
  // Depth first in document order: (element, how many steps it has matched).
  std::vector<std::pair<int32_t, size_t>> pending{{0, 0}};
  while (!pending.empty()) {
    const auto [index, matched] = pending.back();
    pending.pop_back();
    const TNode& node = nodes_[size_t(index)];
    if (matched == steps.size()) return &node;
    // Pushed in reverse so that the first child is popped first. Matching siblings stay pending:
    // if the first "a" has no "b", the next "a" is tried.
    for (auto child = node.Children.rbegin(); child != node.Children.rend(); ++child)
      if (nodes_[size_t(*child)].Name == steps[matched]) pending.emplace_back(*child, matched + 1);
  }
  return nullptr;
}

}  // namespace Tabrovik
