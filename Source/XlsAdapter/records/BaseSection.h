#pragma once
// The base of the workbook globals and of the sheet sections: each starts with a BOF and ends with
// an EOF record, and keeps the records no field of its own takes.

#include <cstdint>
#include <memory>

namespace Vexilo {

class IDataStream;
class TBaseRecord;
class TBaseRecordLoader;
class TBOFRecord;
class TEncryptionData;
class TEOFRecord;
class TPxlSaveData;
class TPxlStream;
class TSaveData;
class TCustomView;
class TXlsCellRange;

// The load state of one sheet: its EOF record sets Finished, which ends the sheet's record loop.
// CustomView is the view whose USERSVIEWBEGIN .. USERSVIEWEND block is being read: its selection,
// page breaks, page setup and auto filter records go to the view instead of the sheet.
struct TSheetLoadState {
  bool Finished = false;
  TCustomView* CustomView = nullptr;
};

class TBaseSection {
 public:
  TBaseSection();
  virtual ~TBaseSection();
  TBaseSection(const TBaseSection&) = delete;
  TBaseSection& operator=(const TBaseSection&) = delete;

  TBOFRecord* BOF() const { return bof_.get(); }
  TEOFRecord* EOF_() const { return eof_.get(); }
  void SetBOF(std::unique_ptr<TBOFRecord> record);
  void SetEOF(std::unique_ptr<TEOFRecord> record);

  // BOF plus EOF; XlsErr 29 when either is missing. Sections add their records.
  virtual int64_t TotalSize(TEncryptionData* encryptionData, bool sorted) const;
  virtual int64_t TotalRangeSize(int32_t sheetIndex, const TXlsCellRange& range, bool sorted,
                                 TEncryptionData* encryptionData) const;
  virtual void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) = 0;
  virtual void SaveToStream(IDataStream& stream, TSaveData* saveData) const = 0;
  virtual void SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& range,
                                 int32_t sheetIndex) const = 0;
  virtual void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const = 0;
  // The place of a loaded record that has no place of its own (the section's other records; in the
  // globals, inside an INTERFACEHDR block, the file-protection holder's records).
  virtual void KeepOtherRecord(std::unique_ptr<TBaseRecord> record) = 0;
  // An MSODRAWING record (or, headerImage, an HFPicture record) met in the section: a sheet reads
  // its drawing from it and the records after it; elsewhere it is kept like any other record.
  virtual void LoadDrawingRecord(std::unique_ptr<TBaseRecord>& self, TBaseRecordLoader& loader, bool headerImage) {
    (void)loader, (void)headerImage;
    KeepOtherRecord(std::move(self));
  }

 private:
  std::unique_ptr<TBOFRecord> bof_;
  std::unique_ptr<TEOFRecord> eof_;
};

}  // namespace Vexilo
