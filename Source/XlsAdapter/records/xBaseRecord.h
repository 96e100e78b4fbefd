#pragma once
// A record that keeps its raw body: records the engine does not interpret are written back exactly
// as they were read, continuations included.

#include <cstdint>
#include <memory>

#include "XlsAdapter/records/BaseRecord.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class TxBaseRecord : public TBaseRecord {
 public:
  TxBaseRecord(int32_t id, TBytes data);
  TxBaseRecord(const TxBaseRecord& other);  // deep: data and continuation chain
  ~TxBaseRecord() override;

  int32_t Id;
  TBytes Data;                                // the body, without the 4-byte header
  std::unique_ptr<TContinueRecord> Continue;  // the next piece of the body, or nil

  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* sheetInfo) const override;
  std::unique_ptr<TBaseRecord> Clone() const override;
  int32_t GetId() const override { return Id; }
  // The record and its continuations as consecutive records, each with its own header.
  void SaveToStream(IDataStream& stream, TSaveData* saveData, int32_t arg) const override;
  int64_t TotalSize() const override;
  int64_t TotalSizeNoHeaders() const override;
  // XlsErr 2 when a continuation is already attached.
  void AddContinue(std::unique_ptr<TContinueRecord> record) override;

  // Fields of the body: read in order through TRecordReader, or at an offset through ByteHelpers'
  // Get...At and Put...At on Data.
  TBytes GetDataBytes(int64_t offset, int64_t count) const;
  int64_t DataSize() const { return static_cast<int64_t>(Data.size()); }

  // Header (id, length of bytes) and then the bytes through the stream's encrypting write.
  void SaveDataToStream(IDataStream& stream, const TBytes& bytes) const;
  // The continuations alone, as read: a record that writes its own body still writes them, so that
  // it takes in the stream the TotalSize the offsets of later sections are computed with.
  void SaveContinuesToStream(IDataStream& stream) const;
};

}  // namespace Vexilo
