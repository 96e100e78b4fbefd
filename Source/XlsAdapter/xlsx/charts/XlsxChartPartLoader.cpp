// The chart parts of a package read into chart spaces. Until drawings are read into the sheets'
// drawing layers, a chart part that a kept drawing relates to (the drawing of a worksheet, or of a
// chart sheet kept whole) is read here once every sheet is known: the chart space, with the index
// of the sheet whose drawing shows it, becomes the part's model, which follows the workbook's
// changes and writes the part with its pictures; the part's other relationships stay kept as read.

#include <algorithm>

#include "Core/base/Utf.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/openxml/PackageReader.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartLoader.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/sheets/PageSetupAttributes.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"
#include "XlsAdapter/xlsx/OfficeRelationships.h"

namespace Vexilo {

namespace {


// The drawings of a sheet: the one its drawing element names, and a kept chart sheet's.
std::vector<TKeptPart*> SheetDrawings(const TKeptSheetParts& kept) {
  std::vector<TKeptPart*> drawings;
  for (const TKeptSheetRelation& relation : kept.Related)
    if (relation.Element == TKeptSheetElement::Drawing && relation.Part != nullptr) drawings.push_back(relation.Part);
  if (kept.SheetPart != nullptr)
    for (const TKeptRelationship& relationship : kept.SheetPart->Relationships)
      if (relationship.Type == kDrawingRelationship && relationship.Part != nullptr)
        drawings.push_back(relationship.Part);
  return drawings;
}

}  // namespace

void TXlsxRecordLoader::LoadKeptChartParts() {
  for (int32_t i = 0; i < workbook_.SheetCount(); ++i) {
    for (TKeptPart* drawing : SheetDrawings(workbook_.Sheets[i]->KeptParts)) {
      for (const TKeptRelationship& relationship : drawing->Relationships) {
        TKeptPart* chart = relationship.Part;
        // A chart two drawings show is read once, for the first sheet.
        if (relationship.Type != kChartRelationship || chart == nullptr || chart->Model) continue;
        std::unique_ptr<TXlsxChartSpace> space = LoadChartPart(chart->Name, i);
        if (!space) continue;
        // The pictures the model writes with relationships of its own.
        std::erase_if(chart->Relationships,
                      [&](const TKeptRelationship& kept) { return !kept.External && space->WritesRelationship(kept.Id); });
        // A user-shapes reference whose part the chart part does not relate to would name nothing.
        if (std::none_of(chart->Relationships.begin(), chart->Relationships.end(), [&](const TKeptRelationship& kept) {
              return kept.Part != nullptr && kept.Id == space->UserShapesId;
            }))
          space->UserShapesId.clear();
        chart->Model = std::move(space);
      }
    }
  }
}

// A chart space whose part has no chartSpace root stays empty: it has no chart to show.
void TXlsxRecordLoader::LoadSheetChartParts() {
  TPackageReader& package = *reader_.Package();
  for (const TSheetChart& chart : sheetCharts_) {
    reader_.PushState();
    reader_.OpenPart(chart.PartName, kChartNamespace);
    if (reader_.NextTag() && reader_.OnStartTag() && reader_.ElementNameUtf8() == "chartSpace")
      chart.Space->LoadFromXml(reader_, file_, chart.SheetIndex, this);
    reader_.PopState();
    const std::u16string userShapesId = chart.Space->UserShapesId;
    const bool shapesRead = !userShapesId.empty() && LoadChartUserShapes(*chart.Space, chart.PartName, chart.SheetIndex);
    // The parts the chart part relates to are kept for it under the ids its XML names them with.
    bool userShapes = false;
    std::vector<TRelationship> relationships;
    for (auto& entry : package.GetRelationships(chart.PartName)) relationships.push_back(entry.Value);
    for (const TRelationship& relationship : relationships) {
      // The pictures the model writes with relationships of its own.
      if (!relationship.IsExternal && chart.Space->WritesRelationship(relationship.Id)) continue;
      // User shapes read into the drawing are written from there.
      if (shapesRead && relationship.Id == userShapesId) continue;
      TKeptPart* part = relationship.IsExternal ? nullptr : kept_->KeepRelated(chart.PartName, relationship.Id);
      if (!relationship.IsExternal && part == nullptr) continue;
      chart.Space->Related.push_back(
          TKeptRelationship{relationship.Id, relationship.Type, relationship.Target, relationship.IsExternal, part});
      userShapes = userShapes || relationship.Id == chart.Space->UserShapesId;
    }
    if (!userShapes) chart.Space->UserShapesId.clear();
  }
  sheetCharts_.clear();
}

// None when the part's root is no chartSpace of the chart namespace: it stays kept as its bytes.
std::unique_ptr<TXlsxChartSpace> TXlsxRecordLoader::LoadChartPart(std::u16string_view partName, int32_t sheetIndex) {
  std::unique_ptr<TXlsxChartSpace> space;
  reader_.PushState();
  reader_.OpenPart(partName, kChartNamespace);
  if (reader_.NextTag() && reader_.OnStartTag() && reader_.ElementNameUtf8() == "chartSpace") {
    space = std::make_unique<TXlsxChartSpace>();
    space->LoadFromXml(reader_, file_, sheetIndex, this);
  }
  reader_.PopState();
  return space;
}

// A chart's print settings: header and footer, margins (named l, r, t, b, header, footer) and the
// page setup.
void TXlsxRecordLoader::ReadPrintSettings(TPageSetup& setup) {
  TXlsxElementWalk walk(reader_);
  while (walk.Next()) {
    const std::string_view name = reader_.ElementNameUtf8();
    if (name == "headerFooter") {
      ReadHeaderFooter(setup);
    } else if (name == "pageSetup") {
      ReadPageSetup(setup);
    } else if (name == "pageMargins") {
      TXmlAttributes attributes = reader_.Xml()->GetAttributes();
      static constexpr std::pair<std::u16string_view, std::u16string_view> kNames[] = {
          {u"l", u"left"}, {u"r", u"right"}, {u"t", u"top"}, {u"b", u"bottom"}};
      for (TXmlAtt& attribute : attributes)
        for (const auto& [chartName, sheetName] : kNames)
          if (attribute.Prefix.empty() && attribute.Name == chartName) attribute.Name = sheetName;
      ReadPageMarginsAttributes(setup, attributes);
      reader_.SkipElement();
    } else {
      reader_.SkipElement();
    }
  }
}

}  // namespace Vexilo
