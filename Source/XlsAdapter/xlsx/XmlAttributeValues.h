#pragma once
// The values of Open XML attributes as the setting holders read and write them: a boolean is "1" or
// "true" (anything else false), numbers are written in the invariant form. An attribute that is
// absent, or whose value does not read as its kind, gives the default. The writer leaves out an
// attribute whose value is its default, as the format's writers do.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/openxml/XmlReader.h"

namespace Vexilo {

using TXmlAttributes = std::vector<TXmlAtt>;

const std::u16string* FindAttribute(const TXmlAttributes& attributes, std::u16string_view name);
bool BoolAttribute(const TXmlAttributes& attributes, std::u16string_view name, bool whenAbsent);
// A whole number (optionally negative) of at most nine digits.
int32_t IntAttribute(const TXmlAttributes& attributes, std::u16string_view name, int32_t whenAbsent);
double DoubleAttribute(const TXmlAttributes& attributes, std::u16string_view name, double whenAbsent);

// Collects the attributes of one element in the order they are added.
class TAttributeWriter {
 public:
  void Add(std::u16string name, std::u16string value) { items_.push_back({std::move(name), std::move(value), {}}); }
  void AddBool(std::u16string name, bool value, bool defaultValue);
  void AddInt(std::u16string name, int32_t value);
  void AddInt(std::u16string name, int32_t value, int32_t defaultValue);
  void AddDouble(std::u16string name, double value);
  TXmlAttributes Take() { return std::move(items_); }

 private:
  TXmlAttributes items_;
};

}  // namespace Vexilo
