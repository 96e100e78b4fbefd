// The chart part (c:chartSpace) of a chart space, top to bottom: the chart space's settings, the
// chart's element tree with its formulas, rebuilt caches and pictures, the kept shape and text properties,
// the print settings, the user shapes and the kept extensions.

#include <optional>
#include <set>
#include <string>

#include "Core/base/Utf.h"
#include "XlsAdapter/openxml/XmlWriter.h"
#include "XlsAdapter/sheets/settings/PageSetup.h"
#include "XlsAdapter/sheets/settings/SetupRecord.h"
#include "XlsAdapter/xlsx/drawing/DrawingMLNames.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"
#include "XlsAdapter/xlsx/XlsxFormulaGlobals.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingWriter.h"
#include "XlsAdapter/xlsx/kept/XlsxKeptPartWriter.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"
#include "XlsAdapter/xlsx/charts/XlsxChartSpace.h"

namespace Vexilo {

namespace {

constexpr std::string_view kChartNamespace8 = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::u16string_view kDrawingMainNamespace = u"http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::u16string_view kChartContentType = u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// A chart's pictures go out as the drawing writer writes pictures: with relationships of the chart
// part to media parts.
class TChartPictures final : public IChartPictureWriter {
 public:
  // Borrows the drawing writer, which has to outlive this object; WriteChartSpace creates one for
  // the length of a single part.
  explicit TChartPictures(TXlsxDrawingWriter& drawing) : drawing_(drawing) {}
  void WriteBlip(const TBlip& blip) override { drawing_.WriteBlip(blip); }

 private:
  TXlsxDrawingWriter& drawing_;
};

}  // namespace

void TXlsxRecordWriter::WriteFramedChartParts() {
  for (const TXlsxDrawingWriter::TFramedChart& chart : drawingWriter_->FramedCharts()) {
    // Collected before the part is written, so that new picture and user shape relationships can
    // avoid these ids.
    std::set<std::u16string> keptIds;
    for (const TKeptRelationship& relationship : chart.Space->Related) keptIds.insert(relationship.Id);
    WriteChartSpace(*chart.Space, chart.PartName, kChartContentType, chart.SheetIndex, keptIds);
    // The parts the chart part relates to keep the ids its XML names them with.
    for (const TKeptRelationship& relationship : chart.Space->Related) {
      // An external target, or one without a part, goes out as stored. For a kept part, the part
      // is written first and its resulting name is made relative to the chart part, since it may
      // differ from the name it was read under.
      std::u16string target = relationship.Target;
      if (!relationship.External && relationship.Part)
        target = TOpenXmlWriter::MakeRelativePartPath(chart.PartName, keptWriter_->Write(*relationship.Part));
      // The source part is named explicitly because the chart part has already been ended by this
      // point.
      writer_.AddRelationshipFrom(chart.PartName, target, relationship.Id, relationship.Type, relationship.External);
    }
  }
}

// Writes the children in the order the chart schema demands, so a new element has to go in at its
// schema position. sheetIndex gives the sheet for the chart's formulas, while the user shapes go
// by space.SheetIndex.
void TXlsxRecordWriter::WriteChartSpace(const TXlsxChartSpace& space, std::u16string_view partName,
                                        std::u16string_view contentType, int32_t sheetIndex,
                                        const std::set<std::u16string>& keptIds) {
  writer_.CreatePart(partName, contentType);
  writer_.WriteStartDocumentNs("chartSpace", "c", kChartNamespace8);
  writer_.Xml().WriteAttributePrefixed(u"xmlns", u"a", {}, kDrawingMainNamespace);
  // Declared on the root so that r:id on userShapes and prefixed names in the XML written raw
  // below can resolve.
  writer_.Xml().WriteAttributePrefixed(u"xmlns", u"r", {}, FromUtf8(kOfficeRelationshipsNamespace));
  // DefaultPrefix is state shared with the writing of other parts. It is saved here and put back
  // before the document ends, so the c prefix does not leak into the next part.
  const std::string defaultPrefix = writer_.DefaultPrefix;
  writer_.DefaultPrefix = "c";
  WriteChartValElement("date1904", space.Date1904 ? "1" : "0");
  if (!space.Lang.empty()) {
    writer_.WriteStartElement("lang");
    writer_.WriteStringAttribute("val", space.Lang);
    writer_.WriteEndElement();
  }
  WriteChartValElement("roundedCorners", space.RoundedCorners ? "1" : "0");
  // Loading sets style 2 when the element is absent, so leaving out 2 loses nothing.
  if (space.Style != 2) WriteChartValElement("style", std::to_string(space.Style));
  WriteChartClrMapOvr(space);
  WriteChartPivotSource(space);
  WriteChartProtection(space);
  // The pictures and the user shapes take relationship numbers the kept relationships do not have.
  std::optional<TChartPictures> pictures;
  if (drawingWriter_) {
    // Has to run before the chart tree is saved, because saving pictures already takes
    // relationship numbers.
    drawingWriter_->StartPictureRelationships(keptIds);
    pictures.emplace(*drawingWriter_);
  }
  // The sheet range is checked because WriteChartDrawingPart is given that sheet by reference.
  // With 3 sheets, indexes 0 to 2 pass; -1 or 3 makes the code fall back to UserShapesId.
  const bool userShapes = drawingWriter_ && space.UserShapes && !space.UserShapes->empty() && space.SheetIndex >= 0 &&
                          space.SheetIndex < workbook_.SheetCount();
  if (space.Chart && space.Chart->Root) {
    // The save data wants a 1-based sheet, so index 0 goes in as 1. Without a drawing writer the
    // picture writer is null.
    const TXChartSaveData data{writer_.Xml(), formulaGlobals_.get(), file_, sheetIndex + 1,
                               pictures ? &*pictures : nullptr};
    space.Chart->Root->SaveToXml(data);
  }
  if (!space.ShapePropertiesXml.empty()) writer_.WriteRawXml(space.ShapePropertiesXml);
  if (!space.TextPropertiesXml.empty()) writer_.WriteRawXml(space.TextPropertiesXml);
  if (space.PrintSettings) WriteChartPrintSettings(*space.PrintSettings);
  // Kept user shapes stay related to the chart part under the id they were read with; those read
  // into the drawing are written as a chart drawing part of their own, after this part.
  const int64_t userShapesNumber = userShapes ? drawingWriter_->TakeRelationshipNumber() : 0;
  const std::u16string userShapesId =
      userShapes ? writer_.MakeRelationshipId(userShapesNumber) : space.UserShapesId;
  // An empty id means neither live nor kept user shapes, and then no element is written.
  if (!userShapesId.empty()) {
    writer_.WriteStartElement("userShapes", false);
    writer_.Xml().WriteAttributePrefixed(u"r", u"id", FromUtf8(kOfficeRelationshipsNamespace), userShapesId);
    writer_.WriteEndElement();
  }
  writer_.WriteFutureStorage(&space.ExtensionList);
  writer_.DefaultPrefix = defaultPrefix;
  writer_.WriteEndDocument();
  // Passes on the number that the r:id above was made from, so the drawing part is related under
  // the id the chart already names. It follows WriteEndDocument because it starts another part.
  if (userShapes)
    drawingWriter_->WriteChartDrawingPart(userShapesNumber, partName, *space.UserShapes,
                                          *workbook_.Sheets[space.SheetIndex]);
}

// The value goes out as an ASCII attribute, so callers pass plain flags or numbers, not user text.
void TXlsxRecordWriter::WriteChartValElement(std::string_view name, std::string_view value) {
  writer_.WriteStartElement(name, false);
  writer_.WriteAsciiAttribute("val", value);
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteChartClrMapOvr(const TXlsxChartSpace& space) {
  const TColorMapOvr* map = space.ColorMapOverride.get();
  if (map == nullptr) return;
  // Follows the order of Colors, as kColorMapNames does on reading. A Colors[0] of 0 writes bg1
  // with the name of scheme colour 0, lt1.
  static constexpr std::string_view kNames[12] = {"bg1",     "tx1",     "bg2",     "tx2",     "accent1", "accent2",
                                                  "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
  writer_.WriteStartElement("clrMapOvr", false);
  for (size_t i = 0; i < map->Colors.size(); ++i)
    writer_.WriteStringAttribute(kNames[i], std::u16string(ThemeColorElementName(map->Colors[i])));
  writer_.WriteFutureStorage(&map->ExtensionList);
  writer_.WriteEndElement();
}

void TXlsxRecordWriter::WriteChartPivotSource(const TXlsxChartSpace& space) {
  const TPivotSource* source = space.PivotSource.get();
  // Null when the part had no pivotSource or an empty one; both are written as nothing.
  if (source == nullptr) return;
  writer_.WriteStartElement("pivotSource", false);
  // Both children are required, the format id 0 too.
  writer_.WriteElementText("name", source->Name);
  writer_.WriteStartElement("fmtId");
  writer_.WriteIntAttribute("val", source->FmtId);
  writer_.WriteEndElement();
  writer_.WriteFutureStorage(&source->ExtensionList);
  writer_.WriteEndElement();
}

// Each of the five flags as its element: without "val" (the schema's default, true) when set.
void TXlsxRecordWriter::WriteChartProtection(const TXlsxChartSpace& space) {
  const TChartProtection* protection = space.Protection.get();
  if (protection == nullptr) return;
  // ReadProtection matches the flags by name, but the schema fixes their order, so the rows stay
  // in this sequence.
  const std::pair<std::string_view, bool> flags[] = {{"chartObject", protection->ChartObject},
                                                     {"data", protection->Data},
                                                     {"formatting", protection->Formatting},
                                                     {"selection", protection->Selection},
                                                     {"userInterface", protection->UserInterface}};
  writer_.WriteStartElement("protection", false);
  for (const auto& [name, set] : flags) {
    writer_.WriteStartElement(name, false);
    // An unset flag needs its explicit 0, because a bare element means true. Data false goes out
    // as val="0" and ReadProtection reads it back as false.
    if (!set) writer_.WriteAsciiAttribute("val", "0");
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

// In the order the chart schema gives: header and footer, margins, page setup. A chart's page
// setup has no printer settings part of its own to name, so none is named.
void TXlsxRecordWriter::WriteChartPrintSettings(const TPageSetup& setup) {
  // Header and footer, margins and page setup each depend on this record. Without it printSettings
  // is written with no children.
  const TSetupRecord* record = setup.Setup.get();
  writer_.WriteStartElement("printSettings", false);
  if (record != nullptr) {
    const THeaderAndFooter& hf = setup.HeaderAndFooter;
    writer_.WriteStartElement("headerFooter", false);
    // The last argument is the schema's default, the value a reader assumes when the attribute is
    // missing.
    writer_.WriteBoolAttributeDef("alignWithMargins", hf.AlignMargins, true);
    writer_.WriteBoolAttributeDef("differentOddEven", hf.DiffEvenPages, false);
    writer_.WriteBoolAttributeDef("differentFirst", hf.DiffFirstPage, false);
    // Listed in schema order. The default header and footer fill the odd-page elements, and an
    // empty text writes no element.
    const std::pair<std::string_view, const std::u16string*> texts[] = {
        {"oddHeader", &hf.DefaultHeader}, {"oddFooter", &hf.DefaultFooter}, {"evenHeader", &hf.EvenHeader},
        {"evenFooter", &hf.EvenFooter},   {"firstHeader", &hf.FirstHeader}, {"firstFooter", &hf.FirstFooter}};
    for (const auto& [name, text] : texts)
      if (!text->empty()) writer_.WriteElementText(name, *text);
    writer_.WriteEndElement();
  }
  // Without a record the header and footer margins become -1, which marks them as unknown for the
  // check below.
  const double margins[] = {setup.LeftMargin, setup.RightMargin, setup.TopMargin, setup.BottomMargin,
                            record ? record->GetHeaderMargin() : -1, record ? record->GetFooterMargin() : -1};
  // The schema requires all six attributes, so one negative margin drops the whole element: 0.7 on
  // four sides with a header margin of -1 writes no pageMargins. A margin of 0 counts as valid.
  if (record != nullptr && std::all_of(std::begin(margins), std::end(margins), [](double m) { return m >= 0; })) {
    writer_.WriteStartElement("pageMargins", false);
    // Has to stay in step with the order of margins, as the two are paired by index.
    const std::string_view names[] = {"l", "r", "t", "b", "header", "footer"};
    for (size_t i = 0; i < 6; ++i) writer_.WriteDoubleAttribute(names[i], margins[i]);
    writer_.WriteEndElement();
  }
  if (record != nullptr) {
    // The bits are tested one by one below. Options 0x000A, for example, hold 0x0002 and 0x0008,
    // giving portrait and black and white but neither draft nor useFirstPageNumber.
    const uint16_t options = record->GetOptions(false);
    writer_.WriteStartElement("pageSetup", false);
    // Without printer data, paper size, orientation, resolution and copies are left out, while the
    // page number and the print flags below are still written.
    if (!record->NoPrinterData()) {
      writer_.WriteIntAttributeDef("paperSize", record->GetPaperSize(), 1);
      writer_.WriteAsciiAttribute("orientation", (options & 0x0002) ? "portrait" : "landscape");
      writer_.WriteIntAttributeDef("horizontalDpi", record->GetPrintXResolution(), 600);
      writer_.WriteIntAttributeDef("verticalDpi", record->GetPrintYResolution(), 600);
      writer_.WriteIntAttributeDef("copies", record->GetPrintCopies(), 1);
    }
    // Tests whether a start page is present, not its value, so a start of 0 still reaches the
    // call.
    if (const auto start = record->GetPageStart()) writer_.WriteIntAttributeDef("firstPageNumber", *start, 1);
    writer_.WriteBoolAttributeDef("blackAndWhite", options & 0x0008, false);
    writer_.WriteBoolAttributeDef("draft", options & 0x0010, false);
    writer_.WriteBoolAttributeDef("useFirstPageNumber", options & 0x0080, false);
    writer_.WriteEndElement();
  }
  writer_.WriteEndElement();
}

}  // namespace Vexilo
