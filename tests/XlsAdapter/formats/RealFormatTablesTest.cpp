// The fonts, number formats and palettes of real workbooks (saved by Excel, LibreOffice, Gnumeric
// and others) load and write back the same records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/formats/FormatRecordList.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/BorderList.h"
#include "XlsAdapter/formats/PaletteRecord.h"
#include "XlsAdapter/formats/PatternList.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/StyleRecord.h"
#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/workbook/RecordFactory.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/formats/RealWorkbooks.h"

namespace Vexilo {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::RealWorkbookStreams;
using testing::VisiblePart;

Bytes Saved(const TBaseRecord& record) {
  MemOle2 stream;
  record.SaveToStream(stream, nullptr, 0);
  return stream.GetBytes();
}

Bytes BodyOf(const Bytes& saved) { return Bytes(saved.begin() + 4, saved.end()); }

TEST(RealFormatTables, FontsFormatsAndPalettesWriteBackTheSameRecords) {
  int32_t files = 0, fonts = 0, formats = 0, palettes = 0;
  for (const auto& [name, stream] : RealWorkbookStreams()) {
    {
      ++files;

      TRecordStreamLoader loader(stream, true);
      loader.ReadHeader();
      TFontRecordList fontList;
      TFormatRecordList formatList;
      bool inGlobals = true;
      while (!loader.Eof() && inGlobals) {
        std::unique_ptr<TBaseRecord> raw = loader.LoadRecord(true);
        const auto* original = static_cast<const TxBaseRecord*>(raw.get());
        const int32_t id = raw->GetId();
        if (id == kEOFRecordId) inGlobals = false;
        if (id != kFontRecordId && id != kFormatRecordId && id != kPaletteRecordId) continue;
        SCOPED_TRACE(name + " record " + std::to_string(id));
        std::unique_ptr<TBaseRecord> typed = CreateRecordFromData(id, original->Data);
        const Bytes written = BodyOf(Saved(*typed));
        EXPECT_EQ(int64_t(written.size()), typed->TotalSizeNoHeaders());
        if (id == kFontRecordId) {
          ++fonts;
          // The name is always written with 16-bit characters, and a single underline also sets option
          // bit 2, which readers ignore: the fields and the rest of the fixed part agree.
          const TFontRecord again(kFontRecordId, written);
          const auto& font = static_cast<const TFontRecord&>(*typed);
          EXPECT_TRUE(again.Equals(font));
          EXPECT_EQ(again.LegacyBit, font.LegacyBit);
          Bytes fixedPart(written.begin(), written.begin() + 14);
          if (font.Underline == TVxlUnderline::Single) fixedPart[2] &= ~0x04;
          EXPECT_EQ(fixedPart, Bytes(original->Data.begin(), original->Data.begin() + 14));
          fontList.AddRecord(std::unique_ptr<TFontRecord>(static_cast<TFontRecord*>(typed.release())));
        } else if (id == kFormatRecordId) {
          ++formats;
          const TFormatRecord again(kFormatRecordId, written);
          EXPECT_TRUE(again.Equals(static_cast<const TFormatRecord&>(*typed)));
          // Writers that store 8-bit texts get their bytes back exactly.
          if (original->Data.size() > 4 && (original->Data[4] & 1) == 0) {
            EXPECT_EQ(written, original->Data);
          }
          formatList.AddRecord(std::unique_ptr<TFormatRecord>(static_cast<TFormatRecord*>(typed.release())));
        } else {
          ++palettes;
          EXPECT_EQ(written, original->Data);
        }
      }
      // Every font of the file is found again under its own index (or an earlier equal one).
      for (int32_t p = 0; p < fontList.Count(); ++p) {
        const int32_t index = TFontRecordList::PositionToIndex(p);
        EXPECT_LE(fontList.AddFont(fontList.GetFont(index)), index) << name;
        EXPECT_TRUE(fontList.GetFont(fontList.AddFont(fontList.GetFont(index))) == fontList.GetFont(index)) << name;
      }
      for (int32_t id = 0; id < formatList.Count(); ++id) {
        if (const TFormatRecord* f = formatList.GetItem(id)) {
          EXPECT_EQ(formatList.GetFormat(id), f->Text) << name;
        }
      }
    }
  }
  EXPECT_GE(files, 12);
  EXPECT_GT(fonts, 50);
  EXPECT_GT(formats, 20);
  EXPECT_GE(palettes, 1);
  std::cout << files << " files, " << fonts << " fonts, " << formats << " formats, " << palettes << " palettes\n";
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// The XF records of real workbooks read into the two lists through the file-index map and write
// back the same bodies; the checksum over the file's bodies is the one its XFCRC holds.
TEST(RealFormatTables, XFRecordsWriteBackTheSameBodiesAndChecksum) {
  int32_t files = 0, checksums = 0, styleRecords = 0;
  for (const auto& [name, stream] : RealWorkbookStreams()) {
    {
      ++files;
      SCOPED_TRACE(name);

      TRecordStreamLoader loader(stream, true);
      loader.ReadHeader();
      TBorderList borders;
      TPatternList fills;
      TXFRecordList styles, cells;
      TBiff8XFMap map(styles, cells);
      std::vector<Bytes> originals;
      bool hasCrc = false;
      uint32_t fileCrc = 0;
      int32_t fileCount = 0;
      while (!loader.Eof()) {
        std::unique_ptr<TBaseRecord> raw = loader.LoadRecord(true);
        const auto* record = static_cast<const TxBaseRecord*>(raw.get());
        if (raw->GetId() == kEOFRecordId) break;
        if (raw->GetId() == kStyleRecordId) {
          // STYLE records point at file XF positions: written with the same positions they are the same.
          ++styleRecords;
          const TStyleRecord style(kStyleRecordId, record->Data);
          TSaveData save;
          for (int32_t i = 0; i < 4000; ++i) save.StyleXFPositions.push_back(i);
          MemOle2 out;
          style.SaveToStream(out, &save, 0);
          const Bytes saved = out.GetBytes();
          const TStyleRecord again(kStyleRecordId, BodyOf(saved));
          EXPECT_EQ(again.Name, style.Name);
          EXPECT_EQ(again.StyleXF, style.StyleXF);
          // Names stored 8-bit (and built-in styles) get their bytes back exactly.
          const bool wideName = !style.WrittenAsBuiltIn() && record->Data.size() > 4 && (record->Data[4] & 1);
          if (!wideName) {
            EXPECT_EQ(BodyOf(saved), record->Data);
          }
        }
        if (raw->GetId() == kXFCRCRecordId) {
          hasCrc = true;
          fileCount = GetUInt16At(record->Data, 14);
          fileCrc = GetUInt32At(record->Data, 16);
        }
        if (raw->GetId() != kXFRecordId) continue;
        originals.push_back(record->Data);
        map.AddXF(std::make_unique<TXFRecord>(kXFRecordId, record->Data, &map, fills, borders));
      }
      std::vector<int32_t> styleFilePositions(size_t(styles.Count()), 0);
      for (int32_t i = 0; i < map.PositionCount(); ++i)
        if (map.Position(i).IsStyle) styleFilePositions[size_t(map.Position(i).Index)] = i;

      uint32_t crc = 0;
      for (int32_t i = 0; i < map.PositionCount(); ++i) {
        const TBiff8XFPos& pos = map.Position(i);
        const TXFRecord& xf = *pos.List->GetItem(pos.Index);
        const bool hasXFExt = GetUInt32At(originals[size_t(i)], 14) & (1u << 25);
        const Bytes written = xf.GetBiff8Body(nullptr, borders, fills, xf.IsStyle() ? nullptr : &styleFilePositions, hasXFExt);
        EXPECT_EQ(VisiblePart(written), VisiblePart(originals[size_t(i)])) << "file XF " << i;
        UpdateXFCRC(originals[size_t(i)], crc);
      }
      if (hasCrc) {
        ++checksums;
        EXPECT_EQ(fileCount, map.PositionCount());
        EXPECT_EQ(crc, fileCrc);
      }
    }
  }
  EXPECT_GE(files, 12);
  EXPECT_GE(checksums, 1);
  EXPECT_GT(styleRecords, 20);
}

}  // namespace
}  // namespace Vexilo
