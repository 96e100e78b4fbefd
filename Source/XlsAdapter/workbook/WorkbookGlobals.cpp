/*
 * Holds the workbook-wide records of a binary workbook and moves them between the file and typed
 * fields. Loading passes each record to the globals up to EOF, then does the work that needs the
 * whole section: theme, XF extensions, pending name formulas and defaults. Saving writes a fixed
 * record order chosen here, not the order read, and the size methods repeat that order's
 * conditions, so a record added to one must be added to the other. The getters and setters below
 * work on the same kept records, so a change shows in the next save without a further step.
 */
#include "XlsAdapter/workbook/WorkbookGlobals.h"

#include "Core/base/VexiloException.h"
#include "Core/cells/VxlFormat.h"
#include "Core/drawing/Theme.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/sheets/settings/NotStorableRecord.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/formats/XFWriter.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/workbook/WorkbookLoader.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/sheets/settings/CodeNameRecord.h"
#include "XlsAdapter/workbook/WorkbookRecords.h"

namespace Vexilo {

namespace {

// The last field used is the word at offset 16, so 18 bytes cover every offset read or written in
// this section.
constexpr int64_t kWindow1Size = 18;

// The format of an XF of the list; a position outside it gives XF 0, an empty list the default format.
TVxlFormat FormatOfXF(const TXFRecordList& list, int32_t index, const TFormatTables& tables) {
  if (list.Count() == 0) {
    TVxlFormat format;
    format.InitDefault();
    return format;
  }
  // Both -1 and Count() land on XF 0, which exists because the empty list has already returned
  // above.
  if (index < 0 || index >= list.Count()) index = 0;
  return GetXFFormat(*list.GetItem(index), tables);
}

}  // namespace

// The theme is set from the start because GetThemeColor and ResetTheme use it without a null test;
// SetTheme keeps this rule by turning a null theme into a new default one.
TWorkbookGlobals::TWorkbookGlobals() : theme_(CreateTheme()) {}
TWorkbookGlobals::~TWorkbookGlobals() = default;

// A second call destroys the previous map, so a raw pointer taken from an earlier call, such as a
// loader's XFMap, must be set again.
TBiff8XFMap& TWorkbookGlobals::CreateXFMap() {
  xfMap_ = std::make_unique<TBiff8XFMap>(StyleXFs, CellXFs, Fills, Borders);
  return *xfMap_;
}

// Takes ownership of a BOF that the caller has already read; the loop here starts at the record
// after it.
void TWorkbookGlobals::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  // A map that the caller made and gave to this loader is kept with what it holds. In the other
  // cases, no map yet or a loader pointing elsewhere, a new one is made so that loader and globals
  // share it.
  if (!xfMap_ || loader.XFMap != xfMap_.get()) loader.XFMap = &CreateXFMap();
  // The fills every workbook has come first, as in Open XML files: XF bodies add theirs after them.
  Fills.EnsureDefaultFills();
  TWorkbookLoader workbookLoader(&loader);
  for (;;) {
    // The id is taken before the record is loaded, and the loop ends on it rather than on the
    // record, which can be null. EOF itself is still loaded before the loop stops.
    const int32_t id = loader.Header.Id();
    std::unique_ptr<TBaseRecord> record = loader.LoadRecord(true);
    if (record) record->LoadIntoWorkbook(record, *this, workbookLoader);
    if (id == kEOFRecordId) break;
  }

  // The theme before the XFEXT colours, whose caches keep the theme colours they were read with.
  ParseThemeData();
  // Pairs what the file's check record states with what the loader counted and summed while
  // reading the XFs. A negative XFCRCCount means that no such record was read, so a count of 0
  // still counts as present.
  TXFCRCCheck check;
  check.HasRecord = workbookLoader.XFCRCCount >= 0;
  check.RecordCount = workbookLoader.XFCRCCount;
  check.RecordCrc = workbookLoader.XFCRCValue;
  check.ReadCount = loader.XFCount;
  check.ReadCrc = loader.XFChecksum;
  ApplyXFExtRecords(workbookLoader.XFExtRecords, check, *xfMap_, tables_, this);
  // Name formulas may call newer functions through names read after them.
  Names.ReadPendingFormulas(loader.XlsFile, loader.FunctionCache);

  // Must come before AddOutlineStyles, which is given the number of style XFs: a file without any
  // gets style XF 0 here first.
  EnsureDefaultRecords();
  Styles.AddOutlineStyles(StyleXFs.Count());
  // Set last, so the file's own BOF replaces the one EnsureDefaultRecords makes when none was
  // there.
  if (bof) SetBOF(std::move(bof));
}

// Adds only what is missing, so it serves a new workbook and a loaded one alike, and a second call
// finds the records already there. BOF and EOF matter most: SaveRecords and SaveToPxl refuse to
// run without them.
void TWorkbookGlobals::EnsureDefaultRecords() {
  if (!BOF()) SetBOF(TBOFRecord::CreateGlobals(4));
  if (!EOF_()) SetEOF(TEOFRecord::CreateNew());
  if (Windows.Count() == 0) {
    // A new workbook window: width 20985, height 12615, scroll bars and sheet tabs shown, sheet 0
    // active and selected, tab bar ratio 600.
    TBytes body(kWindow1Size, 0);
    // The body starts as zeros, which leaves offsets 10 and 12, the active and the first visible
    // sheet, at 0. The options 0x0038 are bits 3, 4 and 5, all inside the 0x3B mask of
    // GetWindowOptions, and the 1 at offset 14 is the number of selected sheets.
    PutUInt16At(body, 4, 20985);
    PutUInt16At(body, 6, 12615);
    PutUInt16At(body, 8, 0x0038);
    PutUInt16At(body, 14, 1);
    PutUInt16At(body, 16, 600);
    Windows.Add(std::make_unique<TxBaseRecord>(0x003D, std::move(body)));
  }
  Fills.EnsureDefaultFills();
  CellXFs.EnsureDefaultXF(tables_);
  if (StyleXFs.Count() == 0) {
    // Cell XFs without any style XF: style XF 0 becomes the Normal style over the workbook's font 0,
    // so the cells keep looking as they did.
    TVxlFormat normal = GetBuiltInStyleFormat(0);
    // With an empty font table the built-in style's own font stays in the format.
    if (Fonts.Count() > 0) normal.Font = Fonts.GetItem(0)->GetFont();
    StyleXFs.Add(CreateXFFromFormat(normal, false, tables_, false));
  }
  TXFRecordList::EnsureNormalStyle(Styles);
  // Tested only after the XFs are made, so the Arial font is added just when the table is still
  // empty by then.
  if (Fonts.Count() == 0) Fonts.AddRecord(TFontRecord::CreateFromFont(TVxlFont::InitArial()));
}

namespace {

using TSlot = TWorkbookGlobals::TRecordSlot TWorkbookGlobals::*;
using TList = TMiscRecordList TWorkbookGlobals::*;
using G = TWorkbookGlobals;

// Records the globals keep as read, one of each; a later one replaces the earlier.
struct TSlotPlace {
  // The member pointer lets one constant table serve any globals object: KeepOtherRecord applies
  // it to its own instance.
  int32_t Id;
  TSlot Slot;
};
// Each id stands here once and in no range of kListPlaces, so the order of the entries doesn't
// matter. A new slot also needs a line in SaveRecords and one in RecordsSize.
constexpr TSlotPlace kSlotPlaces[] = {
    {0x0042, &G::CodePage},         {0x008C, &G::Country},           {0x00D3, &G::ObProj},
    {0x00DA, &G::BookBool},         {0x00DE, &G::OleSize},           {0x01BA, &G::CodeName},
    {0x01BD, &G::ObNoMacros},
    {0x01C0, &G::Excel9File},       {0x01C1, &G::RecalcId},          {0x080B, &G::WOpt},
    {0x0863, &G::BookExt},          {0x088C, &G::Compat12},          {0x0896, &G::Theme},
    {0x0897, &G::GuidTypeLib},      {0x089A, &G::MtrSettings},       {0x089B, &G::CompressPictures},
    {0x08A3, &G::ForceFullCalculation},
};

// Records the globals keep in lists, in file order: ids first..last.
struct TListPlace {
  // Both ends belong to the range; a single id has First equal to Last.
  int32_t First, Last;
  TList List;
};
// The ranges don't overlap, and they leave gaps where a slot has the id: 0x00D0 to 0x00D2 stops
// before ObProj at 0x00D3, and 0x080A and 0x080C stand apart because 0x080B is WOpt. Entries that
// share a list keep their records in the order read, even when their ids differ.
constexpr TListPlace kListPlaces[] = {
    {0x003D, 0x003D, &G::Windows},
    {0x0051, 0x0052, &G::PivotCacheRecords},        // DCONREF, DCONNAME
    {0x009A, 0x009A, &G::FnGroupRecords},
    {0x009C, 0x009C, &G::FnGroupRecords},
    {0x00B1, 0x00B2, &G::PivotCacheRecords},
    {0x00B4, 0x00B6, &G::PivotCacheRecords},
    {0x00B8, 0x00B9, &G::DocRouteRecords},
    {0x00C5, 0x00C5, &G::PivotCacheRecords},
    {0x00CD, 0x00CD, &G::PivotCacheRecords},
    {0x00D0, 0x00D2, &G::PivotCacheRecords},
    {0x00D5, 0x00D5, &G::PivotCacheRecords},
    {0x00DC, 0x00DC, &G::PivotCacheRecords},
    {0x00E3, 0x00E3, &G::PivotCacheRecords},
    {0x00F0, 0x00F2, &G::PivotCacheRecords},
    {0x00F4, 0x00F5, &G::PivotCacheRecords},
    {0x00F7, 0x00F7, &G::PivotCacheRecords},
    {0x00FB, 0x00FB, &G::PivotCacheRecords},
    {0x0100, 0x0100, &G::PivotCacheRecords},
    {0x01A9, 0x01A9, &G::UserBViewRecords},
    {0x01B5, 0x01B5, &G::PivotCacheRecords},        // DCONBIN
    {0x01B9, 0x01B9, &G::LelRecords},
    {0x0801, 0x0801, &G::WebPubRecords},
    {0x0802, 0x0805, &G::PivotCacheRecords},
    {0x080A, 0x080A, &G::PivotCacheRecords},
    {0x080C, 0x0810, &G::PivotCacheRecords},
    {0x0813, 0x0813, &G::RtdRecords},
    {0x0864, 0x0864, &G::PivotCacheRecords},
    {0x0867, 0x0867, &G::FeatHdrRecords},
    {0x0876, 0x0876, &G::DConnRecords},
    {0x0881, 0x0881, &G::PivotCacheRecords},
    {0x0884, 0x088A, &G::MetaDataRecords},
    {0x088D, 0x088D, &G::DXFRecords},
    {0x0898, 0x0898, &G::FnGroupRecords},
};

// These two ids bracket a block that KeepOtherRecord stores whole, whatever ids stand between
// them.
constexpr int32_t kInterfaceHdrId = 0x00E1, kInterfaceEndId = 0x00E2;
constexpr int32_t kSSTId = 0x00FC, kExtSSTId = 0x00FF;
constexpr int32_t kTemplateId = 0x0060, kBackupId = 0x0040, kHideObjId = 0x008D, kDateModeId = 0x0022,
                  kPrecisionId = 0x000E, kRefreshAllId = 0x01B7, kUsesElfsId = 0x0160, kDSFId = 0x0161,
                  kCRErrId = 0x0865, kCountryId = 0x008C,
                  kWindow1Id = 0x003D;

// The first word of a value record; a body too short for it reads as 0.
int32_t ValueWord(const TBaseRecord& record) {
  // A record of another class fails the cast and also reads as 0, so the callers need no test of
  // their own.
  const auto* raw = dynamic_cast<const TxBaseRecord*>(&record);
  return raw && raw->DataSize() >= 2 ? GetUInt16At(raw->Data, 0) : 0;
}

// Records whose value the globals keep; false for any other id.
bool TakeValue(TWorkbookGlobals& g, int32_t id, const TBaseRecord& record) {
  switch (id) {
    // The record's presence is the value, and its body isn't looked at; saving writes it back as a
    // header alone.
    case kTemplateId: g.IsTemplate = true; return true;
    case kBackupId: g.Backup = ValueWord(record) == 1; return true;
    // Kept as the full word, unlike the flags around it, which are true only for exactly 1.
    case kHideObjId: g.HideObj = ValueWord(record); return true;
    case kDateModeId: g.Date1904 = ValueWord(record) == 1; return true;
    // The stored word means full precision, the opposite of the field: 0 in the file gives true
    // here, and SaveRecords negates it again to write 0.
    case kPrecisionId: g.PrecisionAsDisplayed = ValueWord(record) != 1; return true;
    case kRefreshAllId: g.RefreshAll = ValueWord(record) == 1; return true;
    case kUsesElfsId: g.UsesElfs = ValueWord(record) == 1; return true;
    // Written anew (DSF, EXTSST) or not for the workbook (CRERR).
    case kDSFId: case kExtSSTId: case kCRErrId: return true;
    default: return false;
  }
}

// An empty slot writes nothing, and SlotSize gives 0 for it, so both agree on an absent record.
void SaveSlot(const TWorkbookGlobals::TRecordSlot& slot, IDataStream& stream, TSaveData& save) {
  if (slot) slot->SaveToStream(stream, &save, 0);
}

int64_t SlotSize(const TWorkbookGlobals::TRecordSlot& slot) { return slot ? slot->TotalSize() : 0; }

// COUNTRY when the workbook has none: both country codes 1.
constexpr int64_t kDefaultCountrySize = 8;
// DSF, BACKUP, HIDEOBJ, DATEMODE, PRECISION, REFRESHALL and USESELFS: a 2-byte value each.
constexpr int64_t kWordRecordsSize = 7 * 6;

}  // namespace

// Finds the home of a record by trying, in turn, the open interface block, plain values,
// encryption and protection, tab ids and strings, slots and lists. The first match ends the
// search, and what nobody claims goes to OtherRecords. It takes ownership, so a record that only
// yields a value is freed on return.
void TWorkbookGlobals::KeepOtherRecord(std::unique_ptr<TBaseRecord> record) {
  const int32_t id = record->GetId();
  // The flag is a field because the block spreads over several calls. It is raised before the test
  // below and cleared before the record is added, so the header and the end record are both kept
  // in the block.
  if (id == kInterfaceHdrId) InInterfaceBlock = true;
  if (InInterfaceBlock) {
    if (id == kInterfaceEndId) InInterfaceBlock = false;
    InterfaceRecords.Add(std::move(record));
    return;
  }
  if (TakeValue(*this, id, *record)) return;
  // Each Place is offered the owning pointer and returns true once it has claimed the record; only
  // a false answer lets the search go on with it.
  if (FileEncryption.Place(record) || WorkbookProtection.Place(record)) return;
  if (id == kTabIdRecordId || id == kSSTId) {
    const auto* raw = dynamic_cast<const TxBaseRecord*>(record.get());
    // Only a raw record carries the bytes needed here; one of another class is dropped.
    if (!raw) return;
    if (id == kSSTId) SST.LoadFromSSTRecord(*raw);
    else BoundSheets.SetTabIds(raw->Data);
    return;
  }
  for (const TSlotPlace& place : kSlotPlaces) {
    if (place.Id != id) continue;
    // The assignment frees an earlier record of the same id, which is how the last one read wins.
    this->*place.Slot = std::move(record);
    return;
  }
  for (const TListPlace& place : kListPlaces) {
    if (id < place.First || id > place.Last) continue;
    (this->*place.List).Add(std::move(record));
    return;
  }
  // Unclaimed records survive a load and save, but SaveRecords writes them together just before
  // EOF: they keep their order among themselves, not their place in the file.
  OtherRecords.Add(std::move(record));
}

// A negative index writes the globals of the whole workbook. An index of 0 or more writes them for
// that one sheet: a single BOUNDSHEET, and no tab ids, metadata, header images or drawing group.
// The order of the calls is the order in the file, and each condition here has its counterpart in
// RecordsSize.
void TWorkbookGlobals::SaveRecords(IDataStream& stream, TSaveData& save, int32_t sheetIndex) const {
  if (!BOF() || !EOF_()) RaiseXlsError(XlsErr::SectionNotLoaded);
  const bool whole = sheetIndex < 0;
  if (!whole) BoundSheets.Record(sheetIndex);  // XlsErr 34 before anything is written
  save.Names = &Names;  // the sheets' formulas, written after the globals, find their names here
  BOF()->SaveToStream(stream, &save, 0);
  FileEncryption.SaveFirstPart(stream, &save);
  // Present only when the stream is being encrypted; RecordsSize counts these bytes through
  // FilePassRecordLen.
  if (TEncryptionEngine* engine = stream.GetEncryptionData().Engine.get()) {
    const std::vector<uint8_t> filePass = engine->GetFilePassRecord();
    stream.WriteRawRecord(filePass);
  }
  if (IsTemplate) stream.WriteHeader(kTemplateId, 0);
  InterfaceRecords.SaveToStream(stream, &save, 0);
  FileEncryption.SaveSecondPart(stream, &save);
  SaveSlot(CodePage, stream, save);
  LelRecords.SaveToStream(stream, &save, 0);
  WriteWordRecord(stream, kDSFId, 0);
  SaveSlot(Excel9File, stream, save);
  if (whole) BoundSheets.SaveTabIds(stream);
  SaveSlot(ObProj, stream, save);
  SaveSlot(ObNoMacros, stream, save);
  SaveSlot(CodeName, stream, save);
  FnGroupRecords.SaveToStream(stream, &save, 0);
  SaveSlot(OleSize, stream, save);
  WorkbookProtection.SaveToStream(stream, &save);
  Windows.SaveToStream(stream, &save, 0);
  // The flags go out as 0 or 1, the same 1 that TakeValue compares with on loading.
  WriteWordRecord(stream, kBackupId, Backup);
  WriteWordRecord(stream, kHideObjId, HideObj);
  WriteWordRecord(stream, kDateModeId, Date1904);
  WriteWordRecord(stream, kPrecisionId, !PrecisionAsDisplayed);
  WriteWordRecord(stream, kRefreshAllId, RefreshAll);
  SaveSlot(BookBool, stream, save);
  Fonts.SaveToStream(stream, &save, 0);
  Formats.SaveToStream(stream, &save);
  SaveXFRecords(stream, save, tables_);
  DXFRecords.SaveToStream(stream, &save, 0);
  Styles.SaveToStream(stream, &save, 0);
  TableStyleRecords.SaveToStream(stream, &save, 0);
  if (Palette) Palette->SaveToStream(stream, &save, 0);
  if (ClrtClient) ClrtClient->SaveToStream(stream, &save, 0);
  PivotCacheRecords.SaveToStream(stream, &save, 0);
  DocRouteRecords.SaveToStream(stream, &save, 0);
  UserBViewRecords.SaveToStream(stream, &save, 0);
  WriteWordRecord(stream, kUsesElfsId, UsesElfs);
  if (whole) {
    BoundSheets.SaveToStream(stream, &save);
    MetaDataRecords.SaveToStream(stream, &save, 0);
  } else {
    BoundSheets.SaveRangeToStream(stream, &save, sheetIndex);
  }
  SaveSlot(MtrSettings, stream, save);
  SaveSlot(ForceFullCalculation, stream, save);
  // COUNTRY is written in either case. The default takes a 4-byte header and two 2-byte codes, the
  // 8 bytes of kDefaultCountrySize.
  if (Country) {
    Country->SaveToStream(stream, &save, 0);
  } else {
    stream.WriteHeader(kCountryId, 4);
    stream.Write16(1);
    stream.Write16(1);
  }
  References.SaveToStream(stream, &save);
  Names.SaveToStream(stream);
  RtdRecords.SaveToStream(stream, &save, 0);
  SaveSlot(RecalcId, stream, save);
  if (whole) {
    HeaderImageGroup.SaveToStream(stream, &save);
    DrawingGroup.SaveToStream(stream, &save);
  }
  SST.SaveToStream(stream, save.RepeatableOutput);
  WebPubRecords.SaveToStream(stream, &save, 0);
  SaveSlot(WOpt, stream, save);
  SaveSlot(BookExt, stream, save);
  FeatHdrRecords.SaveToStream(stream, &save, 0);
  DConnRecords.SaveToStream(stream, &save, 0);
  SaveSlot(Theme, stream, save);
  SaveSlot(CompressPictures, stream, save);
  SaveSlot(Compat12, stream, save);
  SaveSlot(GuidTypeLib, stream, save);
  OtherRecords.SaveToStream(stream, &save, 0);
  EOF_()->SaveToStream(stream, &save, 0);
}

// Exactly what SaveRecords writes between BOF and EOF.
int64_t TWorkbookGlobals::RecordsSize(int32_t sheetIndex, bool sorted, TEncryptionData* encryptionData) const {
  // The same split as in SaveRecords; a different test here would give a size that doesn't fit
  // what is written.
  const bool whole = sheetIndex < 0;
  int64_t size = encryptionData ? encryptionData->FilePassRecordLen() : 0;
  // TEMPLATE has no body, so only its 4-byte header counts.
  if (IsTemplate) size += 4;
  // The seven word records are always written, each a 4-byte header and a 2-byte value, 42 bytes
  // in all. Country is counted here with its default and is therefore left out of the slot list
  // below.
  size += kWordRecordsSize + (Country ? Country->TotalSize() : kDefaultCountrySize);
  size += FileEncryption.TotalSize() + WorkbookProtection.TotalSize();
  for (const TRecordSlot* slot :
       {&CodePage, &Excel9File, &ObProj, &ObNoMacros, &CodeName, &OleSize, &BookBool, &MtrSettings,
        &ForceFullCalculation, &RecalcId, &WOpt, &BookExt, &Theme, &CompressPictures, &Compat12, &GuidTypeLib})
    size += SlotSize(*slot);
  for (const TMiscRecordList* list :
       {&InterfaceRecords, &LelRecords, &FnGroupRecords, &Windows, &DXFRecords,
        static_cast<const TMiscRecordList*>(&TableStyleRecords),
        &PivotCacheRecords, &DocRouteRecords, &UserBViewRecords, &RtdRecords,
        &WebPubRecords, &FeatHdrRecords, &DConnRecords, &OtherRecords})
    size += list->TotalSize();
  size += References.TotalSize() + Names.TotalSize();
  size += Fonts.TotalSize() + Formats.TotalSize() + XFRecordsTotalSize(tables_) + Styles.TotalSize();
  if (Palette) size += Palette->TotalSize();
  if (ClrtClient) size += ClrtClient->TotalSize();
  size += SST.TotalSize(sorted);
  if (whole) {
    size += BoundSheets.TabIdSize() + BoundSheets.TotalSize() + MetaDataRecords.TotalSize();
    size += HeaderImageGroup.TotalSize() + DrawingGroup.TotalSize();
  } else {
    size += BoundSheets.RecordSize(sheetIndex);
  }
  return size;
}

// Without save data from the caller a local one serves, and what SaveRecords puts into it, such as
// the names, is gone on return.
void TWorkbookGlobals::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  TSaveData own;
  SaveRecords(stream, saveData ? *saveData : own, -1);
}

void TWorkbookGlobals::SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange&,
                                         int32_t sheetIndex) const {
  TSaveData own;
  // A negative index becomes sheet 0, since passing it on would make SaveRecords write the whole
  // workbook. The cell range is not used: the globals don't depend on it.
  SaveRecords(stream, saveData ? *saveData : own, sheetIndex < 0 ? 0 : sheetIndex);
}

// The base section accounts for BOF and EOF, and RecordsSize for what lies between them.
int64_t TWorkbookGlobals::TotalSize(TEncryptionData* encryptionData, bool sorted) const {
  return TBaseSection::TotalSize(encryptionData, sorted) + RecordsSize(-1, sorted, encryptionData);
}

int64_t TWorkbookGlobals::TotalRangeSize(int32_t sheetIndex, const TXlsCellRange&, bool sorted,
                                         TEncryptionData* encryptionData) const {
  const int64_t size = TBaseSection::TotalSize(encryptionData, sorted);
  // The result is dropped; the call is here for its check of the index, as in SaveRecords.
  BoundSheets.Record(sheetIndex);
  return size + RecordsSize(sheetIndex, sorted, encryptionData);
}

void TWorkbookGlobals::SetSheetName(int32_t index, std::u16string_view name) {
  BoundSheets.SetSheetName(index, TSheetNameList::MakeValidSheetName(name));
}

void TWorkbookGlobals::InsertSheets(int32_t index, uint16_t optionFlags, int32_t count,
                                    std::u16string_view baseName) {
  // Each new sheet goes one place after the last: index 2 with count 3 fills positions 2, 3 and 4.
  // The references and the names are then shifted once for the whole block, so all three keep the
  // same sheet numbers.
  for (int32_t i = 0; i < count; ++i) BoundSheets.InsertSheet(index + i, optionFlags, baseName);
  References.InsertSheets(index, count);
  Names.ArrangeInsertSheets(index, count);
}

namespace {

// Without the workbook's formulas every name counts as used: a name that would be deleted stays
// (with an empty formula, or as a workbook-level name when its sheet goes), so that no formula is
// left pointing at a name that is gone.
IDefinedNameUsers& UsersOfNames(IDefinedNameUsers* users) {
  struct TEveryNameUsed : IDefinedNameUsers {
    void ArrangeDeletedNames(int32_t, int32_t, TDeletedRanges& deleted) override {
      // Once the deletion is marked as applied there is nothing left to decide, so names are
      // marked only before that.
      if (deleted.Applied) return;
      for (int32_t i = 0; i < deleted.Count(); ++i) deleted.MarkDeleted(i);
    }
  };
  // One shared object is enough, as it holds no data of its own.
  static TEveryNameUsed everyName;
  return users != nullptr ? *users : everyName;
}

}  // namespace

// Both checks come before the first change, so a refused call leaves the workbook as it was. The
// sum is taken in 64 bits because index 1 with count 2147483647 would overflow 32 bits and could
// slip past the comparison. A count of 0 passes and deletes nothing.
void TWorkbookGlobals::DeleteSheets(int32_t index, int32_t count) {
  if (HasMacros()) RaiseXlsError(XlsErr::CannotDeleteSheetWithMacros);
  // The whole span is checked first, so that BOUNDSHEETs and sheet sections never disagree.
  if (count < 0 || index < 0 || int64_t(index) + count > SheetCount())
    RaiseXlsError(XlsErr::InvalidSheetNumber, {index, 0, SheetCount() - 1});
  // The index stays the same because the later sheets move down after each deletion: index 2 with
  // count 3 removes the former sheets 2, 3 and 4.
  for (int32_t i = 0; i < count; ++i) BoundSheets.DeleteSheet(index);
  // A negative count tells the references that sheets went away rather than came.
  References.InsertSheets(index, -count);
  Names.DeleteSheets(index, count, &UsersOfNames(NameUsers));
}

void TWorkbookGlobals::DeleteNamedRange(int32_t index) { Names.DeleteNamedRange(index, &UsersOfNames(NameUsers)); }

// Returns null for no window, for a record of another class and for a body under 18 bytes. A
// caller that gets a pointer may therefore use any of the offsets up to 16 without a length test.
TxBaseRecord* TWorkbookGlobals::FirstWindow() const {
  if (Windows.Count() == 0) return nullptr;
  auto* window = dynamic_cast<TxBaseRecord*>(Windows.GetItem(0));
  return window && window->DataSize() >= kWindow1Size ? window : nullptr;
}

int32_t TWorkbookGlobals::GetActiveSheet() const {
  const TxBaseRecord* window = FirstWindow();
  return window ? GetUInt16At(window->Data, 10) : 0;
}

// Also sets the first visible sheet back to 0 and the number of selected sheets to 1. A caller
// that wants another first sheet must call SetFirstSheetVisible afterwards, or its value is lost.
void TWorkbookGlobals::SetActiveSheet(int32_t index) {
  TxBaseRecord* window = FirstWindow();
  if (!window) return;
  PutUInt16At(window->Data, 10, uint16_t(index));
  PutUInt16At(window->Data, 12, 0);
  PutUInt16At(window->Data, 14, 1);
}

int32_t TWorkbookGlobals::GetFirstSheetVisible() const {
  const TxBaseRecord* window = FirstWindow();
  return window ? GetUInt16At(window->Data, 12) : 0;
}

void TWorkbookGlobals::SetFirstSheetVisible(int32_t index) {
  if (TxBaseRecord* window = FirstWindow()) PutUInt16At(window->Data, 12, uint16_t(index));
}

// Turning macros off drops both records. Turning them on adds an empty OBPROJ only when there is
// none, so an existing record is kept.
void TWorkbookGlobals::SetHasMacros(bool value) {
  if (!value) {
    ObProj.reset();
    ObNoMacros.reset();
  } else if (!ObProj) {
    ObProj = std::make_unique<TObProjRecord>(TObProjRecord::RecordId, TBytes{});
  }
}

namespace {

// Gives null for an empty slot as well as for a record of another class; the slot keeps ownership.
template <class TRecord>
TRecord* As(const TWorkbookGlobals::TRecordSlot& slot) { return dynamic_cast<TRecord*>(slot.get()); }

// The record of the class in the slot, made new when the slot holds none.
template <class TRecord>
TRecord& Ensure(TWorkbookGlobals::TRecordSlot& slot) {
  // A record of another class counts as missing too and is replaced, so its content is lost;
  // afterwards the cast below can't fail on the class.
  if (!As<TRecord>(slot)) slot = TRecord::CreateNew();
  return *As<TRecord>(slot);
}

// The value of a future record; 0 without the record.
template <class TRecord>
uint32_t FutureValue(const TWorkbookGlobals::TRecordSlot& slot) {
  const TRecord* record = As<TRecord>(slot);
  return record ? record->Value() : 0;
}

template <class TRecord>
void SetFutureFlag(TWorkbookGlobals::TRecordSlot& slot, bool present, uint32_t value) {
  // Here "off" is stored as no record at all, which FutureValue reads back as 0.
  if (!present) {
    slot.reset();
    return;
  }
  Ensure<TRecord>(slot).SetValue(value);
}

uint16_t BookBoolWord(const TWorkbookGlobals::TRecordSlot& slot) {
  const TBookBoolRecord* record = As<TBookBoolRecord>(slot);
  return record ? record->OptionWord() : 0;
}

void SetBookBoolBits(TWorkbookGlobals::TRecordSlot& slot, uint16_t mask, uint16_t bits) {
  // Creates the BOOKBOOL record on the first change, and the mask limits that change to the
  // option's own bits, since several options share the word.
  Ensure<TBookBoolRecord>(slot).SetBits(mask, bits);
}

}  // namespace

// Bit 0 means that the values are not saved, so it is inverted here and in the setter; without a
// record the word is 0 and the answer is true.
bool TWorkbookGlobals::GetSaveExternalLinkValues() const { return (BookBoolWord(BookBool) & 0x0001) == 0; }
void TWorkbookGlobals::SetSaveExternalLinkValues(bool value) { SetBookBoolBits(BookBool, 0x0001, value ? 0 : 1); }
bool TWorkbookGlobals::GetHideBorderUnselectedTables() const { return (BookBoolWord(BookBool) & 0x0100) != 0; }
void TWorkbookGlobals::SetHideBorderUnselectedTables(bool value) {
  SetBookBoolBits(BookBool, 0x0100, value ? 0x0100 : 0);
}
// Bits 5 and 6 hold a number from 0 to 3: a word of 0x0040 gives 2.
int32_t TWorkbookGlobals::GetUpdateLinks() const { return (BookBoolWord(BookBool) >> 5) & 3; }
// Only the low two bits of the value count: 2 is stored as 0x0040, and 5 becomes 1, stored as
// 0x0020.
void TWorkbookGlobals::SetUpdateLinks(int32_t value) { SetBookBoolBits(BookBool, 0x0060, uint16_t((value & 3) << 5)); }

// A result of -1 means that the workbook has no such record; passing a negative number to the
// setter removes the record and so brings that state back.
int32_t TWorkbookGlobals::GetCalcThreadCount() const {
  const TMTRSettingsRecord* record = As<TMTRSettingsRecord>(MtrSettings);
  return record ? record->GetThreadCount() : -1;
}

void TWorkbookGlobals::SetCalcThreadCount(int32_t value) {
  if (value < 0) MtrSettings.reset();
  else Ensure<TMTRSettingsRecord>(MtrSettings).SetThreadCount(value);
}

bool TWorkbookGlobals::GetForceFullCalculation() const {
  return FutureValue<TForceFullCalculationRecord>(ForceFullCalculation) != 0;
}
void TWorkbookGlobals::SetForceFullCalculation(bool value) {
  SetFutureFlag<TForceFullCalculationRecord>(ForceFullCalculation, value, 1);
}
bool TWorkbookGlobals::GetCompressPictures() const { return FutureValue<TCompressPicturesRecord>(CompressPictures) != 0; }
void TWorkbookGlobals::SetCompressPictures(bool value) {
  SetFutureFlag<TCompressPicturesRecord>(CompressPictures, value, 1);
}
bool TWorkbookGlobals::GetCheckCompatibility() const { return FutureValue<TCompat12Record>(Compat12) == 0; }
// COMPAT12's value is "no compatibility check": a workbook that is not checked stores 1, so that
// what is written reads back the same.
void TWorkbookGlobals::SetCheckCompatibility(bool value) { SetFutureFlag<TCompat12Record>(Compat12, !value, 1); }

int32_t TWorkbookGlobals::GetWindowOptions() const {
  const TxBaseRecord* window = FirstWindow();
  // The mask 0x3B lets through bits 0, 1, 3, 4 and 5; the other bits of the word stay hidden from
  // the caller.
  return window ? GetUInt16At(window->Data, 8) & 0x3B : 0;
}

void TWorkbookGlobals::SetWindowOptions(int32_t value) {
  TxBaseRecord* window = FirstWindow();
  if (!window) return;
  // 0xC4 keeps bits 2, 6 and 7 of the old word, those of the low byte that GetWindowOptions
  // doesn't report. An old word of 0x003C with value 0x01 gives 0x04 | 0x01 = 0x0005. The upper
  // byte comes out as 0.
  PutUInt16At(window->Data, 8, uint16_t((GetUInt16At(window->Data, 8) & 0xC4) | (value & 0x3B)));
}

std::u16string TWorkbookGlobals::GetCodeName() const { return ReadCodeName(CodeName.get()); }

void TWorkbookGlobals::SetCodeName(std::u16string_view name) { CodeName = TCodeNameRecord::CreateNew(name); }

// Writes a smaller set of records than SaveRecords, in an order of its own: the cell XFs are saved
// but not the style XFs, and the names come last before EOF.
void TWorkbookGlobals::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  if (!BOF() || !EOF_()) RaiseXlsError(XlsErr::SectionNotLoaded);
  // Resolving colours reads the palette and the theme only.
  TPxlSaveData ownSaveData(CellXFs.Count(), const_cast<TWorkbookGlobals*>(this));
  // A caller's save data is used in place and filled in where Tables or Names are missing; what it
  // already holds there is kept.
  TPxlSaveData& save = saveData ? *saveData : ownSaveData;
  // XF records name their fonts and number formats through the tables of the workbook being saved.
  if (!save.Tables) save.Tables = &tables_;
  BOF()->SaveToPxl(stream, &save);
  Windows.SaveToPxl(stream, &save, 0);
  Fonts.SaveToPxl(stream, &save, 0);
  Formats.SaveToPxl(stream, &save);
  CellXFs.SaveToPxl(stream, &save, 0);
  BoundSheets.SaveToPxl(stream, &save);
  if (!save.Names) save.Names = &Names;
  for (int32_t i = 0; i < Names.Count(); ++i) Names[i]->SaveToPxl(stream, &save);
  EOF_()->SaveToPxl(stream, &save);
}

TVxlFormat TWorkbookGlobals::GetCellFormat(int32_t index) const { return FormatOfXF(CellXFs, index, tables_); }

// Takes the font of cell XF 0 and never reports failure, since GetCellFormat has a fallback even
// for an empty list.
bool TWorkbookGlobals::GetDefaultFont(TVxlFont& font) const {
  font = GetCellFormat(0).Font;
  return true;
}

TVxlFormat TWorkbookGlobals::GetStyleFormat(int32_t index) const { return FormatOfXF(StyleXFs, index, tables_); }

int32_t TWorkbookGlobals::AddFormat(const TVxlFormat& format, const std::u16string& styleName) {
  return AddStyleFormat(format, styleName, tables_);
}

// Reading colours from the default palette doesn't give the workbook a palette of its own, so none
// is saved until SetPaletteColor makes one.
const TPaletteRecord& TWorkbookGlobals::PaletteOrDefault() const { return Palette ? *Palette : DefaultPaletteRecord(); }

TUIColor TWorkbookGlobals::GetPaletteColor(int32_t index) const { return PaletteOrDefault().GetColor(index); }

TUIColor TWorkbookGlobals::GetPaletteColorOrDefault(int32_t index, TUIColor defaultColor) const {
  // The palette's entries run from 0 to 55, so -1 and 56 both give the caller's default.
  return index < 0 || index > 55 ? defaultColor : GetPaletteColor(index);
}

const TLabColor& TWorkbookGlobals::GetPaletteColorRecord(int32_t index) const {
  return PaletteOrDefault().GetColorRecord(index);
}

bool TWorkbookGlobals::PaletteHasColor(TUIColor color) const { return PaletteOrDefault().HasColor(color); }

void TWorkbookGlobals::SetPaletteColor(int32_t index, TUIColor color) {
  if (Palette) {
    Palette->SetColor(index, color);
    return;
  }
  std::unique_ptr<TPaletteRecord> palette = CreateDefaultPaletteRecord();
  palette->SetColor(index, color);  // an entry outside the palette fails before the workbook gets one
  Palette = std::move(palette);
}

int32_t TWorkbookGlobals::GetNearestColorIndex(TUIColor color) {
  // The entry counts from 0 and the result from 1: entry 0 is returned as 1.
  return PaletteOrDefault().NearestColorEntry(color) + 1;
}

TDrawingColor TWorkbookGlobals::GetThemeColor(TThemeColor theme) { return theme_->ColorScheme().GetColor(theme); }

// Gives 0 as long as the default palette is in use; a palette of its own reports the change
// counter instead.
int32_t TWorkbookGlobals::GetPaletteVersion() { return Palette ? PaletteChangeCounter() : 0; }

void TWorkbookGlobals::SetTheme(ITheme theme) {
  theme_ = theme ? std::move(theme) : CreateTheme();
  ResetTheme();
}

// The THEME record holds the old package as read, and SaveRecords would write it again, so it has
// to go when the theme changes.
void TWorkbookGlobals::ResetTheme() {
  Theme.reset();
  theme_->SetThemeVersion(0);
}

void TWorkbookGlobals::ParseThemeData() {
  // Starts from a new default theme, so nothing of an earlier one remains when the record is
  // absent or too short.
  theme_ = CreateTheme();
  ThemeKeptXml.Clear();
  const auto* record = dynamic_cast<const TxBaseRecord*>(Theme.get());
  if (!record) return;
  // The body and each continuation after its own 12-byte header (the record type and reserved
  // bytes of CONTINUEFRT12) make up the data: a 16-byte header, then the package.
  TBytes data = record->Data;
  for (const TxBaseRecord* piece = record->Continue.get(); piece; piece = piece->Continue.get()) {
    // Checked before the header is skipped, since otherwise the copy would start past the end of
    // the data. A piece of exactly 12 bytes passes and adds nothing.
    if (piece->Data.size() < 12) RaiseShortBody(u"CONTINUEFRT12 of the THEME", piece->Data.size(), 12);
    data.insert(data.end(), piece->Data.begin() + 12, piece->Data.end());
  }
  if (data.size() < 16) return;
  // The version is the 4-byte number at offset 12, the last field of the 16-byte header, which is
  // why shorter data has already returned.
  theme_->SetThemeVersion(int32_t(GetUInt32At(data, 12)));
  // A header alone gives a version without a package. The default colours then stay, as they do
  // when no package reader is set.
  if (data.size() == 16 || !ThemeDataReader) return;
  TMemoryStream package(TBytes(data.begin() + 16, data.end()));
  try {
    ThemeDataReader->ReadThemePackage(package, *theme_, ThemeKeptXml);
  } catch (const EPlatformError&) {
    // A number in the package that is none, or out of range: a damaged binary file is refused
    // with the engine's errors only.
    RaiseFileValueError(u"the THEME record's package holds a value that is no number or out of range");
  } catch (const EVexiloException& e) {
    // The package reader's refusal ("Invalid zip file.") says what; the THEME record is where.
    const std::u16string what = FileValueWhat(e);
    RaiseFileValueError(u"the THEME record's package cannot be read: " + (what.empty() ? e.Message() : what));
  }
}

void TWorkbookGlobals::RemapUsedColors(int32_t paletteSize, IColorContext* workbook) {
  // New entries go through SetPaletteColor, so the first one creates the workbook's own palette
  // from the default when it has none.
  CellXFs.RemapUsedColors(paletteSize, Fonts, Fills, Borders, workbook,
                          [&](int32_t entry, TUIColor color) { SetPaletteColor(entry, color); });
}

}  // namespace Vexilo
