#pragma once
// What the chart records say, as the chart object model the workbook interface hands out: fonts,
// lines, fills and frames, texts and data labels, the formats of series and points, legend entries,
// plot areas, the axes of each axis group and the legend. Every read-out builds new objects and
// leaves the records as they are.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Core/charts/ChartAxis.h"
#include "Core/charts/ChartLegend.h"
#include "Core/charts/ChartOptions.h"
#include "Core/charts/ChartSeries.h"
#include "Core/charts/DataLabel.h"
#include "XlsAdapter/sheets/charts/ChartRecordCatalogue.h"

namespace Vexilo {

class IFontList;
class IFormulaTextGlobals;
class TChartDef;
class TExcelFile;
class TFontRecordList;
class TFormatRecordList;
class TObjectProperties;

// Reads a DrawingML shape-properties element, given as its XML, into the properties: the chart
// records keep some shape properties so, and the Open XML reader above reads them.
using TShapeXmlReader = void (*)(std::string_view xml, TObjectProperties& properties);

// Ids of the records read here that the catalogue does not name.
enum TChartReadOutId : int32_t {
  kChartBar = 0x1017,
  kChartLine = 0x1018,
  kChartPie = 0x1019,
  kChartArea = 0x101A,
  kChartScatter = 0x101B,
  kChartChartLine = 0x101C,
  kChartTick = 0x101E,
  kChartValueRange = 0x101F,
  kChartCatSerRange = 0x1020,
  kChartAxisLineFormat = 0x1021,
  kChartDefaultText = 0x1024,
  kChartAttachedLabel = 0x100C,
  kChartDropBar = 0x103D,
  kChartRadar = 0x103E,
  kChartSurface = 0x103F,
  kChartShtProps = 0x1044,
  kChartAxcExt = 0x1062,
  kChartPlotGrowth = 0x1064,
};

// What reading texts and labels needs of the workbook that holds the chart.
struct TChartReadContext {
  const TFontRecordList* Fonts = nullptr;      // the fonts FONTX and ALRUNS name; nil: no fonts read
  const TFormatRecordList* Formats = nullptr;  // the number formats IFMT and AI name; nil: none read
  TExcelFile* Workbook = nullptr;              // where linked cells are evaluated; nil: no values
  IFontList* RunFonts = nullptr;               // the fonts of text runs
  const IFormulaTextGlobals* Globals = nullptr;  // sheet and name texts of link formulas
  int32_t Sheet = 0;  // the 1-based sheet links are evaluated for; 0: the chart's sheet is gone
  TShapeXmlReader ShapeXml = nullptr;  // reads the XML of SHAPEPROPSSTREAM; nil: none is read
};

// The chart record at the index of the list as a record with fields, nil for any other record.
const TxChartBaseRecord* ChartRecordAt(const TChartRecordList* list, int32_t index);

// FONTX: the workbook font it names (font 0 for an index the workbook lacks), at scale 1.
TVxlChartFont GetFontXFont(const TxChartBaseRecord& fontX, const TFontRecordList& fonts);
// The font of the last FONTX among the record's children; false when it has none.
bool GetLastFontX(const TChartBaseRecord& record, const TFontRecordList* fonts, TVxlChartFont& font);

// LINEFORMAT: colour, weight and pattern.
std::unique_ptr<TChartLineOptions> GetLineOptions(const TxChartBaseRecord& lineFormat);
// The frame a block's LINEFORMAT, AREAFORMAT and first GELFRAME give (a FRAME's, a DROPBAR's);
// an empty frame for none.
IChartFrameOptions ReadFrameOptions(const TChartRecordList* children);

// TEXT: alignment, colour, box (within 0..4000), rotation and the last POS child; with fonts, the
// font of the last FONTX child.
std::unique_ptr<TChartTextOptions> GetTextOptions(const TxChartBaseRecord& text, const TFontRecordList* fonts);
// TEXT: what a data label shows (option word at 24) and where (low bits of the word at 28).
std::unique_ptr<TDataLabelOptions> GetLabelOptions(const TxChartBaseRecord& text);
// TEXT as a data label: its options, font, link (OBJECTLINK), frame, text runs, and the formula
// text (withFormula) and values (withValues, unless the text is automatic) of its link.
IDataLabel ReadDataLabel(const TxChartBaseRecord& text, const TChartReadContext& context, bool withValues,
                         bool withFormula);

// LEGENDXN: the entry's index (signed word 0) and options; text options with font when the entry is
// formatted by its TEXT child.
std::unique_ptr<TLegendEntryOptions> GetLegendEntryOptions(const TxChartBaseRecord& legendXn,
                                                           const TFontRecordList* fonts, int32_t& entryIndex);
// What a SHAPEPROPSSTREAM says: the part its DrawingML describes (1 the series' fill and line, 2
// its markers, 0 nothing: a record of 15 bytes or fewer, or another object context), whether it
// leaves fill and line automatic (no explicit fill or line in the XML), and whether it holds no
// XML at all (exactly 24 bytes). XML that cannot be read gives nothing explicit.
struct TShapePropsStream {
  int32_t Kind = 0;
  bool AutomaticFill = false;
  bool AutomaticLine = false;
  bool Empty = false;
};
TShapePropsStream ReadShapePropsStream(const TxChartBaseRecord& record, TShapeXmlReader shapeXml);
// DATAFORMAT: the format of its point (-1: the whole series); nil without record. The XML of a
// SHAPEPROPSSTREAM is read with shapeXml (nil: it counts as giving nothing explicit).
std::unique_ptr<TChartSeriesOptions> ReadSeriesOptions(const TxChartBaseRecord* dataFormat, TShapeXmlReader shapeXml);
// AXISPARENT: the plot area, when a FRAME follows its last PLOTAREA; else nil.
std::unique_ptr<TChartPlotArea> ReadPlotArea(const TxChartBaseRecord& axisParent);

// The axes of each axis group of the chart, in record order; none without a CHART record. Titles
// are read only when context.Sheet is not 0.
std::vector<IChartAxis> GetChartAxes(const TChartDef& chart, const TChartReadContext& context);
// The legend of the first chart group that has one; nil without.
IChartLegend GetChartLegend(const TChartDef& chart, const TFontRecordList* fonts);

}  // namespace Vexilo
