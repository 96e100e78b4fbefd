#pragma once
// The chart records the loader builds: one class for every record of a chart sub-stream, with the
// fields the engine reads at their offsets, the few records that are mended when they are read, and
// the records whose workbook indexes (fonts, number formats) change when a chart goes to another
// workbook. What a record kind does differently lives in one table in the .cpp.
//
// Fields are read at offsets counted from the first data byte. A field that lies past the record's
// bytes reads 0: a short record is kept as it is and never read past its end.

#include <cstdint>
#include <memory>

#include "Core/drawing/ShapeOptionList.h"
#include "XlsAdapter/sheets/charts/ChartRecords.h"

namespace Vexilo {

class INameRecordList;
class TFunctionCache;

// Ids of the chart records the engine reads (the names of the binary format).
enum TChartRecordId : int32_t {
  kChartUnits = 0x1001,
  kChartDataFormat = 0x1006,
  kChartLineFormat = 0x1007,
  kChartMarkerFormat = 0x1009,
  kChartAreaFormat = 0x100A,
  kChartPieFormat = 0x100B,
  kChartSeriesText = 0x100D,
  kChartChartFormat = 0x1014,
  kChartLegend = 0x1015,
  kChartAxis = 0x101D,
  kChartText = 0x1025,
  kChartFontX = 0x1026,
  kChartObjectLink = 0x1027,
  kChartFrame = 0x1032,
  kChartPlotArea = 0x1035,
  kChartAxisParent = 0x1041,
  kChartLegendXn = 0x1043,
  kChartSerToCrt = 0x1045,
  kChartSBaseRef = 0x1048,
  kChartIFmt = 0x104E,
  kChartPos = 0x104F,
  kChartALRuns = 0x1050,
  kChartSerFmt = 0x105D,
  kChartFbi = 0x1060,
  kChartSIIndex = 0x1065,
  kChartGelFrame = 0x1066,
  kChartFbi2 = 0x1068,
  kChartStartBlock = 0x0852,
  kChartEndBlock = 0x0853,
  kChartDataLabExtContents = 0x086B,
  kChartShapePropsStream = 0x08A4,
};

// A chart record the engine names, or one it does not (every id from 0x1001 it has no class for).
class TxChartBaseRecord : public TChartBaseRecord {
 public:
  // The record as read; LINEFORMAT and CHARTFORMAT are mended (see the .cpp).
  TxChartBaseRecord(int32_t id, TBytes data);

  // Fields; 0 past the record's bytes.
  int32_t Byte(size_t offset) const;
  int32_t Word(size_t offset) const;
  int32_t SignedWord(size_t offset) const;
  int32_t Long(size_t offset) const;
  double Double(size_t offset) const;
  // Writes a 16-bit field of the record (nothing when the record is too short for it).
  void SetWord(size_t offset, int32_t value);

 protected:
  std::unique_ptr<TChartBaseRecord> CopyRecord(const TSheetInfo* sheetInfo) const override;
};

// A copy into another workbook (the sheet info gives both workbooks' formats): the number-format
// index at the offset becomes the destination's index of that format (added when missing), nothing
// without both format lists. Font indexes are copied with CopyFontIndex (FontRecordList.h).
void CopyNumberFormatIndex(TBytes& data, size_t offset, const TSheetInfo* sheetInfo);

// The property table of the GELFRAME at the index of the list (a gradient, pattern or picture fill
// of a chart element): an Office Drawing OPT record after an 8-byte header, whose bytes run on into
// the CONTINUE records attached to it and then the records after it in the list (a CONTINUE or the
// next GELFRAME). XlsErr 20 when the bytes end before the table does.
IShapeOptionList GetGelFrameShapeOptions(const TChartRecordList& list, int32_t index);

// What building an AI record needs: the workbook's names (the "_xlfn." names of newer functions)
// and the function cache.
struct TChartLoadContext {
  const INameRecordList* Names = nullptr;
  TFunctionCache* FunctionCache = nullptr;
};

// Whether records of the id are chart records (of their own class, able to own a block).
bool IsChartRecordId(int32_t id);
// The record the loader read, as the class of its id: a chart record keeps its bytes and CONTINUE
// records; a record of any other id is handed back as it is.
std::unique_ptr<TBaseRecord> CreateChartRecord(std::unique_ptr<TBaseRecord> record, const TChartLoadContext& context);
// A new chart record of the id with the bytes given (an AI record is read from them).
std::unique_ptr<TChartBaseRecord> NewChartRecord(int32_t id, TBytes data, const TChartLoadContext& context);

}  // namespace Vexilo
