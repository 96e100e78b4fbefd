/*
 * Builds the record object for an id by binary search in a constant table of creator functions.
 * The body is moved along into the object, so the caller's bytes are not copied.
 */
#include "XlsAdapter/records/RecordFactory.h"

#include <algorithm>
#include <iterator>

#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/formats/FontRecord.h"
#include "XlsAdapter/formats/FormatRecord.h"
#include "XlsAdapter/formats/PaletteRecord.h"
#include "XlsAdapter/formats/StyleRecord.h"

namespace Vexilo {

namespace {

using TRecordCreator = std::unique_ptr<TBaseRecord> (*)(int32_t id, TBytes data);

// Gives every class the same function pointer type for the table; T needs a constructor taking the
// id and the body.
template <class T>
std::unique_ptr<TBaseRecord> Create(int32_t id, TBytes data) {
  return std::make_unique<T>(id, std::move(data));
}

struct TRecordClass {
  int32_t Id;
  TRecordCreator Creator;
};

// Sorted by id.
constexpr TRecordClass kRecordClasses[] = {
    {kEOFRecordId, Create<TEOFRecord>},
    {kFontRecordId, Create<TFontRecord>},
    {kPaletteRecordId, Create<TPaletteRecord>},
    {kStyleRecordId, Create<TStyleRecord>},
    {kFormatRecordId, Create<TFormatRecord>},
    {kBOFRecordId, Create<TBOFRecord>},
    {kStyleExRecordId, Create<TStyleExRecord>},
};

}  // namespace

std::unique_ptr<TBaseRecord> CreateRecordFromData(int32_t id, TBytes data) {
  // Binary search relies on the table order: an entry out of place could be missed, and its
  // records would silently become raw ones.
  const auto it = std::lower_bound(std::begin(kRecordClasses), std::end(kRecordClasses), id,
                                   [](const TRecordClass& c, int32_t key) { return c.Id < key; });
  // lower_bound stops at the next higher id when the id is absent, hence the equality test.
  if (it != std::end(kRecordClasses) && it->Id == id) return it->Creator(id, std::move(data));
  return std::make_unique<TxBaseRecord>(id, std::move(data));
}

}  // namespace Vexilo
