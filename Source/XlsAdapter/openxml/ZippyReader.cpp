#include "XlsAdapter/openxml/ZippyReader.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "Core/streams/Stream.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/openxml/CompressStream.h"
#include "XlsAdapter/openxml/DecompressStream.h"
#include "XlsAdapter/openxml/OpenXmlErrors.h"
#include "XlsAdapter/openxml/PackageNames.h"
#include "XlsAdapter/openxml/StoredStream.h"

namespace Vexilo {

namespace {

// The end record is searched in the last 64 KiB + 22 bytes: its comment fills the rest of the file.
constexpr int64_t kMaxCommentLength = 0xFFFF;
// Deflate cannot expand data more than about 1032 to 1; a larger declared size is a lie.
constexpr int64_t kMaxDeflateRatio = 1032;
constexpr const char16_t* kShorterThanDeclared = u"its data is shorter than its declared size";

// The 128 upper characters of code page 437, taken once from ICU; ASCII stands in when ICU lacks it.
const std::array<char16_t, 128>& Ibm437Upper() {
  static const std::array<char16_t, 128> table = [] {
    std::array<char16_t, 128> upper;
    for (size_t i = 0; i < upper.size(); ++i) upper[i] = u'?';
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("ibm-437", &status);
    if (U_FAILURE(status)) return upper;
    for (size_t i = 0; i < upper.size(); ++i) {
      const char byte = static_cast<char>(0x80 + i);
      UChar unit = 0;
      UErrorCode one = U_ZERO_ERROR;
      if (ucnv_toUChars(converter, &unit, 1, &byte, 1, &one) == 1 && U_SUCCESS(one)) upper[i] = unit;
    }
    ucnv_close(converter);
    return upper;
  }();
  return table;
}

struct TEndRecord {
  int64_t position;
  uint16_t totalEntries;
  uint32_t directoryOffset;
};

// The end record whose comment exactly fills the rest of the stream, searched from the end.
bool FindEndRecord(TStream& stream, int64_t size, TEndRecord& record) {
  if (size < static_cast<int64_t>(kZipEndRecordSize)) return false;
  const int64_t tail = std::min<int64_t>(size, kMaxCommentLength + 1 + kZipEndRecordSize);
  TBytes bytes(static_cast<size_t>(tail));
  stream.SetPosition(size - tail);
  ReadStreamBuffer(stream, bytes.data(), tail);
  for (int64_t j = 0; j <= kMaxCommentLength; ++j) {
    const int64_t at = tail - static_cast<int64_t>(kZipEndRecordSize) - j;
    if (at < 0) break;
    const size_t i = static_cast<size_t>(at);
    if (GetUInt32At(bytes, i) != kZipEndRecordSignature || GetUInt16At(bytes, i + 20) != j) continue;
    record.position = size - tail + at;
    record.totalEntries = GetUInt16At(bytes, i + 10);
    record.directoryOffset = GetUInt32At(bytes, i + 16);
    return true;
  }
  return false;
}

}  // namespace

std::u16string DecodeZipEntryName(std::string_view bytes, bool utf8) {
  std::u16string name;
  if (utf8) {
    name = FromUtf8(bytes);
  } else {
    name.reserve(bytes.size());
    const auto& upper = Ibm437Upper();
    for (char c : bytes) {
      const auto b = static_cast<uint8_t>(c);
      name += b < 0x80 ? char16_t(b) : upper[b - 0x80];
    }
  }
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return name;
}

TZippyReader::TZippyReader() = default;

TZippyReader::~TZippyReader() = default;

void TZippyReader::Open(TStream& stream) {
  if (!TryOpen(stream)) RaiseCoreFileError(VxlErr::InvalidZipFile, fault_);
}

void TZippyReader::Open(std::unique_ptr<TStream> stream) {
  if (!TryOpen(std::move(stream))) RaiseCoreFileError(VxlErr::InvalidZipFile, fault_);
}

bool TZippyReader::TryOpen(TStream& stream) {
  Close();
  stream_ = &stream;
  return TryReadCentralDirectory();
}

bool TZippyReader::TryOpen(std::unique_ptr<TStream> stream) {
  Close();
  stream_ = stream.get();
  owned_ = std::move(stream);
  return TryReadCentralDirectory();
}

bool TZippyReader::TryReadCentralDirectory() {
  try {
    fault_ = ReadCentralDirectory();
    return fault_.empty();
  } catch (...) {
    Close();
    throw;
  }
}

void TZippyReader::Close() {
  entries_.Clear();
  stream_ = nullptr;
  owned_.reset();
  inflated_ = 0;
  declared_ = 0;
}

// Reads the whole central directory, which lies between its offset and the end record, and checks
// every entry against those bounds before keeping it.
std::u16string TZippyReader::ReadCentralDirectory() {
  const int64_t size = stream_->GetSize();
  if (size > INT32_MAX) throw ERangeError(u"Range check error: the zip file is larger than 2 GiB");
  TEndRecord end;
  if (!FindEndRecord(*stream_, size, end)) return u"no end record of a zip directory ends the file";
  if (end.totalEntries == 0) return u"the archive holds no entries";
  if (end.directoryOffset >= end.position) return u"the zip directory starts past its end record";
  const int64_t directorySize = end.position - end.directoryOffset;
  if (int64_t(end.totalEntries) * int64_t(kZipCentralHeaderSize) > directorySize)
    return u"the zip directory is too short for the " + Int64ToString(end.totalEntries) + u" entries it counts";
  TBytes directory(static_cast<size_t>(directorySize));
  stream_->SetPosition(end.directoryOffset);
  ReadStreamBuffer(*stream_, directory.data(), directorySize);
  entries_.Clear();
  size_t at = 0;
  for (uint32_t k = 0; k < end.totalEntries; ++k) {
    const std::u16string entryNumber = Int64ToString(k + 1);
    if (directory.size() - at < kZipCentralHeaderSize || GetUInt32At(directory, at) != kZipCentralHeaderSignature)
      return u"the zip directory's entry " + entryNumber + u" is no entry";
    const uint16_t flags = GetUInt16At(directory, at + 8);
    const size_t nameLength = GetUInt16At(directory, at + 28);
    const size_t extraLength = GetUInt16At(directory, at + 30);
    const size_t commentLength = GetUInt16At(directory, at + 32);
    const size_t nameStart = at + kZipCentralHeaderSize;
    if (directory.size() - nameStart < nameLength + extraLength + commentLength)
      return u"the name of the zip directory's entry " + entryNumber + u" runs past the directory";
    TZipFileInfo entry;
    entry.Name = DecodeZipEntryName(
        std::string_view(reinterpret_cast<const char*>(directory.data() + nameStart), nameLength),
        (flags & kZipUtf8NameFlag) != 0);
    entry.Method = GetUInt16At(directory, at + 10);
    entry.DateTime = DosDateTimeToDateTime(GetUInt16At(directory, at + 14), GetUInt16At(directory, at + 12));
    entry.Crc32 = GetUInt32At(directory, at + 16);
    entry.CompressedSize = GetUInt32At(directory, at + 20);
    entry.UncompressedSize = GetUInt32At(directory, at + 24);
    entry.LocalHeaderOffset = GetUInt32At(directory, at + 42);
    declared_ += entry.UncompressedSize;  // at most 65,535 sizes below 4 GiB: no overflow
    entries_.Add(std::move(entry));
    at = nameStart + nameLength + extraLength + commentLength;
  }
  return {};
}

std::unique_ptr<TStream> TZippyReader::OpenEntry(std::u16string_view name) {
  const TZipFileInfo* entry = entries_.Find(name);
  if (entry == nullptr) RaiseKeyNotFound();
  return OpenEntryStream(*entry);
}

std::unique_ptr<TStream> TZippyReader::OpenEntryStream(const TZipFileInfo& entry) {
  // Refused before a byte is inflated: a few KiB of deflate data can stand for gigabytes.
  if (int64_t(entry.UncompressedSize) > inflatedLimit_ - inflated_)
    RaiseFileValueError(u"the zip entry " + entry.Name + u" would inflate the package past the " +
                        Int64ToString(inflatedLimit_) + u" bytes it may hold");
  std::unique_ptr<TStream> data = OpenEntryData(*stream_, entry);
  inflated_ += entry.UncompressedSize;
  return data;
}

// The sizes in the central directory are checked against the archive before a stream is made: the
// data must lie inside it, a stored entry is as long as its data, and a deflated one cannot claim
// more than deflate can produce from it.
std::unique_ptr<TStream> TZippyReader::OpenEntryData(TStream& archive, const TZipFileInfo& entry) {
  const int64_t size = archive.GetSize();
  uint8_t header[kZipLocalHeaderSize];
  const std::u16string& name = entry.Name;
  if (entry.LocalHeaderOffset > size - int64_t(kZipLocalHeaderSize))
    RaiseCoreFileError(VxlErr::InvalidZipLocalHeader, u"the local header of " + name + u" lies past the file");
  archive.SetPosition(entry.LocalHeaderOffset);
  ReadStreamBuffer(archive, header, kZipLocalHeaderSize);
  if (GetUInt32At(header, 0) != kZipLocalHeaderSignature)
    RaiseCoreFileError(VxlErr::InvalidZipLocalHeader, u"no local header stands where the directory places " + name);
  const int64_t dataStart = entry.LocalHeaderOffset + int64_t(kZipLocalHeaderSize) + GetUInt16At(header, 26) +
                            GetUInt16At(header, 28);
  if (dataStart > size)
    RaiseCoreFileError(VxlErr::InvalidZipLocalHeader, u"the local header of " + name + u" runs past the file");
  archive.SetPosition(dataStart);
  if (entry.Method != kZipStored && entry.Method != kZipDeflated)
    RaiseCoreFileError(VxlErr::CompressionNotSupported,
                       name + u" is compressed by method " + Int64ToString(entry.Method));
  if (int64_t(entry.CompressedSize) > size - dataStart)
    RaiseCoreFileError(VxlErr::InvalidZipFile, u"the data of " + name + u" runs past the file");
  if (entry.Method == kZipStored) {
    if (entry.CompressedSize != entry.UncompressedSize)
      RaiseCoreFileError(VxlErr::InvalidZipFile, u"the stored entry " + name + u" declares two sizes");
    return std::make_unique<TStoredStream>(archive, dataStart, entry.CompressedSize, entry.Crc32);
  }
  if (int64_t(entry.UncompressedSize) > int64_t(entry.CompressedSize) * kMaxDeflateRatio + 1024)
    RaiseCoreFileError(VxlErr::InvalidZipFile, u"the " + Int64ToString(entry.CompressedSize) + u" bytes of " + name +
                                                   u" cannot inflate to the " + Int64ToString(entry.UncompressedSize) +
                                                   u" declared");
  return std::make_unique<TXDecompressStream>(archive, dataStart, entry.CompressedSize, entry.UncompressedSize,
                                              entry.Crc32);
}

namespace {

// Reads one entry of the archive to its end: its stream checks the size and the CRC-32 there.
void CheckEntry(TStream& archive, const TZipFileInfo& entry, std::vector<uint8_t>& buffer) {
  ReadingPart(u"/" + entry.Name, [&] {
    const std::unique_ptr<TStream> data = TZippyReader::OpenEntryData(archive, entry);
    int64_t total = 0;
    for (int64_t n; (n = data->Read(buffer.data(), int64_t(buffer.size()))) > 0;) total += n;
    if (total != int64_t(entry.UncompressedSize)) RaiseCoreFileError(VxlErr::InvalidZipFile, kShorterThanDeclared);
  });
}

// The entries of an archive held in memory, checked on as many threads as the zip writer deflates
// with, each taking the next entry not yet taken and reading the archive through a view of its
// own. The fault raised is that of the first damaged entry in directory order, as a check of one
// entry after the other raises it; once one is found, entries after it are not started.
void CheckEntriesInParallel(std::span<const uint8_t> held, const TZipFileList& entries) {
  const int32_t count = entries.Count();
  std::atomic<int32_t> next{0};
  std::mutex lock;
  int32_t failedAt = INT32_MAX;
  std::exception_ptr failure;
  const auto run = [&] {
    TReadOnlyMemoryStream archive(held.data(), int64_t(held.size()));
    std::vector<uint8_t> buffer(64 * 1024);
    for (int32_t i; (i = next++) < count;) {
      {
        std::lock_guard<std::mutex> guard(lock);
        if (failedAt < i) return;
      }
      try {
        CheckEntry(archive, entries.GetItem(i), buffer);
      } catch (...) {
        std::lock_guard<std::mutex> guard(lock);
        if (i < failedAt) failedAt = i, failure = std::current_exception();
      }
    }
  };
  const unsigned helpers = std::min<unsigned>(TXCompressStream::WorkerCount(), unsigned(count)) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  try {
    for (unsigned t = 0; t < helpers; ++t) threads.emplace_back(run);
  } catch (const std::system_error&) {
    // No thread to be had: the threads started and this one check every entry all the same.
  }
  run();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void CheckZipPackageStructure(TStream& stream) {
  TZippyReader zip;
  zip.Open(stream);
  if (zip.Entries().FindPart(kContentTypesPartName) == nullptr)
    RaiseCoreFileError(VxlErr::InvalidZipFile, u"the package has no part " + std::u16string(kContentTypesPartName));
  // A saved file is read whole into memory (OpenWorkbookFileStream): its entries are inflated side
  // by side, as the writer deflated them, so that the check adds little to the save.
  const std::span<const uint8_t> held = stream.HeldBytes();
  if (!held.empty() && zip.Entries().Count() > 1) {
    CheckEntriesInParallel(held, zip.Entries());
    return;
  }
  std::vector<uint8_t> buffer(64 * 1024);
  for (int32_t i = 0; i < zip.Entries().Count(); ++i) CheckEntry(stream, zip.Entries().GetItem(i), buffer);
}

}  // namespace Vexilo
