#pragma once
// A named cell style (STYLE, 0x0293, with its STYLEEXT, 0x0892): a name for a style XF, built-in
// ("Normal", "Good", RowLevel_1, ...) or the user's own.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"
#include "XlsAdapter/records/xBaseRecord.h"

namespace Vexilo {

class TBiff8XFMap;

constexpr int32_t kStyleRecordId = 0x0293;
constexpr int32_t kStyleExRecordId = 0x0892;

class TStyleRecord : public TBaseRecord {
 public:
  // From a STYLE body; with a map the style XF becomes its style-XF position; with a code page
  // (BIFF5) a user style's name is bytes in that code page. Short bodies are a range error. A BIFF8
  // name that cannot be read (cut short) leaves Name empty and Damage() saying why.
  TStyleRecord(int32_t id, std::span<const uint8_t> body, const TBiff8XFMap* xfMap = nullptr, int32_t codePage = 0);
  TStyleRecord(int32_t id, TBytes body) : TStyleRecord(id, std::span<const uint8_t>(body)) {}
  // VxlErr 141/142 for an empty or too long name.
  static std::unique_ptr<TStyleRecord> CreateNew(std::u16string name, int32_t category, bool custom, bool hidden,
                                                 int32_t level, int32_t builtInId, int32_t styleXF);
  TStyleRecord(const TStyleRecord&) = default;  // deep: the kept elements are values

  std::u16string Name;
  int32_t Category = 0;  // 0 custom, 1 good/bad/neutral, 2 data and model, 3 titles, 4 themed, 5 number formats
  int32_t StyleXF = 0;   // position in the style-XF list
  int32_t BuiltInId = -1;
  int32_t Level = -1;
  bool Hidden = false;
  bool Custom = false;
  TBytes XFProps;          // STYLEEXT format properties as read
  bool NotSaved = false;   // a placeholder that is not written
  std::vector<std::u16string> FutureStorage;  // Open XML elements kept as their XML text

  bool IsBuiltIn() const { return BuiltInId >= 0; }
  // BIFF8 STYLE records carry the numbers 0..9; other built-in styles are written by name.
  bool WrittenAsBuiltIn() const { return BuiltInId >= 0 && BuiltInId <= 9; }
  bool NeedsStyleExt() const { return BuiltInId > 9 || !XFProps.empty(); }
  // VxlErr 141/142 for a bad name.
  void SetName(std::u16string name);
  const std::u16string& Damage() const { return damage_; }

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo*) const override { return Clone(); }
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TStyleRecord>(*this); }
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;
  int32_t GetId() const override { return kStyleRecordId; }
  // Needs the save data's style-XF positions; XlsErr 72 beyond 4000.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override { return NotSaved ? 0 : TotalSizeNoHeaders() + 4; }
  int64_t TotalSizeNoHeaders() const override;
  // By name, ignoring ASCII case; 1 against a record of another kind.
  int CompareTo(const TBaseRecord& other) const override;

 private:
  TStyleRecord() = default;
  int64_t StyleBodySize() const;
  int64_t StyleExBodySize() const;
  std::u16string damage_;
};

// STYLEEXT as read: applied to the style of its name, then dropped.
class TStyleExRecord : public TxBaseRecord {
 public:
  TStyleExRecord(int32_t id, TBytes data) : TxBaseRecord(id, std::move(data)) {}
  bool IsBuiltIn() const { return Byte(12) & 1; }
  bool Hidden() const { return Byte(12) & 2; }
  bool Custom() const { return Byte(12) & 4; }
  uint8_t Category() const { return Byte(13); }
  uint8_t BuiltInNumber() const { return Byte(14); }
  uint8_t Level() const { return Byte(15); }
  // The stored name; its characters must lie inside the body (range error).
  std::u16string StoredName() const;
  // The property bytes after the name.
  TBytes Properties() const;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TStyleExRecord>(*this); }
  // Applied to the style of its name, then dropped.
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;

 private:
  uint8_t Byte(int64_t offset) const {
    CheckBodyRange(Data.size(), offset, 1);
    return Data[size_t(offset)];
  }
};

}  // namespace Vexilo
