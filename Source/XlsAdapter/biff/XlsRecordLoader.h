#pragma once
// The record loader of binary workbooks: reads the BIFF8 record stream of a compound file ("Workbook",
// or a "Book" stream holding BIFF8) one record per call, decrypts bodies once a FILEPASS record has
// attached an engine, builds each record by its class and joins CONTINUE-type records to the record
// they continue.
//
// Decryption follows the stream: headers are never encrypted but count in the offsets; BOF and
// INTERFACEHDR bodies and the first 4 bytes of a BOUNDSHEET body (the sheet's stream offset) are
// stored in clear. ARRAY, TABLE, STRING and HLINKTOOLTIP must follow the record they complete
// (XlsErr 4 otherwise).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XlsAdapter/records/BaseRecordLoader.h"

namespace Vexilo {

class EVexiloException;
class TOle2File;
class TWorkbookGlobals;

// The ids of the records that carry on the body of the record before them (CONTINUE and its kin).
bool IsContinueId(int32_t id);
// Records that only complete the record just before them: ARRAY and TABLE a FORMULA, STRING the
// FORMULA, SHRFMLA, ARRAY or TABLE whose text result it holds, HLINKTOOLTIP an HLINK. After anything
// else they belong to no cell or link, and the file is damaged (the loader raises XlsErr 4).
bool RecordMayFollow(int32_t id, int32_t previous);

// Where a record of the stream stands, as a refusal names it: "record 0x0006 at byte 2345 of sheet
// 1" (sheet 0 is "the workbook globals"); with an id below 0 only the section, with an offset below 0
// no byte.
std::u16string RecordPlace(int32_t id, int64_t offset, int32_t sheet);
// The error raised again with the place of the record that raised it, around the places it has and
// before what was wrong; it keeps its class, code and text. Called from the handler of e.
[[noreturn]] void RaiseWithPlace(const EVexiloException& e, const std::u16string& place);

// The base of the loaders that read a record stream of a compound file.
class TBinRecordLoader : public TBaseRecordLoader {
 public:
  using TBaseRecordLoader::TBaseRecordLoader;
  virtual void AfterGlobalsLoaded(TWorkbookGlobals&) {}
  // Moves the stream forward to the BOF of a sheet (its BOUNDSHEET's offset); XlsErr 4 when that
  // lies behind the current position.
  virtual void SwitchToSheet(int32_t sheetIndex, const TWorkbookGlobals& globals) = 0;
};

// The Excel 95 loader reads its stream the same way and converts each body into its BIFF8 record
// (CreateRecord).
class TXlsRecordLoader : public TBinRecordLoader {
 public:
  // The file has its stream selected and is not owned; the encryption data becomes the loader's.
  TXlsRecordLoader(TOle2File& file, std::unique_ptr<TEncryptionData> encryptionData, TSST* sst = nullptr,
                   TExcelFile* xlsFile = nullptr);

  bool IsBiff8() const override { return true; }
  // Fewer than 4 bytes left in the stream, or only the zero padding writers add after the EOF
  // that closes the last section.
  bool Eof() const override;
  std::unique_ptr<TBaseRecord> LoadRecordEx(TRCX* rcx, bool inGlobals) override;
  std::unique_ptr<TxBaseRecord> ReadUnsupportedRecord() override;
  // A plain cell record of a file without encryption is read into one buffer kept for them and
  // placed from there; a CONTINUE after it holds nothing the cell reads and is passed over.
  bool LoadCellInto(TCellList& cells, const ICellXFMap* xfMap) override;
  void ReadHeader() override;
  int64_t HeaderOffset() const override { return headerOffset_; }
  void SwitchToSheet(int32_t sheetIndex, const TWorkbookGlobals& globals) override;

 protected:
  // The record of a body read (nullptr: dropped).
  virtual std::unique_ptr<TBaseRecord> CreateRecord(int32_t id, TBytes body, bool inGlobals);
  // The CONTINUE records after this body belong to it, joined before the record is made (a text
  // that runs on into them); otherwise they are kept with the record made.
  virtual bool JoinsContinueBodies(int32_t, const TBytes&) const { return false; }
  // FILEPASS: makes the engine and checks the password (asking once through the event).
  virtual void AttachEngine(TBytes body);
  // Whether a record with this id may stand after the record read before it (RecordMayFollow).
  virtual bool MayFollow(int32_t id, int32_t previous) const { return RecordMayFollow(id, previous); }
  // Reads the body of the record in Header and decrypts it (keeping BOF and INTERFACEHDR, and with
  // keepClear the first bytes of a BOUNDSHEET, as stored).
  TBytes ReadBody(bool boundSheetInClear);
  // Header of the next record, or the made-up EOF header at the end of the stream.
  void NextHeader();
  // After the EOF that closes a section, what is no BOF (padding, or bytes of no record) up to the
  // next sheet's BOF, as its BOUNDSHEET places it, is skipped; true when it was, with the BOF's
  // header read.
  bool SkipToNextSection();

 private:
  void JoinContinues(TBaseRecord* parent);

  TOle2File& file_;
  int32_t openSections_ = 0;    // BOF headers read minus the EOF headers that closed them
  bool sectionClosed_ = false;  // the header read last is an EOF that left no section open
  bool padding_ = false;        // a zero id word after such an EOF: the stream ends there
  int64_t headerOffset_ = -1;
  std::vector<int64_t> sheetOffsets_;  // as the BOUNDSHEET records read give them
  int32_t previousId_ = -1;     // the record read last, which ARRAY, TABLE, STRING and HLINKTOOLTIP must complete
  TBytes cellBody_;             // the body of the plain cell record read last
};

}  // namespace Vexilo
