/*
 * Reads the data of a record that may be spread over several pieces, and sets up the state shared
 * by the record loaders. Both public read functions go through one loop, which copies what the
 * current piece holds and then moves to the next one. The caller's record and position advance
 * together, so consecutive reads continue where the last one stopped.
 */
#include "XlsAdapter/records/BaseRecordLoader.h"

#include <algorithm>
#include <cstring>

#include "XlsAdapter/records/ContinueRecord.h"
#include "Core/errors/XlsErrors.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {
constexpr int32_t kHFPictureId = 0x0866;
constexpr int64_t kHFPictureHeaderSize = 14;

// Moves on to the next piece of a record: the attached continuation, or one read from the loader.
void MoveToNextPiece(const TxBaseRecord*& record, int64_t& position, TBaseRecordLoader* loader) {
  position = 0;
  if (record->Continue) {
    record = record->Continue.get();
    return;
  }
  if (!loader) RaiseRecordValueError(u"its data runs past the record and its CONTINUE records");
  std::unique_ptr<TBaseRecord> next = loader->LoadRecord(true);
  auto* raw = dynamic_cast<TxBaseRecord*>(next.get());
  // A null result, such as a record consumed while reading, fails this test too. The record has
  // already been taken from the loader by then, so the only way on is to raise.
  if (!raw || raw->Id != record->Id)
    RaiseRecordValueError(u"its data runs past the record, and no record of its kind follows to carry it on");
  auto piece = std::make_unique<TContinueRecord>(raw->Id, std::move(raw->Data));
  piece->Continue = std::move(raw->Continue);  // the CONTINUE records of the record read belong to it
  // The record being continued is owned by the caller; attaching extends its chain.
  auto* owner = const_cast<TxBaseRecord*>(record);
  // The piece joins the chain before it is read, so it has an owner and stays alive after this
  // function returns.
  owner->AddContinue(std::move(piece));
  record = owner->Continue.get();
  // A piece shorter than 14 bytes puts the position past its end, which ReadPieces then refuses.
  if (record->Id == kHFPictureId) position = kHFPictureHeaderSize;
}
}  // namespace

int32_t TRecordHeader::GetSize() const {
  const int32_t size = GetUInt16At(Bytes, 2);
  if (size > kMaxRecordDataSize)
    RaiseFileValueError(u"its length of " + IntToString(size) + u" bytes is past the " +
                        IntToString(kMaxRecordDataSize) +
                        u" a record may hold");
  return size;
}

// Only the encryption data is owned; the other pointers are kept as given and not freed here.
TBaseRecordLoader::TBaseRecordLoader(TSST* sst, TFunctionCache* functionCache, TVirtualReader* virtualReader,
                                     TNameRecordList* names, TBiff8XFMap* xfMap, int32_t options,
                                     std::unique_ptr<TEncryptionData> encryptionData, TExcelFile* xlsFile)
    : XFMap(xfMap),
      SST(sst),
      XlsFile(xlsFile),
      EncryptionData(std::move(encryptionData)),
      Options(options),
      Names(names),
      VirtualReader(virtualReader),
      FunctionCache(functionCache) {}

TBaseRecordLoader::~TBaseRecordLoader() = default;

namespace {
// With a loader the record chain grows, which is why ReadRecordBytesEx takes a mutable record;
// without one nothing is changed.
void ReadPieces(const TxBaseRecord*& record, int64_t& position, std::span<uint8_t> buffer,
                TBaseRecordLoader* loader, int64_t count, int64_t bufferOffset) {
  if (count <= 0) return;
  const bool skip = buffer.data() == nullptr;
  // The whole range is checked before the first copy, so a buffer that is too small receives
  // nothing.
  if (!skip) CheckByteRange(buffer.size(), bufferOffset, count);
  while (count > 0) {
    const int64_t size = static_cast<int64_t>(record->Data.size());
    if (position > size || position < 0) RaiseRecordValueError(u"a field starts past the end of its record");
    // The next piece is fetched only while bytes are still wanted, so a read ending exactly at the
    // end of a record pulls nothing from the loader. With 10 bytes, position 8 and count 5, 2
    // bytes come from here and 3 from the next piece, leaving position 3.
    if (position == size) {
      MoveToNextPiece(record, position, loader);
      continue;
    }
    const int64_t n = std::min(count, size - position);
    if (!skip) std::memcpy(buffer.data() + bufferOffset, record->Data.data() + position, static_cast<size_t>(n));
    position += n;
    bufferOffset += n;
    count -= n;
  }
}

}  // namespace

void ReadRecordBytesEx(TxBaseRecord*& record, int64_t& position, std::span<uint8_t> buffer,
                       TBaseRecordLoader* loader, int64_t count, int64_t bufferOffset) {
  const TxBaseRecord* current = record;
  ReadPieces(current, position, buffer, loader, count, bufferOffset);
  record = const_cast<TxBaseRecord*>(current);
}

void ReadRecordBytes(const TxBaseRecord*& record, int64_t& position, std::span<uint8_t> buffer) {
  ReadPieces(record, position, buffer, nullptr, static_cast<int64_t>(buffer.size()), 0);
}

}  // namespace Vexilo
