#include "XlsAdapter/workbook/Workbook.h"

#include "XlsAdapter/workbook/VirtualReader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/workbook/ExcelFile.h"
#include "Core/text/StringUtils.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/PxlSaveData.h"
#include "XlsAdapter/records/DataStream.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/SaveData.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/sheets/TableFeatureRecords.h"
#include "XlsAdapter/sheets/TablesReadCheck.h"
#include "XlsAdapter/sheets/UnsupportedSheet.h"
#include "XlsAdapter/sheets/WorkSheet.h"
#include "XlsAdapter/workbook/EmptyWorkbook.h"
#include "XlsAdapter/workbook/RecordStreamLoader.h"
#include "XlsAdapter/workbook/TextsCutOnSave.h"

namespace Vexilo {

namespace {

// The BOUNDSHEET kind of a sub-stream by its BOF type (worksheets and dialog sheets 0, macro sheets
// 1, charts 2, VBA modules 6); -1 for a type without one, whose BOUNDSHEET stays as it is.
int32_t BoundSheetKind(uint16_t bofType) {
  constexpr uint16_t kVbaModule = 0x0006;
  switch (bofType) {
    case TBOFRecord::kWorksheet: return 0;
    case TBOFRecord::kMacroSheet: return 1;
    case TBOFRecord::kChart: return 2;
    case kVbaModule: return 6;
    default: return -1;
  }
}

// Runs the save step of one sheet; a sheet beyond the rows or columns of the file is refused with
// the sheet named, so that the user knows which one to shorten.
template <class TStep>
auto SheetStep(const TWorkbookGlobals& globals, int32_t index, TStep step) {
  try {
    return step();
  } catch (const EVexiloXlsAdapterException& e) {
    const int32_t code = e.ErrorCode();
    if (code != int32_t(XlsErr::TooManyRows) && code != int32_t(XlsErr::TooManyColumns)) throw;
    throw EVexiloXlsAdapterException(
        GetXlsErrorMessage(XlsErr::SheetNameBase) + u" \"" + globals.GetSheetName(index) + u"\": " + e.Message(), code);
  }
}

}  // namespace

TWorkbook::TWorkbook() { SetGlobals(std::make_unique<TWorkbookGlobals>()); }
TWorkbook::~TWorkbook() {
  // Sheets refer to the globals' shared strings: they go first.
  Sheets.Clear();
}

void TWorkbook::Clear() {
  Sheets.Clear();
  SetGlobals(std::make_unique<TWorkbookGlobals>());
  Loaded = false;
}

void TWorkbook::TakeOver(TWorkbook& other) {
  if (&other == this) return;
  // Sheets refer to their globals (the shared strings among them): this workbook's sheets go before
  // its globals, and the other's sheets keep theirs, which move with them.
  Sheets.TakeOver(other.Sheets);
  SetGlobals(std::move(other.globals_));
  Loaded = other.Loaded;
  BiffVersion = other.BiffVersion;
  other.Clear();
}

void TWorkbook::SetGlobals(std::unique_ptr<TWorkbookGlobals> globals) {
  globals_ = std::move(globals);
  // Names of deleted sheets and names deleted by the interface go only when no formula uses them.
  globals_->NameUsers = &nameUsers_;
}

bool TWorkbook::IsWorksheet(int32_t index) const { return dynamic_cast<TWorkSheet*>(Sheets[index]) != nullptr; }

TWorkSheet* TWorkbook::GetWorkSheet(int32_t index) const { return dynamic_cast<TWorkSheet*>(Sheets[index]); }

bool TWorkbook::FindSheet(std::u16string_view name, int32_t& index) const {
  index = globals_->BoundSheets.Names.IndexOf(name);
  return index >= 0;
}

void TWorkbook::SetActiveSheet(int32_t index) {
  for (int32_t i = 0; i < Sheets.Count(); ++i) Sheets[i]->SetSelected(false);
  globals_->SetActiveSheet(index);
  if (index >= 0 && index < Sheets.Count()) Sheets[index]->SetSelected(true);
}

void TWorkbook::LoadFromStream(TBaseRecordLoader& loader) {
  Loaded = false;
  globals_->Fills.EnsureDefaultFills();
  try {
    LoadSections(loader);
  } catch (...) {
    globals_->FreeXFMap();
    loader.XFMap = nullptr;
    throw;
  }
  globals_->SST.EndLoading();
  globals_->FreeXFMap();
  loader.XFMap = nullptr;
  MendAutoFilterRanges();
  Loaded = true;
}

void TWorkbook::LoadSections(TBaseRecordLoader& loader) {
  loader.ReadHeader();
  std::vector<int64_t> sheetOffsets;  // where each loaded sheet section starts in the stream
  while (!loader.Eof() && loader.Header.Id() != 0) {
    const int32_t id = loader.Header.Id();
    const int64_t offset = loader.HeaderOffset();
    std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
    if (!record || id == kEOFRecordId) continue;  // an EOF between sections is dropped
    auto* bofRecord = dynamic_cast<TBOFRecord*>(record.get());
    if (id != kBOFRecordId || !bofRecord) RaiseFileValueError(u"a record stands where a sheet's BOF must start it");
    std::unique_ptr<TBOFRecord> bof = TakeRecord<TBOFRecord>(record);
    std::unique_ptr<TSheet> sheet;
    switch (bof->BofType()) {
      case TBOFRecord::kGlobals:
        BiffVersion = bof->GetVersionKind();
        globals_->ThemeDataReader = ThemeDataReader;
        globals_->LoadFromStream(loader, std::move(bof));
        Loaded = true;
        if (VirtualReader != nullptr) VirtualReader->StartReading(SheetNames());
        break;
      case TBOFRecord::kWorksheet: sheet = std::make_unique<TWorkSheet>(*globals_); break;
      case TBOFRecord::kMacroSheet: sheet = std::make_unique<TMacroSheet>(*globals_); break;
      case TBOFRecord::kChart: sheet = std::make_unique<TVxlChart>(*globals_); break;
      default: sheet = std::make_unique<TVxlUnsupportedSheet>(*globals_); break;
    }
    if (sheet) {
      // Appended first: sections are created in stream order, which is BOUNDSHEET order.
      TSheet* loading = sheet.get();
      Sheets.Add(std::move(sheet));
      sheetOffsets.push_back(offset);
      // In virtual mode every sheet is read through, its cells delivered or dropped by the reader.
      if (VirtualReader != nullptr) VirtualReader->BeginSheet(Sheets.Count() - 1, loading->Cells);
      const TReadingSheet reading(Sheets.Count() <= globals_->SheetCount() ? globals_->GetSheetName(Sheets.Count() - 1)
                                                                           : std::u16string());
      loading->LoadFromStream(loader, std::move(bof));
      // Excel's tables among its records join the sheet's table model.
      if (loading->SheetType() == TSheetType::Worksheet) ReadSheetTableFeatures(*loading);
      if (VirtualReader != nullptr) VirtualReader->EndSheet(Sheets.Count() - 1);
    }
    if (globals_->SheetCount() > 0 && Sheets.Count() >= globals_->SheetCount()) break;
  }
  // Sheets are what the sheet list names: sections it does not name (it names none) leave the
  // workbook's sheets and its list apart, which nothing could show or save.
  if (Sheets.Count() > globals_->SheetCount()) CheckSheetsMatchList();
  if (Sheets.Count() < globals_->SheetCount()) DropSheetsNotLoaded(sheetOffsets);
  // Tables of one name, or of a name no table may carry, once every sheet's are known.
  std::vector<TSheet*> sheets;
  for (int32_t i = 0; i < Sheets.Count(); ++i) sheets.push_back(Sheets[i]);
  MendTablesRead(sheets, SheetNames());
}

// A damaged record may swallow the BOF of a later sheet: the sheet list then names more sheets
// than were read. Each section read belongs to the BOUNDSHEET that points at its BOF (in order, when
// the offsets do not tell); the others go from the list, each reported. A file whose sheets all
// failed, or whose macros may name the sheets, is refused.
void TWorkbook::DropSheetsNotLoaded(const std::vector<int64_t>& sheetOffsets) {
  const int32_t listed = globals_->SheetCount();
  if (Sheets.Count() == 0) {
    // Nothing of any sheet was read: each BOUNDSHEET points where no sheet's BOF stands.
    std::u16string names;
    for (int32_t i = 0; i < listed; ++i) names += (i == 0 ? u"\"" : u", \"") + globals_->GetSheetName(i) + u"\"";
    RaiseFileValueError(u"none of the " + IntToString(listed) + u" sheets of its sheet list (" + names +
                        u") starts with a BOF where its BOUNDSHEET points");
  }
  if (globals_->HasMacros()) CheckSheetsMatchList();
  std::vector<bool> loaded(size_t(listed), false);
  size_t next = 0;
  for (int32_t i = 0; i < listed && next < sheetOffsets.size(); ++i)
    if (int64_t(globals_->BoundSheets.Record(i).GetStreamOffset()) == sheetOffsets[next]) loaded[size_t(i)] = true, ++next;
  if (next != sheetOffsets.size()) {
    std::fill(loaded.begin(), loaded.end(), false);
    std::fill_n(loaded.begin(), sheetOffsets.size(), true);
  }
  // An empty section stands in for each missing one, so that the sheet list and the sections agree
  // at every step of the deletion that follows.
  for (int32_t i = 0; i < listed; ++i)
    if (!loaded[size_t(i)]) {
      auto empty = std::make_unique<TWorkSheet>(*globals_);
      empty->InitNewSheet();
      Sheets.Insert(i, std::move(empty));
    }
  for (int32_t i = listed - 1; i >= 0; --i) {
    if (loaded[size_t(i)]) continue;
    ReportAndFree(std::make_unique<TXlsSheetNotLoaded>(
        GetXlsErrorMessage(XlsErr::ErrorReadingRecords) + u" (no sheet's BOF stands where its BOUNDSHEET points)",
        globals_->GetSheetName(i)));
    DeleteSheets(i, 1);
  }
}

std::vector<std::u16string> TWorkbook::SheetNames() const {
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < globals_->SheetCount(); ++i) names.push_back(globals_->GetSheetName(i));
  return names;
}

void TWorkbook::SaveToStream(IDataStream& stream, TSaveData& saveData) {
  PrepareForSave();
  FixBoundSheetOffsets(&stream.GetEncryptionData(), saveData);
  saveData.Globals = globals_.get();
  saveData.Sheet = nullptr;
  if (!saveData.Workbook) saveData.Workbook = globals_.get();
  ReportTextsCutOnSave(*this);
  ReportRichValuesLeftOut(*this);
  globals_->SaveToStream(stream, &saveData);
  for (int32_t i = 0; i < Sheets.Count(); ++i) {
    saveData.Sheet = Sheets[i];
    saveData.SheetName = globals_->GetSheetName(i);
    const TSavingSheet saving(saveData.SheetName);
    SheetStep(*globals_, i, [&] { Sheets[i]->SaveToStream(stream, &saveData); });
  }
  saveData.Sheet = nullptr;
}

void TWorkbook::SaveToPxl(TPxlStream& stream, const IPxlFormulas* formulas) {
  CheckVisibleSheets();
  // Pocket Excel holds worksheets only: a workbook with a sheet of another kind (a chart, macro or
  // unknown sheet, which would write nothing) is refused rather than written with a sheet list
  // naming a sheet the file lacks, which no reader opens.
  for (int32_t i = 0; i < Sheets.Count(); ++i)
    if (!IsWorksheet(i)) RaiseXlsError(XlsErr::NotSupportedOnWindowsCE);
  TPxlSaveData save(globals_->CellXFs.Count(), globals_.get());
  save.Formulas = formulas;
  globals_->SaveToPxl(stream, &save);
  for (int32_t i = 0; i < Sheets.Count(); ++i) Sheets[i]->SaveToPxl(stream, &save);
}

void TWorkbook::SaveRangeToStream(IDataStream& stream, TSaveData& saveData, const TXlsCellRange& range,
                                  int32_t sheetIndex) {
  CheckSheetIndex(sheetIndex);
  CheckSheetsMatchList();
  globals_->Names.DeleteUnusedNames(&nameUsers_);
  MakeCodeNamesUnique();
  globals_->SST.RemoveUnused();
  MatchBoundSheetKind(sheetIndex);
  // The sheet's drawing is written whole: its comment boxes and option-button groups as a save has them.
  Sheets[sheetIndex]->Notes.FixRows();
  Sheets[sheetIndex]->Drawing.UpdateRadioGroups(nullptr, sheetIndex + 1);
  TEncryptionData* encryptionData = &stream.GetEncryptionData();
  const int64_t position = globals_->TotalRangeSize(sheetIndex, range, saveData.RepeatableOutput, encryptionData);
  if (position > int64_t(UINT32_MAX)) RaiseIntOverflow();
  globals_->SheetSetOffset(sheetIndex, uint32_t(position));
  saveData.Globals = globals_.get();
  saveData.Sheet = nullptr;
  if (!saveData.Workbook) saveData.Workbook = globals_.get();
  globals_->SaveRangeToStream(stream, &saveData, range, sheetIndex);
  saveData.Sheet = Sheets[sheetIndex];
  saveData.SheetName = globals_->GetSheetName(sheetIndex);
  const TSavingSheet saving(saveData.SheetName);
  Sheets[sheetIndex]->SaveRangeToStream(stream, &saveData, range, sheetIndex);
  saveData.Sheet = nullptr;
}

void TWorkbook::MatchBoundSheetKind(int32_t index) {
  // Readers take the kind of a sheet from its BOUNDSHEET and expect the BOF it points at to agree:
  // a sheet read from a package has no kind in its BOUNDSHEET.
  const TBOFRecord* bof = Sheets[index]->BOF();
  if (!bof) return;
  if (const int32_t kind = BoundSheetKind(bof->BofType()); kind >= 0)
    globals_->BoundSheets.Record(index).SetSheetType(uint8_t(kind));
}

void TWorkbook::FixBoundSheetOffsets(TEncryptionData* encryptionData, const TSaveData& save) {
  const bool sorted = save.RepeatableOutput;
  globals_->SST.RemoveUnused();
  CheckSheetsMatchList();
  for (int32_t i = 0; i < Sheets.Count(); ++i) MatchBoundSheetKind(i);
  int64_t position = globals_->TotalSize(encryptionData, sorted);
  for (int32_t i = 0; i < Sheets.Count(); ++i) {
    // A workbook stream beyond 4 GiB cannot be addressed by BOUNDSHEET.
    if (position > int64_t(UINT32_MAX)) RaiseIntOverflow();
    globals_->SheetSetOffset(i, uint32_t(position));
    position += SheetStep(*globals_, i, [&] { return Sheets[i]->SaveSize(encryptionData, sorted, save); });
  }
}

void TWorkbook::PrepareForSave() {
  // Comment boxes go back to their places beside their cells, which may have moved.
  for (int32_t i = 0; i < Sheets.Count(); ++i) Sheets[i]->Notes.FixRows();
  // Option buttons that wait for a group join one: the file holds each group as a chain.
  for (int32_t i = Sheets.Count(); i-- > 0;) Sheets[i]->Drawing.UpdateRadioGroups(nullptr, i + 1);
  globals_->Names.DeleteUnusedNames(&nameUsers_);
  MakeCodeNamesUnique();
  globals_->Styles.EnsureSorted();
  CheckVisibleSheets();
}

void TWorkbook::MakeCodeNamesUnique() {
  if (!globals_->HasMacros()) return;
  std::vector<std::u16string> taken;
  const auto key = [](std::u16string_view name) { return UpperCaseMode(name, false); };
  const auto isTaken = [&](const std::u16string& name) { return std::binary_search(taken.begin(), taken.end(), key(name)); };
  const auto take = [&](const std::u16string& name) { taken.insert(std::upper_bound(taken.begin(), taken.end(), key(name)), key(name)); };
  if (const std::u16string own = globals_->GetCodeName(); !own.empty()) take(own);
  for (int32_t i = 0; i < Sheets.Count(); ++i)
    if (const std::u16string name = Sheets[i]->GetCodeName(); !name.empty()) take(name);
  for (int32_t i = 0; i < Sheets.Count() && i < globals_->SheetCount(); ++i) {
    TSheet& sheet = *Sheets[i];
    if (!sheet.GetCodeName().empty() || sheet.SheetGlobals().CodeNameLeftOut) continue;
    // The sheet name split into a base and the run of digits at its end.
    const std::u16string name = globals_->GetSheetName(i);
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9') --digits;
    const std::u16string base = name.substr(0, digits);
    std::u16string candidate = name;
    // Digits beyond what a counter holds start the count again at 0.
    uint64_t n = 0;
    for (size_t i2 = digits; i2 < name.size() && n < (uint64_t(1) << 60); ++i2) n = n * 10 + uint64_t(name[i2] - u'0');
    while (isTaken(candidate)) {
      ++n;
      candidate = base;
      for (char c : std::to_string(n)) candidate += char16_t(c);
    }
    sheet.SetCodeName(candidate);
    take(candidate);
  }
}

void TWorkbook::CheckVisibleSheets() {
  const int32_t count = std::min(Sheets.Count(), globals_->SheetCount());
  const auto visible = [&](int32_t i) { return globals_->GetSheetVisible(i) == TXlsSheetVisible::Visible; };
  int32_t firstVisible = -1;
  for (int32_t i = count - 1; i >= 0; --i) {
    if (visible(i)) firstVisible = i;
    // A selected hidden sheet would make the file unreadable: it is saved unselected.
    else if (Sheets[i]->IsSelected()) Sheets[i]->SetSelected(false);
  }
  if (firstVisible < 0 && count == 0) RaiseXlsError(XlsErr::NoVisibleSheets);
  if (firstVisible < 0) {
    // A file needs a visible sheet to open, and a damaged sheet list can hide them all: the first
    // sheet is shown from this save on.
    firstVisible = 0;
    globals_->SetSheetVisible(0, TXlsSheetVisible::Visible);
    ReportLeftOut(std::make_unique<TSheetShownOnSave>(
        u"No sheet of the workbook was visible: the saved file shows the first one.", globals_->GetSheetName(0)));
  }
  const int32_t active = globals_->GetActiveSheet();
  if (active >= count || !visible(active)) {
    const int32_t first = globals_->GetFirstSheetVisible();
    globals_->SetActiveSheet(firstVisible);
    globals_->SetFirstSheetVisible(first);
    Sheets[firstVisible]->SetSelected(true);
  }
  const int32_t first = globals_->GetFirstSheetVisible();
  if (first >= count || !visible(first)) globals_->SetFirstSheetVisible(firstVisible);
}

std::unique_ptr<TSheet> TWorkbook::NewEmptySheet() { return CreateWorksheetFromEmptyWorkbook(*globals_, BiffVersion); }

void TWorkbook::NewFile(int32_t sheetCount, int32_t version) {
  Clear();
  const std::vector<uint8_t> stream = GetEmptyWorkbookRecords(version);
  TRecordStreamLoader loader(stream, false);
  LoadFromStream(loader);
  // Every saved BOF reads as a file of Excel 2007: the version asked for is the one to keep.
  BiffVersion = version;
  if (sheetCount > 1) InsertSheets(-1, sheetCount - 1, Sheets.Count());
}

void TWorkbook::InsertSheets(int32_t sourceIndex, int32_t count, int32_t destIndex, const TWorkbook* from) {
  if (from == nullptr || from == this || sourceIndex < 0) return InsertSheets(sourceIndex, count, destIndex);
  InsertSheetsFrom(*from, sourceIndex, count, destIndex);
}

void TWorkbook::InsertSheets(int32_t sourceIndex, int32_t count, int32_t destIndex) {
  if (sourceIndex >= Sheets.Count()) RaiseXlsError(XlsErr::InvalidSheetNumber, {sourceIndex, -1, Sheets.Count() - 1});
  if (destIndex < 0 || destIndex > Sheets.Count())
    RaiseXlsError(XlsErr::InvalidSheetNumber, {destIndex, 0, Sheets.Count()});
  if (count <= 0) return;
  const TSheet* source = sourceIndex >= 0 ? Sheets[sourceIndex] : nullptr;
  const uint16_t options = source ? globals_->GetSheetOptionFlags(sourceIndex) : 0;
  // Every new section is made before anything changes, so that a failure leaves the workbook as it was.
  std::vector<std::unique_ptr<TSheet>> made;
  TSheetInfo info;
  info.SourceSheet = const_cast<TSheet*>(source);
  info.SourceGlobals = info.DestGlobals = globals_.get();
  info.SourceIndex = sourceIndex;
  for (int32_t i = 0; i < count; ++i) {
    info.DestIndex = info.SheetIndex = destIndex + i;
    made.push_back(source ? source->CopyTo(*globals_, &info) : NewEmptySheet());
  }
  globals_->InsertSheets(destIndex, options, count, GetXlsErrorMessage(XlsErr::SheetNameBase));
  for (int32_t i = 0; i < count; ++i) Sheets.Insert(destIndex + i, std::move(made[size_t(i)]));
  if (source == nullptr) return;
  // A copy's 3-D references to the sheet it was copied from point to the copy itself, and the names
  // of the sheet are copied with it.
  const int32_t sourceNow = sourceIndex >= destIndex ? sourceIndex + count : sourceIndex;
  for (int32_t i = 0; i < count; ++i) RetargetCopiedFormulas(sourceNow, destIndex + i);
}

void TWorkbook::RetargetCopiedFormulas(int32_t sourceSheet, int32_t copySheet) {
  class TTargets : public ISheetCopyTargets {
   public:
    TTargets(TWorkbookGlobals& globals, int32_t source, int32_t copy) : globals_(globals), source_(source), copy_(copy) {}
    int32_t CopiedExternSheet(int32_t externSheet) override {
      TReferences& references = globals_.References;
      if (externSheet < 0 || externSheet >= references.ExternRefCount()) return externSheet;
      if (references.GetLocalSheet(externSheet) != source_) return externSheet;
      return references.GetLocalRef(globals_.SheetCount(), copy_);
    }
    // A name of the source sheet, or a workbook-level one, becomes the copy's name of that text
    // when the copy has one.
    int32_t CopiedName(int32_t nameIndex) override {
      const TNameRecordList& names = globals_.Names;
      if (nameIndex < 1 || nameIndex > names.Count()) return nameIndex;
      const TNameRecord& name = *names[nameIndex - 1];
      if (name.NameSheetIndex != source_ && name.NameSheetIndex != -1) return nameIndex;
      const int32_t copied = names.IndexOfName(copy_, name.Name);
      return copied >= 0 ? copied + 1 : nameIndex;
    }
    // A name of this workbook through a sheet (Sheet1!Name) as a defined name; the name is found
    // through the entry the original used.
    void CopiedExternName(int32_t& externSheet, int32_t& nameIndex) override {
      const TReferences& references = globals_.References;
      if (externSheet >= 0 && externSheet < references.ExternRefCount() && references.IsLocalRef(externSheet))
        nameIndex = CopiedName(nameIndex);
      externSheet = CopiedExternSheet(externSheet);
    }

   private:
    TWorkbookGlobals& globals_;
    int32_t source_, copy_;
  } targets(*globals_, sourceSheet, copySheet);
  globals_->Names.CopySheetNames(sourceSheet, copySheet, targets);
  Sheets[copySheet]->ArrangeCopySheet(targets);
  for (TFormulaCacheNode* node = Sheets[copySheet]->Cells.Formulas().First(); node != nullptr; node = node->NextFormula)
    if (auto* formula = TFormulaRecord::OfNode(node)) formula->UpdateSheetReferences(targets);
  Sheets[copySheet]->ForEachDrawing([&](TDrawing& drawing) { drawing.UpdateSheetReferences(targets); });
}

void TWorkbook::DeleteSheets(int32_t index, int32_t count) {
  if (index < 0 || count < 0 || int64_t(index) + count > Sheets.Count())
    RaiseXlsError(XlsErr::InvalidSheetNumber, {index, 0, Sheets.Count() - 1});
  globals_->DeleteSheets(index, count);
  Sheets.DeleteSheets(index, count);
}

namespace {

// The EXTERNSHEET entries that cover the changed sheet of this workbook: the 3-D references that
// follow its rows and columns.
class TChangedSheet final : public IChangedSheetTest {
 public:
  TChangedSheet(const TReferences& references, int32_t sheet) : references_(references), sheet_(sheet) {}
  bool PointsToChangedSheet(int32_t externSheet) const override {
    int32_t first = 0, last = 0;
    std::u16string fileName;
    bool external = false;
    if (!references_.GetExternSheetInfo(externSheet, first, fileName, external, last) || external) return false;
    return first <= sheet_ && sheet_ <= last;
  }
  bool SheetsOf(int32_t externSheet, int32_t& first, int32_t& last) const override {
    std::u16string fileName;
    bool external = false;
    return references_.GetExternSheetInfo(externSheet, first, fileName, external, last) && !external && first >= 0;
  }
  int32_t ChangedSheetIndex() const override { return sheet_; }

 private:
  const TReferences& references_;
  int32_t sheet_;
};

// The rows (or columns) of a block operation: a well-formed block, a destination on the sheet, the
// inserted copies within it, and no copy laid strictly inside the block it copies.
bool AxisFits(int32_t first, int32_t last, int32_t dest, int32_t count, int32_t copyMode, int32_t maximum) {
  if (first < 0 || last < first || last > maximum || dest < 0 || dest > maximum) return false;
  if (int64_t(dest) + int64_t(count) * (int64_t(last) - first + 1) - 1 > maximum) return false;
  return copyMode == 2 || count <= 0 || !(first < dest && dest <= last);
}

}  // namespace

void TWorkbook::CheckSheetsMatchList() const {
  if (globals_->SheetCount() == Sheets.Count()) return;
  RaiseFileValueError(u"the file holds " + IntToString(Sheets.Count()) + u" sheets where its sheet list names " +
                      IntToString(globals_->SheetCount()));
}

void TWorkbook::CheckSheetIndex(int32_t sheetIndex) const {
  if (sheetIndex < 0 || sheetIndex >= Sheets.Count())
    RaiseXlsError(XlsErr::InvalidSheetNumber, {sheetIndex, 0, Sheets.Count() - 1});
}

void TWorkbook::ForEachPartModel(const std::function<void(TKeptPartModel&)>& visit) const {
  globals_->KeptParts.ForEachModel(visit);
  for (int32_t i = 0; i < Sheets.Count(); ++i)
    for (IPackageChart* chart : Sheets[i]->Drawing.PackageCharts()) visit(*chart);
}

TSheetInfo TWorkbook::RangeInfo(int32_t sheetIndex) const {
  TSheetInfo info;
  info.SheetIndex = info.SourceIndex = info.DestIndex = sheetIndex;
  info.SourceSheet = info.DestSheet = Sheets[sheetIndex];
  info.SourceGlobals = info.DestGlobals = globals_.get();
  return info;
}

void TWorkbook::InsertAndCopyRange(int32_t sheetIndex, const TXlsCellRange& sourceRange, int32_t insertMode,
                                   int32_t copyMode, int32_t colCount, int32_t rowCount, int32_t destCol,
                                   int32_t destRow) {
  if (!AxisFits(sourceRange.Top, sourceRange.Bottom, destRow, rowCount, copyMode, TCellList::MaxRow))
    RaiseXlsError(XlsErr::TooManyRowsInserted, {TCellList::MaxRow + 1});
  if (!AxisFits(sourceRange.Left, sourceRange.Right, destCol, colCount, copyMode, TCellList::MaxCol))
    RaiseXlsError(XlsErr::TooManyColumnsInserted, {TCellList::MaxCol + 1});
  CheckSheetIndex(sheetIndex);
  const TXlsCellRange inserted = sourceRange.OffsetToForInsertMode(destRow, destCol, insertMode);
  if (insertMode >= 2) CheckTableShift(sheetIndex, inserted, insertMode, colCount, rowCount);
  const TChangedSheet changed(globals_->References, sheetIndex);
  const TXlsCellRange filter = GetAutoFilterRange(sheetIndex);
  Sheets.InsertAndCopyRange(sourceRange, destRow, RangeInfo(sheetIndex), insertMode, copyMode, colCount, rowCount,
                            destCol, &changed);
  if (insertMode == 0 || insertMode == 1) return;
  globals_->Names.ArrangeInsertRange(sheetIndex, inserted, rowCount, colCount, &changed);
  ForEachPartModel([&](TKeptPartModel& model) {
    model.ArrangeInsertRange(sheetIndex, inserted, rowCount, colCount, &changed);
  });
  ArrangeTableShift(sheetIndex, inserted, insertMode, colCount, rowCount);
  if (colCount <= 0) return;
  // Columns inserted inside the filter (not at its first column, which only moves it).
  if (filter.HasValue && sourceRange.ContainsRow(filter.Top) && destCol > filter.Left && destCol <= filter.Right)
    Sheets[sheetIndex]->ArrangeAutoFilterColumns(destCol - filter.Left, colCount * sourceRange.ColCount());
  ArrangeAutoFilter(sheetIndex, destCol, destCol, sourceRange.Bottom, sourceRange.Top);
}

void TWorkbook::DeleteRange(int32_t sheetIndex, const TXlsCellRange& range, int32_t insertMode) {
  CheckSheetIndex(sheetIndex);
  if (insertMode == 0 || insertMode == 1) {
    Sheets[sheetIndex]->ClearRangeContents(range);
    return;
  }
  const bool up = insertMode == 2 || insertMode == 4;
  CheckTableShift(sheetIndex, range, insertMode, up ? 0 : -1, up ? -1 : 0);
  const TChangedSheet changed(globals_->References, sheetIndex);
  const TXlsCellRange filter = GetAutoFilterRange(sheetIndex);
  Sheets.DeleteRange(range, up ? 1 : 0, RangeInfo(sheetIndex), up ? 0 : 1, &changed);
  // Columns of the filter deleted: the criteria of the columns after them follow.
  if (!up && filter.HasValue && range.ContainsRow(filter.Top) && range.Left <= filter.Right && range.Right >= filter.Left) {
    const int32_t first = std::max(range.Left, filter.Left), last = std::min(range.Right, filter.Right);
    Sheets[sheetIndex]->ArrangeAutoFilterColumns(first - filter.Left, -(last - first + 1));
  }
  globals_->Names.ArrangeInsertRange(sheetIndex, range, up ? -1 : 0, up ? 0 : -1, &changed);
  ForEachPartModel([&](TKeptPartModel& model) {
    model.ArrangeInsertRange(sheetIndex, range, up ? -1 : 0, up ? 0 : -1, &changed);
  });
  // Columns deleted: the filter counts its columns again; rows deleted: its header row may be gone.
  if (up) DropAutoFilterWithoutRange(sheetIndex);
  else ArrangeAutoFilter(sheetIndex, range.Right, range.Left, range.Bottom, range.Top);
  ArrangeTableShift(sheetIndex, range, insertMode, up ? 0 : -1, up ? -1 : 0);
}

void TWorkbook::CheckTableShift(int32_t sheetIndex, const TXlsCellRange& block, int32_t insertMode, int32_t colCount,
                                int32_t rowCount) const {
  const bool byRows = insertMode == 2 || insertMode == 4;
  const int32_t copies = byRows ? rowCount : colCount;
  if (copies == 0) return;
  const int32_t lines = copies * (byRows ? block.RowCount() : block.ColCount());
  Sheets[sheetIndex]->Tables.CheckShift(byRows, byRows ? block.Top : block.Left, lines, byRows ? block.Left : block.Top,
                                        byRows ? block.Right : block.Bottom);
}

void TWorkbook::ArrangeTableShift(int32_t sheetIndex, const TXlsCellRange& block, int32_t insertMode, int32_t colCount,
                                  int32_t rowCount) {
  const bool byRows = insertMode == 2 || insertMode == 4;
  const int32_t copies = byRows ? rowCount : colCount;
  TSheet& sheet = *Sheets[sheetIndex];
  if (copies == 0 || sheet.Tables.Count() == 0) return;
  const int32_t lines = copies * (byRows ? block.RowCount() : block.ColCount());
  TTableEditLeftovers leftovers;
  sheet.Tables.ArrangeShift(byRows, byRows ? block.Top : block.Left, lines, byRows ? block.Left : block.Top,
                            byRows ? block.Right : block.Bottom, leftovers);
  // A table deleted whole takes its part along.
  std::erase_if(sheet.KeptParts.Related, [&](const TKeptSheetRelation& relation) {
    return std::find(leftovers.RemovedParts.begin(), leftovers.RemovedParts.end(), relation.Part) !=
           leftovers.RemovedParts.end();
  });
  // Excel keeps a data row in a table: an empty one takes the place of the rows deleted, across
  // the columns the deletion shifted, so that the cells below move back as one block and no table
  // or array below is cut by it (the deletion's check found them whole in those columns). Tables
  // whose rows went at the same place share that row.
  for (const std::u16string& name : leftovers.WithoutDataRows) {
    const TSheetTable* table = sheet.Tables.Find(name);
    if (table == nullptr || table->DataRowCount() > 0) continue;
    const int32_t row = table->FirstDataRow();
    const bool whole = block.Left <= 0 && block.Right >= TCellList::MaxCol;
    const TXlsCellRange room = TXlsCellRange::Create(row, block.Left, row, block.Right);
    InsertAndCopyRange(sheetIndex, room, whole ? 2 : 4, int32_t(TRangeCopyMode::CopyNone), 0, 1, room.Left, row);
  }
  if (!leftovers.DeletedColumns.empty() || !leftovers.DeletedTables.empty() || !leftovers.WithoutDataRows.empty())
    tableLeftovers_.emplace_back(sheetIndex, std::move(leftovers));
}

void TWorkbook::MoveRange(int32_t sheetIndex, const TXlsCellRange& range, int32_t newCol, int32_t newRow) {
  if (!AxisFits(range.Top, range.Bottom, newRow, 1, 2, TCellList::MaxRow) ||
      !AxisFits(range.Left, range.Right, newCol, 1, 2, TCellList::MaxCol))
    RaiseXlsError(XlsErr::InvalidMoveRangeArguments);
  CheckSheetIndex(sheetIndex);
  Sheets[sheetIndex]->Tables.CheckMove(range, newRow, newCol);
  const TChangedSheet changed(globals_->References, sheetIndex);
  Sheets.MoveRange(range, newRow, RangeInfo(sheetIndex), newCol, &changed);
  Sheets[sheetIndex]->Tables.ArrangeMove(range, newRow, newCol);
  globals_->Names.ArrangeMoveRange(sheetIndex, range, newRow, newCol, &changed);
  ForEachPartModel(
      [&](TKeptPartModel& model) { model.ArrangeMoveRange(sheetIndex, range, newRow, newCol, &changed); });
  DropAutoFilterWithoutRange(sheetIndex);  // a block moved over the header row
}

bool TWorkbook::PermuteLines(int32_t sheetIndex, const TLinePermutation& lines) {
  CheckSheetIndex(sheetIndex);
  TSheet& sheet = *Sheets[sheetIndex];
  if (!sheet.CanPermuteLines(lines)) return false;
  const TChangedSheet changed(globals_->References, sheetIndex);
  sheet.PermuteLines(lines, &changed);
  for (int32_t i = 0; i < Sheets.Count(); ++i)
    if (i != sheetIndex) Sheets[i]->ArrangePermuteLines(lines, &changed);
  globals_->Names.ArrangePermuteLines(sheetIndex, lines, &changed);
  ForEachPartModel(
      [&](TKeptPartModel& model) { model.ArrangePermuteLines(sheetIndex, lines, &changed); });
  DropAutoFilterWithoutRange(sheetIndex);
  return true;
}

namespace {

// The formula a cell computes reads another workbook. The cells of an array formula answer for
// their block's formula, so that a block is converted whole: converting only its top-left cell
// would leave the other cells pointing at a formula that is gone.
bool ReadsOtherBook(const TCellList& cells, const TFormulaRecord& formula, const TReferences& references) {
  const TParsedTokenList* tokens = formula.FormulaTokens();
  int32_t masterRow = 0, masterCol = 0;
  if (formula.PointsToMaster(masterRow, masterCol))
    if (const TFormulaRecord* master = cells.FormulaRecordAt(masterRow, masterCol)) tokens = master->FormulaTokens();
  // A formula kept as bytes cannot tell where it points: only a conversion of all takes it.
  return tokens != nullptr && HasExternalBookRefs(*tokens, references);
}

}  // namespace

void TWorkbook::ConvertFormulasToValues(int32_t sheetIndex, bool onlyExternal) {
  CheckSheetIndex(sheetIndex);
  TCellList& cells = Sheets[sheetIndex]->Cells;
  struct TConverted {
    int32_t Row, Col, XF;
    TCellValue Value;
  };
  std::vector<TConverted> converted;
  for (TFormulaCacheNode* node = cells.Formulas().First(); node != nullptr; node = node->NextFormula) {
    const auto* formula = TFormulaRecord::OfNode(node);
    if (formula == nullptr) continue;
    if (onlyExternal && !ReadsOtherBook(cells, *formula, globals_->References)) continue;
    converted.push_back({formula->Row(), formula->Col(), cells.GetXF(formula->Row(), formula->Col()),
                         TCellValue::FromSingleFormulaValue(formula->GetResult())});
  }
  for (const TConverted& cell : converted) cells.SetValue(cell.Row, cell.Col, cell.Value, cell.XF);
}

void TWorkbook::DeleteExternalNames() {
  TNameRecordList& names = globals_->Names;
  for (int32_t i = names.Count() - 1; i >= 0; --i)
    if (names[i]->HasExternRefs(globals_->References)) globals_->DeleteNamedRange(i);
}

}  // namespace Vexilo

namespace Vexilo {

namespace {

// Name references through an EXTERNSHEET entry of another workbook name that workbook's names.
class TLocalBooks final : public IExternSheetBook {
 public:
  explicit TLocalBooks(const TReferences& references) : references_(references) {}
  bool IsLocalExternSheet(int32_t externSheet) const override {
    int32_t first = 0, last = 0;
    std::u16string fileName;
    bool external = false;
    return !references_.GetExternSheetInfo(externSheet, first, fileName, external, last) || !external;
  }

 private:
  const TReferences& references_;
};

}  // namespace

TDeletedRanges TWorkbook::DeleteNames(int32_t firstSheet, int32_t sheetCount) {
  return globals_->Names.MarkUsedNames(firstSheet, sheetCount, &nameUsers_);
}

void TWorkbook::ArrangeDeletedNames(int32_t firstSheet, int32_t sheetCount, TDeletedRanges& deleted) {
  globals_->Names.ArrangeDeleteRanges(firstSheet, sheetCount, deleted);
  ArrangeSheetsDeletedNames(firstSheet, sheetCount, deleted);
}

void TWorkbook::ArrangeSheetsDeletedNames(int32_t firstSheet, int32_t sheetCount, TDeletedRanges& deleted) {
  const TLocalBooks books(globals_->References);
  for (int32_t i = Sheets.Count() - 1; i >= 0; --i)
    if (sheetCount <= 0 || i < firstSheet || i >= firstSheet + sheetCount) Sheets[i]->ArrangeDeletedNames(deleted, &books);
  ForEachPartModel([&](TKeptPartModel& model) { model.ArrangeDeletedNames(deleted, &books); });
}

}  // namespace Vexilo
