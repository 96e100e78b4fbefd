/*
 * Builds a default BOOKEXT body of 22 bytes, long enough for all six flags, with only ink
 * annotation set.
 */
#include "XlsAdapter/sheets/settings/BookExtRecord.h"

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

std::unique_ptr<TBookExtRecord> TBookExtRecord::CreateNew() {
  TBytes body(22, 0);
  PutUInt16At(body, 0, kBookExtRecordId);
  PutUInt32At(body, 12, 22);
  body[20] = 0x02;
  return std::make_unique<TBookExtRecord>(kBookExtRecordId, std::move(body));
}

}  // namespace Vexilo
