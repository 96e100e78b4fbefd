/*
 * Loads, measures, writes and copies one sheet. While loading, each record is offered to the cell
 * table first and otherwise finds its own place through LoadIntoSheet; KeepOtherRecord sorts the
 * ones kept as read into slots and lists. WriteRecords holds the order of the records between BOF
 * and EOF and serves both saving and measuring, so the two cannot follow different sequences.
 * Comments are linked to their boxes only once the drawing is there, after loading as well as
 * after a copy. TSaveData carries the state of a save, including the sheet being written.
 */
#include "XlsAdapter/sheets/Sheet.h"

#include <algorithm>

#include "Core/cells/XlsCellRange.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/CellRecord.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/RCX.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/xBaseRecord.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/sheets/TableFeatureRecords.h"
#include "XlsAdapter/sheets/settings/CalcOptions.h"
#include "XlsAdapter/sheets/settings/CodeNameRecord.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/CustomView.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/sheets/ScenarioAndConsolidation.h"
#include "XlsAdapter/sheets/settings/SheetExtRecord.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

namespace {

constexpr int32_t kIntlId = 0x0061;

using TSlot = TSheet::TRecordSlot TSheet::*;
using TList = TMiscRecordList TSheet::*;

// Records the sheet keeps as read in a place of their own; the rest go to OtherRecords.
struct TSlotPlace {
  int32_t Id;
  TSlot Slot;
};
// A slot holds one record, so a second record with the same id replaces the first.
constexpr TSlotPlace kSlotPlaces[] = {
    {0x00E9, &TSheet::BackgroundPicture},
    {0x015F, &TSheet::LinkedRange},
    {0x01BA, &TSheet::CodeName},
};

struct TListPlace {
  int32_t Id;
  TList List;
};
// Ids that share a list are kept together in the order they were read, which keeps records that
// belong to each other side by side when the list is written.
constexpr TListPlace kListPlaces[] = {
    {0x013F, &TSheet::RangeSortRecords},  {0x0418, &TSheet::BigNames},
    {0x043C, &TSheet::BigNames},          {0x0801, &TSheet::WebPublish},
    {0x0867, &TSheet::Features},          {0x0868, &TSheet::Features},
    {0x0871, &TSheet::Features12},        {0x0872, &TSheet::Features12},
    {0x0877, &TSheet::Features12},        {0x0878, &TSheet::Features12},
    {0x087E, &TSheet::Features12},
};

// The pivot-table view records of a worksheet (views, their fields, items and caches, links to
// pivot charts): kept as read, in file order.
bool IsPivotViewRecord(int32_t id) {
  // An id missing here would end up in OtherRecords at the latest, which WriteRecords puts at the
  // very end, cut off from the view records it belongs to.
  switch (id) {
    case 0x00B0: case 0x00B1: case 0x00B2: case 0x00B4: case 0x00B5: case 0x00B6: case 0x00C5:
    case 0x00CD: case 0x00D0: case 0x00D1: case 0x00D2: case 0x00D5: case 0x00DC: case 0x00E3:
    case 0x00F0: case 0x00F1: case 0x00F2: case 0x00F4: case 0x00F5: case 0x00F7: case 0x00FB:
    case 0x0100: case 0x0802: case 0x0803: case 0x0804: case 0x0805: case 0x080A: case 0x080C:
    case 0x080D: case 0x080E: case 0x080F: case 0x0810: case 0x0858: case 0x0859: case 0x0864:
    case 0x0881: case 0x1048: return true;
    default: return false;
  }
}

// MSODRAWING, OBJ and TXO: the sheet's drawing as read.
bool IsDrawingRecord(int32_t id) { return id == 0x00EC || id == 0x005D || id == 0x01B6; }

// Records that are written anew from the section (DIMENSIONS, INDEX, DBCELL: the cell table) or
// not kept (PHONETIC of a binary file).
bool IsRewrittenRecord(int32_t id) { return id == 0x0200 || id == 0x020B || id == 0x00D7 || id == 0x00EF; }

// File XF indexes of the cells: through the XF map while loading.
class TLoadXFMap final : public ICellXFMap {
 public:
  explicit TLoadXFMap(const TBiff8XFMap* map) : map_(map) {}
  // Without a map the file's index is taken as the cell's index.
  int32_t GetCellXF(int32_t fileXF) const override { return map_ ? map_->GetCellXF(fileXF) : fileXF; }
  int32_t CellXFToBiff8(int32_t cellXF) const override { return cellXF; }

 private:
  const TBiff8XFMap* map_;
};

// ... and through the save context's layout of the XFs while saving.
class TSaveXFMap final : public ICellXFMap {
 public:
  explicit TSaveXFMap(const TSaveData& save) : save_(save) {}
  int32_t GetCellXF(int32_t fileXF) const override { return fileXF; }
  int32_t CellXFToBiff8(int32_t cellXF) const override { return save_.CellXFToBiff8(cellXF); }

 private:
  // Held by reference: the map must not outlive the save context it was made from.
  const TSaveData& save_;
};

// Writes the record when there is a stream and returns its size either way; a missing record
// counts 0 bytes. WriteRecords adds up these results, so a null stream turns the whole pass into a
// measurement.
int64_t Put(IDataStream* stream, TSaveData& save, const TBaseRecord* record) {
  if (!record) return 0;
  if (stream) record->SaveToStream(*stream, &save, 0);
  return record->TotalSize();
}

int64_t Put(IDataStream* stream, TSaveData& save, const TMiscRecordList& list) {
  if (stream) list.SaveToStream(*stream, &save, 0);
  return list.TotalSize();
}

// A holder's records: written by write(stream) when there is a stream, size counted either way.
template <class TWrite>
int64_t Put(IDataStream* stream, int64_t size, TWrite write) {
  // The size was worked out by the caller before this call, so write has to emit exactly that many
  // bytes for the measured total to hold.
  if (stream) write(*stream);
  return size;
}

void CopySlot(const TSheet::TRecordSlot& from, TSheet::TRecordSlot& to, const TSheetInfo* info) {
  to = TBaseRecord::CopyTo(from.get(), info);
}

// Copies a record under its own type. The cast relies on CopyTo returning the same class it was
// given; release hands the ownership straight to the new pointer.
template <class T>
std::unique_ptr<T> CopyRecord(const T* from, const TSheetInfo* info) {
  return std::unique_ptr<T>(static_cast<T*>(TBaseRecord::CopyTo(from, info).release()));
}

}  // namespace

// Every settings holder exists from construction on, so loading only has to fill them.
// CommentShapes is bound to Drawing alone, not to HeaderDrawing or the extra drawings.
TSheet::TSheet(ISheetWorkbook& workbook, bool standardWidth)
    : Cells(workbook.SharedStrings()),
      CommentShapes(Drawing, workbook),
      workbook_(&workbook),
      sheetGlobals_(std::make_unique<TSheetGlobals>()),
      pageSetup_(std::make_unique<TPageSetup>()),
      protection_(std::make_unique<TSheetProtection>()),
      columns_(std::make_unique<TColInfoList>(standardWidth)),
      scenarios_(std::make_unique<TScenarios>()),
      sortAndFilter_(std::make_unique<TSortAndFilter>()),
      dconn_(std::make_unique<TDConn>()),
      window_(std::make_unique<TWindow>()),
      customViews_(std::make_unique<TCustomViewList>()),
      queryTables_(std::make_unique<TQueryTableList>()) {}
TSheet::~TSheet() = default;

void TSheet::LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) {
  // The sheet's records and formulas lie together, and closing frees them as blocks.
  TSheetArenaScope arena;
  TSheetLoadState state;
  // BeginLoading and EndLoading form a pair around the reading; EndLoading runs on both ways out,
  // before the exception goes on or before the comments are linked.
  Cells.BeginLoading(Workbook().DefinedNames());
  try {
    ReadRecords(loader, state);
  } catch (...) {
    Cells.EndLoading();
    throw;
  }
  Cells.EndLoading();
  // Comments find their boxes by object id, so this has to wait until both the NOTE records and
  // the drawing have been read.
  Notes.FixDwgIds(CommentShapes, true);
  // Supplies what the file did not bring, such as a missing EOF or window record.
  InitNewSheet();
  // Set last, the caller's BOF takes the place of the one InitNewSheet makes when the sheet has
  // none yet.
  if (bof) SetBOF(std::move(bof));
}

// Reads records until the load state says the sheet is finished. LoadIntoSheet is the only call
// here that gets the state, so a record taken by the cell table or by ReadEmbeddedStream cannot
// end the sheet.
void TSheet::ReadRecords(TBaseRecordLoader& loader, TSheetLoadState& state) {
  TRCX rcx;
  const TLoadXFMap xfMap(loader.XFMap);
  while (!state.Finished) {
    // The id is looked at before the record is read: a BOF here opens a stream nested in the
    // sheet, and the EOF closing that stream must not be taken for the sheet's own.
    if (loader.Header.Id() == kBOFRecordId) {
      ReadEmbeddedStream(loader);
      continue;
    }
    // Value cells go straight into their entries; other records are built by their class.
    if (loader.LoadCellInto(Cells, &xfMap)) continue;
    std::unique_ptr<TBaseRecord> record = loader.LoadRecordEx(&rcx, false);
    if (!record) continue;
    // The cell table sees raw records first; what it accepts goes no further, and the raw record
    // is freed at the end of this pass.
    if (const auto* raw = dynamic_cast<const TxBaseRecord*>(record.get()); raw && Cells.LoadRecord(*raw, &xfMap))
      continue;
    // The record gets its own owning pointer, so it can move itself into a place of the sheet.
    // After the call the pointer may be empty and must not be used.
    record->LoadIntoSheet(record, *this, &rcx, loader, state);
  }
}

// Keeps a nested stream, from its BOF to the matching EOF, as raw records among DrawingRecords.
// The level counts open streams: BOF, BOF, EOF, EOF gives 1, 2, 1, 0 and stops there. The test
// stands at the end because the level is 0 until the first BOF has been read.
void TSheet::ReadEmbeddedStream(TBaseRecordLoader& loader) {
  int32_t level = 0;
  do {
    std::unique_ptr<TxBaseRecord> record = loader.ReadUnsupportedRecord();
    // In a do loop, continue goes to the test: a record that yields nothing is skipped inside a
    // stream, but ends the loop while the level is still 0.
    if (!record) continue;
    if (record->Id == kBOFRecordId) ++level;
    else if (record->Id == kEOFRecordId) --level;
    DrawingRecords.Add(std::move(record));
  } while (level > 0);
}

// Finds the place of a record that no class of its own handles. The tests run in order and the
// first match takes the record, so OtherRecords gets only what none of them wanted.
void TSheet::KeepOtherRecord(std::unique_ptr<TBaseRecord> record) {
  const int32_t id = record->GetId();
  if (IsRewrittenRecord(id)) return;
  // Only the fact that the record was there is kept; WriteRecords builds it anew from that flag.
  if (id == kIntlId) {
    SetInternationalMacro(true);
    return;
  }
  if (Protection().Place(record)) return;
  if (IsPivotViewRecord(id)) {
    PivotViews.Add(std::move(record));
    return;
  }
  if (IsDrawingRecord(id)) {
    DrawingRecords.Add(std::move(record));
    return;
  }
  for (const TSlotPlace& place : kSlotPlaces)
    if (place.Id == id) {
      this->*place.Slot = std::move(record);
      return;
    }
  for (const TListPlace& place : kListPlaces)
    if (place.Id == id) {
      (this->*place.List).Add(std::move(record));
      return;
    }
  OtherRecords.Add(std::move(record));
}

// Starts a drawing from its first record. The header images and the sheet's shapes have separate
// drawings and separate drawing groups.
void TSheet::LoadDrawingRecord(std::unique_ptr<TBaseRecord>& self, TBaseRecordLoader& loader, bool headerImage) {
  TDrawing& drawing = headerImage ? HeaderDrawing : Drawing;
  TDrawingGroup* group = workbook_->SheetDrawingGroup(headerImage);
  auto* record = dynamic_cast<TxBaseRecord*>(self.get());
  // Without a group, or for a record that is not raw, nothing is interpreted and the record is
  // kept as read. self still owns it at this point.
  if (!group || !record) {
    KeepOtherRecord(std::move(self));
    return;
  }
  // Ownership passes from self to first through the pointer already cast, so that exactly one of
  // them frees the record.
  self.release();
  std::unique_ptr<TxBaseRecord> first(record);
  TDrawing* target = &drawing;
  // A drawing that already has a root is not loaded over: each further one gets its own entry,
  // which remembers whether it holds header images so that CopyTo can pick the right group.
  if (drawing.Root()) {
    ExtraDrawings.push_back(std::make_unique<TDrawing>(headerImage));
    target = ExtraDrawings.back().get();
  }
  target->LoadFromStream(loader, std::move(first), group, this, IsChart());
}

// With a null stream this only adds up the sizes, as WriteRecords does.
int64_t TSheet::WriteExtraDrawings(IDataStream* stream, TSaveData& save) const {
  int64_t size = 0;
  for (const std::unique_ptr<TDrawing>& drawing : ExtraDrawings) {
    size += drawing->TotalSize();
    if (stream) drawing->SaveToStream(*stream, &save);
  }
  return size;
}

// The charts of the main drawing come first, then those of the extra drawings in their order.
// HeaderDrawing is not searched, and embedded charts of another class than TVxlChart are passed
// over.
std::vector<TVxlChart*> TSheet::ChartObjects() const {
  std::vector<TVxlChart*> charts;
  const auto collect = [&](const TDrawing& drawing) {
    for (IEmbeddedChart* chart : drawing.Charts())
      if (auto* section = dynamic_cast<TVxlChart*>(chart)) charts.push_back(section);
  };
  collect(Drawing);
  for (const std::unique_ptr<TDrawing>& drawing : ExtraDrawings) collect(*drawing);
  return charts;
}

std::unique_ptr<IEmbeddedChart> TSheet::NewEmbeddedChart() {
  constexpr int32_t kMaxChartNesting = 4;
  // A new chart lies one level below its holder: holders at levels 0 to 3 get charts at 1 to 4,
  // and a holder at level 4 is refused. This bounds the recursion a file can cause with charts
  // inside charts.
  if (ChartNesting() >= kMaxChartNesting)
    RaiseFileValueError(u"charts nest deeper than " + IntToString(kMaxChartNesting) + u" levels");
  return std::make_unique<TVxlChart>(*workbook_, true, ChartNesting() + 1);
}

void TSheet::SetSheetExt(std::unique_ptr<TSheetExtRecord> record) { SheetExt = std::move(record); }

// Completes a sheet to the point where it can be saved; DoSaveToStream refuses one without BOF or
// EOF. An existing BOF or EOF is left alone, so a loaded sheet keeps its own.
void TSheet::InitNewSheet() {
  if (!BOF()) SetBOF(TBOFRecord::CreateForSheet(int32_t(SheetType())));
  if (!EOF_()) SetEOF(TEOFRecord::CreateNew());
  SheetGlobals().EnsureRecords();
  PageSetup().PrepareForSave(false);
  Window().EnsureWindow2(SheetType() == TSheetType::Chart);
}

// Goes through everything between BOF and EOF in file order, writing when there is a stream and
// returning the size in both cases. A new record kind must be written and counted at the same
// place here. With a range, the parts that know about ranges limit themselves to it, while others,
// such as the drawings, are still written whole.
int64_t TSheet::WriteRecords(IDataStream* stream, TSaveData& save, const TXlsCellRange* range) const {
  const TSheetType type = SheetType();
  const bool dialog = type == TSheetType::Dialog, macro = type == TSheetType::MacroSheet;
  const bool worksheet = type == TSheetType::Worksheet;
  int64_t size = 0;
  if (IsInternationalMacro()) {
    if (stream) stream->WriteHeader(kIntlId, 2), stream->Write16(0);
    // A header of 4 bytes and a body of 2.
    size += 6;
  }
  // A sheet without a workbook writes the calculation settings of a new workbook.
  const TCalcOptions defaults;
  const TCalcOptions* calc = workbook_->WorkbookCalcOptions();
  if (!calc) calc = &defaults;
  size += Put(stream, TCalcOptions::TotalSize(), [&](IDataStream& s) { calc->SaveToStream(s); });
  size += Put(stream, SheetGlobals().TotalSize(range), [&](IDataStream& s) { SheetGlobals().SaveToStream(s, &save, range); });
  size += Put(stream, PageSetup().TotalSize(), [&](IDataStream& s) { PageSetup().SaveToStream(s, &save, TViewGuid{}); });
  if (!dialog) size += Put(stream, save, BackgroundPicture.get());
  size += Put(stream, save, BigNames);
  if (dialog) {
    // A dialog sheet keeps only PROTECT and PASSWORD, and of the columns only the default width.
    size += Put(stream, Protection().TotalSizeChart(), [&](IDataStream& s) { Protection().SaveToStreamChart(s, &save); });
    size += Put(stream, TColInfoList::DefColWidthSize(), [&](IDataStream& s) { Columns().SaveDefColWidth(s); });
  } else {
    size += Put(stream, Protection().TotalSize(), [&](IDataStream& s) { Protection().SaveToStream(s, &save); });
    size += Put(stream, Columns().TotalSize(range), [&](IDataStream& s) { Columns().SaveToStream(s, &save, range); });
  }
  if (worksheet) size += Put(stream, Scenarios().TotalSize(), [&](IDataStream& s) { Scenarios().SaveToStream(s, &save); });
  if (!dialog)
    size += Put(stream, SortAndFilter().TotalSize(macro),
                [&](IDataStream& s) { SortAndFilter().SaveToStream(s, &save, macro); });
  const TSaveXFMap xfMap(save);
  if (range) {
    if (stream) Cells.SaveRangeToStream(*stream, &xfMap, *range, &save);
    size += Cells.TotalRangeSize(&xfMap, *range);
  } else {
    if (stream) Cells.SaveToStream(*stream, &xfMap, nullptr, &save);
    size += Cells.TotalSize(&xfMap);
  }
  size += Put(stream, Drawing.TotalSize(), [&](IDataStream& s) { Drawing.SaveToStream(s, &save); });
  size += Put(stream, HeaderDrawing.TotalSize(), [&](IDataStream& s) { HeaderDrawing.SaveToStream(s, &save); });
  size += WriteExtraDrawings(stream, save);
  size += Put(stream, save, DrawingRecords);
  // Comments are left out when only a range is saved, both from the bytes and from the size.
  if (!range) {
    if (stream) Notes.SaveToStream(*stream, &save);
    size += Notes.TotalSize();
  }
  if (worksheet) size += Put(stream, save, PivotViews);
  if (!dialog) size += Put(stream, DConn().TotalSize(), [&](IDataStream& s) { DConn().SaveToStream(s, &save); });
  size += Put(stream, Window().TotalSize(&save, dialog), [&](IDataStream& s) { Window().SaveToStream(s, &save, dialog); });
  size += Put(stream, CustomViews().TotalSize(range), [&](IDataStream& s) { CustomViews().SaveToStream(s, &save, range); });
  if (!dialog) {
    size += Put(stream, save, RangeSortRecords);
    size += Put(stream, Columns().StandardWidthSize(), [&](IDataStream& s) { Columns().SaveStandardWidth(s); });
  }
  if (worksheet) {
    // range is null for a full save, and the list then writes all its items; the size is asked
    // with the same range so that it covers the same items.
    if (stream) MergedCells.SaveToStream(*stream, &save, range);
    size += MergedCells.TotalSize(range);
    size += Put(stream, save, LinkedRange.get());
    size += Put(stream, QueryTables().TotalSize(), [&](IDataStream& s) { QueryTables().SaveToStream(s, &save); });
  }
  if (!dialog) size += Put(stream, save, Phonetic.get());
  if (worksheet) {
    if (stream) ConditionalFormats.SaveToStream(*stream, &save, range);
    size += ConditionalFormats.TotalSize(range);
    if (stream) Hyperlinks.SaveToStream(*stream, &save, range);
    size += Hyperlinks.TotalSize(range);
    if (stream) DataValidations.SaveToStream(*stream, &save, range);
    size += DataValidations.TotalSize(range);
  }
  size += Put(stream, save, CodeName.get());
  if (worksheet) size += Put(stream, save, WebPublish);
  if (worksheet || macro) size += Put(stream, save, ExtraRecords);
  size += Put(stream, save, SheetExt.get());
  size += Put(stream, Protection().SheetProtectSize(), [&](IDataStream& s) { Protection().SaveSheetProtect(s, &save); });
  size += Put(stream, save, Features);
  // Features12 is not put here as a list like Features; the table records come from this call,
  // which is given the whole sheet.
  size += PutTableFeatureRecords(stream, save, *this);
  size += Put(stream, save, OtherRecords);
  return size;
}

void TSheet::DoSaveToStream(IDataStream& stream, TSaveData& save, const TXlsCellRange* range) const {
  // Checked before the first byte goes out, so a sheet that is not complete leaves nothing in the
  // stream.
  if (!BOF() || !EOF_()) RaiseXlsError(XlsErr::SectionNotLoaded);
  // The one change a save makes: a GUTS record marked for it is recomputed from the outline levels.
  const_cast<TSheet*>(this)->CalcGuts();
  // The context names this sheet while its records are written, and the former sheet is put back
  // afterwards, so a save that is already inside another sheet can go on with its own.
  TBaseSection* previous = save.Sheet;
  save.Sheet = const_cast<TSheet*>(this);
  BOF()->SaveToStream(stream, &save, 0);
  WriteRecords(&stream, save, range);
  EOF_()->SaveToStream(stream, &save, 0);
  save.Sheet = previous;
}

int64_t TSheet::FixedRecordsSize(const TSaveData& saveData, const TXlsCellRange* range) const {
  // Measuring works on a copy because WriteRecords takes a context it may change, and the caller's
  // is const.
  TSaveData save = saveData;
  return WriteRecords(nullptr, save, range);
}

void TSheet::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  // Used only when the caller brings no context of its own.
  TSaveData own;
  DoSaveToStream(stream, saveData ? *saveData : own);
}

void TSheet::SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& range, int32_t) const {
  // A sheet kept as records has no cells to choose from: it is written whole.
  if (KeptAsRecords()) return SaveToStream(stream, saveData);
  TSaveData own;
  DoSaveToStream(stream, saveData ? *saveData : own, &range);
}

void TSheet::SaveToPxl(TPxlStream&, TPxlSaveData*) const {}

int64_t TSheet::TotalSize(TEncryptionData* encryptionData, bool sorted) const {
  return SaveSize(encryptionData, sorted, TSaveData());
}

int64_t TSheet::SaveSize(TEncryptionData* encryptionData, bool sorted, const TSaveData& save) const {
  // WriteRecords does not count BOF and EOF, which DoSaveToStream writes around it; the base
  // section's size is added to its result here.
  return TBaseSection::TotalSize(encryptionData, sorted) + FixedRecordsSize(save);
}

int64_t TSheet::TotalRangeSize(int32_t, const TXlsCellRange& range, bool sorted,
                               TEncryptionData* encryptionData) const {
  // The same choice as in SaveRangeToStream: a sheet that is written whole must also be measured
  // whole.
  if (KeptAsRecords()) return TotalSize(encryptionData, sorted);
  return TBaseSection::TotalSize(encryptionData, sorted) + FixedRecordsSize(TSaveData(), &range);
}

// Replaces the holders the copy was constructed with by copies of this sheet's. Columns and custom
// views are not among them; CopyTo handles those itself.
void TSheet::CopySettingsInto(TSheet& copy, const TSheetInfo* info) const {
  copy.sheetGlobals_ = SheetGlobals().CopyForSheet(info);
  copy.pageSetup_ = PageSetup().CopyForSheet(info);
  copy.protection_ = TSheetProtection::CopyTo(protection_.get());
  copy.scenarios_ = Scenarios().CopyForSheet(info);
  copy.sortAndFilter_ = SortAndFilter().CopyForSheet(info);
  copy.dconn_ = DConn().CopyForSheet(info);
  copy.window_ = Window().CopyForSheet(info);
  copy.queryTables_ = QueryTables().CopyForSheet(info);
}

// Builds a sheet of the same kind in the target workbook, which may be another one than this
// sheet's. Drawings are copied before comments, because the comments are then linked to the boxes
// just made.
std::unique_ptr<TSheet> TSheet::CopyTo(ISheetWorkbook& workbook, const TSheetInfo* info) const {
  std::unique_ptr<TSheet> copy = NewSheetOfSameKind(workbook);
  if (BOF()) copy->SetBOF(std::unique_ptr<TBOFRecord>(static_cast<TBOFRecord*>(BOF()->Clone().release())));
  if (EOF_()) copy->SetEOF(std::unique_ptr<TEOFRecord>(static_cast<TEOFRecord*>(EOF_()->Clone().release())));
  CopySettingsInto(*copy, info);
  // The list is made anew so that it starts with this sheet's standard-width flag instead of the
  // one the constructor gave it.
  copy->columns_ = std::make_unique<TColInfoList>(Columns().StandardWidthFlag());
  copy->columns_->CopyFrom(Columns());
  copy->customViews_ = CustomViews().CopyForSheet(info);
  CopySlot(BackgroundPicture, copy->BackgroundPicture, info);
  CopySlot(LinkedRange, copy->LinkedRange, info);
  CopySlot(Phonetic, copy->Phonetic, info);
  copy->SheetExt = CopyRecord(SheetExt.get(), info);
  for (TList list : {&TSheet::DrawingRecords, &TSheet::BigNames, &TSheet::PivotViews, &TSheet::RangeSortRecords, &TSheet::WebPublish,
                     &TSheet::ExtraRecords, &TSheet::Features, &TSheet::Features12, &TSheet::OtherRecords})
    ((*copy).*list).CopyFrom(&(this->*list), info);
  // A copy of the context, or a default one for null, so that the destination can be set without
  // changing the caller's.
  TSheetInfo drawingInfo = info ? *info : TSheetInfo();
  drawingInfo.DestSheet = copy.get();  // the charts of chart objects go to its workbook
  copy->Drawing.CopyFrom(Drawing, 0, 0, drawingInfo, workbook.SheetDrawingGroup(false));
  copy->HeaderDrawing.CopyFrom(HeaderDrawing, 0, 0, drawingInfo, workbook.SheetDrawingGroup(true));
  for (const std::unique_ptr<TDrawing>& drawing : ExtraDrawings) {
    copy->ExtraDrawings.push_back(std::make_unique<TDrawing>(drawing->IsHeaderImage()));
    copy->ExtraDrawings.back()->CopyFrom(*drawing, 0, 0, drawingInfo, workbook.SheetDrawingGroup(drawing->IsHeaderImage()));
  }
  copy->MergedCells.CopyFromList(MergedCells, info);
  copy->Notes.CopyFrom(Notes, info);
  // Until they are linked, the copied comments still point at the boxes of this sheet. The stamp
  // tells which copies belong to this operation, so it has to be set before FixDwgIds looks for
  // them.
  copy->CommentShapes.SetCopyStamp(drawingInfo.ObjectStamp);
  copy->Notes.FixDwgIds(copy->CommentShapes, false);
  copy->ConditionalFormats.CopyFromList(ConditionalFormats, info);
  copy->Hyperlinks.CopyFrom(Hyperlinks, info);
  copy->DataValidations.CopyFrom(DataValidations, info);
  // The cells, with their strings in the target's table; then the ROW records.
  copy->Cells.CopyRange(Cells, TXlsCellRange::Create(0, 0, TCellList::MaxRow, TCellList::MaxCol), 0, 0, info);
  copy->Cells.CopyRowRecords(Cells, 0, Cells.RowCount() - 1, 0);
  CopyExtraRecordsTo(*copy, info);
  // The window settings were copied with their selection, so a copy of a selected sheet would
  // otherwise be selected too.
  copy->SetSelected(false);
  return copy;
}

// Gives an empty sheet of the same kind in the same workbook. Of this sheet's contents only the
// code name is carried over here.
std::unique_ptr<TSheet> TSheet::ClearSheet() const {
  std::unique_ptr<TSheet> sheet = NewSheetOfSameKind(*workbook_);
  sheet->InitNewSheet();
  sheet->CodeName = TBaseRecord::CopyTo(CodeName.get(), nullptr);
  return sheet;
}

// Answers for the first record with the id only: the result is nullptr when there is none, and
// also when that first one is not a raw record, even if another follows.
TxBaseRecord* TSheet::FindOtherRecord(int32_t id) const {
  for (int32_t i = 0; i < OtherRecords.Count(); ++i)
    if (OtherRecords[i]->GetId() == id) return dynamic_cast<TxBaseRecord*>(OtherRecords[i]);
  return nullptr;
}

// Finds the deepest outline level among the rows; levels 0, 2 and 1 give 2. Rows without a record
// are skipped, and a sheet without rows gives 0. The column side is left to ApplyGuts, which gets
// the column list itself.
void TSheet::CalcGuts() {
  int32_t maxRowLevel = 0;
  for (int32_t row = 0; row < Cells.RowCount(); ++row)
    if (const TRowRecord* record = Cells.GetRowRecord(row)) maxRowLevel = std::max(maxRowLevel, record->GetOutlineLevel());
  SheetGlobals().ApplyGuts(maxRowLevel, Columns());
}

// A sheet without a window record counts as not selected, and SetSelected does nothing there
// instead of creating one.
bool TSheet::IsSelected() const { return Window().Window2 && Window().Window2->GetSelected(); }

void TSheet::SetSelected(bool value) {
  if (Window().Window2) Window().Window2->SetSelected(value);
}

std::u16string TSheet::GetCodeName() const { return ReadCodeName(CodeName.get()); }

void TSheet::SetCodeName(std::u16string_view name) {
  // Cleared for an empty name too: from here on the CodeName slot alone decides, and an empty slot
  // writes no record.
  SheetGlobals().CodeNameLeftOut = false;
  if (name.empty()) CodeName.reset();
  else CodeName = TCodeNameRecord::CreateNew(name);
}

}  // namespace Vexilo
