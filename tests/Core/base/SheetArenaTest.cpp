// The memory a sheet's load lays its objects in: objects outlive the load that made them, the room
// of one freed during a load is taken again, and frees may come from any thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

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

// A row's cells: a vector that grows during a load lies in the load's block beside its records, goes
// on growing onto the heap past what a block holds, and keeps its elements through both moves and
// through changes after the load ended (the address sanitizer sees a room freed twice or read after
// its block went).
TEST(SheetArenaTest, AContainerGrowsInTheBlocksOfALoadAndOnTheHeapAfterIt) {
  using TCells = std::vector<uint64_t, TSheetArenaAllocator<uint64_t>>;
  std::vector<TCells> rows(3);
  std::unique_ptr<TPiece<16, 8>> record;
  {
    TSheetArenaScope load;
    record = std::make_unique<TPiece<16, 8>>(5);
    rows[0].reserve(10);
    for (uint64_t i = 0; i < 10; ++i) rows[0].push_back(i);
    for (uint64_t i = 0; i < 500; ++i) rows[1].push_back(i * 3);  // past 1 KiB: onto the heap
    rows[2] = rows[0];
    const auto blockOf = [](const void* p) { return reinterpret_cast<uintptr_t>(p) >> 16; };
    EXPECT_EQ(blockOf(rows[0].data()), blockOf(record.get()));
    // Laid right after the record (the red zone of a sanitized build aside).
    const auto step = reinterpret_cast<const char*>(rows[0].data()) - reinterpret_cast<const char*>(record.get());
    EXPECT_TRUE(step == 16 || step == 32) << step;
    EXPECT_TRUE(Aligned(rows[0].data(), 8));
  }
  record.reset();
  for (uint64_t i = 10; i < 300; ++i) rows[0].push_back(i);
  rows[2].erase(rows[2].begin(), rows[2].begin() + 4);
  rows[2].shrink_to_fit();
  ASSERT_EQ(rows[0].size(), 300u);
  for (uint64_t i = 0; i < 300; ++i) ASSERT_EQ(rows[0][i], i);
  ASSERT_EQ(rows[1].size(), 500u);
  for (uint64_t i = 0; i < 500; ++i) ASSERT_EQ(rows[1][i], i * 3);
  EXPECT_EQ(rows[2], TCells({4, 5, 6, 7, 8, 9}));
}

// A load that goes past its first blocks maps its later ones apart from the heap, counted while in
// use; they go back when their objects do, whichever thread frees them, and the count with them.
TEST(SheetArenaTest, ABigLoadTakesItsLaterBlocksApartFromTheHeapAndGivesThemBack) {
  const int64_t before = SheetArenaStretchBytes();
  std::vector<std::unique_ptr<TPiece<200>>> pieces;
  {
    TSheetArenaScope load;
    for (int i = 0; i < 40000; ++i) pieces.push_back(std::make_unique<TPiece<200>>(uint8_t(i)));
    // 8 MB of objects: all but the first half megabyte lie in mapped blocks.
    EXPECT_GE(SheetArenaStretchBytes() - before, int64_t(6) << 20);
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    ASSERT_TRUE(Aligned(pieces[i].get())) << i;
    ASSERT_TRUE(pieces[i]->Holds(uint8_t(i))) << i;
  }
  std::thread other([&pieces] {
    for (size_t i = 0; i < pieces.size(); i += 2) pieces[i].reset();
  });
  other.join();
  for (size_t i = 1; i < pieces.size(); i += 2) ASSERT_TRUE(pieces[i]->Holds(uint8_t(i))) << i;
  pieces.clear();
  EXPECT_EQ(SheetArenaStretchBytes(), before);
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

}  // namespace
}  // namespace Vexilo
