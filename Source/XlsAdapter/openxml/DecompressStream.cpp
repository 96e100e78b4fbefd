#include "XlsAdapter/openxml/DecompressStream.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Core/errors/CoreErrors.h"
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

// ISA-L's inflater over raw deflate data (no zlib or gzip wrapper): on sheet parts about twice as
// fast as zlib's, and the same bytes. Both ways of reading an entry go through Fill and CheckEnd,
// which give the inflater its next piece of input through refill (false: the entry has no more).
struct TXDecompressStream::TInflater {
  inflate_state state;

  TInflater() { Reset(); }
  void Reset() {
    isal_inflate_init(&state);
    state.crc_flag = ISAL_DEFLATE;
  }
  void Give(const uint8_t* input, size_t count) {
    state.next_in = const_cast<uint8_t*>(input);
    state.avail_in = uint32_t(count);
  }
  bool Ended() const { return state.block_state == ISAL_BLOCK_FINISH; }

  // One call of the library into out[0, room): a negative result is damaged data. It moved when it
  // took input, wrote output or went on to another part of a block; not moving, it needs input.
  struct TStep {
    int result;
    size_t produced;
    bool moved;
  };
  TStep Step(uint8_t* out, size_t room) {
    const uint32_t inputBefore = state.avail_in;
    const isal_block_state blockBefore = state.block_state;
    state.next_out = out;
    state.avail_out = uint32_t(room);
    const int result = isal_inflate(&state);
    const size_t produced = room - state.avail_out;
    return {result, produced, produced != 0 || state.avail_in != inputBefore || state.block_state != blockBefore};
  }

  // Inflates exactly count bytes into out; null, or what is wrong with the data.
  template <class TRefill>
  const char16_t* Fill(uint8_t* out, size_t count, TRefill&& refill) {
    for (size_t got = 0; got < count;) {
      if (Ended()) return kShorter;
      if (state.avail_in == 0) refill();
      const TStep step = Step(out + got, std::min<size_t>(count - got, size_t(1) << 30));
      if (step.result < 0) return kDamaged;
      got += step.produced;
      // Stuck although input was there, or none is left: damaged or cut-off data.
      if (!step.moved && !Ended()) return kDamagedOrShort;
    }
    return nullptr;
  }

  // All declared bytes are out: the deflate data must end here, with nothing more in it.
  template <class TRefill>
  const char16_t* CheckEnd(TRefill&& refill) {
    while (!Ended()) {
      if (state.avail_in == 0) refill();
      uint8_t probe;
      const TStep step = Step(&probe, 1);
      if (step.produced != 0) return kLonger;
      if (step.result < 0 || (!step.moved && !Ended())) return kDamaged;
    }
    return nullptr;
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
    const auto inflater = std::make_unique<TInflater>();
    size_t fed = 0;
    const auto refill = [&] {
      const size_t n = std::min<size_t>(input.size() - fed, size_t(1) << 30);
      inflater->Give(input.data() + fed, n);
      fed += n;
    };
    uint32_t crc = 0;
    for (int64_t produced = 0; produced < size;) {
      std::vector<uint8_t> block;
      if (!TakeBlock(block)) return nullptr;  // nobody reads on
      const size_t n = size_t(std::min<int64_t>(int64_t(kBlockSize), size - produced));
      block.resize(n);
      if (const char16_t* fault = inflater->Fill(block.data(), n, refill)) return fault;
      crc = ZipCrc32(crc, block.data(), n);
      produced += int64_t(n);
      Give(std::move(block));
    }
    if (const char16_t* fault = inflater->CheckEnd(refill)) return fault;
    return crc == expectedCrc ? nullptr : kCrcDiffers;
  }
};

TXDecompressStream::TXDecompressStream(TStream& archive, int64_t dataStart, int64_t compressedSize,
                                       int64_t uncompressedSize, uint32_t expectedCrc)
    : archive_(archive),
      dataStart_(dataStart),
      compressedSize_(compressedSize),
      size_(uncompressedSize),
      expectedCrc_(expectedCrc) {
  if (const std::span<const uint8_t> held = archive.HeldBytes();
      !held.empty() && uncompressedSize >= kAheadFrom && dataStart >= 0 &&
      dataStart + compressedSize <= int64_t(held.size())) {
    compressed_ = held.subspan(size_t(dataStart), size_t(compressedSize));
    ahead_ = std::make_unique<TAhead>(compressed_, size_, expectedCrc_);
    return;
  }
  input_.resize(static_cast<size_t>(std::min<int64_t>(kInputChunk, std::max<int64_t>(compressedSize, 1))));
  inflater_ = std::make_unique<TInflater>();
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
  inflater_->Reset();
  consumed_ = 0;
  position_ = 0;
  crc_ = 0;
}

// Gives the inflater the next piece of compressed data from the archive, where this entry left off
// (none once the entry's data is all taken).
void TXDecompressStream::ReadInput() {
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(input_.size()), compressedSize_ - consumed_);
  if (n > 0) {
    if (archive_.GetPosition() != dataStart_ + consumed_) archive_.SetPosition(dataStart_ + consumed_);
    ReadStreamBuffer(archive_, input_.data(), n);
    consumed_ += n;
  }
  inflater_->Give(input_.data(), size_t(n));
}

int64_t TXDecompressStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  count = std::min(count, size_ - position_);
  if (ahead_) return ReadAhead(static_cast<uint8_t*>(buffer), count);
  auto* out = static_cast<uint8_t*>(buffer);
  const auto refill = [this] { ReadInput(); };
  if (const char16_t* fault = inflater_->Fill(out, size_t(count), refill))
    RaiseCoreFileError(VxlErr::InvalidZipFile, fault);
  crc_ = ZipCrc32(crc_, out, size_t(count));
  position_ += count;
  if (position_ == size_) {
    // All declared bytes are out: the data must end here and match the CRC.
    if (const char16_t* fault = inflater_->CheckEnd(refill)) RaiseCoreFileError(VxlErr::InvalidZipFile, fault);
    if (crc_ != expectedCrc_) RaiseCoreFileError(VxlErr::InvalidZipFile, kCrcDiffers);
  }
  return count;
}

int64_t TXDecompressStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t target = SeekTarget(offset, origin, position_, size_);
  if (target < position_) Restart();
  uint8_t skip[4096];
  while (position_ < target) Read(skip, std::min<int64_t>(sizeof skip, target - position_));
  return position_;
}

}  // namespace Vexilo
