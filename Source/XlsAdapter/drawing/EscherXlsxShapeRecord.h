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

class TEscherXlsxShapeRecord final : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;

  std::unique_ptr<TEscherRecord> Clone() const override;
  // The bytes of the metro blob, empty when there is none or it starts past the data. An entry that
  // ends beyond the record, or a blob whose length runs past the data, is XlsErr 20.
  std::span<const uint8_t> MetroBlob() const;

 private:
  TEscherXlsxShapeRecord(const TEscherXlsxShapeRecord& other) = default;
};

}  // namespace Vexilo
