// Every FORMULA record of the real workbooks, loaded into the workbook container and saved again:
// the same bytes, or bytes that read to the same tokens; the members of shared formulas come back
// with their own tokens; nothing the converter could not read is lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"
#include "XlsAdapter/formats/RealWorkbooks.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {
namespace {

using testing::Bytes;

std::vector<Bytes> FormulaBodies(const Bytes& stream) {
  std::vector<Bytes> bodies;
  for (const auto& [id, body] : testing::SplitRecords(stream))
    if (id == 0x0006) bodies.push_back(body);
  return bodies;
}

TEST(RealFormulaCells, EveryFormulaRecordLoadsIntoTokensAndWritesBack) {
  BuildFunctionTables();
  InstallFunctionTokenClasses();
  int32_t exact = 0, normalised = 0, expanded = 0, withTokens = 0;
  for (const auto& [file, stream] : testing::RealWorkbookStreams()) {
    SCOPED_TRACE(file);
    TWorkbook workbook;
    TRecordStreamLoader loader(stream, false);
    try {
      workbook.LoadFromStream(loader);
    } catch (const EVexiloException&) {
      continue;  // the damaged and encrypted fixtures, refused as before
    }
    MemOle2 out;
    TSaveData save;
    workbook.SaveToStream(out, save);
    const std::vector<Bytes> before = FormulaBodies(stream), after = FormulaBodies(out.GetBytes());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      const auto read = TFormulaRecord::CreateFromData(before[i]);
      const auto written = TFormulaRecord::CreateFromData(after[i]);
      withTokens += written->Tokens() != nullptr ? 1 : 0;
      // The reserved option bit 1 is written clear.
      Bytes original = before[i];
      PutUInt16At(original, 14, GetUInt16At(original, 14) & ~0x0002);
      if (after[i] == original) {
        ++exact;
        continue;
      }
      EXPECT_EQ(written->Row(), read->Row());
      EXPECT_EQ(written->Col(), read->Col());
      int32_t row = 0, col = 0;
      if (read->Tokens() == nullptr) {
        // Only a shared formula's member changes from its pointer to tokens of its own.
        EXPECT_TRUE(read->PointsToMaster(row, col)) << "formula " << i;
        EXPECT_NE(written->Tokens(), nullptr) << "formula " << i;
        EXPECT_EQ(written->Options() & 0x0008, 0);
        ++expanded;
        continue;
      }
      ASSERT_NE(written->Tokens(), nullptr) << "formula " << i;
      EXPECT_TRUE(written->Tokens()->SameTokens(*read->Tokens())) << "formula " << i;
      ++normalised;
    }
  }
  std::printf("formula cells: %d written back exactly, %d normalised, %d shared ones expanded; %d with tokens\n",
              exact, normalised, expanded, withTokens);
  EXPECT_GT(exact, 0);
}

}  // namespace
}  // namespace Vexilo
