#include "XlsAdapter/drawing/TXO.h"

#include <algorithm>

#include "Core/base/VexiloException.h"

#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/DataStream.h"

namespace Vexilo {

namespace {
constexpr size_t kTextLength = 10, kRunsSize = 12;

uint16_t WordAt(const TxBaseRecord& record, size_t at) {
  return record.Data.size() >= at + 2 ? GetUInt16At(record.Data, at) : 0;
}

// Text pieces are CONTINUE records of at most this many bytes, option byte included.
constexpr size_t kMaxTextPiece = 8224;

// The link after the CONTINUE records that hold the text.
std::unique_ptr<TContinueRecord>* EndOfText(TxBaseRecord& txo) {
  std::unique_ptr<TContinueRecord>* link = &txo.Continue;
  int64_t characters = WordAt(txo, kTextLength);
  while (characters > 0 && *link) {
    const TBytes& data = (*link)->Data;
    const int64_t width = !data.empty() && (data[0] & 1) ? 2 : 1;
    characters -= data.empty() ? 0 : int64_t(data.size() - 1) / width;
    link = &(*link)->Continue;
  }
  return link;
}

// The link after the CONTINUE records that hold the text and then the runs.
std::unique_ptr<TContinueRecord>* EndOfRuns(TxBaseRecord& txo) {
  std::unique_ptr<TContinueRecord>* link = EndOfText(txo);
  int64_t runs = WordAt(txo, kTextLength) > 0 ? WordAt(txo, kRunsSize) : 0;
  while (runs > 0 && *link) {
    runs -= int64_t((*link)->Data.size());
    link = &(*link)->Continue;
  }
  return link;
}
}  // namespace

TTXO::TTXO(const TTXO& other)
    : txo_(other.txo_ ? std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(other.txo_->Clone().release())) : nullptr) {}

std::unique_ptr<TBaseClientData> TTXO::CopyTo(const TSheetInfo*) const { return std::make_unique<TTXO>(*this); }

void TTXO::LoadFromStream(TBaseRecordLoader&, IEmbeddedChartSource*, std::unique_ptr<TxBaseRecord> first) {
  txo_ = std::move(first);
  following_ = std::move(*EndOfRuns(*txo_));
}

int32_t TTXO::GetOptions() const { return txo_ && txo_->Data.size() >= 2 ? GetUInt16At(txo_->Data, 0) : 0; }

int32_t TTXO::GetRotation() const { return txo_ && txo_->Data.size() >= 4 ? GetUInt16At(txo_->Data, 2) : 0; }

void TTXO::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (txo_) txo_->SaveToStream(stream, saveData, 0);
}

int64_t TTXO::TotalSize() const { return txo_ ? txo_->TotalSize() : 0; }

void TTXO::SetText(std::u16string_view text) {
  if (text.size() > 0xFFFF) throw ERangeError(u"The text of a text box can hold at most 65535 characters");
  if (!txo_) {
    // A new text box: left and top aligned, its text locked.
    txo_ = std::make_unique<TxBaseRecord>(kTXORecordId, TBytes(18, 0));
    PutUInt16At(txo_->Data, 0, 0x0212);
  }
  if (txo_->Data.size() < 14) txo_->Data.resize(14, 0);
  // The font of the first run: the runs follow the text in whole 8-byte entries.
  uint16_t font = 0;
  if (const TContinueRecord* runs = EndOfText(*txo_)->get(); runs && runs->Data.size() >= 8)
    font = GetUInt16At(runs->Data, 4);
  const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
  const size_t width = wide ? 2 : 1;
  const size_t perPiece = (kMaxTextPiece - 1) / width;
  std::unique_ptr<TContinueRecord> chain;
  std::unique_ptr<TContinueRecord>* link = &chain;
  for (size_t from = 0; from < text.size(); from += perPiece) {
    const size_t count = std::min(perPiece, text.size() - from);
    TBytes piece(1 + count * width);
    piece[0] = wide ? 1 : 0;
    for (size_t i = 0; i < count; ++i) {
      if (wide) PutUInt16At(piece, 1 + 2 * i, text[from + i]);
      else piece[1 + i] = uint8_t(text[from + i]);
    }
    *link = std::make_unique<TContinueRecord>(kContinueRecordId, std::move(piece));
    link = &(*link)->Continue;
  }
  if (!text.empty()) {
    TBytes runs(16, 0);
    PutUInt16At(runs, 4, font);
    PutUInt16At(runs, 8, uint16_t(text.size()));
    *link = std::make_unique<TContinueRecord>(kContinueRecordId, std::move(runs));
  }
  PutUInt16At(txo_->Data, kTextLength, uint16_t(text.size()));
  PutUInt16At(txo_->Data, kRunsSize, text.empty() ? 0 : 16);
  txo_->Continue = std::move(chain);
}

int32_t TTXO::TextLength() const { return txo_ ? WordAt(*txo_, kTextLength) : 0; }

std::u16string TTXO::GetText() const {
  std::u16string text;
  if (!txo_) return text;
  const size_t length = size_t(TextLength());
  for (const TContinueRecord* piece = txo_->Continue.get(); piece && text.size() < length; piece = piece->Continue.get()) {
    const TBytes& data = piece->Data;
    if (data.empty()) continue;
    const bool wide = data[0] & 1;
    for (size_t at = 1; at + (wide ? 2 : 1) <= data.size() && text.size() < length; at += wide ? 2 : 1)
      text.push_back(wide ? char16_t(GetUInt16At(data, at)) : char16_t(data[at]));
  }
  return text;
}

}  // namespace Vexilo
