/*
 * Writes a zip archive entry by entry to a stream and ends it with the central directory and the
 * end record. AddEntry notes the stream position, writes a local header and hands out a stream
 * that deflates or stores what the caller writes. FinishEntry ends that stream, then goes back to
 * patch the CRC and the sizes into the header, so the target stream must be able to seek. The
 * entry list filled on the way is what Close writes as the directory.
 */
#include "XlsAdapter/openxml/ZippyWriter.h"

#include <algorithm>
#include <string>

#include "Core/streams/ByteHelpers.h"
#include "Core/errors/CoreErrors.h"
#include "Core/streams/Stream.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/openxml/CompressStream.h"
#include "XlsAdapter/openxml/StoredWriteStream.h"

namespace Vexilo {

namespace {

constexpr uint16_t kZipVersion = 20;

void PutUInt16(TBytes& out, uint16_t value) {
  const TBytes bytes = UInt16ToBytes(value);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutUInt32(TBytes& out, uint32_t value) {
  const TBytes bytes = UInt32ToBytes(value);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Narrows a size or offset to a 32-bit zip field and raises when it does not fit: 4,294,967,296
// would otherwise be written as 0.
uint32_t CheckedUInt32(int64_t value, const char16_t* what) {
  if (value < 0 || value > int64_t(UINT32_MAX)) throw ERangeError(std::u16string(u"Range check error: ") + what);
  return static_cast<uint32_t>(value);
}

void WriteBytes(TStream& stream, const TBytes& bytes) {
  WriteStreamBuffer(stream, bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace

TZippyWriter::TZippyWriter() = default;

TZippyWriter::~TZippyWriter() {
  try {
    Reset();
  } catch (...) {
    // Destructors never throw; callers that need the error call Close.
  }
}

void TZippyWriter::Open(TStream& stream) {
  Reset();
  stream_ = &stream;
}

void TZippyWriter::Open(std::unique_ptr<TStream> stream) {
  Reset();
  // The other methods write through stream_; owned_ only keeps the stream alive, past Close until
  // Reset or destruction.
  stream_ = stream.get();
  owned_ = std::move(stream);
}

void TZippyWriter::Reset() {
  // Close comes first because it still writes the directory from entries_ to the stream.
  Close();
  entries_.Clear();
  stream_ = nullptr;
  owned_.reset();
}

// The extension runs from the last dot and is compared with its ASCII letters lowered:
// xl/media/Image1.PNG gives .png and is stored, xl/workbook.xml gives .xml and is deflated. A name
// without a dot is deflated.
bool TZippyWriter::UseStoredMethod(std::u16string_view name) {
  if (!name.empty() && name.back() == u'/') return true;
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return false;
  std::u16string extension(name.substr(dot));
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  static constexpr std::u16string_view kStored[] = {u".png", u".jpg", u".jpeg", u".xlsx", u".xlsm", u".xlsb",
                                                     u".xltx", u".xltm", u".7z", u".rar", u".zip"};
  return std::find(std::begin(kStored), std::end(kStored), extension) != std::end(kStored);
}

TStream& TZippyWriter::AddEntry(std::u16string_view name, int32_t method, double dateTime, TDeflateLevel level) {
  FinishEntry();
  if (method == kMethodByName) method = UseStoredMethod(name) ? kZipStored : kZipDeflated;
  TZipFileInfo entry;
  entry.Name = std::u16string(name);
  entry.Method = method;
  entry.DateTime = dateTime;
  // Taken before the header is written: FinishEntry and the central directory both locate the
  // header by this offset.
  entry.LocalHeaderOffset = stream_->GetPosition();
  // FinishEntry drops this pointer into the list, and AddEntry calls it before adding another
  // entry, so no pointer is held while the list grows.
  current_ = &entries_.Add(std::move(entry));
  WriteEntryHeader(*current_, false);
  const int64_t dataStart = stream_->GetPosition();
  if (method == kZipDeflated) {
    data_ = std::make_unique<TXCompressStream>(*stream_, dataStart, level);
  } else if (method == kZipStored) {
    data_ = std::make_unique<TStoredWriteStream>(*stream_, dataStart);
  } else {
    RaiseCoreError(VxlErr::CompressionNotSupported);
  }
  return *data_;
}

TStream& TZippyWriter::AddEntryUndated(std::u16string_view name, int32_t method, TDeflateLevel level) {
  return AddEntry(name, method, DosDateTimeToDateTime(0, 0), level);
}

void TZippyWriter::FinishEntry() {
  if (!data_ || current_ == nullptr) return;
  // Both members are cleared before the first step that can raise, so a later call, from Close or
  // the destructor too, does not end the same entry twice.
  std::unique_ptr<TZipEntryWriteStream> data = std::move(data_);
  TZipFileInfo& entry = *current_;
  current_ = nullptr;
  data->Finish();
  entry.Crc32 = data->Crc32();
  entry.UncompressedSize = CheckedUInt32(data->UncompressedCount(), u"entry larger than 4 GiB");
  const int64_t end = stream_->GetPosition();
  // Everything between DataStart and the current position counts as compressed data, so nothing
  // else may be written to the archive stream while an entry is open.
  entry.CompressedSize = CheckedUInt32(end - data->DataStart(), u"entry larger than 4 GiB");
  TBytes sizes;
  PutUInt32(sizes, entry.Crc32);
  PutUInt32(sizes, entry.CompressedSize);
  PutUInt32(sizes, entry.UncompressedSize);
  // The signature takes 4 bytes and the version, flags, method, time and date 2 each: 4 + 5 * 2 =
  // 14. The CRC and the two sizes follow there as 12 adjacent bytes.
  stream_->SetPosition(entry.LocalHeaderOffset + 14);
  try {
    WriteBytes(*stream_, sizes);
  } catch (...) {
    stream_->SetPosition(end);
    throw;
  }
  stream_->SetPosition(end);
}

void TZippyWriter::WriteEntryHeader(const TZipFileInfo& entry, bool central) {
  const std::string name = ToUtf8(entry.Name);
  // The limit is on UTF-8 bytes, not characters, as the length field has 16 bits: 40,000 two-byte
  // characters make 80,000 bytes and are refused.
  if (name.size() > 0xFFFF) RaiseCoreError(VxlErr::ZipEntryNameTooLong);
  uint16_t dosDate, dosTime;
  DateTimeToDosDateTime(entry.DateTime, dosDate, dosTime);
  TBytes header;
  header.reserve(kZipCentralHeaderSize + name.size());
  PutUInt32(header, central ? kZipCentralHeaderSignature : kZipLocalHeaderSignature);
  if (central) PutUInt16(header, kZipVersion);  // version made by
  PutUInt16(header, kZipVersion);                // version needed to extract
  PutUInt16(header, kZipUtf8NameFlag);
  PutUInt16(header, static_cast<uint16_t>(entry.Method));
  PutUInt16(header, dosTime);
  PutUInt16(header, dosDate);
  PutUInt32(header, entry.Crc32);
  PutUInt32(header, entry.CompressedSize);
  PutUInt32(header, entry.UncompressedSize);
  PutUInt16(header, static_cast<uint16_t>(name.size()));
  PutUInt16(header, 0);  // extra field length
  if (central) {
    PutUInt16(header, 0);  // comment length
    PutUInt16(header, 0);  // disk number start
    PutUInt16(header, 0);  // internal attributes
    PutUInt32(header, 0);  // external attributes
    PutUInt32(header, CheckedUInt32(entry.LocalHeaderOffset, u"archive larger than 4 GiB"));
  }
  header.insert(header.end(), name.begin(), name.end());
  WriteBytes(*stream_, header);
}

void TZippyWriter::Close() {
  if (stream_ == nullptr) return;
  FinishEntry();
  // The end record counts entries in 16 bits; 65,536 would be written as 0.
  if (entries_.Count() >= 0x10000) throw ERangeError(u"Range check error: more than 65535 zip entries");
  const int64_t directoryStart = stream_->GetPosition();
  for (int32_t i = 0; i < entries_.Count(); ++i) WriteEntryHeader(entries_.GetItem(i), true);
  const int64_t directoryEnd = stream_->GetPosition();
  TBytes record;
  PutUInt32(record, kZipEndRecordSignature);
  PutUInt16(record, 0);  // this disk
  PutUInt16(record, 0);  // disk where the directory starts
  PutUInt16(record, static_cast<uint16_t>(entries_.Count()));
  PutUInt16(record, static_cast<uint16_t>(entries_.Count()));
  PutUInt32(record, CheckedUInt32(directoryEnd - directoryStart, u"zip directory larger than 4 GiB"));
  PutUInt32(record, CheckedUInt32(directoryStart, u"archive larger than 4 GiB"));
  PutUInt16(record, 0);  // comment length
  WriteBytes(*stream_, record);
  // With stream_ cleared a second Close writes nothing, while Entries still lists what was
  // written.
  stream_ = nullptr;
}

}  // namespace Vexilo
