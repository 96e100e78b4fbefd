#pragma once
// A chart part of a package (its "chartSpace" root) as the engine keeps it: the chart space's own
// settings as fields, print settings as a page setup, the "chart" element as a tree of element
// records whose series formulas stay live (XlsxChartRecord.h), and the shape and text properties
// and extensions as their XML. Elements the chart space has no place for (external data, ...) are
// dropped when it is read.
//
// The formulas follow the workbook's block and name changes (TKeptPartModel); the part is written by
// the chart-space writer of the package writer, with its caches rebuilt from the current cells.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/drawing/EmbeddedChart.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/charts/ChartShapeProps.h"
#include "XlsAdapter/xlsx/charts/XlsxChartRecord.h"

namespace Vexilo {

class TPageSetup;
class TXlsxRecordLoader;

// The theme colours a chart maps its colours to, as scheme indexes (0 lt1, 1 dk1, 2 lt2, 3 dk2,
// 4..9 accent1..6, 10 hlink, 11 folHlink, -1 any other name), in the order bg1, tx1, bg2, tx2,
// accent1..accent6, hlink, folHlink.
struct TColorMapOvr {
  std::array<int32_t, 12> Colors{};
  TFutureStorage ExtensionList;
};

struct TPivotSource {
  std::u16string Name;
  int32_t FmtId = 0;
  TFutureStorage ExtensionList;
};

// Each flag false when its element is absent.
struct TChartProtection {
  bool ChartObject = false;
  bool Data = false;
  bool Formatting = false;
  bool Selection = false;
  bool UserInterface = false;
};

// The chart element and every formula record in it, in reading order (the tree owns them).
class TXlsxChart {
 public:
  std::unique_ptr<TXlsxChartRecord> Root;
  std::vector<TXlsxChartFormulaRecord*> Formulas;

  // A copy whose formulas are copies of these.
  std::unique_ptr<TXlsxChart> CopyTo() const;
};

class TXlsxChartSpace final : public IPackageChart {
 public:
  TXlsxChartSpace();
  ~TXlsxChartSpace() override;

  // Reads the chartSpace element the reader stands on (elements of the part's default namespace,
  // the chart one). Formulas are parsed on the workbook as formulas of the 0-based sheet (-1: none).
  // loader reads the print settings (none: they are read past). A part nested deeper than the
  // records allow is XlsErr 4.
  void LoadFromXml(TOpenXmlReader& reader, IFormulaParsingWorkbook* workbook, int32_t sheetIndex,
                   TXlsxRecordLoader* loader);

  // A copy with copies of everything (the formulas copied as they are), the user shapes into the
  // drawing of the target's caches (none: the copy has none).
  std::unique_ptr<TXlsxChartSpace> CopyTo(const TEscherCopyTarget& target) const;
  std::shared_ptr<IPackageChart> CopyPackageChart(const TEscherCopyTarget& target) const override;
  void UpdateSheetReferences(ISheetCopyTargets& targets) override;
  bool ShowsChart() const override;

  void ArrangeInsertRange(int32_t sheet, const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          const IChangedSheetTest* sheets) override;
  void ArrangeMoveRange(int32_t sheet, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                        const IChangedSheetTest* sheets) override;
  void ArrangePermuteLines(int32_t sheet, const TLinePermutation& lines, const IChangedSheetTest* sheets) override;
  void ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books) override;
  // Some formula refers to another sheet or to an external name.
  bool HasExternRefs() const;
  // Whether the part's relationship of the id is one this model writes itself (that of a picture
  // no other element of the part names): it is not to be kept beside the part.
  bool WritesRelationship(std::u16string_view id) const;

  bool Date1904 = false;
  std::u16string Lang;
  bool RoundedCorners = false;
  int32_t Style = 2;
  std::unique_ptr<TColorMapOvr> ColorMapOverride;
  std::unique_ptr<TPivotSource> PivotSource;
  std::unique_ptr<TChartProtection> Protection;
  std::unique_ptr<TXlsxChart> Chart;
  std::u16string ShapePropertiesXml;
  std::u16string TextPropertiesXml;
  std::unique_ptr<TPageSetup> PrintSettings;
  // The chart's user shapes, read into the drawing that shows the chart (a chart object's); none
  // when the part has none or they stay kept (below).
  std::unique_ptr<TChartShapePropsList> UserShapes;
  // The relationship id of user shapes kept as their part, with the chart part (a kept drawing's
  // chart, or shapes the drawing layer cannot hold).
  std::u16string UserShapesId;
  // The relationships of the chart part of a chart object (user shapes, styles, colours, pictures),
  // by the ids the chart's XML names them with, their parts kept in the workbook's store.
  std::vector<TKeptRelationship> Related;
  TFutureStorage ExtensionList;
  int32_t SheetIndex = -1;  // 0-based sheet whose drawing holds the chart

 private:
  void ReadChild(TOpenXmlReader& reader, IFormulaParsingWorkbook* workbook, TXlsxRecordLoader* loader);
};

}  // namespace Vexilo
