#pragma once
// What the DrawingML readers share: the element walk (each reader starts on its element's start
// tag, enters it, handles every child start tag and leaves the reader on the tag after the
// element) and the typed attributes of DrawingML (percentages, angles, measures).

#include <cstdint>
#include <string_view>

#include "Core/base/Nullable.h"
#include "XlsAdapter/openxml/XmlReader.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"

namespace Vexilo {

// Moves into the element: false when it has no children (the reader is then past it).
bool EnterDrawingElement(TXmlReader& reader);
// True on each child start tag; at the element's end tag consumes it and answers false. A document
// cut off inside the element is "Invalid XML file.".
bool InDrawingChild(TXmlReader& reader);

// A value a DrawingML attribute cannot have (no number, or past what its type holds): the damaged
// part is refused with the engine's file error (XlsErr 4), as every damaged drawing is.
[[noreturn]] void RaiseBadDrawingValue(TXmlReader& reader, std::u16string_view attribute, std::u16string_view text);

// Each gives the fallback when the attribute is absent; a text that is no such value is refused
// (RaiseBadDrawingValue).
// "1"/"true" and "0"/"false".
bool DrawingBoolAttr(TXmlReader& reader, std::u16string_view name, bool fallback);
int32_t DrawingIntAttr(TXmlReader& reader, std::u16string_view name, int32_t fallback);
// "50%" or 50000 (1/1000 percent) as the fraction 0.5.
double DrawingPercentAttr(TXmlReader& reader, std::u16string_view name, double fallback);
// 60000ths of a degree as degrees.
double DrawingAngleAttr(TXmlReader& reader, std::u16string_view name, double fallback);
// EMU, or a number with one of the units cm, mm, in, pt, pc, pi.
int64_t DrawingMeasureAttr(TXmlReader& reader, std::u16string_view name, int64_t fallback);

template <class E>
E DrawingTokenAttr(TXmlReader& reader, std::u16string_view name, const TTokenList& tokens, int32_t fallback) {
  return E(tokens.Find(reader.GetAttribute(name), fallback));
}

// An optional enumeration: absent for a missing or unknown text.
template <class E>
Nullable<E> OptionalDrawingTokenAttr(TXmlReader& reader, std::u16string_view name, const TTokenList& tokens) {
  const int32_t value = tokens.Find(reader.GetAttribute(name), -1);
  return value < 0 ? Nullable<E>() : Nullable<E>(E(value));
}

}  // namespace Vexilo
