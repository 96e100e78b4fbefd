#pragma once
// The zip container of an Open XML package, written in one forward pass: for each entry a local
// header, then its data through a deflating or storing stream; the sizes and CRC are patched into the
// local header when the entry ends; at the end the central directory and the end record. Names are
// UTF-8 (flag bit 11); no data descriptors, extra fields or comments.

#include <cstdint>
#include <memory>
#include <string_view>

#include "XlsAdapter/openxml/DeflateLevel.h"
#include "XlsAdapter/openxml/ZipFileList.h"

namespace Vexilo {

class TStream;
class TZipEntryWriteStream;

class TZippyWriter {
 public:
  // Lets the name decide between stored and deflated.
  static constexpr int32_t kMethodByName = -1;

  TZippyWriter();
  // Completes the archive when Close was not called; errors are lost then, so callers call Close.
  ~TZippyWriter();
  TZippyWriter(const TZippyWriter&) = delete;
  TZippyWriter& operator=(const TZippyWriter&) = delete;

  // The archive starts at the stream's position.
  void Open(TStream& stream);
  void Open(std::unique_ptr<TStream> stream);
  // Close, then forget the entries and let go of the stream.
  void Reset();

  // Ends the open entry and starts a new one; its data is written to the returned stream, which
  // stays valid until the next AddEntry or Close. The level applies to a deflated entry.
  TStream& AddEntry(std::u16string_view name, int32_t method, double dateTime,
                    TDeflateLevel level = TDeflateLevel::Default);
  // With the date-time 1980-01-01 00:00:00.
  TStream& AddEntryUndated(std::u16string_view name, int32_t method, TDeflateLevel level = TDeflateLevel::Default);
  void FinishEntry();
  // Ends the open entry and writes the central directory and the end record.
  void Close();

  const TZipFileList& Entries() const { return entries_; }

  // Already compressed data (pictures, archives) and folders are stored; everything else deflated.
  static bool UseStoredMethod(std::u16string_view name);

 private:
  void WriteEntryHeader(const TZipFileInfo& entry, bool central);

  TZipFileList entries_;
  TStream* stream_ = nullptr;
  std::unique_ptr<TStream> owned_;
  std::unique_ptr<TZipEntryWriteStream> data_;
  TZipFileInfo* current_ = nullptr;
};

}  // namespace Vexilo
