// The charts of real workbooks (LibreOffice's bar, line, area, pie, scatter and radar charts, and a
// workbook with an embedded chart) load into the record tree and are written back record for record,
// also into encrypted files.
#include <gtest/gtest.h>

#include "Core/base/Utf.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/workbook/Protection.h"
#include "XlsAdapter/sheets/charts/ChartAIRecord.h"
#include "XlsAdapter/sheets/charts/ChartTestSupport.h"

namespace Vexilo::testing {
namespace {

// What writing back changes: FBI and FBI2 go; LINEFORMAT's automatic colour and index 77 agree;
// CHARTFORMAT's reserved bytes are zero.
std::vector<std::pair<int32_t, Bytes>> AsWritten(const Bytes& block) {
  std::vector<std::pair<int32_t, Bytes>> records;
  for (auto [id, body] : SplitRecords(block)) {
    if (id == 0x1060 || id == 0x1068) continue;
    if (id == 0x1007 && body.size() >= 12) {
      if (body[8] & 0x08) PutUInt16At(body, 10, 77);
      if (GetUInt16At(body, 10) == 77) body[8] |= 0x08;
    }
    if (id == 0x1014 && body.size() >= 18) {
      std::fill_n(body.begin(), 16, uint8_t(0));
      body[16] &= 1;
      body[17] = 0;
    }
    records.emplace_back(id, body);
  }
  return records;
}

int32_t CountRecords(const Bytes& block, int32_t id) {
  int32_t n = 0;
  for (const auto& record : SplitRecords(block)) n += record.first == id;
  return n;
}

TEST(RealCharts, ChartsAreWrittenBackRecordForRecord) {
  int32_t charts = 0;
  for (const auto& path : ChartFiles()) {
    const std::vector<Bytes> blocks = ChartBlocks(WorkbookStreamOf(FileBytes(path)));
    ASSERT_FALSE(blocks.empty()) << path;
    for (const Bytes& block : blocks) {
      SCOPED_TRACE(path.filename().string() + " chart " + std::to_string(charts));
      TChartDef chart;
      LoadChart(chart, block);
      const Bytes saved = SavedChart(chart);
      EXPECT_EQ(SplitRecords(saved), AsWritten(block));
      EXPECT_EQ(chart.TotalSize(), int64_t(saved.size()));
      const TChartCache& cache = *chart.GetChartCache();
      EXPECT_EQ(cache.SeriesRecords.Count(), CountRecords(block, 0x1003));
      EXPECT_EQ(cache.AIRecords.Count(), CountRecords(block, 0x1051));
      // Every link with a formula was read into tokens.
      for (int32_t i = 0; i < cache.AIRecords.Count(); ++i) {
        const TChartAIRecord& ai = *cache.AIRecords.GetItem(i);
        EXPECT_EQ(ai.Tokens() != nullptr, ai.ReferenceType() == 2) << "link " << i;
      }
      ++charts;
    }
  }
  EXPECT_EQ(charts, 13);  // six charts in each LibreOffice file, one in the real workbook
}

// The version and type of every BOF of the workbook stream, as olefile reads the stream; with a
// second argument, the file is first decrypted by msoffcrypto-tool with that password.
const char* const kBofRecords = R"(import io, olefile, msoffcrypto, struct
data = open(sys.argv[1], 'rb').read()
if len(sys.argv) > 2:
    office = msoffcrypto.OfficeFile(io.BytesIO(data))
    office.load_key(password=sys.argv[2])
    plain = io.BytesIO()
    office.decrypt(plain)
    data = plain.getvalue()
stream = olefile.OleFileIO(io.BytesIO(data)).openstream('Workbook').read()
at, bofs = 0, []
while at + 4 <= len(stream):
    rid, size = struct.unpack_from('<HH', stream, at)
    if rid == 0x0809:
        bofs.append('%04x/%02x' % struct.unpack_from('<HH', stream, at + 4))
    at += 4 + size
print(' '.join(bofs))
)";

// Every BOF of an RC4-encrypted save is written in clear, a chart object's too (which is written as
// it was read): the readers of encrypted streams find the sections by them.
TEST(RealCharts, EncryptedSavesWriteTheirChartsSectionsInClear) {
  for (const auto& path : ChartFiles()) {
    const std::string expected = RunPython(path.string(), kBofRecords);
    ASSERT_NE(expected.find("0600/20"), std::string::npos) << path;
    SCOPED_TRACE(path.filename().string());
    TTempFolder folder;
    TXlsFile book(true);
    book.Open(FromUtf8(path.string()));
    book.GetProtection().OpenPassword = u"secret";
    book.GetProtection().EncryptionType = TEncryptionType::Standard;
    const std::string encrypted = folder.File("encrypted.xls");
    book.Save(FromUtf8(encrypted));
    EXPECT_EQ(RunPython(encrypted + " secret", kBofRecords), expected);
    TXlsFile reopened(true);
    reopened.GetProtection().OpenPassword = u"secret";
    EXPECT_EQ(EngineErrorOf([&] { reopened.Open(FromUtf8(encrypted)); }), "none");
    EXPECT_EQ(reopened.GetSheetCount(), book.GetSheetCount());
  }
}

}  // namespace
}  // namespace Vexilo::testing
