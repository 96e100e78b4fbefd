/*
 * Repeats the content reading of an open over a saved workbook stream. Record takes the records in
 * stream order, tracks sections by BOF and EOF, decrypts bodies once FILEPASS has set an engine,
 * and gathers a formula record with its CONTINUE pieces before the sheet's cell list loads it.
 * Drawings are only noted by position on the way; ReadDrawings then goes back to load them, and
 * has to come last because it hands the engine to its loader.
 */
#include "XlsAdapter/biff/SavedXlsContentCheck.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/errors/XlsErrors.h"
#include "Core/streams/ByteHelpers.h"
#include "XlsAdapter/biff/FilePassRecord.h"
#include "XlsAdapter/biff/InterfaceHdrRecord.h"
#include "XlsAdapter/biff/XlsRecordLoader.h"
#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/crypto/EncryptionEngine.h"
#include "XlsAdapter/crypto/XorEncryption.h"
#include "XlsAdapter/drawing/Drawing.h"
#include "XlsAdapter/drawing/DrawingGroup.h"
#include "XlsAdapter/ole2/Ole2File.h"
#include "XlsAdapter/records/BOFRecord.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/records/SST.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

namespace {

constexpr int32_t kSharedFormulaId = 0x04BC;

// The records a sheet's cell list reads as one formula's.
bool IsFormulaRecord(int32_t id) {
  return id == TFormulaRecord::kId || id == TFormulaRecord::kStringId || id == kSharedFormulaId ||
         TFormulaRecord::IsFollowingRecord(id);
}

// The record at the position, read by the loader as an open reads it.
std::unique_ptr<TxBaseRecord> RecordAt(TOle2File& ole, TXlsRecordLoader& loader, uint32_t position) {
  ole.SetPosition(position);
  loader.ReadHeader();
  std::unique_ptr<TBaseRecord> record = loader.LoadRecord(false);
  auto* raw = dynamic_cast<TxBaseRecord*>(record.get());
  if (!raw) RaiseFileValueError(u"the record there cannot be read as a drawing's");
  // Ownership passes to the cast pointer only here, so a failed cast above still leaves the record
  // to be freed by its first owner.
  record.release();
  return std::unique_ptr<TxBaseRecord>(raw);
}

}  // namespace

TSavedXlsContentCheck::TSavedXlsContentCheck(std::u16string_view password) : password_(password) {}
TSavedXlsContentCheck::~TSavedXlsContentCheck() = default;

// To be asked anew before each record, since the answer for a CONTINUE depends on whether a
// formula record is waiting. Drawing records need no body: only their positions are kept.
bool TSavedXlsContentCheck::ReadsBody(int32_t id) const {
  return id == kBOFRecordId || id == kFilePassRecordId || IsFormulaRecord(id) || (pending_ && IsContinueId(id));
}

// Tries the save's password, then the default one, and keeps the engine together with the password
// it accepted, because ReadDrawings passes on both.
void TSavedXlsContentCheck::AttachEngine(std::span<const uint8_t> body) {
  const TFilePassRecord filePass(kFilePassRecordId, TBytes(body.begin(), body.end()));
  for (const std::u16string_view password : {std::u16string_view(password_), kDefaultOpenPassword}) {
    std::unique_ptr<TEncryptionEngine> engine = filePass.CreateEngine(password);
    if (engine->CheckPassword(password)) {
      password_ = password;
      engine_ = std::move(engine);
      return;
    }
  }
  RaiseXlsError(XlsErr::InvalidPassword);
}

int32_t TSavedXlsContentCheck::SheetAt(int64_t position) const {
  // Counts the sections that start at or before the position, less one: with starts 0, 2000 and
  // 5000, position 2345 gives 2 - 1 = 1, the first sheet. Before any section the result is held at
  // 0.
  const auto after = std::upper_bound(sectionStarts_.begin(), sectionStarts_.end(), position,
                                      [](int64_t at, uint32_t start) { return at < int64_t(start); });
  return std::max<int32_t>(int32_t(after - sectionStarts_.begin()) - 1, 0);
}

void TSavedXlsContentCheck::Record(int32_t id, int32_t depth, uint32_t position, std::span<const uint8_t> stored) {
  // After FILEPASS every body but a BOF's and INTERFACEHDR's is encrypted, by its place in the stream.
  TBytes decoded;
  std::span<const uint8_t> body = stored;
  if (engine_ && !stored.empty() && id != kBOFRecordId && id != kInterfaceHdrRecordId) {
    // The cipher goes by the body's own offset, 4 bytes past the record's start for the id and
    // size: a record at 2345 decodes from 2349.
    decoded = engine_->Decode(stored, int64_t(position) + 4, int32_t(stored.size()));
    body = decoded;
  }
  if (IsContinueId(id)) {
    if (!pending_) return;
    auto piece = std::make_unique<TContinueRecord>(id, TBytes(body.begin(), body.end()));
    TxBaseRecord* next = piece.get();
    pendingEnd_->AddContinue(std::move(piece));
    // The next CONTINUE hangs on this piece, not on the formula record, so the pieces form a chain
    // in stream order.
    pendingEnd_ = next;
    return;
  }
  // Any other record completes the waiting formula, which has to load before an EOF drops the cell
  // list. The call stays outside the try so that its error names the formula's place, not this
  // record's.
  LoadPending();
  try {
    ReadRecord(id, depth, position, body);
  } catch (const EVexiloException& e) {
    RaiseWithPlace(e, RecordPlace(id, position, SheetAt(position)));
  }
}

void TSavedXlsContentCheck::ReadRecord(int32_t id, int32_t depth, uint32_t position, std::span<const uint8_t> body) {
  if (id == kBOFRecordId && depth == 1) {
    ++section_;
    sectionStarts_.push_back(position);
    chartSheet_ = body.size() >= 4 && GetUInt16At(body, 2) == TBOFRecord::kChart;
    previous_ = 0;
    if (section_ > 1) {
      sst_ = std::make_unique<TSST>();
      cells_ = std::make_unique<TCellList>(*sst_);
      cells_->BeginLoading();
    }
    return;
  }
  if (depth == 0) {  // the EOF that closes the section
    // The cell list goes first, as it was built on a reference to the string table.
    cells_.reset();
    sst_.reset();
    return;
  }
  if (depth > 1) return;  // a chart inside a sheet: its records are the chart's
  if (!RecordMayFollow(id, previous_)) RaiseFileValueError(u"it completes no record before it");
  // Records of an embedded chart never get here, so after one the order check resumes from the
  // sheet record before it.
  previous_ = id;
  if (section_ == 1) {
    if (id == kFilePassRecordId) {
      if (engine_) RaiseFileValueError(u"a second FILEPASS");
      AttachEngine(body);
    }
    if (id == kDrawingGroupRecordId && drawingGroup_ < 0) drawingGroup_ = position;
    return;
  }
  if (id == kFilePassRecordId) RaiseFileValueError(u"FILEPASS outside the workbook globals");
  if (id == kDrawingRecordId) drawings_.push_back({position, chartSheet_});
  if (cells_ && IsFormulaRecord(id)) {
    pending_ = std::make_unique<TxBaseRecord>(id, TBytes(body.begin(), body.end()));
    pendingEnd_ = pending_.get();
    pendingPosition_ = position;
  }
}

void TSavedXlsContentCheck::LoadPending() {
  if (!pending_) return;
  const std::unique_ptr<TxBaseRecord> record = std::move(pending_);
  try {
    cells_->LoadRecord(*record);
  } catch (const EVexiloException& e) {
    RaiseWithPlace(e, RecordPlace(record->GetId(), pendingPosition_, SheetAt(pendingPosition_)));
  }
}

void TSavedXlsContentCheck::ReadDrawings(TOle2File& ole) {
  if (drawingGroup_ < 0 && drawings_.empty()) return;
  // The drawings decrypt with the engine that accepted the password: an RC4 engine made again from
  // FILEPASS has no key until a password is checked against it.
  std::unique_ptr<TEncryptionData> encryption;
  if (engine_) {
    encryption = std::make_unique<TEncryptionData>(password_);
    encryption->Engine = std::move(engine_);
  }
  TXlsRecordLoader loader(ole, std::move(encryption));
  try {
    TDrawingGroup group(kDrawingGroupRecordId);
    if (drawingGroup_ >= 0) {
      const std::unique_ptr<TxBaseRecord> first = RecordAt(ole, loader, uint32_t(drawingGroup_));
      group.LoadFromStream(&loader, *first);
    }
    // A drawing reads on through the MSODRAWING records that carry it on; the next one after them
    // starts another drawing of the sheet.
    for (size_t i = 0; i < drawings_.size();) {
      TDrawing drawing(false);
      drawing.LoadFromStream(loader, RecordAt(ole, loader, drawings_[i].Position), &group, nullptr,
                             drawings_[i].ChartSheet);
      // Starts below the header where the loader stopped belong to the drawing just read: with
      // starts 100, 300 and 900 and a stop at 700, the next drawing begins at 900. At the end of
      // the stream no start is left.
      const int64_t end = loader.Eof() ? INT64_MAX : loader.HeaderOffset();
      while (i < drawings_.size() && int64_t(drawings_[i].Position) < end) ++i;
    }
  } catch (const EVexiloException& e) {
    // The record the loader read last is the one that could not be read.
    RaiseWithPlace(e, RecordPlace(loader.RecordId, loader.RecordOffset, SheetAt(loader.RecordOffset)));
  }
}

}  // namespace Vexilo
