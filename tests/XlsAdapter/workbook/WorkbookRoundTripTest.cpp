// Every record of the "Workbook" stream of real files, read as raw records and written back through
// the compound-file writer, gives the stream byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"

namespace Vexilo {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes WorkbookStream(TStream& file) {
  TOle2File ole(file);
  ole.SelectStream(u"Workbook");
  Bytes bytes(static_cast<size_t>(ole.StreamSize()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

TEST(WorkbookRoundTrip, RealFilesKeepTheirWorkbookStreamByteForByte) {
  int files = 0;
  for (const char* folder : {"/real/xlrd", "/real/msoffcrypto", "/real/gnumeric"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VEXILO_FIXTURES_DIR) + folder)) {
      if (entry.path().extension() != ".xls") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      TMemoryStream file(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
      if (TOle2File(file, true).IsNotCompoundFile()) continue;  // an Excel 4 file: no compound file
      file.SetPosition(0);
      const Bytes original = WorkbookStream(file);
      ++files;

      TRecordStreamLoader loader(original, true);
      loader.ReadHeader();
      TMiscRecordList records;
      while (!loader.Eof()) records.Add(loader.LoadRecord(true));

      TMemoryStream saved;
      {
        file.SetPosition(0);
        TOle2File writer(file);
        writer.PrepareForWrite(saved, u"Workbook", {});
        records.SaveToStream(writer, nullptr, 0);
        writer.Finish();
      }
      saved.SetPosition(0);
      Bytes written = WorkbookStream(saved);
      // A stream below the small-stream cut-off is padded with zeros up to it.
      ASSERT_GE(written.size(), original.size()) << entry.path();
      EXPECT_TRUE(std::all_of(written.begin() + original.size(), written.end(), [](uint8_t b) { return b == 0; }));
      written.resize(original.size());
      EXPECT_EQ(written, original) << entry.path();

      // Read by record class, every section opens with a BIFF8 BOF and closes with an EOF. The
      // records after a FILEPASS are encrypted: reading by class stops there with XlsErr 54.
      bool encrypted = false;
      for (int32_t i = 0; i < records.Count(); ++i) encrypted = encrypted || records[i]->GetId() == 0x002F;
      TRecordStreamLoader typed(original, false);
      typed.ReadHeader();
      int32_t open = 0, sections = 0;
      const auto readAll = [&] {
        while (!typed.Eof()) {
          const int32_t id = typed.LoadRecord(true)->GetId();
          if (id == 0x0809) ++open, ++sections;
          if (id == 0x000A) --open;
        }
      };
      if (encrypted) {
        try {
          readAll();
          ADD_FAILURE() << entry.path();
        } catch (const EVexiloXlsAdapterException& e) {
          EXPECT_EQ(e.ErrorCode(), 54) << entry.path();
        }
        continue;
      }
      EXPECT_NO_THROW(readAll()) << entry.path();
      EXPECT_EQ(open, 0) << entry.path();
      EXPECT_GE(sections, 2) << entry.path();
    }
  }
  EXPECT_GE(files, 15);
}

}  // namespace
}  // namespace Vexilo
