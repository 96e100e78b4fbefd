/*
 * Turns a chartSpace element into a TXlsxChartSpace, copies it, and keeps the references in its
 * formulas in step with sheet changes. LoadFromXml sends each child element to ReadChild; the
 * chart element becomes a record tree, and loading it also collects pointers to the formula
 * records in that tree. The rewriting methods reach these records through ForEachLiveFormula and
 * change their tokens in place. Each record may also hold bounds, which ArrangeInsertRange uses to
 * pass over formulas a change cannot reach, so the other rewrites that shift references must clear
 * or drop them.
 */
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"

#include <algorithm>

#include "Core/base/Utf.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/FormulaBounds.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/ReferenceRewriting.h"
#include "Core/workbook/FormulaParsingWorkbook.h"
#include "XlsAdapter/drawing/EscherRecord.h"
#include "XlsAdapter/records/DeletedRanges.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/records/SheetInfo.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"

namespace Vexilo {

namespace {

// The position of a name here is its index in TColorMapOvr::Colors. WriteChartClrMapOvr has its
// own table in the same order; if the two differ, a colour comes back under another attribute.
constexpr std::string_view kColorMapNames[12] = {"bg1",     "tx1",     "bg2",     "tx2",     "accent1", "accent2",
                                                 "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};

std::unique_ptr<TColorMapOvr> ReadColorMapOverride(TOpenXmlReader& reader) {
  auto map = std::make_unique<TColorMapOvr>();
  // The attributes are read while the reader still stands on the element itself, before the walk
  // moves on to its children.
  for (size_t i = 0; i < map->Colors.size(); ++i)
    map->Colors[i] = SchemeColorIndexFromName(reader.GetAttribute(FromUtf8(kColorMapNames[i])));
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    // Each child has to be consumed once, by keeping or by skipping it, for the walk to find the
    // next sibling.
    if (reader.ElementNameUtf8() == "extLst") KeepElement(reader, map->ExtensionList);
    else reader.SkipElement();
  }
  return map;
}

std::unique_ptr<TPivotSource> ReadPivotSource(TOpenXmlReader& reader) {
  // An element without content gives null rather than an empty source, so the writer leaves
  // pivotSource out for it.
  if (reader.IsEmptyElement()) {
    reader.SkipElement();
    return nullptr;
  }
  auto source = std::make_unique<TPivotSource>();
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    if (name == "name") {
      // Reading the text consumes the element, so no skip follows. The fmtId branch reads just an
      // attribute and has to skip the element itself.
      source->Name = reader.ReadElementText();
    } else if (name == "fmtId") {
      source->FmtId = reader.GetIntAttribute("val", 0);
      reader.SkipElement();
    } else if (name == "extLst") {
      KeepElement(reader, source->ExtensionList);
    } else {
      reader.SkipElement();
    }
  }
  return source;
}

// A flag's element without "val" is set: that is the schema's default.
std::unique_ptr<TChartProtection> ReadProtection(TOpenXmlReader& reader) {
  if (reader.IsEmptyElement()) {
    reader.SkipElement();
    return nullptr;
  }
  auto protection = std::make_unique<TChartProtection>();
  // Pairs each element name with the member it sets, so another flag needs one more row here and
  // one in WriteChartProtection.
  static constexpr std::pair<std::string_view, bool TChartProtection::*> kFlags[] = {
      {"chartObject", &TChartProtection::ChartObject}, {"data", &TChartProtection::Data},
      {"formatting", &TChartProtection::Formatting},   {"selection", &TChartProtection::Selection},
      {"userInterface", &TChartProtection::UserInterface}};
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    // Traced for data: no element leaves Data false, a bare element makes it true, and val="0"
    // makes it false again. The element is skipped after the loop, because its attribute has to be
    // read first.
    for (const auto& [element, flag] : kFlags)
      if (name == element) (*protection).*flag = reader.GetBoolAttribute("val", true);
    reader.SkipElement();
  }
  return protection;
}

// Runs the rewrite; a token the rewriting cannot handle is the chart's formula error.
template <class TRewrite>
void RewriteChartFormula(TRewrite&& rewrite) {
  // Token errors alone are translated, with their code passed on as the argument; exceptions of
  // other types go through unchanged.
  try {
    rewrite();
  } catch (const ETokenException& e) {
    RaiseXlsError(XlsErr::ChartFormulaError, {e.ErrorCode()});
  }
}

// The formulas that hold references to rewrite: parsed ones with tokens.
template <class TVisit>
void ForEachLiveFormula(const TXlsxChart* chart, TVisit&& visit) {
  // A chart space read without a chart element has no Chart, and the rewrites then do nothing.
  if (chart == nullptr) return;
  for (TXlsxChartFormulaRecord* formula : chart->Formulas)
    if (formula->Tokens && formula->Tokens->Count() > 0 && !formula->KeptAsText) visit(*formula);
}

// Empties the bounds in place or creates them, and returns the object the record owns. An
// insertion hands it to the rewrite to be filled again; a move or permutation calls this just to
// discard extents that described the old positions.
TFormulaBounds& FreshBounds(TXlsxChartFormulaRecord& formula) {
  if (formula.Bounds) formula.Bounds->Clear();
  else formula.Bounds = std::make_unique<TFormulaBounds>();
  return *formula.Bounds;
}

}  // namespace

std::unique_ptr<TXlsxChart> TXlsxChart::CopyTo() const {
  auto copy = std::make_unique<TXlsxChart>();
  // Without a tree there are no formula records to point at, so the copy stays empty.
  if (!Root) return copy;
  TXChartLoadData data;
  copy->Root = Root->Clone(data);
  // Cloning lists the new formula records in data. Copying this chart's own Formulas instead would
  // leave the copy pointing into the source's tree, and dangling once that tree is destroyed.
  copy->Formulas = std::move(data.Formulas);
  return copy;
}

// Constructor and destructor are defined here because the header just forward-declares TPageSetup,
// and destroying the unique_ptr to it needs the complete type.
TXlsxChartSpace::TXlsxChartSpace() = default;
TXlsxChartSpace::~TXlsxChartSpace() = default;

void TXlsxChartSpace::LoadFromXml(TOpenXmlReader& reader, IFormulaParsingWorkbook* workbook, int32_t sheetIndex,
                                  TXlsxRecordLoader* loader) {
  // Style goes back to 2, the value that stands for an absent style element. Most other fields
  // change just when their element turns up, so loading expects a newly made object.
  Style = 2;
  // Must be set before the walk, since ReadChild takes the sheet of the formulas from this field.
  SheetIndex = sheetIndex;
  TXlsxElementWalk walk(reader);
  while (walk.Next()) ReadChild(reader, workbook, loader);
}

// Each branch leaves the element consumed, either through the call that reads it or through
// SkipElement. A new branch has to do the same, or the walk loses its place.
void TXlsxChartSpace::ReadChild(TOpenXmlReader& reader, IFormulaParsingWorkbook* workbook, TXlsxRecordLoader* loader) {
  const std::string_view name = reader.ElementNameUtf8();
  if (name == "date1904") {
    Date1904 = reader.GetBoolAttribute("val", false);
    reader.SkipElement();
  } else if (name == "roundedCorners") {
    RoundedCorners = reader.GetBoolAttribute("val", false);
    reader.SkipElement();
  } else if (name == "style") {
    Style = reader.GetIntAttribute("val", 2);
    reader.SkipElement();
  } else if (name == "lang") {
    Lang = reader.GetAttribute(u"val");
    reader.SkipElement();
  } else if (name == "clrMapOvr") {
    ColorMapOverride = ReadColorMapOverride(reader);
  } else if (name == "pivotSource") {
    PivotSource = ReadPivotSource(reader);
  } else if (name == "protection") {
    Protection = ReadProtection(reader);
  } else if (name == "chart") {
    TXChartLoadData data;
    data.Workbook = workbook;
    data.SheetIndex = SheetIndex;
    // SheetIndex is 0-based and GetSheetName counts from 1, so sheet 0 asks for name 1. With no
    // workbook or index -1 the name stays as data was created.
    if (workbook != nullptr && SheetIndex >= 0) data.SheetName = workbook->GetSheetName(SheetIndex + 1);
    // The pictures of the chart are read from the parts the chart part relates to.
    std::unique_ptr<IBlipPictureSource> pictures;
    if (reader.Package() != nullptr && reader.CurrentPart() != nullptr)
      pictures = PackagePictures(*reader.Package(), reader.CurrentPart()->PartName());
    // data borrows the pointer, so the picture source has to live until the tree has been loaded.
    data.Pictures = pictures.get();
    Chart = std::make_unique<TXlsxChart>();
    Chart->Root = std::make_unique<TXlsxChartRecord>();
    Chart->Root->LoadFromXml(reader, data, 1);
    // The list holds plain pointers into the tree under Root. Replacing Root later means replacing
    // Formulas with it.
    Chart->Formulas = std::move(data.Formulas);
  } else if (name == "spPr") {
    ShapePropertiesXml = NormalizeXml(reader.ReadElementXml());
  } else if (name == "txPr") {
    TextPropertiesXml = NormalizeXml(reader.ReadElementXml());
  } else if (name == "printSettings" && loader != nullptr) {
    PrintSettings = std::make_unique<TPageSetup>();
    // The loader is not given the reader, so it has to be working on this same one, standing on
    // printSettings. Without a loader the element falls through to the final skip.
    loader->ReadPrintSettings(*PrintSettings);
  } else if (name == "userShapes") {
    UserShapesId = reader.GetRelIdAttribute(u"id");
    reader.SkipElement();
  } else if (name == "extLst") {
    KeepElement(reader, ExtensionList);
  } else {
    reader.SkipElement();  // externalData and anything the chart space has no place for
  }
}

std::unique_ptr<TXlsxChartSpace> TXlsxChartSpace::CopyTo(const TEscherCopyTarget& target) const {
  auto copy = std::make_unique<TXlsxChartSpace>();
  copy->Date1904 = Date1904;
  copy->Lang = Lang;
  copy->RoundedCorners = RoundedCorners;
  copy->Style = Style;
  if (ColorMapOverride) copy->ColorMapOverride = std::make_unique<TColorMapOvr>(*ColorMapOverride);
  if (PivotSource) copy->PivotSource = std::make_unique<TPivotSource>(*PivotSource);
  if (Protection) copy->Protection = std::make_unique<TChartProtection>(*Protection);
  if (Chart) copy->Chart = Chart->CopyTo();
  copy->ShapePropertiesXml = ShapePropertiesXml;
  copy->TextPropertiesXml = TextPropertiesXml;
  if (PrintSettings) copy->PrintSettings = PrintSettings->CopyForSheet(nullptr);
  // Shapes are copied into the target's drawing, so a target without a drawing cache gets none.
  if (UserShapes && target.DwgCache) {
    copy->UserShapes = std::make_unique<TChartShapePropsList>();
    for (const auto& shape : *UserShapes)
      copy->UserShapes->push_back(shape->CopyTo(target.GroupCache, target.DwgCache, target.SheetInfo));
  }
  copy->UserShapesId = UserShapesId;
  copy->ExtensionList = ExtensionList;
  copy->SheetIndex = SheetIndex;
  copy->Related = Related;
  return copy;
}

std::shared_ptr<IPackageChart> TXlsxChartSpace::CopyPackageChart(const TEscherCopyTarget& target) const {
  const TSheetInfo* sheetInfo = target.SheetInfo;
  std::shared_ptr<TXlsxChartSpace> copy = CopyTo(target);
  // The copy keeps the source's sheet index unless the target names a sheet. Later rewrites
  // compare this index with the changed sheet.
  if (sheetInfo && sheetInfo->SheetIndex >= 0) copy->SheetIndex = sheetInfo->SheetIndex;
  if (sheetInfo && sheetInfo->SourceGlobals != sheetInfo->DestGlobals) {
    // The parts the chart part relates to (user shapes, styles, colours) go with it into the other
    // workbook; one that cannot be copied is no longer related.
    if (sheetInfo->DestKeptParts) sheetInfo->DestKeptParts->CopyRelatedParts(copy->Related);
    // External relationships have no part to copy and stay. Without a store in the destination,
    // each internal one goes.
    std::erase_if(copy->Related, [&](const TKeptRelationship& relationship) {
      return !relationship.External && (!sheetInfo->DestKeptParts || !relationship.Part);
    });
    // If the user shapes' part was dropped, its id goes too. With UserShapesId rId3 and no rId3
    // left in Related, the writer would otherwise emit a userShapes element naming a relationship
    // that does not exist.
    if (std::none_of(copy->Related.begin(), copy->Related.end(),
                     [&](const TKeptRelationship& relationship) { return relationship.Id == copy->UserShapesId; }))
      copy->UserShapesId.clear();
  }
  return copy;
}

void TXlsxChartSpace::ArrangeInsertRange(int32_t sheet, const TXlsCellRange& range, int32_t rowCount,
                                         int32_t colCount, const IChangedSheetTest* sheets) {
  // A count of 0 tells the bounds test that this direction does not move: inserting 3 columns
  // passes rowCount 0, so the test learns that rows stay put.
  ForEachLiveFormula(Chart.get(), [&](TXlsxChartFormulaRecord& formula) {
    // Bounds known and out of reach of the change: nothing to rewrite.
    if (formula.Bounds && formula.Bounds->IsUnaffectedBy(range, sheet, SheetIndex, rowCount == 0, colCount == 0))
      return;
    TFormulaBounds& bounds = FreshBounds(formula);
    RewriteChartFormula([&] {
      InsertRowsColsInTokens(*formula.Tokens, range, rowCount, colCount,
                             RewriteContextAt(-1, -1, sheet == SheetIndex, sheets, &bounds));
    });
  });
}

void TXlsxChartSpace::ArrangeMoveRange(int32_t sheet, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                       const IChangedSheetTest* sheets) {
  ForEachLiveFormula(Chart.get(), [&](TXlsxChartFormulaRecord& formula) {
    // The rewrite below is given no bounds to fill, so the old extents are just cleared.
    FreshBounds(formula);
    RewriteChartFormula([&] {
      MoveRangeInTokens(*formula.Tokens, range, newRow, newCol, RewriteContextAt(-1, -1, sheet == SheetIndex, sheets));
    });
  });
}

void TXlsxChartSpace::ArrangePermuteLines(int32_t sheet, const TLinePermutation& lines,
                                          const IChangedSheetTest* sheets) {
  ForEachLiveFormula(Chart.get(), [&](TXlsxChartFormulaRecord& formula) {
    FreshBounds(formula);
    RewriteChartFormula([&] {
      PermuteLinesInTokens(*formula.Tokens, lines, RewriteContextAt(-1, -1, sheet == SheetIndex, sheets));
    });
  });
}

void TXlsxChartSpace::ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books) {
  ForEachLiveFormula(Chart.get(), [&](TXlsxChartFormulaRecord& formula) {
    // The same deleted object goes to each formula in turn, so what one update records there is
    // seen by the next.
    UpdateNameRefsForDeletedRanges(*formula.Tokens, deleted, books);
  });
}

bool TXlsxChartSpace::WritesRelationship(std::u16string_view id) const {
  if (id.empty() || !Chart || !Chart->Root) return false;
  // Two questions are answered separately: whether a picture was read under the id, and whether
  // something else names it. If rId2 belongs to a picture alone the result is true; if spPr names
  // rId2 as well, it is false and the relationship has to be kept.
  bool picture = false, named = id == UserShapesId;
  ForEachChartRecord(*Chart->Root, [&](const TXlsxChartRecord& record) {
    // A picture record returns before the attribute scan, so its own id does not count as another
    // use.
    if (const auto* blip = dynamic_cast<const TXlsxChartBlipRecord*>(&record)) {
      picture = picture || blip->ReadId == id;
      return;
    }
    for (const TXlsxAttribute& attribute : record.Attributes)
      named = named || (attribute.NamespaceUri == kRelationshipsNamespace && attribute.Value == id);
  });
  // The chart space's own elements kept as XML name their relationships as they were read.
  const auto namedIn = [&](std::u16string_view xml) {
    for (const std::u16string& other : RelationshipIds(xml, u"r"))
      if (other == id) return true;
    return false;
  };
  named = named || namedIn(ShapePropertiesXml) || namedIn(TextPropertiesXml);
  // Extension lists are kept as XML as well and can name relationships, including those of the
  // colour map and the pivot source.
  std::vector<const TFutureStorage*> lists{&ExtensionList};
  if (ColorMapOverride) lists.push_back(&ColorMapOverride->ExtensionList);
  if (PivotSource) lists.push_back(&PivotSource->ExtensionList);
  for (const TFutureStorage* list : lists)
    for (const std::u16string& xml : *list) named = named || namedIn(xml);
  return picture && !named;
}

void TXlsxChartSpace::UpdateSheetReferences(ISheetCopyTargets& targets) {
  ForEachLiveFormula(Chart.get(), [&](TXlsxChartFormulaRecord& formula) {
    // The bounds name sheets by index: they are collected again by the next rewrite.
    formula.Bounds.reset();
    // With the bounds gone, the next ArrangeInsertRange cannot take its shortcut and rewrites the
    // formula, which collects them for the new sheet indexes.
    RewriteChartFormula([&] { UpdateSheetRefsInTokens(*formula.Tokens, targets); });
  });
}

// Chart alone is not enough, since TXlsxChart::CopyTo can return a chart without a tree.
bool TXlsxChartSpace::ShowsChart() const { return Chart && Chart->Root; }

bool TXlsxChartSpace::HasExternRefs() const {
  bool found = false;
  // Formulas kept as text are passed over, so references inside them do not count here.
  ForEachLiveFormula(Chart.get(), [&](TXlsxChartFormulaRecord& formula) {
    found = found || HasSheetRefTokens(*formula.Tokens, false);
  });
  return found;
}

}  // namespace Vexilo
