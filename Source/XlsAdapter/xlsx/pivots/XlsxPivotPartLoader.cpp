// The kept pivot cache definitions and pivot tables of a package read into their models once every
// sheet is known: a table links to the cache its cache id names (the later of two with one id). A
// part whose root is not the definition it should be stays kept as its bytes.

#include <algorithm>

#include "XlsAdapter/openxml/KeptParts.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/OpenXmlReader.h"
#include "XlsAdapter/xlsx/XlsxRecordLoader.h"
#include "XlsAdapter/xlsx/pivots/XlsxPivotTables.h"

namespace Vexilo {

namespace {

constexpr std::u16string_view kPivotTableRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotTable";
constexpr std::u16string_view kPivotRecordsRelationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheRecords";

}  // namespace

void TXlsxRecordLoader::LoadKeptPivotParts() {
  // Reads the part's root named root with read; false when the part has another root.
  auto readPart = [&](const TKeptPart& part, std::string_view root, auto&& read) {
    reader_.PushState();
    reader_.OpenPart(part.Name, kSpreadsheetMLNamespaceUri);
    const bool found = reader_.NextTag() && reader_.OnStartTag() && reader_.ElementNameUtf8() == root;
    if (found) read();
    reader_.PopState();
    return found;
  };
  std::vector<const TXlsxPivotCache*> caches;
  for (const TKeptPivotCache& kept : globals_.KeptParts.PivotCaches) {
    if (kept.Part == nullptr || kept.Part->Model) continue;
    auto cache = std::make_unique<TXlsxPivotCache>(&workbook_, kept.Part);
    cache->CacheId = kept.CacheId;
    if (!readPart(*kept.Part, "pivotCacheDefinition", [&] { cache->LoadFromXml(reader_); })) continue;
    // The records are not written: the cache is refreshed when the file opens.
    std::erase_if(kept.Part->Relationships,
                  [](const TKeptRelationship& relationship) { return relationship.Type == kPivotRecordsRelationship; });
    caches.push_back(cache.get());
    kept.Part->Model = std::move(cache);
  }
  for (int32_t i = 0; i < workbook_.SheetCount(); ++i)
    for (const TKeptSheetRelation& relation : workbook_.Sheets[i]->KeptParts.Related) {
      TKeptPart* part = relation.Part;
      if (relation.Type != kPivotTableRelationship || part == nullptr || part->Model) continue;
      auto table = std::make_unique<TXlsxPivotTable>(&workbook_, part);
      int64_t cacheId = -1;
      if (!readPart(*part, "pivotTableDefinition", [&] { table->LoadFromXml(reader_, cacheId); })) continue;
      // A table whose cache id names no cache keeps none: the next save drops it.
      const auto cache = std::find_if(caches.rbegin(), caches.rend(),
                                      [&](const TXlsxPivotCache* c) { return cacheId >= 0 && c->CacheId == cacheId; });
      if (cache != caches.rend()) table->Cache = *cache;
      part->Model = std::move(table);
    }
}

}  // namespace Vexilo
