// A sheet's auto filter: whether it has one, and removing it.
#include <gtest/gtest.h>

#include "XlsAdapter/sheets/RangeSheetSupport.h"
#include "XlsAdapter/sheets/SortAndFilter.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::TRangeSheet;

Bytes Le16(uint16_t value) { return Bytes{uint8_t(value), uint8_t(value >> 8)}; }

TEST(SheetAutoFilter, RemovingTheFilterLeavesNoneOfItsRecords) {
  TRangeSheet sheet;
  EXPECT_FALSE(sheet.Sheet.HasAutoFilter());
  // AUTOFILTER12 of the sheet's own filter: the frt header (id, flags), then no view GUID.
  Bytes autoFilter12(30, 0);
  PutUInt16At(autoFilter12, 0, kAutoFilter12RecordId);
  sheet.Load({{kFilterModeRecordId, {}},
              {kAutoFilterInfoRecordId, Le16(3)},
              {kAutoFilterRecordId, Bytes{1, 0, 0, 0}},
              {kAutoFilter12RecordId, autoFilter12}});
  ASSERT_TRUE(sheet.Sheet.HasAutoFilter());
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

}  // namespace
}  // namespace Vexilo
