#include "Core/base/HugePageMemory.h"

#include <atomic>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace Vexilo {

namespace {

// Below this a buffer comes from the heap: a mapping of its own costs system calls that a small
// buffer's few faults do not.
constexpr size_t kLargeBufferThreshold = size_t(1) << 20;
constexpr size_t kSmallPageSize = 4096;

std::atomic<THugePageMemoryHook> g_hook{nullptr};

void Tell(int64_t bytes) {
  if (const THugePageMemoryHook hook = g_hook.load(std::memory_order_acquire)) hook(bytes);
}

// The length mapped for size bytes: whole huge pages from one huge page on, so that the last one
// is backed by a huge page too (a mapping that ends inside a huge page's stretch gets 4 KiB pages
// there, each a fault of its own); whole 4 KiB pages below, where a huge page would mostly go unused.
size_t MappedLength(size_t size) {
  const size_t unit = size >= kHugePageSize ? kHugePageSize : kSmallPageSize;
  return (size + unit - 1) & ~(unit - 1);
}

}  // namespace

void SetHugePageMemoryHook(THugePageMemoryHook hook) noexcept { g_hook.store(hook, std::memory_order_release); }

void* AllocateHugePageMemory(size_t size) noexcept {
  if (size == 0 || size > SIZE_MAX - 2 * kHugePageSize) return nullptr;
  const size_t length = MappedLength(size);
  // A mapping one huge page longer, cut to the boundary at both ends: mmap promises only the 4 KiB
  // boundary.
  const size_t reserved = length + kHugePageSize;
  void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePageSize - 1) & ~uintptr_t(kHugePageSize - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = start + reserved;
  if (aligned + length < end) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
#if defined(MADV_HUGEPAGE)
  // Refused where the kernel has no huge pages (or gives them to every mapping anyway): the memory
  // serves all the same.
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
  Tell(int64_t(size));
  return reinterpret_cast<void*>(aligned);
}

void FreeHugePageMemory(void* memory, size_t size) noexcept {
  if (memory == nullptr || size == 0) return;
  munmap(memory, MappedLength(size));
  Tell(-int64_t(size));
}

TLargeBuffer::TLargeBuffer(size_t size) : size_(size) {
  if (size >= kLargeBufferThreshold) {
    data_ = static_cast<uint8_t*>(AllocateHugePageMemory(size));
    mapped_ = data_ != nullptr;
  }
  if (data_ == nullptr) data_ = new uint8_t[size > 0 ? size : 1];
}

TLargeBuffer::TLargeBuffer(TLargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

TLargeBuffer& TLargeBuffer::operator=(TLargeBuffer&& other) noexcept {
  if (this != &other) {
    Free();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void TLargeBuffer::Free() noexcept {
  if (mapped_) {
    FreeHugePageMemory(data_, size_);
  } else {
    delete[] data_;
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

}  // namespace Vexilo
