// Huge-page memory for large buffers: on the boundary promised, zeroed, writable through its whole
// length, and a buffer's bytes move with it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#include <sys/mman.h>

#include "Core/base/HugePageMemory.h"

namespace Vexilo {
namespace {

TEST(HugePageMemory, MemoryLiesOnTheBoundaryAndIsZeroedAndWritableThroughout) {
  // Less than, just one and several huge pages, and a length that ends inside a 4 KiB page.
  for (const size_t size : {size_t(1), size_t(4096), kHugePageSize, 3 * kHugePageSize + 4097}) {
    SCOPED_TRACE(size);
    auto* memory = static_cast<uint8_t*>(AllocateHugePageMemory(size));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % kHugePageSize, 0u);
    for (size_t at = 0; at < size; at += 4096) ASSERT_EQ(memory[at], 0) << at;
    EXPECT_EQ(memory[size - 1], 0);
    std::memset(memory, 0xA5, size);
    EXPECT_EQ(memory[size - 1], 0xA5);
    FreeHugePageMemory(memory, size);
  }
  EXPECT_EQ(AllocateHugePageMemory(0), nullptr);
  EXPECT_EQ(AllocateHugePageMemory(SIZE_MAX - 10), nullptr);  // more than an address space holds
  FreeHugePageMemory(nullptr, 100);                            // nothing to free
}

// Whether the 4 KiB page at address is mapped in this process.
bool IsMapped(uintptr_t address) {
  unsigned char present = 0;
  return mincore(reinterpret_cast<void*>(address & ~uintptr_t(4095)), 4096, &present) == 0;
}

// A length of whole huge pages and one that ends inside a huge page, inside a 4 KiB page, or is
// smaller than a huge page: what is mapped reaches to the next huge-page boundary (from a huge page
// on, so that its last stretch is a huge page too) and is all gone once freed, nothing of the room
// the mapping was cut from left behind within it.
TEST(HugePageMemory, MappingsEndOnABoundaryAndLeaveNothingWhenFreed) {
  for (const size_t size : {size_t(4097), kHugePageSize, 3 * kHugePageSize + 4097, 3 * kHugePageSize + 1234567}) {
    SCOPED_TRACE(size);
    auto* memory = static_cast<uint8_t*>(AllocateHugePageMemory(size));
    ASSERT_NE(memory, nullptr);
    const auto start = reinterpret_cast<uintptr_t>(memory);
    const size_t unit = size >= kHugePageSize ? kHugePageSize : 4096;
    const size_t mapped = (size + unit - 1) / unit * unit;
    EXPECT_TRUE(IsMapped(start + mapped - 1));
    FreeHugePageMemory(memory, size);
    for (uintptr_t at = start; at < start + mapped; at += 4096)
      ASSERT_FALSE(IsMapped(at)) << "still mapped at +" << at - start;
  }
}

TEST(HugePageMemory, LargeBuffersAreMappedSmallOnesComeFromTheHeapAndBothMove) {
  const struct {
    size_t Size;
    bool Mapped;
  } cases[] = {{0, false}, {1, false}, {(size_t(1) << 20) - 1, false}, {size_t(1) << 20, true}, {5'000'001, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Size);
    TLargeBuffer buffer(c.Size);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer.size(), c.Size);
    EXPECT_EQ(buffer.InHugePageMemory(), c.Mapped);
    for (size_t at = 0; at < c.Size; ++at) buffer.data()[at] = uint8_t(at * 7);
    const uint8_t* bytes = buffer.data();
    TLargeBuffer moved(std::move(buffer));
    EXPECT_FALSE(buffer);  // NOLINT(bugprone-use-after-move): the moved-from buffer holds nothing
    EXPECT_EQ(moved.data(), bytes);
    TLargeBuffer assigned(64);
    assigned = std::move(moved);  // the 64 bytes it held go
    ASSERT_EQ(assigned.size(), c.Size);
    for (size_t at = 0; at < c.Size; ++at) ASSERT_EQ(assigned.data()[at], uint8_t(at * 7)) << at;
  }
}

std::atomic<int64_t> g_heard{0};

TEST(HugePageMemory, TheHookHearsOfEveryMappingAndItsFree) {
  SetHugePageMemoryHook([](int64_t bytes) { g_heard += bytes; });
  void* memory = AllocateHugePageMemory(3 * kHugePageSize);
  EXPECT_EQ(g_heard.load(), int64_t(3 * kHugePageSize));
  {
    TLargeBuffer large(size_t(5) << 20);
    TLargeBuffer small(1000);  // from the heap: not heard of
    EXPECT_EQ(g_heard.load(), int64_t(3 * kHugePageSize + (size_t(5) << 20)));
  }
  FreeHugePageMemory(memory, 3 * kHugePageSize);
  EXPECT_EQ(g_heard.load(), 0);
  SetHugePageMemoryHook(nullptr);
  FreeHugePageMemory(AllocateHugePageMemory(4096), 4096);
  EXPECT_EQ(g_heard.load(), 0);
}

}  // namespace
}  // namespace Vexilo
