#pragma once
// Records that only carry a value to the sheet or workbook being loaded. The record hands its value
// over in LoadIntoSheet / LoadIntoWorkbook and is then freed; its owner writes the record again from
// the value at its place in the fixed record order. Copying or writing one as a record is an
// internal error: such a record never reaches a save. Loaded into a section that keeps no setting
// holders (the workbook globals, a sheet without them), it stays there as the raw record it was read
// as, so that nothing of the file is lost.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class TNotStorableRecord : public TBaseRecord {
 public:
  TNotStorableRecord(int32_t id, TBytes data) : RecordId(id), Body(std::move(data)) {}
  int32_t RecordId;
  TBytes Body;  // as read

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  int32_t GetId() const override { return -1; }
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;
  // Both free the record (the caller frees what stays in self), or keep it raw in a section without
  // setting holders; subclasses store their value first.
  void LoadIntoSheet(std::unique_ptr<TBaseRecord>& self, TBaseSection& sheet, TRCX* rcx, TBaseRecordLoader& loader,
                     TSheetLoadState& loadState) override;
  void LoadIntoWorkbook(std::unique_ptr<TBaseRecord>& self, TBaseSection& globals,
                        TWorkbookLoader& workbookLoader) override;

 protected:
  // Hands the section the record as the raw record it was read as, and frees this one.
  void KeepRaw(std::unique_ptr<TBaseRecord>& self, TBaseSection& section);
};

// The 16-bit value at body offset 0, or 0 for a shorter body.
class TWordRecord : public TNotStorableRecord {
 public:
  TWordRecord(int32_t id, TBytes data);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TWordRecord>(*this); }
  uint16_t Value;
  // The stream size of a record whose body is one 16-bit value.
  static constexpr int64_t StandardSize = 6;
};

// True when the body's first 16-bit word is 1; any other word, or a shorter body, is false.
class TBoolRecord : public TNotStorableRecord {
 public:
  TBoolRecord(int32_t id, TBytes data);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBoolRecord>(*this); }
  bool Value;
};
inline constexpr int64_t BoolRecordTotalSize = 6;

// The IEEE double at body offset 0, or 0 for a body of fewer than 8 bytes.
class TDoubleRecord : public TNotStorableRecord {
 public:
  TDoubleRecord(int32_t id, TBytes data);
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TDoubleRecord>(*this); }
  double Value;
};

// The records their owners write from a value: a header and one 16-bit value (6 bytes), a header and
// a double (12 bytes), a header without a body (4 bytes).
void WriteWordRecord(IDataStream& stream, uint16_t id, uint16_t value);
void WriteBoolRecord(IDataStream& stream, uint16_t id, bool value);
void WriteDoubleRecord(IDataStream& stream, uint16_t id, double value);
void WriteEmptyRecord(IDataStream& stream, uint16_t id);

}  // namespace Vexilo
