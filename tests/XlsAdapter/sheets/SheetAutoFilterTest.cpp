// A sheet's auto filter: whether it has one, removing it, and its criteria following their columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XlsAdapter/sheets/RangeSheetSupport.h"
#include "XlsAdapter/sheets/SheetTestHost.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::Le16;
using testing::TRangeSheet;

// The sheet is saved once with the filter in place and once after its removal. The first save
// proves that the records reach the output at all, so their absence in the second one is the work
// of RemoveAutoFilter.
TEST(SheetAutoFilter, RemovingTheFilterLeavesNoneOfItsRecords) {
  TRangeSheet sheet;
  EXPECT_FALSE(sheet.Sheet.HasAutoFilter());
  // AUTOFILTER12 of the sheet's own filter: the frt header (id, flags), then no view GUID.
  Bytes autoFilter12(30, 0);
  PutUInt16At(autoFilter12, 0, kAutoFilter12RecordId);
  sheet.Load({{kFilterModeRecordId, {}},
              {kAutoFilterInfoRecordId, Le16({3})},
              {kAutoFilterRecordId, Bytes{1, 0, 0, 0}},
              {kAutoFilter12RecordId, autoFilter12}});
  ASSERT_TRUE(sheet.Sheet.HasAutoFilter());
  // Each saved record with one of the four ids adds 1, so 4 means that nothing loaded for the
  // filter was dropped or doubled in number.
  int32_t kept = 0;
  for (const auto& [id, body] : sheet.Saved())
    kept += id == kFilterModeRecordId || id == kAutoFilterInfoRecordId || id == kAutoFilterRecordId ||
            id == kAutoFilter12RecordId;
  ASSERT_EQ(kept, 4);

  sheet.Sheet.RemoveAutoFilter();
  EXPECT_FALSE(sheet.Sheet.HasAutoFilter());
  for (const auto& [id, body] : sheet.Saved())
    for (int32_t gone : {kFilterModeRecordId, kAutoFilterInfoRecordId, kAutoFilterRecordId, kAutoFilter12RecordId})
      EXPECT_NE(id, gone) << std::hex << id;
}

TEST(SheetAutoFilter, CriteriaFollowTheirColumnsWhenColumnsAreInsertedOrDeleted) {
  // A positive count inserts columns before "at", a negative one deletes from "at" on. With two
  // inserted at 1, column 0 stays, 1 becomes 3 and 3 becomes 5; with column 1 deleted, its
  // criteria go and 3 becomes 2.
  const struct {
    const char* name;
    int32_t at, count;
    std::vector<int32_t> entries;  // of the AUTOFILTER records for columns 0, 1, 3 (and AUTOFILTER12 of 3)
    std::u16string xml;            // the kept filter column of column 1
  } cases[] = {
      {"two inserted at 1", 1, 2, {0, 3, 5, 5}, u"<filterColumn colId = \"3\"><filters/></filterColumn>"},
      {"one inserted at 3", 3, 1, {0, 1, 4, 4}, u"<filterColumn colId = \"1\"><filters/></filterColumn>"},
      {"column 1 deleted", 1, -1, {0, 2, 2}, u""},
      {"columns 2-3 deleted", 2, -2, {0, 1}, u"<filterColumn colId = \"1\"><filters/></filterColumn>"},
  };
  for (const auto& c : cases) {
    TRangeSheet sheet;
    Bytes autoFilter12(30, 0);
    PutUInt16At(autoFilter12, 0, kAutoFilter12RecordId);
    // The column index of AUTOFILTER12 follows the 12-byte frt header, while AUTOFILTER has it at
    // offset 0.
    PutUInt16At(autoFilter12, 12, 3);
    sheet.Load({{kAutoFilterInfoRecordId, Le16({4})},
                {kAutoFilterRecordId, Bytes{0, 0, 0, 0}},
                {kAutoFilterRecordId, Bytes{1, 0, 0, 0}},
                {kAutoFilterRecordId, Bytes{3, 0, 0, 0}},
                {kAutoFilter12RecordId, autoFilter12}});
    TAutoFilter& filter = sheet.Sheet.SortAndFilter().AutoFilter;
    // Kept XML has blanks around "=".
    filter.FutureStorage = {u"<filterColumn colId = \"1\"><filters/></filterColumn>", u"<sortState ref=\"A2:D5\"/>"};
    sheet.Sheet.ArrangeAutoFilterColumns(c.at, c.count);
    // Collected in the order written, so the AUTOFILTER12 entry comes last. When its column is
    // deleted, as with columns 2-3, neither record of that column may remain.
    std::vector<int32_t> entries;
    for (const auto& [id, body] : sheet.Saved()) {
      if (id == kAutoFilterRecordId) entries.push_back(GetUInt16At(body, 0));
      if (id == kAutoFilter12RecordId) entries.push_back(GetUInt16At(body, 12));
    }
    EXPECT_EQ(entries, c.entries) << c.name;
    // The sort state has no colId and must come through unchanged, also when the filter column
    // before it is removed.
    const std::vector<std::u16string> expected =
        c.xml.empty() ? std::vector<std::u16string>{u"<sortState ref=\"A2:D5\"/>"}
                      : std::vector<std::u16string>{c.xml, u"<sortState ref=\"A2:D5\"/>"};
    EXPECT_EQ(filter.FutureStorage, expected) << c.name;
  }
}

}  // namespace
}  // namespace Vexilo
