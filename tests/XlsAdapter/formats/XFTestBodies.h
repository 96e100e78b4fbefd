#pragma once
// Small XF and XFEXT record bodies for tests.

#include <cstdint>
#include <vector>

#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo::testing {

using Bytes = std::vector<uint8_t>;

// An XF body: style XF 0, or a cell XF with a solid fill in palette index 10 (pure red).
inline Bytes XFBody(bool style) {
  Bytes b = {0, 0, 0, 0, uint8_t(style ? 0xF5 : 0x01), uint8_t(style ? 0xFF : 0x00), 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20};
  if (!style) b[17] = 0x04, b[18] = 0x0A, b[19] = 0x20;  // pattern 1 (solid); foreground 10
  return b;
}

inline Bytes ExtWithRgbFill(int32_t xfIndex, uint32_t rgb) {
  Bytes b(20, 0);
  PutUInt16At(b, 0, kXFExtRecordId);
  PutUInt16At(b, 14, uint32_t(xfIndex));
  PutUInt16At(b, 18, 1);
  Bytes prop = {4, 0, 20, 0, 2, 0, 0, 0, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  b.insert(b.end(), prop.begin(), prop.end());
  return b;
}

}  // namespace Vexilo::testing
