#pragma once
// Reads the records of a BIFF8 record stream held in memory, header by header. Each record comes
// with the CONTINUE (0x003C) records that follow it attached. In raw mode every record is kept as
// its bytes (TxBaseRecord), so writing the records back gives the stream byte for byte; otherwise
// each record is built by its class (RecordFactory). Decryption is the file loader's business: in
// raw mode the bodies are taken as they are, otherwise FILEPASS raises XlsErr 54. The stream ends at
// its end or at zero padding after the EOF that closes its last section.

#include <cstdint>
#include <span>

#include "XlsAdapter/records/BaseRecordLoader.h"
#include "XlsAdapter/records/RecordBytes.h"

namespace Vexilo {

class TRecordStreamLoader : public TBaseRecordLoader {
 public:
  TRecordStreamLoader(std::span<const uint8_t> stream, bool rawRecords);

  bool IsBiff8() const override { return true; }
  // True when the stream is exhausted; Header then holds a made-up EOF header (0x000A, length 0).
  bool Eof() const override { return eof_; }
  int64_t StreamPosition() const { return position_; }
  std::unique_ptr<TBaseRecord> LoadRecordEx(TRCX* rcx, bool inGlobals) override;
  std::unique_ptr<TxBaseRecord> ReadUnsupportedRecord() override;
  void ReadHeader() override;
  int64_t HeaderOffset() const override { return eof_ ? -1 : headerOffset_; }
  bool LoadCellInto(TCellList& cells, const ICellXFMap* xfMap) override;

 private:
  TBytes ReadBody();
  bool IsPaddingAfterLastEof(int64_t left) const;
  void AttachContinues(TBaseRecord& record);

  std::span<const uint8_t> stream_;
  int64_t position_ = 0;
  int64_t headerOffset_ = -1;
  bool rawRecords_;
  bool eof_ = false;
  int32_t openSections_ = 0;     // BOF records read minus the EOF records that closed them
  bool sectionClosed_ = false;   // the header read last is an EOF that left no section open
};

}  // namespace Vexilo
