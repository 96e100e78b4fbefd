/*
 * Checks that an index grouping picture numbers by row keeps its rows sorted and each row's
 * pictures in the order they were added. Entries turns one row's list into a plain vector, so a
 * test can compare the whole row after adding or deleting. Numbers run through all rows, so a
 * deletion in one row can change those in another.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/base/VexiloException.h"
#include "XlsAdapter/legacy/RowComments.h"

using namespace Vexilo;

namespace {

std::vector<int32_t> Entries(const TRowComments& index, int32_t row) { return index.RowEntries(row).Items(); }

}  // namespace

TEST(RowComments, RowsStaySortedAndKeepTheirOrderOfAdding) {
  TRowComments index;
  index.Add(5, 1);
  index.Add(2, 2);
  index.Add(5, 3);
  EXPECT_EQ(index.Count(), 2);
  EXPECT_EQ(Entries(index, 2), (std::vector<int32_t>{2}));
  EXPECT_EQ(Entries(index, 5), (std::vector<int32_t>{1, 3}));
  int32_t at = -1;
  EXPECT_TRUE(index.FindRow(5, at));
  EXPECT_EQ(at, 1);
  EXPECT_FALSE(index.FindRow(3, at));
  EXPECT_EQ(at, 1);  // where row 3 would go
  EXPECT_FALSE(index.FindRow(9, at));
  EXPECT_EQ(at, 2);
}

TEST(RowComments, ARowWithoutPicturesGivesAnEmptyList) {
  TRowComments index;
  EXPECT_EQ(index.RowEntries(7).Count(), 0);
  index.Add(3, 1);
  EXPECT_EQ(index.RowEntries(7).Count(), 0);
  index.Delete(7, 0);  // nothing to delete
  EXPECT_EQ(Entries(index, 3), (std::vector<int32_t>{1}));
}

TEST(RowComments, DeletingRenumbersThePicturesAboveTheRemovedOne) {
  TRowComments index;
  index.Add(5, 1);
  index.Add(2, 2);
  index.Add(5, 3);
  // Position 0 of row 5 holds picture 1. With it gone, 2 in row 2 becomes 1 and 3 in row 5 becomes
  // 2.
  index.Delete(5, 0);
  EXPECT_EQ(Entries(index, 2), (std::vector<int32_t>{1}));
  EXPECT_EQ(Entries(index, 5), (std::vector<int32_t>{2}));
  // One entry is left, so position 1 is just past the end. A row without entries ignores the call
  // instead.
  EXPECT_THROW(index.Delete(5, 1), EArgumentOutOfRange);
  EXPECT_THROW(index.Delete(5, -1), EArgumentOutOfRange);
}
