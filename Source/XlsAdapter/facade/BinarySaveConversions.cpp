#include "XlsAdapter/facade/BinarySaveConversions.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/base/SaveReport.h"
#include "Core/base/VexiloErrorInfo.h"
#include "Core/base/VexiloException.h"
#include "Core/base/Utf.h"
#include "Core/cells/CellAddress.h"
#include "Core/formula/XlsNamedRange.h"
#include "Core/text/StringUtils.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/drawing/LineStyle.h"
#include "Core/drawing/ObjectProperties.h"
#include "Core/drawing/ShapeGeom.h"
#include "Core/drawing/ShapeOptionList.h"
#include "Core/drawing/ShapeProperties.h"
#include "Core/drawing/ShapeStyle.h"
#include "Core/drawing/ShapeTypeNames.h"
#include "Core/errors/XlsErrors.h"
#include "Core/graphics/PictureData.h"
#include "XlsAdapter/drawing/ClientData.h"
#include "XlsAdapter/drawing/EscherShapeRecords.h"
#include "XlsAdapter/drawing/MsObj.h"
#include "XlsAdapter/drawing/ObjRecord.h"
#include "XlsAdapter/facade/NewObjectContext.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/sheets/RowColSize.h"
#include "XlsAdapter/xlsx/drawing/XlsxEmbeddedObjects.h"
#include "XlsAdapter/xlsx/drawing/XlsxSheetObjects.h"
#include "XlsAdapter/xlsx/drawing/XlsxVmlLoader.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/AutoFilterCriteria.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/workbook/ExternalReferenceRecords.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/sheets/CondFmt.h"
#include "XlsAdapter/xlsx/sheets/XlsxCondFmts.h"
#include "XlsAdapter/xlsx/XlsxExternalCache.h"
#include "XlsAdapter/xlsx/tables/XlsxFilterColumns.h"
#include "XlsAdapter/xlsx/sheets/XlsxNewerValidations.h"

namespace Vexilo {

namespace {

constexpr int32_t kListType = 3;
constexpr int32_t kHiddenName = 0x0001;
// A binary file holds a rule's formula text (with its "=") of up to 255 characters.
constexpr size_t kMaxBinaryRuleFormula = 255;
constexpr std::u16string_view kListNamePrefix = u"_ValidationList";

// A list whose cells lie on another sheet: a binary file names them through a defined name.
bool ListOverAnotherSheet(const TDataValidationInfo& info) {
  return info.ValidationType == kListType && !info.ExplicitList && info.FirstFormula.find(u'!') != std::u16string::npos;
}

}  // namespace

TBinarySaveConversions::TBinarySaveConversions(TXlsFile& file) : file_(file) {
  try {
    // The save drops the names nothing uses or defines before it writes: dropped first, the names
    // keep their places while the conversions keep formulas aside and add names of their own.
    file_.Workbook().PrepareForSave();
    ConvertExternalCaches();
    ConvertNewerValidations();
    ConvertCondFmts();
    ConvertEmbeddedObjects();
    ConvertVmlLines();
    LeaveOutPackageParts();
    ConvertTableReferences();
    RenumberFormats();
    ConvertTables();
    ConvertAutoFilters();
  } catch (...) {
    Restore();
    throw;
  }
}

TBinarySaveConversions::~TBinarySaveConversions() { Restore(); }

void TBinarySaveConversions::Restore() noexcept {
  RestoreFormatIds();
  RestoreTableReferences();
  // The pictures added last on a sheet go first, so that the indexes of the others hold.
  for (auto added = addedObjects_.rbegin(); added != addedObjects_.rend(); ++added) {
    try {
      added->first->Drawing.DeleteObject(added->second, u"");
    } catch (...) {  // the picture is gone already
    }
  }
  addedObjects_.clear();
  storages_.clear();
  for (const auto& [filter, count] : filterRecords_)
    while (filter->Records.Count() > count) filter->Records.Delete(filter->Records.Count() - 1);
  filterRecords_.clear();
  RestoreTableFilters();
  for (TSupBookRecord* book : filledBooks_) book->CachedValues.Clear();
  filledBooks_.clear();
  for (const auto& [sheet, count] : sheetRules_) sheet->DataValidations.RemoveFrom(count);
  sheetRules_.clear();
  for (const auto& [sheet, count] : sheetBlocks_)
    while (sheet->ConditionalFormats.Count() > count) sheet->ConditionalFormats.Delete(sheet->ConditionalFormats.Count() - 1);
  sheetBlocks_.clear();
  // The names made last, after the rules that list them are gone.
  TWorkbookGlobals& globals = file_.Workbook().Globals();
  if (namesBefore_ >= 0)
    while (globals.Names.Count() > namesBefore_) globals.Names.Delete(globals.Names.Count() - 1);
  namesBefore_ = -1;
}

// A book read from a binary file has its records already; one read from a package has its values
// as the link part's markup.
void TBinarySaveConversions::ConvertExternalCaches() {
  TSupBookRecordList& books = file_.Workbook().Globals().References.SupBooks;
  for (int32_t i = 0; i < books.Count(); ++i) {
    TSupBookRecord& book = *books[i];
    if (book.XlsxCachedValues.empty() || book.CachedValues.Count() > 0) continue;
    std::vector<TCachedCellsLeftOut> leftOut;
    filledBooks_.push_back(&book);
    AppendCacheOfSheetDataSet(book.XlsxCachedValues, book.CachedValues, leftOut);
    for (const TCachedCellsLeftOut& cells : leftOut)
      ReportLeftOut(std::make_unique<TExternalValuesLeftOut>(
          u"Cached values of another workbook that a .xls file cannot hold were left out of the save.",
          book.GetFileName(), book.GetSheetName(cells.Sheet, nullptr), cells.Count));
  }
}

// The rules keep their ranges and settings; a list over another sheet lists a hidden name of those
// cells, as binary files express it; a rule whose formula text a binary file cannot hold (an
// explicit list of more than 255 characters) is left out and reported.
void TBinarySaveConversions::ConvertNewerValidations() {
  TWorkbook& workbook = file_.Workbook();
  const std::vector<std::u16string> sheetNames = workbook.SheetNames();
  for (int32_t i = 0; i < workbook.SheetCount(); ++i) {
    TSheet& sheet = *workbook.Sheets[i];
    if (sheet.XlsxFutureStorage.empty()) continue;
    std::vector<TNewerValidation> rules = NewerValidationsOfSheet(sheet.XlsxFutureStorage);
    if (rules.empty()) continue;
    sheetRules_.emplace_back(&sheet, sheet.DataValidations.Count());
    for (TNewerValidation& rule : rules) {
      if (rule.Ranges.empty()) continue;
      const TXlsCellRange& first = rule.Ranges.front();
      const auto reportLeftOut = [&](std::u16string message) {
        auto report = std::make_unique<TXlsValidationLeftOut>(std::move(message),
                                                              ColumnLetters(first.Left + 1) + IntToString(first.Top + 1));
        report->SheetName = sheetNames[size_t(i)];
        ReportLeftOut(std::move(report));
      };
      if (rule.Info.FirstFormula.size() > kMaxBinaryRuleFormula ||
          rule.Info.SecondFormula.size() > kMaxBinaryRuleFormula) {
        reportLeftOut(u"A validation rule whose formula has more than 255 characters was left out of the save.");
        continue;
      }
      if (ListOverAnotherSheet(rule.Info)) rule.Info.FirstFormula = u"=" + ListName(rule.Info.FirstFormula);
      // The base cell: the top-left of the ranges, as a package's relative formulas count from it.
      int32_t baseRow = first.Top, baseCol = first.Left;
      for (const TXlsCellRange& r : rule.Ranges)
        if (r.Left < baseCol || r.Top < baseRow) baseRow = r.Top, baseCol = r.Left;
      std::unique_ptr<TDataValidation> made;
      try {
        made = CreateDataValidation(rule.Info, &file_, true, baseRow, baseCol);
      } catch (const EVexiloException& e) {
        // A formula the engine cannot parse has no binary form.
        reportLeftOut(e.Message());
        continue;
      }
      for (const TXlsCellRange& r : rule.Ranges) made->AddRange(r);
      sheet.DataValidations.Add(std::move(made));
    }
  }
}

// A package's rules become blocks after the sheet's own, in the order of their priority; what a
// binary file cannot hold of them is reported.
void TBinarySaveConversions::ConvertCondFmts() {
  TWorkbook& workbook = file_.Workbook();
  const std::vector<std::u16string> names = workbook.SheetNames();
  for (int32_t i = 0; i < workbook.SheetCount(); ++i) {
    TSheet& sheet = *workbook.Sheets[i];
    if (sheet.XlsxConditionalFormats.empty() && sheet.XlsxFutureStorage.empty()) continue;
    TBinaryCondFmts converted =
        BinaryCondFmts(sheet.XlsxConditionalFormats, sheet.XlsxFutureStorage, workbook.Globals().XlsxDxfs, &file_);
    ReportCondFmtRulesLeftOut(names[size_t(i)], converted.RulesLeftOut);
    ReportCondFmtPartsLeftOut(names[size_t(i)], converted.FormatsCut);
    sheetBlocks_.emplace_back(&sheet, sheet.ConditionalFormats.Count());
    for (auto& block : converted.Blocks) sheet.ConditionalFormats.Add(std::move(block));
  }
}

std::u16string TBinarySaveConversions::ListName(const std::u16string& formula) {
  TWorkbookGlobals& globals = file_.Workbook().Globals();
  if (namesBefore_ < 0) namesBefore_ = globals.Names.Count();
  std::u16string name;
  for (int32_t n = 1;; ++n) {
    name = std::u16string(kListNamePrefix) + IntToString(n);
    if (!file_.GetNamedRangeByName(name, 0).HasRange()) break;
  }
  globals.Names.SetNamedRange(TXlsNamedRange::CreateFromFormula(name, 0, kHiddenName, formula), file_);
  return name;
}

namespace {

// The entries of an embedded object's storage in a binary file: the storage with the class of the
// embeddings part's root, then the part's streams below it. None when the part is a compound file
// the reader cannot follow (a damaged one: a chain of sectors that loops, a stream past the file's
// end): it holds nothing that could be written.
std::optional<std::vector<TOle2NewEntry>> StorageEntries(const std::vector<uint8_t>& part,
                                                        const std::u16string& storage) {
  try {
    TMemoryStream stream(part);
    std::vector<TOle2NewEntry> entries = {{storage, true, {}, TOle2File(stream).RootClassId()}};
    for (TOle2NewEntry& entry : ReadOle2Streams(part)) {
      entry.Path = storage + u'\0' + entry.Path;
      entries.push_back(std::move(entry));
    }
    return entries;
  } catch (const EVexiloException&) {
  } catch (const EPlatformError&) {
  }
  return std::nullopt;
}

}  // namespace

// A package's embedded object becomes what a binary file holds: a picture at the VML shape's anchor
// whose OBJ names the object's class and its storage, "MBD" and a number of the save, which holds
// the streams of the embeddings part.
void TBinarySaveConversions::ConvertEmbeddedObjects() {
  TWorkbook& workbook = file_.Workbook();
  const int32_t active = file_.GetActiveSheet();
  uint32_t storageId = 0;
  try {
    for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
      TSheet& sheet = *workbook.Sheets[s];
      const std::vector<TPackageEmbeddedObject> objects = PackageEmbeddedObjects(sheet);
      if (objects.empty()) continue;
      file_.SetActiveSheet(s + 1);
      RowColSize sizes(sheet);
      int32_t leftOut = 0;
      for (const TPackageEmbeddedObject& object : objects) {
        // Where the object stands now: its place moved with the cells since it was read, or the
        // place its VML shape gives.
        TClientAnchor anchor;
        if (!sheet.KeptPlaces.MovedAnchor(object.ShapeId, anchor))
          anchor = TClientAnchor::FromPixelsWithFile(object.AnchorType, VmlAnchorCorners(object.Anchor), &sizes);
        const IImageProperties properties = CreateImageProperties(anchor, u"");
        const int32_t index = sheet.Drawing.AddImage(NewObjectContext(file_), object.Picture->Data,
                                                     ImageTypeFromContentType(object.Picture->ContentType),
                                                     properties.get(), {});
        addedObjects_.emplace_back(&sheet, index);
        // An object whose embeddings part cannot be read stays a picture: the rest of the workbook
        // is saved, and the object is reported as left out.
        std::optional<std::vector<TOle2NewEntry>> entries =
            StorageEntries(object.Storage->Data, EmbeddedObjectStorageName(storageId + 1));
        if (!entries) {
          ++leftOut;
          continue;
        }
        const TEscherContainerRecord* shape = sheet.Drawing.FindObjectContainer(index, u"");
        TMsObj* obj = nullptr;
        for (int32_t i = 0; shape && !obj && i < shape->Children.GetCount(); ++i)
          if (auto* client = dynamic_cast<TEscherClientDataRecord*>(shape->Children.GetItem(i)))
            obj = dynamic_cast<TMsObj*>(client->ClientData());
        if (!obj || !obj->Record()) RaiseXlsError(XlsErr::InternalError);
        obj->Record()->SetEmbeddedObject({object.ProgId, ++storageId});
        for (TOle2NewEntry& entry : *entries) storages_.push_back(std::move(entry));
      }
      if (leftOut > 0)
        ReportLeftOut(std::make_unique<TObjectsLeftOut>(VexiloError::EmbeddedObjectsLeftOut,
                                                        std::u16string(kEmbeddedObjectsLeftOutText),
                                                        workbook.Globals().GetSheetName(s), leftOut));
    }
  } catch (...) {
    file_.SetActiveSheet(active);
    throw;
  }
  file_.SetActiveSheet(active);
}

namespace {

// Whether kept VML markup is a shape: its element is none of the shape type and layout elements.
bool IsVmlShapeMarkup(std::u16string_view markup) {
  const size_t start = markup.find(u'<');
  if (start == std::u16string_view::npos) return false;
  size_t end = markup.find_first_of(u" \t\r\n/>", start + 1);
  if (end == std::u16string_view::npos) end = markup.size();
  std::u16string_view name = markup.substr(start + 1, end - start - 1);
  if (const size_t colon = name.find(u':'); colon != std::u16string_view::npos) name = name.substr(colon + 1);
  return name != u"shapetype" && name != u"shapelayout";
}

}  // namespace

// A VML shape that is no line has no form in a binary drawing: a shape of the package's own VML
// (one of an entry goes with the entry).
void TBinarySaveConversions::LeaveOutVmlShape(std::u16string_view markup, const std::set<int64_t>& entryShapes,
                                              const std::u16string& sheetName) {
  if (!IsVmlShapeMarkup(markup)) return;
  const std::vector<int64_t> numbers = VmlShapeNumbers(markup);  // a group's and its shapes'
  if (std::any_of(numbers.begin(), numbers.end(), [&](int64_t number) { return entryShapes.count(number) > 0; }))
    return;
  ReportLeftOut(std::make_unique<TObjectsLeftOut>(
      VexiloError::ShapesLeftOut, u"A shape the file format cannot hold was left out of the save.", sheetName, 1,
      numbers.empty() ? std::u16string() : u"shape " + FromUtf8(std::to_string(numbers.front()))));
}

// A line a package keeps as VML markup becomes a line of the sheet's drawing for the save, at the
// markup's anchor, running the way its points go, in its colour and weight.
void TBinarySaveConversions::ConvertVmlLines() {
  TWorkbook& workbook = file_.Workbook();
  const int32_t active = file_.GetActiveSheet();
  try {
    for (int32_t s = 0; s < workbook.SheetCount(); ++s) {
      TSheet& sheet = *workbook.Sheets[s];
      RowColSize sizes(sheet);
      // The shapes that stand for a control or an embedded object (a group's own number or one of
      // its shapes') go with their entries.
      std::set<int64_t> entryShapes;
      for (const TKeptSheetObject& object : sheet.KeptParts.Objects)
        if (!object.FormControl) entryShapes.insert(object.ShapeId);
      for (const std::u16string& markup : sheet.KeptParts.VmlShapes) {
        TVmlLine line;
        if (!ReadVmlLine(markup, &workbook.Globals(), line)) {
          LeaveOutVmlShape(markup, entryShapes, workbook.Globals().GetSheetName(s));
          continue;
        }
        file_.SetActiveSheet(s + 1);
        IObjectProperties properties = CreateObjectProperties();
        properties->SetAnchor(TClientAnchor::FromPixelsWithFile(0, VmlAnchorCorners(line.Anchor), &sizes));
        IShapeProperties shape = CreateShapeProperties();
        shape->SetShapeOptions(CreateShapeOptionList());
        shape->SetShapeType(ShapeTypeFromPresetName(u"line"));
        shape->SetShapeGeom(CreateShapeGeom(u"line"));
        shape->SetFlipH(line.FlipH);
        shape->SetFlipV(line.FlipV);
        properties->SetShapeProperties(std::move(shape));
        properties->SetShapeFill(CreateShapeFill(false, nullptr));
        const TDrawingColor color = line.HasColor ? line.Color : TDrawingColor::FromRgb(0, 0, 0);
        properties->SetShapeLine(
            CreateShapeLine(line.Stroked, CreateLineStyleWithWidth(CreateSolidFill(color), int32_t(line.WeightEmu))));
        const int32_t index = sheet.Drawing.AddObject(NewObjectContext(file_), *properties);
        if (index >= 0) addedObjects_.emplace_back(&sheet, index);
      }
    }
  } catch (...) {
    file_.SetActiveSheet(active);
    throw;
  }
  file_.SetActiveSheet(active);
}

// A package's filtered columns become the AUTOFILTER records a binary file holds them in. Criteria
// a binary file has no form for are left out and reported; the rows they hid stay hidden.
void TBinarySaveConversions::ConvertAutoFilters() {
  TWorkbook& workbook = file_.Workbook();
  const std::vector<std::u16string> sheetNames = workbook.SheetNames();
  for (int32_t i = 0; i < workbook.SheetCount(); ++i) {
    TAutoFilter& filter = workbook.Sheets[i]->SortAndFilter().AutoFilter;
    const TXlsCellRange range = workbook.GetAutoFilterRange(i);
    if (!range.HasValue || !filter.HasKeptColumns() || !filter.RecordCriteria().empty()) continue;
    filterRecords_.emplace_back(&filter, filter.Records.Count());
    for (const std::u16string& xml : filter.FutureStorage) {
      TAutoFilterCriteria criteria;
      std::optional<TAutoFilter12Criteria> extended;
      std::u16string leftOut;
      if (ReadFilterColumnMarkup(xml, workbook.Globals().XlsxDxfs, criteria, extended, leftOut)) {
        // A filter only AUTOFILTER12 holds gets an AUTOFILTER record too where that has a form for
        // it (the values a dynamic filter was cut at), for readers that know no AUTOFILTER12.
        const bool plain = !extended || criteria.Conditions[0].Kind != TFilterValueKind::None;
        if (plain) filter.Records.Add(std::make_unique<TAutoFilterRecord>(kAutoFilterRecordId, criteria.ToBody()));
        if (extended)
          filter.Records.Add(
              TAutoFilter12Record::FromBodies(extended->ToBodies(range.Top, range.Bottom, range.Left, &file_)));
      } else if (!leftOut.empty()) {
        const int32_t column = range.Left + criteria.Column;
        ReportLeftOut(std::make_unique<TFilterCriteriaLeftOut>(
            u"The filter of column " + ColumnLetters(column + 1) + u" (" + leftOut +
                u") has no form in a .xls file and was left out of the save.",
            sheetNames[size_t(i)], column, leftOut));
      }
    }
  }
}

}  // namespace Vexilo
