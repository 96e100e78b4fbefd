// The workbook container: real files load into globals and sheets and save back to a stream that
// an independent reader (python3-xlrd) reads with the same sheets, cells and formats; sheet
// insertion, deletion, visibility checks and code names.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Core/streams/MemoryStream.h"
#include "Core/formula/tokens/Ref3dToken.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/sheets/UnsupportedSheet.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/EmptyWorkbook.h"
#include "XlsAdapter/workbook/RealWorkbookFiles.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "support/FileBytes.h"
#include "support/PeerProgram.h"

namespace Vexilo {
namespace {

using testing::AppendRecord;
using testing::Bytes;
using testing::ReadFileBytes;
using testing::RealWorkbookFiles;
using testing::SplitRecords;
using testing::XlsErrorOf;

Bytes ReadWorkbookStream(TStream& file) {
  TOle2File ole(file);
  ole.SelectStream(u"Workbook");
  Bytes bytes(size_t(ole.StreamSize()));
  ole.Read(bytes.data(), int64_t(bytes.size()));
  return bytes;
}

void LoadWorkbook(TWorkbook& workbook, const Bytes& stream) {
  TRecordStreamLoader loader(stream, false);
  workbook.LoadFromStream(loader);
}

Bytes Save(TWorkbook& workbook) {
  MemOle2 out;
  TSaveData save;
  workbook.SaveToStream(out, save);
  return out.GetBytes();
}

// What a python script prints for a file.
std::string ScriptOutput(const char* script, const std::filesystem::path& path) {
  return testing::RunCommand(std::string("/usr/bin/python3 " VEXILO_TEST_DATA_DIR "/") + script + " '" + path.string() +
                             "' 2>&1");
}

// What xlrd reads in a file, as lines (see tests/data/workbook/xlrd_dump.py).
std::string XlrdDump(const std::filesystem::path& path) { return ScriptOutput("workbook/xlrd_dump.py", path); }

// What xlrd reads of the sheets' columns, rows, window and page breaks (tests/data/sheets/xlrd_sheet_view.py).
std::string XlrdSheetView(const std::filesystem::path& path) { return ScriptOutput("sheets/xlrd_sheet_view.py", path); }

int32_t CellCount(const TWorkbook& workbook) {
  int32_t cells = 0;
  for (int32_t i = 0; i < workbook.SheetCount(); ++i) cells += workbook.Sheets[i]->Cells.CellTotal();
  return cells;
}

TEST(RealWorkbooks, LoadIntoSectionsAndSaveToWhatXlrdReadsTheSame) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vexilo_workbook_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  int32_t compared = 0;
  for (const auto& path : RealWorkbookFiles()) {
    SCOPED_TRACE(path.filename().string());
    TMemoryStream file(ReadFileBytes(path));
    if (TOle2File(file, true).IsNotCompoundFile()) continue;  // an Excel 4 file
    file.SetPosition(0);
    const Bytes original = ReadWorkbookStream(file);

    TWorkbook workbook;
    ASSERT_NO_THROW(LoadWorkbook(workbook, original));
    ASSERT_EQ(workbook.SheetCount(), workbook.Globals().SheetCount());
    const Bytes saved = Save(workbook);
    EXPECT_EQ(int64_t(saved.size()), workbook.Globals().TotalSize(nullptr, false) + [&] {
      int64_t sheets = 0;
      for (int32_t i = 0; i < workbook.SheetCount(); ++i) sheets += workbook.Sheets[i]->TotalSize(nullptr, false);
      return sheets;
    }());

    // Every BOUNDSHEET points at its sheet's BOF.
    for (int32_t i = 0; i < workbook.SheetCount(); ++i) {
      const uint32_t offset = workbook.Globals().BoundSheets.Record(i).GetStreamOffset();
      ASSERT_LT(offset + 4, saved.size());
      EXPECT_EQ(GetUInt16At(saved, offset), kBOFRecordId) << "sheet " << i;
    }

    // Loaded again: the same sheets and cells.
    TWorkbook again;
    ASSERT_NO_THROW(LoadWorkbook(again, saved));
    EXPECT_EQ(again.SheetCount(), workbook.SheetCount());
    EXPECT_EQ(CellCount(again), CellCount(workbook));
    EXPECT_EQ(Save(again), saved);

    // In a compound file, xlrd reads what it read in the original.
    TMemoryStream out;
    {
      file.SetPosition(0);
      TOle2File writer(file);
      writer.PrepareForWrite(out, u"Workbook", {});
      writer.Write(saved.data(), int64_t(saved.size()));
      writer.Finish();
    }
    const std::filesystem::path savedPath = folder / path.filename();
    std::ofstream(savedPath, std::ios::binary).write(reinterpret_cast<const char*>(out.Bytes().data()),
                                                      std::streamsize(out.Bytes().size()));
    const std::string before = XlrdDump(path), after = XlrdDump(savedPath);
    if (before.find("Traceback") != std::string::npos) continue;  // a file xlrd itself cannot read
    ++compared;
    EXPECT_EQ(after, before);
    // The sheet settings went through the sections' holders: columns, rows, default widths and
    // height, panes, window options, zoom and page breaks read the same.
    const std::string viewBefore = XlrdSheetView(path);
    EXPECT_NE(viewBefore.find("|colinfo|"), std::string::npos) << viewBefore;
    EXPECT_EQ(XlrdSheetView(savedPath), viewBefore);
  }
  std::filesystem::remove_all(folder);
  EXPECT_GE(compared, 12);
}

// A workbook stream: globals with one BOUNDSHEET per sheet (name, visibility byte), then per sheet
// a worksheet holding a NUMBER cell with its index and a WINDOW2 (selected when told so), or the
// records given instead.
struct TestSheet {
  std::string Name;
  uint8_t Visibility = 0;
  bool Selected = false;
  std::vector<std::pair<uint16_t, Bytes>> Records = {};
  uint16_t BofType = 0x0010;
};

Bytes BoundSheet(const TestSheet& sheet) {
  Bytes b = {0, 0, 0, 0, sheet.Visibility, 0, uint8_t(sheet.Name.size()), 0};
  b.insert(b.end(), sheet.Name.begin(), sheet.Name.end());
  return b;
}

Bytes Stream(const std::vector<TestSheet>& sheets, const std::vector<std::pair<uint16_t, Bytes>>& globals = {}) {
  Bytes s;
  AppendRecord(s, kBOFRecordId, TBOFRecord::CreateGlobals(8)->Data);
  for (const auto& [id, body] : globals) AppendRecord(s, id, body);
  for (const TestSheet& sheet : sheets) AppendRecord(s, 0x0085, BoundSheet(sheet));
  AppendRecord(s, kEOFRecordId, {});
  for (size_t i = 0; i < sheets.size(); ++i) {
    Bytes bof = TBOFRecord::CreateForSheet(0)->Data;
    PutUInt16At(bof, 2, sheets[i].BofType);
    AppendRecord(s, kBOFRecordId, bof);
    if (sheets[i].BofType == 0x0010 && sheets[i].Records.empty()) {
      Bytes number(14, 0);
      PutUInt16At(number, 0, uint16_t(i));
      PutInt64At(number, 6, std::bit_cast<int64_t>(double(i)));
      AppendRecord(s, 0x0203, number);
      Bytes window2(18, 0);
      PutUInt16At(window2, 0, sheets[i].Selected ? 0x06B6 : 0x00B6);
      AppendRecord(s, 0x023E, window2);
    }
    for (const auto& [id, body] : sheets[i].Records) AppendRecord(s, id, body);
    AppendRecord(s, kEOFRecordId, {});
  }
  return s;
}

TEST(Workbook, SectionsLoadInStreamOrderAndOffsetsPointAtThem) {
  TWorkbook workbook;
  LoadWorkbook(workbook, Stream({{"One"}, {"Two"}, {"Three"}}));
  ASSERT_EQ(workbook.SheetCount(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(workbook.Sheets[i]->Cells.GetValue(i, 0).AsNumber(), double(i));
  int32_t index = -1;
  EXPECT_TRUE(workbook.FindSheet(u"tWo", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(workbook.FindSheet(u"Four", index));
  EXPECT_TRUE(workbook.IsWorksheet(2));
  EXPECT_EQ(workbook.GetSheetType(2), TSheetType::Worksheet);

  const Bytes saved = Save(workbook);
  for (int32_t i = 0; i < 3; ++i) {
    const uint32_t offset = workbook.Globals().BoundSheets.Record(i).GetStreamOffset();
    EXPECT_EQ(GetUInt16At(saved, offset), kBOFRecordId);
    EXPECT_EQ(GetUInt16At(saved, offset + 6), 0x0010);
  }
}

TEST(Workbook, StreamsThatDoNotMatchTheirSheetList) {
  // Globals without BOUNDSHEET: a workbook without sheets; records after it that are not BOF or
  // EOF are an error.
  TWorkbook empty;
  LoadWorkbook(empty, Stream({}));
  EXPECT_EQ(empty.SheetCount(), 0);
  Bytes junk = Stream({});
  AppendRecord(junk, 0x0203, Bytes(14, 0));
  TWorkbook broken;
  EXPECT_EQ(XlsErrorOf([&] { LoadWorkbook(broken, junk); }), int32_t(XlsErr::ErrorReadingRecords));

  // A stream that ends before its last sheet: fewer sections than BOUNDSHEETs. The sheet that was
  // not read leaves the sheet list, so that the workbook saves.
  Bytes stream = Stream({{"One"}, {"Two"}});
  Bytes cut(stream.begin(), stream.begin() + int64_t(stream.size()) - 4 - 22 - 18 - 4 - 20);
  TWorkbook partial;
  LoadWorkbook(partial, cut);
  EXPECT_EQ(partial.SheetCount(), 1);
  EXPECT_EQ(partial.Globals().SheetCount(), 1);
  EXPECT_EQ(partial.Globals().GetSheetName(0), u"One");
  MemOle2 out;
  TSaveData save;
  EXPECT_EQ(XlsErrorOf([&] { partial.SaveToStream(out, save); }), -1);
}

// WINDOW1 with the first visible tab given.
Bytes Window1(uint16_t firstTab, uint16_t activeTab = 0) {
  Bytes b(18, 0);
  PutUInt16At(b, 8, 0x38);
  PutUInt16At(b, 10, activeTab);
  PutUInt16At(b, 12, firstTab);
  PutUInt16At(b, 14, 1);
  return b;
}

TEST(Workbook, SavingNeedsAVisibleSheetAndKeepsTabsOnVisibleOnes) {
  {
    // Only sheet 2 of 3 is visible and selected: the first visible tab becomes 2.
    TWorkbook workbook;
    LoadWorkbook(workbook, Stream({{"A", 1}, {"B", 2}, {"C", 0, true}}, {{0x003D, Window1(0, 2)}}));
    Save(workbook);
    EXPECT_EQ(workbook.Globals().GetFirstSheetVisible(), 2);
    EXPECT_EQ(workbook.Globals().GetActiveSheet(), 2);
  }
  {
    // No sheet is visible (as a damaged sheet list can leave it): the first one is shown from the
    // save on, and becomes the active one.
    TWorkbook workbook;
    LoadWorkbook(workbook, Stream({{"A", 1}, {"B", 2}}));
    Save(workbook);
    EXPECT_EQ(workbook.Globals().GetSheetVisible(0), TXlsSheetVisible::Visible);
    EXPECT_EQ(workbook.Globals().GetSheetVisible(1), TXlsSheetVisible::VeryHidden);
    EXPECT_EQ(workbook.Globals().GetActiveSheet(), 0);
  }
  {
    // A hidden sheet that is selected and active is saved unselected; the first visible sheet
    // becomes the active, selected one (instead of a save that always fails).
    TWorkbook workbook;
    LoadWorkbook(workbook, Stream({{"A", 1, true}, {"B", 0}}, {{0x003D, Window1(0, 0)}}));
    ASSERT_TRUE(workbook.Sheets[0]->IsSelected());
    Save(workbook);
    EXPECT_FALSE(workbook.Sheets[0]->IsSelected());
    EXPECT_TRUE(workbook.Sheets[1]->IsSelected());
    EXPECT_EQ(workbook.Globals().GetActiveSheet(), 1);
    EXPECT_EQ(workbook.Globals().GetFirstSheetVisible(), 1);
  }
}

TEST(Workbook, InsertedCopiesAndEmptySheets) {
  TWorkbook workbook;
  LoadWorkbook(workbook, Stream({{"A"}, {"B", 0, true}, {"C"}}));
  // Two copies of sheet 1 at 0: both copy B, which the first insertion pushes to 2 and then 3.
  workbook.InsertSheets(1, 2, 0);
  ASSERT_EQ(workbook.SheetCount(), 5);
  ASSERT_EQ(workbook.Globals().SheetCount(), 5);
  for (int32_t i : {0, 1}) {
    EXPECT_EQ(workbook.Sheets[i]->Cells.GetValue(1, 0).AsNumber(), 1.0);
    EXPECT_FALSE(workbook.Sheets[i]->IsSelected());
  }
  EXPECT_EQ(workbook.Globals().GetSheetName(0), u"Sheet4");
  EXPECT_EQ(workbook.Globals().GetSheetName(1), u"Sheet5");
  EXPECT_EQ(workbook.Globals().GetSheetName(3), u"B");
  // The copy is independent of its source.
  workbook.Sheets[0]->Cells.SetNumber(1, 0, 7);
  EXPECT_EQ(workbook.Sheets[3]->Cells.GetValue(1, 0).AsNumber(), 1.0);

  workbook.InsertSheets(-1, 1, 5);
  EXPECT_EQ(workbook.Sheets[5]->Cells.CellTotal(), 0);
  EXPECT_EQ(workbook.Globals().GetSheetName(5), u"Sheet6");  // counted on from the 5 sheets

  EXPECT_EQ(XlsErrorOf([&] { workbook.InsertSheets(6, 1, 0); }), int32_t(XlsErr::InvalidSheetNumber));
  EXPECT_EQ(XlsErrorOf([&] { workbook.InsertSheets(0, 1, 7); }), int32_t(XlsErr::InvalidSheetNumber));
  // A count running past the end changes nothing (the BOUNDSHEETs and sections stay in step).
  EXPECT_EQ(XlsErrorOf([&] { workbook.DeleteSheets(4, 3); }), int32_t(XlsErr::InvalidSheetNumber));
  EXPECT_EQ(workbook.SheetCount(), 6);
  workbook.DeleteSheets(0, 2);
  EXPECT_EQ(workbook.SheetCount(), 4);
  EXPECT_EQ(workbook.Globals().SheetCount(), 4);
  EXPECT_EQ(workbook.Globals().GetSheetName(0), u"A");
  const Bytes saved = Save(workbook);
  TWorkbook again;
  LoadWorkbook(again, saved);
  EXPECT_EQ(again.SheetCount(), 4);
  EXPECT_EQ(again.Sheets[1]->Cells.GetValue(1, 0).AsNumber(), 1.0);

  TWorkbook macros;
  LoadWorkbook(macros, Stream({{"A"}, {"B"}}, {{0x00D3, {}}}));
  EXPECT_EQ(XlsErrorOf([&] { macros.DeleteSheets(0, 1); }), int32_t(XlsErr::CannotDeleteSheetWithMacros));
  EXPECT_EQ(macros.SheetCount(), 2);
  EXPECT_EQ(macros.Globals().SheetCount(), 2);
}

TEST(Workbook, CopiedSheetsPointTheirThreeDReferencesAtThemselves) {
  TWorkbook workbook;
  LoadWorkbook(workbook, Stream({{"A"}, {"B"}, {"C"}}));
  TReferences& references = workbook.Globals().References;
  // On B: references to B!A1 and C!A1 (not evaluated here), in a formula cell and in an array
  // formula's block.
  auto tokens = [&] {
    std::vector<TTokenPtr> list;
    list.emplace_back(new TRef3dToken(0x5A, references.GetLocalRef(3, 1), 0, 0, false, false));
    list.emplace_back(new TRef3dToken(0x5A, references.GetLocalRef(3, 2), 0, 0, false, false));
    return TParsedTokenList(std::move(list));
  };
  workbook.Sheets[1]->Cells.SetCellRecord(0, 1, std::make_unique<TFormulaRecord>(0, 1, std::make_unique<TParsedTokenList>(tokens())));
  workbook.Sheets[1]->Cells.SetArrayFormula(2, 0, 0, tokens(), 1, 1);
  auto sheetsOf = [&](const TParsedTokenList& list) {
    return std::pair{references.GetLocalSheet(list.GetToken(0).GetExternSheet()),
                     references.GetLocalSheet(list.GetToken(1).GetExternSheet())};
  };
  // A copy of B at the front: B moves to 2 and C to 3; the copy's references to B point to the copy.
  workbook.InsertSheets(1, 1, 0);
  const TCellList& copy = workbook.Sheets[0]->Cells;
  EXPECT_EQ(sheetsOf(*copy.FormulaRecordAt(0, 1)->Tokens()), std::pair(0, 3));
  EXPECT_EQ(sheetsOf(*copy.FormulaRecordAt(2, 0)->FormulaTokens()), std::pair(0, 3));
  const TCellList& original = workbook.Sheets[2]->Cells;
  EXPECT_EQ(sheetsOf(*original.FormulaRecordAt(0, 1)->Tokens()), std::pair(2, 3));
}

Bytes CodeNameBody(const std::string& name) {
  Bytes b = {uint8_t(name.size()), 0, 0};
  b.insert(b.end(), name.begin(), name.end());
  return b;
}

TEST(Workbook, CodeNamesAreMadeUniqueWhenTheWorkbookHasMacros) {
  const struct {
    std::vector<std::string> taken;  // code names already in the workbook
    std::string sheet, expected;
  } cases[] = {
      {{}, "Data", "Data"},
      {{"DATA"}, "Data", "Data1"},
      {{"data", "DATA1"}, "Data", "Data2"},
      {{}, "Sheet007", "Sheet007"},
      {{"SHEET007"}, "Sheet007", "Sheet8"},
      {{"Sheet007", "Sheet8"}, "Sheet007", "Sheet9"},
  };
  for (const auto& c : cases) {
    std::vector<TestSheet> sheets = {{c.sheet}};
    for (size_t i = 0; i < c.taken.size(); ++i)
      sheets.push_back({"Other" + std::to_string(i), 0, false,
                        {{0x01BA, CodeNameBody(c.taken[i])}, {0x023E, Bytes(18, 0)}}});
    TWorkbook workbook;
    LoadWorkbook(workbook, Stream(sheets, {{0x00D3, {}}}));
    workbook.PrepareForSave();
    EXPECT_EQ(workbook.Sheets[0]->GetCodeName(), std::u16string(c.expected.begin(), c.expected.end())) << c.sheet;
  }
  // Without a VBA project nothing is named.
  TWorkbook plain;
  LoadWorkbook(plain, Stream({{"Data"}}));
  plain.PrepareForSave();
  EXPECT_EQ(plain.Sheets[0]->GetCodeName(), u"");
}

TEST(Workbook, UnsupportedSheetsAndEmbeddedStreamsAreKeptByteForByte) {
  // A VBA-module-like sheet with a nested BOF/EOF pair, read to the EOF that matches its own BOF.
  const std::vector<std::pair<uint16_t, Bytes>> records = {
      {0x1234, Bytes{1, 2, 3}}, {kBOFRecordId, TBOFRecord::CreateForSheet(1)->Data}, {0x0203, Bytes(14, 0)},
      {kEOFRecordId, {}}, {0x5678, Bytes{4}}};
  TestSheet unsupported{"Module", 0, false, records, 0x0006};
  // A worksheet with an embedded chart sub-stream after its cells.
  TestSheet embedding{"Chart holder", 0, true, {{0x023E, Bytes(18, 0)}, {kBOFRecordId, TBOFRecord::CreateForSheet(1)->Data},
                                               {0x1002, Bytes(16, 0)}, {kEOFRecordId, {}}}};
  const Bytes stream = Stream({unsupported, embedding});
  TWorkbook workbook;
  LoadWorkbook(workbook, stream);
  ASSERT_EQ(workbook.SheetCount(), 2);
  EXPECT_EQ(workbook.GetSheetType(0), TSheetType::Unsupported);
  EXPECT_EQ(workbook.Sheets[0]->OtherRecords.Count(), 6);  // its own EOF included
  const Bytes saved = Save(workbook);
  // Everything after each BOF comes back as it was (BOFs carry this program's build).
  const uint32_t first = workbook.Globals().BoundSheets.Record(0).GetStreamOffset();
  const uint32_t second = workbook.Globals().BoundSheets.Record(1).GetStreamOffset();
  size_t originalFirst = 0;  // the first BOF after the globals' EOF
  for (size_t p = 0, eof = 0; p + 4 <= stream.size(); p += 4 + GetUInt16At(stream, p + 2)) {
    if (GetUInt16At(stream, p) == kEOFRecordId && !eof) eof = p;
    if (eof && GetUInt16At(stream, p) == kBOFRecordId) {
      originalFirst = p;
      break;
    }
  }
  ASSERT_GT(originalFirst, 0u);
  EXPECT_EQ(Bytes(saved.begin() + first + 20, saved.begin() + second),
            Bytes(stream.begin() + int64_t(originalFirst) + 20, stream.begin() + int64_t(originalFirst) + (second - first)));
  EXPECT_EQ(second - first, uint32_t(workbook.Sheets[0]->TotalSize(nullptr, false)));
}

// A chart sheet keeps its chart's records as read, while its window and code name are a sheet's
// like any other: selected, renamed and copied through the workbook.
TEST(Workbook, ChartSheetsKeepTheirRecordsAndTakePartAsSheets) {
  Bytes window2(10, 0);
  PutUInt16At(window2, 0, 0x0600);  // selected, active
  const std::vector<std::pair<uint16_t, Bytes>> chart = {
      {0x0014, Bytes{0, 0, 0}},         {0x1001, Bytes{0, 0}},     {0x1002, Bytes(16, 1)},
      {0x1033, {}},                     {0x1065, Bytes{1, 0}},     {0x0203, Bytes(14, 2)},
      {0x1034, {}},                     {0x023E, window2},         {0x01BA, CodeNameBody("Chart1")},
      {0x089E, Bytes{0x9E, 0x08, 0, 0}}};
  const Bytes stream = Stream({{"Data", 1}, {"Chart", 0, false, chart, 0x0020}});
  TWorkbook workbook;
  LoadWorkbook(workbook, stream);
  ASSERT_EQ(workbook.SheetCount(), 2);
  TSheet& sheet = *workbook.Sheets[1];
  EXPECT_EQ(sheet.SheetType(), TSheetType::Chart);
  EXPECT_TRUE(sheet.IsChart());
  EXPECT_TRUE(sheet.IsSelected());
  EXPECT_EQ(sheet.GetCodeName(), u"Chart1");
  EXPECT_EQ(sheet.Cells.CellTotal(), 0);  // the cached series value stays with the chart's records
  // Written back as read, after the BOF (a hidden worksheet in front of the only visible sheet); the
  // series values a chart shows always follow its records: the extent, then one SIINDEX of each
  // kind (none was read after the chart).
  std::vector<std::pair<uint16_t, Bytes>> written = chart;
  written.insert(written.begin() + 7, {{0x0200, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
                                       {0x1065, Bytes{1, 0}}, {0x1065, Bytes{2, 0}}, {0x1065, Bytes{3, 0}}});
  Bytes expected;
  for (const auto& [id, body] : written) AppendRecord(expected, id, body);
  AppendRecord(expected, kEOFRecordId, {});
  const Bytes saved = Save(workbook);
  const uint32_t at = workbook.Globals().BoundSheets.Record(1).GetStreamOffset();
  EXPECT_EQ(Bytes(saved.begin() + at + 20, saved.end()), expected);
  EXPECT_EQ(saved.size() - at, uint64_t(sheet.TotalSize(nullptr, false)));
  // A copy takes the records but not the code name, and is not selected.
  workbook.InsertSheets(1, 1, 2);
  TSheet& copy = *workbook.Sheets[2];
  EXPECT_TRUE(copy.IsChart());
  EXPECT_FALSE(copy.IsSelected());
  EXPECT_EQ(copy.GetCodeName(), u"");
  const auto chartRecords = [](const TSheet& section) {
    MemOle2 out;
    section.SaveToStream(out, nullptr);
    const auto records = SplitRecords(out.GetBytes());
    return std::vector<std::pair<int32_t, Bytes>>(records.begin() + 1, records.begin() + 8);
  };
  const auto copied = chartRecords(copy);
  EXPECT_EQ(copied, chartRecords(sheet));
  EXPECT_EQ(copied.front(), (std::pair<int32_t, Bytes>{0x0014, Bytes{0, 0, 0}}));
  TWorkbook again;
  LoadWorkbook(again, Save(workbook));
  EXPECT_EQ(again.GetSheetType(2), TSheetType::Chart);
  EXPECT_EQ(chartRecords(*again.Sheets[2]), copied);
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

std::filesystem::path WriteTemp(const std::string& name, const Bytes& bytes) {
  const auto path = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

TEST(EmptyWorkbooks, EachVersionIsAWorkbookOthersOpen) {
  const struct {
    int32_t version;
    uint16_t rowHeight, columnWidth;
    const char* font;
  } cases[] = {{0, 255, 10, "Arial|200"}, {1, 300, 8, "Calibri|220"}, {2, 300, 8, "Calibri|220"},
               {3, 300, 8, "Calibri|220"}, {7, 255, 10, "Arial|200"}, {-1, 255, 10, "Arial|200"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const Bytes file = GetEmptyWorkbookStream(c.version)->Bytes();
    const std::filesystem::path path = WriteTemp("empty.xls", file);
    const std::string dump = XlrdDump(path);
    std::filesystem::remove(path);
    EXPECT_EQ(dump.substr(0, dump.find('\n', dump.find('\n') + 1) + 1), "datemode 0 sheets 1\nsheet 'Sheet1' 0 0 0\n");

    TWorkbook workbook;
    workbook.NewFile(3, c.version);
    ASSERT_EQ(workbook.SheetCount(), 3);
    EXPECT_EQ(workbook.Globals().GetSheetName(2), u"Sheet3");
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(workbook.Sheets[i]->GetDefaultRowHeight(), c.rowHeight);
      EXPECT_EQ(workbook.Sheets[i]->GetDefaultRowHeightFlags(), 0);
      EXPECT_EQ(workbook.Sheets[i]->Columns().DefaultWidthChars(), c.columnWidth);
      EXPECT_EQ(workbook.Sheets[i]->IsSelected(), i == 0);
    }
    workbook.Sheets[2]->Cells.SetNumber(0, 0, 5);
    TMemoryStream out;
    {
      std::unique_ptr<TMemoryStream> templateFile = GetEmptyWorkbookStream(c.version);
      TOle2File writer(*templateFile);
      writer.PrepareForWrite(out, u"Workbook", {});
      TSaveData save;
      workbook.SaveToStream(writer, save);
      writer.Finish();
    }
    const std::filesystem::path saved = WriteTemp("new.xls", out.Bytes());
    const std::string newDump = XlrdDump(saved);
    std::filesystem::remove(saved);
    EXPECT_NE(newDump.find("sheets 3\n"), std::string::npos) << newDump;
    EXPECT_NE(newDump.find("sheet 'Sheet3' 0 1 1\n0 0 2 5.0 General|" + std::string(c.font)), std::string::npos) << newDump;
  }
}

TEST(EmptyWorkbooks, NewSheetsOfALoadedFileComeFromItsVersionsTemplate) {
  TWorkbook workbook;
  LoadWorkbook(workbook, Stream({{"A", 0, true}}));
  workbook.InsertSheets(-1, 1, 1);
  // A file last saved by this program reads as version 1 (Excel 2007): its new sheets have the
  // 2007 defaults.
  EXPECT_EQ(workbook.Sheets[1]->GetDefaultRowHeight(), 300);
  EXPECT_EQ(workbook.Sheets[1]->Columns().DefaultWidthChars(), 8);
  ASSERT_NE(workbook.Sheets[1]->Window().Plv, nullptr);
  EXPECT_TRUE(workbook.Sheets[1]->Window().Plv->GetRulerVisible());
  EXPECT_FALSE(workbook.Sheets[1]->IsSelected());
  EXPECT_TRUE(workbook.Sheets[0]->IsSelected());
}

}  // namespace
}  // namespace Vexilo
