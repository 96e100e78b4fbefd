#include "XlsAdapter/workbook/RecordStreamLoader.h"

#include "XlsAdapter/formats/XFChecksum.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/formats/XFRecord.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/EOFRecord.h"
#include "XlsAdapter/records/RCX.h"
#include "XlsAdapter/workbook/RecordFactory.h"

namespace Vexilo {

TRecordStreamLoader::TRecordStreamLoader(std::span<const uint8_t> stream, bool rawRecords)
    : TBaseRecordLoader(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr),
      stream_(stream),
      rawRecords_(rawRecords) {}

namespace {

constexpr int32_t kFilePassRecordId = 0x002F;

}  // namespace

// Writers pad the stream after the EOF that closes its last section (to the small-stream cut-off,
// or to a sector): what follows such an EOF is padding when it cannot hold a header or when its id
// word is 0, which no BIFF8 record has.
bool TRecordStreamLoader::IsPaddingAfterLastEof(int64_t left) const {
  if (!sectionClosed_) return false;
  return left < 4 || (stream_[static_cast<size_t>(position_)] == 0 && stream_[static_cast<size_t>(position_) + 1] == 0);
}

void TRecordStreamLoader::ReadHeader() {
  const int64_t left = static_cast<int64_t>(stream_.size()) - position_;
  if (left <= 0 || IsPaddingAfterLastEof(left)) {
    Header.SetId(kEOFRecordId);
    Header.SetSize(0);
    eof_ = true;
    return;
  }
  if (left < 4) RaiseXlsError(XlsErr::EndOfStream, {4 - left});
  std::copy_n(stream_.begin() + position_, 4, Header.Bytes.begin());
  headerOffset_ = position_;
  position_ += 4;
  // Sections nest (a chart inside a sheet); an EOF that leaves none open may be the stream's last.
  const int32_t id = Header.Id();
  if (id == kBOFRecordId) ++openSections_;
  if (id == kEOFRecordId && openSections_ > 0) --openSections_;
  sectionClosed_ = id == kEOFRecordId && openSections_ == 0;
  Header.GetSize();  // checks the length before anything is read or allocated
}

TBytes TRecordStreamLoader::ReadBody() {
  if (eof_) return {};
  const int64_t size = Header.GetSize();
  const int64_t left = static_cast<int64_t>(stream_.size()) - position_;
  if (size > left) RaiseXlsError(XlsErr::EndOfStream, {size - left});
  TBytes body(stream_.begin() + position_, stream_.begin() + position_ + size);
  position_ += size;
  return body;
}

void TRecordStreamLoader::AttachContinues(TBaseRecord& record) {
  TBaseRecord* last = &record;
  while (!eof_ && Header.Id() == kContinueRecordId) {
    auto piece = std::make_unique<TContinueRecord>(kContinueRecordId, ReadBody());
    TContinueRecord* attached = piece.get();
    last->AddContinue(std::move(piece));
    last = attached;
    ReadHeader();
  }
}

std::unique_ptr<TBaseRecord> TRecordStreamLoader::LoadRecordEx(TRCX* rcx, bool) {
  const int32_t id = Header.Id();
  // The records after FILEPASS are encrypted and this loader does not decrypt: reading on would
  // fail later with a message that hides why. Raw reading keeps them as they are.
  if (id == kFilePassRecordId && !rawRecords_) RaiseXlsError(XlsErr::EncryptionNotSupported);
  TBytes body = ReadBody();
  if (id == kXFRecordId) {
    // The XFCRC record of the file is checked against the XF bodies as they were read.
    ++XFCount;
    UpdateXFCRC(body, XFChecksum);
  }
  if (rcx) {
    rcx->Row = body.size() >= 2 ? GetUInt16At(body, 0) : 0;
    rcx->Col = 0;
    rcx->XF = 0;
  }
  std::unique_ptr<TBaseRecord> record =
      rawRecords_ ? std::make_unique<TxBaseRecord>(id, std::move(body)) : CreateRecordFromData(id, std::move(body), XFMap);
  ReadHeader();
  AttachContinues(*record);
  return record;
}

bool TRecordStreamLoader::LoadCellInto(TCellList& cells, const ICellXFMap* xfMap) {
  if (eof_ || rawRecords_ || !TCellList::IsPlainCellRecord(Header.Id())) return false;
  const int64_t size = Header.GetSize();
  const int64_t left = static_cast<int64_t>(stream_.size()) - position_;
  if (size > left) RaiseXlsError(XlsErr::EndOfStream, {size - left});
  // A cell record that goes on in a CONTINUE is read the usual way, with its continuation.
  if (size + 2 <= left && GetUInt16At(stream_, size_t(position_ + size)) == kContinueRecordId) return false;
  const std::span<const uint8_t> body = stream_.subspan(size_t(position_), size_t(size));
  position_ += size;
  const int32_t id = Header.Id();
  ReadHeader();
  cells.LoadCellBody(id, body, xfMap);
  return true;
}

std::unique_ptr<TxBaseRecord> TRecordStreamLoader::ReadUnsupportedRecord() {
  const int32_t id = Header.Id();
  auto record = std::make_unique<TxBaseRecord>(id, ReadBody());
  ReadHeader();
  AttachContinues(*record);
  return record;
}

}  // namespace Vexilo
