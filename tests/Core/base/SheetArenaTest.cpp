// The memory a sheet's load lays its objects in: objects outlive the load that made them, the room
// of one freed during a load is taken again, and frees may come from any thread.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include "Core/base/SheetArena.h"

namespace Vexilo {
namespace {

// An object of the size asked for, allocated as the engine's records (on 16-byte boundaries) and
// tokens (Alignment 8) are.
template <size_t Size, size_t Alignment = 16>
struct TPiece {
  static void* operator new(size_t size) { return SheetArenaNew(size, Alignment); }
  static void operator delete(void* piece, size_t size) noexcept { SheetArenaDelete(piece, size); }
  explicit TPiece(uint8_t fill) {
    for (uint8_t& b : Bytes) b = fill;
  }
  bool Holds(uint8_t fill) const {
    for (uint8_t b : Bytes) if (b != fill) return false;
    return true;
  }
  uint8_t Bytes[Size];
};

bool Aligned(const void* p, size_t alignment = 16) { return reinterpret_cast<uintptr_t>(p) % alignment == 0; }

TEST(SheetArenaTest, ObjectsOfALoadOutliveItAndKeepTheirContent) {
  std::vector<std::unique_ptr<TPiece<40>>> small;
  std::vector<std::unique_ptr<TPiece<2000>>> large;  // beyond what blocks hold
  {
    TSheetArenaScope load;
    // Enough to fill several blocks.
    for (int i = 0; i < 5000; ++i) small.push_back(std::make_unique<TPiece<40>>(uint8_t(i)));
    for (int i = 0; i < 3; ++i) large.push_back(std::make_unique<TPiece<2000>>(uint8_t(i + 7)));
  }
  for (size_t i = 0; i < small.size(); ++i) {
    ASSERT_TRUE(Aligned(small[i].get())) << i;
    ASSERT_TRUE(small[i]->Holds(uint8_t(i))) << i;
  }
  for (size_t i = 0; i < large.size(); ++i) EXPECT_TRUE(large[i]->Holds(uint8_t(i + 7))) << i;
  // Freed in an order other than that of their making: every block goes when its last object does
  // (the address sanitizer sees any object read after its block went).
  for (size_t i = 0; i < small.size(); i += 2) small[i].reset();
  for (size_t i = 1; i < small.size(); i += 2) ASSERT_TRUE(small[i]->Holds(uint8_t(i))) << i;
  small.clear();
}

TEST(SheetArenaTest, ARoomFreedDuringALoadTakesTheNextObjectOfItsSize) {
  TSheetArenaScope load;
  auto first = std::make_unique<TPiece<24>>(1);
  void* room = first.get();
  first.reset();
  auto other = std::make_unique<TPiece<200>>(2);  // another size keeps its own rooms
  EXPECT_NE(static_cast<void*>(other.get()), room);
  auto second = std::make_unique<TPiece<24>>(3);
  EXPECT_EQ(static_cast<void*>(second.get()), room);
  EXPECT_TRUE(second->Holds(3));
  EXPECT_TRUE(other->Holds(2));
}

TEST(SheetArenaTest, ScopesNestAndObjectsMadeOutsideAnyAreHeapObjects) {
  auto outside = std::make_unique<TPiece<16>>(9);
  std::unique_ptr<TPiece<16>> outer, inner, outerAgain;
  {
    TSheetArenaScope a;
    outer = std::make_unique<TPiece<16>>(1);
    {
      TSheetArenaScope b;
      inner = std::make_unique<TPiece<16>>(2);
    }
    outerAgain = std::make_unique<TPiece<16>>(3);
  }
  // The outer scope went on laying its objects after the inner one ended.
  const auto gap = reinterpret_cast<char*>(outerAgain.get()) - reinterpret_cast<char*>(outer.get());
  EXPECT_TRUE(gap > 0 && gap <= 64) << gap;
  EXPECT_TRUE(Aligned(outside.get()));
  inner.reset();
  EXPECT_TRUE(outer->Holds(1) && outerAgain->Holds(3) && outside->Holds(9));
}

TEST(SheetArenaTest, ObjectsOnEightByteBoundariesLieSideBySideAndKeepTheirRoomsApart) {
  TSheetArenaScope load;
  std::vector<std::unique_ptr<TPiece<24, 8>>> narrow;
  for (int i = 0; i < 4; ++i) narrow.push_back(std::make_unique<TPiece<24, 8>>(uint8_t(i)));
  // No header and no padding between them (the red zone of a sanitized build aside).
  const auto step = reinterpret_cast<char*>(narrow[1].get()) - reinterpret_cast<char*>(narrow[0].get());
  EXPECT_TRUE(step == 24 || step == 40) << step;
  // A freed room off a 16-byte boundary is not given to an object that needs one.
  TPiece<24, 8>* offBoundary = Aligned(narrow[1].get()) ? narrow[2].get() : narrow[1].get();
  void* room = offBoundary;
  std::erase_if(narrow, [offBoundary](const auto& piece) { return piece.get() == offBoundary; });
  auto wide = std::make_unique<TPiece<24>>(7);
  EXPECT_NE(static_cast<void*>(wide.get()), room);
  EXPECT_TRUE(Aligned(wide.get()));
  auto again = std::make_unique<TPiece<24, 8>>(8);
  EXPECT_EQ(static_cast<void*>(again.get()), room);
  for (size_t i = 0; i < narrow.size(); ++i) EXPECT_TRUE(Aligned(narrow[i].get(), 8));
  EXPECT_TRUE(wide->Holds(7) && again->Holds(8));
}

TEST(SheetArenaTest, ObjectsMayBeFreedOnOtherThreads) {
  std::vector<std::unique_ptr<TPiece<56>>> pieces;
  {
    TSheetArenaScope load;
    for (int i = 0; i < 20000; ++i) pieces.push_back(std::make_unique<TPiece<56>>(uint8_t(i)));
  }
  // Four threads free interleaved objects, so that each block's count is lowered from all of them.
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t)
    threads.emplace_back([&pieces, t] {
      for (size_t i = t; i < pieces.size(); i += 4) pieces[i].reset();
    });
  for (std::thread& thread : threads) thread.join();
  for (const auto& piece : pieces) EXPECT_EQ(piece, nullptr);
}

// While a load lays objects in a block, every object laid there so far may be freed elsewhere: the
// block stays for the objects the load lays after them, and goes once they are freed too.
TEST(SheetArenaTest, TheBlockALoadFillsOutlivesItsObjectsFreedMeanwhileOnOtherThreads) {
  std::vector<std::unique_ptr<TPiece<24>>> later;
  {
    TSheetArenaScope load;
    for (int round = 0; round < 3; ++round) {
      std::vector<std::unique_ptr<TPiece<24>>> early;
      for (int i = 0; i < 100; ++i) early.push_back(std::make_unique<TPiece<24>>(uint8_t(i)));
      std::thread other([&early] { early.clear(); });
      other.join();
      // Laid after them in the same block.
      for (int i = 0; i < 100; ++i) later.push_back(std::make_unique<TPiece<24>>(uint8_t(round * 100 + i)));
    }
  }
  for (size_t i = 0; i < later.size(); ++i) ASSERT_TRUE(later[i]->Holds(uint8_t(i))) << i;
  std::thread other([&later] { later.clear(); });
  other.join();
}

TEST(SheetArenaTest, AFreeBatchKeepsEveryBlockUntilItsLastObjectIsCountedOff) {
  std::vector<std::unique_ptr<TPiece<48>>> pieces;
  {
    TSheetArenaScope load;
    for (int i = 0; i < 12000; ++i) pieces.push_back(std::make_unique<TPiece<48>>(uint8_t(i)));
  }
  // Every other object is freed by another thread while a batch of this one frees the rest in
  // runs that go back and forth between blocks, one run inside a nested batch. A block freed while
  // one of its objects lived, or a count the batches kept, shows as a read after free or a leak
  // under the address sanitizer.
  std::thread other([&pieces] {
    for (size_t i = 1; i < pieces.size(); i += 2) pieces[i].reset();
  });
  {
    TSheetArenaFreeBatch batch;
    for (size_t i = 0; i < pieces.size() / 2; i += 2) pieces[i].reset();
    for (size_t i = pieces.size() / 2; i < pieces.size(); i += 2) ASSERT_TRUE(pieces[i]->Holds(uint8_t(i))) << i;
    for (size_t i = pieces.size() - 2; i >= pieces.size() / 2; i -= 2) {
      pieces[i].reset();
      if (i == pieces.size() / 2 + 1000) {
        TSheetArenaFreeBatch nested;
        for (size_t j = 2; j < 40; j += 2) pieces[pieces.size() / 2 - j].reset();
      }
    }
    other.join();
    for (size_t i = 0; i < pieces.size(); ++i) ASSERT_EQ(pieces[i], nullptr) << i;
    // Objects made and freed again while the batch lives, with no load going on, are heap objects.
    auto outside = std::make_unique<TPiece<48>>(5);
    EXPECT_TRUE(outside->Holds(5));
  }
  // A later load lays its objects in blocks of its own and frees them as before.
  std::unique_ptr<TPiece<48>> later;
  {
    TSheetArenaScope load;
    later = std::make_unique<TPiece<48>>(6);
  }
  EXPECT_TRUE(later->Holds(6));
}

TEST(SheetArenaTest, AContainerKeepsItsElementsWhetherItsStorageLiesInBlocksOrOnTheHeap) {
  using TArenaVector = std::vector<uint64_t, TSheetArenaAllocator<uint64_t>>;
  std::vector<TArenaVector> rows(300);
  {
    TSheetArenaScope load;
    // Rows that grow one element at a time, past what a block holds (1 KiB) for the longer ones,
    // and a row that shrinks back by a copy.
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t i = 0; i <= r; ++i) rows[r].push_back(r * 1000 + i);
    rows[299].resize(10);
    rows[299].shrink_to_fit();
  }
  TArenaVector outside(rows[150]);  // a copy made with no load going on
  // Freed on another thread, after the load.
  std::thread other([&rows] {
    for (size_t r = 0; r < rows.size(); r += 2) TArenaVector().swap(rows[r]);
  });
  other.join();
  for (size_t r = 1; r < rows.size(); r += 2) {
    ASSERT_EQ(rows[r].size(), r == 299 ? 10u : r + 1) << r;
    for (size_t i = 0; i < rows[r].size(); ++i) ASSERT_EQ(rows[r][i], r * 1000 + i) << r;
  }
  EXPECT_EQ(outside.size(), 151u);
  EXPECT_EQ(outside.back(), 150150u);
}

TEST(SheetArenaTest, BlocksOfAClosedLoadAreTakenAgainAndFreedMemoryGoesBack) {
  constexpr uintptr_t kChunk = uintptr_t(2) << 20;  // the huge page blocks are cut from
  const auto chunkOf = [](const void* p) { return reinterpret_cast<uintptr_t>(p) & ~(kChunk - 1); };
  // Objects enough for several chunks; one object is kept from the first load.
  std::vector<std::unique_ptr<TPiece<1000>>> first;
  {
    TSheetArenaScope load;
    for (int i = 0; i < 8000; ++i) first.push_back(std::make_unique<TPiece<1000>>(uint8_t(i)));
  }
  const uintptr_t keptChunk = chunkOf(first[0].get());
  const uintptr_t lastChunk = chunkOf(first.back().get());
  ASSERT_NE(lastChunk, keptChunk);
  std::unique_ptr<TPiece<1000>> kept = std::move(first[0]);
  first.clear();  // every block but the kept object's goes back, and the chunks left empty with them
  unsigned char resident = 0;
  EXPECT_EQ(mincore(reinterpret_cast<void*>(lastChunk), 4096, &resident), -1);
  EXPECT_EQ(errno, ENOMEM);  // no longer mapped
  // The next load takes the rooms of the kept object's chunk before any other.
  std::vector<std::unique_ptr<TPiece<1000>>> second;
  {
    TSheetArenaScope load;
    for (int i = 0; i < 8000; ++i) second.push_back(std::make_unique<TPiece<1000>>(uint8_t(i + 1)));
  }
  EXPECT_EQ(chunkOf(second[0].get()), keptChunk);
  EXPECT_TRUE(kept->Holds(0));
  for (size_t i = 0; i < second.size(); ++i) ASSERT_TRUE(second[i]->Holds(uint8_t(i + 1))) << i;
}

}  // namespace
}  // namespace Vexilo
