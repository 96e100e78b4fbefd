#pragma once
// The pivot caches of a package and its pivot tables, kept as XML with the few things parsed that
// must follow the workbook: a cache's source ranges (cacheSource) and a table's place (location).
// The engine computes no pivot table: a cache is written back marked invalid, to be refreshed when
// the spreadsheet program opens the file, without its records.
//
// Both are the models of their kept parts (TKeptPartModel): the workbook tells them of inserted,
// deleted and moved cells, and the package writer writes the parts from them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/xlsx/kept/FutureStorage.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"

namespace Vexilo {

class TOpenXmlWriter;
class TWorkbook;

// The cells a cache reads: a 0-based range on a sheet, or a defined name.
struct TWorksheetSource {
  TXlsCellRange Ref = TXlsCellRange::CreateNull();
  std::u16string Name;
  std::u16string Sheet;
  std::u16string RelationshipId;  // of another workbook holding the cells; empty: this one

  // The range follows the cells when they change on the sheet of that name (ASCII case ignored).
  void ArrangeInsertRange(std::u16string_view sheetName, const TXlsCellRange& range, int32_t rowCount, int32_t colCount);
  void ArrangeMoveRange(std::u16string_view sheetName, const TXlsCellRange& range, int32_t newRow, int32_t newCol);
};

struct TRangeSet {
  std::array<int32_t, 4> PageIndexes{-1, -1, -1, -1};  // i1 .. i4; -1 absent
  TWorksheetSource Source;
};

struct TConsolidation {
  bool AutoPage = false;
  std::u16string Pages;  // the pages element as read
  std::vector<TRangeSet> RangeSets;
};

// Where a change happened, as the records of a cache or table need it.
struct TPivotChange {
  std::u16string SheetName;  // the sheet whose cells changed
  bool OnTableSheet = false;  // that sheet holds the table
};

// One child element of a definition, kept as its XML.
class TXlsxPivotRecord {
 public:
  explicit TXlsxPivotRecord(std::u16string xml = {}) : Xml(std::move(xml)) {}
  virtual ~TXlsxPivotRecord() = default;
  virtual std::unique_ptr<TXlsxPivotRecord> Clone() const { return std::make_unique<TXlsxPivotRecord>(*this); }
  virtual void SaveToXml(TOpenXmlWriter& writer) const;
  virtual void ArrangeInsertRange(const TPivotChange&, const TXlsCellRange&, int32_t /*rowCount*/, int32_t /*colCount*/) {}
  virtual void ArrangeMoveRange(const TPivotChange&, const TXlsCellRange&, int32_t /*newRow*/, int32_t /*newCol*/) {}
  virtual void ArrangeDeletedNames(TDeletedRanges&) {}

  std::u16string Xml;
};

// A cache's cacheSource of a type other than external.
class TCacheSourceRecord final : public TXlsxPivotRecord {
 public:
  std::unique_ptr<TXlsxPivotRecord> Clone() const override { return std::make_unique<TCacheSourceRecord>(*this); }
  void SaveToXml(TOpenXmlWriter& writer) const override;
  void ArrangeInsertRange(const TPivotChange& change, const TXlsCellRange& range, int32_t rowCount,
                          int32_t colCount) override;
  void ArrangeMoveRange(const TPivotChange& change, const TXlsCellRange& range, int32_t newRow, int32_t newCol) override;
  // A source that is a defined name keeps that name in use while names are deleted.
  void ArrangeDeletedNames(TDeletedRanges& deleted) override;

  std::u16string SourceType;
  int64_t ConnectionId = -1;
  std::unique_ptr<TWorksheetSource> WorksheetSource;
  std::unique_ptr<TConsolidation> Consolidation;
  TFutureStorage FutureStorage;

  TCacheSourceRecord() = default;
  // Copies own their sources.
  TCacheSourceRecord(const TCacheSourceRecord& other);
};

// A table's location: its 0-based range and the rows and columns its headers and data start at.
class TXlsxPivotLocationRecord final : public TXlsxPivotRecord {
 public:
  std::unique_ptr<TXlsxPivotRecord> Clone() const override { return std::make_unique<TXlsxPivotLocationRecord>(*this); }
  void SaveToXml(TOpenXmlWriter& writer) const override;
  void ArrangeInsertRange(const TPivotChange& change, const TXlsCellRange& range, int32_t rowCount,
                          int32_t colCount) override;
  void ArrangeMoveRange(const TPivotChange& change, const TXlsCellRange& range, int32_t newRow, int32_t newCol) override;

  TXlsCellRange Ref = TXlsCellRange::CreateNull();
  int32_t FirstHeaderRow = 0, FirstDataRow = 0, FirstDataCol = 0, RowPageCount = 0, ColPageCount = 0;
};

// What a cache definition and a table definition share: the root's attributes and the children.
class TXlsxPivot : public TKeptPartModel {
 public:
  // Over the part of the workbook it was read from; without a workbook (a part read alone) no
  // change reaches it.
  TXlsxPivot(const TWorkbook* workbook, const TKeptPart* part) : workbook_(workbook), part_(part) {}

  // The cache id the definition is written with; -1 for none.
  virtual int64_t GetId() const = 0;
  // The part's root element, named rootName, in the main namespace; with refresh the program is
  // asked to refresh it when it opens the file. Nothing when no root was read.
  void SaveToXml(TOpenXmlWriter& writer, std::string_view rootName, bool refresh) const;

  void ArrangeInsertRange(int32_t sheet, const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                          const IChangedSheetTest* sheets) override;
  void ArrangeMoveRange(int32_t sheet, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                        const IChangedSheetTest* sheets) override;
  void ArrangePermuteLines(int32_t, const TLinePermutation&, const IChangedSheetTest*) override {}
  void ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook* books) override;

  std::vector<TXlsxAttribute> RootAttributes;
  std::vector<std::unique_ptr<TXlsxPivotRecord>> Records;

 protected:
  // Reads the root's attributes (the added one first) and each child, with readChild for those it
  // parses; it returns false to keep the child as its XML.
  template <class TReadChild>
  void ReadDefinition(TOpenXmlReader& reader, const TXlsxAttribute* added, TReadChild&& readChild);

 private:
  TPivotChange ChangeOn(int32_t sheet) const;

  const TWorkbook* workbook_;
  const TKeptPart* part_;
};

class TXlsxPivotCache final : public TXlsxPivot {
 public:
  using TXlsxPivot::TXlsxPivot;
  int64_t GetId() const override { return CacheId; }
  // Reads the pivotCacheDefinition root the reader stands on.
  void LoadFromXml(TOpenXmlReader& reader);

  int64_t CacheId = -1;
  // Its cacheSource is of type external (a connection, the data model).
  bool ExternalSource = false;
};

class TXlsxPivotTable final : public TXlsxPivot {
 public:
  using TXlsxPivot::TXlsxPivot;
  int64_t GetId() const override { return Cache ? Cache->GetId() : -1; }
  // Reads the pivotTableDefinition root the reader stands on; the id it names is its cache's.
  void LoadFromXml(TOpenXmlReader& reader, int64_t& cacheId);

  const TXlsxPivotCache* Cache = nullptr;  // owned by its kept part; nullptr: its cache id named none
};

// Before a package is written: the pivot tables whose cache id named no cache go (nothing could
// refresh them), and so do the caches no table uses, but for caches of outside data, which cube
// formulas and slicers of the data model read without a table. A table's relationship to a cache
// part points at the cache its id named (the later of two caches with one id).
void DropUnusedPivots(TWorkbook& workbook);

// A table of the workbook renamed: each cache over this workbook's cells whose source names the table
// (as a worksheet source or a range set of a consolidation, the name's case ignored, as Excel compares
// table names) names it by its new name.
void RenamePivotSourceTable(TWorkbook& workbook, std::u16string_view name, const std::u16string& newName);

}  // namespace Vexilo
