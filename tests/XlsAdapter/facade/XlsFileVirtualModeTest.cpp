// Virtual mode: the arguments of its events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/cells/VirtualCellEvents.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace Vexilo {
namespace {

using TNames = std::vector<std::u16string>;

TEST(XlsFileVirtualMode, TheStartArgumentsHoldEverySheetNameAndTheFirstAsNextSheet) {
  TXlsFile workbook;
  EXPECT_EQ(TVirtualCellStartReadingEventArgs(workbook).SheetNames, TNames{});
  EXPECT_EQ(TVirtualCellStartReadingEventArgs(workbook).NextSheet, u"");
  workbook.NewFile(2, 0);
  workbook.SetActiveSheetName(u"A");
  workbook.SetActiveSheet(2);
  workbook.SetActiveSheetName(u"B");
  const TVirtualCellStartReadingEventArgs args(workbook);
  EXPECT_EQ(args.SheetNames, (TNames{u"A", u"B"}));
  EXPECT_EQ(args.NextSheet, u"A");
}

TEST(XlsFileVirtualMode, ACellNamesItsSheetOnlyWhenTheSheetChanges) {
  TVirtualCellReadEventArgs args = TVirtualCellReadEventArgs::CreateEmpty();
  args.SetSheetNames({u"A", u"B"});
  struct TStep {
    int32_t Sheet;
    int32_t Index;         // the 0-based sheet index the reader passes
    std::u16string Set;    // what the handler puts into NextSheet before the step ("-": nothing)
    std::u16string Next;   // NextSheet after the step
  };
  const TStep steps[] = {
      {1, 0, u"-", u"A"},  // the first cell of sheet A names it
      {1, 0, u"B", u"B"},  // a handler's choice stays during the sheet
      {1, 1, u"-", u"B"},  // the sheet's last cell names the next sheet
      {2, 1, u"X", u"B"},  // the first cell of sheet B names it again
      {2, 2, u"-", u""},   // the last cell of the last sheet: nothing follows
  };
  for (const TStep& s : steps) {
    if (s.Set != u"-") args.NextSheet = s.Set;
    args.Stop = true;
    args.SetCell(s.Sheet, 3, 4, TCellValue::CreateNumber(5), 6, s.Index);
    EXPECT_EQ(args.NextSheet, s.Next);
    EXPECT_FALSE(args.Stop);
    EXPECT_EQ(args.Cell.Sheet, s.Sheet);
    EXPECT_EQ(args.Cell.Row, 3);
    EXPECT_EQ(args.Cell.Col, 4);
    EXPECT_EQ(args.Cell.XF, 6);
    EXPECT_EQ(args.Cell.Value, TCellValue::CreateNumber(5));
  }
}

}  // namespace
}  // namespace Vexilo
