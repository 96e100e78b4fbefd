/*
 * Reads typed values from a list of XML attributes and adds typed values to one as text. The
 * readers look names up through FindAttribute and return the caller's default for an absent
 * attribute; the number readers also do so for text they cannot use. Writers given a default leave
 * out a value equal to it.
 */
#include "XlsAdapter/xlsx/XmlAttributeValues.h"

#include <cmath>

#include "Core/text/NumberHelpers.h"
#include "Core/text/NumberText.h"

namespace Vexilo {

const std::u16string* FindAttribute(const TXmlAttributes& attributes, std::u16string_view name) {
  // Exact, case-sensitive match. The pointer leads into the list and is good only while that is
  // unchanged.
  for (const TXmlAtt& attribute : attributes)
    if (attribute.Name == name) return &attribute.Value;
  return nullptr;
}

bool BoolAttribute(const TXmlAttributes& attributes, std::u16string_view name, bool whenAbsent) {
  const std::u16string* value = FindAttribute(attributes, name);
  if (!value) return whenAbsent;
  // Other text, even "TRUE", is false and not the default.
  return *value == u"1" || *value == u"true";
}

int32_t IntAttribute(const TXmlAttributes& attributes, std::u16string_view name, int32_t whenAbsent) {
  const std::u16string* value = FindAttribute(attributes, name);
  if (!value) return whenAbsent;
  std::u16string_view digits = *value;
  const bool negative = !digits.empty() && digits.front() == u'-';
  if (negative) digits.remove_prefix(1);
  // Nine digits reach at most 999999999, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 9) return whenAbsent;
  int32_t number = 0;
  for (char16_t c : digits) {
    // One wrong character rejects the whole text: "1.5" gives the default, not 1.
    if (c < u'0' || c > u'9') return whenAbsent;
    number = number * 10 + (c - u'0');
  }
  return negative ? -number : number;
}

double DoubleAttribute(const TXmlAttributes& attributes, std::u16string_view name, double whenAbsent) {
  const std::u16string* value = FindAttribute(attributes, name);
  double number = 0;
  if (!value || !TryStrToFloatMode(*value, 0, number) || !std::isfinite(number)) return whenAbsent;
  return number;
}

void TAttributeWriter::AddBool(std::u16string name, bool value, bool defaultValue) {
  if (value != defaultValue) Add(std::move(name), value ? u"1" : u"0");
}

void TAttributeWriter::AddInt(std::u16string name, int32_t value) {
  const std::string text = std::to_string(value);
  Add(std::move(name), std::u16string(text.begin(), text.end()));
}

void TAttributeWriter::AddInt(std::u16string name, int32_t value, int32_t defaultValue) {
  if (value != defaultValue) AddInt(std::move(name), value);
}

void TAttributeWriter::AddDouble(std::u16string name, double value) { Add(std::move(name), FloatToStrInvariant(value)); }

}  // namespace Vexilo
