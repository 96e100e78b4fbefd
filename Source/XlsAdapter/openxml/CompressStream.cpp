#include "XlsAdapter/openxml/CompressStream.h"

#include <zlib.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/openxml/BlockDeflater.h"

namespace Vexilo {

namespace {

// What a deflate match may reach back: the dictionary a block takes from the data before it.
constexpr size_t kWindow = 32 * 1024;
// Workers of one entry: one per processor, at most this many. The writer waits whenever deflate
// lags behind (deflate at the default level is slower than writing the markup), so it seldom holds
// a processor the workers could use; with one worker less, one processor of two idles then.
constexpr unsigned kMaxWorkers = 3;

// The processors the calling thread may run on: under taskset or a container's cpuset that is fewer
// than the machine has, and more workers than that would only take turns.
unsigned AllowedProcessors() {
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return unsigned(CPU_COUNT(&allowed));
#endif
  return std::thread::hardware_concurrency();
}

}  // namespace

// A full block handed over: deflated by a worker into the front of output, with the CRC of its data.
// Jobs appended are used again for later blocks, their buffers as they are.
struct TXCompressStream::TJob {
  std::vector<uint8_t> input;
  std::vector<uint8_t> dictionary;
  std::vector<uint8_t> output;
  size_t outputSize = 0;
  uint32_t crc = 0;
  bool done = false;
};

struct TXCompressStream::TWorkers {
  explicit TWorkers(TDeflateLevel deflateLevel) : level(deflateLevel) {}

  const TDeflateLevel level;
  std::mutex lock;
  std::condition_variable changed;
  // Blocks handed over and not yet appended to the archive, in the entry's order; those before
  // `taken` are with a worker or done.
  std::deque<std::unique_ptr<TJob>> jobs;
  size_t taken = 0;
  std::vector<std::unique_ptr<TJob>> spare;  // jobs appended, used again
  std::exception_ptr failure;
  bool stop = false;
  std::vector<std::thread> threads;

  // Blocks waiting at most before the writer waits for the first: bounds a save's memory when
  // the writer outruns deflate.
  size_t MaxQueued() const { return 2 * threads.size() + 2; }

  void Run() {
    std::unique_ptr<TBlockDeflater> deflater;
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      changed.wait(guard, [this] { return stop || taken < jobs.size(); });
      if (stop) return;
      TJob& job = *jobs[taken++];
      guard.unlock();
      std::exception_ptr failed;
      try {
        if (!deflater) deflater = TBlockDeflater::Create(level);
        job.crc = ZipCrc32(0, job.input.data(), job.input.size());
        job.outputSize = deflater->Deflate(job.dictionary, job.input, false, job.output);
      } catch (...) {
        failed = std::current_exception();
      }
      guard.lock();
      if (failed && !failure) failure = failed;
      job.done = true;
      changed.notify_all();
    }
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> guard(lock);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads) t.join();
    threads.clear();
  }
};

unsigned TXCompressStream::WorkerCount() {
  const unsigned processors = AllowedProcessors();
  return std::clamp(processors, 1u, kMaxWorkers);
}

TXCompressStream::TXCompressStream(TStream& archive, int64_t dataStart, TDeflateLevel level)
    : TZipEntryWriteStream(dataStart), archive_(archive), level_(level) {}

TXCompressStream::~TXCompressStream() {
  if (workers_) workers_->Stop();
}

void TXCompressStream::AppendToArchive(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  if (archive_.GetPosition() != dataStart_ + written_) archive_.SetPosition(dataStart_ + written_);
  WriteStreamBuffer(archive_, bytes, int64_t(count));
  written_ += int64_t(count);
}

bool TXCompressStream::WriteFirst(size_t waitAbove) {
  if (!workers_) return false;
  TWorkers& w = *workers_;
  std::unique_ptr<TJob> job;
  {
    std::unique_lock<std::mutex> guard(w.lock);
    if (w.jobs.empty() || (!w.jobs.front()->done && w.jobs.size() <= waitAbove)) {
      if (w.failure) std::rethrow_exception(w.failure);
      return false;
    }
    w.changed.wait(guard, [&w] { return w.jobs.front()->done || w.failure; });
    if (w.failure) std::rethrow_exception(w.failure);
    job = std::move(w.jobs.front());
    w.jobs.pop_front();
    --w.taken;
  }
  crc_ = uint32_t(crc32_combine(crc_, job->crc, z_off_t(job->input.size())));
  AppendToArchive(job->output.data(), job->outputSize);
  job->done = false;
  std::lock_guard<std::mutex> guard(w.lock);
  w.spare.push_back(std::move(job));
  return true;
}

void TXCompressStream::HandOver() {
  if (!workers_) {
    workers_ = std::make_unique<TWorkers>(level_);
    const unsigned count = WorkerCount();
    for (unsigned i = 0; i < count; ++i) workers_->threads.emplace_back([w = workers_.get()] { w->Run(); });
  }
  TWorkers& w = *workers_;
  std::unique_ptr<TJob> job;
  {
    std::lock_guard<std::mutex> guard(w.lock);
    if (!w.spare.empty()) {
      job = std::move(w.spare.back());
      w.spare.pop_back();
    }
  }
  if (!job) job = std::make_unique<TJob>();
  job->dictionary.assign(window_.begin(), window_.end());
  window_.assign(block_.end() - int64_t(std::min(kWindow, block_.size())), block_.end());
  // The block goes with the job; the job's last block (appended long ago) is filled next.
  std::swap(job->input, block_);
  block_.clear();
  {
    std::lock_guard<std::mutex> guard(w.lock);
    w.jobs.push_back(std::move(job));
  }
  w.changed.notify_all();
  // Append what is done; wait only while too many blocks are queued.
  while (WriteFirst(w.MaxQueued())) {
  }
}

int64_t TXCompressStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (finished_) throw EPlatformError(u"Stream write error");
  auto* bytes = static_cast<const uint8_t*>(buffer);
  int64_t left = count;
  while (left > 0) {
    // A full block goes only when more data follows it: an entry of one block is deflated whole.
    if (block_.size() == kBlockSize) HandOver();
    if (block_.capacity() < kBlockSize) block_.reserve(kBlockSize);
    const size_t n = size_t(std::min<int64_t>(left, int64_t(kBlockSize - block_.size())));
    block_.insert(block_.end(), bytes, bytes + n);
    bytes += n;
    left -= int64_t(n);
  }
  count_ += count;
  return count;
}

int64_t TXCompressStream::Seek(int64_t offset, TSeekOrigin origin) {
  while (WriteFirst(0)) {
  }
  CheckSeek(offset, origin, written_, written_);
  return written_;
}

int64_t TXCompressStream::GetSize() {
  while (WriteFirst(0)) {
  }
  return written_;
}

void TXCompressStream::Finish() {
  if (finished_) return;
  finished_ = true;
  while (WriteFirst(0)) {
  }
  if (workers_) workers_->Stop();
  // The last block ends the stream, deflated here.
  AddToCrc(block_.data(), int64_t(block_.size()));
  std::vector<uint8_t> output;
  const size_t used = TBlockDeflater::Create(level_)->Deflate(window_, block_, true, output);
  AppendToArchive(output.data(), used);
  block_ = {};
  window_ = {};
}

}  // namespace Vexilo
