/*
 * Digs the zip package out of a shape's tertiary property table and derives from it whether the
 * shape's text turns with the shape. MetroBlob walks the entries and returns a view into the
 * record's own bytes, which GetTextRotatesWithShape hands to the caller's reader. The answer is
 * cached in mutable fields, so the package is parsed at most once after a successful read.
 */
#include "XlsAdapter/drawing/EscherXlsxShapeRecord.h"

#include "Core/drawing/ObjectProperties.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {
constexpr int32_t kMetroBlob = 0x3A9;
constexpr int64_t kTertiaryEntrySize = 6;
}  // namespace

std::unique_ptr<TEscherRecord> TEscherXlsxShapeRecord::Clone() const {
  return std::unique_ptr<TEscherRecord>(new TEscherXlsxShapeRecord(*this));
}

std::span<const uint8_t> TEscherXlsxShapeRecord::MetroBlob() const {
  const int64_t count = GetInstance();
  const int64_t size = int64_t(Data.size());
  int64_t start = count * kTertiaryEntrySize;
  // The blob's start is the end of the entries plus the lengths of the complex entries before it:
  // with 2 entries, the first complex with length 10, it is 12 + 10 = 22.
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = i * kTertiaryEntrySize;
    if (at + kTertiaryEntrySize > size)
      RaiseValueError(XlsErr::EscherLoadError, u"the shape's " + IntToString(int32_t(count)) +
                      u" properties run past its " +
                                                   IntToString(int32_t(size)) + u" bytes");
    const uint16_t word = GetUInt16At(Data, size_t(at));
    const int64_t value = GetUInt32At(Data, size_t(at + 2));
    if ((word & 0x3FFF) == kMetroBlob) {
      if (start >= size) return {};
      if (value > size - start)
        RaiseValueError(XlsErr::EscherLoadError, u"the shape's package data runs past its record");
      return std::span<const uint8_t>(Data).subspan(size_t(start), size_t(value));
    }
    if (word & 0x8000) start += value;
  }
  return {};
}

bool TEscherXlsxShapeRecord::GetTextRotatesWithShape(TShapeXmlPackageReader reader) const {
  if (computed_ || !reader) return textRotatesWithShape_;
  const std::span<const uint8_t> blob = MetroBlob();
  const std::shared_ptr<TObjectProperties> properties = blob.empty() ? nullptr : reader(blob);
  textRotatesWithShape_ = properties && properties->BodyProperties && !properties->BodyProperties->Upright;
  // Set last, so a read that throws is tried again by the next call.
  computed_ = true;
  return textRotatesWithShape_;
}

}  // namespace Vexilo
