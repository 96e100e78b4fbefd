/*
 * Reads and edits one chart of a workbook through the tree of records that defines it. The
 * constructor remembers the active sheet and reads the chart-wide fonts, free texts and frame
 * once; groups, series, axes and legend are read from the records at each call. Life tokens tell
 * whether the chart and its sheet still exist, and methods reach the records through DefOrNull,
 * which gives null for a chart that is gone, or Def, which raises an error. Indexes taken from
 * callers are 1-based and become 0-based when passed on.
 */
#include "XlsAdapter/facade/XlsChart.h"

#include "Core/base/EngineLimits.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlFormat.h"
#include "Core/drawing/DrawingRichString.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/ChartSheet.h"
#include "XlsAdapter/sheets/charts/ChartDef.h"
#include "XlsAdapter/sheets/charts/ChartReadOuts.h"
#include "XlsAdapter/sheets/charts/ChartSeriesRecords.h"
#include "XlsAdapter/sheets/charts/SeriesData.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"
#include "XlsAdapter/xlsx/drawing/XlsxDrawingLoader.h"

namespace Vexilo {

namespace {

bool ChartFlag(int32_t word, int32_t bit) { return (word >> bit) & 1; }

// Stacking as the chart-group records store it: a stacked bit, and a bit for stacked to 100 %.
int32_t Stacking(int32_t flags, int32_t stackedBit) {
  // The second bit counts only beside the first. With stackedBit 0, flags 1 give 1, flags 3 give 2
  // and flags 2 give 0; bar groups keep the pair one bit higher, so there flags 6 give 2.
  if (!ChartFlag(flags, stackedBit)) return 0;
  return ChartFlag(flags, stackedBit + 1) ? 2 : 1;
}

// What one chart group (a CHARTFORMAT block) says beside its type record.
struct TChartGroupParts {
  const TxChartBaseRecord* Type = nullptr;  // AREA, BAR, LINE, PIE, RADAR, SCATTER or SURFACE
  const TxChartBaseRecord* DataFormat = nullptr;
  const TxChartBaseRecord* AttachedLabel = nullptr;
  std::unique_ptr<TChartLineOptions> Lines[3];  // drop lines, high-low lines, series lines
  std::vector<const TxChartBaseRecord*> DropBars;
  IDataLabel DataLabel;
};

bool IsChartGroupType(int32_t id) {
  switch (id) {
    case kChartArea:
    case kChartBar:
    case kChartLine:
    case kChartPie:
    case kChartRadar:
    case kChartScatter:
    case kChartSurface: return true;
    default: return false;
  }
}

// Sorts the direct children of a group into its parts. Some records mean something only together
// with the one after them: a CHARTLINE record says which line it is and the following LINEFORMAT
// how it looks, and a DEFAULTTEXT needs the TEXT that follows. Of several type or data format
// records the last one wins, while drop bars stop at the first two. The pointers in the result
// point into the record tree, so they must not outlive it.
TChartGroupParts ReadGroupParts(const TxChartBaseRecord& format, const TChartReadContext& context) {
  TChartGroupParts parts;
  const TChartRecordList* children = format.Children();
  for (int32_t i = 0; children && i < children->Count(); ++i) {
    const TxChartBaseRecord* r = ChartRecordAt(children, i);
    if (!r) continue;
    const TxChartBaseRecord* next = ChartRecordAt(children, i + 1);
    if (IsChartGroupType(r->Id)) parts.Type = r;
    else if (r->Id == kChartDataFormat) parts.DataFormat = r;
    else if (r->Id == kChartAttachedLabel) parts.AttachedLabel = r;
    else if (r->Id == kChartChartLine && next && next->Id == kChartLineFormat && r->Word(0) < 3)
      parts.Lines[r->Word(0)] = GetLineOptions(*next);
    else if (r->Id == kChartDefaultText && r->Word(0) != 2 && next && next->Id == kChartText && context.Sheet > 0)
      parts.DataLabel = ReadDataLabel(*next, context, true, false);
    else if (r->Id == kChartDropBar && parts.DropBars.size() < 2)
      parts.DropBars.push_back(r);
  }
  // The group's label stands only where an ATTACHEDLABEL says labels are shown: the group's own, else
  // its data format's.
  if (!parts.AttachedLabel && parts.DataFormat && parts.DataFormat->Children())
    parts.AttachedLabel = dynamic_cast<const TxChartBaseRecord*>(parts.DataFormat->Children()->Last(kChartAttachedLabel));
  // The label was read in the loop before it was known whether labels are shown, so it is dropped
  // here when no ATTACHEDLABEL was found.
  if (!parts.AttachedLabel) parts.DataLabel = nullptr;
  return parts;
}

std::unique_ptr<TChartOneDropBar> DropBarOf(const std::vector<const TxChartBaseRecord*>& bars, size_t which) {
  // A group may have no drop bars or just one; the missing ones are null.
  if (which >= bars.size()) return nullptr;
  return TChartOneDropBar::Create(ReadFrameOptions(bars[which]->Children()), bars[which]->Word(0));
}

// The options of one chart group by its type record; nil for a group the model has no options for.
IChartOptions GroupOptions(const TxChartBaseRecord& parent, int32_t axisGroup, const TxChartBaseRecord& format,
                           TChartGroupParts& parts) {
  // The caller must have found a type record, as it is used here without a test. The lines in
  // parts are moved into the result, so parts serves for one call.
  const TxChartBaseRecord& type = *parts.Type;
  TChartGroupFields group{.AxisGroup = axisGroup,
                          .VariedColors = ChartFlag(format.Byte(16), 0),
                          .ZOrder = format.Word(18),
                          .DataLabel = parts.DataLabel,
                          .PlotArea = ReadPlotArea(parent),
                          .SeriesOptions = ReadSeriesOptions(parts.DataFormat, &ReadShapePropertiesXml)};
  switch (type.Id) {
    case kChartArea:
    case kChartLine: {
      const int32_t flags = type.Word(0);
      // Area and line groups keep their flags in the same bits of word 0, so one set of fields
      // serves both: bits 0 and 1 for stacking, bit 2 for the shadow. The second drop bar record
      // is passed before the first.
      TAreaLineChartFields fields{
          .Group = std::move(group),
          .DropBars = std::make_unique<TChartDropBars>(std::move(parts.Lines[0]), DropBarOf(parts.DropBars, 1),
                                                       DropBarOf(parts.DropBars, 0), std::move(parts.Lines[1])),
          .Shadow = ChartFlag(flags, 2),
          .Stacking = Stacking(flags, 0)};
      if (type.Id == kChartArea) return NewAreaChartOptions(std::move(fields));
      return NewLineChartOptions(std::move(fields));
    }
    case kChartBar: {
      const int32_t flags = type.Word(4);
      // Gap width and overlap are stored in hundredths and read as signed words, so a negative
      // overlap survives: 150 becomes 1.5 and -50 becomes -0.5.
      return NewBarChartOptions({.Group = std::move(group),
                                 .SeriesLines = std::move(parts.Lines[2]),
                                 .Shadow = ChartFlag(flags, 3),
                                 .Stacking = Stacking(flags, 1),
                                 .Horizontal = ChartFlag(flags, 0),
                                 .GapWidth = type.SignedWord(2) / 100.0,
                                 .Overlap = type.SignedWord(0) / 100.0});
    }
    case kChartPie: {
      const int32_t flags = type.Word(4);
      std::unique_ptr<TChartLineOptions> leaderLines;
      // The line format is looked up only when bit 1 of the flags asks for leader lines. With the
      // bit set but no LINEFORMAT in the group, ShowLeaderLines is true and LeaderLines is null.
      if (ChartFlag(flags, 1) && format.Children())
        if (auto* line = dynamic_cast<const TxChartBaseRecord*>(format.Children()->Last(kChartLineFormat)))
          leaderLines = GetLineOptions(*line);
      return NewPieChartOptions({.Group = std::move(group),
                                 .LeaderLines = std::move(leaderLines),
                                 .ShowLeaderLines = ChartFlag(flags, 1),
                                 .Shadow = ChartFlag(flags, 0),
                                 .DonutHoleSize = type.Word(2),
                                 .FirstSliceAngle = type.Word(0)});
    }
    case kChartScatter: {
      const int32_t flags = type.Word(4);
      // A stored size meaning other than 2 is read as 1, so SizeRepresents holds one of these two
      // values whatever the file says.
      return NewScatterChartOptions({.Group = std::move(group),
                                     .Shadow = ChartFlag(flags, 2),
                                     .ShowNegativeBubbles = ChartFlag(flags, 1),
                                     .Bubbles = ChartFlag(flags, 0),
                                     .SizeRepresents = type.Word(2) == 2 ? 2 : 1,
                                     .BubbleSizeRatio = type.Word(0)});
    }
    default: return NewUnknownChartOptions();  // radar and surface groups
  }
}

}  // namespace

// A null chart is allowed: its life token stays empty, which counts as expired, so the object
// behaves like one whose chart is gone. The sheet is the one active now; activating another later
// does not change it. ReadTopRecords comes last because it needs both tokens and the sheet.
TXlsChart::TXlsChart(TXlsFile& workbook, TVxlChart* chart) : workbook_(workbook), chart_(chart) {
  if (chart_) chartAlive_ = chart_->LifeToken();
  sheet_ = workbook.Workbook().Sheets[workbook.GetActiveSheet() - 1];
  sheetAlive_ = sheet_->LifeToken();
  ReadTopRecords();
}

TXlsChart::~TXlsChart() = default;

// The chart's section goes before its workbook and its workbook object do (they own it), so a live
// chart also means the workbook object may be asked.
TVxlChart* TXlsChart::Chart() const { return chartAlive_.expired() ? nullptr : chart_; }

// The quiet way to the records, for the methods that answer with an empty result when the chart is
// gone.
TChartDef* TXlsChart::DefOrNull() const {
  TVxlChart* chart = Chart();
  return chart ? chart->ChartDef.get() : nullptr;
}

// The strict way to the records. Once it has returned, the chart is alive and the caller may use
// chart_ directly.
TChartDef& TXlsChart::Def() const {
  TChartDef* def = DefOrNull();
  if (!def) RaiseCoreError(VxlErr::NoOpenFile);
  return *def;
}

// The number is looked up at each call, since sheets may be inserted, moved or deleted after
// construction. Both tokens are tested first: the workbook object may be asked only while the
// chart lives, and the address of a deleted sheet could by then belong to another one. 0 means
// there is no sheet.
int32_t TXlsChart::SheetNumber() const {
  if (sheetAlive_.expired() || !Chart()) return 0;
  return workbook_.Workbook().Sheets.IndexOf(sheet_) + 1;
}

// Asks the workbook object without a test of its own, so after construction callers must first
// make sure that the chart is alive. The context holds pointers into the workbook and serves for
// one read, not for keeping.
TChartReadContext TXlsChart::ReadContext() const {
  TWorkbookGlobals& globals = workbook_.Workbook().Globals();
  TChartReadContext context;
  context.Fonts = &globals.Fonts;
  context.Formats = &globals.Formats;
  context.Workbook = &workbook_;
  context.RunFonts = &workbook_;
  context.Globals = &workbook_;
  context.Sheet = SheetNumber();
  context.ShapeXml = &ReadShapePropertiesXml;
  return context;
}

// The records at the top of the chart's block: the default texts' fonts, the free texts, the frame
// of the chart area and how empty cells are plotted. (PLOTGROWTH scales nothing: every chart font
// reads at scale 1.)
void TXlsChart::ReadTopRecords() {
  // Each flag tells whether a font of its kind was found; the kinds not found get their fallbacks
  // after the loop.
  bool hasDefault = false, hasLabel = false, hasScaled = false;
  const TChartDef* def = DefOrNull();
  const TxChartBaseRecord* root = def ? def->Chart() : nullptr;
  const TChartRecordList* children = root ? root->Children() : nullptr;
  const TChartReadContext context = ReadContext();
  for (int32_t i = 0; children && i < children->Count(); ++i) {
    const TxChartBaseRecord* r = ChartRecordAt(children, i);
    if (!r) continue;
    const TxChartBaseRecord* previous = ChartRecordAt(children, i - 1);
    const TxChartBaseRecord* next = ChartRecordAt(children, i + 1);
    switch (r->Id) {
      case kChartDefaultText: {
        // A DEFAULTTEXT only announces the kind of default; the font is in the TEXT record right
        // after it, and without one the entry is skipped.
        if (!next || next->Id != kChartText) break;
        const int32_t which = r->Word(0);
        if (which == 0) hasLabel |= GetLastFontX(*next, context.Fonts, defaultLabelFont_);
        else if (which == 2) hasDefault |= GetLastFontX(*next, context.Fonts, defaultFont_);
        else if (which == 3) hasScaled |= GetLastFontX(*next, context.Fonts, defaultScaledFont_);
        break;
      }
      case kChartText:
        // A TEXT right after a DEFAULTTEXT holds a default and was handled with that record; the
        // others are free texts of the chart. The first record has no predecessor, hence the null
        // test.
        if ((!previous || previous->Id != kChartDefaultText) && context.Sheet > 0)
          dataLabels_.push_back(ReadDataLabel(*r, context, true, true));
        break;
      case kChartFrame: chartFrame_ = ReadFrameOptions(r->Children()); break;
      case kChartShtProps:
        plotEmptyCells_ = r->Byte(2);
        // The option is stored inverted: bit 4 of the first byte set means false.
        shtPropsOption_ = !(r->Byte(0) & 0x10);
        break;
      default: break;
    }
  }
  // The default font must be settled before the next step, because the label font may be copied
  // from it.
  if (!hasDefault) {
    defaultFont_.InitDefault();
    defaultFont_.Scale = 1.0;
  }
  if (!hasLabel) defaultLabelFont_ = defaultFont_;
  // The scaled font does not fall back to the chart's default font but to that of the workbook's
  // format 0.
  if (!hasScaled) {
    defaultScaledFont_.Font = workbook_.GetFormat(0).Font;
    defaultScaledFont_.Scale = 1.0;
  }
}

// Gives one entry per CHARTFORMAT found under the AXISPARENT records. The result is never empty: a
// chart that is gone, has no records or has no groups yields a single unknown entry, so callers
// may read the first one.
std::vector<IChartOptions> TXlsChart::GetChartOptions() const {
  std::vector<IChartOptions> options;
  const TChartDef* def = DefOrNull();
  const TxChartBaseRecord* root = def ? def->Chart() : nullptr;
  const TChartRecordList* children = root ? root->Children() : nullptr;
  if (!children) return {NewUnknownChartOptions()};
  // Built only after the records were found, which proves that the chart is alive and the workbook
  // may be asked.
  const TChartReadContext context = ReadContext();
  // A group's axis group is the place of its AXISPARENT among the chart's (0 primary, 1 secondary).
  int32_t axisGroup = 0;
  for (int32_t i = 0; i < children->Count(); ++i) {
    const TxChartBaseRecord* parent = ChartRecordAt(children, i);
    if (!parent || parent->Id != kChartAxisParent) continue;
    const TChartRecordList* groups = parent->Children();
    for (int32_t j = 0; groups && j < groups->Count(); ++j) {
      const TxChartBaseRecord* format = ChartRecordAt(groups, j);
      if (!format || format->Id != kChartChartFormat) continue;
      TChartGroupParts parts = ReadGroupParts(*format, context);
      // A group without a type record still gets an entry, of the unknown kind, so that it is not
      // lost from the list.
      options.push_back(parts.Type ? GroupOptions(*parent, axisGroup, *format, parts) : NewUnknownChartOptions());
    }
    // Counted for each AXISPARENT, even one without groups, so a group in the second one is always
    // on axis group 1.
    ++axisGroup;
  }
  if (options.empty()) options.push_back(NewUnknownChartOptions());
  // The entries were gathered in record order; callers get them in the order this sort gives.
  SortChartOptions(options);
  return options;
}

// A chart that is gone counts 0 series. The methods taking an index call Def first, so that they
// report the missing chart and not an empty list.
int32_t TXlsChart::GetSeriesCount() const {
  const TChartDef* def = DefOrNull();
  return def ? def->GetChartCache()->SeriesRecords.Count() : 0;
}

IChartSeries TXlsChart::GetSeries(int32_t index, bool withFormulas, bool withOptions, bool withValues) const {
  const TChartDef& def = Def();
  CheckParameterRange(index, 1, GetSeriesCount(), VxlParam::SeriesIndex);
  const TChartReadContext context = ReadContext();
  // The chart may still be alive when its sheet can no longer be found. Its references then have
  // nothing to point at, so title, values and categories each become one error value and the
  // record is not read.
  if (context.Sheet == 0) {
    constexpr int32_t kRefError = 23;
    IChartSeries gone = NewChartSeries();
    gone->SetTitleValue(TCellValue::CreateError(kRefError));
    gone->SetValues({TCellValue::CreateError(kRefError)});
    gone->SetCategories({TCellValue::CreateError(kRefError)});
    return gone;
  }
  // The three switches go on in another order than they came in: options, values, then formulas.
  // They are all bool, so a mix-up would compile.
  return ReadSeriesRecord(*def.GetChartCache()->SeriesRecords.GetItem(index - 1), context, withOptions, withValues,
                          withFormulas);
}

// Hands the existing record to the update together with the chart's cache, so the series keeps its
// place in the list.
void TXlsChart::SetSeries(int32_t index, const TChartSeries& series) {
  TChartDef& def = Def();
  CheckParameterRange(index, 1, GetSeriesCount(), VxlParam::SeriesIndex);
  UpdateSeriesRecord(*def.GetChartCache()->SeriesRecords.GetItem(index - 1), &workbook_, series, def.GetChartCache());
}

int32_t TXlsChart::AddSeries(const TChartSeries& series) {
  TChartDef& def = Def();
  // A chart holds no more data series than its readers accept: a save with one more could not be
  // opened again.
  if (def.DataSeriesCount() >= MaxChartSeries()) RaiseXlsError(XlsErr::InvalidChart);
  def.AddSeries(CreateSeriesRecord(workbook_, &workbook_, series, SheetNumber(), def.GetChartCache()));
  return GetSeriesCount() - 1;
}

// Def comes before the range check, so deleting from a chart that is gone reports the missing
// chart.
void TXlsChart::DeleteSeries(int32_t index) {
  TChartDef& def = Def();
  CheckParameterRange(index, 1, GetSeriesCount(), VxlParam::SeriesIndex);
  def.DeleteSeries(index - 1);
  if (chart_->SeriesData) chart_->SeriesData->ShiftIndexes(index);
}

// The definition is tested before ReadContext is called, as that needs a live chart; a chart that
// is gone has no axes.
std::vector<IChartAxis> TXlsChart::GetChartAxis() const {
  const TChartDef* def = DefOrNull();
  if (!def) return {};
  return GetChartAxes(*def, ReadContext());
}

IChartLegend TXlsChart::GetChartLegend() const {
  const TChartDef* def = DefOrNull();
  if (!def) return nullptr;
  // The qualifier is needed: inside the class the plain name finds this method and hides the free
  // function.
  return Vexilo::GetChartLegend(*def, &workbook_.Workbook().Globals().Fonts);
}

// Does nothing for a chart that is gone, while deleting a series or an object raises an error
// there.
void TXlsChart::DeleteLegend() {
  if (TChartDef* def = DefOrNull()) def->DeleteLegend();
}

int32_t TXlsChart::GetObjectCount() const {
  // Called only for its error, which makes the direct use of chart_ below valid.
  Def();
  return chart_->Drawing.ObjectCount();
}

std::shared_ptr<TShapeProperties> TXlsChart::GetObjectProperties(int32_t index, bool withOptions) const {
  // GetObjectCount runs before the check and raises the error for a chart that is gone, so the
  // drawing is reached only when it exists.
  CheckParameterRange(index, 1, GetObjectCount(), VxlParam::ObjectIndex);
  return chart_->Drawing.GetObjectProperties(index - 1, withOptions, workbook_.ObjectTextWorkbook());
}

// The common entry of the text setters: it checks the chart and then the index before handing out
// the drawing. For a path that finds its object by itself the index is not checked, so it may be
// out of range in what the setters pass on.
TDrawing& TXlsChart::DrawingWithObject(int32_t index, std::u16string_view path) const {
  Def();  // a chart whose section is gone has no drawing
  CheckObjectIndexForPath(index, GetObjectCount(), path, VxlParam::ObjectIndex);
  return chart_->Drawing;
}

// The text goes in as the LikeOld kind, with an empty TRichString in the place where
// SetObjectRichText passes its rich text.
void TXlsChart::SetObjectDrawingText(int32_t index, std::u16string_view path, const TDrawingRichString& text) {
  DrawingWithObject(index, path)
      .SetObjectText(workbook_.ObjectTextWorkbook(), index - 1, path, TDrawing::TObjectTextKind::LikeOld, nullptr,
                     text, TRichString());
}

void TXlsChart::SetObjectText(int32_t index, std::u16string_view path, std::u16string_view text) {
  // An empty text is passed as a default-built drawing text instead of being converted.
  SetObjectDrawingText(index, path,
                       text.empty() ? TDrawingRichString() : TDrawingRichString::FromString(std::u16string(text)));
}

void TXlsChart::SetObjectRichText(int32_t index, std::u16string_view path, const TRichString& text) {
  const TDrawingRichString drawingText =
      text.Value.empty() ? TDrawingRichString()
                         : TDrawingRichString::FromRichStringDefault(text, &workbook_.DrawingWorkbook());
  // The Rich kind takes the text in both forms, the converted one and the original.
  DrawingWithObject(index, path)
      .SetObjectText(workbook_.ObjectTextWorkbook(), index - 1, path, TDrawing::TObjectTextKind::Rich, nullptr,
                     drawingText, text);
}

void TXlsChart::DeleteObject(int32_t index) {
  CheckParameterRange(index, 1, GetObjectCount(), VxlParam::ObjectIndex);
  // The range check above has already proved the chart alive through GetObjectCount, so chart_
  // needs no further test.
  chart_->DeleteDrawingObject(index - 1, u"");
}

}  // namespace Vexilo
