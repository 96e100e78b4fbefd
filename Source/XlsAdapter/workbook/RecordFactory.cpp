/*
 * Turns a record id and its raw bytes into an object of the class that handles that record. A
 * constant table pairs each known id with a creator function, and CreateRecordFromData finds the
 * row by binary search and calls it. Most rows use one generic template, while a few have a
 * creator of their own because the class needs the XF map or is made by another function. An id
 * without a row still gives an object, a plain TxBaseRecord with the id and the bytes. The table
 * is constant and its order is checked when compiling, so there is no setup call and no shared
 * state that changes.
 */
#include "XlsAdapter/workbook/RecordFactory.h"

#include <algorithm>
#include <iterator>

#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/drawing/DrawingRecords.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/ClrtClientRecord.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/formats/PaletteRecord.h"
#include "XlsAdapter/formats/StyleRecord.h"
#include "XlsAdapter/formats/TableStyleRecords.h"
#include "XlsAdapter/formats/XFCRCRecord.h"
#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/sheets/settings/Biff8PageBreakRecord.h"
#include "XlsAdapter/sheets/settings/BookExtRecord.h"
#include "XlsAdapter/sheets/settings/CalcOptions.h"
#include "XlsAdapter/sheets/CellMergingRecord.h"
#include "XlsAdapter/sheets/settings/CodeNameRecord.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/DXFRecord.h"
#include "XlsAdapter/sheets/HLinkRecord.h"
#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/NoteRecord.h"
#include "XlsAdapter/sheets/settings/CustomView.h"
#include "XlsAdapter/sheets/settings/PageSetupRecords.h"
#include "XlsAdapter/sheets/settings/PlsRecord.h"
#include "XlsAdapter/sheets/ScenarioAndConsolidation.h"
#include "XlsAdapter/sheets/settings/SetupRecord.h"
#include "XlsAdapter/sheets/settings/SheetExtRecord.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/sheets/settings/Window1Record.h"
#include "XlsAdapter/sheets/settings/Biff8SelectionRecord.h"
#include "XlsAdapter/sheets/settings/ColInfoRecord.h"
#include "XlsAdapter/sheets/settings/DefaultRowHeightRecord.h"
#include "XlsAdapter/sheets/settings/GutsRecord.h"
#include "XlsAdapter/sheets/settings/LprRecord.h"
#include "XlsAdapter/sheets/settings/PaneRecord.h"
#include "XlsAdapter/sheets/settings/PlvRecord.h"
#include "XlsAdapter/sheets/settings/PrintOptionRecords.h"
#include "XlsAdapter/sheets/settings/ProtectionRecords.h"
#include "XlsAdapter/sheets/settings/SCLRecord.h"
#include "XlsAdapter/sheets/settings/SyncRecord.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"
#include "XlsAdapter/sheets/settings/WsBoolRecord.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"
#include "XlsAdapter/workbook/ExternalReferenceRecords.h"
#include "XlsAdapter/workbook/NameRecord.h"
#include "XlsAdapter/workbook/WorkbookRecords.h"

namespace Vexilo {

namespace {

using TRecordCreator = std::unique_ptr<TBaseRecord> (*)(int32_t id, TBytes data, const TBiff8XFMap* xfMap);

// Each T gives a separate function with the signature of TRecordCreator, so its address can stand
// in the table. T must derive from TBaseRecord and be constructible from the id and the bytes. The
// id is passed on although the row implies it, because one class may serve several rows:
// TExternCacheRecord stands for both kXctRecordId and kCrnRecordId. The map is accepted only to
// fit the signature, so a class that needs it must have its own creator.
template <class T>
std::unique_ptr<TBaseRecord> Create(int32_t id, TBytes data, const TBiff8XFMap*) {
  return std::make_unique<T>(id, std::move(data));
}

// An XF record can be read only with the help of the map. Without a map, or when ReadXF returns
// null, the record is kept as plain bytes, so callers must not assume that an object with the XF
// id is a TXFRecord.
std::unique_ptr<TBaseRecord> CreateXF(int32_t id, TBytes data, const TBiff8XFMap* xfMap) {
  // data is passed without std::move because the fallback below still needs the bytes; moving it
  // here could leave that record empty. The null test on xfMap comes first, so ReadXF is not
  // called through a null pointer.
  if (std::unique_ptr<TXFRecord> xf = xfMap ? xfMap->ReadXF(id, data) : nullptr) return xf;
  return std::make_unique<TxBaseRecord>(id, std::move(data));
}

// Has its own creator because the constructor takes the map as a third argument. The pointer is
// handed over as it came, null included, so unlike in CreateXF there is no fallback to a plain
// record here.
std::unique_ptr<TBaseRecord> CreateColInfo(int32_t id, TBytes data, const TBiff8XFMap* xfMap) {
  return std::make_unique<TColInfoRecord>(id, std::move(data), xfMap);
}

// Like CreateColInfo it passes the map on unchecked. The bytes go in without a move; data is this
// function's own parameter and ends with the call.
std::unique_ptr<TBaseRecord> CreateStyle(int32_t id, TBytes data, const TBiff8XFMap* xfMap) {
  return std::make_unique<TStyleRecord>(id, data, xfMap);
}

// Adapts CreateFeatHdrRecord, which makes the object itself, to the three-argument signature of
// the table by dropping the map. The template cannot serve here, since it constructs a fixed class
// directly.
std::unique_ptr<TBaseRecord> CreateFeatHdr(int32_t id, TBytes data, const TBiff8XFMap*) {
  return CreateFeatHdrRecord(id, std::move(data));
}

// One row of the table. Both members are compile-time constants, a number and a plain function
// pointer, which lets the whole table be constexpr. A new record class needs a row at the place
// its id asks for, not at the end.
struct TRecordClass {
  int32_t Id;
  // Called without a null test, so every row must name a function.
  TRecordCreator Creator;
};

// Sorted by id.
constexpr TRecordClass kRecordClasses[] = {
    {kEOFRecordId, Create<TEOFRecord>},
    {kCalcCountRecordId, Create<TCalcCountRecord>},
    {kCalcModeRecordId, Create<TCalcModeRecord>},
    {0x000E, Create<TPrecisionRecord>},
    {kRefModeRecordId, Create<TRefModeRecord>},
    {kDeltaRecordId, Create<TDeltaRecord>},
    {kIterationRecordId, Create<TIterationRecord>},
    {kProtectRecordId, Create<TProtectRecord>},
    {kPasswordRecordId, Create<TPasswordRecord>},
    {kHeaderRecordId, Create<TPageHeaderRecord>},
    {kFooterRecordId, Create<TPageFooterRecord>},
    {kExternSheetRecordId, Create<TExternSheetRecord>},
    {kNameRecordId, Create<TNameRecord>},
    {kWindowProtectRecordId, Create<TWindowProtectRecord>},
    {kVPageBreaksRecordId, Create<TBiff8VPageBreakRecord>},
    {kHPageBreaksRecordId, Create<TBiff8HPageBreakRecord>},
    {kNoteRecordId, Create<TNoteRecord>},
    {kSelectionRecordId, Create<TBiff8SelectionRecord>},
    {0x0022, Create<T1904Record>},
    {kExternNameRecordId, Create<TExternNameRecord>},
    {kLeftMarginRecordId, Create<TLeftMarginRecord>},
    {kRightMarginRecordId, Create<TRightMarginRecord>},
    {kTopMarginRecordId, Create<TTopMarginRecord>},
    {kBottomMarginRecordId, Create<TBottomMarginRecord>},
    {kPrintHeadersRecordId, Create<TPrintHeadersRecord>},
    {kPrintGridLinesRecordId, Create<TPrintGridLinesRecord>},
    {kFontRecordId, Create<TFontRecord>},
    {kPrintSizeRecordId, Create<TPrintSizeRecord>},
    {kWindow1RecordId, Create<TWindow1Record>},
    {0x0040, Create<TBackupRecord>},
    {kPaneRecordId, Create<TPaneRecord>},
    {0x0042, Create<TCodePageRecord>},
    {kPlsRecordId, Create<TPlsRecord>},
    {kDConRecordId, Create<TSheetHolderRecord>},
    {kDConRefRecordId, Create<TSheetHolderRecord>},
    {kDConNameRecordId, Create<TSheetHolderRecord>},
    {kDefColWidthRecordId, Create<TDefColWidthRecord>},
    {kXctRecordId, Create<TExternCacheRecord>},
    {kCrnRecordId, Create<TExternCacheRecord>},
    {kFileSharingRecordId, Create<TFileSharingRecord>},
    {kWriteAccessRecordId, Create<TWriteAccessRecord>},
    {kSaveRecalcRecordId, Create<TSaveRecalcRecord>},
    {0x0060, Create<TTemplateRecord>},
    {kObjProtectRecordId, Create<TObjProtectRecord>},
    {kColInfoRecordId, CreateColInfo},
    {kGutsRecordId, Create<TGutsRecord>},
    {kWsBoolRecordId, Create<TWsBoolRecord>},
    {kGridSetRecordId, Create<TGridSetRecord>},
    {kHCenterRecordId, Create<THCenterRecord>},
    {kVCenterRecordId, Create<TVCenterRecord>},
    {kBoundSheetRecordId, Create<TBoundSheetRecord>},
    {kWriteProtRecordId, Create<TWriteProtRecord>},
    {0x008C, Create<TCountryRecord>},
    {0x008D, Create<THideObjRecord>},
    {kSortRecordId, Create<TSortRecord>},
    {kPaletteRecordId, Create<TPaletteRecord>},
    {kSyncRecordId, Create<TSyncRecord>},
    {kLprRecordId, Create<TLprRecord>},
    {kStandardWidthRecordId, Create<TStandardWidthRecord>},
    {kFilterModeRecordId, Create<TFilterModeRecord>},
    {kAutoFilterInfoRecordId, Create<TAutoFilterInfoRecord>},
    {kAutoFilterRecordId, Create<TAutoFilterRecord>},
    {kSCLRecordId, Create<TSCLRecord>},
    {kSetupRecordId, Create<TSetupRecord>},
    {kScenManRecordId, Create<TSheetHolderRecord>},
    {kScenarioRecordId, Create<TSheetHolderRecord>},
    {0x00D3, Create<TObProjRecord>},
    {0x00DA, Create<TBookBoolRecord>},
    {kScenProtectRecordId, Create<TScenProtectRecord>},
    {0x00DE, Create<TOleObjectSizeRecord>},
    {kXFRecordId, CreateXF},
    {kMergedCellsRecordId, Create<TCellMergingRecord>},
    {kDrawingGroupRecordId, Create<TDrawingGroupRecord>},
    {kDrawingRecordId, Create<TDrawingRecord>},
    {0x0160, Create<TUsesELFsRecord>},
    {0x0161, Create<TDSFRecord>},
    {kUserSViewBeginRecordId, Create<TUserSViewBeginRecord>},
    {kUserSViewEndRecordId, Create<TUserSViewEndRecord>},
    {kQSIRecordId, Create<TQSIRecord>},
    {kSupBookRecordId, Create<TSupBookRecord>},
    {kProt4RevRecordId, Create<TProt4RevRecord>},
    {kCondFmtRecordId, Create<TCondFmtRecord>},
    {kCFRecordId, Create<TCFRecord>},
    {kDValRecordId, Create<TDValRecord>},
    {kDConBinRecordId, Create<TSheetHolderRecord>},
    {0x01B7, Create<TRefreshAllRecord>},
    {kHLinkRecordId, Create<THLinkRecord>},
    {0x01BA, Create<TCodeNameRecord>},
    {kProt4RevPassRecordId, Create<TProt4RevPassRecord>},
    {0x01BD, Create<TObNoMacrosRecord>},
    {kDVRecordId, Create<TDVRecord>},
    {0x01C0, Create<TExcel9FileRecord>},
    {0x01C1, Create<TRecalcIdRecord>},
    {kExternNameRecordId2, Create<TExternNameRecord>},
    {kDefaultRowHeightRecordId, Create<TDefaultRowHeightRecord>},
    {kWindow2RecordId, Create<TWindow2Record>},
    {kStyleRecordId, CreateStyle},
    {kFormatRecordId, Create<TFormatRecord>},
    {kScreenTipRecordId, Create<TScreenTipRecord>},
    {kBOFRecordId, Create<TBOFRecord>},
    {0x080B, Create<TWOptRecord>},
    {kSheetExtRecordId, Create<TSheetExtRecord>},
    {kBookExtRecordId, Create<TBookExtRecord>},
    {kHeaderImageRecordId, Create<THeaderImageGroupRecord>},
    {kFeatHdrRecordId, CreateFeatHdr},
    {kDropDownObjIdsRecordId, Create<TDropDownObjIdsRecord>},
    {kXFCRCRecordId, Create<TXFCRCRecord>},
    {kXFExtRecordId, Create<TXFExtRecord>},
    {kAutoFilter12RecordId, Create<TAutoFilter12Record>},
    {kPlvRecordId, Create<TPlvRecord>},
    {0x088C, Create<TCompat12Record>},
    {kDXFRecordId, Create<TDXFRecord>},
    {kTableStylesRecordId, Create<TTableStylesRecord>},
    {kTableStyleRecordId, Create<TTableStyleRecord>},
    {kTableStyleElementRecordId, Create<TTableStyleElementRecord>},
    {kStyleExRecordId, Create<TStyleExRecord>},
    {kNameCmtRecordId, Create<TNameCmtRecord>},
    {kSortDataRecordId, Create<TSortDataRecord>},
    {0x0897, Create<TGUIDTypeLibRecord>},
    {0x089A, Create<TMTRSettingsRecord>},
    {0x089B, Create<TCompressPicturesRecord>},
    {kHeaderFooterRecordId, Create<THeaderFooterExtRecord>},
    {0x08A3, Create<TForceFullCalculationRecord>},
    {kClrtClientRecordId, Create<TClrtClientRecord>},
};

// Tests each row against the one before it, hence the start at 1. The comparison is >=, so a
// repeated id fails as well as a misplaced one: 0x0160 followed by 0x0161 passes, but a second
// 0x0160 would give false. A repeated id has to be refused because the search would only ever
// reach the first of the two rows.
constexpr bool SortedById() {
  for (size_t i = 1; i < std::size(kRecordClasses); ++i)
    if (kRecordClasses[i - 1].Id >= kRecordClasses[i].Id) return false;
  return true;
}
// A wrong order stops the build. Otherwise the binary search could miss a row that exists, and its
// records would silently come out as plain TxBaseRecord objects.
static_assert(SortedById(), "the record table is searched by id");

}  // namespace

// Takes the bytes by value and moves them on, so a caller that is done with its buffer can move it
// in and avoid a copy. xfMap may be null: most creators ignore it, and CreateXF then falls back to
// a plain record.
std::unique_ptr<TBaseRecord> CreateRecordFromData(int32_t id, TBytes data, const TBiff8XFMap* xfMap) {
  // Finds the first row whose id is not below the one wanted, which need not be a match. For
  // 0x0897 it is that id's own row; for 0x0898, which has none, it is the row of 0x089A.
  const auto it = std::lower_bound(std::begin(kRecordClasses), std::end(kRecordClasses), id,
                                   [](const TRecordClass& c, int32_t key) { return c.Id < key; });
  // The end test must come first: an id above the last row gives the end position, which may not
  // be dereferenced. The equality test then turns away neighbours, such as the 0x089A row found
  // for 0x0898.
  if (it != std::end(kRecordClasses) && it->Id == id) return it->Creator(id, std::move(data), xfMap);
  // An unknown id is no error: the record keeps its id and its bytes unchanged, so the caller gets
  // an object for every id.
  return std::make_unique<TxBaseRecord>(id, std::move(data));
}

}  // namespace Vexilo
