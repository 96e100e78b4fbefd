#pragma once
// Picture bytes as a workbook stores them: the kind of picture by its first bytes, and the bytes
// made ready to store (kinds a workbook cannot hold are turned into PNG).

#include <cstdint>
#include <span>
#include <vector>

#include "Core/graphics/UIImage.h"

namespace Vexilo {

// The bytes hold the whole signature at the offset and at least one more byte after it.
bool BytesMatchAt(std::span<const uint8_t> bytes, std::span<const uint8_t> signature, size_t offset);
// EMF (" EMF" at offset + 40), PNG, JPEG (with a JFIF, Exif or SPIFF marker at offset + 6), WMF
// (placeable), BMP, TIFF, GIF, in this order; Unknown for anything else.
TXlsImgType GetImageType(std::span<const uint8_t> bytes, size_t offset = 0);
// A BMP of more than 24 bits per pixel.
bool IsDeepBitmap(std::span<const uint8_t> bytes);
// Unknown, GIF and TIFF pictures, and BMPs (all of them, or with convertDeepBitmaps only those of
// more than 24 bits per pixel), become PNG; type follows. Other kinds are kept as they are.
void PrepareImageData(std::vector<uint8_t>& bytes, TXlsImgType& type, bool convertDeepBitmaps);

}  // namespace Vexilo
