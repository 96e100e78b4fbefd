#pragma once
// The chart of a chart object: the sub-stream (BOF ... EOF) that follows the object's OBJ record is a
// chart section of the sheets, a layer above the drawing. The drawing owns it through IEmbeddedChart
// and has it made by the section whose drawing is being read (IEmbeddedChartSource). A chart object
// read from a package shows a chart part instead (IPackageChart, a chart space of the package
// readers above).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/openxml/KeptParts.h"

namespace Vexilo {

class IDataStream;
class ISheetCopyTargets;
class TObjectProperties;
class TBaseRecordLoader;
class TBOFRecord;
class TSaveData;
class TSheetInfo;
struct TEscherCopyTarget;
class TxBaseRecord;

class IEmbeddedChart {
 public:
  virtual ~IEmbeddedChart() = default;
  // Reads the sub-stream from its BOF (already read) to the EOF that closes it.
  virtual void LoadChart(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) = 0;
  virtual void SaveChart(IDataStream& stream, TSaveData* saveData) const = 0;
  // The bytes SaveChart writes.
  virtual int64_t ChartSize() const = 0;
  // A copy for the workbook of the sheet info's destination sheet (this chart's own without one).
  virtual std::unique_ptr<IEmbeddedChart> CopyChart(const TSheetInfo* sheetInfo) const = 0;
  // The CONTINUE records found after the sub-stream's EOF: drawing data of the sheet again.
  virtual std::unique_ptr<TxBaseRecord> TakeTrailingRecord() = 0;
};

// The chart part a chart object of a package shows, carried by the object to be written back as its
// chart part. Its series formulas follow the workbook's block and name changes as a kept part's model
// does (the workbook tells every chart object's); a binary file has no records for it, so a binary
// save leaves its object out.
class IPackageChart : public TKeptPartModel {
 public:
  // A copy for the object's copy on the target's sheet info's sheet (none: this chart's own),
  // whose shapes (the chart's user shapes) go into the drawing of the target's caches (none: the
  // copy has none). A copy into another workbook goes without the parts the chart part relates to,
  // which this workbook keeps.
  virtual std::shared_ptr<IPackageChart> CopyPackageChart(const TEscherCopyTarget& target) const = 0;
  // The chart of a copied sheet's object: references to the sheet copied now name the copy.
  virtual void UpdateSheetReferences(ISheetCopyTargets& targets) = 0;
  // Whether the part read holds a chart to show: a part that is no chart space holds none, and a
  // save has nothing to frame for it.
  virtual bool ShowsChart() const = 0;
};

// The graphic of a package's graphic frame that shows no chart (a table, a diagram): its a:graphic
// as read, and the relationships its XML names, by the ids it names them with (the parts kept in the
// workbook's store; a relationship without a part but not external names nothing any more). A
// binary file has no place for it either.
struct TKeptGraphicFrame {
  std::u16string Xml;
  std::vector<TKeptRelationship> Relationships;
};

// Makes what a package's graphic frame holds, as its object properties describe it, into what its
// object carries.
class IPackageFrameSource {
 public:
  virtual ~IPackageFrameSource() = default;
  // The chart of a chart frame; none when the properties describe no chart the source can show.
  virtual std::shared_ptr<IPackageChart> ChartOf(const TObjectProperties& properties) = 0;
  // The graphic of another frame (properties with kept graphic XML); none when the parts its XML
  // names cannot all be kept.
  virtual std::shared_ptr<const TKeptGraphicFrame> GraphicOf(const TObjectProperties& properties) = 0;
};

class IEmbeddedChartSource {
 public:
  virtual ~IEmbeddedChartSource() = default;
  // An empty chart section for a chart object of this section's drawing. XlsErr 4 when charts are
  // nested deeper than a file can sensibly hold.
  virtual std::unique_ptr<IEmbeddedChart> NewEmbeddedChart() = 0;
};

}  // namespace Vexilo
