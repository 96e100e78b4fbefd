// The box of a new comment placed on a cell of the workbook object's active sheet: beside the
// merged block that holds the cell.
#include <gtest/gtest.h>

#include "Core/cells/XlsCellRange.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/UniformSheet.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo {
namespace {

using testing::UniformSheet;

TEST(XlsFileCommentBox, NewCommentBoxSitsAfterTheMergedBlockOfTheCell) {
  UniformSheet sheet;
  TXlsFile closed;
  EXPECT_EQ(CreateDefaultCommentProperties(3, 2, &closed, &sheet)->GetAnchor().Col1, 3) << "no workbook: the cell";
  TXlsFile workbook;
  workbook.NewFile(1, 0);
  workbook.MergeCells(3, 2, 4, 4);  // B3:D4, three columns
  const ICommentProperties inBlock = CreateDefaultCommentProperties(4, 3, &workbook, &sheet);
  EXPECT_EQ(inBlock->GetAnchor().Col1, 5) << "the column after the block";
  EXPECT_EQ(inBlock->GetAnchor().Row1, 3) << "from the row above the cell";
  EXPECT_TRUE(inBlock->Hidden);
  EXPECT_EQ(CreateDefaultCommentProperties(3, 6, &workbook, &sheet)->GetAnchor().Col1, 7) << "a cell alone";
}

}  // namespace
}  // namespace Vexilo
