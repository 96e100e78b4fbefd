#pragma once
// A FORMAT record (0x041E): a custom number format, a 16-bit format id and its format text.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

constexpr int32_t kFormatRecordId = 0x041E;
// Ids 0..49 are built in; the highest id a binary file may store.
constexpr int32_t kLastBuiltInFormat = 49;
constexpr int32_t kFirstCustomFormat = 164;
constexpr int32_t kLastBiff8Format = 382;
// The longest format text a binary file holds; a package has no limit.
constexpr int32_t kMaxBinaryFormatLength = 255;

// The built-in text of an id 0..49 (14 and 22 follow the current date settings); a range error
// for other ids.
std::u16string GetBuiltInFormat(int32_t id);
// The same text as a view: of the built-in table, or of regional for 14 and 22.
std::u16string_view GetBuiltInFormatView(int32_t id, std::u16string& regional);
// Whether the built-in text of the id follows the current date settings (14 and 22).
constexpr bool IsRegionalBuiltInFormat(int32_t id) { return id == 14 || id == 22; }
// The Pocket Excel built-in format table, indexes 0..157; empty text outside.
constexpr int32_t kPxlBuiltInFormatCount = 158;
std::u16string_view PxlBuiltInFormat(int32_t index);

// Leaves the character U+0000 out of a format text read from a file (damaged input: a binary
// FORMAT holding it, a package's code holding its escape "_x0000_"): a format code has no use for
// it, and it shows and saves as no text can. Each text it changes is reported with the format's id.
void LeaveOutNulCharacters(std::u16string& text, int32_t formatId);

class TFormatRecord : public TBaseRecord {
 public:
  // From a FORMAT body: the id at 0, the text at 2 with a 16-bit count. A text that cannot be read
  // (cut short) leaves Text empty and Damage() saying why: the placement leaves the format out.
  TFormatRecord(int32_t id, TBytes body);
  // XlsErr 78 for an empty text or (unless anyLength, as a package's formats are) one of 256
  // characters or more; XlsErr 79 for a negative id.
  static std::unique_ptr<TFormatRecord> CreateNew(std::u16string text, int32_t formatId, bool anyLength = false);

  int32_t FormatId = 0;
  std::u16string Text;
  // The text a binary file stores: its first 255 characters.
  std::u16string_view BinaryText() const;

  const std::u16string& Damage() const { return damage_; }

  bool Equals(const TFormatRecord& other) const { return FormatId == other.FormatId && Text == other.Text; }
  int32_t GetHashCode() const;

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TBaseRecord> Clone() const override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
  int32_t GetId() const override { return kFormatRecordId; }
  // XlsErr 79 for an id outside 0..382.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  int64_t TotalSize() const override { return TotalSizeNoHeaders() + 4; }
  int64_t TotalSizeNoHeaders() const override;

 private:
  TFormatRecord() = default;
  void CheckWritable() const;
  std::u16string damage_;
};

}  // namespace Vexilo
