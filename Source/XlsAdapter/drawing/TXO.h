#pragma once
// The TXO record (0x1B6) that follows a text box's client data: options, rotation, the text's
// length in characters (at 10) and the size of its formatting runs (at 12); the text follows in
// CONTINUE records, each opening with a byte that says whether its characters take one byte or two,
// and then the runs in 8-byte entries. The record and its text are kept as read. CONTINUE records
// after the runs carry the drawing's own data again: the drawing takes them back.

#include <cstdint>
#include <memory>
#include <string>

#include "XlsAdapter/drawing/ClientData.h"

namespace Vexilo {

constexpr int32_t kTXORecordId = 0x01B6;

class TTXO final : public TBaseClientData {
 public:
  TTXO() = default;
  TTXO(const TTXO& other);

  std::unique_ptr<TBaseClientData> CopyTo(const TSheetInfo* sheetInfo) const override;
  void Clear() override { txo_.reset(); }
  void LoadFromStream(TBaseRecordLoader& loader, IEmbeddedChartSource* charts, std::unique_ptr<TxBaseRecord> first) override;
  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  int64_t TotalSize() const override;
  int32_t GetClientKind() const override { return 1; }
  std::unique_ptr<TxBaseRecord> TakeFollowingDrawingData() override { return std::move(following_); }

  int32_t TextLength() const;  // characters, from the record
  // The option word (alignments, locked text) and the rotation of the record; 0 when it has none.
  int32_t GetOptions() const;
  int32_t GetRotation() const;
  // The characters the CONTINUE records hold (as many as the record says, or fewer when they end).
  std::u16string GetText() const;
  const TxBaseRecord* Record() const { return txo_.get(); }
  // Replaces the text: one byte a character when every character fits, two otherwise, in CONTINUE
  // records of at most 8224 bytes (each opening with its option byte); the formatting becomes one
  // run over the whole text in the font of the old first run. An empty text has no CONTINUE. A text
  // longer than the record's 16-bit length is a range error.
  void SetText(std::u16string_view text);

 private:
  std::unique_ptr<TxBaseRecord> txo_;
  std::unique_ptr<TxBaseRecord> following_;  // drawing data after the runs, until the drawing takes it
};

}  // namespace Vexilo
