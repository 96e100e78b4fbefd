/*
 * Checks how row and column limits translate between the 1048576 by 16384 grid and the 65536 by
 * 256 one of BIFF8. The last index of one grid becomes the last index of the other, smaller
 * indexes stay as they are, and an index that does not fit raises an error.
 */
#include <gtest/gtest.h>

#include "XlsAdapter/records/RecordTestUtil.h"
#include "Core/cells/Biff8Limits.h"

namespace Vexilo {
namespace {

using testing::XlsErrorOf;

TEST(Biff8Limits, RowsColumnsAndOffsets) {
  EXPECT_EQ(ShrinkMaxRowToBiff8(1048575), 65535);
  EXPECT_EQ(ExpandBiff8MaxRow(65535), 1048575);
  EXPECT_EQ(ExpandBiff8MaxRow(65534), 65534);
  EXPECT_EQ(ShrinkMaxColToBiff8(16383), 255);
  EXPECT_EQ(ExpandBiff8MaxCol(255), 16383);
  EXPECT_EQ(ShrinkMaxRowToBiff8(65535), 65535);
  EXPECT_EQ(XlsErrorOf([] { ShrinkMaxRowToBiff8(65536); }), int32_t(XlsErr::TooManyRows));
  EXPECT_EQ(XlsErrorOf([] { ShrinkMaxColToBiff8(256); }), int32_t(XlsErr::TooManyColumns));
  EXPECT_EQ(XlsErrorOf([] { CheckBiff8Row(-1); }), int32_t(XlsErr::TooManyRows));
  // The largest signed 16-bit offset is refused while the smallest, -32768, passes; column offsets
  // do the same with 127 and -128.
  EXPECT_EQ(XlsErrorOf([] { CheckBiff8RowOffset(32767); }), int32_t(XlsErr::TooManyRows));
  EXPECT_EQ(CheckBiff8RowOffset(-32768), -32768);
  EXPECT_EQ(XlsErrorOf([] { CheckBiff8ColOffset(127); }), int32_t(XlsErr::TooManyColumns));
  EXPECT_EQ(CheckBiff8ColOffset(-128), -128);
  // Messages count rows from 1.
  try {
    CheckBiff8Row(70000);
    FAIL();
  } catch (const EVexiloXlsAdapterException& e) {
    EXPECT_NE(e.Message().find(u"70001"), std::u16string::npos);
    EXPECT_NE(e.Message().find(u"65536"), std::u16string::npos);
  }
}

}  // namespace
}  // namespace Vexilo
