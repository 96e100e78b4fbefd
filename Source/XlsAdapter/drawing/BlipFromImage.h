#pragma once
// A picture-store entry (0xF007) made from the bytes of an image file: the 36-byte entry fields with
// the image's MD5 digest as its identifier, then one blip record. JPEG and PNG are stored as they
// are, a BMP without its 14-byte file header, a metafile deflated behind a metafile header that keeps
// its bounds and size.

#include <memory>
#include <span>

#include "Core/graphics/UIImage.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class TEscherBSERecord;
class TEscherBStoreRecord;
class TEscherDwgCache;

// A new entry for the store (not yet in it). Empty image data, or a blip of 4 GiB or more, is a
// range error.
std::unique_ptr<TEscherBSERecord> CreateBSEFromImage(std::span<const uint8_t> image, TXlsImgType kind,
                                                     TEscherBStoreRecord& store, TEscherDwgCache* dwgCache);

// A zero-filled array of the length with the image's MD5 digest at the offset.
TBytes ImageMD5(std::span<const uint8_t> image, size_t length, size_t offset);

}  // namespace Vexilo
