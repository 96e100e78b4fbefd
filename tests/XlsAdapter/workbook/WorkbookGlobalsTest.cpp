// The workbook-global section as far as the format tables need it: records place themselves while
// the globals load, XFEXT depends on the XFCRC, defaults complete a loaded workbook, palette and
// style formats go through the globals.
#include <gtest/gtest.h>

#include <algorithm>

#include "XlsAdapter/formats/XFTestBodies.h"
#include "Core/errors/CoreErrors.h"
#include "Core/streams/MemoryStream.h"
#include "Core/base/VexiloException.h"
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/XFCRCRecord.h"
#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/workbook/RecordFactory.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/workbook/WorkbookLoader.h"
#include "XlsAdapter/workbook/WorkbookRecords.h"
#include "XlsAdapter/sheets/settings/CodeNameRecord.h"

namespace Vexilo {
namespace {

using testing::AppendRecord;
using testing::Bytes;
using testing::ExtWithRgbFill;
using testing::SplitRecords;
using testing::XFBody;
using testing::XlsErrorOf;

const Bytes kArial = {0xC8, 0, 0, 0, 0xFF, 0x7F, 0x90, 0x01, 0, 0, 0, 0, 0, 0, 5, 0, 'A', 'r', 'i', 'a', 'l'};
const Bytes kClrtClient = {3, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x12, 0x34, 0x56, 0};
const Bytes kCodePage = {0xB0, 0x04};
const Bytes kWindow1 = {0x68, 0x01, 0x0E, 0x01, 0x5C, 0x3A, 0xBE, 0x23, 0x38, 0, 0, 0, 0, 0, 1, 0, 0x58, 0x02};

Bytes GlobalsBof() { return TBOFRecord::CreateGlobals(8)->Data; }

// A cell XF with parent file XF `parent`.
Bytes CellXF(int32_t parent) {
  Bytes b = XFBody(false);
  PutUInt16At(b, 4, uint32_t(parent << 4 | 1));
  return b;
}

Bytes StyleExFor(const std::u16string& name, uint8_t flags) {
  Bytes b(18, 0);
  PutUInt16At(b, 0, kStyleExRecordId);
  b[12] = flags, b[13] = 0, b[14] = 0xFF, b[15] = 0xFF, b[16] = uint8_t(name.size());
  for (char16_t c : name) b.insert(b.end(), {uint8_t(c), 0});
  b.insert(b.end(), {0, 0, 0, 0});
  return b;
}

Bytes XFCRCBody(int32_t count, uint32_t crc) {
  Bytes b(20, 0);
  PutUInt16At(b, 0, kXFCRCRecordId);
  PutUInt16At(b, 14, uint32_t(count));
  PutUInt32At(b, 16, crc);
  return b;
}

// Reads a globals substream (BOF first) into the globals.
void LoadGlobalsFrom(TWorkbookGlobals& globals, const Bytes& stream) {
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> bof = loader.LoadRecord(true);
  ASSERT_EQ(bof->GetId(), kBOFRecordId);
  globals.LoadFromStream(loader, TakeRecord<TBOFRecord>(bof));
}

Bytes Saved(const TWorkbookGlobals& globals) {
  MemOle2 out;
  TSaveData save;
  globals.SaveToStream(out, &save);
  return out.GetBytes();
}

// BOF, CODEPAGE, five fonts, a custom format, style XFs 0 ("Normal") and 1 ("Mine", hidden through
// its STYLEEXT), cell XFs 2 and 3 (the second with parent "Mine"), a short palette, CLRTCLIENT,
// WINDOW1, EOF.
Bytes SmallGlobals() {
  Bytes s;
  AppendRecord(s, kBOFRecordId, GlobalsBof());
  AppendRecord(s, 0x0042, kCodePage);
  for (int i = 0; i < 5; ++i) AppendRecord(s, kFontRecordId, kArial);
  AppendRecord(s, kFormatRecordId, {0xA4, 0, 3, 0, 0, '0', '.', '0'});
  AppendRecord(s, kXFRecordId, XFBody(true));
  AppendRecord(s, kXFRecordId, XFBody(true));
  AppendRecord(s, kXFRecordId, CellXF(0));
  AppendRecord(s, kXFRecordId, CellXF(1));
  AppendRecord(s, kStyleRecordId, {0x00, 0x80, 0x00, 0xFF});
  AppendRecord(s, kStyleRecordId, {0x01, 0x00, 4, 0, 0, 'M', 'i', 'n', 'e'});
  AppendRecord(s, kStyleExRecordId, StyleExFor(u"Mine", 2));
  AppendRecord(s, kPaletteRecordId, {1, 0, 0x11, 0x22, 0x33, 0});
  AppendRecord(s, kClrtClientRecordId, kClrtClient);
  AppendRecord(s, 0x003D, kWindow1);
  AppendRecord(s, kEOFRecordId, {});
  return s;
}

// Written, the globals gain the thirteen outline style XFs the workbook lacked.
void ExpectSmallGlobals(const TWorkbookGlobals& globals, int32_t styleXFs) {
  EXPECT_EQ(globals.Fonts.Count(), 5);
  EXPECT_EQ(globals.Formats.GetFormat(164), u"0.0");
  ASSERT_EQ(globals.StyleXFs.Count(), styleXFs);
  ASSERT_EQ(globals.CellXFs.Count(), 2);
  EXPECT_EQ(globals.CellXFs[0]->Parent(), 0);
  EXPECT_EQ(globals.CellXFs[1]->Parent(), 1);
  EXPECT_EQ(globals.Styles.FindStyleXF(u"Normal"), 0);
  EXPECT_EQ(globals.Styles.FindStyleXF(u"Mine"), 1);
  TStyleRecord* mine = nullptr;
  ASSERT_TRUE(const_cast<TStyleRecordList&>(globals.Styles).TryGetStyle(u"Mine", mine));
  EXPECT_TRUE(mine->Hidden);
  EXPECT_EQ(globals.GetCellFormat(1).Parent, u"Mine");
  // Outline placeholders only for the style XFs that exist, never written.
  EXPECT_EQ(globals.Styles.FindStyleXF(u"RowLevel_1"), 1);
  EXPECT_EQ(globals.Styles.FindStyleXF(u"ColLevel_1"), styleXFs > 2 ? 2 : -1);
  EXPECT_EQ(globals.GetPaletteColor(0), TUIColor::Create(0xFF112233));
  EXPECT_EQ(globals.GetPaletteColor(1), DefaultPaletteRecord().GetColor(1));
  ASSERT_NE(globals.ClrtClient, nullptr);
  EXPECT_EQ(globals.ClrtClient->Data, kClrtClient);
  // CODEPAGE and WINDOW1 have places of their own.
  EXPECT_EQ(globals.OtherRecords.Count(), 0);
  ASSERT_NE(globals.CodePage, nullptr);
  EXPECT_EQ(globals.CodePage->GetId(), 0x0042);
  ASSERT_EQ(globals.Windows.Count(), 1);
  EXPECT_EQ(static_cast<const TxBaseRecord*>(globals.Windows[0])->Data, kWindow1);
}

TEST(WorkbookGlobals, FormatRecordsPlaceThemselvesAndTheRestIsKeptInFileOrder) {
  TWorkbookGlobals globals;
  LoadGlobalsFrom(globals, SmallGlobals());
  ExpectSmallGlobals(globals, 2);
  EXPECT_EQ(globals.XFMap()->GetCellXF(3), 1);
  EXPECT_EQ(globals.XFMap()->GetStyleXF(1), 1);

  // Written in the fixed order, with exactly the size the section reports.
  const Bytes saved = Saved(globals);
  EXPECT_EQ(int64_t(saved.size()), globals.TotalSize(nullptr, false));
  std::vector<int32_t> ids;
  for (const auto& [id, body] : SplitRecords(saved))
    if (ids.empty() || ids.back() != id) ids.push_back(id);
  // CODEPAGE and WINDOW1 were read after the format records; the value records (DSF, BACKUP, HIDEOBJ,
  // DATEMODE, PRECISION, REFRESHALL, USESELFS), COUNTRY and the shared strings are always written.
  EXPECT_EQ(ids, (std::vector<int32_t>{kBOFRecordId, 0x0042, 0x0161, 0x003D, 0x0040, 0x008D, 0x0022, 0x000E, 0x01B7,
                                       kFontRecordId, kFormatRecordId, kXFRecordId, kStyleRecordId, kStyleExRecordId,
                                       kPaletteRecordId, kClrtClientRecordId, 0x0160, 0x008C, 0x00FC, 0x00FF,
                                       kEOFRecordId}));
  const auto records = SplitRecords(saved);
  EXPECT_EQ(records[1].second, kCodePage);
  EXPECT_EQ(records[3].second, kWindow1);
  EXPECT_EQ(records[records.size() - 6].second, kClrtClient);
  EXPECT_EQ(records[records.size() - 4].second, (Bytes{1, 0, 1, 0}));  // the default COUNTRY

  // What was written loads into the same tables and writes itself again unchanged.
  TWorkbookGlobals again;
  LoadGlobalsFrom(again, saved);
  ExpectSmallGlobals(again, 15);
  EXPECT_EQ(Saved(again), saved);
}

// The small records of the globals come in as their classes, in any order: the kept ones take their
// field, the value records give their value, and everything is written back in the globals' fixed
// order with the bodies as read. What is written loads and writes again unchanged.
TEST(WorkbookGlobals, SmallRecordsLoadAsTheirClassesAndAreWrittenInOrder) {
  const Bytes mtr = {0x9A, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0};
  const auto future = [](uint8_t low, uint8_t value) {
    return Bytes{low, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, value, 0, 0, 0};
  };
  const Bytes codeName = {4, 0, 0, 'B', 'o', 'o', 'k'};
  // Read in an order of their own, after the format records.
  const std::vector<std::pair<int32_t, Bytes>> read = {
      {0x08A3, future(0xA3, 1)}, {0x0897, {1, 2, 3}}, {0x089B, future(0x9B, 1)}, {0x088C, future(0x8C, 1)},
      {0x080B, {9, 9}},          {0x01C1, {0xC1, 1, 0, 0, 1, 0, 0, 0}},       {0x089A, mtr},
      {0x008C, {49, 0, 49, 0}},  {0x00DA, {0x41, 0x01}}, {0x00DE, {0, 0, 1, 0, 2, 0, 3, 4}},
      {0x01BA, codeName},        {0x01BD, {}},           {0x00D3, {}},        {0x01C0, {}},
      {0x0060, {}},              {0x0040, {1, 0}},       {0x008D, {2, 0}},    {0x0022, {1, 0}},
      {0x000E, {0, 0}},          {0x01B7, {1, 0}},       {0x0160, {1, 0}},    {0x0161, {0, 0}},
  };
  Bytes stream = SmallGlobals();
  stream.resize(stream.size() - 4);  // before EOF
  for (const auto& [id, body] : read) AppendRecord(stream, uint16_t(id), body);
  AppendRecord(stream, kEOFRecordId, {});
  TWorkbookGlobals globals;
  LoadGlobalsFrom(globals, stream);

  struct Kept {
    const TWorkbookGlobals::TRecordSlot& Slot;
    bool IsItsClass;
    int32_t Id;
  } kept[] = {
      {globals.CodePage, dynamic_cast<const TCodePageRecord*>(globals.CodePage.get()) != nullptr, 0x0042},
      {globals.Excel9File, dynamic_cast<const TExcel9FileRecord*>(globals.Excel9File.get()) != nullptr, 0x01C0},
      {globals.ObProj, dynamic_cast<const TObProjRecord*>(globals.ObProj.get()) != nullptr, 0x00D3},
      {globals.ObNoMacros, dynamic_cast<const TObNoMacrosRecord*>(globals.ObNoMacros.get()) != nullptr, 0x01BD},
      {globals.CodeName, dynamic_cast<const TCodeNameRecord*>(globals.CodeName.get()) != nullptr, 0x01BA},
      {globals.OleSize, dynamic_cast<const TOleObjectSizeRecord*>(globals.OleSize.get()) != nullptr, 0x00DE},
      {globals.Country, dynamic_cast<const TCountryRecord*>(globals.Country.get()) != nullptr, 0x008C},
      {globals.BookBool, dynamic_cast<const TBookBoolRecord*>(globals.BookBool.get()) != nullptr, 0x00DA},
      {globals.MtrSettings, dynamic_cast<const TMTRSettingsRecord*>(globals.MtrSettings.get()) != nullptr, 0x089A},
      {globals.ForceFullCalculation,
       dynamic_cast<const TForceFullCalculationRecord*>(globals.ForceFullCalculation.get()) != nullptr, 0x08A3},
      {globals.CompressPictures,
       dynamic_cast<const TCompressPicturesRecord*>(globals.CompressPictures.get()) != nullptr, 0x089B},
      {globals.Compat12, dynamic_cast<const TCompat12Record*>(globals.Compat12.get()) != nullptr, 0x088C},
      {globals.GuidTypeLib, dynamic_cast<const TGUIDTypeLibRecord*>(globals.GuidTypeLib.get()) != nullptr, 0x0897},
      {globals.RecalcId, dynamic_cast<const TRecalcIdRecord*>(globals.RecalcId.get()) != nullptr, 0x01C1},
      {globals.WOpt, dynamic_cast<const TWOptRecord*>(globals.WOpt.get()) != nullptr, 0x080B},
  };
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.Id);
    ASSERT_NE(k.Slot, nullptr);
    EXPECT_EQ(k.Slot->GetId(), k.Id);
    EXPECT_TRUE(k.IsItsClass);
  }
  EXPECT_EQ(globals.OtherRecords.Count(), 0);
  EXPECT_TRUE(globals.IsTemplate);
  EXPECT_TRUE(globals.Backup);
  EXPECT_EQ(globals.HideObj, 2);
  EXPECT_TRUE(globals.Date1904);
  EXPECT_TRUE(globals.PrecisionAsDisplayed);
  EXPECT_TRUE(globals.RefreshAll);
  EXPECT_TRUE(globals.UsesElfs);
  // The classes read their bodies.
  EXPECT_EQ(globals.GetCodeName(), u"Book");
  EXPECT_FALSE(globals.GetSaveExternalLinkValues());
  EXPECT_TRUE(globals.GetHideBorderUnselectedTables());
  EXPECT_EQ(globals.GetUpdateLinks(), 2);
  EXPECT_EQ(globals.GetCalcThreadCount(), 6);
  EXPECT_TRUE(globals.GetForceFullCalculation());
  EXPECT_TRUE(globals.GetCompressPictures());
  EXPECT_FALSE(globals.GetCheckCompatibility());

  const Bytes saved = Saved(globals);
  EXPECT_EQ(int64_t(saved.size()), globals.TotalSize(nullptr, false));
  std::vector<std::pair<int32_t, Bytes>> small;
  for (auto& [id, body] : SplitRecords(saved))
    if (std::any_of(read.begin(), read.end(), [&](const auto& r) { return r.first == id; }) || id == 0x0042)
      small.emplace_back(id, std::move(body));
  // The fixed order of the globals; kept bodies as read, values written from the globals.
  const std::vector<std::pair<int32_t, Bytes>> expected = {
      {0x0060, {}},          {0x0042, kCodePage},   {0x0161, {0, 0}},     {0x01C0, {}},
      {0x00D3, {}},          {0x01BD, {}},          {0x01BA, codeName},   {0x00DE, {0, 0, 1, 0, 2, 0, 3, 4}},
      {0x0040, {1, 0}},      {0x008D, {2, 0}},      {0x0022, {1, 0}},     {0x000E, {0, 0}},
      {0x01B7, {1, 0}},      {0x00DA, {0x41, 0x01}}, {0x0160, {1, 0}},    {0x089A, mtr},
      {0x08A3, future(0xA3, 1)}, {0x008C, {49, 0, 49, 0}}, {0x01C1, {0xC1, 1, 0, 0, 1, 0, 0, 0}}, {0x080B, {9, 9}},
      {0x089B, future(0x9B, 1)}, {0x088C, future(0x8C, 1)}, {0x0897, {1, 2, 3}},
  };
  EXPECT_EQ(small, expected);

  TWorkbookGlobals again;
  LoadGlobalsFrom(again, saved);
  EXPECT_EQ(Saved(again), saved);
}

TEST(WorkbookGlobals, PocketExcelFormHasFontsFormatsAndCellXFs) {
  TWorkbookGlobals globals;
  LoadGlobalsFrom(globals, SmallGlobals());
  TMemoryStream out;
  TPxlStream pxl(out);
  globals.SaveToPxl(pxl, nullptr);
  const Bytes& bytes = out.Bytes();
  // BOF (5), the window (id byte, a zero word, the active sheet), five fonts of 26 bytes, one format
  // (id byte, count, three characters), two XFs of 23, EOF.
  ASSERT_EQ(bytes.size(), size_t(5 + 5 + 5 * 26 + 8 + 2 * 23 + 1));
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{9, 0x0F, 0x01, 0x05, 0x00}));
  EXPECT_EQ(Bytes(bytes.begin() + 5, bytes.begin() + 10), (Bytes{0x3D, 0, 0, 0, 0}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes[size_t(10 + 26 * i)], 0x31);
  EXPECT_EQ(Bytes(bytes.begin() + 140, bytes.begin() + 148), (Bytes{0x1E, 3, '0', 0, '.', 0, '0', 0}));
  EXPECT_EQ(bytes[148], 0xE0);
  EXPECT_EQ(bytes[171], 0xE0);
  EXPECT_EQ(bytes.back(), 10);
  // The style XFs are not part of a Pocket Excel file; without BOF nothing is written.
  TWorkbookGlobals empty;
  EXPECT_EQ(XlsErrorOf([&] { empty.SaveToPxl(pxl, nullptr); }), int32_t(XlsErr::SectionNotLoaded));
}

TEST(WorkbookGlobals, RecordsOutsideTheGlobalsStayWithTheSectionsOtherRecords) {
  // A sheet keeps its PALETTE and CLRTCLIENT (charts take theirs once they are read) with its other records.
  testing::TTestSection sheet;
  TRecordStreamLoader loader(Bytes{}, false);
  TWorkbookLoader workbookLoader(&loader);
  TSheetLoadState state;
  for (const auto& [id, body] : {std::pair{kClrtClientRecordId, kClrtClient}, std::pair{kPaletteRecordId, Bytes{}},
                                 std::pair{kFontRecordId, kArial}}) {
    std::unique_ptr<TBaseRecord> record = CreateRecordFromData(id, body);
    record->LoadIntoSheet(record, sheet, nullptr, loader, state);
    record = CreateRecordFromData(id, body);
    record->LoadIntoWorkbook(record, sheet, workbookLoader);
  }
  ASSERT_EQ(sheet.Others.Count(), 6);
  EXPECT_EQ(testing::Written(*sheet.Others[0]), testing::Written(TxBaseRecord(kClrtClientRecordId, kClrtClient)));
  // Without a workbook's map an XF record stays the bytes it was.
  EXPECT_EQ(CreateRecordFromData(kXFRecordId, XFBody(true))->GetId(), kXFRecordId);
  EXPECT_NE(dynamic_cast<TxBaseRecord*>(CreateRecordFromData(kXFRecordId, XFBody(true)).get()), nullptr);
}

TEST(WorkbookGlobals, XFExtIsAppliedOnlyWhenTheXFCRCMatchesTheXFsRead) {
  uint32_t crc = 0;
  UpdateXFCRC(XFBody(true), crc);
  UpdateXFCRC(CellXF(0), crc);
  struct Case {
    const char* What;
    bool HasXFCRC;
    int32_t Count;
    uint32_t Crc;
    bool Applied;
  } cases[] = {
      {"matching", true, 2, crc, true},
      {"count one short", true, 1, crc, false},
      {"checksum differs", true, 2, crc ^ 1, false},
      {"no XFCRC", false, 2, crc, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Bytes s;
    AppendRecord(s, kBOFRecordId, GlobalsBof());
    AppendRecord(s, kXFRecordId, XFBody(true));
    AppendRecord(s, kXFRecordId, CellXF(0));
    if (c.HasXFCRC) AppendRecord(s, kXFCRCRecordId, XFCRCBody(c.Count, c.Crc));
    AppendRecord(s, kXFExtRecordId, ExtWithRgbFill(1, 0x123456));
    AppendRecord(s, kEOFRecordId, {});
    TWorkbookGlobals globals;
    LoadGlobalsFrom(globals, s);
    const TExcelColor fill = globals.Fills.GetPattern(globals.CellXFs[0]->Values().FillIndex).FgColor;
    EXPECT_EQ(fill.Kind, c.Applied ? TColorType::RGB : TColorType::Indexed);
    // XFCRC and XFEXT only inform the load; a save makes them anew.
    EXPECT_EQ(globals.OtherRecords.Count(), 0);
  }
}

TEST(WorkbookGlobals, XFCRCRecordIsNeverKeptOrWritten) {
  TXFCRCRecord record(kXFCRCRecordId, XFCRCBody(17, 0xDEADBEEF));
  EXPECT_EQ(record.Count, 17);
  EXPECT_EQ(record.Crc, 0xDEADBEEFu);
  EXPECT_EQ(record.GetId(), -1);
  const auto copy = record.Clone();
  EXPECT_EQ(static_cast<TXFCRCRecord&>(*copy).Count, 17);
  EXPECT_EQ(static_cast<TXFCRCRecord&>(*copy).Crc, 0xDEADBEEFu);
  const auto internalError = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const EVexiloCoreException& e) {
      return e.ErrorCode() == int32_t(VxlErr::InternalError);
    }
    return false;
  };
  MemOle2 out;
  EXPECT_TRUE(internalError([&] { record.SaveToStream(out, nullptr, 0); }));
  EXPECT_TRUE(internalError([&] { (void)record.TotalSize(); }));
  EXPECT_TRUE(internalError([&] { (void)record.TotalSizeNoHeaders(); }));
  EXPECT_TRUE(internalError([&] { (void)record.DoCopyTo(nullptr); }));
  EXPECT_THROW(TXFCRCRecord(kXFCRCRecordId, Bytes(19, 0)), EVexiloException);
}

TEST(WorkbookGlobals, LoadedWorkbooksGetTheDefaultsTheyLack) {
  // Nothing but EOF: BOF, font, the two fills, style XF 0 with "Normal" and cell XF 0 on it.
  {
    Bytes s;
    AppendRecord(s, kEOFRecordId, {});
    TRecordStreamLoader loader(s, false);
    loader.ReadHeader();
    TWorkbookGlobals globals;
    globals.LoadFromStream(loader, nullptr);
    ASSERT_NE(globals.BOF(), nullptr);
    EXPECT_EQ(globals.BOF()->BofType(), TBOFRecord::kGlobals);
    EXPECT_EQ(globals.Fonts.Count(), 1);
    EXPECT_EQ(globals.Fills.Count(), 2);
    ASSERT_EQ(globals.StyleXFs.Count(), 1);
    ASSERT_EQ(globals.CellXFs.Count(), 1);
    EXPECT_EQ(globals.Styles.FindStyleXF(u"Normal"), 0);
    EXPECT_EQ(globals.GetCellFormat(0).ParentStyleName(), u"Normal");
    EXPECT_EQ(int64_t(Saved(globals).size()), globals.TotalSize(nullptr, false));
  }
  // Cell XFs without a style XF: style XF 0 is made on the file's font 0, which stays as it was.
  {
    Bytes s;
    AppendRecord(s, kBOFRecordId, GlobalsBof());
    AppendRecord(s, kFontRecordId, kArial);
    AppendRecord(s, kXFRecordId, CellXF(0));
    AppendRecord(s, kEOFRecordId, {});
    TWorkbookGlobals globals;
    LoadGlobalsFrom(globals, s);
    ASSERT_EQ(globals.StyleXFs.Count(), 1);
    EXPECT_TRUE(globals.StyleXFs[0]->IsStyle());
    EXPECT_EQ(globals.StyleXFs[0]->Values().FontIndex, 0);
    EXPECT_EQ(globals.Fonts.Count(), 1);
    EXPECT_EQ(globals.Fonts[0]->Name, u"Arial");
    EXPECT_EQ(globals.GetCellFormat(0).ParentStyleName(), u"Normal");
  }
  // Without BOF or EOF nothing is written.
  TWorkbookGlobals empty;
  MemOle2 out;
  EXPECT_EQ(XlsErrorOf([&] { empty.SaveToStream(out, nullptr); }), int32_t(XlsErr::SectionNotLoaded));
  EXPECT_EQ(XlsErrorOf([&] { (void)empty.TotalSize(nullptr, false); }), int32_t(XlsErr::SectionNotLoaded));
}

TEST(WorkbookGlobals, PaletteReadsTheDefaultUntilAColourIsSet) {
  TWorkbookGlobals globals;
  EXPECT_EQ(globals.GetPaletteColor(2), TUIColor::Create(0xFFFF0000));
  EXPECT_TRUE(globals.PaletteHasColor(TUIColor::Create(0xFF993366)));
  EXPECT_EQ(XlsErrorOf([&] { globals.SetPaletteColor(56, TUIColor::Create(0xFF123456)); }), 1);
  EXPECT_EQ(globals.Palette, nullptr);  // a failed change leaves the workbook without a palette
  EXPECT_EQ(XlsErrorOf([&] { (void)globals.GetPaletteColor(56); }), 31);

  globals.SetPaletteColor(3, TUIColor::Create(0xFF123456));
  ASSERT_NE(globals.Palette, nullptr);
  EXPECT_EQ(globals.GetPaletteColor(3), TUIColor::Create(0xFF123456));
  EXPECT_TRUE(globals.PaletteHasColor(TUIColor::Create(0xFF123456)));
  EXPECT_FALSE(globals.PaletteHasColor(TUIColor::Create(0xFF00FF00)));  // entry 3 held it alone
  EXPECT_TRUE(globals.PaletteHasColor(TUIColor::Create(0xFF0000FF)));
  EXPECT_EQ(globals.GetPaletteColorRecord(3).L, TLabColor::FromColor(TUIColor::Create(0xFF123456)).L);

  // Colours the cell XFs use go into palette entries no XF uses.
  globals.EnsureDefaultRecords();
  TVxlFormat format = globals.GetCellFormat(0);
  format.Font.Color = TExcelColor::FromArgb(0xFF654321);
  AddFormat(format, globals.Tables());
  EXPECT_FALSE(globals.PaletteHasColor(TUIColor::Create(0xFF654321)));
  globals.RemapUsedColors(56, nullptr);
  EXPECT_TRUE(globals.PaletteHasColor(TUIColor::Create(0xFF654321)));
}

TEST(WorkbookGlobals, StyleFormatsReplaceTheStylesXFAndItsCellsFollow) {
  TWorkbookGlobals globals;
  globals.EnsureDefaultRecords();
  TVxlFormat plain;
  plain.InitDefault();
  const int32_t mine = globals.AddFormat(plain, u"Mine");
  EXPECT_EQ(mine, 1);
  EXPECT_TRUE(globals.StyleXFs[mine]->IsStyle());
  globals.Styles.SetStyle(u"Mine", mine);
  TVxlFormat cell = plain;
  cell.Parent = u"Mine";
  const int32_t cellXF = AddFormat(cell, globals.Tables());
  EXPECT_EQ(globals.CellXFs[cellXF]->Parent(), mine);

  TVxlFormat bold = plain;
  bold.Font.Style = TVxlFontStyles::Bold;
  EXPECT_EQ(globals.AddFormat(bold, u"Mine"), mine);
  EXPECT_EQ(globals.StyleXFs.Count(), 2);
  EXPECT_EQ(globals.GetStyleFormat(mine).Font.Style, TVxlFontStyles::Bold);
  EXPECT_EQ(globals.GetCellFormat(cellXF).Font.Style, TVxlFontStyles::Bold);  // the font follows the style

  // The Normal style also replaces font 0.
  TVxlFormat courier = plain;
  courier.Font.Name = u"Courier New";
  EXPECT_EQ(globals.AddFormat(courier, u"Normal"), 0);
  EXPECT_EQ(globals.Fonts[0]->Name, u"Courier New");

  // Built-in styles created for cell formats get style XFs of their own, also when their formats are equal.
  TVxlFormat first = plain, second = plain;
  first.Parent = GetBuiltInStyleName(12, 0);
  second.Parent = GetBuiltInStyleName(13, 0);
  AddFormat(first, globals.Tables());
  AddFormat(second, globals.Tables());
  EXPECT_NE(globals.Styles.FindStyleXF(first.Parent), globals.Styles.FindStyleXF(second.Parent));

  // A position outside the list reads as XF 0.
  EXPECT_EQ(globals.GetCellFormat(cellXF).Parent, u"Mine");
  EXPECT_EQ(globals.GetCellFormat(99).Parent, globals.GetCellFormat(0).Parent);
  EXPECT_EQ(globals.GetCellFormat(99).Parent, u"Normal");
  EXPECT_EQ(globals.GetStyleFormat(-1).Font.Name, u"Courier New");
  EXPECT_NE(globals.GetStyleFormat(mine).Font.Name, u"Courier New");
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

// The file-sharing and workbook-protection records read in any order go to their holders, a later
// record of a kind replacing the earlier, and are written where the format wants them.
TEST(WorkbookGlobals, ProtectionRecordsGoToTheirHoldersAndAreWrittenInTheirPlaces) {
  Bytes writeAccess(112, 0x20);
  writeAccess[0] = 4, writeAccess[1] = 0, writeAccess[2] = 0;
  std::copy_n("Mari", 4, writeAccess.begin() + 3);
  Bytes protectionFeature(23, 0);
  PutUInt16At(protectionFeature, 0, 0x0867);
  protectionFeature[12] = 2;
  // The small workbook's records with these before its WINDOW1 and EOF.
  Bytes s;
  const auto small = SplitRecords(SmallGlobals());
  for (size_t i = 0; i + 2 < small.size(); ++i) AppendRecord(s, uint16_t(small[i].first), small[i].second);
  AppendRecord(s, 0x01BC, {0x34, 0x12});     // PROT4REVPASS
  AppendRecord(s, 0x005C, writeAccess);      // WRITEACCESS
  AppendRecord(s, 0x0013, {0x11, 0x11});     // PASSWORD, replaced below
  AppendRecord(s, 0x005B, {1, 0, 0xAF, 0x83, 0, 0, 0});  // FILESHARING
  AppendRecord(s, 0x0019, {1, 0});           // WINDOWPROTECT
  AppendRecord(s, 0x0086, {});               // WRITEPROT
  AppendRecord(s, 0x0012, {1, 0});           // PROTECT
  AppendRecord(s, 0x0013, {0xAF, 0x83});     // PASSWORD
  AppendRecord(s, 0x01AF, {0, 0});           // PROT4REV
  AppendRecord(s, 0x0867, protectionFeature);  // in the globals a feature header like any other
  AppendRecord(s, 0x003D, kWindow1);
  AppendRecord(s, kEOFRecordId, {});
  TWorkbookGlobals globals;
  LoadGlobalsFrom(globals, s);
  EXPECT_EQ(globals.OtherRecords.Count(), 0);
  EXPECT_EQ(globals.FeatHdrRecords.Count(), 1);
  const TWorkbookProtection& protection = globals.WorkbookProtection;
  ASSERT_TRUE(protection.Password && protection.Prot4RevPass && protection.Protect && protection.WindowProtect &&
              protection.Prot4Rev);
  EXPECT_EQ(protection.Password->GetHash(), 0x83AF);
  EXPECT_EQ(protection.Prot4RevPass->GetHash(), 0x1234);
  EXPECT_TRUE(protection.HasStructurePassword());
  ASSERT_TRUE(globals.FileEncryption.FileSharing && globals.FileEncryption.WriteProt &&
              globals.FileEncryption.WriteAccess);
  EXPECT_EQ(globals.FileEncryption.WriteAccess->GetUserName(), u"Mari");
  EXPECT_TRUE(globals.FileEncryption.FileSharing->GetReadOnlyRecommended());

  const Bytes saved = Saved(globals);
  EXPECT_EQ(int64_t(saved.size()), globals.TotalSize(nullptr, false));
  std::vector<int32_t> ids;
  for (const auto& [id, body] : SplitRecords(saved))
    if (id == 0x0086 || id == 0x005C || id == 0x005B || id == 0x0019 || id == 0x0012 || id == 0x0013 ||
        id == 0x01AF || id == 0x01BC || id == 0x003D || id == 0x0867)
      ids.push_back(id);
  // WRITEPROT right after BOF, the sharing records before the protection records, WINDOW1 after
  // them, the feature headers near the end.
  EXPECT_EQ(ids, (std::vector<int32_t>{0x0086, 0x005C, 0x005B, 0x0019, 0x0012, 0x0013, 0x01AF, 0x01BC, 0x003D,
                                       0x0867}));
  EXPECT_EQ(SplitRecords(saved)[1].first, 0x0086);

  TWorkbookGlobals again;
  LoadGlobalsFrom(again, saved);
  EXPECT_EQ(Saved(again), saved);
}

}  // namespace
}  // namespace Vexilo
