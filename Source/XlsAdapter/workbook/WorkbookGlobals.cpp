#include "XlsAdapter/workbook/WorkbookGlobals.h"

#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/formats/BuiltInStyles.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/formats/XFWriter.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/workbook/WorkbookLoader.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

namespace {

// The format of an XF of the list; a position outside it gives XF 0, an empty list the default format.
TVxlFormat FormatOfXF(const TXFRecordList& list, int32_t index, const TFormatTables& tables) {
  if (list.Count() == 0) {
    TVxlFormat format;
    format.InitDefault();
    return format;
  }
  if (index < 0 || index >= list.Count()) index = 0;
  return GetXFFormat(*list.GetItem(index), tables);
}

}  // namespace

TWorkbookGlobals::TWorkbookGlobals() = default;
TWorkbookGlobals::~TWorkbookGlobals() = default;

TBiff8XFMap& TWorkbookGlobals::CreateXFMap() {
  xfMap_ = std::make_unique<TBiff8XFMap>(StyleXFs, CellXFs, Fills, Borders);
  return *xfMap_;
}

void TWorkbookGlobals::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  if (!xfMap_ || loader.XFMap != xfMap_.get()) loader.XFMap = &CreateXFMap();
  // The fills every workbook has come first, as in Open XML files: XF bodies add theirs after them.
  Fills.EnsureDefaultFills();
  TWorkbookLoader workbookLoader(&loader);
  for (;;) {
    const int32_t id = loader.Header.Id();
    std::unique_ptr<TBaseRecord> record = loader.LoadRecord(true);
    if (record) record->LoadIntoWorkbook(record, *this, workbookLoader);
    if (id == kEOFRecordId) break;
  }

  TXFCRCCheck check;
  check.HasRecord = workbookLoader.XFCRCCount >= 0;
  check.RecordCount = workbookLoader.XFCRCCount;
  check.RecordCrc = workbookLoader.XFCRCValue;
  check.ReadCount = loader.XFCount;
  check.ReadCrc = loader.XFChecksum;
  ApplyXFExtRecords(workbookLoader.XFExtRecords, check, *xfMap_, tables_, Workbook);

  EnsureDefaultRecords();
  Styles.AddOutlineStyles(StyleXFs.Count());
  if (bof) SetBOF(std::move(bof));
}

void TWorkbookGlobals::EnsureDefaultRecords() {
  if (!BOF()) SetBOF(TBOFRecord::CreateGlobals(4));
  if (!EOF_()) SetEOF(TEOFRecord::CreateNew());
  Fills.EnsureDefaultFills();
  CellXFs.EnsureDefaultXF(tables_);
  if (StyleXFs.Count() == 0) {
    // Cell XFs without any style XF: style XF 0 becomes the Normal style over the workbook's font 0,
    // so the cells keep looking as they did.
    TVxlFormat normal = GetBuiltInStyleFormat(0);
    if (Fonts.Count() > 0) normal.Font = Fonts.GetItem(0)->GetFont();
    StyleXFs.Add(CreateXFFromFormat(normal, false, tables_, false));
  }
  TXFRecordList::EnsureNormalStyle(Styles);
  if (Fonts.Count() == 0) Fonts.AddRecord(TFontRecord::CreateFromFont(TVxlFont::InitArial()));
}

void TWorkbookGlobals::KeepOtherRecord(std::unique_ptr<TBaseRecord> record) { OtherRecords.Add(std::move(record)); }

void TWorkbookGlobals::SaveRecords(IDataStream& stream, TSaveData* saveData) const {
  if (!BOF() || !EOF_()) RaiseXlsError(XlsErr::SectionNotLoaded);
  TSaveData ownSaveData;
  TSaveData& save = saveData ? *saveData : ownSaveData;
  BOF()->SaveToStream(stream, &save, 0);
  Fonts.SaveToStream(stream, &save, 0);
  Formats.SaveToStream(stream, &save);
  SaveXFRecords(stream, save, tables_);
  Styles.SaveToStream(stream, &save, 0);
  if (Palette) Palette->SaveToStream(stream, &save, 0);
  if (ClrtClient) ClrtClient->SaveToStream(stream, &save, 0);
  OtherRecords.SaveToStream(stream, &save, 0);
  EOF_()->SaveToStream(stream, &save, 0);
}

int64_t TWorkbookGlobals::RecordsSize() const {
  int64_t size = Fonts.TotalSize() + Formats.TotalSize() + XFRecordsTotalSize(tables_) + Styles.TotalSize();
  if (Palette) size += Palette->TotalSize();
  if (ClrtClient) size += ClrtClient->TotalSize();
  return size + OtherRecords.TotalSize();
}

void TWorkbookGlobals::SaveToStream(IDataStream& stream, TSaveData* saveData) const { SaveRecords(stream, saveData); }

void TWorkbookGlobals::SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange&,
                                         int32_t) const {
  SaveRecords(stream, saveData);
}

int64_t TWorkbookGlobals::TotalSize(TEncryptionData* encryptionData, bool sorted) const {
  return TBaseSection::TotalSize(encryptionData, sorted) + RecordsSize();
}

int64_t TWorkbookGlobals::TotalRangeSize(int32_t, const TXlsCellRange&, bool sorted,
                                         TEncryptionData* encryptionData) const {
  return TWorkbookGlobals::TotalSize(encryptionData, sorted);
}

void TWorkbookGlobals::SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const {
  if (!BOF() || !EOF_()) RaiseXlsError(XlsErr::SectionNotLoaded);
  TPxlSaveData ownSaveData(CellXFs.Count(), Workbook);
  TPxlSaveData& save = saveData ? *saveData : ownSaveData;
  // XF records name their fonts and number formats through the tables of the workbook being saved.
  if (!save.Tables) save.Tables = &tables_;
  BOF()->SaveToPxl(stream, &save);
  Fonts.SaveToPxl(stream, &save, 0);
  Formats.SaveToPxl(stream, &save);
  CellXFs.SaveToPxl(stream, &save, 0);
  EOF_()->SaveToPxl(stream, &save);
}

TVxlFormat TWorkbookGlobals::GetCellFormat(int32_t index) const { return FormatOfXF(CellXFs, index, tables_); }

TVxlFormat TWorkbookGlobals::GetStyleFormat(int32_t index) const { return FormatOfXF(StyleXFs, index, tables_); }

int32_t TWorkbookGlobals::AddFormat(const TVxlFormat& format, const std::u16string& styleName) {
  return AddStyleFormat(format, styleName, tables_);
}

const TPaletteRecord& TWorkbookGlobals::PaletteOrDefault() const { return Palette ? *Palette : DefaultPaletteRecord(); }

TUIColor TWorkbookGlobals::GetPaletteColor(int32_t index) const { return PaletteOrDefault().GetColor(index); }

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

}  // namespace Vexilo
