#pragma once
// The zip container of an Open XML package, read: finds the central directory, lists the entries and
// hands out a readable stream for one entry (stored or deflated). 32-bit sizes and offsets, one disk;
// ZIP64 archives are not read.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "XlsAdapter/openxml/ZipFileList.h"

namespace Vexilo {

class TStream;

class TZippyReader {
 public:
  TZippyReader();
  ~TZippyReader();
  TZippyReader(const TZippyReader&) = delete;
  TZippyReader& operator=(const TZippyReader&) = delete;

  // "Invalid zip file." when the stream holds no valid central directory, with what is wrong.
  void Open(TStream& stream);
  void Open(std::unique_ptr<TStream> stream);
  // False when no valid central directory was found.
  bool TryOpen(TStream& stream);
  bool TryOpen(std::unique_ptr<TStream> stream);
  void Close();

  const TZipFileList& Entries() const { return entries_; }
  bool HasEntry(std::u16string_view name) const { return entries_.Contains(name); }
  // A missing name raises "Key not found in uDictionary".
  std::unique_ptr<TStream> OpenEntry(std::u16string_view name);
  // A new stream over the entry's data; the archive stream must outlive it.
  std::unique_ptr<TStream> OpenEntryStream(const TZipFileInfo& entry);
  // The same over the given archive stream (a view of the archive of its own for a second thread),
  // neither counted nor limited.
  static std::unique_ptr<TStream> OpenEntryData(TStream& archive, const TZipFileInfo& entry);
  // The bytes all entries opened from now on may inflate to together, each opening counted by the
  // size the directory declares (which the entry streams hold the data to); past it an opening is
  // refused with XlsErr 4. No limit until one is set.
  void SetInflatedLimit(int64_t bytes) { inflatedLimit_ = bytes; }
  int64_t InflatedBytes() const { return inflated_; }
  // What the central directory says all entries inflate to, summed.
  int64_t DeclaredBytes() const { return declared_; }

 private:
  bool TryReadCentralDirectory();
  // Empty when the directory was read, otherwise what is wrong with it.
  std::u16string ReadCentralDirectory();

  TZipFileList entries_;
  TStream* stream_ = nullptr;
  std::unique_ptr<TStream> owned_;
  int64_t inflatedLimit_ = INT64_MAX;
  int64_t inflated_ = 0;
  int64_t declared_ = 0;
  std::u16string fault_;
};

// Reads back a saved package as its reader meets it: the central directory, a content types part,
// and every entry inflated to its declared size and CRC-32 (side by side on a few threads when the
// stream holds its bytes in memory). Raises the zip reader's errors ("Invalid zip file." and its
// kind) for any fault, that of the first damaged entry; nothing is parsed as XML.
void CheckZipPackageStructure(TStream& stream);

// The text of an entry name: UTF-8 when the name flag says so, else code page 437; backslashes
// become "/".
std::u16string DecodeZipEntryName(std::string_view bytes, bool utf8);

}  // namespace Vexilo
