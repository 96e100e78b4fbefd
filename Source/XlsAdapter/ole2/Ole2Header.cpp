/*
 * Holds the first 76 bytes of a compound file as a raw image whose 32-bit fields are read and
 * patched in place, low byte first. Load or InitNew has to run first, as they set the start offset
 * and the sector shift that SectorPosition builds on. The shift is kept apart from the image, so
 * both must agree.
 */
#include "XlsAdapter/ole2/Ole2Header.h"

#include <algorithm>
#include <iterator>

#include "Core/streams/ByteHelpers.h"
#include "Core/streams/Stream.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
}

bool TOle2Header::Load(TStream& stream, int64_t start, int64_t streamEnd) {
  start_ = start;
  // The start offset is already stored at this point, even when false is returned.
  if (streamEnd - start < Ole2::HeaderImageSize) return false;
  stream.SetPosition(start);
  ReadStreamBuffer(stream, image_.data(), static_cast<int64_t>(image_.size()));
  if (!std::equal(std::begin(kSignature), std::end(kSignature), image_.begin())) return false;
  // 512-byte sectors (version 3) and 4096-byte sectors (version 4) with 64-byte mini sectors are
  // what the format allows; any other shift would misplace every sector.
  const uint16_t shift = GetUInt16At(image_, 30);
  const uint16_t miniShift = GetUInt16At(image_, 32);
  if ((shift != 9 && shift != 12) || miniShift != Ole2::MiniSectorShift)
    RaiseFileValueError(u"the compound file's sector sizes (shifts " + IntToString(shift) + u" and " +
                        IntToString(miniShift) +
                        u") are not the format's");
  sectorShift_ = shift;
  return true;
}

void TOle2Header::InitNew(int64_t start) {
  start_ = start;
  sectorShift_ = 9;
  image_.fill(0);
  std::copy(std::begin(kSignature), std::end(kSignature), image_.begin());
  // Five words fill offsets 24 to 33, so the two shifts land at 30 and 32, where Load looks for
  // them.
  const uint16_t words[] = {0x3E, 3, 0xFFFE, uint16_t(sectorShift_), Ole2::MiniSectorShift};  // from offset 24
  for (size_t i = 0; i < std::size(words); ++i) {
    image_[24 + 2 * i] = uint8_t(words[i]);
    image_[25 + 2 * i] = uint8_t(words[i] >> 8);
  }
  Set(56, Ole2::StandardMiniStreamCutoff);
  // Zero would name sector 0, a real sector, so an absent chain needs the end mark.
  SetFirstDirSector(Ole2::EndOfChain);
  SetFirstMiniFatSector(Ole2::EndOfChain);
  SetFirstDifatSector(Ole2::EndOfChain);
}

int64_t TOle2Header::SectorPosition(uint32_t sector) const {
  // At most 2^32 sectors of 2^12 bytes: no 64-bit overflow is possible.
  return start_ + ((static_cast<int64_t>(sector) + 1) << sectorShift_);
}

uint32_t TOle2Header::Get(int32_t offset) const { return GetUInt32At(image_, static_cast<size_t>(offset)); }

void TOle2Header::Set(int32_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) image_[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace Vexilo
