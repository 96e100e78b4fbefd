#pragma once
// The tertiary property table of a shape (0xF122), kept as read and written back unchanged. Among
// its properties, 0x3A9 (the metro blob) holds a zip package with the shape's DrawingML description.
// Layout: the instance counts the 6-byte entries (id word, bit 15 complex; then a 32-bit value, the
// length of the complex data for a complex entry); the complex data follows in entry order.

#include <cstdint>
#include <memory>
#include <span>

#include "XlsAdapter/drawing/EscherRecord.h"

namespace Vexilo {

class TObjectProperties;

// Reads a shapeXml package (a metro blob) into new object properties; the Open XML layer above
// hands its reader down to the drawing layer with the workbook's texts.
using TShapeXmlPackageReader = std::shared_ptr<TObjectProperties> (*)(std::span<const uint8_t> package);

class TEscherXlsxShapeRecord final : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;

  std::unique_ptr<TEscherRecord> Clone() const override;
  // The bytes of the metro blob, empty when there is none or it starts past the data. An entry that
  // ends beyond the record, or a blob whose length runs past the data, is XlsErr 20.
  std::span<const uint8_t> MetroBlob() const;
  // Whether the shape's text turns with the shape: not upright in the body properties of the
  // DrawingML the metro blob keeps; false without a blob or body properties. Read once through the
  // reader and kept (no reader: false, read when one is given). The errors of MetroBlob and of the
  // package reader pass.
  bool GetTextRotatesWithShape(TShapeXmlPackageReader reader) const;

 private:
  TEscherXlsxShapeRecord(const TEscherXlsxShapeRecord& other) = default;

  mutable bool computed_ = false;
  mutable bool textRotatesWithShape_ = false;
};

}  // namespace Vexilo
