#pragma once
// What the read-back of a saved binary workbook reads besides its record structure, as an open of
// the file reads it: each sheet's formula records (FORMULA with the ARRAY, TABLE, SHRFMLA and STRING
// records that complete it) through the cell list's loading, and the drawing records (the
// workbook's drawing group, each sheet's drawings with their OBJ and TXO records) through the
// drawing loaders. An encrypted stream is read as an open reads it: the records after FILEPASS
// decrypted with the password the save used (the default password when the save was given none),
// a password that opens nothing being XlsErr InvalidPassword. A fault raises the error the open
// would raise, with the place of the record that raised it ("record 0x0221 at byte 2345 of sheet 1").

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

class TCellList;
class TEncryptionEngine;
class TOle2File;
class TSST;
class TxBaseRecord;

class TSavedXlsContentCheck {
 public:
  // password: the open password the file was saved with (none: the default one, if it is encrypted).
  explicit TSavedXlsContentCheck(std::u16string_view password = {});
  ~TSavedXlsContentCheck();

  // Whether Record needs the body of the next record, of the id.
  bool ReadsBody(int32_t id) const;
  // Each record of the stream in order: the sections open once it is read (1 for a record of the
  // globals or a sheet, 0 for the EOF that closes them), where it starts, and its body as stored
  // when ReadsBody.
  void Record(int32_t id, int32_t depth, uint32_t position, std::span<const uint8_t> stored);
  // Reads the drawings the records placed; the file's workbook stream is selected.
  void ReadDrawings(TOle2File& ole);

 private:
  struct TDrawingStart {
    uint32_t Position;
    bool ChartSheet;
  };

  void ReadRecord(int32_t id, int32_t depth, uint32_t position, std::span<const uint8_t> body);
  void LoadPending();
  // The engine FILEPASS describes, opened with the save's password.
  void AttachEngine(std::span<const uint8_t> body);
  // The sheet whose section holds the stream position (0 the globals).
  int32_t SheetAt(int64_t position) const;

  std::u16string password_;
  std::unique_ptr<TEncryptionEngine> engine_;  // none before FILEPASS; the drawings' loader takes it
  int32_t section_ = 0;  // 1 the globals, then each sheet
  std::vector<uint32_t> sectionStarts_;
  bool chartSheet_ = false;
  int32_t previous_ = 0;  // the record before, in the section
  std::unique_ptr<TSST> sst_;
  std::unique_ptr<TCellList> cells_;   // the sheet's formulas as they load
  std::unique_ptr<TxBaseRecord> pending_;  // a formula record, loaded once its CONTINUE records are read
  TxBaseRecord* pendingEnd_ = nullptr;     // its last piece
  uint32_t pendingPosition_ = 0;
  int64_t drawingGroup_ = -1;
  std::vector<TDrawingStart> drawings_;
};

}  // namespace Vexilo
