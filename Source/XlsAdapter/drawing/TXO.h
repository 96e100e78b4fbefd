#pragma once
// The TXO record (0x1B6) that follows a text box's client data: options, rotation, the text's
// length in characters (at 10) and the size of its formatting runs (at 12); the text follows in
// CONTINUE records, each opening with a byte that says whether its characters take one byte or two,
// and then the runs in 8-byte entries. The record and its text are kept as read. CONTINUE records
// after the runs carry the drawing's own data again: the drawing takes them back.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/cells/RichString.h"
#include "Core/drawing/ObjectRecords.h"
#include "XlsAdapter/drawing/ClientData.h"

namespace Vexilo {

class IFontList;
class TObjectTextProperties;

constexpr int32_t kTXORecordId = 0x01B6;

class TTXO final : public TBaseClientData {
 public:
  TTXO() = default;
  TTXO(const TTXO& other);

  // Into another workbook (the sheet info names both font lists) the runs name that workbook's fonts.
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
  // The text with its formatting runs, each run's font read from the list (the index's low 10
  // bits); the closing run at the end of the text is not a run of the text.
  TRichString GetRichText(IFontList& fonts) const;
  const TxBaseRecord* Record() const { return txo_.get(); }
  // Replaces the text: one byte a character when every character fits, two otherwise, in CONTINUE
  // records of at most 8224 bytes (each opening with its option byte); the formatting becomes one
  // run over the whole text in the font of the old first run. An empty text has no CONTINUE. A text
  // longer than the record's 16-bit length is a range error.
  void SetText(std::u16string_view text);
  // Replaces text and runs: runs past the end of the text are dropped, a run at character 0 (font
  // 0) and a closing run at the end of the text are added where missing, and each run's font
  // enters the list (an equal one is shared). The runs follow the text in whole 8-byte entries.
  void SetRichText(const TRichString& text, IFontList& fonts);

  // The text box's settings in the values of the workbook interface: horizontal alignment 1 left,
  // 2 centred, 3 right, 5 justified, 7 distributed; vertical 0 top, 1 centred, 2 bottom, 3
  // justified, 4 distributed; rotation 0 none, 1 upward, 2 downward, 3 stacked. Values the record
  // holds outside these read as left, top and none; writing an unknown alignment writes left or
  // top, an unknown rotation changes nothing.
  bool GetLockText() const { return GetOptions() & 0x200; }
  void SetLockText(bool value);
  int32_t GetHAlign() const;
  void SetHAlign(int32_t value);
  int32_t GetVAlign() const;
  void SetVAlign(int32_t value);
  int32_t GetTextRotation() const;
  void SetTextRotation(int32_t value);
  // All four at once; nothing without properties.
  void ApplyTextProperties(const TObjectTextProperties* properties);

 private:
  // The record, made new (left and top aligned, text locked) when there is none.
  TxBaseRecord& EnsureRecord();
  void SetOptionWord(uint16_t value);
  // Writes the text and the 8-byte run entries (first character, font index) behind the record.
  void WriteText(std::u16string_view text, const std::vector<std::pair<uint16_t, uint16_t>>& runs);

  std::unique_ptr<TxBaseRecord> txo_;
  std::unique_ptr<TxBaseRecord> following_;  // drawing data after the runs, until the drawing takes it
};

}  // namespace Vexilo
