/*
 * Walks DrawingML elements and turns their attribute texts into numbers and flags. Once
 * EnterDrawingElement answers true, the caller loops on InDrawingChild, and each pass has to
 * consume the child it stands on, or the loop meets the same tag again. The attribute functions
 * follow one scheme: empty text gives the fallback, and text that cannot be parsed or is out of
 * range ends in RaiseBadDrawingValue, which does not return.
 */
#include "XlsAdapter/xlsx/drawing/DrawingMLReading.h"

#include <cmath>
#include <string>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"

namespace Vexilo {

namespace {

// A number of the file's units (1/1000 percent, 1/60000 degree) that a 32-bit attribute can hold;
// anything else is no value the file format has, and could not be written back.
double UnitsOf(TXmlReader& reader, std::u16string_view name, std::u16string_view text, std::u16string_view number,
               double scale) {
  double value = 0;
  if (!TryStrToFloatMode(number, 0, value)) RaiseBadDrawingValue(reader, name, text);
  const double units = value * scale;
  // The comparison is negated so that a NaN, which compares false with everything, is refused as
  // well.
  if (!(std::fabs(units) <= 2147483647.0)) RaiseBadDrawingValue(reader, name, text);
  return units;
}

}  // namespace

void RaiseBadDrawingValue(TXmlReader& reader, std::u16string_view attribute, std::u16string_view text) {
  RaiseFileValueError(u"the " + std::u16string(attribute) + u" \"" + TextForMessage(text) + u"\" of <" +
                      reader.QualifiedName() + u"> is no value it may hold");
}

bool EnterDrawingElement(TXmlReader& reader) {
  // Has to be read before NextTag, which moves the reader off this element.
  const bool empty = reader.IsEmptyElement();
  reader.NextTag();
  return !empty;
}

bool InDrawingChild(TXmlReader& reader) {
  if (!reader.IsEndTag()) {
    // After the last tag of a cut-off document the reader still shows the tag before.
    if (reader.Eof()) RaisePlainError(kInvalidXmlFile, u"it ends before the elements it opened are closed");
    return true;
  }
  // Steps over the end tag, so after a false answer the caller must not skip anything more.
  reader.NextTag();
  return false;
}

bool DrawingBoolAttr(TXmlReader& reader, std::u16string_view name, bool fallback) {
  const std::u16string text = reader.GetAttribute(name);
  if (text.empty()) return fallback;
  if (text == u"1" || text == u"true") return true;
  if (text == u"0" || text == u"false") return false;
  RaiseBadDrawingValue(reader, name, text);
}

int32_t DrawingIntAttr(TXmlReader& reader, std::u16string_view name, int32_t fallback) {
  const std::u16string text = reader.GetAttribute(name);
  int32_t value = fallback;
  if (!text.empty() && !TryStrToIntPlain(text, value)) RaiseBadDrawingValue(reader, name, text);
  return value;
}

double DrawingPercentAttr(TXmlReader& reader, std::u16string_view name, double fallback) {
  const std::u16string text = reader.GetAttribute(name);
  if (text.empty()) return fallback;
  // "25%" is scaled to 25000 units and divided by 100000, giving 0.25; a bare 25000 is taken with
  // scale 1 and gives the same.
  if (text.back() == u'%')
    return UnitsOf(reader, name, text, std::u16string_view(text).substr(0, text.size() - 1), 1000) / 100000;
  return UnitsOf(reader, name, text, text, 1) / 100000;
}

double DrawingAngleAttr(TXmlReader& reader, std::u16string_view name, double fallback) {
  const std::u16string text = reader.GetAttribute(name);
  // A text of 5400000 gives 90 degrees.
  return text.empty() ? fallback : UnitsOf(reader, name, text, text, 1) / 60000;
}

int64_t DrawingMeasureAttr(TXmlReader& reader, std::u16string_view name, int64_t fallback) {
  std::u16string text = reader.GetAttribute(name);
  if (text.empty()) return fallback;
  static constexpr struct {
    std::u16string_view Unit;
    double Emu;
  } kUnits[] = {{u"cm", 360000}, {u"mm", 36000}, {u"in", 914400}, {u"pt", 12700}, {u"pc", 152400}, {u"pi", 152400}};
  for (const auto& unit : kUnits) {
    // The size test asks for something before the two-letter unit. "2.5cm" is 2.5 times 360000, or
    // 900000 EMU.
    if (text.size() > 2 && text.ends_with(unit.Unit)) {
      double number = 0;
      if (!TryStrToFloatMode(std::u16string_view(text).substr(0, text.size() - 2), 0, number))
        RaiseBadDrawingValue(reader, name, text);
      const double value = number * unit.Emu;
      // Keeps the product within 64 bits before it is rounded, and refuses a NaN.
      if (!(std::fabs(value) < 9.2e18)) RaiseBadDrawingValue(reader, name, text);
      return RoundToInt64(value);
    }
  }
  int64_t value = 0;
  // Text without one of the units is parsed as a 64-bit integer that is already in EMU.
  if (!TryStrToInt64Plain(text, value)) RaiseBadDrawingValue(reader, name, text);
  return value;
}

}  // namespace Vexilo
