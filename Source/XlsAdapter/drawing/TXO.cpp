/*
 * Keeps a text box's record with its CONTINUE chain, and reads and writes the text, font runs,
 * alignment, rotation and lock stored there. The chain holds the text pieces first and the runs
 * after them, with no mark between: the border is found by counting against the length words of
 * the record. WriteText, in which SetText and SetRichText both end, therefore replaces the chain
 * and those words together. Setters create the record on demand through EnsureRecord; getters
 * return defaults without one.
 */
#include "XlsAdapter/drawing/TXO.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "Core/base/VexiloException.h"
#include "Core/cells/FontList.h"
#include "Core/drawing/ObjectRecords.h"

#include "XlsAdapter/formats/FontRecordList.h"
#include "XlsAdapter/records/ContinueRecord.h"
#include "XlsAdapter/records/DataStream.h"

namespace Vexilo {

namespace {
// Offsets in the record's data: the text length counts characters, the run size counts bytes.
constexpr size_t kTextLength = 10, kRunsSize = 12;

// A word beyond the end of a short record reads as 0, so such a record counts as having no text or
// no runs.
uint16_t WordAt(const TxBaseRecord& record, size_t at) {
  return record.Data.size() >= at + 2 ? GetUInt16At(record.Data, at) : 0;
}

// Text pieces are CONTINUE records of at most this many bytes, option byte included.
constexpr size_t kMaxTextPiece = 8224;

// The link after the CONTINUE records that hold the text.
std::unique_ptr<TContinueRecord>* EndOfText(TxBaseRecord& txo) {
  // Returning the link and not the record lets a caller either read what follows or detach it, as
  // LoadFromStream does.
  std::unique_ptr<TContinueRecord>* link = &txo.Continue;
  int64_t characters = WordAt(txo, kTextLength);
  while (characters > 0 && *link) {
    const TBytes& data = (*link)->Data;
    // Each piece has its own width, given by bit 0 of its first byte: a piece of 8223 bytes holds
    // 4111 characters when the bit is set, else 8222.
    const int64_t width = !data.empty() && (data[0] & 1) ? 2 : 1;
    characters -= data.empty() ? 0 : int64_t(data.size() - 1) / width;
    link = &(*link)->Continue;
  }
  return link;
}

// The link after the CONTINUE records that hold the text and then the runs.
std::unique_ptr<TContinueRecord>* EndOfRuns(TxBaseRecord& txo) {
  std::unique_ptr<TContinueRecord>* link = EndOfText(txo);
  // Without text the run size is ignored, and the end of the runs is the start of the chain.
  int64_t runs = WordAt(txo, kTextLength) > 0 ? WordAt(txo, kRunsSize) : 0;
  while (runs > 0 && *link) {
    runs -= int64_t((*link)->Data.size());
    link = &(*link)->Continue;
  }
  return link;
}

// Visits each 8-byte run entry behind the text (the bytes of its CONTINUE record and its offset
// there): first character at 0, font index at 2.
template <class TVisit>
void ForEachRunEntry(TxBaseRecord& txo, TVisit visit) {
  // A run size of 16 gives 2 entries. Entries are read within one record: a tail shorter than 8
  // bytes is skipped, not joined to the next record.
  int64_t entries = WordAt(txo, kTextLength) > 0 ? WordAt(txo, kRunsSize) / 8 : 0;
  for (TContinueRecord* piece = EndOfText(txo)->get(); piece && entries > 0; piece = piece->Continue.get())
    for (size_t at = 0; at + 8 <= piece->Data.size() && entries > 0; at += 8, --entries) visit(piece->Data, at);
}
}  // namespace

TTXO::TTXO(const TTXO& other)
    : txo_(other.txo_ ? std::unique_ptr<TxBaseRecord>(static_cast<TxBaseRecord*>(other.txo_->Clone().release())) : nullptr) {}

std::unique_ptr<TBaseClientData> TTXO::CopyTo(const TSheetInfo* sheetInfo) const {
  // The runs are changed in the copy only; this object keeps its own font indexes.
  auto copy = std::make_unique<TTXO>(*this);
  // Into another workbook the runs name the fonts of that workbook.
  if (copy->txo_) ForEachRunEntry(*copy->txo_, [&](TBytes& entry, size_t at) { CopyFontIndex(entry, at + 2, sheetInfo); });
  return copy;
}

void TTXO::LoadFromStream(TBaseRecordLoader&, IEmbeddedChartSource*, std::unique_ptr<TxBaseRecord> first) {
  txo_ = std::move(first);
  // Cuts off the records behind the runs and keeps them in following_, so that the chain of txo_
  // ends with its own runs. The record must be in txo_ before this, as its length words decide
  // where the cut falls.
  following_ = std::move(*EndOfRuns(*txo_));
}

int32_t TTXO::GetOptions() const { return txo_ && txo_->Data.size() >= 2 ? GetUInt16At(txo_->Data, 0) : 0; }

int32_t TTXO::GetRotation() const { return txo_ && txo_->Data.size() >= 4 ? GetUInt16At(txo_->Data, 2) : 0; }

void TTXO::SaveToStream(IDataStream& stream, TSaveData* saveData) const {
  if (txo_) txo_->SaveToStream(stream, saveData, 0);
}

int64_t TTXO::TotalSize() const { return txo_ ? txo_->TotalSize() : 0; }

TxBaseRecord& TTXO::EnsureRecord() {
  if (!txo_) {
    // A new text box: left and top aligned, its text locked.
    txo_ = std::make_unique<TxBaseRecord>(kTXORecordId, TBytes(18, 0));
    // 0x0212 is 0x200 for the lock, 1 shifted by 4 for the vertical alignment and 1 shifted by 1
    // for the horizontal one.
    PutUInt16At(txo_->Data, 0, 0x0212);
  }
  // 14 bytes are enough for the last word written here, the run size at 12.
  if (txo_->Data.size() < 14) txo_->Data.resize(14, 0);
  return *txo_;
}

void TTXO::SetText(std::u16string_view text) {
  // The font of the first run: the runs follow the text in whole 8-byte entries.
  uint16_t font = 0;
  // The font must be read before WriteText replaces the chain it stands in.
  if (const TContinueRecord* runs = EndOfText(EnsureRecord())->get(); runs && runs->Data.size() >= 8)
    font = GetUInt16At(runs->Data, 2);
  WriteText(text, {{0, font}, {uint16_t(text.size()), 0}});
}

void TTXO::SetRichText(const TRichString& text, IFontList& fonts) {
  // Checked before the runs are built, because their positions are stored in 16 bits.
  if (text.Value.size() > 0xFFFF) throw ERangeError(u"The text of a text box can hold at most 65535 characters");
  const int32_t length = text.Length();
  std::vector<std::pair<uint16_t, uint16_t>> runs;
  for (const TRTFRun& run : text.GetRuns())
    if (run.FirstChar >= 0 && run.FirstChar <= length) runs.emplace_back(uint16_t(run.FirstChar), uint16_t(fonts.AddFont(run.Font)));
  // The runs have to cover the whole text: with 5 characters and a single run at 2, the list
  // becomes 0 (font 0), 2 and 5, the last one closing the text.
  if (runs.empty() || runs.front().first != 0) runs.insert(runs.begin(), {0, 0});
  if (runs.back().first != length) runs.emplace_back(uint16_t(length), 0);
  WriteText(text.Value, runs);
}

void TTXO::WriteText(std::u16string_view text, const std::vector<std::pair<uint16_t, uint16_t>>& runs) {
  if (text.size() > 0xFFFF) throw ERangeError(u"The text of a text box can hold at most 65535 characters");
  TxBaseRecord& txo = EnsureRecord();
  // One character above 0xFF makes every piece wide. A piece then takes 4111 characters, otherwise
  // 8223, the option byte using up the remaining room.
  const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
  const size_t width = wide ? 2 : 1;
  const size_t perPiece = (kMaxTextPiece - 1) / width;
  // The new chain is built apart from the record and attached at the end, which frees the old one.
  std::unique_ptr<TContinueRecord> chain;
  std::unique_ptr<TContinueRecord>* link = &chain;
  const auto append = [&](TBytes piece) {
    *link = std::make_unique<TContinueRecord>(kContinueRecordId, std::move(piece));
    link = &(*link)->Continue;
  };
  for (size_t from = 0; from < text.size(); from += perPiece) {
    const size_t count = std::min(perPiece, text.size() - from);
    TBytes piece(1 + count * width);
    piece[0] = wide ? 1 : 0;
    for (size_t i = 0; i < count; ++i) {
      if (wide) PutUInt16At(piece, 1 + 2 * i, text[from + i]);
      else piece[1 + i] = uint8_t(text[from + i]);
    }
    append(std::move(piece));
  }
  // The runs, in records of whole entries.
  constexpr size_t kRunsPerPiece = kMaxTextPiece / 8;
  // An empty text gets no run records, matching the run size of 0 stored below. A full record
  // holds 1028 entries, so none is split and ForEachRunEntry can read them all.
  for (size_t from = 0; !text.empty() && from < runs.size(); from += kRunsPerPiece) {
    const size_t count = std::min(kRunsPerPiece, runs.size() - from);
    TBytes piece(count * 8, 0);
    for (size_t i = 0; i < count; ++i) {
      PutUInt16At(piece, i * 8, runs[from + i].first);
      PutUInt16At(piece, i * 8 + 2, runs[from + i].second);
    }
    append(std::move(piece));
  }
  // EndOfText and EndOfRuns count by these two words, so they must agree with the new chain.
  PutUInt16At(txo.Data, kTextLength, uint16_t(text.size()));
  PutUInt16At(txo.Data, kRunsSize, text.empty() ? 0 : uint16_t(runs.size() * 8));
  txo.Continue = std::move(chain);
}

TRichString TTXO::GetRichText(IFontList& fonts) const {
  std::u16string text = GetText();
  if (!txo_ || text.empty()) return TRichString(std::move(text));
  TRTFRuns runs;
  ForEachRunEntry(*txo_, [&](const TBytes& entry, size_t at) {
    const int32_t first = GetUInt16At(entry, at);
    // The closing run marks the end of the text; runs out of order are not runs of a text.
    if (first >= int32_t(text.size()) || (!runs.empty() && first <= runs.back().FirstChar)) return;
    // Only the low ten bits of the stored index are used to look up the font.
    runs.push_back({first, fonts.GetFont(GetUInt16At(entry, at + 2) & 0x3FF)});
  });
  return TRichString::CreateWithRuns(std::move(text), runs);
}

namespace {
// The workbook interface's alignments and rotations and what the record stores for them.
struct TTextSetting {
  int32_t Api, Stored;
};
// The first entry of each table is also what ApiValue returns for an unknown stored value, so the
// order matters.
constexpr TTextSetting kHorizontal[] = {{1, 1}, {2, 2}, {3, 3}, {5, 4}, {7, 7}};
constexpr TTextSetting kVertical[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 7}};
// The numbers cross over: 1 is stored as 2, 2 as 3 and 3 as 1.
constexpr TTextSetting kRotation[] = {{0, 0}, {1, 2}, {2, 3}, {3, 1}};

template <size_t N>
int32_t ApiValue(const TTextSetting (&table)[N], int32_t stored) {
  for (const TTextSetting& entry : table)
    if (entry.Stored == stored) return entry.Api;
  return table[0].Api;
}

template <size_t N>
int32_t StoredValue(const TTextSetting (&table)[N], int32_t api) {
  for (const TTextSetting& entry : table)
    if (entry.Api == api) return entry.Stored;
  // -1 cannot be a stored value, while 0 can: it is a valid rotation.
  return -1;
}
constexpr int32_t kHAlignShift = 1, kVAlignShift = 4;
}  // namespace

void TTXO::SetOptionWord(uint16_t value) { PutUInt16At(EnsureRecord().Data, 0, value); }

void TTXO::SetLockText(bool value) { SetOptionWord(uint16_t((GetOptions() & ~0x200) | (value ? 0x200 : 0))); }

int32_t TTXO::GetHAlign() const { return ApiValue(kHorizontal, (GetOptions() >> kHAlignShift) & 7); }

void TTXO::SetHAlign(int32_t value) {
  // A value not in the table is stored as 1, the same as the table's first entry.
  const int32_t stored = std::max(StoredValue(kHorizontal, value), 1);
  // Only the three alignment bits are replaced: 0x0212 with value 2 becomes 0x0214.
  SetOptionWord(uint16_t((GetOptions() & ~(7 << kHAlignShift)) | stored << kHAlignShift));
}

int32_t TTXO::GetVAlign() const { return ApiValue(kVertical, (GetOptions() >> kVAlignShift) & 7); }

void TTXO::SetVAlign(int32_t value) {
  const int32_t stored = std::max(StoredValue(kVertical, value), 1);
  // 0x0212 with value 1, stored as 2, becomes 0x0222.
  SetOptionWord(uint16_t((GetOptions() & ~(7 << kVAlignShift)) | stored << kVAlignShift));
}

int32_t TTXO::GetTextRotation() const { return ApiValue(kRotation, GetRotation()); }

void TTXO::SetTextRotation(int32_t value) {
  const int32_t stored = StoredValue(kRotation, value);
  // An unknown rotation changes nothing and creates no record, unlike an unknown alignment, which
  // falls back to 1.
  if (stored < 0) return;
  TxBaseRecord& txo = EnsureRecord();
  PutUInt16At(txo.Data, 2, uint16_t(stored));
}

// On a box without a record, lock on with alignments 1 and 0 builds the option word as 0x0200,
// 0x0202, 0x0212.
void TTXO::ApplyTextProperties(const TObjectTextProperties* properties) {
  if (!properties) return;
  SetLockText(properties->LockText);
  SetHAlign(properties->HorizontalAlignment);
  SetVAlign(properties->VerticalAlignment);
  SetTextRotation(properties->TextRotation);
}

int32_t TTXO::TextLength() const { return txo_ ? WordAt(*txo_, kTextLength) : 0; }

std::u16string TTXO::GetText() const {
  std::u16string text;
  if (!txo_) return text;
  const size_t length = size_t(TextLength());
  // Stops at the stored length or at the end of the chain, so a chain that is too short gives a
  // shorter text. The length check also keeps the run records from being read as text.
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
