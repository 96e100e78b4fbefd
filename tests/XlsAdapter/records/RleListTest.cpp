/*
 * Checks a list that stores values for index ranges as runs, using runs that carry a single
 * letter. The main test is a table: each case fills a list through Add, applies one change and
 * compares the list's text form with the expected runs. The other tests cover ApplyRange with its
 * two callbacks, and the positions that Find and Search report for hits and misses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XlsAdapter/records/RleList.h"

namespace Vexilo {
namespace {

class TLetterRun : public TRleItem {
 public:
  TLetterRun(int32_t first, int32_t last, char value) : TRleItem(first, last), Value(value) {}
  char Value;
  bool SameValue(const TRleItem* other) const override {
    // The cast gives null for a null pointer or another run type, and both then count as a
    // different value, so such runs are not joined.
    const auto* run = dynamic_cast<const TLetterRun*>(other);
    return run && run->Value == Value;
  }
  std::unique_ptr<TRleItem> Clone() const override { return std::make_unique<TLetterRun>(*this); }
};

using TList = TRleList<TLetterRun>;
// The limit is itself a valid index: runs may cover 0 to 16384 inclusive.
constexpr int32_t kLimit = 16384;

// Runs written as "[first..last]V", separated by blanks.
std::string Runs(const TList& list) {
  // An empty list gives empty text, which is what the cases that end with no runs expect.
  std::string text;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TLetterRun& run = *list.GetItem(i);
    if (!text.empty()) text += ' ';
    text += "[" + std::to_string(run.First) + ".." + std::to_string(run.Last) + "]" + run.Value;
  }
  return text;
}

void Add(TList& list, int32_t first, int32_t last, char value) {
  list.Add(std::make_unique<TLetterRun>(first, last, value));
}

struct TRunCase {
  const char* what;
  // Kept by value and cloned into the list, since the list owns its items and the table is const.
  std::vector<TLetterRun> start;
  std::function<void(TList&)> change;
  std::string expected;
};

TEST(RleList, OperationsKeepRunsDisjointAndJoinEqualNeighbours) {
  // RemoveIndexes and InsertIndexes take a first index and a count. Removing 2 at 4 drops 4 and 5,
  // so a run at 6 moves to 4 and joins [0..3]; its end at 16384 stays there, because a run that
  // reaches the limit keeps reaching it. Inserting 3 at 5 splits [0..9] into [0..4] and [8..12].
  // Inserting 10 at 0 turns [16370..16380] into [16380..16384], and the run from 16382 would start
  // at 16392, so it disappears. Moving an index without a value clears the target too.
  const TRunCase cases[] = {
      {"add to an empty list", {}, [](TList& l) { Add(l, 5, 9, 'A'); }, "[5..9]A"},
      {"add an equal run that touches", {{5, 9, 'A'}}, [](TList& l) { Add(l, 10, 12, 'A'); }, "[5..12]A"},
      {"add another value that touches", {{5, 9, 'A'}}, [](TList& l) { Add(l, 10, 12, 'B'); }, "[5..9]A [10..12]B"},
      {"add equal run touching before", {{5, 9, 'A'}}, [](TList& l) { Add(l, 2, 4, 'A'); }, "[2..9]A"},
      {"add inside a run", {{0, 9, 'A'}}, [](TList& l) { Add(l, 3, 4, 'B'); }, "[0..2]A [3..4]B [5..9]A"},
      {"add over several runs", {{2, 3, 'B'}, {5, 30, 'C'}}, [](TList& l) { Add(l, 0, 20, 'A'); },
       "[0..20]A [21..30]C"},
      {"add joins the equal run it reaches", {{0, 3, 'A'}, {6, 9, 'B'}}, [](TList& l) { Add(l, 4, 7, 'B'); },
       "[0..3]A [4..9]B"},
      {"add is clipped to the limit", {}, [](TList& l) { Add(l, -3, 20000, 'A'); }, "[0..16384]A"},
      {"add wholly beyond the limit", {}, [](TList& l) { Add(l, 20000, 30000, 'A'); }, ""},
      {"remove joins what it lets touch", {{0, 3, 'A'}, {6, 16384, 'A'}}, [](TList& l) { l.RemoveIndexes(4, 2); },
       "[0..16384]A"},
      {"remove inside a run", {{0, 9, 'A'}}, [](TList& l) { l.RemoveIndexes(4, 2); }, "[0..7]A"},
      {"remove a whole run", {{0, 1, 'A'}, {4, 5, 'B'}, {8, 9, 'C'}}, [](TList& l) { l.RemoveIndexes(3, 4); },
       "[0..1]A [4..5]C"},
      {"insert splits without joining", {{0, 9, 'A'}}, [](TList& l) { l.InsertIndexes(5, 3); }, "[0..4]A [8..12]A"},
      {"insert at a run's start moves it", {{5, 9, 'A'}}, [](TList& l) { l.InsertIndexes(5, 2); }, "[7..11]A"},
      {"inserted runs are clipped to the limit", {{16370, 16380, 'A'}, {16382, 16384, 'B'}},
       [](TList& l) { l.InsertIndexes(0, 10); }, "[16380..16384]A"},
      {"clear the middle of runs", {{0, 5, 'A'}, {6, 9, 'B'}, {10, 20, 'C'}}, [](TList& l) { l.ClearRange(3, 12); },
       "[0..2]A [13..20]C"},
      {"move from an empty index clears both", {{4, 4, 'A'}}, [](TList& l) { l.MoveIndex(9, 4); }, ""},
      {"move an index's value", {{0, 2, 'A'}}, [](TList& l) { l.MoveIndex(1, 5); }, "[0..0]A [2..2]A [5..5]A"},
      {"copy an index's value", {{0, 0, 'A'}}, [](TList& l) { l.CopyIndex(0, 1); }, "[0..1]A"},
      {"copy beyond the limit does nothing", {{0, 0, 'A'}}, [](TList& l) { l.CopyIndex(0, kLimit + 1); }, "[0..0]A"},
  };
  for (const auto& c : cases) {
    TList list(kLimit);
    // The starting runs pass through the same clipping and joining as later ones, so a case should
    // list them already disjoint and unjoined.
    for (const auto& run : c.start) list.Add(std::make_unique<TLetterRun>(run));
    c.change(list);
    EXPECT_EQ(Runs(list), c.expected) << c.what;
  }
}

TEST(RleList, ApplyRangeChangesCoveredStretchesAndAsksForUncoveredOnes) {
  TList list(kLimit);
  Add(list, 2, 3, 'A');
  const auto setB = [](TLetterRun& run) { run.Value = 'B'; };
  // The first callback is asked for a run for each uncovered stretch. Returning null leaves the
  // stretch uncovered, so just the existing run changes.
  list.ApplyRange(0, 9, [](int32_t, int32_t) { return std::unique_ptr<TLetterRun>(); }, setB);
  EXPECT_EQ(Runs(list), "[2..3]B");

  Add(list, 6, 7, 'C');
  std::vector<std::pair<int32_t, int32_t>> asked;
  // The list now holds [2..3]B and [6..7]C, so within 1 to 12 the gaps are 1, 4 to 5 and 8 to 12.
  // New runs arrive as Z and end as D, which shows that the change callback also runs on those
  // just created; existing runs end as E.
  list.ApplyRange(
      1, 12,
      [&](int32_t first, int32_t last) {
        asked.push_back({first, last});
        return std::make_unique<TLetterRun>(first, last, 'Z');
      },
      [](TLetterRun& run) { run.Value = run.Value == 'Z' ? 'D' : 'E'; });
  EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {4, 5}, {8, 12}}));
  EXPECT_EQ(Runs(list), "[1..1]D [2..3]E [4..5]D [6..7]E [8..12]D");
}

TEST(RleList, FindReportsTheRunOrTheInsertionPoint) {
  TList list(kLimit);
  Add(list, 2, 3, 'A');
  Add(list, 8, 9, 'B');
  int32_t position = 99;
  // On a miss the position is that of the last run before the index, or -1 if there is none. A new
  // run therefore belongs at position + 1: for index 5 the position is 0, between the two runs.
  EXPECT_EQ(list.Find(0, position), nullptr);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(list.Find(9, position)->Value, 'B');
  EXPECT_EQ(position, 1);
  EXPECT_EQ(list.Find(5, position), nullptr);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(list.Find(-1, position), nullptr);
  EXPECT_EQ(list.Search(8), 1);
  // Search reports a miss as the complement of the insertion index: ~1 is -2, which is negative
  // and so cannot be mistaken for a hit.
  EXPECT_EQ(list.Search(5), ~1);

  TList copy(kLimit);
  copy.AppendCopies(list);
  // The second append places [2..3] after [8..9], so this method does not keep the order that Add
  // maintains. A caller that needs ordered runs has to append them in order.
  copy.AppendCopies(list);  // neither cleared nor joined
  EXPECT_EQ(Runs(copy), "[2..3]A [8..9]B [2..3]A [8..9]B");
}

}  // namespace
}  // namespace Vexilo
