#pragma once
// The base of every sheet section: all records of one sheet sub-stream, from its BOF to its EOF.
// Cell and ROW records go straight into the cell list; every other record places itself (its
// LoadIntoSheet) or, without a place of its own, is routed by KeepOtherRecord's table. The section
// writes itself in the fixed record order of the format and reports exactly the size it writes.
//
// Records whose holders are not part of the section yet (window, column information, page setup,
// sheet settings, drawings, comments, range lists) are kept as read, in file order, in
// OtherRecords, and written back unchanged after the section's own records.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "XlsAdapter/records/BaseRecordList.h"
#include "XlsAdapter/records/BaseSection.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/DataValidation.h"
#include "XlsAdapter/sheets/HLinkList.h"
#include "XlsAdapter/sheets/MergedCells.h"
#include "XlsAdapter/sheets/RangeList.h"
#include "XlsAdapter/sheets/SheetWorkbook.h"

namespace Vexilo {

class TSheetInfo;
class TxBaseRecord;

// The kinds of section, as SheetType gives them.
enum class TSheetType : int32_t { Worksheet = 0, Chart = 1, Dialog = 2, MacroSheet = 3, Unsupported = 4 };

class TSheet : public TBaseSection {
 public:
  using TRecordSlot = std::unique_ptr<TBaseRecord>;

  explicit TSheet(ISheetWorkbook& workbook);
  ~TSheet() override;

  ISheetWorkbook& Workbook() const { return *workbook_; }

  TCellList Cells;
  TRecordSlot BackgroundPicture;                // BGPIC
  TMiscRecordList BigNames;                     // BIGNAME
  TMiscRecordList ProtectionRecords;            // PROTECT, SCENPROTECT, OBJPROTECT, PASSWORD, in file order
  TMiscRecordList RangeSortRecords;             // RRSORT
  TRangeList<TMergedCells> MergedCells;         // MERGEDCELLS
  TRecordSlot LinkedRange;                      // LRNG
  TRecordSlot Phonetic;                         // PHONETIC: binary files' own is not kept, only copies
  THLinkList Hyperlinks;                        // HLINK with its HLINKTOOLTIP
  TDataValidationList DataValidations;          // DVAL, DV
  TRecordSlot CodeName;                         // CODENAME of the sheet
  TMiscRecordList WebPublish;                   // WEBPUB
  TMiscRecordList ExtraRecords;                 // copied and written, filled by no reader
  TRecordSlot SheetExt;                         // SHEETEXT
  TMiscRecordList Features;                     // FEATHDR, FEAT
  TMiscRecordList Features12;                   // FEATHDR11, FEAT11, FEAT12, LIST12, AUTOFILTER12
  TMiscRecordList OtherRecords;                 // the rest, in file order

  // The section's kind (worksheet 0, chart 1, dialog 2, macro sheet 3, unsupported 4).
  virtual TSheetType SheetType() const = 0;
  virtual bool IsInternationalMacro() const { return false; }
  virtual void SetInternationalMacro(bool) {}
  virtual bool IsChart() const { return false; }
  // A new empty section of the same class.
  virtual std::unique_ptr<TSheet> NewSheetOfSameKind(ISheetWorkbook& workbook) const = 0;

  // Reads the records up to the EOF that closes the section; an embedded sub-stream (a chart
  // object's BOF ... EOF) is kept whole among the other records.
  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  void KeepOtherRecord(std::unique_ptr<TBaseRecord> record) override;
  // BOF and EOF when missing.
  virtual void InitNewSheet();

  void SaveToStream(IDataStream& stream, TSaveData* saveData) const override;
  void SaveRangeToStream(IDataStream& stream, TSaveData* saveData, const TXlsCellRange& range,
                         int32_t sheetIndex) const override;
  void SaveToPxl(TPxlStream& stream, TPxlSaveData* saveData) const override;
  int64_t TotalSize(TEncryptionData* encryptionData, bool sorted) const override;
  int64_t TotalRangeSize(int32_t sheetIndex, const TXlsCellRange& range, bool sorted,
                         TEncryptionData* encryptionData) const override;

  // A copy for the workbook given (this one's or another's): every record copied, the cells with
  // their strings in the target's shared strings; no code name, not selected.
  std::unique_ptr<TSheet> CopyTo(ISheetWorkbook& workbook, const TSheetInfo* sheetInfo) const;
  // A new empty sheet of the same kind that keeps the code name (the caller puts it in this one's place).
  std::unique_ptr<TSheet> ClearSheet() const;

  // The selected flag of the sheet's tab (WINDOW2).
  bool IsSelected() const;
  void SetSelected(bool value);
  std::u16string GetCodeName() const;
  void SetCodeName(std::u16string_view name);

  // Merged blocks; rows and columns 0-based. The bounds of a cell start as the cell itself and
  // become the first block that holds it; false when none does.
  bool CellMergedBounds(int32_t row, int32_t col, TXlsCellRange& range) const;
  int32_t CellMergedListCount() const;
  // The block at an index counted through the merged-cell records in order, one-based.
  TXlsCellRange CellMergedList(int32_t index) const;
  // Where NextMergedRange stands: a block of a record; starts at (0, 0).
  struct TMergedPosition {
    int32_t Index = 0;
    int32_t Record = 0;
  };
  // The block at the position (one-based) and the position after it; a null range after the last.
  TXlsCellRange NextMergedRange(TMergedPosition& position) const;
  // Merges the block, swallowing every block it touches (also those reached only as it grows);
  // a single cell or an invalid block merges nothing.
  void MergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  // Removes the blocks equal to the range; UnMergeRange those inside it (onlyInside) or sharing a
  // cell with it. A merged-cell record left without blocks goes.
  void UnMergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
  void UnMergeRange(int32_t row1, int32_t col1, bool onlyInside, int32_t row2, int32_t col2);
  // The (first, last) column spans of a row between two columns: a merged block starting in a
  // column spans its columns, any other column stands alone; a block starting left of firstCol is skipped.
  std::vector<std::pair<int32_t, int32_t>> GetMergedColumnSpans(int32_t row, int32_t firstCol, int32_t lastCol) const;

 protected:
  // The records between BOF and EOF in the fixed order: a worksheet's, a dialog sheet's or a macro
  // sheet's.
  void DoSaveToStream(IDataStream& stream, TSaveData& saveData) const;
  int64_t FixedRecordsSize(const TSaveData& saveData) const;
  // The first record of OtherRecords with the id, nil when there is none.
  TxBaseRecord* FindOtherRecord(int32_t id) const;

 private:
  // Writes (stream given) or measures (nullptr) the records between BOF and EOF.
  int64_t WriteRecords(IDataStream* stream, TSaveData& saveData) const;
  void ReadRecords(TBaseRecordLoader& loader, TSheetLoadState& state);
  void ReadEmbeddedStream(TBaseRecordLoader& loader);

  ISheetWorkbook* workbook_;
};

}  // namespace Vexilo
