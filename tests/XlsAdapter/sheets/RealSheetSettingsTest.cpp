// The sheet settings of every BIFF8 sheet of the real workbooks, read record by record into a sheet's
// holders: what is read agrees with python3-xlrd 1.2 (tools/xlrd_sheet_settings.py wrote its reading
// to tests/data/sheets), and the records the holders keep or rebuild are written back as the file had
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "XlsAdapter/formats/RealWorkbooks.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/sheets/settings/Biff8PageBreakRecord.h"
#include "XlsAdapter/sheets/settings/Biff8SelectionRecord.h"
#include "XlsAdapter/sheets/settings/ColInfoRecord.h"
#include "XlsAdapter/sheets/SheetTestHost.h"

namespace Vexilo {
namespace {

using testing::Bytes;
using testing::SplitRecords;
using testing::TSheetTestHost;
using testing::WrittenBy;
using Records = std::vector<std::pair<int32_t, Bytes>>;

struct LoadedSheet {
  std::unique_ptr<TSheetTestHost> Host;
  Records Raw;  // every record of the substream as read (bodies without continuations)
};

// The sheet substreams of a workbook stream by the offset of their BOF; the globals are skipped.
// Records of embedded charts (a BOF .. EOF inside the sheet) are not the sheet's.
std::map<int64_t, LoadedSheet> LoadSheets(const Bytes& stream) {
  std::map<int64_t, LoadedSheet> sheets;
  TRecordStreamLoader loader(stream, false);
  TRecordStreamLoader rawLoader(stream, true);  // the same records as read, in step
  loader.ReadHeader();
  rawLoader.ReadHeader();
  int32_t depth = 0;
  bool inGlobals = true;
  LoadedSheet* current = nullptr;
  while (!loader.Eof()) {
    const int64_t offset = loader.StreamPosition() - 4;
    std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
    const std::unique_ptr<TBaseRecord> raw = rawLoader.LoadRecord(false);
    const int32_t id = raw->GetId();  // value records answer -1 themselves
    if (id == 0x2F) break;  // encrypted from here on
    if (id == kBOFRecordId) {
      if (depth++ == 0 && !inGlobals) {
        current = &sheets[offset];
        current->Host = std::make_unique<TSheetTestHost>();
      }
      continue;
    }
    if (id == kEOFRecordId) {
      if (--depth == 0) inGlobals = false, current = nullptr;
      continue;
    }
    if (!current || depth != 1) continue;
    current->Raw.emplace_back(id, static_cast<const TxBaseRecord&>(*raw).Data);
    record->LoadIntoSheet(record, *current->Host, nullptr, loader, current->Host->State);
  }
  return sheets;
}

// xlrd's reading: file -> sheet offset -> key -> value.
std::map<std::string, std::map<int64_t, std::map<std::string, std::string>>> XlrdSheetSettings() {
  std::map<std::string, std::map<int64_t, std::map<std::string, std::string>>> reading;
  std::ifstream in(std::string(VEXILO_TEST_DATA_DIR) + "/sheets/xlrd_sheet_settings.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string file, offset, key, value;
    std::getline(fields, file, '|');
    std::getline(fields, offset, '|');
    std::getline(fields, key, '|');
    std::getline(fields, value);
    reading[file][std::stoll(offset)][key] = value;
  }
  return reading;
}

std::string ColInfoText(const TColInfoList& columns) {
  std::string text;
  for (int32_t col = 0; col < 256; ++col) {
    const TColInfo* info = columns.GetColInfo(col);
    if (!info) continue;
    if (!text.empty()) text += ' ';
    text += std::to_string(col) + ':' + std::to_string(info->Width) + ':' + std::to_string(info->XF) + ':' +
            std::to_string(info->Options & 1) + ':' + std::to_string(info->GetOutlineLevel()) + ':' +
            std::to_string((info->Options >> 12) & 1);
  }
  return text;
}

std::string Window2Text(const TWindow2Record& window2) {
  std::string text;
  for (int bit = 0; bit < 12; ++bit) text += (bit ? " " : "") + std::to_string((window2.Options >> bit) & 1);
  return text;
}

std::string BreaksText(const TPageBreakList& list, int32_t fileLast) {
  std::string text;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TPageBreak& b = list.GetItem(i);
    const int32_t last = b.Last == (list.IsHorizontal() ? 16383 : 1048575) ? fileLast : b.Last;
    text += (i ? " " : "") + std::to_string(b.Position) + ':' + std::to_string(b.First) + ':' + std::to_string(last);
  }
  return text;
}

std::string Optional(int32_t value) { return value < 0 ? "None" : std::to_string(value); }

TEST(RealSheetSettings, WhatIsReadAgreesWithXlrd) {
  const auto xlrd = XlrdSheetSettings();
  int32_t compared = 0;
  for (const auto& [name, stream] : testing::RealWorkbookStreams()) {
    const auto sheets = LoadSheets(stream);
    const auto expected = xlrd.find(name);
    if (expected == xlrd.end()) continue;
    for (const auto& [offset, values] : expected->second) {
      SCOPED_TRACE(name + " sheet at " + std::to_string(offset));
      const auto sheet = sheets.find(offset);
      ASSERT_NE(sheet, sheets.end());
      TSheetTestHost& host = *sheet->second.Host;
      const TWindow& window = host.Window();
      ASSERT_NE(window.Window2, nullptr);
      ++compared;
      if (values.at("defcolwidth") != "None") {
        EXPECT_EQ(std::to_string(host.Columns().DefaultWidthChars()), values.at("defcolwidth"));
      }
      EXPECT_EQ(Optional(host.Columns().StandardWidth()), values.at("standardwidth"));
      EXPECT_EQ(ColInfoText(host.Columns()), values.count("colinfo") ? values.at("colinfo") : "");
      EXPECT_EQ(Window2Text(*window.Window2), values.at("window2"));
      EXPECT_EQ(std::to_string(window.Window2->TopRow) + " " + std::to_string(window.Window2->LeftCol),
                values.at("topleft"));
      if (!(window.Window2->Options & Window2Options::DefaultGridColor)) {
        EXPECT_EQ(std::to_string(window.Window2->GridLineColorIndex(nullptr)), values.at("gridcolour"));
      }
      EXPECT_EQ((window.Scl ? std::to_string(window.Scl->GetZoom()) : "None") + " " +
                    std::to_string(window.Window2->ScalePageBreakPreview) + " " +
                    std::to_string(window.Window2->ScaleNormal),
                values.at("zooms"));
      const TPaneRecord none;
      const TPaneRecord& pane = window.Pane ? *window.Pane : none;
      EXPECT_EQ(std::to_string(pane.X) + " " + std::to_string(pane.Y) + " " + std::to_string(pane.TopRow) + " " +
                    std::to_string(pane.LeftCol) + " " + std::to_string(pane.ActivePane),
                values.at("panes"));
      EXPECT_EQ(BreaksText(host.SheetGlobals().HPageBreaks, 255), values.at("hbreaks"));
      EXPECT_EQ(BreaksText(host.SheetGlobals().VPageBreaks, 65535), values.at("vbreaks"));
    }
  }
  EXPECT_GE(compared, 25);
}

// The records of the given ids in file order.
Records OfIds(const Records& records, const std::set<int32_t>& ids) {
  Records result;
  for (const auto& record : records)
    if (ids.count(record.first)) result.push_back(record);
  return result;
}

// The records of a sheet that are not inside a custom view's block.
Records OutsideCustomViews(const Records& records) {
  Records result;
  bool inView = false;
  for (const auto& record : records) {
    if (record.first == kUserSViewBeginRecordId) inView = true;
    if (!inView) result.push_back(record);
    if (record.first == kUserSViewEndRecordId) inView = false;
  }
  return result;
}

// The records grouped by id, in order within an id: files differ in the order of some setting records,
// which are written in the format's one fixed order.
Records ById(Records records) {
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return records;
}

std::set<int32_t> IdSetOf(const Records& records) {
  std::set<int32_t> ids;
  for (const auto& record : records) ids.insert(record.first);
  return ids;
}

// The COLINFO body of every column 0..255 the records cover (a run to the last column ends at 255).
std::map<int32_t, Bytes> PerColumn(const Records& colInfos) {
  std::map<int32_t, Bytes> columns;
  for (const auto& [id, body] : colInfos) {
    Bytes value(body.begin() + 4, body.begin() + 10);  // the reserved word is written as 0
    for (int32_t col = GetUInt16At(body, 0); col <= std::min<int32_t>(GetUInt16At(body, 2), 255); ++col) columns[col] = value;
  }
  return columns;
}

TEST(RealSheetSettings, HoldersWriteTheRecordsBack) {
  const std::set<int32_t> windowIds = {kWindow2RecordId, kPlvRecordId, kSCLRecordId, kPaneRecordId, kSelectionRecordId};
  const std::set<int32_t> settingIds = {0x2A, 0x2B, 0x82, kGutsRecordId, kDefaultRowHeightRecordId, 0x81,
                                        kSyncRecordId, kLprRecordId, kHPageBreaksRecordId, kVPageBreaksRecordId};
  int32_t sheetsWritten = 0;
  int32_t recordsCompared = 0;
  for (const auto& [name, stream] : testing::RealWorkbookStreams()) {
    for (const auto& [offset, sheet] : LoadSheets(stream)) {
      SCOPED_TRACE(name + " sheet at " + std::to_string(offset));
      TSheetTestHost& host = *sheet.Host;
      if (!host.Window().Window2 || OfIds(sheet.Raw, {kGutsRecordId}).empty()) continue;  // not a worksheet
      ++sheetsWritten;
      const Bytes window = WrittenBy([&](IDataStream& s) { host.Window().SaveToStream(s, nullptr, false); });
      EXPECT_EQ(int64_t(window.size()), host.Window().TotalSize(nullptr, false));
      EXPECT_EQ(SplitRecords(window), OfIds(sheet.Raw, windowIds));

      // The holder writes its defaults for records a file leaves out (files not written by a spreadsheet
      // program); those the file has come back as they were.
      const Bytes settings = WrittenBy([&](IDataStream& s) { host.SheetGlobals().SaveToStream(s, nullptr, nullptr); });
      EXPECT_EQ(int64_t(settings.size()), host.SheetGlobals().TotalSize(nullptr));
      const Records fileSettings = OfIds(sheet.Raw, settingIds);
      EXPECT_EQ(ById(OfIds(SplitRecords(settings), IdSetOf(fileSettings))), ById(fileSettings));

      // DEFCOLWIDTH as read; the columns as read, though equal neighbouring records become one run.
      const Bytes written = WrittenBy([&](IDataStream& s) { host.Columns().SaveToStream(s, nullptr, nullptr); });
      const Records writtenColumns = SplitRecords(written);
      const Records fileDefColWidth = OfIds(sheet.Raw, {kDefColWidthRecordId});
      if (!fileDefColWidth.empty()) {
        EXPECT_EQ(OfIds(writtenColumns, {kDefColWidthRecordId}), fileDefColWidth);
      }
      EXPECT_EQ(PerColumn(OfIds(writtenColumns, {kColInfoRecordId})), PerColumn(OfIds(sheet.Raw, {kColInfoRecordId})));

      // Page setup, calculation options, sort and filter: what the file has comes back as it was.
      const Records own = OutsideCustomViews(sheet.Raw);
      const auto compare = [&](const Bytes& written, const std::set<int32_t>& ids) {
        const Records fromFile = OfIds(own, ids);
        recordsCompared += int32_t(fromFile.size());
        Records file = ById(fromFile);
        // Of HEADERFOOTER's flag word only the four flags are kept; the reserved bits are written as 0.
        for (auto& [id, body] : file)
          if (id == 0x89C && body.size() >= 30) PutUInt16At(body, 28, GetUInt16At(body, 28) & 0x000F);
        // One that says only what a page setup without it says (scale with the document, no texts) is not
        // written at all.
        std::erase_if(file, [](const auto& record) {
          return record.first == 0x89C && record.second.size() <= 38 && GetUInt16At(record.second, 28) == 0x0004;
        });
        EXPECT_EQ(ById(OfIds(SplitRecords(written), IdSetOf(fromFile))), file);
      };
      compare(WrittenBy([&](IDataStream& s) { host.PageSetup().SaveToStream(s, nullptr, TViewGuid{}); }),
              {0x14, 0x15, 0x83, 0x84, 0x26, 0x27, 0x28, 0x29, kPlsRecordId, kSetupRecordId, 0x33, 0x89C});
      compare(WrittenBy([&](IDataStream& s) { host.CalcOptions()->SaveToStream(s); }), {0x0C, 0x0D, 0x0F, 0x10, 0x11, 0x5F});
      compare(WrittenBy([&](IDataStream& s) { host.SortAndFilter().SaveToStream(s, nullptr, false); }),
              {kSortRecordId, kSortDataRecordId, kFilterModeRecordId, kDropDownObjIdsRecordId, kAutoFilterInfoRecordId,
               kAutoFilterRecordId});
    }
  }
  EXPECT_GE(sheetsWritten, 25);
  EXPECT_GE(recordsCompared, 25 * 10);  // page setup and calculation records of every sheet
}

}  // namespace
}  // namespace Vexilo
