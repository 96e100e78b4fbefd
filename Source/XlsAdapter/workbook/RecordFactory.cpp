#include "XlsAdapter/workbook/RecordFactory.h"

#include <algorithm>
#include <iterator>

#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/formats/Biff8XFMap.h"
#include "XlsAdapter/formats/ClrtClientRecord.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/formats/PaletteRecord.h"
#include "XlsAdapter/formats/StyleRecord.h"
#include "XlsAdapter/formats/XFCRCRecord.h"
#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/formats/XFExtension.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/workbook/BoundSheetRecord.h"

namespace Vexilo {

namespace {

using TRecordCreator = std::unique_ptr<TBaseRecord> (*)(int32_t id, TBytes data, const TBiff8XFMap* xfMap);

template <class T>
std::unique_ptr<TBaseRecord> Create(int32_t id, TBytes data, const TBiff8XFMap*) {
  return std::make_unique<T>(id, std::move(data));
}

std::unique_ptr<TBaseRecord> CreateXF(int32_t id, TBytes data, const TBiff8XFMap* xfMap) {
  if (std::unique_ptr<TXFRecord> xf = xfMap ? xfMap->ReadXF(id, data) : nullptr) return xf;
  return std::make_unique<TxBaseRecord>(id, std::move(data));
}

std::unique_ptr<TBaseRecord> CreateStyle(int32_t id, TBytes data, const TBiff8XFMap* xfMap) {
  return std::make_unique<TStyleRecord>(id, data, xfMap);
}

struct TRecordClass {
  int32_t Id;
  TRecordCreator Creator;
};

// Sorted by id.
constexpr TRecordClass kRecordClasses[] = {
    {kEOFRecordId, Create<TEOFRecord>},
    {kFontRecordId, Create<TFontRecord>},
    {kBoundSheetRecordId, Create<TBoundSheetRecord>},
    {kPaletteRecordId, Create<TPaletteRecord>},
    {kXFRecordId, CreateXF},
    {kStyleRecordId, CreateStyle},
    {kFormatRecordId, Create<TFormatRecord>},
    {kBOFRecordId, Create<TBOFRecord>},
    {kXFCRCRecordId, Create<TXFCRCRecord>},
    {kXFExtRecordId, Create<TXFExtRecord>},
    {kStyleExRecordId, Create<TStyleExRecord>},
    {kClrtClientRecordId, Create<TClrtClientRecord>},
};

}  // namespace

std::unique_ptr<TBaseRecord> CreateRecordFromData(int32_t id, TBytes data, const TBiff8XFMap* xfMap) {
  const auto it = std::lower_bound(std::begin(kRecordClasses), std::end(kRecordClasses), id,
                                   [](const TRecordClass& c, int32_t key) { return c.Id < key; });
  if (it != std::end(kRecordClasses) && it->Id == id) return it->Creator(id, std::move(data), xfMap);
  return std::make_unique<TxBaseRecord>(id, std::move(data));
}

}  // namespace Vexilo
