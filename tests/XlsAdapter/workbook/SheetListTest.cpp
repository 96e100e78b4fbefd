// The sheets as the globals know them: BOUNDSHEET records, names unique without regard to case,
// tab ids, and the globals' sheet operations.
#include <gtest/gtest.h>

#include <cstring>

#include "Core/cells/XlsCellRange.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/ole2/MemOle2.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/PxlStream.h"
#include "XlsAdapter/records/RecordTestUtil.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "Core/streams/MemoryStream.h"

namespace Vexilo {
namespace {

using testing::AppendRecord;
using testing::Bytes;
using testing::SplitRecords;
using testing::XlsErrorOf;

TEST(SheetNames, MakeValidSheetNameCleansCutsAndFillsNames) {
  // At most 31 UTF-16 units are kept. With 30 digits before an emoji, the cut would fall between
  // its two halves, so both go and 30 units remain. A colon becomes a dot, the other forbidden
  // characters become underscores, and an empty name becomes one space.
  const struct {
    std::u16string name, expected;
  } cases[] = {
      {u"a/b:c", u"a_b.c"},
      {u"x\\y?z[1]*", u"x_y_z_1__"},
      {u"", u" "},
      {u"Sales'", u"Sales_"},
      {u"'Sales", u"'Sales"},  // only a final apostrophe is replaced
      {u"1234567890123456789012345678901234567890", u"1234567890123456789012345678901"},
      {u"123456789012345678901234567890/x", u"123456789012345678901234567890_"},  // cut before cleaned
      {u"123456789012345678901234567890\U0001F600", u"123456789012345678901234567890"},  // no half character
  };
  for (const auto& c : cases) EXPECT_EQ(TSheetNameList::MakeValidSheetName(c.name), c.expected);
}

TEST(SheetNames, NamesAreUniqueWithoutRegardToCase) {
  TSheetNameList names;
  names.Add(-1, 0, u"Sheet1");
  names.Add(-1, 1, u"Data");
  // The refused name leaves the list unchanged: "Data" is still found at index 1.
  EXPECT_EQ(XlsErrorOf([&] { names.Add(-1, 2, u"DATA"); }), int32_t(XlsErr::SheetNameExists));
  EXPECT_EQ(names.GetSheetIndex(u"dAtA"), 1);
  EXPECT_EQ(names.IndexOf(u"none"), -1);
  // GetSheetIndex raises an error for an unknown name where IndexOf returns -1. The error is a
  // core exception with a VxlErr code, not an XlsErr one, so it is caught by hand.
  try {
    names.GetSheetIndex(u"none");
    ADD_FAILURE();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), int32_t(VxlErr::SheetNotFound));
  }

  names.Rename(u"Sheet1", u"Sheet1");  // nothing
  // A change of case alone clashes with the sheet's own entry, since the comparison ignores case.
  // Only the identical name is accepted as a rename that does nothing.
  EXPECT_EQ(XlsErrorOf([&] { names.Rename(u"Sheet1", u"SHEET1"); }), int32_t(XlsErr::SheetNameExists));
  EXPECT_EQ(XlsErrorOf([&] { names.Rename(u"Sheet1", u"data"); }), int32_t(XlsErr::SheetNameExists));
  names.Rename(u"Sheet1", u"First");
  EXPECT_EQ(names.IndexOf(u"first"), 0);
  EXPECT_EQ(names.IndexOf(u"Sheet1"), -1);

  // Inserting before moves the later sheets up; deleting moves them down.
  names.Add(0, 0, u"New");
  // Putting "New" at index 0 moves "First" from 0 to 1 and "Data" from 1 to 2. Deleting index 1
  // then brings "Data" back to 1.
  EXPECT_EQ(names.IndexOf(u"First"), 1);
  EXPECT_EQ(names.IndexOf(u"Data"), 2);
  names.Delete(u"First", 1);
  EXPECT_EQ(names.IndexOf(u"New"), 0);
  EXPECT_EQ(names.IndexOf(u"Data"), 1);
}

TEST(SheetNames, UniqueNamesCountOnFromTheNumberOfSheets) {
  TSheetNameList names;
  // Adding the number to the character '0' gives one digit, which is enough for names up to
  // Sheet9.
  for (int i = 1; i <= 3; ++i) names.Add(-1, i - 1, u"Sheet" + std::u16string(1, char16_t(u'0' + i)));
  EXPECT_EQ(names.AddUnique(-1, 3, u"Sheet"), u"Sheet4");
  TSheetNameList taken;
  // Three names are present, so the search starts at 4. Sheet4 is taken and Sheet5 is returned;
  // the gap at Sheet3 is not filled.
  for (const char16_t* n : {u"Sheet1", u"Sheet2", u"Sheet4"}) taken.Add(-1, taken.Count(), n);
  EXPECT_EQ(taken.AddUnique(-1, 3, u"Sheet"), u"Sheet5");
}

TEST(BoundSheetRecord, FieldsVisibilityAndName) {
  // The flags word holds two fields: the low byte is the visibility and the high byte the sheet
  // type, so 0x0200 is a visible sheet of type 2.
  auto record = TBoundSheetRecord::CreateNew(0x0200, u"Chart1", 1234);
  EXPECT_EQ(record->GetStreamOffset(), 1234u);
  EXPECT_EQ(record->GetSheetType(), 2);
  EXPECT_EQ(record->GetSheetName(), u"Chart1");
  EXPECT_EQ(record->GetSheetVisible(), TXlsSheetVisible::Visible);
  // The interface's values map onto bits 0-1; other bits stay.
  record->SetVisibilityByte(0x40);
  const struct {
    TXlsSheetVisible value;
    uint8_t byte;
  } cases[] = {{TXlsSheetVisible::Hidden, 0x41}, {TXlsSheetVisible::VeryHidden, 0x42}, {TXlsSheetVisible::Visible, 0x40}};
  for (const auto& c : cases) {
    record->SetSheetVisible(c.value);
    EXPECT_EQ(record->GetVisibilityByte(), c.byte);
    EXPECT_EQ(record->GetSheetVisible(), c.value);
  }
  // The new name differs in length and has a letter outside ASCII, so the body has to be rebuilt.
  // Parsing that body again shows that the offset and the flags, 0x02 above 0x40, came through.
  record->SetSheetName(u"Ühik");
  const TBoundSheetRecord again(kBoundSheetRecordId, record->Data);
  EXPECT_EQ(again.GetSheetName(), u"Ühik");
  EXPECT_EQ(again.GetStreamOffset(), 1234u);
  EXPECT_EQ(again.GetOptionFlags(), 0x0240);
  // TotalSize must equal the bytes written, because sizes are worked out separately from saving.
  EXPECT_EQ(int64_t(testing::Written(again).size()), again.TotalSize());

  // The name's length is stored in one byte, so 255 characters is the most it can express and 256
  // is refused.
  EXPECT_EQ(XlsErrorOf([] { TBoundSheetRecord::CreateNew(0, std::u16string(256, u'x'), 0); }),
            int32_t(XlsErr::InvalidString));
  // Three bytes do not even hold the four-byte stream offset at the start of the body.
  EXPECT_EQ(XlsErrorOf([] { TBoundSheetRecord(kBoundSheetRecordId, Bytes{1, 2, 3}); }),
            int32_t(XlsErr::ErrorReadingRecords));
  // This body announces nine characters but has one byte of text, so reading the name must fail
  // instead of running past the end.
  EXPECT_ANY_THROW(TBoundSheetRecord(kBoundSheetRecordId, Bytes{0, 0, 0, 0, 0, 0, 9, 1, 'a'}));

  // Pocket Excel files hold worksheets only.
  TMemoryStream out;
  TPxlStream pxl(out);
  // The record still has type 2, so nothing is written for it. The worksheet after it is written
  // with its name as a length and UTF-16 text.
  record->SaveToPxl(pxl, nullptr);
  EXPECT_TRUE(out.Bytes().empty());
  TBoundSheetRecord::CreateNew(0, u"A", 0)->SaveToPxl(pxl, nullptr);
  EXPECT_EQ(out.Bytes(), (Bytes{0x85, 0, 1, 'A', 0}));
}

// The names get indexes 0 to 2 and no tab ids; a test that needs ids sets them afterwards.
void AddThreeSheets(TBoundSheetList& list) {
  for (const char16_t* name : {u"Sheet1", u"Sheet2", u"Sheet3"}) list.AddRecord(TBoundSheetRecord::CreateNew(0, name, 0));
}

// Returns the whole record with its header, or nothing when the list writes none. The size check
// in here runs for each caller, so TabIdSize is tested for the empty case too.
Bytes TabIdRecord(const TBoundSheetList& list) {
  MemOle2 out;
  list.SaveTabIds(out);
  EXPECT_EQ(int64_t(out.GetBytes().size()), list.TabIdSize());
  return out.GetBytes();
}

TEST(BoundSheetList, TabIdsFollowInsertedAndDeletedSheets) {
  TBoundSheetList list;
  AddThreeSheets(list);
  // The body is a row of 16-bit numbers, low byte first, one for each sheet in order.
  list.SetTabIds(Bytes{1, 0, 2, 0, 3, 0});
  EXPECT_EQ(TabIdRecord(list), (Bytes{0x3D, 0x01, 6, 0, 1, 0, 2, 0, 3, 0}));

  // The sheet goes in at index 1. With three sheets present its name is counted on to Sheet4, and
  // it gets the unused tab id 4, while the ids of the others move with their sheets.
  list.InsertSheet(1, 0, u"Sheet");
  EXPECT_EQ(list.Record(1).GetSheetName(), u"Sheet4");
  EXPECT_EQ(list.TabIds(), (std::vector<int32_t>{1, 4, 2, 3}));
  EXPECT_EQ(list.Names.IndexOf(u"Sheet2"), 2);
  EXPECT_EQ(list.GetTabId(1), 4);

  // The ids that remain are not renumbered, so they keep identifying the same sheets after a
  // deletion.
  list.DeleteSheet(0);
  EXPECT_EQ(list.TabIds(), (std::vector<int32_t>{4, 2, 3}));
  EXPECT_EQ(list.Names.IndexOf(u"Sheet1"), -1);
  EXPECT_EQ(list.Names.IndexOf(u"Sheet3"), 2);
  // Three sheets are left, with indexes 0 to 2, so 3 is the first index out of range.
  EXPECT_EQ(XlsErrorOf([&] { list.DeleteSheet(3); }), int32_t(XlsErr::InvalidSheetNumber));
  // The clash is with Sheet2 at index 1. The record must keep its old name when the name list
  // refuses the new one, or the two would disagree.
  EXPECT_EQ(XlsErrorOf([&] { list.SetSheetName(0, u"sheet2"); }), int32_t(XlsErr::SheetNameExists));
  EXPECT_EQ(list.Record(0).GetSheetName(), u"Sheet4");
}

TEST(BoundSheetList, TabIdsThatDoNotFitTheSheetsAreNotWritten) {
  const struct {
    Bytes tabIds;
    bool written;
  } cases[] = {
      {{1, 0, 2, 0, 3, 0}, true},
      {{1, 0, 0, 0, 3, 0}, false},  // a 0 drops them all
      {{1, 0, 2, 0}, false},        // not one per sheet
      {{1, 0, 2, 0, 3, 0, 4, 0}, false},
  };
  for (const auto& c : cases) {
    TBoundSheetList list;
  AddThreeSheets(list);
    list.SetTabIds(c.tabIds);
    EXPECT_EQ(TabIdRecord(list).empty(), !c.written);
    EXPECT_EQ(list.GetTabId(2), c.written ? 3 : 3);  // without ids, index + 1
    // The list itself is empty in these cases, so a caller cannot pick up ids that are out of step
    // with the sheets.
    if (!c.written) {
      EXPECT_TRUE(list.TabIds().empty());
    }
  }
}

// A globals substream of the records given (between BOF and EOF).
Bytes Globals(const std::vector<std::pair<uint16_t, Bytes>>& records) {
  Bytes s;
  // The temporary BOF record lives until the call returns, so its body can be passed on directly.
  AppendRecord(s, kBOFRecordId, TBOFRecord::CreateGlobals(8)->Data);
  for (const auto& [id, body] : records) AppendRecord(s, id, body);
  AppendRecord(s, kEOFRecordId, {});
  return s;
}

// The globals expect their BOF to be loaded already and the loader to stand at the record after
// it. Typed loading is needed, since the BOF is handed over as a TBOFRecord.
void Load(TWorkbookGlobals& globals, const Bytes& stream) {
  TRecordStreamLoader loader(stream, false);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> bof = loader.LoadRecord(true);
  globals.LoadFromStream(loader, TakeRecord<TBOFRecord>(bof));
}

// Also checks that TotalSize agrees with the bytes written. Neighbouring records with the same id
// appear once in the result, so the list shows order, not the number of records.
std::vector<int32_t> WrittenIds(const TWorkbookGlobals& globals) {
  MemOle2 out;
  globals.SaveToStream(out, nullptr);
  EXPECT_EQ(int64_t(out.GetBytes().size()), globals.TotalSize(nullptr, false));
  std::vector<int32_t> ids;
  for (const auto& [id, body] : SplitRecords(out.GetBytes()))
    if (ids.empty() || ids.back() != id) ids.push_back(id);  // runs (XFs) as one
  return ids;
}

// Builds a BOUNDSHEET body: a zero offset and zero flags for a visible worksheet, a one-byte
// length, a zero for 8-bit characters, then the text. The name must be plain ASCII and shorter
// than 256 characters.
Bytes Sheet(const char* name) {
  Bytes b = {0, 0, 0, 0, 0, 0, uint8_t(strlen(name)), 0};
  b.insert(b.end(), name, name + strlen(name));
  return b;
}

TEST(WorkbookGlobalsOrder, RecordsAreWrittenInTheFixedOrderWhateverTheFileOrder) {
  TWorkbookGlobals globals;
  // Names and references stay raw records in file order until they are read.
  Load(globals, Globals({{0x0085, Sheet("One")},
                         {0x01AE, Bytes{1, 0, 1, 4}},      // SUPBOOK
                         {0x0018, Bytes(15, 0)},           // NAME
                         {0x005C, Bytes(112, 0x20)},       // WRITEACCESS
                         {0x00E1, Bytes{0xB0, 0x04}},      // INTERFACEHDR
                         {0x00C1, Bytes{0, 0}},            // MMS, inside the block
                         {0x00E2, {}},                     // INTERFACEEND
                         {0x0042, Bytes{0xB0, 0x04}},      // CODEPAGE
                         {0x0060, {}},                     // TEMPLATE
                         {0x0022, Bytes{1, 0}},            // DATEMODE 1904
                         {0x000E, Bytes{0, 0}},            // PRECISION: as displayed
                         {0x008C, Bytes{7, 0, 7, 0}},      // COUNTRY
                         {0x013D, Bytes{5, 0}},            // TABID
                         {0x1234, Bytes{9}}}));            // unknown
  EXPECT_TRUE(globals.IsTemplate);
  EXPECT_TRUE(globals.Date1904);
  // The stored value works the other way round: 0 in the record means that precision is as
  // displayed.
  EXPECT_TRUE(globals.PrecisionAsDisplayed);
  EXPECT_EQ(globals.SheetCount(), 1);
  // One id for one sheet fits, so the id read, 5, is used in place of index + 1.
  EXPECT_EQ(globals.BoundSheets.GetTabId(0), 5);
  // The list holds ids that were not in the input, such as 0x0161 and 0x0031, because the globals
  // supply records of their own. MMS stays between the two interface records, and the unknown
  // 0x1234 goes last, just before the EOF.
  EXPECT_EQ(WrittenIds(globals),
            (std::vector<int32_t>{0x0809, 0x0060, 0x00E1, 0x00C1, 0x00E2, 0x005C, 0x0042, 0x0161, 0x013D, 0x003D,
                                  0x0040, 0x008D, 0x0022, 0x000E, 0x01B7, 0x0031, 0x00E0, 0x087C, 0x087D, 0x0293, 0x0160, 0x0085, 0x008C, 0x01AE, 0x0018, 0x00FC, 0x00FF,
                                  0x1234, 0x000A}));
  // The values written anew are the values read.
  MemOle2 out;
  globals.SaveToStream(out, nullptr);
  TWorkbookGlobals again;
  Load(again, out.GetBytes());
  EXPECT_TRUE(again.IsTemplate && again.Date1904 && again.PrecisionAsDisplayed);
  // The input had no records for these three settings, so what is written for them must read back
  // as off.
  EXPECT_FALSE(again.Backup || again.RefreshAll || again.UsesElfs);
  EXPECT_EQ(again.GetSheetName(0), u"One");
}

TEST(WorkbookGlobalsOrder, RangeSaveWritesOneSheetAndNoTabIds) {
  TWorkbookGlobals globals;
  // Two ids for two sheets would be valid in a full save, so their absence below is due to the
  // range save and not to a mismatch.
  Load(globals, Globals({{0x0085, Sheet("One")}, {0x0085, Sheet("Two")}, {0x013D, Bytes{1, 0, 2, 0}}}));
  MemOle2 out;
  // The sheet index counts from zero, so 1 selects "Two".
  globals.SaveRangeToStream(out, nullptr, TXlsCellRange(), 1);
  // The range save has its own size method, which has to leave out the same records as the writer
  // does.
  EXPECT_EQ(int64_t(out.GetBytes().size()), globals.TotalRangeSize(1, TXlsCellRange(), false, nullptr));
  int sheets = 0;
  for (const auto& [id, body] : SplitRecords(out.GetBytes())) {
    EXPECT_NE(id, 0x013D);
    if (id != 0x0085) continue;
    ++sheets;
    EXPECT_EQ(TBoundSheetRecord(id, body).GetSheetName(), u"Two");
  }
  EXPECT_EQ(sheets, 1);
  MemOle2 none;
  // Index 2 is past the two sheets. It is checked before anything is written, so the target stream
  // stays empty.
  EXPECT_EQ(XlsErrorOf([&] { globals.SaveRangeToStream(none, nullptr, TXlsCellRange(), 2); }),
            int32_t(XlsErr::InvalidSheetNumber));
  EXPECT_EQ(none.GetBytes().size(), 0u);
}

TEST(WorkbookGlobalsOrder, SheetDeletionChecksMacrosAndTheWholeSpanFirst) {
  TWorkbookGlobals globals;
  Load(globals, Globals({{0x0085, Sheet("A")}, {0x0085, Sheet("B")}, {0x0085, Sheet("C")}}));
  // Three sheets from index 1 would need index 3, and the last one is 2. The span is checked as a
  // whole, so B and C are not deleted before the error.
  EXPECT_EQ(XlsErrorOf([&] { globals.DeleteSheets(1, 3); }), int32_t(XlsErr::InvalidSheetNumber));
  EXPECT_EQ(globals.SheetCount(), 3);
  // With macros present even a valid deletion is refused, and the sheet count stays at 3.
  globals.SetHasMacros(true);
  EXPECT_EQ(XlsErrorOf([&] { globals.DeleteSheets(0, 1); }), int32_t(XlsErr::CannotDeleteSheetWithMacros));
  EXPECT_EQ(globals.SheetCount(), 3);
  globals.SetHasMacros(false);
  globals.DeleteSheets(1, 2);
  ASSERT_EQ(globals.SheetCount(), 1);
  EXPECT_EQ(globals.GetSheetName(0), u"A");
  // Two sheets are inserted at index 1. One sheet exists, so the numbering starts at 2, and the
  // new names follow in sheet order.
  globals.InsertSheets(1, 0, 2, u"Sheet");
  EXPECT_EQ(globals.GetSheetName(1), u"Sheet2");
  EXPECT_EQ(globals.GetSheetName(2), u"Sheet3");
  // The name is cleaned on the way in, so the name stored can differ from the one passed: the
  // colon turns into a dot.
  globals.SetSheetName(2, u"a:b");
  EXPECT_EQ(globals.GetSheetName(2), u"a.b");
}

TEST(WorkbookGlobalsOrder, CodeNameAndWindowSettings) {
  TWorkbookGlobals globals;
  // No file is loaded here, so the records that a load would bring are created first.
  globals.EnsureDefaultRecords();
  EXPECT_EQ(globals.GetCodeName(), u"");
  globals.SetCodeName(u"ThisWorkbook");
  EXPECT_EQ(globals.GetCodeName(), u"ThisWorkbook");
  // An empty name removes the record altogether, so the pointer is null and no record with an
  // empty text is kept.
  globals.SetCodeName(u"");
  EXPECT_EQ(globals.CodeName, nullptr);

  globals.SetFirstSheetVisible(3);
  // Activating sheet 2 puts the first visible tab back from 3 to 0. Code that sets both has to set
  // the active sheet first.
  globals.SetActiveSheet(2);
  EXPECT_EQ(globals.GetActiveSheet(), 2);
  EXPECT_EQ(globals.GetFirstSheetVisible(), 0);
}

}  // namespace
}  // namespace Vexilo

namespace Vexilo {
namespace {

TEST(WorkbookSettings, SettingRecordsAreCreatedChangedAndRemovedByTheirSetters) {
  TWorkbookGlobals globals;
  globals.EnsureDefaultRecords();
  // Having no Compat12 record means that the check is on. Turning it off creates the record, and
  // turning it on again removes it.
  EXPECT_TRUE(globals.GetCheckCompatibility());
  globals.SetCheckCompatibility(false);
  ASSERT_NE(globals.Compat12, nullptr);
  EXPECT_FALSE(globals.GetCheckCompatibility());
  globals.SetCheckCompatibility(true);
  EXPECT_EQ(globals.Compat12, nullptr);

  EXPECT_FALSE(globals.GetForceFullCalculation());
  globals.SetForceFullCalculation(true);
  EXPECT_TRUE(globals.GetForceFullCalculation());
  // The body is 16 bytes long: it repeats the record id 0x08A3, has zeros up to byte 11, and ends
  // with the setting as a four-byte value.
  EXPECT_EQ(static_cast<TxBaseRecord*>(globals.ForceFullCalculation.get())->Data,
            (Bytes{0xA3, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  globals.SetForceFullCalculation(false);
  EXPECT_EQ(globals.ForceFullCalculation, nullptr);
  globals.SetCompressPictures(true);
  EXPECT_TRUE(globals.GetCompressPictures());

  // -1 stands for automatic and is what a missing record reads as.
  EXPECT_EQ(globals.GetCalcThreadCount(), -1);
  // Off, a user count, a count past the most allowed, automatic again.
  for (const auto& [count, reported] : {std::pair{0, 0}, {4, 4}, {5000, 1024}, {-1, -1}}) {
    // 5000 is reported as 1024, the largest count allowed. The last pass sets -1, which removes
    // the record, as the null check after the loop shows.
    globals.SetCalcThreadCount(count);
    EXPECT_EQ(globals.GetCalcThreadCount(), reported) << count;
  }
  EXPECT_EQ(globals.MtrSettings, nullptr);

  EXPECT_TRUE(globals.GetSaveExternalLinkValues());
  EXPECT_EQ(globals.GetUpdateLinks(), 0);
  globals.SetUpdateLinks(2);
  globals.SetHideBorderUnselectedTables(true);
  globals.SetSaveExternalLinkValues(false);
  // All three settings share the word 0x0141. Bit 0x0001 says not to save link values, so it is
  // the reverse of the getter; 0x0040 is the update mode 2 shifted up five bits, and 0x0100 hides
  // the borders.
  EXPECT_EQ(static_cast<TxBaseRecord*>(globals.BookBool.get())->Data, (Bytes{0x41, 0x01}));
  EXPECT_EQ(globals.GetUpdateLinks(), 2);
  EXPECT_TRUE(globals.GetHideBorderUnselectedTables());

  // The records written are the ones read back.
  MemOle2 out;
  globals.SaveToStream(out, nullptr);
  TWorkbookGlobals again;
  Load(again, out.GetBytes());
  // No thread record was written after the reset to automatic, so the second object reports -1
  // because the record is absent.
  EXPECT_EQ(again.GetCalcThreadCount(), -1);
  EXPECT_TRUE(again.GetCompressPictures());
  EXPECT_EQ(again.GetUpdateLinks(), 2);
  EXPECT_FALSE(again.GetSaveExternalLinkValues());

  // With all eight bits passed in, 0x3B comes back: bits 0x04, 0x40 and 0x80 are not part of the
  // window options.
  globals.SetWindowOptions(0xFF);
  EXPECT_EQ(globals.GetWindowOptions(), 0x3B);
  // Index 56 is past the palette, whose indexes run from 0 to 55, so the caller's colour is
  // returned. Index 0 exists, and there the fallback is ignored.
  EXPECT_EQ(globals.GetPaletteColorOrDefault(56, TUIColor::Create(0xFF010203)), TUIColor::Create(0xFF010203));
  EXPECT_EQ(globals.GetPaletteColorOrDefault(0, TUIColor::Create(0xFF010203)), globals.GetPaletteColor(0));
}

}  // namespace
}  // namespace Vexilo
