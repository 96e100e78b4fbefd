#pragma once
// The header of an OLE2 compound file: the first 76 bytes kept as they are, the fields the reader
// and the writer use, and the position of every sector. Sectors are 512 bytes (major version 3) or
// 4096 bytes (major version 4); either way the header occupies the whole first sector.

#include <array>
#include <cstdint>

namespace Vexilo {

class TStream;

namespace Ole2 {
inline constexpr uint32_t FreeSect = 0xFFFFFFFF;
inline constexpr uint32_t EndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t FatSect = 0xFFFFFFFD;
inline constexpr uint32_t DifSect = 0xFFFFFFFC;
// Sector numbers at or above this one are markers, never sectors.
inline constexpr uint32_t MaxRegularSector = 0xFFFFFFFA;
inline constexpr int32_t HeaderImageSize = 76;
inline constexpr int32_t HeaderDifatEntries = 109;
inline constexpr int32_t DirEntrySize = 128;
inline constexpr int32_t MiniSectorShift = 6;
inline constexpr uint32_t StandardMiniStreamCutoff = 4096;
}  // namespace Ole2

class TOle2Header {
 public:
  // Reads the header at `start`. Returns false when fewer than 76 bytes are there or the signature
  // does not match; a header with sector sizes this reader cannot handle raises XlsErr 4.
  bool Load(TStream& stream, int64_t start, int64_t streamEnd);
  // The header of a new file at `start`: version 3 (512-byte sectors), little-endian, 64-byte mini
  // sectors below the standard cut-off of 4096 bytes, no tables yet.
  void InitNew(int64_t start);

  int64_t Start() const { return start_; }
  void SetStart(int64_t start) { start_ = start; }
  int32_t SectorShift() const { return sectorShift_; }
  int32_t SectorSize() const { return 1 << sectorShift_; }
  int32_t EntriesPerSector() const { return SectorSize() / 4; }
  int32_t MiniSectorSize() const { return 1 << Ole2::MiniSectorShift; }
  uint32_t MiniStreamCutoff() const { return Get(56); }
  uint32_t NumDirSectors() const { return Get(40); }
  uint32_t NumFatSectors() const { return Get(44); }
  uint32_t FirstDirSector() const { return Get(48); }
  uint32_t FirstMiniFatSector() const { return Get(60); }
  uint32_t NumMiniFatSectors() const { return Get(64); }
  uint32_t FirstDifatSector() const { return Get(68); }
  uint32_t NumDifatSectors() const { return Get(72); }
  void SetNumDirSectors(uint32_t value) { Set(40, value); }
  void SetNumFatSectors(uint32_t value) { Set(44, value); }
  void SetFirstDirSector(uint32_t value) { Set(48, value); }
  void SetFirstMiniFatSector(uint32_t value) { Set(60, value); }
  void SetNumMiniFatSectors(uint32_t value) { Set(64, value); }
  void SetFirstDifatSector(uint32_t value) { Set(68, value); }
  void SetNumDifatSectors(uint32_t value) { Set(72, value); }

  // The stream offset of a sector: the header sector comes first.
  int64_t SectorPosition(uint32_t sector) const;
  const std::array<uint8_t, Ole2::HeaderImageSize>& Image() const { return image_; }

 private:
  uint32_t Get(int32_t offset) const;
  void Set(int32_t offset, uint32_t value);

  std::array<uint8_t, Ole2::HeaderImageSize> image_{};
  int64_t start_ = 0;
  int32_t sectorShift_ = 9;
};

}  // namespace Vexilo
