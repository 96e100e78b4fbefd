#include "XlsAdapter/openxml/CompressStream.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {
// Full blocks waiting for the worker: the writer waits when this many are queued, which bounds the
// memory of a save whose writer outruns deflate.
constexpr size_t kMaxQueuedBlocks = 4;
}  // namespace

struct TXCompressStream::TDeflater {
  z_stream z{};
  bool open = false;
  ~TDeflater() {
    if (open) deflateEnd(&z);
  }
};

struct TXCompressStream::TWorker {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::vector<uint8_t>> queued;
  std::vector<std::vector<uint8_t>> spare;  // deflated blocks, reused for filling
  bool busy = false;                        // a block is being deflated
  bool stop = false;
  std::exception_ptr failure;
  std::thread thread;
};

TXCompressStream::TXCompressStream(TStream& archive, int64_t dataStart)
    : TZipEntryWriteStream(dataStart), archive_(archive), deflater_(std::make_unique<TDeflater>()) {
  output_.resize(64 * 1024);
  if (deflateInit2(&deflater_->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw EPlatformError(u"Compression error");
  }
  deflater_->open = true;
}

TXCompressStream::~TXCompressStream() {
  if (!worker_) return;
  {
    std::lock_guard<std::mutex> guard(worker_->lock);
    worker_->stop = true;
  }
  worker_->changed.notify_all();
  worker_->thread.join();
}

// Runs deflate over the pending input and appends what it produces to the archive.
void TXCompressStream::Deflate(int flush) {
  z_stream& z = deflater_->z;
  for (;;) {
    z.next_out = output_.data();
    z.avail_out = static_cast<uInt>(output_.size());
    const int rc = deflate(&z, flush);
    if (rc == Z_STREAM_ERROR) throw EPlatformError(u"Compression error");
    const int64_t produced = static_cast<int64_t>(output_.size() - z.avail_out);
    if (produced > 0) {
      if (archive_.GetPosition() != dataStart_ + written_) archive_.SetPosition(dataStart_ + written_);
      WriteStreamBuffer(archive_, output_.data(), produced);
      written_ += produced;
    }
    if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) return;
  }
}

void TXCompressStream::DeflateBlock(const std::vector<uint8_t>& block) {
  if (block.empty()) return;
  AddToCrc(block.data(), int64_t(block.size()));
  z_stream& z = deflater_->z;
  z.next_in = const_cast<Bytef*>(block.data());
  z.avail_in = static_cast<uInt>(block.size());
  Deflate(Z_NO_FLUSH);
}

void TXCompressStream::WorkerLoop() {
  TWorker& w = *worker_;
  std::unique_lock<std::mutex> guard(w.lock);
  for (;;) {
    w.changed.wait(guard, [&w] { return w.stop || !w.queued.empty(); });
    if (w.stop) return;
    std::vector<uint8_t> block = std::move(w.queued.front());
    w.queued.pop_front();
    w.busy = true;
    const bool failed = w.failure != nullptr;
    guard.unlock();
    std::exception_ptr failure;
    if (!failed) {
      try {
        DeflateBlock(block);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    block.clear();
    guard.lock();
    if (failure) w.failure = failure;
    w.spare.push_back(std::move(block));
    w.busy = false;
    w.changed.notify_all();
  }
}

void TXCompressStream::HandOver() {
  if (!worker_) {
    worker_ = std::make_unique<TWorker>();
    worker_->thread = std::thread([this] { WorkerLoop(); });
  }
  TWorker& w = *worker_;
  std::unique_lock<std::mutex> guard(w.lock);
  w.changed.wait(guard, [&w] { return w.queued.size() < kMaxQueuedBlocks || w.failure; });
  if (w.failure) std::rethrow_exception(w.failure);
  w.queued.push_back(std::move(block_));
  block_.clear();
  if (!w.spare.empty()) {
    block_ = std::move(w.spare.back());
    w.spare.pop_back();
  }
  guard.unlock();
  w.changed.notify_all();
}

void TXCompressStream::Drain() {
  if (!worker_) return;
  TWorker& w = *worker_;
  std::unique_lock<std::mutex> guard(w.lock);
  w.changed.wait(guard, [&w] { return (w.queued.empty() && !w.busy) || w.failure; });
  if (w.failure) std::rethrow_exception(w.failure);
}

int64_t TXCompressStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (finished_) throw EPlatformError(u"Stream write error");
  auto* bytes = static_cast<const uint8_t*>(buffer);
  int64_t left = count;
  while (left > 0) {
    if (block_.capacity() < kBlockSize) block_.reserve(kBlockSize);
    const size_t n = size_t(std::min<int64_t>(left, int64_t(kBlockSize - block_.size())));
    block_.insert(block_.end(), bytes, bytes + n);
    bytes += n;
    left -= int64_t(n);
    if (block_.size() == kBlockSize) HandOver();
  }
  count_ += count;
  return count;
}

int64_t TXCompressStream::Seek(int64_t offset, TSeekOrigin origin) {
  Drain();
  CheckSeek(offset, origin, written_, written_);
  return written_;
}

int64_t TXCompressStream::GetSize() {
  Drain();
  return written_;
}

void TXCompressStream::Finish() {
  if (finished_) return;
  finished_ = true;
  // The last block and the end of the stream are deflated here, with the worker idle.
  Drain();
  DeflateBlock(block_);
  block_ = {};
  deflater_->z.avail_in = 0;
  Deflate(Z_FINISH);
}

}  // namespace Vexilo
