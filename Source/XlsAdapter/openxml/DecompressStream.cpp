#include "XlsAdapter/openxml/DecompressStream.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloException.h"
#include "XlsAdapter/openxml/BlockDeflater.h"

namespace Vexilo {

namespace {

constexpr size_t kInputChunk = 64 * 1024;

// What is wrong with an entry's deflated data (the package's reader adds the part).
constexpr const char16_t* kDamaged = u"the deflated data is damaged";
constexpr const char16_t* kShorter = u"the deflated data ends before its declared size";
constexpr const char16_t* kLonger = u"the deflated data goes on past its declared size";
constexpr const char16_t* kDamagedOrShort = u"the deflated data is damaged or ends before its declared size";
constexpr const char16_t* kCrcDiffers = u"the inflated data does not match its CRC-32";
constexpr const char16_t* kNotInflated = u"the deflated data could not be inflated";

}  // namespace

struct TXDecompressStream::TInflater {
  z_stream z{};
  bool open = false;
  ~TInflater() {
    if (open) inflateEnd(&z);
  }
};

// The inflating of an entry ahead of its reader, on a thread of its own.
struct TXDecompressStream::TAhead {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::vector<uint8_t>> ready;  // inflated blocks, in order
  std::vector<std::vector<uint8_t>> spare;  // blocks read, reused
  bool finished = false;  // every block is made and the end checked, or the data failed
  const char16_t* fault = nullptr;  // what is damaged: after the blocks in ready no more come
  bool stop = false;
  std::vector<uint8_t> current;  // the reader's block
  size_t offset = 0;             // what the reader took of it
  std::thread thread;

  TAhead(std::span<const uint8_t> input, int64_t size, uint32_t expectedCrc) {
    thread = std::thread([this, input, size, expectedCrc] { Run(input, size, expectedCrc); });
  }
  ~TAhead() {
    {
      std::lock_guard<std::mutex> guard(lock);
      stop = true;
    }
    changed.notify_all();
    thread.join();
  }

  // An empty block to fill, once fewer than kBlocksAhead wait; false when the reader is gone.
  bool TakeBlock(std::vector<uint8_t>& block) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return stop || ready.size() < kBlocksAhead; });
    if (stop) return false;
    if (!spare.empty()) {
      block = std::move(spare.back());
      spare.pop_back();
    }
    return true;
  }
  void Give(std::vector<uint8_t> block) {
    {
      std::lock_guard<std::mutex> guard(lock);
      ready.push_back(std::move(block));
    }
    changed.notify_all();
  }
  void Finish(const char16_t* damaged) {
    {
      std::lock_guard<std::mutex> guard(lock);
      finished = true;
      fault = damaged;
    }
    changed.notify_all();
  }

  // The same checks as the reading on the caller's thread: exactly size bytes, then the end of the
  // deflate data, and the CRC.
  void Run(std::span<const uint8_t> input, int64_t size, uint32_t expectedCrc) {
    const char16_t* damaged = nullptr;
    try {
      damaged = Inflate(input, size, expectedCrc);
    } catch (...) {
      damaged = kNotInflated;
    }
    Finish(damaged);
  }

  // What is wrong with the data, or null.
  const char16_t* Inflate(std::span<const uint8_t> input, int64_t size, uint32_t expectedCrc) {
    TInflater inflater;
    if (inflateInit2(&inflater.z, -MAX_WBITS) != Z_OK) return kNotInflated;
    inflater.open = true;
    z_stream& z = inflater.z;
    size_t fed = 0;
    const auto feed = [&] {
      if (z.avail_in != 0 || fed >= input.size()) return;
      const size_t n = std::min<size_t>(input.size() - fed, size_t(1) << 30);
      z.next_in = const_cast<Bytef*>(input.data() + fed);
      z.avail_in = uInt(n);
      fed += n;
    };
    uint32_t crc = 0;
    bool ended = false;
    for (int64_t produced = 0; produced < size;) {
      std::vector<uint8_t> block;
      if (!TakeBlock(block)) return nullptr;  // nobody reads on
      const size_t n = size_t(std::min<int64_t>(int64_t(kBlockSize), size - produced));
      block.resize(n);
      size_t got = 0;
      while (got < n) {
        if (ended) return kShorter;
        feed();
        z.next_out = block.data() + got;
        z.avail_out = uInt(n - got);
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return kDamaged;
        got = n - z.avail_out;
        ended = rc == Z_STREAM_END;
        if (rc == Z_BUF_ERROR && (z.avail_in != 0 || fed >= input.size())) return kDamagedOrShort;
      }
      crc = ZipCrc32(crc, block.data(), n);
      produced += int64_t(n);
      Give(std::move(block));
    }
    while (!ended) {
      uint8_t probe;
      feed();
      z.next_out = &probe;
      z.avail_out = 1;
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (z.avail_out == 0) return kLonger;
      if (rc != Z_OK && rc != Z_STREAM_END) return kDamaged;
      ended = rc == Z_STREAM_END;
    }
    return crc == expectedCrc ? nullptr : kCrcDiffers;
  }
};

TXDecompressStream::TXDecompressStream(TStream& archive, int64_t dataStart, int64_t compressedSize,
                                       int64_t uncompressedSize, uint32_t expectedCrc)
    : archive_(archive),
      dataStart_(dataStart),
      compressedSize_(compressedSize),
      size_(uncompressedSize),
      expectedCrc_(expectedCrc),
      inflater_(std::make_unique<TInflater>()) {
  if (const std::span<const uint8_t> held = archive.HeldBytes();
      !held.empty() && uncompressedSize >= kAheadFrom && dataStart >= 0 &&
      dataStart + compressedSize <= int64_t(held.size())) {
    compressed_ = held.subspan(size_t(dataStart), size_t(compressedSize));
    ahead_ = std::make_unique<TAhead>(compressed_, size_, expectedCrc_);
    return;
  }
  input_.resize(static_cast<size_t>(std::min<int64_t>(kInputChunk, std::max<int64_t>(compressedSize, 1))));
  if (inflateInit2(&inflater_->z, -MAX_WBITS) != Z_OK) throw EPlatformError(u"Decompression error");
  inflater_->open = true;
}

TXDecompressStream::~TXDecompressStream() = default;

int64_t TXDecompressStream::ReadAhead(uint8_t* out, int64_t count) {
  TAhead& a = *ahead_;
  int64_t done = 0;
  while (done < count) {
    if (a.offset == a.current.size()) {
      std::unique_lock<std::mutex> guard(a.lock);
      if (!a.current.empty()) a.spare.push_back(std::move(a.current));
      a.current.clear();
      a.offset = 0;
      a.changed.notify_all();
      a.changed.wait(guard, [&a] { return !a.ready.empty() || a.finished; });
      // Finished without the block: the data ended early or is damaged.
      if (a.ready.empty()) RaiseCoreFileError(VxlErr::InvalidZipFile, a.fault != nullptr ? a.fault : kNotInflated);
      a.current = std::move(a.ready.front());
      a.ready.pop_front();
      a.changed.notify_all();
    }
    const size_t n = size_t(std::min<int64_t>(count - done, int64_t(a.current.size() - a.offset)));
    std::memcpy(out + done, a.current.data() + a.offset, n);
    a.offset += n;
    done += int64_t(n);
  }
  position_ += done;
  if (position_ == size_) {
    // The end of the data and the CRC are checked once every byte is out.
    std::unique_lock<std::mutex> guard(a.lock);
    a.changed.wait(guard, [&a] { return a.finished; });
    if (a.fault != nullptr) RaiseCoreFileError(VxlErr::InvalidZipFile, a.fault);
  }
  return done;
}

void TXDecompressStream::Restart() {
  if (ahead_) {
    ahead_.reset();
    ahead_ = std::make_unique<TAhead>(compressed_, size_, expectedCrc_);
    position_ = 0;
    return;
  }
  inflateReset(&inflater_->z);
  inflater_->z.avail_in = 0;
  consumed_ = 0;
  position_ = 0;
  crc_ = 0;
  ended_ = false;
}

// Takes the next piece of compressed data from the archive, where this entry left off.
void TXDecompressStream::ReadInput() {
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(input_.size()), compressedSize_ - consumed_);
  if (archive_.GetPosition() != dataStart_ + consumed_) archive_.SetPosition(dataStart_ + consumed_);
  ReadStreamBuffer(archive_, input_.data(), n);
  consumed_ += n;
  inflater_->z.next_in = input_.data();
  inflater_->z.avail_in = static_cast<uInt>(n);
}

// All declared bytes have been handed out: the deflate data must end here, with nothing more in it,
// and the bytes must match the CRC.
void TXDecompressStream::CheckEnd() {
  z_stream& z = inflater_->z;
  while (!ended_) {
    uint8_t probe;
    z.next_out = &probe;
    z.avail_out = 1;
    // The end marker may already be in hand: inflate is asked once more before more input is read.
    if (z.avail_in == 0 && consumed_ < compressedSize_) ReadInput();
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (z.avail_out == 0) RaiseCoreFileError(VxlErr::InvalidZipFile, kLonger);
    if (rc != Z_OK && rc != Z_STREAM_END) RaiseCoreFileError(VxlErr::InvalidZipFile, kDamaged);
    ended_ = rc == Z_STREAM_END;
  }
  if (crc_ != expectedCrc_) RaiseCoreFileError(VxlErr::InvalidZipFile, kCrcDiffers);
}

int64_t TXDecompressStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  count = std::min(count, size_ - position_);
  if (ahead_) return ReadAhead(static_cast<uint8_t*>(buffer), count);
  z_stream& z = inflater_->z;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (ended_) RaiseCoreFileError(VxlErr::InvalidZipFile, kShorter);
    // Inflate may still hold output when all input is in: it is asked before more is read.
    if (z.avail_in == 0 && consumed_ < compressedSize_) ReadInput();
    const uInt room = static_cast<uInt>(std::min<int64_t>(count - done, 1 << 30));
    z.next_out = out + done;
    z.avail_out = room;
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) RaiseCoreFileError(VxlErr::InvalidZipFile, kDamaged);
    const uInt produced = room - z.avail_out;
    crc_ = ZipCrc32(crc_, out + done, produced);
    done += produced;
    ended_ = rc == Z_STREAM_END;
    // No progress although input was there, or none is left: damaged or cut-off data.
    if (rc == Z_BUF_ERROR && (z.avail_in != 0 || consumed_ >= compressedSize_))
      RaiseCoreFileError(VxlErr::InvalidZipFile, kDamagedOrShort);
  }
  position_ += done;
  if (position_ == size_) CheckEnd();
  return done;
}

int64_t TXDecompressStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t target = SeekTarget(offset, origin, position_, size_);
  if (target < position_) Restart();
  uint8_t skip[4096];
  while (position_ < target) Read(skip, std::min<int64_t>(sizeof skip, target - position_));
  return position_;
}

}  // namespace Vexilo
