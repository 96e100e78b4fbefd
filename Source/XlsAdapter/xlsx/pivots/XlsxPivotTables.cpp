/*
 * Pivot cache and pivot table definitions are read here, moved along with the workbook's cells,
 * and written back as XML. ReadDefinition splits a root into RootAttributes and one record for
 * each child kept. A cacheSource or location the code has to follow becomes a typed record, while
 * other children stay raw XML, all in document order. When cells or names change, TXlsxPivot first
 * works out which sheet was touched and then passes the change to its records, whose base versions
 * do nothing. Before a save, DropUnusedPivots prunes unlinked tables and unused caches, so it
 * relies on the table to cache links having been set after loading.
 */
#include "XlsAdapter/xlsx/pivots/XlsxPivotTables.h"

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_set>

#include "Core/base/EngineLimits.h"
#include "Core/base/Utf.h"
#include "Core/errors/XlsErrors.h"
#include "Core/formula/TableReferences.h"
#include "XlsAdapter/records/DeletedRanges.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlWriter.h"

namespace Vexilo {

namespace {

// Namespace that XML reserves for namespace declarations; IsDeclaration uses it to recognise one
// whatever its prefix.
constexpr std::u16string_view kXmlnsUri = u"http://www.w3.org/2000/xmlns/";
constexpr std::u16string_view kPivotCacheRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheDefinition";

// Compares UTF-16 units and folds only A to Z, so "Data" equals "DATA" but "É" differs from "é".
// Unequal lengths can be refused at once because this folding never changes a length.
bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The edge is 0-based and the message 1-based, so an edge of -1 is reported as 0. The 64-bit edge
// is clamped to INT32_MAX - 1 before 1 is added, so that the result still fits the int32_t.
[[noreturn]] void RaiseBeyondSheet(bool rows, int64_t edge) {
  const int32_t last = rows ? MaxRowIndex() : MaxColumnIndex();
  RaiseXlsError(rows ? XlsErr::TooManyRows : XlsErr::TooManyColumns,
                {int32_t(std::clamp<int64_t>(edge, INT32_MIN, INT32_MAX - 1) + 1), last + 1});
}

// One axis of a kept range after count copies of the block blockFirst .. blockLast went in (count
// below 0: the block was deleted): an edge at or after the block moves by count times its size, an
// edge inside a deleted block goes to its border. A first edge pushed beyond the sheet cannot be
// kept; a last edge stops at the sheet's end (one there stays when rows go).
void ArrangeInsertAxis(int32_t& first, int32_t& last, int32_t blockFirst, int32_t blockLast, int32_t count, bool rows) {
  // Worked in 64 bits so that count times the block size cannot overflow. A block 2 .. 4 gives
  // shift 3 with count 1, and shift -3 with count -1.
  const int64_t shift = int64_t(count) * (int64_t(blockLast) - blockFirst + 1);
  if (shift == 0) return;
  const int32_t limit = rows ? MaxRowIndex() : MaxColumnIndex();
  // The last line that goes in a deletion: block 2 .. 4 with count -1 gives 2 + 3 - 1 = 4. It has
  // a meaning only while shift is negative, hence the shift < 0 tests beside each use.
  const int64_t deletedLast = int64_t(blockFirst) - shift - 1;
  if (first >= blockFirst) {
    const int64_t moved = shift < 0 && first <= deletedLast ? blockFirst : first + shift;
    if (moved > limit) RaiseBeyondSheet(rows, moved);
    first = int32_t(moved);
  }
  if (last >= blockFirst) {
    // The last edge goes to the line before the block, as the line at blockFirst is now one that
    // followed the deleted lines. This test comes before the one for the sheet's end, so a
    // deletion that reaches the end still pulls the edge back.
    if (shift < 0 && last <= deletedLast) last = blockFirst - 1;
    else if (!(shift < 0 && last == limit)) last = int32_t(std::min<int64_t>(last + shift, limit));
  }
}

// A 0-based range kept in a part follows inserted or deleted cells (XlsErr 49 or 50 when its first
// row or column leaves the sheet).
void ArrangeRangeInsert(TXlsCellRange& range, const TXlsCellRange& block, int32_t rowCount, int32_t colCount) {
  // A null range has no edges to move. The two axes are independent: a count of 0 gives a shift of
  // 0, which leaves that axis as it was.
  if (!range.HasValue) return;
  ArrangeInsertAxis(range.Top, range.Bottom, block.Top, block.Bottom, rowCount, true);
  ArrangeInsertAxis(range.Left, range.Right, block.Left, block.Right, colCount, false);
}

// A range wholly inside a moved block moves with it.
void ArrangeRangeMove(TXlsCellRange& range, const TXlsCellRange& block, int32_t newRow, int32_t newCol) {
  // A range only partly inside the block stays where it is, because one rectangle could not
  // describe both the moved and the unmoved cells.
  if (!range.HasValue || !(block.ContainsRow(range.Top) && block.ContainsRow(range.Bottom) &&
                           block.ContainsCol(range.Left) && block.ContainsCol(range.Right)))
    return;
  // The distance the block travels, in 64 bits. A block from row 5 to row 2 gives -3, so a range
  // at rows 6 .. 8 lands on 3 .. 5.
  const int64_t rows = int64_t(newRow) - block.Top, cols = int64_t(newCol) - block.Left;
  // All four edges are checked before the range is assigned, so a move that raises leaves the
  // range unchanged.
  for (const int64_t edge : {range.Top + rows, range.Bottom + rows})
    if (edge < 0 || edge > MaxRowIndex()) RaiseBeyondSheet(true, edge);
  for (const int64_t edge : {range.Left + cols, range.Right + cols})
    if (edge < 0 || edge > MaxColumnIndex()) RaiseBeyondSheet(false, edge);
  range = range.OffsetTo(int32_t(range.Top + rows), int32_t(range.Left + cols));
}

// Accepts the shapes a declaration can have in the attribute list: xmlns:x by its prefix, a plain
// xmlns by its local name, or any attribute in the reserved namespace.
bool IsDeclaration(const TXlsxAttribute& attribute) {
  return attribute.Prefix == u"xmlns" || (attribute.Prefix.empty() && attribute.LocalName == u"xmlns") ||
         attribute.NamespaceUri == kXmlnsUri;
}

// Reads attributes of the element the reader stands on, so callers do it before they skip that
// element. It serves worksheetSource and rangeSet alike, which carry the same four attributes.
TWorksheetSource ReadSource(TOpenXmlReader& reader) {
  TWorksheetSource source;
  source.Ref = reader.GetRangeAttribute("ref", false);
  source.Name = reader.GetAttribute(u"name");
  source.Sheet = reader.GetAttribute(u"sheet");
  source.RelationshipId = reader.GetRelIdAttribute(u"id");
  return source;
}

// Counterpart of ReadSource. The relationship id is namespaced and is left out when empty, since
// an empty id would name no relationship.
void WriteSourceAttributes(TOpenXmlWriter& writer, const TWorksheetSource& source) {
  writer.WriteRangeAttribute("ref", source.Ref, false);
  writer.WriteStringAttribute("name", source.Name);
  writer.WriteStringAttribute("sheet", source.Sheet);
  if (!source.RelationshipId.empty())
    writer.WriteAttributeNs("id", "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                            source.RelationshipId);
}

// Keeps the current element as its XML (nothing when only markup the engine leaves out was in it).
void KeepRecord(TOpenXmlReader& reader, std::vector<std::unique_ptr<TXlsxPivotRecord>>& records) {
  TFutureStorage kept;
  KeepElement(reader, kept);
  // The loop covers an element that leaves nothing behind: kept is then empty and no record is
  // added, so Records never gets an empty placeholder from here.
  for (std::u16string& xml : kept) records.push_back(std::make_unique<TXlsxPivotRecord>(std::move(xml)));
}

std::unique_ptr<TConsolidation> ReadConsolidation(TOpenXmlReader& reader) {
  auto consolidation = std::make_unique<TConsolidation>();
  consolidation->AutoPage = reader.GetBoolAttribute("autoPage", false);
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    if (name == "pages") {
      // The page names are not needed to follow cells, so the whole element is held as text and
      // written back raw.
      consolidation->Pages = reader.ReadElementXml();
    } else if (name == "rangeSets") {
      ReadEachChild(reader, "rangeSet", [&] {
        TRangeSet set;
        // Attributes count from 1 and the array from 0: i1 goes to slot 0 and i4 to slot 3. An
        // absent one becomes -1, as 0 is an index that can occur.
        for (int32_t i = 0; i < 4; ++i) set.PageIndexes[size_t(i)] = reader.GetIntAttribute("i" + std::to_string(i + 1), -1);
        set.Source = ReadSource(reader);
        consolidation->RangeSets.push_back(std::move(set));
        // Both reads above take attributes of this rangeSet, so the reader may leave it only now.
        reader.SkipElement();
      });
    } else {
      reader.SkipElement();
    }
  }
  return consolidation;
}

// A cacheSource: one of type external, and an empty one (a scenario source, ...), kept as read;
// any other parsed.
void ReadCacheSource(TOpenXmlReader& reader, std::vector<std::unique_ptr<TXlsxPivotRecord>>& records) {
  const std::u16string type = reader.GetAttribute(u"type");
  // These go in as plain records, so later cell changes and table renames pass them by. The type
  // must be read first, as KeepRecord consumes the element.
  if (type == u"external" || reader.IsEmptyElement()) return KeepRecord(reader, records);
  auto source = std::make_unique<TCacheSourceRecord>();
  source->SourceType = type;
  // An absent id becomes -1, and SaveToXml writes only ids above 0, so absence survives a load and
  // save.
  source->ConnectionId = reader.GetInt64Attribute("connectionId", -1);
  TXlsxElementWalk walk(reader);
  while (walk.Next()) {
    const std::string_view name = reader.ElementNameUtf8();
    if (name == "worksheetSource") {
      source->WorksheetSource = std::make_unique<TWorksheetSource>(ReadSource(reader));
      reader.SkipElement();
    } else if (name == "consolidation") {
      source->Consolidation = ReadConsolidation(reader);
    } else {
      // Children not parsed here, such as extensions, are collected and written after the known
      // ones.
      KeepElement(reader, source->FutureStorage);
    }
  }
  records.push_back(std::move(source));
}

}  // namespace

// ---- sources and records -------------------------------------------------------------------------

void TWorksheetSource::ArrangeInsertRange(std::u16string_view sheetName, const TXlsCellRange& range, int32_t rowCount,
                                          int32_t colCount) {
  // The range follows only when it lies in this workbook: with a relationship id, Sheet names a
  // sheet of another file, and an equal name there would be a coincidence. A source given by name
  // alone has a null Ref and nothing to move.
  if (Ref.HasValue && RelationshipId.empty() && SameIgnoringAsciiCase(sheetName, Sheet))
    ArrangeRangeInsert(Ref, range, rowCount, colCount);
}

void TWorksheetSource::ArrangeMoveRange(std::u16string_view sheetName, const TXlsCellRange& range, int32_t newRow,
                                        int32_t newCol) {
  if (Ref.HasValue && RelationshipId.empty() && SameIgnoringAsciiCase(sheetName, Sheet))
    ArrangeRangeMove(Ref, range, newRow, newCol);
}

void TXlsxPivotRecord::SaveToXml(TOpenXmlWriter& writer) const { writer.WriteRawXml(Xml); }

// The unique_ptr members cannot be copied, so each source is duplicated, and a change to the
// clone's ranges does not reach the original. Clone relies on this constructor; a field added to
// the class has to be added here too, or clones lose it.
TCacheSourceRecord::TCacheSourceRecord(const TCacheSourceRecord& other)
    : TXlsxPivotRecord(other),
      SourceType(other.SourceType),
      ConnectionId(other.ConnectionId),
      WorksheetSource(other.WorksheetSource ? std::make_unique<TWorksheetSource>(*other.WorksheetSource) : nullptr),
      Consolidation(other.Consolidation ? std::make_unique<TConsolidation>(*other.Consolidation) : nullptr),
      FutureStorage(other.FutureStorage) {}

// A consolidation can read from several sheets, so every range set is offered the change and
// decides by its own sheet name. OnTableSheet plays no part, because the source cells may be on a
// sheet other than the table's.
void TCacheSourceRecord::ArrangeInsertRange(const TPivotChange& change, const TXlsCellRange& range, int32_t rowCount,
                                            int32_t colCount) {
  if (WorksheetSource) WorksheetSource->ArrangeInsertRange(change.SheetName, range, rowCount, colCount);
  if (Consolidation)
    for (TRangeSet& set : Consolidation->RangeSets) set.Source.ArrangeInsertRange(change.SheetName, range, rowCount, colCount);
}

void TCacheSourceRecord::ArrangeMoveRange(const TPivotChange& change, const TXlsCellRange& range, int32_t newRow,
                                          int32_t newCol) {
  if (WorksheetSource) WorksheetSource->ArrangeMoveRange(change.SheetName, range, newRow, newCol);
  if (Consolidation)
    for (TRangeSet& set : Consolidation->RangeSets) set.Source.ArrangeMoveRange(change.SheetName, range, newRow, newCol);
}

// Only a source that has a name and meets a list of names takes part, and only while the deletion
// has not yet been applied.
void TCacheSourceRecord::ArrangeDeletedNames(TDeletedRanges& deleted) {
  if (!WorksheetSource || WorksheetSource->Name.empty() || deleted.Applied || deleted.Names == nullptr) return;
  const int32_t index = deleted.Names->IndexOfGlobalName(WorksheetSource->Name);
  // A negative index means no global name matches, as when the source is a table. A name already
  // marked was handled before, so the names it uses are not walked again.
  if (index < 0 || deleted.IsDeleted(index)) return;
  // The name itself is marked before the names it uses, so the walk finds it already handled if
  // they lead back to it.
  deleted.MarkDeleted(index);
  deleted.Names->MarkNamesUsedByName(index, deleted);
}

// Attributes have to be written before the first child element, so type and connectionId come
// ahead of the sources.
void TCacheSourceRecord::SaveToXml(TOpenXmlWriter& writer) const {
  writer.WriteStartElement("cacheSource", false);
  writer.WriteStringAttribute("type", SourceType);
  if (ConnectionId > 0) writer.WriteIntAttribute("connectionId", ConnectionId);
  if (WorksheetSource) {
    writer.WriteStartElement("worksheetSource", false);
    WriteSourceAttributes(writer, *WorksheetSource);
    writer.WriteEndElement();
  }
  if (Consolidation) {
    writer.WriteStartElement("consolidation", false);
    writer.WriteAsciiAttribute("autoPage", Consolidation->AutoPage ? "1" : "0");
    // Pages already holds the complete element with its tags, so it must go out raw and not as
    // escaped text.
    if (!Consolidation->Pages.empty()) writer.WriteRawXml(Consolidation->Pages);
    if (!Consolidation->RangeSets.empty()) {
      writer.WriteStartElement("rangeSets", false);
      // The count is taken from the vector at save time, so it agrees with the rangeSet elements
      // that follow.
      writer.WriteIntAttribute("count", int64_t(Consolidation->RangeSets.size()));
      for (const TRangeSet& set : Consolidation->RangeSets) {
        writer.WriteStartElement("rangeSet", false);
        // Slot 0 is written as i1. Indexes {0, -1, 2, -1} give i1="0" and i3="2"; the -1 slots are
        // left out.
        for (size_t i = 0; i < set.PageIndexes.size(); ++i)
          if (set.PageIndexes[i] >= 0) writer.WriteIntAttribute("i" + std::to_string(i + 1), set.PageIndexes[i]);
        WriteSourceAttributes(writer, set.Source);
        writer.WriteEndElement();
      }
      writer.WriteEndElement();
    }
    writer.WriteEndElement();
  }
  writer.WriteFutureStorage(&FutureStorage);
  writer.WriteEndElement();
}

// A location has no sheet name of its own, so it depends on OnTableSheet, which ChangeOn finds
// through the sheet's relations. Only Ref moves; the header and data positions keep their values.
void TXlsxPivotLocationRecord::ArrangeInsertRange(const TPivotChange& change, const TXlsCellRange& range,
                                                  int32_t rowCount, int32_t colCount) {
  if (change.OnTableSheet) ArrangeRangeInsert(Ref, range, rowCount, colCount);
}

void TXlsxPivotLocationRecord::ArrangeMoveRange(const TPivotChange& change, const TXlsCellRange& range, int32_t newRow,
                                                int32_t newCol) {
  if (change.OnTableSheet) ArrangeRangeMove(Ref, range, newRow, newCol);
}

// The three first... attributes are written even when 0, while the two page counts are left out at
// 0, the value the loader gives an absent one.
void TXlsxPivotLocationRecord::SaveToXml(TOpenXmlWriter& writer) const {
  writer.WriteStartElement("location", false);
  writer.WriteRangeAttribute("ref", Ref, false);
  writer.WriteIntAttribute("firstHeaderRow", FirstHeaderRow);
  writer.WriteIntAttribute("firstDataRow", FirstDataRow);
  writer.WriteIntAttribute("firstDataCol", FirstDataCol);
  if (RowPageCount != 0) writer.WriteIntAttribute("rowPageCount", RowPageCount);
  if (ColPageCount != 0) writer.WriteIntAttribute("colPageCount", ColPageCount);
  writer.WriteEndElement();
}

// ---- definitions ---------------------------------------------------------------------------------

template <class TReadChild>
void TXlsxPivot::ReadDefinition(TOpenXmlReader& reader, const TXlsxAttribute* added, TReadChild&& readChild) {
  // Attributes left from an earlier read go first, as SaveToXml would otherwise write them twice.
  RootAttributes.clear();
  if (added) RootAttributes.push_back(*added);
  // What makes the program refresh the definition is written anew, and the relationship to the
  // records, which are not kept, goes.
  for (TXlsxAttribute& attribute : reader.GetAttributes()) {
    // The local name is compared without its prefix, so r:id is dropped as id. Dropping invalid
    // here also keeps it from appearing twice when the caller passes its own in added.
    const std::u16string& name = attribute.LocalName;
    if (name != u"id" && name != u"invalid" && name != u"refreshOnLoad" && name != u"upgradeOnRefresh")
      RootAttributes.push_back(std::move(attribute));
  }
  // A readChild that returns true must have consumed its element; when it returns false the
  // element must be untouched, since KeepRecord then reads it from its start tag.
  TXlsxElementWalk walk(reader);
  while (walk.Next())
    if (!readChild()) KeepRecord(reader, Records);
}

void TXlsxPivot::SaveToXml(TOpenXmlWriter& writer, std::string_view rootName, bool refresh) const {
  // A definition that was never read has no attributes. A cache that was read has at least the
  // added invalid, so it gets past this test.
  if (RootAttributes.empty()) return;
  writer.WriteStartDocument(rootName, true);
  // The default and relationship namespaces are declared with the root; the other declarations
  // stay, as an attribute such as mc:Ignorable names their prefixes.
  for (const TXlsxAttribute& attribute : RootAttributes)
    if (IsDeclaration(attribute) && attribute.Prefix == u"xmlns" && attribute.LocalName != u"r")
      writer.WriteAttributePrefixed("xmlns", ToUtf8(attribute.LocalName), {}, attribute.Value);
  // Every attribute as read, an empty one too: the name and dataCaption of a table are required
  // however empty.
  for (const TXlsxAttribute& attribute : RootAttributes) {
    // Prefixed declarations went out in the loop above, ahead of the attributes that may use their
    // prefixes.
    if (IsDeclaration(attribute)) continue;
    // The id as read is replaced by the current one of the linked cache, so that table and cache
    // agree in the saved file. It keeps its place among the attributes.
    if (attribute.LocalName == u"cacheId" && attribute.Prefix.empty())
      writer.WriteIntAttribute("cacheId", GetId());
    else
      writer.WriteAttributePrefixed(ToUtf8(attribute.Prefix), ToUtf8(attribute.LocalName), ToUtf8(attribute.NamespaceUri),
                                    attribute.Value, false);
  }
  // ReadDefinition left these two out when reading, so writing them here cannot double an
  // attribute.
  if (refresh) {
    writer.WriteAsciiAttribute("refreshOnLoad", "1");
    writer.WriteAsciiAttribute("upgradeOnRefresh", "1");
  }
  for (const auto& record : Records) record->SaveToXml(writer);
  writer.WriteEndDocument();
}

// Without a workbook, or for a sheet index outside it, the change stays at its defaults, with
// OnTableSheet false.
TPivotChange TXlsxPivot::ChangeOn(int32_t sheet) const {
  TPivotChange change;
  if (workbook_ == nullptr || sheet < 0 || sheet >= workbook_->SheetCount()) return change;
  change.SheetName = workbook_->Globals().GetSheetName(sheet);
  // A sheet holds the table when one of its relations points at this very part; the parts are
  // compared by address, not by name.
  for (const TKeptSheetRelation& relation : workbook_->Sheets[sheet]->KeptParts.Related)
    change.OnTableSheet = change.OnTableSheet || relation.Part == part_;
  return change;
}

void TXlsxPivot::ArrangeInsertRange(int32_t sheet, const TXlsCellRange& range, int32_t rowCount, int32_t colCount,
                                    const IChangedSheetTest*) {
  // Worked out once before the loop, because the sheet name and the scan of relations are the same
  // for every record.
  const TPivotChange change = ChangeOn(sheet);
  for (const auto& record : Records) record->ArrangeInsertRange(change, range, rowCount, colCount);
}

void TXlsxPivot::ArrangeMoveRange(int32_t sheet, const TXlsCellRange& range, int32_t newRow, int32_t newCol,
                                  const IChangedSheetTest*) {
  const TPivotChange change = ChangeOn(sheet);
  for (const auto& record : Records) record->ArrangeMoveRange(change, range, newRow, newCol);
}

void TXlsxPivot::ArrangeDeletedNames(TDeletedRanges& deleted, const IExternSheetBook*) {
  for (const auto& record : Records) record->ArrangeDeletedNames(deleted);
}

void TXlsxPivotCache::LoadFromXml(TOpenXmlReader& reader) {
  // Placed ahead of the attributes read, so each cache loaded is written back with invalid="true",
  // whatever the file said.
  const TXlsxAttribute invalid{{}, u"invalid", u"true", {}};
  ReadDefinition(reader, &invalid, [&] {
    if (reader.ElementNameUtf8() != "cacheSource") return false;
    // The type is read before ReadCacheSource moves the reader on. DropUnusedPivots later uses
    // this flag to keep the cache even when no table refers to it.
    ExternalSource = ExternalSource || reader.GetAttribute(u"type") == u"external";
    ReadCacheSource(reader, Records);
    return true;
  });
}

void TXlsxPivotTable::LoadFromXml(TOpenXmlReader& reader, int64_t& cacheId) {
  // Taken while the reader is still on the root, since ReadDefinition walks into the children. The
  // id is only handed back: the caller looks up the cache and sets Cache, and -1 means the
  // attribute was absent.
  cacheId = reader.GetInt64Attribute("cacheId", -1);
  ReadDefinition(reader, nullptr, [&] {
    if (reader.ElementNameUtf8() != "location") return false;
    auto location = std::make_unique<TXlsxPivotLocationRecord>();
    location->Ref = reader.GetRangeAttribute("ref", false);
    location->FirstHeaderRow = reader.GetIntAttribute("firstHeaderRow", 0);
    location->FirstDataRow = reader.GetIntAttribute("firstDataRow", 0);
    location->FirstDataCol = reader.GetIntAttribute("firstDataCol", 0);
    location->RowPageCount = reader.GetIntAttribute("rowPageCount", 0);
    location->ColPageCount = reader.GetIntAttribute("colPageCount", 0);
    Records.push_back(std::move(location));
    // Everything needed was in the attributes, so the element is passed over to keep the walk on
    // the definition's children.
    reader.SkipElement();
    return true;
  });
}

// ---- before a save ---------------------------------------------------------------------------------

void DropUnusedPivots(TWorkbook& workbook) {
  std::vector<TKeptPivotCache>& caches = workbook.Globals().KeptParts.PivotCaches;
  // Finds the part whose model is this cache by comparing addresses, so of two caches with one id
  // it returns the one the table was linked to.
  const auto partOf = [&](const TXlsxPivotCache* cache) -> TKeptPart* {
    for (const TKeptPivotCache& kept : caches)
      if (kept.Part && kept.Part->Model.get() == cache) return kept.Part;
    return nullptr;
  };
  std::unordered_set<const TXlsxPivotCache*> used;
  for (int32_t i = 0; i < workbook.SheetCount(); ++i) {
    // The predicate also fills used and redirects relationships; erase_if calls it once for each
    // relation, so each table is handled once.
    std::erase_if(workbook.Sheets[i]->KeptParts.Related, [&](const TKeptSheetRelation& relation) {
      const auto* table = relation.Part ? dynamic_cast<const TXlsxPivotTable*>(relation.Part->Model.get()) : nullptr;
      // A relation without a part, of another kind, or whose definition was not parsed is no
      // concern here and stays.
      if (table == nullptr) return false;
      if (table->Cache == nullptr) return true;
      used.insert(table->Cache);
      TKeptPart* cachePart = partOf(table->Cache);
      // A file with two caches of id 5 may point the table's relationship at the first, while the
      // loader linked the later. The relationship is redirected so that it and the written cacheId
      // name the same cache.
      for (TKeptRelationship& link : relation.Part->Relationships)
        if (cachePart && link.Type == kPivotCacheRelationship) link.Part = cachePart;
      return false;
    });
  }
  // Runs only after every sheet was scanned, when used is complete; any earlier, a cache could go
  // while a table on a later sheet still points at it. Entries without a parsed cache are kept.
  std::erase_if(caches, [&](const TKeptPivotCache& kept) {
    const auto* cache = kept.Part ? dynamic_cast<const TXlsxPivotCache*>(kept.Part->Model.get()) : nullptr;
    return cache && !cache->ExternalSource && !used.contains(cache);
  });
}

void RenamePivotSourceTable(TWorkbook& workbook, std::u16string_view name, const std::u16string& newName) {
  const auto rename = [&](TWorksheetSource& source) {
    // With a relationship id the name belongs to another workbook, where a table of the same name
    // is a different one.
    if (source.RelationshipId.empty() && !source.Name.empty() && SameTableName(source.Name, name)) source.Name = newName;
  };
  for (const TKeptPivotCache& kept : workbook.Globals().KeptParts.PivotCaches) {
    auto* cache = kept.Part ? dynamic_cast<TXlsxPivotCache*>(kept.Part->Model.get()) : nullptr;
    if (cache == nullptr) continue;
    for (const std::unique_ptr<TXlsxPivotRecord>& record : cache->Records) {
      // Children kept as raw XML, external sources among them, fail this cast and are left as they
      // are.
      auto* source = dynamic_cast<TCacheSourceRecord*>(record.get());
      if (source == nullptr) continue;
      if (source->WorksheetSource) rename(*source->WorksheetSource);
      if (source->Consolidation)
        for (TRangeSet& set : source->Consolidation->RangeSets) rename(set.Source);
    }
  }
}

}  // namespace Vexilo
