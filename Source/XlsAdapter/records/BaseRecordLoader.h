#pragma once
// The base of every binary record reader (BIFF8, BIFF5, Pocket Excel): it hands out one record
// object at a time, always holds the header of the record that comes next, and carries what the
// record classes need while they place themselves.

#include <cstdint>
#include <memory>
#include <span>

#include "XlsAdapter/crypto/EncryptionData.h"
#include "XlsAdapter/records/RecordHeader.h"

namespace Vexilo {

class TBaseRecord;
class ICellXFMap;
class TBiff8XFMap;
class TCellList;
class TExcelFile;
class TFunctionCache;
class TNameRecordList;
class TRCX;
class TSST;
class TVirtualReader;
class TxBaseRecord;

class TCoreBaseRecordLoader {
 public:
  virtual ~TCoreBaseRecordLoader() = default;
};

class TBaseRecordLoader : public TCoreBaseRecordLoader {
 public:
  TBaseRecordLoader(TSST* sst, TFunctionCache* functionCache, TVirtualReader* virtualReader, TNameRecordList* names,
                    TBiff8XFMap* xfMap, int32_t options, std::unique_ptr<TEncryptionData> encryptionData,
                    TExcelFile* xlsFile);
  ~TBaseRecordLoader() override;

  TBiff8XFMap* XFMap;
  TRecordHeader Header;  // the header of the record that will be read next
  TSST* SST;
  TExcelFile* XlsFile;
  std::unique_ptr<TEncryptionData> EncryptionData;  // owned
  uint32_t XFChecksum = 0;
  int32_t XFCount = 0;
  int32_t Options;
  TNameRecordList* Names;
  TVirtualReader* VirtualReader;
  TFunctionCache* FunctionCache;
  // The record read last, which is being read or placed: its id and where its header starts in the
  // stream (-1 when the loader cannot tell). A record the engine refuses is named by them.
  int32_t RecordId = -1;
  int64_t RecordOffset = -1;

  virtual bool IsBiff8() const = 0;
  // True once the record stream is exhausted (Header then holds a made-up EOF header).
  virtual bool Eof() const = 0;
  // Reads the record whose header is in Header, builds its object and reads the next header.
  // nullptr for a record consumed while reading (FILEPASS). With an RCX its row comes from the first
  // data word and column and XF are cleared (cell records fill them).
  virtual std::unique_ptr<TBaseRecord> LoadRecordEx(TRCX* rcx, bool inGlobals) = 0;
  virtual std::unique_ptr<TxBaseRecord> ReadUnsupportedRecord() = 0;
  virtual void ReadHeader() = 0;
  // Where in the stream the record whose header is in Header starts; -1 when the loader cannot tell.
  virtual int64_t HeaderOffset() const { return -1; }

  std::unique_ptr<TBaseRecord> LoadRecord(bool inGlobals) { return LoadRecordEx(nullptr, inGlobals); }
  // When the next record is a plain cell record (TCellList::IsPlainCellRecord) that has no
  // continuation, reads it straight into the cell list, with no record object, and returns true.
  // False (nothing read) otherwise, and in loaders that do not offer it.
  virtual bool LoadCellInto(TCellList& cells, const ICellXFMap* xfMap) {
    (void)cells, (void)xfMap;
    return false;
  }
};

// Copies count bytes of record data from position into buffer at bufferOffset, following the
// continuations attached to the record and, with a loader, reading further same-id records from it
// (HFPicture continuations skip their 14-byte header). A nil buffer skips the bytes. Data that runs
// out, or a continuation of another id, is XlsErr 14.
void ReadRecordBytesEx(TxBaseRecord*& record, int64_t& position, std::span<uint8_t> buffer,
                       TBaseRecordLoader* loader, int64_t count, int64_t bufferOffset);
// Fills the whole buffer, following only continuations already attached.
void ReadRecordBytes(const TxBaseRecord*& record, int64_t& position, std::span<uint8_t> buffer);

}  // namespace Vexilo
