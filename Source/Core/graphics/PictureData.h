#pragma once
// Picture bytes as a workbook stores them: the kind of picture by its first bytes, and the bytes
// made ready to store (kinds a workbook cannot hold are turned into PNG).

#include <cstdint>
#include <span>
#include <string_view>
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
// Whether PrepareImageData changes pictures of this kind and these bytes.
bool ImageNeedsPreparing(std::span<const uint8_t> bytes, TXlsImgType type, bool convertDeepBitmaps);

// Pictures in a package: the kind a content type names ("image/png", ...; Unknown for any other),
// the content type of a kind, and the extension its part name takes (".png", ".jpeg", ".pic",
// ...). Both are empty for Unknown.
TXlsImgType ImageTypeFromContentType(std::u16string_view contentType);
std::u16string_view ImageContentType(TXlsImgType type);
std::u16string_view ImageFileExtension(TXlsImgType type);
// The kind of a package's picture part: the one its content type names, else the one its name's
// extension says (".pic" and ".pict" a Macintosh picture), ignoring ASCII case; Unknown for others.
TXlsImgType ImageTypeOfPart(std::u16string_view contentType, std::u16string_view partName);

}  // namespace Vexilo
