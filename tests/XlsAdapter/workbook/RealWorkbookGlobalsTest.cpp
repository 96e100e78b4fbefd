// The globals of real workbooks read record by record into a workbook-globals section: the format
// tables written in the fixed binary layout are those of the file, the XFEXT records of files whose
// XFCRC matches are applied and written back with the same palette indexes, and every other global
// record is kept in file order.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Core/colors/ColorContext.h"
#include "Core/colors/DrawingColor.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/formats/RealWorkbooks.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/formats/ClrtClientRecord.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/StyleRecord.h"
#include "XlsAdapter/formats/TableStyleRecords.h"
#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/formats/XFWriter.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {
namespace {

using testing::AppendRecord;
using testing::Bytes;
using testing::RealWorkbookStreams;
using testing::SplitRecords;
using testing::VisiblePart;

struct RawRecord {
  int32_t Id;
  Bytes Data;
  Bytes Written;  // with header and continuations
};

// The records of the globals substream, BOF and EOF included, as raw records.
std::vector<RawRecord> RawGlobals(const Bytes& stream) {
  TRecordStreamLoader loader(stream, true);
  loader.ReadHeader();
  std::vector<RawRecord> records;
  while (!loader.Eof()) {
    std::unique_ptr<TBaseRecord> record = loader.LoadRecord(true);
    const auto& raw = static_cast<const TxBaseRecord&>(*record);
    MemOle2 out;
    raw.SaveToStream(out, nullptr, 0);
    records.push_back({raw.Id, raw.Data, out.GetBytes()});
    if (raw.Id == kEOFRecordId) break;
  }
  return records;
}

const std::set<int32_t> kFormatRecordIds = {kFontRecordId,   kFormatRecordId,  kXFRecordId,
                                            kStyleRecordId,  kStyleExRecordId, kPaletteRecordId,
                                            kClrtClientRecordId, kXFCRCRecordId, kXFExtRecordId,
                                            kBOFRecordId,    kEOFRecordId};

TEST(RealWorkbookGlobals, FormatTablesLoadThroughTheGlobalsAndWriteBackTheFilesRecords) {
  int32_t files = 0, sameLayout = 0, withXFExt = 0, xfs = 0;
  for (const auto& [name, stream] : RealWorkbookStreams()) {
    SCOPED_TRACE(name);
    ++files;
    const std::vector<RawRecord> raw = RawGlobals(stream);

    TWorkbookGlobals globals;
    TRecordStreamLoader loader(stream, false);
    loader.ReadHeader();
    std::unique_ptr<TBaseRecord> bof = loader.LoadRecord(true);
    ASSERT_EQ(bof->GetId(), kBOFRecordId);
    globals.LoadFromStream(loader, TakeRecord<TBOFRecord>(bof));
    ASSERT_NE(globals.EOF_(), nullptr);
    const TBiff8XFMap& map = *globals.XFMap();

    // Nothing else of the globals is lost: every other record of each id, in file order, byte for
    // byte (the records written anew from values, and the shared strings, apart).
    std::vector<Bytes> originalXFs, originalFonts, originalPalette, originalClrt, originalStyles;
    int32_t fileFormats = 0;
    bool hasXFCRC = false;
    // Defined names (NAME, NAMECMT) and external references (SUPBOOK, EXTERNNAME, EXTERNSHEET) are
    // written from their own lists: RealNamesTest compares them.
    const std::set<int32_t> rewritten = {0x0161, 0x0040, 0x008D, 0x0022, 0x000E, 0x01B7, 0x0160,
                                         0x00FC, 0x00FF, 0x003C, 0x0865, 0x0018, 0x0894,
                                         0x01AE, 0x0023, 0x0223, 0x0017};
    std::map<int32_t, Bytes> others;
    for (const RawRecord& r : raw) {
      if (!kFormatRecordIds.count(r.Id) && !rewritten.count(r.Id))
        others[r.Id].insert(others[r.Id].end(), r.Written.begin(), r.Written.end());
      if (r.Id == kXFRecordId) originalXFs.push_back(r.Data);
      if (r.Id == kFontRecordId) originalFonts.push_back(r.Data);
      if (r.Id == kFormatRecordId) ++fileFormats;
      if (r.Id == kPaletteRecordId) originalPalette.push_back(r.Data);
      if (r.Id == kClrtClientRecordId) originalClrt.push_back(r.Written);
      if (r.Id == kStyleRecordId || r.Id == kStyleExRecordId) originalStyles.push_back(r.Written);
      if (r.Id == kXFCRCRecordId) hasXFCRC = true;
    }
    {
      TSaveData save;
      save.Workbook = &globals;
      MemOle2 whole;
      globals.SaveToStream(whole, &save);
      EXPECT_EQ(int64_t(whole.GetBytes().size()), globals.TotalSize(nullptr, false));
      std::map<int32_t, Bytes> written;
      for (const auto& [id, body] : SplitRecords(whole.GetBytes())) {
        if (kFormatRecordIds.count(id) || rewritten.count(id)) continue;
        Bytes& bytes = written[id];
        AppendRecord(bytes, id, body);
      }
      // A workbook without COUNTRY gets the default one.
      if (!others.count(0x008C)) {
        EXPECT_EQ(written[0x008C], (Bytes{0x8C, 0, 4, 0, 1, 0, 1, 0}));
      }
      written.erase(0x008C), others.erase(0x008C);
      EXPECT_EQ(written, others);
    }

    // Fonts: the same fonts in the same order, a colour from XFEXT written with the palette index
    // it came with (names are always written with 16-bit characters, a single underline also sets
    // option bit 2).
    TSaveData save;
    save.Workbook = &globals;
    MemOle2 fontOut;
    globals.Fonts.SaveToStream(fontOut, &save, 0);
    const auto fonts = SplitRecords(fontOut.GetBytes());
    ASSERT_EQ(fonts.size(), originalFonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
      const TFontRecord again(kFontRecordId, fonts[i].second), before(kFontRecordId, originalFonts[i]);
      EXPECT_EQ(again.Name, before.Name);
      Bytes fixedPart(fonts[i].second.begin(), fonts[i].second.begin() + 14);
      if (before.Underline == TVxlUnderline::Single) fixedPart[2] &= ~0x04;
      EXPECT_EQ(fixedPart, Bytes(originalFonts[i].begin(), originalFonts[i].begin() + 14)) << "font " << i;
    }
    int32_t storedFormats = 0;
    for (int32_t id = 0; id < globals.Formats.Count(); ++id) storedFormats += globals.Formats.GetItem(id) ? 1 : 0;
    EXPECT_LE(storedFormats, fileFormats);  // a format id stored twice keeps the last
    EXPECT_GT(storedFormats, 0);

    // XF records in the fixed layout. Each XF lands at the position the layout gives it and shows
    // what it showed in the file; the parent of a cell XF is the new position of its old parent.
    ASSERT_EQ(map.PositionCount(), int32_t(originalXFs.size()));
    MemOle2 xfOut;
    const uint32_t crc = SaveXFRecords(xfOut, save, globals.Tables());
    const auto written = SplitRecords(xfOut.GetBytes());
    std::vector<Bytes> writtenXFs;
    std::vector<int32_t> newPosition(originalXFs.size());
    for (const auto& [id, body] : written)
      if (id == kXFRecordId) writtenXFs.push_back(body);
    EXPECT_EQ(int32_t(writtenXFs.size()), map.PositionCount() + save.ExtraStyleXFs);
    bool layoutKept = true;
    for (int32_t i = 0; i < map.PositionCount(); ++i) {
      const TBiff8XFPos& pos = map.Position(i);
      newPosition[size_t(i)] = pos.IsStyle ? save.StyleXFPositions[size_t(pos.Index)] : save.CellXFToBiff8(pos.Index);
      layoutKept = layoutKept && newPosition[size_t(i)] == i;
    }
    for (int32_t i = 0; i < map.PositionCount(); ++i) {
      SCOPED_TRACE("file XF " + std::to_string(i));
      Bytes before = VisiblePart(originalXFs[size_t(i)]);
      Bytes after = VisiblePart(writtenXFs.at(size_t(newPosition[size_t(i)])));
      const bool isStyle = GetUInt16At(before, 4) & 4;
      const int32_t oldParent = GetUInt16At(before, 4) >> 4, newParent = GetUInt16At(after, 4) >> 4;
      if (!isStyle && oldParent < int32_t(originalXFs.size()) && map.Position(oldParent).IsStyle) {
        EXPECT_EQ(newParent, newPosition[size_t(oldParent)]);
      }
      PutUInt16At(before, 4, GetUInt16At(before, 4) & 0xF);
      PutUInt16At(after, 4, GetUInt16At(after, 4) & 0xF);
      // Whether an XFEXT follows is decided anew from what the XF holds.
      PutUInt32At(before, 14, GetUInt32At(before, 14) & ~(1u << 25));
      PutUInt32At(after, 14, GetUInt32At(after, 14) & ~(1u << 25));
      EXPECT_EQ(after, before);
      ++xfs;
    }
    if (layoutKept && save.ExtraStyleXFs == 0) {
      ++sameLayout;
      for (size_t i = 0; i < originalXFs.size(); ++i)
        EXPECT_EQ(VisiblePart(writtenXFs[i]), VisiblePart(originalXFs[i]) ) << "file XF " << i;
    }

    // XFEXT: a file with a matching XFCRC gets its full colours back into the XFs; written again,
    // the XFCRC covers the bodies written and the XF count.
    int32_t extended = 0;
    for (int32_t i = 0; i < globals.CellXFs.Count(); ++i) extended += NeedsXFExt(*globals.CellXFs[i], globals.Tables());
    for (int32_t i = 0; i < globals.StyleXFs.Count(); ++i) extended += NeedsXFExt(*globals.StyleXFs[i], globals.Tables());
    if (hasXFCRC) {
      EXPECT_EQ(loader.XFCount, int32_t(originalXFs.size()));
      EXPECT_GT(extended, 0);
      ++withXFExt;
      bool foundCrc = false;
      for (const auto& [id, body] : written) {
        if (id != kXFCRCRecordId) continue;
        foundCrc = true;
        EXPECT_EQ(GetUInt16At(body, 14), writtenXFs.size());
        EXPECT_EQ(GetUInt32At(body, 16), crc);
      }
      EXPECT_TRUE(foundCrc);
    } else {
      EXPECT_EQ(extended, 0);
    }
    uint32_t writtenCrc = 0;
    for (const Bytes& body : writtenXFs) UpdateXFCRC(body, writtenCrc);
    EXPECT_EQ(writtenCrc, crc);

    // Styles: the STYLE and STYLEEXT records of the file, in its order (STYLEEXT of built-in styles
    // named in another language included); with the XFs at their old positions, STYLE records of
    // built-in styles and 8-bit names byte for byte.
    MemOle2 styleOut;
    globals.Styles.SaveToStream(styleOut, &save, 0);
    const auto styles = SplitRecords(styleOut.GetBytes());
    ASSERT_EQ(styles.size(), originalStyles.size());
    for (size_t i = 0; i < styles.size(); ++i) {
      const Bytes original(originalStyles[i].begin() + 4, originalStyles[i].end());
      EXPECT_EQ(styles[i].first, GetUInt16At(originalStyles[i], 0));
      if (styles[i].first == kStyleRecordId) {
        const TStyleRecord again(kStyleRecordId, styles[i].second), before(kStyleRecordId, original);
        EXPECT_EQ(again.Name, before.Name);
        if (layoutKept) {
          EXPECT_EQ(again.StyleXF, before.StyleXF);
          const bool wideName = !before.WrittenAsBuiltIn() && original.size() > 4 && (original[4] & 1);
          if (!wideName) {
            EXPECT_EQ(styles[i].second, original);
          }
        }
      } else {
        // A STYLEEXT comes back as it was, but for the name of a built-in style that the file
        // named in its own language and the engine writes under its English name.
        const TStyleExRecord again(kStyleExRecordId, styles[i].second), before(kStyleExRecordId, original);
        if (again.StoredName() == before.StoredName()) {
          EXPECT_EQ(styles[i].second, original) << "STYLEEXT " << i;
        }
        EXPECT_EQ(again.Properties(), before.Properties());
      }
    }

    // Palette and CLRTCLIENT come back unchanged.
    if (!originalPalette.empty()) {
      ASSERT_NE(globals.Palette, nullptr);
      EXPECT_EQ(globals.Palette->Data, originalPalette.back());
    }
    if (!originalClrt.empty()) {
      ASSERT_NE(globals.ClrtClient, nullptr);
      EXPECT_EQ(testing::Bytes(SplitRecords(originalClrt.back()).front().second), globals.ClrtClient->Data);
    }

    // The whole section writes what it measures.
    MemOle2 all;
    TSaveData saveAll;
    saveAll.Workbook = &globals;
    globals.SaveToStream(all, &saveAll);
    EXPECT_EQ(int64_t(all.GetBytes().size()), globals.TotalSize(nullptr, false));
  }
  EXPECT_GE(files, 12);
  EXPECT_GE(sameLayout, 6);
  EXPECT_GE(withXFExt, 1);
  EXPECT_GT(xfs, 200);
  std::cout << files << " files, " << sameLayout << " in the fixed layout, " << withXFExt << " with XFEXT, " << xfs
            << " XFs\n";
}

// TABLESTYLES, TABLESTYLE and TABLESTYLEELEMENT are read as their own classes into the globals'
// table-style list, in file order with their bodies (the test above checks they are written back).
TEST(RealWorkbookGlobals, TableStyleRecordsJoinTheirList) {
  bool seen = false;
  for (const auto& [name, stream] : RealWorkbookStreams()) {
    SCOPED_TRACE(name);
    std::vector<std::pair<int32_t, Bytes>> expected;
    for (const RawRecord& r : RawGlobals(stream))
      if (r.Id >= kTableStylesRecordId && r.Id <= kTableStyleElementRecordId) expected.emplace_back(r.Id, r.Data);
    TWorkbookGlobals globals;
    TRecordStreamLoader loader(stream, false);
    loader.ReadHeader();
    std::unique_ptr<TBaseRecord> bof = loader.LoadRecord(true);
    globals.LoadFromStream(loader, TakeRecord<TBOFRecord>(bof));
    std::vector<std::pair<int32_t, Bytes>> held;
    for (int32_t i = 0; i < globals.TableStyleRecords.Count(); ++i) {
      const TBaseRecord* record = globals.TableStyleRecords[i];
      const bool known = dynamic_cast<const TTableStylesRecord*>(record) || dynamic_cast<const TTableStyleRecord*>(record) ||
                         dynamic_cast<const TTableStyleElementRecord*>(record);
      EXPECT_TRUE(known) << record->GetId();
      held.emplace_back(record->GetId(), static_cast<const TxBaseRecord*>(record)->Data);
    }
    EXPECT_EQ(held, expected);
    seen = seen || !expected.empty();
  }
  EXPECT_TRUE(seen) << "no real workbook has table styles";
}

}  // namespace
}  // namespace Vexilo
