#pragma once
// An OLE2 compound file over a caller's stream (which it never owns or closes): opened for reading,
// streams are found by name or path and read sequentially; PrepareForWrite turns it into the writer
// of a new compound file that copies everything but one stream, which is written afresh through the
// record output interface. Only the header, the allocation tables, the entry in use and one sector
// are held in memory.

#include <cstdint>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "XlsAdapter/records/DataStream.h"
#include "Core/streams/BufferedWriteStream.h"
#include "XlsAdapter/ole2/Ole2Directory.h"
#include "XlsAdapter/ole2/Ole2Fat.h"
#include "XlsAdapter/ole2/Ole2Header.h"
#include "XlsAdapter/crypto/EncryptionData.h"

namespace Vexilo {

class TOle2File final : public IDataStream {
 public:
  // Opens the compound file at the stream's position; XlsErr 7 when there is none.
  explicit TOle2File(TStream& stream);
  // With tolerant set, a stream without a compound file gives IsNotCompoundFile and keeps its position.
  TOle2File(TStream& stream, bool tolerant);
  // Finishes a file being written when Finish was not called; errors are swallowed here.
  ~TOle2File() override;

  bool IsNotCompoundFile() const { return notCompoundFile_; }
  // The class of the root storage (zeros while the file is written).
  std::array<uint8_t, 16> RootClassId() const { return root_ ? root_->ClassId() : std::array<uint8_t, 16>{}; }

  void SelectStream(std::u16string_view name) { SelectStreamEx(name, false); }
  // A plain name is searched in directory order (the first match wins, ignoring ASCII case); a name
  // that starts with U+0000 is a path: U+0000-separated components from the root entry's name down.
  bool SelectStreamEx(std::u16string_view name, bool returnFalseIfMissing);
  // One path (as SelectStream takes it) for every stream below the root, in tree order.
  std::vector<std::u16string> GetStreamNames();

  // Copies the next count bytes of the selected stream; a null buffer skips them.
  void Read(void* buffer, int64_t count);
  // Moves forward to an absolute offset of the stream by reading; going back raises XlsErr 4.
  void SeekForward(int64_t offset);
  int64_t StreamSize() const;
  int64_t Position() const override;
  void SetPosition(int64_t position);
  // True when fewer than count + 1 bytes are left.
  bool Eof(int64_t count) const;

  TEncryptionData& EncryptionData() { return encryption_; }
  TEncryptionData& GetEncryptionData() override { return encryption_; }
  std::u16string FileName() const override { return {}; }

  // Writing. The named stream must be a direct child of the root, or a stream of the skip list
  // must be one, which then takes the name; entries named in the skip list (ASCII case ignored)
  // are dropped with everything below them.
  void PrepareForWrite(TStream& target, std::u16string_view streamName, const std::vector<std::u16string>& skipList);
  // Writes the rest of the file (padding, the stream's entry, header, DIFAT and FAT).
  void Finish();
  // Writes the storage at a U+0000-separated path as a compound file of its own into the target.
  void SaveStorageToStream(std::u16string_view path, TStream& target);

 protected:
  void WriteBytes(const uint8_t* data, size_t count) override;

 private:
  void Open(bool tolerant);
  void LoadFat();
  void LoadDifatBlock(const uint8_t* entries, int32_t count, TOleCycleDetector& detector, bool& full);
  void LoadMiniFat();
  void LoadSector(uint32_t sector);
  std::vector<uint8_t> ReadSector(uint32_t sector);
  void ReadSectorInto(uint32_t sector, std::vector<uint8_t>& bytes);
  void CheckReading(std::u16string_view streamName = {}) const;

  template <class TVisit>
  void ForEachDirectorySector(TVisit visit);
  TDirEntryList LoadDirEntries();
  std::unique_ptr<TOle2Directory> FindEntryByName(std::u16string_view name);
  std::unique_ptr<TOle2Directory> FindEntryByPath(std::u16string_view path);
  int32_t FindEntryIndexByPath(const TDirEntryList& entries, std::u16string_view path);

  void ReadBig(uint8_t* out, int64_t count);
  void ReadSmall(uint8_t* out, int64_t count);
  // Takes `take` bytes of the loaded sector from `offset` (into out when given) and advances the position.
  void TakeFromSector(uint8_t*& out, int64_t offset, int64_t take);

  // Writing helpers: the target's sectors are numbered from newStart like those of any file.
  void WriteSector(TStream& target, int64_t newStart, TOle2FAT& newFat, const uint8_t* data, uint32_t link);
  uint32_t CopyChain(TStream& target, int64_t newStart, TOle2FAT& newFat, uint32_t start, int64_t size);
  std::vector<uint8_t> ReadMiniSector(uint32_t mini);
  void WriteTail(TStream& target, const TOle2FAT& fat);

  TStream& stream_;
  // The target while the new stream is written: small record writes gathered into blocks.
  std::unique_ptr<TBufferedWriteStream> writer_;
  int64_t streamEnd_ = 0;
  bool notCompoundFile_ = false;
  TOle2Header header_;
  TOle2FAT fat_;
  TOle2FAT miniFat_;
  std::unique_ptr<TOle2Directory> root_;
  std::unique_ptr<TOle2Directory> current_;
  int64_t position_ = 0;
  std::vector<uint8_t> sector_;
  int64_t heldSector_ = -1;
  // The held sector's place in the selected large stream (its sector index there), -1 when it
  // holds none of it: a read inside it is copied at once.
  int64_t heldStreamSector_ = -1;
  TEncryptionData encryption_;
  bool writing_ = false;
  bool finished_ = false;
  int64_t entryOffset_ = -1;
  size_t detectorBound_ = 0;
};

}  // namespace Vexilo
